// The cube-grid frame's files, exports, print and chart page, and the rules it applies
// to the grid's cells and to the simple HTML export.

#include "app/FR_VRGrid.h"

#include "app/Preview.h"
#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhDrillThrough.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/export/xhExportExcel.h"
#include "cube/export/xhExportGraphic.h"
#include "cube/export/xhExportGridAdapter.h"
#include "cube/export/xhExportHTML.h"
#include "cube/export/xhExportMF.h"
#include "cube/export/xhExportPDF.h"
#include "cube/export/xhExportPrint.h"
#include "cube/export/xhExportRTF.h"
#include "cube/export/xhExportXLS.h"
#include "cube/export/xhExportXML.h"
#include "cube/grid/xhChart.h"
#include "cube/grid/xhInternalGridCube.h"
#include "cube/grid/xhInternalGridText.h"
#include "framework/ui/JmAppUtils.h"
#include "platform/automation/CalcAutomation.h"
#include "platform/data/Fields.h"
#include "platform/gui/Action.h"
#include "platform/gui/AppScreen.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/InputQuery.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/PageControl.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFileStream.h"
#include "platform/rtl/Scope.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPicture>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cstdlib>
#include <utility>

namespace {

constexpr TColor TotalBackground = 0xD6F4F8;
constexpr TColor ExpandableLabelText = 0xFF0000;
constexpr TColor TotalLabelText = 0x800080;
constexpr TColor AdvancedHeaderColor = 0xC0C0C0;

// SaveGridToFile writes these sections, so its file carries the cube itself as well as the
// function definitions and the layout.
constexpr TGridSections WholeGrid = TGridSection::Cube | TGridSection::PivotStates | TGridSection::CurrentState |
                                    TGridSection::FunctionDefs | TGridSection::SubFunctionDefs;
// SaveGridState writes this smaller set. The cube is left out, so such a file restores a layout
// but brings no data with it.
constexpr TGridSections GridState = TGridSection::PivotStates | TGridSection::CurrentState;

// The spreadsheet application the automation export fills: started on first use and
// kept until the program ends, so the user goes on working in it.
std::unique_ptr<ISpreadsheetApplication> &KeptSpreadsheet() {
  // A function-local static handed out by reference, so that ExportToExcel and the exit handlers
  // assign and reset the same owner. It stays empty until the first export fills it.
  static std::unique_ptr<ISpreadsheetApplication> App;
  return App;
}

void ShowPlainMessage(const QString &Text) { ShowModalBox(MessageBoxOf(ApplicationTitle(), Text, 0)); }

// Bytes written whole or not at all: a failed write keeps the old file.
void WriteWholeFile(const QString &FileName, const QByteArray &Bytes) {
  TReplacingFileStream Out(FileName);
  Out.WriteBuffer(Bytes.constData(), Bytes.size());
  // An exception from WriteBuffer skips this step, and without the commit the old file stays in
  // place.
  Out.Commit();
}

// A resource that cannot be opened throws instead of giving empty bytes, so ExportToAdvancedHTML
// stops before it writes an empty picture or page.
QByteArray ResourceBytes(const QString &Name) {
  QFile F(Name);
  if (!F.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Brak zasobu programu \"%1\"").arg(Name));
  return F.readAll();
}

// The page in the desktop's browser, under the busy cursor.
void OpenInBrowser(const QString &FileName) {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  // The guard is created before anything can throw, so the cursor is also restored when the
  // exception below leaves the function. Override cursors stack in Qt, so one set needs exactly
  // one restore.
  const TScopeExit Restore([] { QApplication::restoreOverrideCursor(); });
  // fromLocalFile escapes characters such as spaces or # that would otherwise change the meaning
  // of the URL.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(FileName)))
    throw Exception(QStringLiteral("Nie można otworzyć pliku \"%1\" w przeglądarce").arg(FileName));
}

// The grid recorded as a picture, drawn as the metafile export draws it, for the preview.
class TPictureGraphic : public TGraphic {
public:
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  // Setting the size starts an empty recording, so it has to come before painting: a call
  // afterwards throws the drawing away. The bounding rectangle is set explicitly so that it spans
  // the full W by H even where nothing is drawn near the edges.
  void SetSize(int W, int H) override {
    FWidth = W;
    FHeight = H;
    FPicture = QPicture();
    FPicture.setBoundingRect(QRect(0, 0, W, H));
  }
  // QPicture records painter commands and not pixels, so the preview can replay them at another
  // scale.
  QPaintDevice *PaintDevice() override { return &FPicture; }
  // Nothing is written here, and ClipboardData is empty as well: ExportToMetafile takes the
  // drawing through Picture() and needs neither route.
  void SaveToStream(TStream &) override {}
  TClipboardFormat ClipboardFormat() const override { return CF_PICTURE; }
  QByteArray ClipboardData() override { return QByteArray(); }
  const QPicture &Picture() const { return FPicture; }

private:
  int FWidth = 0;
  int FHeight = 0;
  QPicture FPicture;
};

class TPictureExport : public TVorantisGridExportToGraphic {
public:
  // Members are constructed before the constructor body runs, so the address of FGraphic is
  // already valid here. It stays valid as long as this exporter lives.
  TPictureExport() { SetGraphic(&FGraphic); }
  // The reference points into this object, so the exporter has to outlive whoever reads the
  // picture.
  const QPicture &Picture() const { return FGraphic.Picture(); }

private:
  TPictureGraphic FGraphic;
};

// The value arrows of the custom drawing: up (green) for 0 or more, down (red).
QPixmap ArrowPicture(bool Up) {
  // The size matches the 12 by 12 list that CreateExportParts puts these pictures in.
  QPixmap P(12, 12);
  // A new pixmap has undefined contents, so it is cleared before the triangle is drawn.
  P.fill(Qt::transparent);
  QPainter Painter(&P);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(Up ? QColor(0, 150, 0) : QColor(200, 0, 0));
  // The up arrow has its tip at (6, 1) and its base at y = 10. The down arrow has its base at y =
  // 2 and its tip at (6, 11).
  const QPolygon Shape = Up ? QPolygon({QPoint(6, 1), QPoint(11, 10), QPoint(1, 10)})
                            : QPolygon({QPoint(1, 2), QPoint(11, 2), QPoint(6, 11)});
  Painter.drawPolygon(Shape);
  return P;
}

// One picture a chart menu choice shows on its button: a glyph of the choice.
QPixmap ChartPicture(int Index) {
  // Index is the picture's position in ChartImages, which CreateChartPage fills by calling this
  // for 0 to 12 in order. The Image numbers in ChartChoices() refer to the same positions, so a
  // renumbered case must be renumbered there too.
  QPixmap P(16, 16);
  P.fill(Qt::transparent);
  QPainter Painter(&P);
  Painter.setPen(QPen(QColor(40, 40, 40), 1));
  const QColor Hot(220, 60, 30), Cold(40, 90, 220), Plain(90, 130, 60);
  switch (Index) {
  case 0: // rows
    for (int Y : {3, 7, 11})
      Painter.fillRect(2, Y, 12, 2, Plain);
    break;
  case 1: // columns
    for (int X : {3, 7, 11})
      Painter.fillRect(X, 2, 2, 12, Plain);
    break;
  case 2: // lowest is hot
  case 3: // highest is hot
    // Both colour choices share the same three rising bars, and only the end colours swap. Index 3
    // paints the tall right bar hot and the short left one cold; index 2 does the reverse.
    Painter.fillRect(2, 10, 3, 4, Index == 3 ? Cold : Hot);
    Painter.fillRect(6, 6, 3, 8, Plain);
    Painter.fillRect(10, 2, 3, 12, Index == 3 ? Hot : Cold);
    break;
  case 4: // by values
    Painter.fillRect(2, 2, 3, 12, Plain);
    Painter.fillRect(6, 6, 3, 8, Plain);
    Painter.fillRect(10, 10, 3, 4, Plain);
    break;
  case 5: // by names
    Painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
    break;
  case 6: // like the grid
    Painter.drawRect(1, 1, 13, 13);
    Painter.drawLine(1, 5, 14, 5);
    Painter.drawLine(5, 1, 5, 14);
    break;
  case 7: // point
    // Each point is the centre of a 3 by 3 square, hence the step of one pixel back from it.
    for (const QPoint &C : {QPoint(3, 11), QPoint(8, 5), QPoint(12, 9)})
      Painter.fillRect(C.x() - 1, C.y() - 1, 3, 3, Plain);
    break;
  case 8: // bar
    Painter.fillRect(2, 8, 3, 6, Plain);
    Painter.fillRect(7, 3, 3, 11, Plain);
    Painter.fillRect(12, 6, 2, 8, Plain);
    break;
  case 9: // horizontal bar
    Painter.fillRect(2, 2, 6, 3, Plain);
    Painter.fillRect(2, 7, 11, 3, Plain);
    Painter.fillRect(2, 12, 8, 2, Plain);
    break;
  case 10: // line
    Painter.setPen(QPen(Plain, 2));
    Painter.drawPolyline(QPolygon({QPoint(1, 13), QPoint(6, 6), QPoint(10, 10), QPoint(15, 2)}));
    break;
  case 11: // pie
    Painter.setBrush(Plain);
    // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock. 270 * 16
    // therefore fills three quarters and leaves the lower right quarter open.
    Painter.drawPie(QRect(1, 1, 14, 14), 0, 270 * 16);
    break;
  default: // area
    Painter.setBrush(Plain);
    // drawPolygon joins the last point to the first, which closes the area along the bottom edge.
    Painter.drawPolygon(QPolygon({QPoint(1, 15), QPoint(1, 9), QPoint(6, 4), QPoint(10, 8), QPoint(15, 3), QPoint(15, 15)}));
    break;
  }
  return P;
}

// Names the toolbar button a choice belongs to. ButtonOf turns it into the frame's widget and
// treats a value it does not list as Series, so a new enumerator needs its own case there.
enum class TChartButton { Dim, Color, Sort, Series };

// One choice of the chart toolbar's menus: the property it sets, the picture and hint its
// button takes.
struct TChartChoice {
  TChartButton Button;
  const char *Caption;
  // The chart comes in as an argument instead of being captured, which lets one static table serve
  // any frame.
  std::function<void(TVorantisChart &)> Apply;
  // Position in ChartImages, which is not the position of the choice in the table.
  int Image;
  const char *Hint;
};

const std::vector<TChartChoice> &ChartChoices() {
  // The order of the entries is a contract. ChooseChart, the click handlers and the defaults in
  // CreateChartPage address them by position: 0-1 dimension, 2-3 colour, 4-6 sorting, 7-12 series.
  // An entry inserted in the middle shifts all later positions. Picture numbers run separately:
  // position 2, "Highest values is hot", uses picture 3, and position 3 uses picture 2.
  static const std::vector<TChartChoice> Choices = {
      {TChartButton::Dim, "Use rows", [](TVorantisChart &C) { C.SetUseDimension(xhcRows); }, 0, "Prezentuj wiersze"},
      {TChartButton::Dim, "Use columns", [](TVorantisChart &C) { C.SetUseDimension(xhcColumns); }, 1,
       "Prezentuj kolumny"},
      {TChartButton::Color, "Highest values is hot", [](TVorantisChart &C) { C.SetColorSchema(xhcHighestIsHot); }, 3,
       "Wyższe wartości są wyróżnione"},
      {TChartButton::Color, "Lowest values is hot", [](TVorantisChart &C) { C.SetColorSchema(xhcHighestIsCold); }, 2,
       "Niższe wartości są wyróżnione"},
      {TChartButton::Sort, "Sorting by names", [](TVorantisChart &C) { C.SetSortType(xhcName); }, 5,
       "Sortuj według nazwy"},
      {TChartButton::Sort, "Sorting by values", [](TVorantisChart &C) { C.SetSortType(xhcValue); }, 4,
       "Sortuj według wartości"},
      {TChartButton::Sort, "Sorting like in the grid", [](TVorantisChart &C) { C.SetSortType(xhcGrid); }, 6,
       "Sortuj jak w tabeli"},
      {TChartButton::Series, "Bar", [](TVorantisChart &C) { C.SetDefaultSeries(csBar); }, 8, "Bar series"},
      {TChartButton::Series, "Line", [](TVorantisChart &C) { C.SetDefaultSeries(csLine); }, 10, "Line series"},
      {TChartButton::Series, "Horizontal bar", [](TVorantisChart &C) { C.SetDefaultSeries(csHorBar); }, 9,
       "Horizontal bar series"},
      {TChartButton::Series, "Point", [](TVorantisChart &C) { C.SetDefaultSeries(csPoint); }, 7, "Point series"},
      {TChartButton::Series, "Pie", [](TVorantisChart &C) { C.SetDefaultSeries(csPie); }, 11, "Pie series"},
      {TChartButton::Series, "Area", [](TVorantisChart &C) { C.SetDefaultSeries(csArea); }, 12, "Area series"},
  };
  return Choices;
}

// Reads the frame's button members, so the result is usable only once CreateChartPage has made the
// four buttons.
QToolButton *ButtonOf(const TFRVRGrid &F, TChartButton B) {
  switch (B) {
  case TChartButton::Dim: return F.DimBtn;
  case TChartButton::Color: return F.ColorBtn;
  case TChartButton::Sort: return F.SortBtn;
  default: return F.SeriesBtn;
  }
}

// The choice's picture and hint on its button.
void ShowChartChoice(TFRVRGrid &F, const TChartChoice &C) {
  QToolButton *Button = ButtonOf(F, C.Button);
  Button->setIcon(QIcon(F.ChartImages->Image(C.Image)));
  // A QIcon does not tell which list picture it was made from, so the number is kept beside it as
  // a dynamic property.
  Button->setProperty("ImageIndex", C.Image);
  Button->setToolTip(QString::fromUtf8(C.Hint));
}

// Index is a position in ChartChoices(), 0 to 12. Menu items and the named click handlers both
// come through here, which keeps the chart and the button's picture in step.
void ChooseChart(TFRVRGrid &F, size_t Index) {
  const TChartChoice &C = ChartChoices()[Index];
  C.Apply(*F.xChart);
  ShowChartChoice(F, C);
}

// The three-dimensional view's action at the end of the series menu, updated by its
// handler (its execution is connected with the action).
void AttachBar3D(TFRVRGrid &F) {
  F.SeriesMenu->addAction(F.ActionBar3D);
  // The handler holds a reference to the frame, so the frame must outlive the action's use of it.
  F.ActionBar3D->OnUpdate = [&F](TObject *) { F.ActionBar3DUpdate(); };
}

} // namespace

// --- Drawing and editing rules --------------------------------------------------------

TFRVRGrid::TCellLook TFRVRGrid::CellLook(TGridCellKind Kind, bool Total, bool Expandable, bool Empty,
                                         TCellTarget Target) {
  // A field left unset means "keep what the cell already has", and the callers apply just the
  // fields that are set. An empty total in the data area gets both a background and a replacement
  // text.
  TCellLook Look;
  switch (Kind) {
  case gckData:
    if (Total)
      Look.Background = TotalBackground;
    // Only the placeholder depends on the target: an empty cell reads "-" on the screen and "N/A"
    // in the simple HTML page.
    if (Empty)
      Look.Text = Target == TCellTarget::Grid ? QStringLiteral("-") : QStringLiteral("N/A");
    break;
  case gckLabel:
    if (Expandable)
      Look.FontColor = ExpandableLabelText;
    // Tested after Expandable on purpose: a label that is both a total and expandable ends with
    // the total's colour.
    if (Total)
      Look.FontColor = TotalLabelText;
    break;
  default:
    break;
  }
  return Look;
}

namespace {
// The rule's inputs from a cell's nodes: a data cell is a total when either node is one,
// a label by its own node.
TFRVRGrid::TCellLook LookOf(const TGridCellArgs &Args, TFRVRGrid::TCellTarget Target) {
  bool Total = false, Expandable = false;
  // Either node may be missing, so each is checked before it is asked. With no nodes at all the
  // cell counts as an ordinary one.
  if (Args.CellKind == gckData)
    Total = (Args.RowNode && Args.RowNode->IsTotal()) || (Args.ColNode && Args.ColNode->IsTotal());
  else if (Args.CellKind == gckLabel && Args.ColNode) {
    // A label's own node arrives in ColNode. A label without one skips this branch and keeps its
    // plain look.
    Total = Args.ColNode->IsTotal();
    Expandable = Args.ColNode->CanExpand();
  }
  return TFRVRGrid::CellLook(Args.CellKind, Total, Expandable, Args.IsEmpty, Target);
}
} // namespace

void TFRVRGrid::GridDrawCell(TObject *, TDrawCellEventArgs &Args) {
  // The screen and the simple HTML export both go through LookOf, so a changed rule in CellLook
  // shows in both places. Cells without a rule keep the colours and text they arrived with.
  const TCellLook Look = LookOf(Args, TCellTarget::Grid);
  if (Look.Background)
    Args.Color = *Look.Background;
  if (Look.FontColor)
    Args.Font.SetColor(*Look.FontColor);
  if (Look.Text)
    Args.SetText(*Look.Text);
}

void TFRVRGrid::HTMLExport_SimpleExportCell(TObject *, TExportCellEventArgs *Args) {
  const TCellLook Look = LookOf(*Args, TCellTarget::SimpleHTML);
  if (Look.Background)
    Args->Color = *Look.Background;
  if (Look.FontColor)
    Args->Font->SetColor(*Look.FontColor);
  if (Look.Text)
    Args->SetText(*Look.Text);
}

void TFRVRGrid::HTMLExport_AdvancedExportCaptionCell(TObject *, QString &, TFont &, TColor &aColor, bool &,
                                                     TCaptionNode *) {
  // Only the colour is an output here; the text, font and flag stay as the exporter prepared them.
  aColor = AdvancedHeaderColor;
}

void TFRVRGrid::HTMLExport_AdvancedExportLabelCell(TObject *, QString &, TFont &aFont, TColor &aColor, bool &,
                                                   TLabelNode *LabelNode) {
  aColor = AdvancedHeaderColor;
  // Bold is added to the present style, so an italic or underlined label keeps that as well.
  if (LabelNode && LabelNode->IsTotal())
    aFont.SetStyle(aFont.Style() | fsBold);
}

void TFRVRGrid::GridCustomDrawCell(TObject *, TCustomDrawCellEventArgs &Args) {
  // Each early return in this method comes before the first drawing call, so a cell that does not
  // qualify is left untouched. Totals are excluded because the arrow compares a single row's value
  // with the one before it.
  if (Args.CellKind != gckData || Args.IsEmpty || !Args.Canvas || !Args.RowNode || !Args.ColNode ||
      Args.RowNode->IsTotal() || Args.ColNode->IsTotal())
    return;
  TGridInfo *View = Grid->GridInfo();
  int Summary = 0;
  TFunction Function;
  TSubFunction SubFunction;
  // The drawn column decides which summary the cell shows. Only the summary index is used below;
  // the two function results are received because the call returns them together.
  View->GetColumnSummary(Args.Col, Summary, Function, SubFunction);
  // The summary is recognised by its display name, ignoring case. Renaming it in the cube's
  // settings makes the arrows disappear unless this text is changed too.
  const TSummaryInfo *Info = View->SummarySettings()->Items(Summary);
  if (!Info || Info->DisplayName().compare(QStringLiteral("Wartość net."), Qt::CaseInsensitive) != 0)
    return;
  // The sign comes from a separate query, the sum compared with the previous value by row, and not
  // from the text in the cell. When the grid has no such value, the cell gets no arrow.
  double Value = 0;
  if (!Grid->GetCellValue(Args.RowNode, Args.ColNode, Summary, stSum, sstCompareWithPrevByRow, Value))
    return;
  TCanvas &Canvas = *Args.Canvas;
  const TRect R = Args.CellRect;
  // The cell is cleared first, since the arrow and the text are both drawn again over it.
  Canvas.FillRect(R);
  // The numbers follow the order in which CreateExportParts adds the arrows: 0 is up, 1 is down.
  // No change, a value of exactly 0, counts as up.
  const int Image = Value >= 0 ? 0 : 1;
  const int W = ImageList2->Width(), H = ImageList2->Height();
  // The arrow sits at the right edge, centred vertically: in a cell 20 high with a picture 12 high
  // it starts 4 below the top.
  ImageList2->Draw(*Canvas.Painter(), R.Right - W, R.Top + (R.Height() - H) / 2, Image);
  TRect TextRect = R;
  // The text area gives up the arrow's width, so right-justified digits end where the arrow
  // begins.
  TextRect.Right -= W;
  DrawAlignedText(Canvas, Args.Text, TextRect, taRightJustify, vpCenter);
}

void TFRVRGrid::GridBeforeEditCell(TObject *, TBeforeEditCellEventArgs &Args) {
  // Editing starts from "0", whatever the cell displays.
  Args.Text = QStringLiteral("0");
  TGridInfo *View = Grid->GridInfo();
  const TLabelNode *Row = View->GetRowNode(Args.DataRow);
  const TLabelNode *Col = View->GetColumnNode(Args.DataCol);
  // A total gathers other cells, so there is no single record an entered value could go to.
  if ((Row && Row->IsTotal()) || (Col && Col->IsTotal())) {
    Args.Allow = false;
    return;
  }
  // Exactly one fact row must lie behind the cell: with none there is nothing to change, and with
  // two or more it is unclear which to change. Allow is only ever lowered here, so a refusal made
  // earlier stands.
  if (View->CellFactRowsAt(Args.DataRow, Args.DataCol)->Count() != 1)
    Args.Allow = false;
}

void TFRVRGrid::GridSetEditText(TObject *, TSetEditTextEventArgs &Args) {
  // The same one-record rule as in GridBeforeEditCell, checked again on the data set that is about
  // to be written. Returning here leaves Result as it came in.
  if (!Args.DataSet || !Args.Field || Args.DataSet->RecordCount() != 1)
    return;
  // The order matters: position on the record, enter edit mode, set the field, then post. Result
  // becomes true after Post, so an exception on the way does not report a stored value.
  Args.DataSet->First();
  Args.DataSet->Edit();
  if (Args.IsNumber)
    Args.Field->SetAsFloat(Args.Value);
  else
    Args.Field->SetAsString(Args.Text);
  Args.DataSet->Post();
  Args.Result = true;
}

// The rows are read again only when the editor changed any: the drill-through form
// shows them without changing them, and a read of every fact row after each look at a
// cell's rows would cost seconds on a large cube.
void TFRVRGrid::GridEditFactTable(TObject *, TOnEditFactTableEventArgs &Args) {
  Args.Result = Args.DataSet && Args.DataSet->RecordCount() > 0;
}

int TFRVRGrid::GridCompareDimensionMembers(TObject *, TDimensionState *DimState, int Index1, int Index2) {
  // The special order applies to the OrderDate dimension alone; others get 0, which expresses no
  // preference. Within it, levels 1 and 2 compare by caption, level 3 by month, and the remaining
  // levels also give 0.
  if (!DimState || !DimState->Dimension() ||
      DimState->Dimension()->BaseFieldName.compare(QStringLiteral("OrderDate"), Qt::CaseInsensitive) != 0)
    return 0;
  switch (DimState->GetMemberLevel(Index1)) {
  case 1:
  case 2: return CompareMembersByCaption(DimState, Index1, Index2);
  case 3: return CompareMembersByMonth(DimState, Index1, Index2);
  default: return 0;
  }
}

void TFRVRGrid::RBStyleClick(int ItemIndex) {
  // Any other index, such as -1 for no selection, leaves the present style alone.
  if (ItemIndex == 0)
    Grid->VisualSettings()->SetVisualStyle(vsNormal);
  else if (ItemIndex == 1)
    Grid->VisualSettings()->SetVisualStyle(vsXP);
}

// --- Construction of the exporters and dialogs ----------------------------------------

void TFRVRGrid::CreateExportParts() {
  // Grid must exist before this runs, since the exporters are bound to it and its events are
  // connected at the end.
  SaveDialog = new TSaveDialog(this);
  LoadDialog = new TOpenDialog(this);
  // The casts give the list one common element type, so both dialogs can be set up in a single
  // loop.
  for (TFileDialog *D : {static_cast<TFileDialog *>(SaveDialog), static_cast<TFileDialog *>(LoadDialog)}) {
    D->DefaultExt = QStringLiteral("vr");
    D->FileName = QStringLiteral("*.vr");
    D->Filter = QStringLiteral("Vorantis saved data|*.vr");
  }
  // One dialog serves all the file exports. AskExportFile replaces its filter and extension before
  // each use, so the filter set here is just a starting value.
  ExportDialog = new TSaveDialog(this);
  ExportDialog->Title = QStringLiteral("Export to ...");
  ExportDialog->Filter = QStringLiteral("XLS-file|*.XLS");
  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->DefaultExt = QStringLiteral("*.SQB");
  OpenDialog1->Filter = QStringLiteral("Pliki SQB|*.sqb");

  IExportGrid *Source = ExportGridOf(Grid);
  // Common set-up for the exporters. The lambda is generic and returns the pointer with its
  // concrete type, so each member can be assigned directly. Making the frame the parent hands it
  // ownership, which is why nothing deletes these objects here.
  auto Make = [&](auto *Exporter, const char *Name) {
    Exporter->setParent(this);
    Exporter->setObjectName(QLatin1String(Name));
    Exporter->SetGrid(Source);
    TExportOptions *O = Exporter->ExportOptions();
    for (TFont *F : {O->CaptionFont(), O->LabelFont(), O->DataFont()})
      F->SetName(QStringLiteral("Arial"));
    // Set explicitly so that the exporters agree on one separator.
    O->SetDecimalSeparator(QStringLiteral("."));
    return Exporter;
  };
  XLSExport = Make(new TVorantisGridExportToXLS, "XLSExport");
  ExcelExport = Make(new TVorantisGridExportToExcel, "ExcelExport");
  HTMLExport_Simple = Make(new TVorantisGridExportToHTML, "HTMLExport_Simple");
  HTMLExport_Simple->SetTitle(QStringLiteral("Simple HTML export"));
  // The simple export has one handler for its cells, which applies the grid's own look. The
  // advanced one below has separate handlers for captions and labels, and no data cell handler is
  // set on it.
  HTMLExport_Simple->OnExportCell = [this](TObject *S, TExportCellEventArgs *A) { HTMLExport_SimpleExportCell(S, A); };
  HTMLExport_Advanced = Make(new TVorantisGridExportToHTML, "HTMLExport_Advanced");
  HTMLExport_Advanced->OnExportCaptionCell = [this](TObject *S, QString &V, TFont &F, TColor &C, bool &B,
                                                    TCaptionNode *N) {
    HTMLExport_AdvancedExportCaptionCell(S, V, F, C, B, N);
  };
  HTMLExport_Advanced->OnExportLabelCell = [this](TObject *S, QString &V, TFont &F, TColor &C, bool &B,
                                                  TLabelNode *N) { HTMLExport_AdvancedExportLabelCell(S, V, F, C, B, N); };
  XMLExport = Make(new TVorantisGridExportToXML, "XMLExport");
  XMLExport->SetCubeName(QStringLiteral("Vorantis demo"));
  RTFExport = Make(new TVorantisGridExportToRTF, "RTFExport");
  WMFExport = Make(new TVorantisGridExportToMF, "WMFExport");
  PDFExport = Make(new TVorantisGridExportToPDF, "PDFExport");
  PrintExport = Make(new TVorantisGridPrint, "PrintExport");

  // The order of the two pictures is relied on by GridCustomDrawCell: 0 is the up arrow, 1 the
  // down arrow.
  ImageList2 = std::make_unique<TImageList>(12, 12);
  ImageList2->Add(ArrowPicture(true));
  ImageList2->Add(ArrowPicture(false));

  // These handlers capture the frame, so the grid must not raise events after the frame is gone.
  Grid->SetOnDrawCell([this](TObject *S, TDrawCellEventArgs &A) { GridDrawCell(S, A); });
  Grid->SetOnCustomDrawCell([this](TObject *S, TCustomDrawCellEventArgs &A) { GridCustomDrawCell(S, A); });
  Grid->SetBeforeEditCell([this](TObject *S, TBeforeEditCellEventArgs &A) { GridBeforeEditCell(S, A); });
  Grid->SetOnSetEditText([this](TObject *S, TSetEditTextEventArgs &A) { GridSetEditText(S, A); });
  Grid->SetOnEditFactTable([this](TObject *S, TOnEditFactTableEventArgs &A) { GridEditFactTable(S, A); });
  Grid->SetOnCompareDimensionMembers(
      [this](TObject *S, TDimensionState *D, int I1, int I2) { return GridCompareDimensionMembers(S, D, I1, I2); });
}

// --- Files ------------------------------------------------------------------------------

void TFRVRGrid::SaveCubeToFile() {
  // Checked before the dialog opens, so the user is not asked for a name when there is no open
  // cube to save.
  if (!Vorantis1->Active())
    return;
  // The dialog is shared with the grid and state saves, so a name chosen there is cleared and not
  // proposed for the cube.
  SaveDialog->FileName = QStringLiteral("*.vr");
  if (!SaveDialog->Execute())
    return;
  Vorantis1->SaveToFile(SaveDialog->FileName, QByteArray(CubeFilePassword));
}

void TFRVRGrid::LoadProtectedCube() {
  LoadDialog->FileName = QStringLiteral("*.vr");
  if (!LoadDialog->Execute())
    return;
  const QString FileName = LoadDialog->FileName;
  // The user data is read on its own, ahead of loading. A file that has none is turned down while
  // the current cube is still in place.
  const QString Stored = QString::fromUtf8(TCustomVorantis::ReadUserDataFromFile(FileName));
  if (Stored.isEmpty()) {
    ShowPlainMessage(QStringLiteral("Plik \"%1\" nie jest plikiem danych kostki chronionym hasłem: nie został "
                                    "wczytany.")
                         .arg(QDir::toNativeSeparators(FileName)));
    return;
  }
  QString Entered;
  if (!WideInputQuery(QStringLiteral("Podaj hasło"),
                      QStringLiteral("Wprowadź tu hasło (poprawne jest \"%1\")").arg(Stored), Entered, this))
    return;
  if (Entered != Stored)
    throw Exception(QStringLiteral("Niepoprawne hasło!"));
  Vorantis1->LoadFromFile(FileName);
}

void TFRVRGrid::SaveGridToFile() {
  // The conditions run left to right, so the dialog does not appear while the cube is inactive.
  if (!Vorantis1->Active() || !SaveDialog->Execute())
    return;
  Grid->SaveToFile(SaveDialog->FileName, WholeGrid);
}

void TFRVRGrid::LoadGridFromFile() {
  // An open cube is not required here, because a file saved with WholeGrid brings its own.
  if (!LoadDialog->Execute())
    return;
  Grid->LoadFromFile(LoadDialog->FileName);
}

void TFRVRGrid::SaveGridState() {
  if (!Vorantis1->Active() || !SaveDialog->Execute())
    return;
  Grid->SaveToFile(SaveDialog->FileName, GridState);
  // Reached after the save has succeeded: an exception from SaveToFile leaves the servant with its
  // previous file name. LoadGridState keeps the same order.
  FServant->SetExternalFileName(SaveDialog->FileName);
}

void TFRVRGrid::LoadGridState() {
  if (!LoadDialog->Execute())
    return;
  Grid->LoadFromFile(LoadDialog->FileName);
  FServant->SetExternalFileName(LoadDialog->FileName);
}

// --- Exports ----------------------------------------------------------------------------

namespace {
// The export dialog for one format; the chosen file, or empty when there is nothing to
// export or the dialog was cancelled. The name proposed is the last export's folder and
// name with this format's extension: never another format's file to overwrite.
QString AskExportFile(TVorantis &Cube, TFileDialog &Dialog, const char *Extension, const char *Filter) {
  // An empty result covers both an inactive cube and a cancelled dialog, so callers need a single
  // isEmpty test.
  if (!Cube.Active())
    return QString();
  Dialog.DefaultExt = QLatin1String(Extension);
  Dialog.Filter = QString::fromUtf8(Filter);
  // After an export to sales.xls, the PDF export proposes sales.pdf. On first use there is no name
  // yet, and the field stays empty.
  if (!Dialog.FileName.isEmpty())
    Dialog.FileName = WithExtension(Dialog.FileName, QLatin1String(Extension));
  return Dialog.Execute() ? Dialog.FileName : QString();
}
} // namespace

void TFRVRGrid::ExportToXLS() {
  const QString File = AskExportFile(*Vorantis1, *ExportDialog, "xls", "MS Excel files|*.XLS");
  if (File.isEmpty())
    return;
  XLSExport->ExportToFile(File);
  ShowPlainMessage(QStringLiteral("Export completed!"));
}

void TFRVRGrid::ExportToExcel() {
  if (!Vorantis1->Active())
    return;
  // Taken by reference: assigning App fills the kept owner, and resetting it in the catch block
  // empties that same owner.
  std::unique_ptr<ISpreadsheetApplication> &App = KeptSpreadsheet();
  if (!App) {
    // Called outside the try block; if starting fails, App stays empty and the next export tries
    // again.
    App = StartCalc();
    // The office goes with the program: when the event loop ends, else at exit before
    // the office library's own statics (registered while it loaded, so undone after).
    static bool EndsWithTheProgram = false;
    // exchange returns the old value, so the handlers are registered once even if the office is
    // restarted later. They look the application up when they run and so release whichever one is
    // kept by then. If both run, the second finds nothing and does no harm.
    if (!std::exchange(EndsWithTheProgram, true)) {
      connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { KeptSpreadsheet().reset(); });
      std::atexit([] { KeptSpreadsheet().reset(); });
    }
  }
  // Declared outside the try block because the closing message needs the name.
  QString Saved;
  try {
    // The office runs without windows: asking it to show one ends its connection, so the
    // workbook is saved beside the statement and the user is told where.
    ExcelExport->ExportToApplication(App.get(), 1, 1);
    Saved = WorkbookFileName(FServant->GetFileName());
    // Follows the export directly, so that the workbook just filled is the one being saved.
    App->ActiveWorkbook()->SaveAs(Saved);
  } catch (...) {
    // An office that failed (closed or ended meanwhile) is not used again: the next
    // export starts a new one.
    App.reset();
    throw;
  }
  ShowPlainMessage(QStringLiteral("Eksport zakończony: arkusz zapisano w pliku \"%1\".")
                       .arg(QDir::toNativeSeparators(Saved)));
}

QString TFRVRGrid::WorkbookFileName(const QString &Statement) {
  const QFileInfo Info(Statement);
  // A statement that has no file of its own, or is still a new document, has no folder to save
  // beside. Its workbook goes to the current directory under the name "kostka".
  const bool Named = !Statement.isEmpty() && !TEditorServant::IsNewDocumentName(Statement);
  const QDir Folder = Named ? Info.absoluteDir() : QDir::current();
  // completeBaseName drops only the last extension, so sales.q1.abc becomes sales.q1.
  const QString Base = Named ? Info.completeBaseName() : QStringLiteral("kostka");
  // A workbook saved before (and maybe changed since) is not overwritten.
  QString Name = Folder.filePath(Base + QStringLiteral(".xlsx"));
  // Counting starts at 2 because the plain name is the first one. With kostka.xlsx and kostka
  // (2).xlsx present, the result is kostka (3).xlsx.
  for (int N = 2; QFileInfo::exists(Name); ++N)
    Name = Folder.filePath(QStringLiteral("%1 (%2).xlsx").arg(Base).arg(N));
  return Name;
}

void TFRVRGrid::ExportToSimpleHTML() {
  const QString File = AskExportFile(*Vorantis1, *ExportDialog, "htm", "HTML files|*.htm*");
  if (File.isEmpty())
    return;
  HTMLExport_Simple->ExportToFile(File);
  // Comes after the export, since the browser needs the finished file.
  OpenInBrowser(File);
}

void TFRVRGrid::ExportToAdvancedHTML() {
  const QString File = AskExportFile(*Vorantis1, *ExportDialog, "htm", "HTML files|*.htm*");
  if (File.isEmpty())
    return;
  // The pictures go into the page's own folder under fixed names, replacing files of the same
  // names there. They are written first, so they are in place when the browser opens the page.
  const QDir Folder = QFileInfo(File).absoluteDir();
  for (const char *Picture : {"bg.gif", "logo.gif", "shade.gif"})
    WriteWholeFile(Folder.filePath(QLatin1String(Picture)),
                   ResourceBytes(QStringLiteral(":/report/") + QLatin1String(Picture)));
  TMemoryStream Page;
  const QByteArray Template = ResourceBytes(QStringLiteral(":/report/report.htm"));
  Page.WriteBuffer(Template.constData(), Template.size());
  // Writing leaves the position at the end of the template; the export has to start reading at its
  // beginning.
  Page.Seek(0, TSeekOrigin::soBeginning);
  // The one stream serves both ways: it enters holding the template and comes back holding the
  // finished page.
  HTMLExport_Advanced->ExportToTemplateStream(&Page);
  // The page reaches the disk only after the export has succeeded, so a failure there leaves an
  // existing file as it was.
  WriteWholeFile(File, QByteArray(Page.Memory(), int(Page.Size())));
  OpenInBrowser(File);
}

void TFRVRGrid::ExportToXMLSpreadsheet() {
  const QString File = AskExportFile(*Vorantis1, *ExportDialog, "xml", "XML files|*.XML");
  if (File.isEmpty())
    return;
  // Both XML exports share one exporter, which keeps its last setting. The specification is
  // therefore set before each run and not once at creation.
  XMLExport->SetSpecification(xmlSpreadsheet);
  XMLExport->ExportToFile(File);
  ShowPlainMessage(QStringLiteral("Export completed!"));
}

void TFRVRGrid::ExportToXMLAnalysis() {
  const QString File = AskExportFile(*Vorantis1, *ExportDialog, "xml", "XML files|*.XML");
  if (File.isEmpty())
    return;
  XMLExport->SetSpecification(xmlAnalysis);
  XMLExport->ExportToFile(File);
  ShowPlainMessage(QStringLiteral("Export completed!"));
}

void TFRVRGrid::ExportToRTF() {
  const QString File = AskExportFile(*Vorantis1, *ExportDialog, "rtf", "RTF files|*.rtf");
  if (File.isEmpty())
    return;
  RTFExport->ExportToFile(File);
  ShowPlainMessage(QStringLiteral("Export completed!"));
}

void TFRVRGrid::ExportToMetafile() {
  const QString File = AskExportFile(*Vorantis1, *ExportDialog, "wmf", "WMF files|*.wmf");
  if (File.isEmpty())
    return;
  WMFExport->SetEnhanced(false);
  WMFExport->ExportToFile(File);
  // The preview shows the same drawing the file holds.
  TPictureExport Picture;
  // This exporter did not go through the common set-up in CreateExportParts, so it takes its
  // settings from WMFExport before it draws.
  Picture.Assign(WMFExport);
  Picture.Export();
  // The picture belongs to the local exporter above, which must still exist while the preview is
  // shown.
  ShowMetafilePreview(Picture.Picture());
}

void TFRVRGrid::ExportToPDF() {
  const QString File = AskExportFile(*Vorantis1, *ExportDialog, "pdf", "PDF files|*.pdf");
  if (File.isEmpty())
    return;
  PDFExport->ExportToFile(File);
  ShowPlainMessage(QStringLiteral("Export completed!"));
}

void TFRVRGrid::PrintGrid() {
  if (!Vorantis1->Active())
    return;
  // The print dialog sets this printer up, and the same object then goes to the export, so the
  // user's choices apply. Cancelling prints nothing.
  QPrinter Printer;
  if (!ShowPrintDialog(Printer))
    return;
  PrintExport->PrintTo(&Printer);
  ShowPlainMessage(QStringLiteral("Print completed!"));
}

// --- Chart page -------------------------------------------------------------------------

void TFRVRGrid::CreateChartPage() {
  ChartImages = std::make_unique<TImageList>(16, 16);
  // Fills positions 0 to 12 in the order ChartPicture numbers them. This comes before the menus
  // are built, because they take their icons from the list.
  for (int I = 0; I <= 12; ++I)
    ChartImages->Add(ChartPicture(I));

  ChartToolBar = new QToolBar(TS_Chart);
  ChartToolBar->setObjectName(QStringLiteral("ChartToolBar"));
  // Button and Menu are references to the frame's member pointers, so the call fills the members
  // themselves. The menu is the button's child and is destroyed with it.
  auto MakeButton = [&](QToolButton *&Button, QMenu *&Menu, const char *Name) {
    Button = new QToolButton(ChartToolBar);
    Button->setObjectName(QLatin1String(Name));
    Button->setPopupMode(QToolButton::MenuButtonPopup);
    Menu = new QMenu(Button);
    Button->setMenu(Menu);
    ChartToolBar->addWidget(Button);
  };
  MakeButton(DimBtn, DimMenu, "DimBtn");
  MakeButton(ColorBtn, ColorMenu, "ColorBtn");
  MakeButton(SortBtn, SortMenu, "SortBtn");
  MakeButton(SeriesBtn, SeriesMenu, "SeriesBtn");
  const std::vector<TChartChoice> &Choices = ChartChoices();
  for (size_t I = 0; I < Choices.size(); ++I) {
    const TChartChoice &C = Choices[I];
    // All four buttons already exist here; ButtonOf sorts each choice into the menu of its own
    // button.
    QMenu *Menu = ButtonOf(*this, C.Button)->menu();
    QAction *Item = Menu->addAction(QIcon(ChartImages->Image(C.Image)), QString::fromUtf8(C.Caption));
    // The position is captured by value, so each item keeps its own number after the loop has
    // moved on.
    connect(Item, &QAction::triggered, this, [this, I] { ChooseChart(*this, I); });
  }
  SeriesMenu->addSeparator();
  // Needs SeriesMenu and runs after the loop, which keeps the 3D switch below the separator and
  // the series types.
  AttachBar3D(*this);
  // The switch's check mark is refreshed just before the menu appears, because the view may have
  // changed elsewhere.
  connect(SeriesMenu, &QMenu::aboutToShow, this, [this] { ActionBar3DUpdate(); });
  // The buttons open showing the chart's defaults.
  for (const size_t Default : {0, 2, 6, 7})
    ShowChartChoice(*this, Choices[Default]);
  // With MenuButtonPopup only the small arrow opens the menu by itself. This makes a click on the
  // main part open it too.
  for (QToolButton *B : {DimBtn, ColorBtn, SortBtn, SeriesBtn})
    connect(B, &QToolButton::clicked, B, &QToolButton::showMenu);

  ChartPreviewBtn = new QToolButton(ChartToolBar);
  ChartPreviewBtn->setObjectName(QStringLiteral("ChartPreviewBtn"));
  ChartPreviewBtn->setText(QStringLiteral("Podgląd wydruku"));
  ChartToolBar->addWidget(ChartPreviewBtn);
  connect(ChartPreviewBtn, &QToolButton::clicked, this, [this] { ChartPreviewBtnClick(); });

  // With a box layout the toolbar goes on top, above the chart. Otherwise nothing would size it,
  // so it gets the frame's present width.
  if (auto *Box = qobject_cast<QBoxLayout *>(TS_Chart->layout()))
    Box->insertWidget(0, ChartToolBar);
  else
    ChartToolBar->setFixedWidth(width());
}

// The numbers in these handlers are positions in ChartChoices(), not picture numbers, and must
// follow any reordering of that table. Point1Click, for example, passes 10, the entry whose
// picture is 7.
void TFRVRGrid::Userows1Click() { ChooseChart(*this, 0); }
void TFRVRGrid::Usecolumns1Click() { ChooseChart(*this, 1); }
void TFRVRGrid::Highestvaluesishot1Click() { ChooseChart(*this, 2); }
void TFRVRGrid::Lowestvaluesishot1Click() { ChooseChart(*this, 3); }
void TFRVRGrid::Sortingbynames1Click() { ChooseChart(*this, 4); }
void TFRVRGrid::Sortingbyvalues1Click() { ChooseChart(*this, 5); }
void TFRVRGrid::Sortinglikeinthegrid1Click() { ChooseChart(*this, 6); }
void TFRVRGrid::Bar1Click() { ChooseChart(*this, 7); }
void TFRVRGrid::Line1Click() { ChooseChart(*this, 8); }
void TFRVRGrid::Horizontalbar1Click() { ChooseChart(*this, 9); }
void TFRVRGrid::Point1Click() { ChooseChart(*this, 10); }
void TFRVRGrid::Pie1Click() { ChooseChart(*this, 11); }
void TFRVRGrid::Area1Click() { ChooseChart(*this, 12); }

void TFRVRGrid::ActionBar3DExecute() {
  // From the chart, not the check mark: a checkable action has already toggled itself
  // when triggered from a menu.
  const bool On = !xChart->View3D();
  // Check mark and chart receive the same value, so they agree whether the action was triggered
  // from a menu or by other means.
  ActionBar3D->SetChecked(On);
  xChart->SetView3D(On);
}

void TFRVRGrid::ActionBar3DUpdate() {
  // The switch is hidden away from the chart page. PC is tested first because an update may come
  // while there is no page control.
  ActionBar3D->SetVisible(PC && PC->ActivePage() == TS_Chart);
  ActionBar3D->SetChecked(xChart->View3D());
}

void TFRVRGrid::ChartPreviewBtnClick() {
  QPrinter Printer;
  // A chart wider than tall goes on a landscape page, where it prints larger.
  if (xChart->width() > xChart->height())
    Printer.setPageOrientation(QPageLayout::Landscape);
  // Declared after the printer it points to, so it is destroyed first and never outlives it.
  QPrintPreviewDialog Dialog(&Printer, this);
  Dialog.setObjectName(QStringLiteral("ChartPreview"));
  // Most of the screen, so the page (fitted into the view) shows at a size to read; the
  // dialog's own least size is a strip of toolbar.
  if (const QScreen *On = screen()) {
    // The available area leaves out taskbars and the like. With 1920 by 1040 free the limits of
    // 1100 by 760 apply; with 1000 by 700 free the dialog becomes 900 by 630.
    const QRect Free = On->availableGeometry();
    Dialog.resize(std::min(1100, Free.width() * 9 / 10), std::min(760, Free.height() * 9 / 10));
  }
  connect(&Dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *P) {
    // The preview asks for painting again when the page set-up changes, so page size and scale are
    // worked out anew on each request.
    QPainter Painter(P);
    const QRect Page = Painter.viewport();
    const QSize Size = xChart->size();
    // An empty chart would make the divisions below divide by zero, so the page stays blank.
    if (Size.isEmpty())
      return;
    // The smaller ratio is used for both directions, so the chart fits without distortion. For a
    // 2000 by 1400 page and a 1000 by 500 chart the ratios are 2.0 and 2.8, and 2.0 is taken.
    const double Scale = std::min(double(Page.width()) / Size.width(), double(Page.height()) / Size.height());
    Painter.scale(Scale, Scale);
    xChart->render(&Painter);
  });
  ShowModalDialog(Dialog);
  xChart->update();
}
