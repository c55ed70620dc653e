/*
 * Shows a window of records from a list data set in a grid and keeps one of them selected by its
 * key. The link buffers as many records as the grid has rows, so a grid row number is also an
 * index into the link's buffer. Keys, mouse, wheel and scroll bar move the data set's own cursor,
 * after which SelectCurrent copies the key and the display text of the record reached. In the
 * other direction SetKeyValue locates the record of a given key. When the data set opens, closes
 * or changes its layout, LinkChanged binds the field names again and repeats the search for the
 * key.
 */
#include "platform/dbgui/DBLookupList.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbgui/DataSetThumb.h"
#include "platform/gui/TextMeasurer.h"

#include <algorithm>

// The list's view of the list data set.
class TDBLookupListBox::TListLink : public TDataLink {
public:
  explicit TListLink(TDBLookupListBox *List) : FList(List) {}

protected:
  // Opening, closing and layout changes can replace the field objects, so these two bind the
  // fields anew; changed data or a moved cursor just needs the scroll bar and a repaint.
  void ActiveChanged() override { FList->LinkChanged(); }
  void LayoutChanged() override { FList->LinkChanged(); }
  void DataSetChanged() override {
    FList->UpdateScrollBar();
    FList->Invalidate();
  }
  void DataSetScrolled(int) override {
    FList->UpdateScrollBar();
    FList->Invalidate();
  }

private:
  TDBLookupListBox *FList;
};

TDBLookupListBox::TDBLookupListBox(QWidget *AOwner)
    : TCustomGrid(AOwner, 64, 17), FLink(std::make_unique<TListLink>(this)) {
  SetOptions(TGridOptions(goVertLine | goRowSelect));
  SetScrollBars(ssVertical);
  // The range and position of the bar come from UpdateScrollBar and follow the data set, since the
  // grid itself never has more rows than are visible.
  SetScrollBarDriven(sbVertical, true);
  FLink->SetBufferCount(FRows);
  UpdateLayout();
}

// The link calls back into the list, so it is detached in the destructor's body, while the list's
// members still exist.
TDBLookupListBox::~TDBLookupListBox() { FLink->SetDataSource(nullptr); }

TDataSource *TDBLookupListBox::ListSource() const { return FLink->DataSource(); }

void TDBLookupListBox::SetListSource(TDataSource *Value) { FLink->SetDataSource(Value); }

TDataSet *TDBLookupListBox::ListDataSet() const { return FLink->DataSet(); }

TField *TDBLookupListBox::KeyFieldObject() const { return FKeyFieldObject; }

std::vector<TField *> TDBLookupListBox::ListFields() const {
  std::vector<TField *> Result;
  // A QPointer turns null when its field is destroyed. Such entries are left out, so an index into
  // the result can be lower than the one in FListFields.
  for (const QPointer<TField> &F : FListFields)
    if (F)
      Result.push_back(F);
  return Result;
}

void TDBLookupListBox::SetKeyField(const QString &Value) {
  FKeyFieldName = Value;
  LinkChanged();
}

void TDBLookupListBox::SetListField(const QString &Value) {
  FListFieldNames = Value;
  LinkChanged();
}

void TDBLookupListBox::SetListFieldIndex(int Value) {
  // Just the lower bound is applied here; SelectCurrent limits the index to the fields that are
  // bound at that moment, so it may be set before the data set is open.
  FListFieldIndex = std::max(0, Value);
  if (FHasSelection)
    SelectCurrent();
}

void TDBLookupListBox::SetVisibleRows(int Value) {
  Value = std::clamp(Value, 1, 1000);
  if (Value == FRows)
    return;
  FRows = Value;
  FLink->SetBufferCount(FRows);
  UpdateLayout();
}

int TDBLookupListBox::RowHeight() const {
  // One pixel above and one below the text; DrawCell starts its text one pixel down to match.
  return TextMeasurer().TextHeight(const_cast<TDBLookupListBox *>(this)->Font()) + 2;
}

int TDBLookupListBox::ListFieldsWidth() const {
  TFont &F = const_cast<TDBLookupListBox *>(this)->Font();
  const TTextMetric M = TextMeasurer().Metrics(F);
  const int Digit = TextMeasurer().TextWidth(F, QStringLiteral("0")) - M.Overhang;
  int64_t Width = 0;
  for (const QPointer<TField> &Field : FListFields)
    if (Field)
      Width += int64_t(Field->DisplayWidth()) * Digit + M.Overhang + 4;
  return int(std::min<int64_t>(Width, 32767));
}

void TDBLookupListBox::BindFields() {
  FListFields.clear();
  FKeyFieldObject = nullptr;
  TDataSet *DS = ListDataSet();
  // With a closed data set both the key field and the list fields stay empty, and the drawing and
  // selection code tests for that.
  if (!FLink->Active() || !DS)
    return;
  // Names the data set lacks are passed over: the list shows what it has.
  FKeyFieldObject = DS->FindField(FKeyFieldName);
  for (const QString &Name : FListFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (TField *F = DS->FindField(Name.trimmed()))
      FListFields.emplace_back(F);
  // Without a usable list field the key itself is shown.
  if (FListFields.empty() && FKeyFieldObject)
    FListFields.emplace_back(FKeyFieldObject);
}

void TDBLookupListBox::LinkChanged() {
  BindFields();
  UpdateLayout();
  // Locate can send notifications that lead back here; FLocating stops them from starting a second
  // search inside the first. FKeyValue outlives a closed data set, so the same record is looked
  // for when it opens again.
  if (FLink->Active() && FKeyFieldObject && !FLocating)
    SetKeyValue(FKeyValue);
  else if (!FLink->Active())
    FHasSelection = false;
  UpdateScrollBar();
  Invalidate();
}

void TDBLookupListBox::SetColumnWidths(std::vector<int> Widths, int FillColumn) {
  FColumnWidths = std::move(Widths);
  FFillColumn = FillColumn;
  UpdateLayout();
}

int TDBLookupListBox::ColumnWidth(int Index) const { return Index >= 0 && Index < ColCount() ? ColWidths(Index) : 0; }

void TDBLookupListBox::UpdateLayout() {
  TGridUpdateScope Update(*this);
  // One column remains even without fields, so the grid can still draw its empty rows.
  const int Cols = std::max<int>(1, int(FListFields.size()));
  TCustomGrid::SetColCount(Cols);
  TCustomGrid::SetRowCount(FRows);
  SetDefaultRowHeight(RowHeight());
  const TTextMetric M = TextMeasurer().Metrics(Font());
  const int Digit = TextMeasurer().TextWidth(Font(), QStringLiteral("0")) - M.Overhang;
  const int Fill = FFillColumn == LastColumn ? Cols - 1 : FFillColumn;
  std::vector<int> Widths(size_t(Cols), 1);
  int64_t Others = 0;
  for (int I = 0; I < Cols; ++I) {
    // A width that is missing, zero or negative is worked out from the field's display width.
    int W = size_t(I) < FColumnWidths.size() ? FColumnWidths[size_t(I)] : 0;
    if (W <= 0 && size_t(I) < FListFields.size() && FListFields[size_t(I)])
      W = FListFields[size_t(I)]->DisplayWidth() * Digit + M.Overhang + 4;
    Widths[size_t(I)] = std::clamp(W, 1, 32767);
    if (I != Fill)
      Others += Widths[size_t(I)] + GridLineWidth();
  }
  // The fill column takes what the others and their grid lines leave: a client width of 300 with
  // one other column of 80 and a line of 1 gives 219. It gets at least 1 pixel when the others
  // already need more, and an index outside the columns stretches none.
  if (Fill >= 0 && Fill < Cols)
    Widths[size_t(Fill)] = int(std::clamp<int64_t>(ClientWidth() - Others, 1, 32767));
  for (int I = 0; I < Cols; ++I)
    SetColWidths(I, Widths[size_t(I)]);
}

void TDBLookupListBox::Resize() {
  TCustomGrid::Resize();
  // The width of the fill column depends on the client width.
  UpdateLayout();
}

void TDBLookupListBox::FontChanged() {
  TCustomGrid::FontChanged();
  UpdateLayout();
}

// The value is kept even when it is Null or no record has it; the list then has no selection and
// an empty text. OnChange is called in these cases as well.
void TDBLookupListBox::SetKeyValue(const Variant &Value) {
  FKeyValue = Value;
  FHasSelection = false;
  FSelectedText.clear();
  TDataSet *DS = ListDataSet();
  if (FLink->Active() && DS && FKeyFieldObject && !VarIsNull(Value) && !VarIsEmpty(Value)) {
    FLocating = true;
    bool Found = false;
    try {
      Found = DS->Locate(FKeyFieldName, Value, {});
    } catch (...) {
      // Left set after an exception, the flag would keep LinkChanged from ever searching for the
      // key again.
      FLocating = false;
      throw;
    }
    FLocating = false;
    if (Found)
      SelectCurrent();
  }
  Invalidate();
  if (OnChange)
    OnChange(this);
}

void TDBLookupListBox::SelectCurrent() {
  TDataSet *DS = ListDataSet();
  if (!FLink->Active() || !DS || DS->IsEmpty() || !FKeyFieldObject) {
    FHasSelection = false;
    return;
  }
  FKeyValue = FKeyFieldObject->Value();
  const std::vector<TField *> Fields = ListFields();
  // With three fields an index of 5 becomes 2; with none it becomes 0, and the text is left empty
  // below.
  const int Index = std::clamp(FListFieldIndex, 0, std::max(0, int(Fields.size()) - 1));
  FSelectedText = Fields.empty() ? QString() : Fields[size_t(Index)]->DisplayText();
  FHasSelection = true;
  const int Row = FLink->ActiveRecord();
  if (Row >= 0 && Row < TCustomGrid::RowCount())
    MoveCurrent(Col(), Row, true, false);
  Invalidate();
}

bool TDBLookupListBox::MoveSelection(int Distance) {
  TDataSet *DS = ListDataSet();
  if (!FLink->Active() || !DS || DS->IsEmpty())
    return false;
  // Without a chosen record the first key chooses the current one.
  const int Moved = FHasSelection ? DS->MoveBy(Distance) : 0;
  const bool Changed = Moved != 0 || !FHasSelection;
  SelectCurrent();
  UpdateScrollBar();
  if (Changed && OnChange)
    OnChange(this);
  return Changed;
}

void TDBLookupListBox::KeyDown(TKey &Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  TDataSet *DS = ListDataSet();
  // The base class runs first and may have used up the key by setting it to 0.
  if (Key == 0 || !FLink->Active() || !DS)
    return;
  switch (Key) {
  case Qt::Key_Up: MoveSelection(-1); break;
  case Qt::Key_Down: MoveSelection(1); break;
  case Qt::Key_PageUp: MoveSelection(-FRows); break;
  case Qt::Key_PageDown: MoveSelection(FRows); break;
  case Qt::Key_Home:
    DS->First();
    SelectCurrent();
    if (OnChange)
      OnChange(this);
    break;
  case Qt::Key_End:
    DS->Last();
    SelectCurrent();
    if (OnChange)
      OnChange(this);
    break;
  default: return;
  }
  // Marks the key as handled; keys not listed above return earlier and keep their value.
  Key = 0;
}

void TDBLookupListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown)
    OnMouseDown(EventSender(), Button, Shift, X, Y);
  if (Button != mbLeft || !FLink->Active())
    return;
  const TGridCoord Cell = CellAtPoint(X, Y);
  if (Cell.Y < 0 || Cell.Y >= FLink->RecordCount())
    return;
  // The cursor moves by the difference between the rows: with the active record in row 2, a click
  // on row 5 moves it by 3.
  if (TDataSet *DS = ListDataSet())
    DS->MoveBy(Cell.Y - FLink->ActiveRecord());
  SelectCurrent();
  if (OnChange)
    OnChange(this);
}

void TDBLookupListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp)
    OnMouseUp(EventSender(), Button, Shift, X, Y);
  const TGridCoord Cell = CellAtPoint(X, Y);
  // A release below the last record chooses nothing.
  if (Button == mbLeft && Cell.Y >= 0 && Cell.Y < FLink->RecordCount() && OnChoose)
    OnChoose(this);
}

bool TDBLookupListBox::DoMouseWheel(TShiftState, int WheelDelta, TPoint) {
  // One wheel event moves one record, whatever the size of its delta.
  MoveSelection(WheelDelta < 0 ? 1 : -1);
  return true;
}

void TDBLookupListBox::UpdateScrollBar() {
  TDataSet *DS = ListDataSet();
  if (!FLink->Active() || !DS) {
    SetDrivenScrollRange(sbVertical, 0, 0, 1);
    return;
  }
  // A sequenced data set knows its record numbers, so the thumb shows the true position once the
  // records outnumber the rows. Otherwise the bar has the range 0 to 4 with three places: 0 at the
  // start, 4 at the end, 2 anywhere between. Records that all fit get an empty range.
  if (DS->IsSequenced() && DS->RecordCount() > FRows) {
    SetDrivenScrollRange(sbVertical, 1, DS->RecordCount(), FRows);
    SetDrivenScrollPos(sbVertical, DS->RecNo());
  } else if (!DS->IsSequenced()) {
    SetDrivenScrollRange(sbVertical, 0, 4, 1);
    SetDrivenScrollPos(sbVertical, DS->Bof() ? 0 : DS->Eof() ? 4 : 2);
  } else {
    SetDrivenScrollRange(sbVertical, 0, 0, 1);
  }
}

void TDBLookupListBox::DrivenScroll(TScrollBarKind Kind, TScrollCode Code, int Pos) {
  TDataSet *DS = ListDataSet();
  if (Kind != sbVertical || !FLink->Active() || !DS)
    return;
  switch (Code) {
  case scLineUp: MoveSelection(-1); break;
  case scLineDown: MoveSelection(1); break;
  case scPageUp: MoveSelection(-FRows); break;
  case scPageDown: MoveSelection(FRows); break;
  case scTop: DS->First(); SelectCurrent(); break;
  case scBottom: DS->Last(); SelectCurrent(); break;
  case scPosition:
    MoveDataSetToThumb(DS, Pos, FRows, [DS](int N) { DS->MoveBy(N); });
    SelectCurrent();
    break;
  default: break;
  }
  // Puts the thumb where the data set really arrived; in an unsequenced one it returns to the
  // middle unless an end was reached.
  UpdateScrollBar();
}

void TDBLookupListBox::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState) {
  TCanvas &Cv = Canvas();
  // Worked out before the active record is switched below, as the highlight depends on the real
  // one.
  const bool Selected = FHasSelection && FLink->Active() && ARow == FLink->ActiveRecord();
  Cv.Font().Assign(Font());
  if (Selected) {
    Cv.Brush = {clHighlight, bsSolid};
    Cv.Font().SetColor(clHighlightText);
  } else {
    Cv.Brush = {Color(), bsSolid};
  }
  // The background is filled before the tests, so rows past the last record are cleared too.
  Cv.FillRect(ARect);
  if (!FLink->Active() || ARow >= FLink->RecordCount() || size_t(ACol) >= FListFields.size() ||
      !FListFields[size_t(ACol)])
    return;
  TField *Field = FListFields[size_t(ACol)];
  const int Old = FLink->ActiveRecord();
  // A field reads from the link's active record, so that is pointed at the row being drawn for a
  // moment and then put back. Without the restoring step the next cells would highlight the wrong
  // row and the data set's position would seem to have moved.
  FLink->SetActiveRecord(ARow);
  QString Text;
  try {
    Text = Field->DisplayText();
  } catch (...) {
    // A field that cannot give its text leaves an empty cell; the exception stops here, so the
    // active record is restored and the painting goes on.
    Text.clear();
  }
  FLink->SetActiveRecord(Old);
  TRect R = ARect.Inflated(-2, 0);
  TDrawTextFlags Flags = dtSingleLine | dtNoPrefix | dtEndEllipsis;
  if (Field->Alignment() == taRightJustify)
    Flags |= dtRight;
  else if (Field->Alignment() == taCenter)
    Flags |= dtCenter;
  TRect T{R.Left, R.Top + 1, R.Right, R.Bottom};
  Cv.DrawText(T, Text, Flags);
}
