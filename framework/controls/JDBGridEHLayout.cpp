// The data grid's layout: columns from the fields, widths and automatic fitting, the
// title and row heights, multi-level titles, the rows of the link's window with the
// footer, the current cell, scrolling with the data set and the scroll bar.

#include "framework/controls/JDBGridEH.h"

#include "framework/controls/JDBGridEHEdit.h"
#include "framework/controls/JDBGridEHTitles_p.h"
#include "framework/controls/JGUITools.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DataSetThumb.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Scope.h"

#include <algorithm>

namespace {

// Takes a 64-bit sum so that adding up heights cannot overflow before the result is cut to the
// range 0 to MaxExtent.
int Clamped(int64_t V) { return int(std::clamp<int64_t>(V, 0, TCustomDBGridEH::MaxExtent)); }

// Tells the columns InternalLayout creates for the fields, which it may delete and create anew,
// from columns it must keep.
bool IsPassthrough(const TColumnEH *C) { return qobject_cast<const TPassthroughColumn *>(C) != nullptr; }

} // namespace

// The position of an entry is the index of the column it belongs to, and InternalLayout relies on
// that in both modes. SetSparseMap has to come before AddMapping, which picks its way of looking
// up the field by that flag.
void TCustomDBGridEH::BuildFieldMap() {
  FDataLink->ClearMapping();
  TDataSet *DS = DataSet();
  if (!DS)
    return;
  if (FColumns->State() == csCustomized) {
    FDataLink->SetSparseMap(true);
    for (int I = 0; I < FColumns->Count(); ++I)
      FDataLink->AddMapping(FColumns->Items(I)->FieldName());
  } else {
    FDataLink->SetSparseMap(false);
    for (int I = 0; I < DS->FieldCount(); ++I)
      if (TField *F = DS->Fields()[I]; F->Visible())
        FDataLink->AddMapping(F->FieldName());
  }
}

// Rebuilds the grid from the data link in a fixed order: columns, column count, row heights,
// widths, titles, rows, current cell. Later steps read what earlier ones stored, so the order
// matters. Nothing is done while the component is loading.
void TCustomDBGridEH::InternalLayout() {
  if (ComponentState().testFlag(csLoading))
    return;
  // A deferred request still queued is answered by this layout.
  FLayoutPending = false;
  // While the lock is above zero ColWidthsChanged returns at once, so the widths set below are not
  // taken for widths to copy back into the columns. The scope exit lowers it again even when a
  // step throws.
  ++FLayoutLock;
  TScopeExit Unlock([this] { --FLayoutLock; });

  // Passthrough columns before a customized one: the columns were customized meanwhile.
  bool Customized = false;
  // Customized ends up true as soon as one column is not a passthrough column; the break merely
  // ends the scan early.
  for (int I = FColumns->Count() - 1; I >= 0; --I) {
    if (!IsPassthrough(FColumns->Items(I)))
      Customized = true;
    else if (Customized)
      break;
  }
  // With columns passthrough, customized, passthrough just the middle one stays. Going backwards
  // keeps the indexes still to be visited valid after a deletion.
  if (Customized)
    for (int I = FColumns->Count() - 1; I >= 0; --I)
      if (IsPassthrough(FColumns->Items(I)))
        FColumns->Delete(I);

  FIndicatorOffset = FOptions.testFlag(dgIndicator) ? std::max(0, IndicatorCount()) : 0;
  if (FDataLink->Active())
    BuildFieldMap();
  else
    FDataLink->ClearMapping();

  // Customized columns keep their number and order; each is bound to the field at its own position
  // in the map, or to nil where the data set lacks that field. With an inactive link their fields
  // are left as they are.
  if (FColumns->State() == csCustomized) {
    if (FDataLink->Active())
      for (int I = 0; I < FColumns->Count(); ++I)
        FColumns->Items(I)->SetField(FDataLink->GetMappedField(I));
  } else {
    if (!FDataLink->Active() && FDataLink->DefaultFields()) {
      FColumns->Clear();
    } else {
      // Drops columns without a field as well as those whose field left the map, so the blank
      // column made for an empty grid disappears once fields arrive.
      for (int J = FColumns->Count() - 1; J >= 0; --J) {
        TField *F = FColumns->Items(J)->Field();
        bool Mapped = false;
        for (int K = 0; F && !Mapped && K < FDataLink->FieldCount(); ++K)
          Mapped = FDataLink->GetMappedField(K) == F;
        if (!Mapped)
          FColumns->Delete(J);
      }
    }
    int Count = FDataLink->FieldCount();
    // A grid with neither fields nor columns still gets one column, with a nil field.
    if (Count == 0 && FColumns->Count() == 0)
      Count = 1;
    // Brings the columns into map order. Positions before J are settled, so the search starts at
    // J. With the map A, B, C and the columns C, A: A moves to 0, B is created and put at 1, and C
    // is then found at 2.
    for (int J = 0; J < Count; ++J) {
      TField *Field = FDataLink->GetMappedField(J);
      TColumnEH *Column = nullptr;
      if (Field) {
        for (int K = J; !Column && K < FColumns->Count(); ++K)
          if (FColumns->Items(K)->Field() == Field)
            Column = FColumns->Items(K);
      }
      if (!Column) {
        auto *New = new TPassthroughColumn(FColumns.get());
        FColumns->InsertCreated(New);
        New->SetField(Field);
        // The width is read after the field is set; it becomes the column's share in FitColumns.
        New->SetFitWidth(New->Width());
        Column = New;
      }
      if (Column->Index() != J)
        Column->SetIndex(J);
    }
  }

  const int Cols = std::max(1, FColumns->Count() + FIndicatorOffset);
  SetColCount(Cols);
  // At least one column stays outside the fixed ones: with one indicator, two columns and five
  // frozen, Cols is 3 and the fixed count is min(6, 2) = 2.
  SetFixedCols(std::min(FIndicatorOffset + FFrozenCols, Cols - 1));
  FTitleOffset = FOptions.testFlag(dgTitles) ? 1 : 0;

  ComputeRowHeights();
  // This first pass gives the indicator column its width, which FitColumns subtracts from the room
  // it shares out.
  SetColumnAttributes();
  if (FAutoFitColWidths && !ComponentState().testFlag(csDesigning))
    FitColumns();
  // Runs after the fitting, because captions wrap by column width, and before UpdateRowCount,
  // which uses the title height set here.
  if (FUseMultiTitle && FTitleOffset > 0)
    LayoutMultiTitle();
  else
    FTitleLayout->Clear();

  UpdateRowCount();
  // FitColumns changed the widths of the columns, so the grid's raw widths are set from them
  // again.
  SetColumnAttributes();
  UpdateActive();
  Invalidate();
}

// Sets the data row height, the title height and whether cells may wrap; UpdateRowCount and the
// scrolling code count in these heights.
void TCustomDBGridEH::ComputeRowHeights() {
  const TTextMetric M = TextMeasurer().Metrics(Font());
  // FRowsHeight is added to the height of FRowLines lines: 4 and 2 lines of 16 without leading
  // give 36, while 30 and no lines give 30. With neither set, one line of text decides.
  if (FRowsHeight > 0 || FRowLines > 0)
    FDataRowHeight = Clamped(int64_t(FRowsHeight) + int64_t(M.ExternalLeading + M.Height) * FRowLines);
  else
    FDataRowHeight = Clamped(int64_t(TextMeasurer().TextHeight(Font())) + 3 + GridLineWidth());
  // UpdateRowCount divides by this height plus the line width, which may be 0, so the height must
  // not be.
  FDataRowHeight = std::max(1, FDataRowHeight);
  // Wrapping needs a row higher than one line with its leadings plus 4: with height 16 and
  // internal leading 3 a row of 23 does not wrap, one of 24 does.
  FWordWrapAllowed = M.ExternalLeading + M.Height + M.InternalLeading + 4 < FDataRowHeight;
  FTitleRowHeight = DefaultTitleHeight();
  if (FOptions.testFlag(dgTitles) && (FTitleHeight > 0 || FTitleLines > 0)) {
    // The tallest of the title font and the columns' title fonts counts, and the leading is taken
    // from that same font. Two lines of 16 without leading or extra height, with dgRowLines, give
    // 32 + 2 + 1 = 35.
    int Tallest = TextMeasurer().Metrics(*FTitleFont).Height;
    int Leading = TextMeasurer().Metrics(*FTitleFont).ExternalLeading;
    for (int I = 0; I < FColumns->Count(); ++I) {
      const TTextMetric T = TextMeasurer().Metrics(*FColumns->Items(I)->Title()->Font());
      if (T.Height > Tallest) {
        Tallest = T.Height;
        Leading = T.ExternalLeading;
      }
    }
    FTitleRowHeight = Clamped(int64_t(FTitleLines) * Tallest + Leading + FTitleHeight + 2 +
                              (FOptions.testFlag(dgRowLines) ? 1 : 0));
  }
  FTitleRowHeight = std::max(1, FTitleRowHeight);
}

// The grid's title font counts here only when there are no columns; otherwise the tallest column
// title does.
int TCustomDBGridEH::DefaultTitleHeight() {
  int Tallest = 0;
  for (int I = 0; I < FColumns->Count(); ++I)
    Tallest = std::max(Tallest, TextMeasurer().TextHeight(*FColumns->Items(I)->Title()->Font()));
  if (FColumns->Count() == 0)
    Tallest = TextMeasurer().TextHeight(*FTitleFont);
  return Clamped(int64_t(Tallest) + 4);
}

// Works out which columns Tab may stop at and copies the column widths to the grid. FTabStops is
// indexed by data column, the widths by raw column, which includes the indicators. SetColCount
// must have run before, since raw columns beyond the count are skipped.
void TCustomDBGridEH::SetColumnAttributes() {
  FTabStops.assign(size_t(FColumns->Count()), false);
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnEH *C = FColumns->Items(I);
    TField *F = C->Field();
    bool Stop = !C->ReadOnly() && FDataLink->Active() && F && !F->Calculated();
    if (Stop && F) {
      // A lookup field is judged by its key fields: one read-only key is enough to rule the column
      // out. If the key fields cannot be resolved, the exception is swallowed and the column is no
      // stop.
      if (F->Lookup()) {
        const std::vector<TField *> Keys = [&] {
          try {
            return F->DataSet() ? F->DataSet()->GetFieldList(F->KeyFields()) : std::vector<TField *>();
          } catch (...) {
            return std::vector<TField *>();
          }
        }();
        // none_of is true for an empty list, hence the separate test for keys.
        Stop = !Keys.empty() && std::none_of(Keys.begin(), Keys.end(), [](TField *K) { return K->ReadOnly(); });
      } else {
        Stop = !F->ReadOnly();
      }
    }
    FTabStops[size_t(I)] = Stop;
    const int Raw = DataToRawColumn(I);
    if (Raw < ColCount())
      SetColWidths(Raw, C->Width());
  }
  if (FOptions.testFlag(dgIndicator) && FIndicatorOffset > 0 && ColCount() > 0)
    SetColWidths(0, 11);
}

// Answers from the last layout; an index outside it, or a call before the first layout, gives
// false.
bool TCustomDBGridEH::ColumnIsTabStop(int DataCol) const {
  return DataCol >= 0 && size_t(DataCol) < FTabStops.size() && FTabStops[size_t(DataCol)];
}

// Shares the client width left by indicators, lines and fixed-width columns among the auto-fit
// columns, in proportion to their FitWidth. FMinAutoFitWidth is the least total width they are
// fitted to.
void TCustomDBGridEH::FitColumns() {
  int64_t Available = std::max(ClientWidth(), FMinAutoFitWidth);
  int64_t SumFit = 0;
  int Fitting = 0, LastFitting = -1;
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnEH *C = FColumns->Items(I);
    if (C->AutoFitColWidth()) {
      SumFit += std::max(0, C->FitWidth());
      ++Fitting;
      LastFitting = I;
    } else {
      Available -= C->Width();
    }
  }
  Available = std::max<int64_t>(0, Available);
  for (int I = 0; I < FIndicatorOffset && I < ColCount(); ++I)
    Available -= ColWidths(I);
  if (FOptions.testFlag(dgColLines))
    Available -= int64_t(ColCount()) * GridLineWidth();
  Available = std::clamp<int64_t>(Available, 0, MaxExtent);
  if (Fitting == 0)
    return;
  // Given adds up what the columns before the last one received, so the last can take the exact
  // rest: 100 shared by three equal columns gives 33, 33 and 34. If all fit widths are zero the
  // room is split evenly in the same way.
  int Given = 0;
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnEH *C = FColumns->Items(I);
    if (!C->AutoFitColWidth())
      continue;
    int W;
    if (I == LastFitting)
      W = std::max<int>(0, int(Available) - Given); // what rounding left over
    else if (SumFit > 0)
      W = std::max(0, MulDiv(std::max(0, C->FitWidth()), int(Available), int(std::min<int64_t>(SumFit, INT32_MAX))));
    else
      W = int(Available / Fitting);
    C->SetLayoutWidth(W);
    if (I != LastFitting)
      Given += W;
  }
}

// Copies raw widths that were changed outside a layout back into the columns. The comparison comes
// first, so no layout is started when grid and columns already agree.
void TCustomDBGridEH::ColWidthsChanged() {
  if (FLayoutLock > 0 || ComponentState().testFlag(csLoading))
    return;
  bool Changed = false;
  for (int I = 0; I < FColumns->Count() && !Changed; ++I)
    Changed = DataToRawColumn(I) < ColCount() && ColWidths(DataToRawColumn(I)) != FColumns->Items(I)->Width();
  if (!Changed)
    return;
  // The position is noted before the layout is held and put back after the inner block has ended
  // it.
  const int OldLeft = LeftCol();
  BeginLayout();
  {
    TScopeExit End([this] { EndLayout(); });
    for (int I = 0; I < FColumns->Count(); ++I) {
      TColumnEH *C = FColumns->Items(I);
      const int Raw = DataToRawColumn(I);
      if (Raw >= ColCount() || ColWidths(Raw) == C->Width())
        continue;
      const int New = ColWidths(Raw);
      // The fit width grows by the same factor as the column and the next column gives up the
      // difference, so the sum, and with it the other shares, stays. Fit 200 and width 100 dragged
      // to 150 gives fit 300, and the next column loses 100. The sum does change when there is no
      // next column or its fit width would fall below zero.
      if (FAutoFitColWidths && !ComponentState().testFlag(csDesigning) && C->AutoFitColWidth()) {
        // MulDiv divides by the old width, so a column of width 0 counts as 1.
        const int Old = std::max(1, C->Width());
        const int Fit = C->FitWidth();
        const int NewFit = std::max(0, MulDiv(Fit, New, Old));
        C->SetFitWidth(NewFit);
        if (I + 1 < FColumns->Count()) {
          TColumnEH *Next = FColumns->Items(I + 1);
          Next->SetFitWidth(std::max(0, Next->FitWidth() - (NewFit - Fit)));
        }
        C->SetLayoutWidth(New);
      } else {
        C->SetWidth(New);
      }
    }
  }
  SetLeftCol(OldLeft);
  Invalidate();
}

void TCustomDBGridEH::WidthsChanged() {
  TCustomGrid::WidthsChanged();
  Guarded([this] { ColWidthsChanged(); });
}

// --- Rows ------------------------------------------------------------------------------------

void TCustomDBGridEH::UpdateRowCount() {
  // From top to bottom the grid has the title row, the data rows and, with a footer, a spacer row
  // and the footer rows.
  const int LineW = Geometry().Rows.LineWidth();
  const int Footer = FFooterRowCount;
  const int64_t ClientH = ClientHeight();
  const int64_t Titles = int64_t(FTitleOffset) * (FTitleRowHeight + LineW);
  const int64_t FooterH = Footer > 0 ? int64_t(Footer) * (FDataRowHeight + LineW) + LineW : 0;
  const int64_t Room = ClientH - Titles - FooterH;
  // Rows whose cell (not necessarily the line after it) fits; with a footer the line
  // over the spacer must fit too. A low grid keeps one record.
  const int64_t Step = FDataRowHeight + LineW;
  // With client height 300, title 20, rows of 19 and lines of 1, Room is 279 without a footer and
  // (279 + 1) / 20 gives 14 rows. One footer row takes 21, leaving 258 / 20 = 12.
  int64_t Fit = Footer > 0 ? Room / Step : (Room + LineW) / Step;
  FVisibleRows = int(std::clamp<int64_t>(Fit, 1, 10000));
  int DataRows = 1;
  if (FDataLink->Active()) {
    // The window is sized before its record count is read. It may hold fewer records than fit, and
    // then the grid has fewer rows; an empty or inactive one still shows a single row.
    FDataLink->SetBufferCount(FVisibleRows);
    DataRows = std::max(1, FDataLink->RecordCount());
  }
  const int Rows = FTitleOffset + DataRows + (Footer > 0 ? Footer + 1 : 0);
  std::vector<int> Heights(size_t(Rows), FDataRowHeight);
  for (int I = 0; I < FTitleOffset; ++I)
    Heights[size_t(I)] = FTitleRowHeight;
  if (Footer > 0) {
    // The spacer takes all height left over, which keeps the footer at the bottom edge. In the
    // example with 5 records, 21 + 100 + 21 are used and the spacer gets 158. It is 0 when nothing
    // is left.
    const int64_t Used = Titles + int64_t(DataRows) * Step + FooterH;
    Heights[size_t(Rows - Footer - 1)] = int(std::clamp<int64_t>(ClientH - Used, 0, MaxExtent));
  }
  if (DefaultRowHeight() != FDataRowHeight)
    SetDefaultRowHeight(FDataRowHeight);
  // Fixed rows must stay fewer than all rows, so they are dropped before the count shrinks to
  // their number or below, and set again afterwards.
  if (FixedRows() >= Rows)
    SetFixedRows(0);
  SetRowCount(Rows);
  if (FixedRows() != FTitleOffset)
    SetFixedRows(FTitleOffset);
  // Comes after SetRowCount because the list holds one height for each new row.
  SetAllRowHeights(std::move(Heights));
  // Records scroll through the link's window, so the grid's own top row stays on the first data
  // row.
  if (TopRow() != FixedRows())
    SetTopRow(FixedRows());
}

// Makes the current cell follow the active record: record 0 of the window is row 1 when there is a
// title row. The column is kept, but moved out of the fixed columns.
void TCustomDBGridEH::UpdateActive() {
  if (!FDataLink->Active() || ComponentState().testFlag(csLoading))
    return;
  const int NewRow = FDataLink->ActiveRecord() + FTitleOffset;
  const int NewCol = std::clamp(Col(), FixedCols(), ColCount() - 1);
  // A row beyond the grid is ignored, as the window may hold more records than the grid has rows
  // at that moment.
  if ((NewRow != Row() || NewCol != Col()) && NewRow < RowCount()) {
    if (!FOptions.testFlag(dgAlwaysShowEditor))
      HideEditor(false);
    // A failed move is reported here and does not travel up into the caller, such as Scroll.
    try {
      MoveCurrent(NewCol, NewRow, true, false);
    } catch (...) {
      ShowCurrentException();
    }
  }
  // The same cell may now show another value, so a visible editor is refreshed when its text
  // differs from the field's. If the text cannot be read, the editor is left alone.
  if (Editor() && Editor()->isVisible())
    if (TField *F = SelectedField()) {
      QString Text;
      try {
        Text = F->Text();
      } catch (...) {
        return;
      }
      if (Text != Editor()->text())
        InvalidateEditor();
    }
}

// Distance is the number of records the window moved; a positive one shifts the picture up. The
// record that was current then stands at OldRow - Distance.
void TCustomDBGridEH::Scroll(int Distance) {
  if (!FDataLink->Active())
    return;
  const int OldRow = Row();
  // The row count is brought in line with the window first, because the rectangles below are
  // computed from it.
  if (FDataLink->ActiveRecord() >= DataRowCount() || FDataLink->RecordCount() != DataRowCount())
    UpdateRowCount();
  UpdateScrollBar();
  if (Distance != 0) {
    HideEdit();
    const int Step = FDataRowHeight + Geometry().Rows.LineWidth();
    const TAxisMetrics V = Geometry().Vert();
    const int Top = int(V.Start(FTitleOffset));
    const int Bottom = int(V.Start(FTitleOffset + DataRowCount()));
    // After a move by a whole window or more no row on screen can be reused, so the data area is
    // redrawn. Otherwise the pixels are shifted, by -20 for one record with a step of 20.
    if (std::abs(Distance) >= FVisibleRows || FLayoutLock > 0) {
      InvalidateRect({0, Top, ClientWidth(), Bottom});
    } else {
      ScrollContents(0, -Distance * Step, {0, Top, ClientWidth(), Bottom});
      // The shift carried the old row's indicator along, so both places need repainting.
      RepaintIndicators(OldRow, OldRow - Distance);
    }
  }
  UpdateActive();
  InvalidateRow(OldRow);
  InvalidateRow(OldRow - Distance);
  InvalidateRow(Row());
  // Runs last, when UpdateActive has already put the current cell in its place.
  if (Distance != 0 && FOptions.testFlag(dgAlwaysShowEditor))
    UpdateEdit();
}

void TCustomDBGridEH::RepaintIndicators(int OldRow, int NewRow) {
  if (FIndicatorOffset == 0)
    return;
  // OldRow - Distance may lie outside the grid: row 1 and distance 3 give -2, which is skipped.
  for (int R : {OldRow, NewRow, Row()})
    if (R >= 0 && R < RowCount())
      RepaintBlock({0, R, FIndicatorOffset - 1, R});
}

void TCustomDBGridEH::Resize() {
  TCustomGrid::Resize();
  if (ComponentState().testFlag(csLoading))
    return;
  // Fitted widths depend on the client width and need the full layout; otherwise the rows, scroll
  // bar and current cell are enough. While a layout is held there is just the repaint.
  if (FAutoFitColWidths && FLayoutLock == 0) {
    LayoutChanged();
  } else if (FLayoutLock == 0) {
    UpdateRowCount();
    UpdateScrollBar();
    UpdateActive();
  }
  Invalidate();
}

void TCustomDBGridEH::FontChanged() {
  TCustomGrid::FontChanged();
  // A font set on the grid itself ends its following of the parent's font; FAdoptingParentFont
  // marks a change that comes from the parent.
  if (!FAdoptingParentFont)
    FParentFont = false;
  LayoutChanged();
}

// --- The scroll bar ----------------------------------------------------------------------------

void TCustomDBGridEH::UpdateScrollBar() {
  // An all-zero Info stands for a bar with nothing to scroll.
  TScrollInfo Info;
  TDataSet *DS = DataSet();
  if (ScrollBars() == ssNone || ScrollBars() == ssHorizontal || !FDataLink->Active() || !DS) {
    Info = {};
  } else if (DS->IsSequenced()) {
    // With 100 records and 10 visible rows Max is 109, and the Qt range below becomes 1 to 109 -
    // 10 + 1 = 100, so each position is a record number.
    Info.Min = 1;
    Info.Page = FVisibleRows;
    Info.Max = std::max(0, DS->RecordCount()) + FVisibleRows - 1;
    // While inserting the new record has no number: the thumb stays.
    Info.Pos = DS->State() == dsInsert && FScrollInfoSet ? FScrollInfo.Pos : std::max(1, DS->RecNo());
  } else {
    // Without record numbers the thumb knows three places: start 0, middle 2 and end 4.
    Info.Min = 0;
    Info.Max = 4;
    Info.Page = 0;
    Info.Pos = FDataLink->Bof() ? 0 : FDataLink->Eof() ? 4 : 2;
  }
  if (FScrollInfoSet && Info == FScrollInfo)
    return;
  FScrollInfo = Info;
  FScrollInfoSet = true;
  // Qt's range ends where the thumb's top may go: the page is not part of it.
  const int QtMax = Info.Page > 0 ? Info.Max - Info.Page + 1 : Info.Max;
  // An empty data set with 10 rows gives QtMax 0, below Min 1; the range is then held at 1 to 1.
  SetDrivenScrollRange(sbVertical, Info.Min, std::max(Info.Min, QtMax), std::max(1, Info.Page));
  SetDrivenScrollPos(sbVertical, Info.Pos);
}

void TCustomDBGridEH::DrivenScroll(TScrollBarKind Kind, TScrollCode Code, int Pos) {
  if (Kind != sbVertical)
    return;
  Guarded([&] {
    if (!AcquireFocus() || !FDataLink->Active())
      return;
    TDataSet *DS = DataSet();
    switch (Code) {
    // Moves to just outside the window, so it scrolls by one record wherever the active one is.
    // With 10 records and the active one at index 3, up moves by -4 and down by 7.
    case scLineUp: FDataLink->MoveBy(-FDataLink->ActiveRecord() - 1); break;
    case scLineDown: FDataLink->MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord()); break;
    case scPageUp: FDataLink->MoveBy(-FVisibleRows); break;
    case scPageDown: FDataLink->MoveBy(FVisibleRows); break;
    case scTop: DS->First(); break;
    case scBottom: DS->Last(); break;
    case scPosition:
    // Tracking is handled like the final position, so the records follow the thumb while it is
    // dragged.
    case scTrack:
      MoveDataSetToThumb(DS, Pos, FVisibleRows, [&](int N) { FDataLink->MoveBy(N); });
      break;
    default: break;
    }
  });
  // The bar shows where the data set settled, also when the move failed.
  FScrollInfoSet = false;
  // With FScrollInfoSet cleared the values are sent even if they equal the last ones, which brings
  // back a thumb that moved when the data set did not.
  UpdateScrollBar();
}

// Scrolls by one record, like the scroll bar's line steps; up wins if both directions are set, and
// sideways directions do nothing.
void TCustomDBGridEH::TimedScroll(TScrollDirections Direction) {
  if (!FDataLink->Active())
    return;
  if (Direction.testFlag(sdUp))
    FDataLink->MoveBy(-FDataLink->ActiveRecord() - 1);
  else if (Direction.testFlag(sdDown))
    FDataLink->MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord());
}

// --- Multi-level titles -------------------------------------------------------------------------

void TCustomDBGridEH::LayoutMultiTitle() {
  std::vector<QString> Captions;
  std::vector<int> Widths;
  for (int I = 0; I < FColumns->Count(); ++I) {
    Captions.push_back(FColumns->Items(I)->Title()->Caption());
    const int Raw = DataToRawColumn(I);
    Widths.push_back(Raw < ColCount() ? ColWidths(Raw) : FColumns->Items(I)->Width());
  }
  const int Line = Geometry().Cols.LineWidth();
  // The layout calls back for the height a caption needs when wrapped to a given width. The text
  // gets 4 less than the cell, but at least 1, and is measured in the grid's title font.
  FTitleLayout->Build(Captions, Widths, Line, [this](const QString &Text, int Width) {
    TRect R{0, 0, std::max(1, Width - 4), 0};
    TCanvas Measure;
    Measure.Font().Assign(*FTitleFont);
    return Measure.DrawText(R, Text, dtWordBreak | dtCalcRect | dtNoPrefix);
  }, FVTitleMargin);
  // A total of 0 leaves the title height from ComputeRowHeights in force.
  if (FTitleLayout->TotalHeight() > 0)
    FTitleRowHeight = std::clamp(FTitleLayout->TotalHeight(), 1, int(MaxExtent));
}
