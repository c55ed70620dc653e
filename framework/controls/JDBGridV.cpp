/*
 * Shows one record of a data set as rows of label and value, driven by a data link that turns data
 * set events into grid updates. Rebuild decides which fields are listed and stores each field
 * pointer as the object of its row's value cell, so FieldOfRow and RowOfField translate between
 * rows and fields without a separate table. FillRow and FillAll then copy labels and values into
 * the cells, and painting takes its text from there, not from the fields. A changed field list
 * needs Rebuild and then FillAll with labels, because Rebuild blanks the rows; changed values need
 * only a refill.
 */
#include "framework/controls/JDBGridV.h"

#include "framework/controls/JDrawTools.h"
#include "framework/core/JSysUtils.h"
#include "framework/data/JDBCalc.h"
#include "framework/data/JDataSetShell.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"

#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <QClipboard>
#include <QStyle>

namespace {

constexpr int LabelPad = 20;
constexpr int TitleRowHeight = 20;
constexpr int RowHeight = 16;
constexpr int ValueColumnSlack = 6;

bool IsMemo(const TField *Field) { return IsMemoType(Field->DataType()); }

} // namespace

// The grid's ears on its data source.
class TGridVDataLink : public TDataLink {
public:
  explicit TGridVDataLink(TDBGridV *Grid) : FGrid(Grid) {}

protected:
  void ActiveChanged() override {
    FGrid->Rebuild();
    FGrid->FillAll(true);
  }
  void LayoutChanged() override {
    FGrid->Rebuild();
    FGrid->FillAll(true);
  }
  void DataSetChanged() override { FGrid->FillAll(false); }
  void DataSetScrolled(int) override {
    // The highlight was set for the record being left, so it is dropped before the new values go
    // in.
    FGrid->SetHighlight(-1);
    FGrid->FillAll(false);
  }
  void RecordChanged(TField *Field) override {
    // Without a field there is no telling what changed, and with an aggregate collection attached
    // one change is taken to touch more than its own row, so every value is refilled.
    if (!Field || FGrid->AggCollection()) {
      FGrid->FillAll(false);
      return;
    }
    FGrid->SetHighlight(-1);
    // A field that is not listed gives row -1, which FillRow ignores, so hidden fields need no
    // test here or in the loop below.
    FGrid->FillRow(FGrid->RowOfField(Field), false);
    // Lookup and calculated fields follow the field they are computed from.
    const TFields &Fields = DataSet()->Fields();
    for (int I = 0; I < Fields.Count(); ++I)
      if (Fields[I] != Field && Fields[I]->FieldKind() != fkData)
        FGrid->FillRow(FGrid->RowOfField(Fields[I]), false);
  }
  void FocusControl(TField *Field) override { FGrid->FocusField(Field); }
  void DataEvent(TDataEvent Event, TDataEventInfo Info) override {
    TDataLink::DataEvent(Event, Info);
    if (Event == dePropertyChange && Active())
      FGrid->FillAll(false);
  }

private:
  TDBGridV *FGrid;
};

TDBGridV::TDBGridV(QWidget *AOwner) : TStringGrid(AOwner), FDataLink(std::make_unique<TGridVDataLink>(this)) {
  SetColCount(2);
  SetFixedCols(0);
  SetRowCount(2);
  SetFixedRows(1);
  SetDefaultRowHeight(RowHeight);
  SetRowHeights(0, TitleRowHeight);
  SetColWidths(0, 75);
  SetColWidths(1, 300);
  SetCellColor(clInfoBk);
  SetFixedColor(clInfoBk);
  SetOptions((Options() & ~(goRowSizing | goColMoving | goRowMoving)) | goColSizing);
  SetScrollBars(ssVertical);
  Font().SetName(QStringLiteral("Tahoma"));
  Rebuild();
}

// Detaches the source while the grid's members still exist, because the link's callbacks reach
// back into the grid.
TDBGridV::~TDBGridV() { FDataLink->SetDataSource(nullptr); }

TDataSource *TDBGridV::DataSource() const { return FDataLink->DataSource(); }

void TDBGridV::SetDataSource(TDataSource *Value) {
  if (Value == FDataLink->DataSource())
    return;
  FDataLink->SetDataSource(Value);
  Rebuild();
  FillAll(true);
}

// Gives null while the link is inactive, which is how Rebuild comes to list no fields for a closed
// data set.
TDataSet *TDBGridV::DataSet() const { return FDataLink->Active() ? FDataLink->DataSet() : nullptr; }

void TDBGridV::SetShell(TPersistentDataSetShell *Value) { FShell = Value; }

void TDBGridV::SetUseDisplayText(bool Value) {
  if (Value == FUseDisplayText)
    return;
  FUseDisplayText = Value;
  FillAll(false);
}

void TDBGridV::SetVisibleOnly(bool Value) {
  if (Value == FVisibleOnly)
    return;
  FVisibleOnly = Value;
  Rebuild();
  FillAll(true);
}

TField *TDBGridV::FieldOfRow(int ARow) const {
  if (FEmpty || ARow < 1)
    return nullptr;
  return qobject_cast<TField *>(Objects(1, ARow));
}

int TDBGridV::RowOfField(const TField *Field) const {
  if (!Field || FEmpty)
    return -1;
  for (int R = 1; R < RowCount(); ++R)
    if (Objects(1, R) == Field)
      return R;
  return -1;
}

// Lays out the title and one row per listed field, leaving the cells of the field rows blank. Row
// numbers may now stand for other fields, so the highlight is reset and each row is cleared of its
// old text and field pointer before the new pointers are stored.
void TDBGridV::Rebuild() {
  TGridUpdateScope Update(*this);
  std::vector<TField *> Listed;
  if (TDataSet *D = DataSet())
    for (int I = 0; I < D->Fields().Count(); ++I)
      if (TField *F = D->Fields()[I]; !FVisibleOnly || F->Visible())
        Listed.push_back(F);
  FHighlightRow = -1;
  FEmpty = Listed.empty();
  SetRowCount(int(Listed.size()) + 1);
  // One height per row, the title included, so the vector matches the row count. Three fields with
  // a memo in the middle give 20, 16, 48 and 16.
  std::vector<int> Heights(Listed.size() + 1, RowHeight);
  Heights[0] = TitleRowHeight;
  for (int R = 0; R < RowCount(); ++R)
    ClearRow(R);
  for (size_t I = 0; I < Listed.size(); ++I) {
    SetObjects(1, int(I) + 1, Listed[I]);
    if (IsMemo(Listed[I]))
      Heights[I + 1] = MemoRows * RowHeight;
  }
  // With at least one field there are two rows or more, so a data row remains below the fixed
  // title.
  if (!FEmpty)
    SetFixedRows(1);
  SetAllRowHeights(std::move(Heights));
  SetCells(0, 0, FEmpty ? QString() : QStringLiteral("Opis pola"));
  SetCells(1, 0, FEmpty ? QString() : QStringLiteral("Aktualna wartość pola"));
  // Row 0 is the title, so the current cell is put on row 1 or lower, in the value column.
  if (!FEmpty)
    MoveCurrent(1, std::max(1, Row()), true, false);
  FitValueColumn();
}

QString TDBGridV::ValueText(const TField *Field, bool UseDisplayText) {
  // Blobs are tested before null, so an empty memo shows its own text and not the " (brak)"
  // marker.
  if (Field->IsBlob())
    return Field->AsString();
  if (Field->IsNull())
    return QStringLiteral(" (brak)");
  return UseDisplayText ? Field->DisplayText() : Field->AsString();
}

void TDBGridV::FillRow(int ARow, bool Labels) {
  TField *Field = FieldOfRow(ARow);
  if (!Field)
    return;
  // A field that cannot give its text leaves its row as it was; the others still fill.
  try {
    if (Labels)
      SetCells(0, ARow, Field->DisplayLabel());
    SetCells(1, ARow, ValueText(Field, FUseDisplayText));
  } catch (const std::exception &) {
  }
}

void TDBGridV::FillAll(bool Labels) {
  for (int R = 1; R < RowCount(); ++R)
    FillRow(R, Labels);
}

void TDBGridV::FocusField(TField *Field) {
  const int R = RowOfField(Field);
  if (R < 1)
    return;
  SetRow(R);
  SetHighlight(R);
}

void TDBGridV::SetHighlight(int ARow) {
  if (ARow == FHighlightRow)
    return;
  if (FHighlightRow >= 0 && FHighlightRow < RowCount())
    RepaintCell(1, FHighlightRow);
  FHighlightRow = ARow;
  if (ARow >= 0)
    RepaintCell(1, ARow);
}

bool TDBGridV::SelectCell(int ACol, int ARow) { return ACol == 1 && TStringGrid::SelectCell(ACol, ARow); }

void TDBGridV::CellDblClick(int ACol, int ARow) {
  TStringGrid::CellDblClick(ACol, ARow);
  if (OnDblClick)
    OnDblClick(this);
}

// Gives the value column what the label column leaves. WidthsChanged calls this method, so
// FFitting stops the width set here from starting another round.
void TDBGridV::FitValueColumn() {
  if (FFitting)
    return;
  FFitting = true;
  const TRect Client = ClientRect();
  // A client area narrower than the widget means a scroll bar is taking room. At a width of 400
  // with a label column of 75 and no bar, the value column gets 400 - 75 - 6 = 319; the minimum of
  // 1 covers a grid too narrow for both.
  const int Bar = Client.Right < width() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
  SetColWidths(1, std::max(1, width() - ColWidths(0) - ValueColumnSlack - Bar));
  SetLeftCol(0);
  FFitting = false;
}

void TDBGridV::WidthsChanged() {
  TStringGrid::WidthsChanged();
  FitValueColumn();
}

void TDBGridV::Resize() {
  TStringGrid::Resize();
  FitValueColumn();
}

void TDBGridV::showEvent(QShowEvent *Event) {
  TStringGrid::showEvent(Event);
  FitValueColumn();
}

void TDBGridV::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState) {
  TCanvas &C = Canvas();
  C.Font().Assign(Font());
  C.Brush = {CellColor(), bsSolid};
  C.FillRect(ARect);
  if (ARow == 0) {
    if (FEmpty)
      return;
    // The title fill is inset by 1 pixel at the sides and 2 at top and bottom, which leaves a rim
    // in the cell colour around it.
    const TRect Inner = ARect.Inflated(-1, -2);
    C.Brush = {TitleColor, bsSolid};
    C.FillRect(Inner);
    C.Font().SetColor(TitleFontColor);
    C.Font().SetStyle(fsBold);
    DrawCellText(C, Inner, false, true, false, taCenter, Cells(ACol, ARow));
    return;
  }
  const TField *Field = FieldOfRow(ARow);
  if (ACol == 1 && ARow == FHighlightRow)
    C.Font().SetStyle(fsBold);
  // Only memo values wrap, since their rows are several lines high; other text stays on one line
  // and ends in an ellipsis.
  DrawCellText(C, TRect{ARect.Left + 2, ARect.Top + 1, ARect.Right - 2, ARect.Bottom}, false, true, ACol == 1 && Field && IsMemo(Field), taLeftJustify,
               Cells(ACol, ARow));
}

QString TDBGridV::RecordAsText() const {
  QStringList Lines;
  // Starts at row 0, so the column titles become the first line of the text.
  for (int R = 0; R < RowCount(); ++R) {
    QString Label = Cells(0, R);
    if (Label.size() < LabelPad)
      Label = Label.leftJustified(LabelPad, u' ');
    Lines << JoinNonEmpty(Label, Cells(1, R), QStringLiteral("="));
  }
  return Lines.join(u'\n');
}

void TDBGridV::CopyRecordAsText() const { QApplication::clipboard()->setText(RecordAsText()); }

void TDBGridV::CopyCurrentValue() const { QApplication::clipboard()->setText(Cells(1, Row())); }
