// The pivot grid control: its parts, linking a cube, the relay of the view model's
// change message, sizes, and the operations forwarded to the view model and the inner grid.

#include "cube/grid/xhVorantisGrid.h"

#include "cube/engine/gui/xhEditWatch.h"
#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhGridExportStructure.h"
#include "cube/engine/xhPivotStates.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/InputQuery.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QPainter>
#include <algorithm>

namespace {
// The toggle button's picture: a grid under a strip of dimension buttons.
QPixmap VgTogglePivot() {
  QPixmap Image(16, 16);
  // A new QPixmap holds undefined pixels, so the ground is cleared to transparent before anything
  // is drawn.
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.fillRect(1, 1, 14, 4, QColor(0x30, 0x60, 0xc0));
  P.setPen(QColor(0x20, 0x20, 0x20));
  // A one-pixel outline reaches one pixel beyond the given width and height: from 1,6 with 13 by 8
  // it ends at x 14 and y 14, where the two inner lines end too.
  P.drawRect(1, 6, 13, 8);
  P.drawLine(1, 10, 14, 10);
  P.drawLine(6, 6, 6, 14);
  return Image;
}

// Repaints a control when a scope ends, also by an exception.
class TRepaintAtEnd {
public:
  // W must not be null and must outlive the scope, because the destructor uses it unchecked.
  explicit TRepaintAtEnd(QWidget *W) : FWidget(W) {}
  ~TRepaintAtEnd() { FWidget->update(); }
  TRepaintAtEnd(const TRepaintAtEnd &) = delete;
  TRepaintAtEnd &operator=(const TRepaintAtEnd &) = delete;

private:
  QWidget *FWidget;
};
} // namespace

TCustomVorantisGrid::TCustomVorantisGrid(QWidget *AOwner) : TCustomControl(AOwner) {
  // A function-local static runs its initializer once, however many grids are made, and before
  // LoadBitmapResource below asks for the picture by the same name.
  static const bool Registered = [] {
    RegisterBitmapResource(QStringLiteral("xhTogglePivot"), VgTogglePivot);
    return true;
  }();
  Q_UNUSED(Registered);
  // The parts in their order; aligned children placed later go before earlier ones
  // of the same edge, so the inactive panel lies above the top strip.
  FTopPanel = new TPanel(this);
  FTopPanel->setObjectName(QStringLiteral("TopPanel"));
  FTopPanel->SetCaption(QStringLiteral(" "));
  FTopPanel->SetBevelOuter(bvNone);
  FTopPanel->setGeometry(0, 1, width(), FButtonHeight + 4);
  SetAlign(FTopPanel, alTop);
  FAggPanel = new TAggPanel(FTopPanel, this);
  FPanels[dgRow] = new TPivotPanel(this, this, dgRow);
  FPanels[dgCol] = new TPivotPanel(FTopPanel, this, dgCol);
  FPanels[dgPage] = new TPivotPanel(this, this, dgPage);
  FPanels[dgPage]->resize(FPanels[dgPage]->width(), FButtonHeight + 4);
  // Made before the inner grid, whose constructor takes the view model.
  FGridInfo = new TGridInfo(this);
  FInternalGrid = new TInternalGrid(this, FGridInfo);
  FInternalGrid->setObjectName(QStringLiteral("InternalGrid"));
  SetAlign(FInternalGrid, alClient);
  // Read back from the inner grid, so that Options() reports what it really starts with.
  FOptions = FInternalGrid->Options();
  FInternalGrid->SetDefaultDrawing(FDefaultDrawing);
  FToggleButton = new TxhSpeedButton(FInternalGrid);
  FToggleButton->setObjectName(QStringLiteral("TogglePivot"));
  FToggleButton->setGeometry(2, 2, 16, 16);
  FToggleButton->SetFlat(true);
  FToggleButton->SetGlyph(LoadBitmapResource(QStringLiteral("xhTogglePivot")));
  FToggleButton->SetGroupIndex(9999);
  FToggleButton->SetAllowAllUp(true);
  FToggleButton->SetDown(true);
  FToggleButton->SetShowHint(true);
  FToggleButton->SetHint(CubeTexts::xhPivotControlButtonHintDown.Localized());
  FInternalGrid->SetCornerControl(FToggleButton);
  // A click only flips the setting. The strip, the button's state and its hint follow through
  // SettingChanged, just as when code changes the setting.
  FToggleButton->OnClick = [this](TObject *) {
    FVisualSettings->SetPivotVisible(!FVisualSettings->PivotVisible());
  };
  TVisualSettings::TParts Parts;
  Parts.Control = this;
  Parts.InnerGrid = FInternalGrid;
  for (int K = 0; K < 3; ++K)
    Parts.Panels[K] = FPanels[K];
  Parts.AggPanel = FAggPanel;
  FVisualSettings = new TVisualSettings(Parts, this);
  FVisualSettings->setObjectName(QStringLiteral("VisualSettings"));
  FVisualSettings->OnChanged = [this](TVisualSettings *, TVisualSetting Setting) { SettingChanged(Setting); };
  // Called only now because it needs the panels, and because the line count comes from the visual
  // settings once they exist.
  UpdateSizes();
  // With an owner given here the starting size is set at once, and the flag keeps event() from
  // setting it again on a later change of parent.
  if (AOwner) {
    resize(200, 100);
    FHadParent = true;
  }
}

TCustomVorantisGrid::~TCustomVorantisGrid() {
  // The settings and the view model go first: the view leaves its cube's view list and
  // the grid and the panels forget it.
  delete FVisualSettings;
  // UpdateSizes tests this pointer and counts one line when it is null.
  FVisualSettings = nullptr;
  // The buttons were given dimension states taken from the view model, so they go while it still
  // exists.
  for (TPivotPanel *P : FPanels)
    P->ClearButtons();
  delete FGridInfo;
  FGridInfo = nullptr;
}

void TCustomVorantisGrid::SettingChanged(TVisualSetting Setting) {
  switch (Setting) {
  case TVisualSetting::DimPanelLines:
    UpdateSizes();
    break;
  case TVisualSetting::ShowPivotControlButton:
    // At design time the button's visibility is left alone, whatever the setting says.
    if (!(ComponentState() & csDesigning)) {
      FToggleButton->setVisible(FVisualSettings->ShowPivotControlButton());
      ShowToggleState();
    }
    break;
  case TVisualSetting::PivotVisible:
    // The buttons are built anew when the strip is shown again, and the alignment comes last
    // because the strip's visibility changes the room left for the other parts.
    FTopPanel->setVisible(FVisualSettings->PivotVisible());
    ShowToggleState();
    if (FVisualSettings->PivotVisible())
      RebuildDimensionButtons();
    AlignControls(this, rect());
    break;
  case TVisualSetting::PivotWidth:
    // PivotWidth() answers from this copy, which stays at 150 until the setting first reports a
    // change.
    FPivotWidth = FVisualSettings->PivotWidth();
    break;
  default:
    break;
  }
}

void TCustomVorantisGrid::ShowToggleState() {
  const bool Visible = FVisualSettings->PivotVisible();
  FToggleButton->SetDown(Visible);
  FToggleButton->SetHint(Visible ? CubeTexts::xhPivotControlButtonHintDown.Localized()
                                 : CubeTexts::xhPivotControlButtonHintUp.Localized());
}

void TCustomVorantisGrid::SetVorantis(TCustomVorantis *Value) {
  // Linking the same cube again would add a second connection to its destroyed signal.
  if (Value == FVorantis)
    return;
  // Without this, after a change from cube A to cube B, the later end of A would clear the link to
  // B.
  if (FVorantis)
    disconnect(FVorantis, &QObject::destroyed, this, nullptr);
  FVorantis = Value;
  FGridInfo->SetCube(Value);
  // Connected after the view model, which lets go of the cube's data first. By then only
  // the QObject part of the cube is left: nothing here calls into it.
  if (Value)
    connect(Value, &QObject::destroyed, this, [this] {
      FVorantis = nullptr;
      FInternalGrid->SetCube(nullptr);
    });
  FInternalGrid->SetCube(Value);
}

void TCustomVorantisGrid::SetOptions(TVorantisGridOptions Value) {
  FOptions = Value;
  FInternalGrid->SetOptions(Value);
}

void TCustomVorantisGrid::SetFunctionDefs(TFunctionDefs *Value) {
  // The contents go into the view model's own object and the pointer is not kept here. Null
  // changes nothing.
  if (Value)
    FGridInfo->FunctionDefs()->Assign(Value);
}

void TCustomVorantisGrid::SetSubFunctionDefs(TSubFunctionDefs *Value) {
  if (Value)
    FGridInfo->SubFunctionDefs()->Assign(Value);
}

void TCustomVorantisGrid::SetDefaultDrawing(bool Value) {
  FDefaultDrawing = Value;
  FInternalGrid->SetDefaultDrawing(Value);
}

void TCustomVorantisGrid::SetDefaultColWidth(int Value) {
  FDefaultColWidth = Value;
  FInternalGrid->SetDefaultColWidth(Value);
}

bool TCustomVorantisGrid::event(QEvent *Event) {
  // The type is compared first because the cast below is valid only for a TMessageEvent. Other
  // messages go on to the base class.
  if (Event->type() == TMessageEvent::EventType()) {
    const TMessage &M = static_cast<TMessageEvent *>(Event)->Message();
    if (M.Msg == WM_GRIDINFOCHANGED) {
      GridInfoChanged(M.WParam);
      return true;
    }
  }
  // The size given once, when the control first gets a parent.
  if (Event->type() == QEvent::ParentChange && parentWidget() && !FHadParent) {
    // Losing a parent does not count, since parentWidget() is then null. A size given before the
    // first parent is replaced by this one.
    FHadParent = true;
    resize(200, 100);
  }
  return TCustomControl::event(Event);
}

void TCustomVorantisGrid::GridInfoChanged(TWParam WParam) {
  TMessageEvent Relay(WM_GRIDINFOCHANGED, WParam, TLParam(this));
  // sendEvent returns only after the inner grid has handled the message, so the relay may live on
  // the stack and the grid is up to date before the buttons change. It gets WParam with all its
  // bits.
  QCoreApplication::sendEvent(FInternalGrid, &Relay);
  // Only the low seven bits choose the case: 0x8C gives 0x0C, which is 12, the same as a plain 12.
  switch (TViewChange(WParam & 0x7F)) {
  case TViewChange::Reset:
  case TViewChange::DimensionMoved:
  case TViewChange::PivotStateApplied:
  case TViewChange::SortAll:
  case TViewChange::MembersChanged:
    // Rebuilt before any caption is read: after these the buttons may still point at
    // dimension states the view has replaced. New buttons take the captions themselves.
    RebuildDimensionButtons();
    break;
  case TViewChange::PivotStateInit:
    if (FGridInfo->IsActive())
      RefreshPanelCaptions();
    // Runs also while the view is inactive; only the caption refresh depends on IsActive().
    FGridInfo->ApplyInitPivotState();
    break;
  default:
    if (FGridInfo->IsActive())
      RefreshPanelCaptions();
    break;
  }
}

void TCustomVorantisGrid::Resize() { AlignControls(this, rect()); }

void TCustomVorantisGrid::FontChanged() { UpdateSizes(); }

void TCustomVorantisGrid::UpdateSizes() {
  TCanvas Measure;
  Measure.Font().Assign(Font());
  // Measured in bold, so that the height also suits bold text in the control's font.
  Measure.Font().SetStyle(Measure.Font().Style() | fsBold);
  int H = Measure.TextHeight(QStringLiteral("W"));
  if (H <= 0)
    H = 16;
  const int Lines = FVisualSettings ? FVisualSettings->DimPanelLines() : 1;
  // The first line takes at least 18 pixels and each further line adds H. With H 16, one line
  // gives B 18, buttons of 20 and strips of 24; three lines give 18 + 32 = 50, buttons of 52 and
  // strips of 56.
  const int B = std::max(18, H) + H * (Lines - 1);
  FButtonHeight = B + 2;
  // B + 6 equals FButtonHeight + 4, so the top strip and the inactive panel get the same height.
  FTopPanel->resize(FTopPanel->width(), B + 6);
  FPanels[dgPage]->resize(FPanels[dgPage]->width(), FButtonHeight + 4);
  for (TDimPivotPanel *Button : FPanels[dgRow]->Buttons())
    Button->resize(Button->width(), FButtonHeight);
  AlignControls(this, rect());
}

void TCustomVorantisGrid::SetPanelsEnabled(bool Value) {
  // Reaches the widgets directly inside each panel and inside its button host; the panel itself
  // keeps its state. The cast skips children that are not widgets.
  for (TPivotPanel *P : FPanels)
    for (QWidget *Parent : {static_cast<QWidget *>(P), static_cast<QWidget *>(P->ButtonHost())})
      for (QObject *O : Parent->children())
        if (auto *W = qobject_cast<QWidget *>(O))
          W->setEnabled(Value);
}

void TCustomVorantisGrid::ClearDimensionButtons() {
  for (TPivotPanel *P : FPanels)
    P->ClearButtons();
}

void TCustomVorantisGrid::RefreshPanelCaptions() {
  for (TPivotPanel *P : FPanels)
    P->RefreshCaptions();
}

void TCustomVorantisGrid::RebuildDimensionButtons() {
  // Declared first so that the repaint happens on every way out, including the early return for an
  // inactive view.
  TRepaintAtEnd Repaint(FAggPanel);
  // Clearing comes before the activity test, so an inactive view leaves the panels empty rather
  // than with buttons for old dimensions.
  ClearDimensionButtons();
  if (!FGridInfo->IsActive())
    return;
  for (const TDimGroup Kind : {dgCol, dgRow, dgPage}) {
    TPivotPanel *Panel = FPanels[Kind];
    Panel->ClearButtons();
    const TIntegerArray &Ids = Kind == dgCol   ? FGridInfo->ColumnDimensions()
                               : Kind == dgRow ? FGridInfo->RowDimensions()
                                               : FGridInfo->PageDimensions();
    // Counts down, so ids 4, 7, 9 are made as 9, 7, 4. Aligned children placed later go before
    // earlier ones, which brings the first dimension to the front.
    for (int I = Ids.Count() - 1; I >= 0; --I) {
      auto *Button = new TDimPivotPanel(Panel);
      Button->SetDimension(Ids.Items(I), FGridInfo->DimensionState(Ids.Items(I)));
      Button->show(); // children made after the host was shown start hidden
    }
    // Switched off and on again so that the host takes its size anew from the buttons just made.
    Panel->ButtonHost()->SetAutoSize(false);
    Panel->ButtonHost()->SetAutoSize(true);
  }
  FPanels[dgPage]->move(FPanels[dgPage]->x(), 0);
  Invalidate();
}

void TCustomVorantisGrid::SplitFirstLine(const TCanvas &Canvas, QString &Text, int Width, QString &FirstLine) {
  // The leading :: picks the free function; without it the name would mean this method.
  FirstLine = ::SplitFirstLine(Text, Width, Canvas.Font());
}

// --- Forwarded operations -------------------------------------------------------------

std::unique_ptr<TGridExportStructure> TCustomVorantisGrid::GetExportStructure() {
  return FGridInfo->CreateExportStructure();
}

void TCustomVorantisGrid::SaveToStream(TStream &Stream, TGridSections Sections, const QByteArray &UserData) {
  FGridInfo->SaveToStream(Stream, Sections, true, UserData);
}

QByteArray TCustomVorantisGrid::LoadFromStream(TStream &Stream, TMemberRestoreMode RestoreMode) {
  return FGridInfo->LoadFromStream(Stream, RestoreMode);
}

void TCustomVorantisGrid::ShowSavePivotStateDialog() {
  // Tested before asking, so the user is not asked for a name when there is no layout to save.
  if (!FInternalGrid->ViewActive())
    return;
  QString Name;
  // The query's modal loop may see the grid destroyed or its cube closed: then there
  // is nothing to save into. A blank name counts as Cancel: a state named so could
  // never be chosen again.
  const QPointer<TCustomVorantisGrid> Self(this);
  TEditWatch Watch([Self] {
    // The query runs inside WideInputQuery, which hands out no pointer to it, so the dialog is
    // looked up by object name among the grid's children. Rejecting it ends the modal loop as
    // Cancel does.
    if (QDialog *Query = Self ? Self->findChild<QDialog *>(QStringLiteral("InputQuery")) : nullptr)
      Query->reject();
  });
  Watch.WatchView(FGridInfo);
  // The order of the tests matters: Self must be checked before any member is read, since the grid
  // may be gone when the query returns. Trimming serves only the blank test; the name is saved as
  // typed.
  if (WideInputQuery(CubeTexts::xhSavePivotStateDialogCaption.Localized(),
                     CubeTexts::xhSavePivotStateDialogPrompt.Localized(), Name, this) &&
      Self && !Watch.Lost() && FInternalGrid->ViewActive() && !Name.trimmed().isEmpty())
    FGridInfo->SavePivotState(Name, TMemberSaveMode::All);
}

void TVorantisGrid::SaveToFile(const QString &FileName, TGridSections Sections, const QByteArray &UserData) {
  GridInfo()->SaveToFile(FileName, Sections, UserData);
}

QByteArray TVorantisGrid::LoadFromFile(const QString &FileName, TMemberRestoreMode RestoreMode) {
  return GridInfo()->LoadFromFile(FileName, RestoreMode);
}

void TVorantisGrid::SavePivotState(const QString &Name, TMemberSaveMode MemberMode) {
  GridInfo()->SavePivotState(Name, MemberMode);
}

std::unique_ptr<TxhMemoDataSet> TVorantisGrid::CreateCellSourceDataSet(int DataRow, int DataCol) {
  // Mind the names: the cell source set comes from the view model's drill-down call, while the
  // cell drill set below comes from its fact call.
  return GridInfo()->CreateDrillDownDataSet(DataRow, DataCol);
}

std::unique_ptr<TxhMemoDataSet> TVorantisGrid::CreateCellDrillDataSet(int DataRow, int DataCol) {
  return GridInfo()->CreateFactDataSet(DataRow, DataCol);
}

std::unique_ptr<TxhMemoDataSet> TVorantisGrid::CreateCellsDrillDataSet(const TIntegerArray &CellAddress) {
  return GridInfo()->CreateFactDataSetForCells(CellAddress);
}

bool TVorantisGrid::GetCellValue(const TLabelNode *RowNode, const TLabelNode *ColumnNode, int Summary,
                                 TFunction Function, TSubFunction SubFunction, double &Value) {
  return GridInfo()->GetCellValue(RowNode, ColumnNode, Summary, Function, SubFunction, Value);
}

// Index is a position in the view model's list, not a TFunction value. An item must exist there,
// as it is used at once.
QString TVorantisGrid::GetFunctionName(int Index) const { return FunctionDefs()->Items(Index)->DisplayName(); }

QString TVorantisGrid::GetSubFunctionName(int Index) const {
  return SubFunctionDefs()->Items(Index)->DisplayName();
}

void TVorantisGrid::ShowCellEditor() { InternalGrid()->SetEditorOpen(true); }
