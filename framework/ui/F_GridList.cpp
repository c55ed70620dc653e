/*
 * Puts a grid with a desk of tool buttons over the data set of a shell, and adds check marks,
 * quick filters, aggregates, printing and a stored look. GUI commands from menus and buttons meet
 * in DoGUIType, which serves the frame's own commands and hands the rest to the grid. Two helper
 * objects hold a pointer back to the frame: one exposes the look as plain properties, the other
 * carries columns, line options and colour, and the profile service loads and saves both when one
 * is set. One field filter is shared by the desk's combo and the header combo, and it is reset
 * once each time the data set opens.
 */
#include "framework/ui/F_GridList.h"

#include "framework/controls/F_Record.h"
#include "framework/core/JClasses.h"
#include "framework/core/JIntf.h"
#include "framework/core/JSysUtils.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JDataSetShell.h"
#include "framework/ui/E_GridListLayout.h"
#include "framework/ui/JDBFReport.h"
#include "framework/ui/JDBReportModule.h"
#include "framework/ui/JReportFiles.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Action.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/Font.h"
#include "platform/rtl/Scope.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both ends are included, and the test follows the order of the enumerators, so a value inserted
// between two bounds joins the ranges used by HandlesGUIType and ExecuteGUIType.
bool InRange(TDBGUIType Type, TDBGUIType From, TDBGUIType To) { return Type >= From && Type <= To; }

// The check column's two images, drawn once.
const QPixmap &CheckImage(bool Checked) {
  static const auto Make = [](bool Tick) {
    QPixmap P(13, 13);
    P.fill(Qt::white);
    QPainter Painter(&P);
    Painter.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel outline of width 12 starting at 0 ends on pixel 12, which is the last column and
    // row of the 13 by 13 image.
    Painter.drawRect(0, 0, 12, 12);
    if (Tick) {
      Painter.setPen(QPen(Qt::black, 2));
      Painter.drawPolyline(QPolygon({QPoint(3, 6), QPoint(5, 9), QPoint(10, 3)}));
    }
    return P;
  };
  // The images are made at the first call and not at program start, because a QPixmap needs a
  // running QGuiApplication. Callers get a reference to one of two images that live until the
  // program ends.
  static const QPixmap On = Make(true), Off = Make(false);
  return Checked ? On : Off;
}

// An empty hint falls back to the caption, so the button has a tooltip either way. Parent owns the
// button.
QToolButton *DeskButton(QWidget *Parent, const QString &Caption, const QString &Hint) {
  auto *B = new QToolButton(Parent);
  B->setText(Caption);
  B->setToolTip(Hint.isEmpty() ? Caption : Hint);
  B->setAutoRaise(true);
  return B;
}

// The default action supplies the caption and the enabled and checked state, and the button
// follows later changes of these, so the caller sets none of them on the button.
QToolButton *ActionButton(QWidget *Parent, TAction *Action) {
  auto *B = new QToolButton(Parent);
  B->setDefaultAction(Action);
  B->setAutoRaise(true);
  return B;
}

} // namespace

// The tests run from left to right and each one guards the next: a null shell, an empty field name
// or a shell without a data set answers false before FindField is reached.
bool ShellHasCheckField(const TPersistentDataSetShell *Shell) {
  return Shell && !Shell->TagFieldName.isEmpty() && Shell->GetDataSet() &&
         Shell->GetDataSet()->FindField(Shell->TagFieldName);
}

// --- TGridListLayout ---------------------------------------------------------------------------

TGridListLayout::TGridListLayout(TComponent *AOwner) : TComponent(AOwner) {}

// This object keeps no copy of the look: the getters read the frame or its grid, and the setters
// write there at once. Without a frame the getters give fixed defaults and the setters do nothing,
// so SetFrame has to come before a load.
TFont *TGridListLayout::Font() const { return FFrame ? &FFrame->GL()->Font() : nullptr; }
void TGridListLayout::SetFont(TFont *Value) {
  if (FFrame && Value)
    FFrame->GL()->Font().Assign(Value);
}
int TGridListLayout::Color() const { return FFrame ? int(FFrame->GL()->Color()) : 0xFFFFFF; }
void TGridListLayout::SetColor(int Value) {
  if (FFrame)
    FFrame->GL()->SetColor(TColor(Value));
}
int TGridListLayout::ColorTag() const { return FFrame ? int(FFrame->ColorTag) : 0xFFFFFF; }
void TGridListLayout::SetColorTag(int Value) {
  if (FFrame)
    FFrame->ColorTag = TColor(Value);
}
int TGridListLayout::ColorStatus1() const { return FFrame ? int(FFrame->ColorStatus1) : 0x808080; }
void TGridListLayout::SetColorStatus1(int Value) {
  if (FFrame)
    FFrame->ColorStatus1 = TColor(Value);
}
int TGridListLayout::ColorStatus2() const { return FFrame ? int(FFrame->ColorStatus2) : 0x808080; }
void TGridListLayout::SetColorStatus2(int Value) {
  if (FFrame)
    FFrame->ColorStatus2 = TColor(Value);
}

namespace {
// The whole option set is read, one flag changed and the set written back, so the other options
// survive. The layouts and the frame both use it.
void SetOption(TGridList *Grid, TDBGridOption Option, bool On) {
  TDBGridOptions O = Grid->Options();
  O.setFlag(Option, On);
  Grid->SetOptions(O);
}
} // namespace

bool TGridListLayout::HLines() const { return FFrame && FFrame->GL()->Options().testFlag(dgRowLines); }
void TGridListLayout::SetHLines(bool Value) {
  if (FFrame)
    SetOption(FFrame->GL(), dgRowLines, Value);
}
bool TGridListLayout::VLines() const { return FFrame && FFrame->GL()->Options().testFlag(dgColLines); }
void TGridListLayout::SetVLines(bool Value) {
  if (FFrame)
    SetOption(FFrame->GL(), dgColLines, Value);
}
bool TGridListLayout::ShowGraphics() const { return FFrame && FFrame->GL()->ShowGraphics(); }
void TGridListLayout::SetShowGraphics(bool Value) {
  if (FFrame)
    FFrame->GL()->SetShowGraphics(Value);
}
// The answer comes from the row-number indicator alone, not from dgIndicator, so it can be true
// while the left area itself is switched off.
bool TGridListLayout::ShowLP() const { return FFrame && FFrame->GL()->GetIndicators().Contains(ikRowNumber); }
// Row number and record pointer replace each other: true shows the number and hides the pointer,
// false does the reverse. The left area follows the same value, so false also hides the pointer
// together with its area. ShowIndicator is called directly, so the allowed kinds are not
// consulted.
void TGridListLayout::SetShowLP(bool Value) {
  if (!FFrame)
    return;
  SetOption(FFrame->GL(), dgIndicator, Value);
  FFrame->ShowIndicator(ikRowNumber, Value);
  FFrame->ShowIndicator(ikRecordPointer, !Value);
  FFrame->GL()->SetShowLP(Value);
}
// isHidden tells whether the desk itself was hidden, whereas isVisible would also be false while
// the frame or its window is not shown. Storing the look from a frame not on screen therefore
// keeps the desk's setting.
bool TGridListLayout::PanelPulpitVisible() const { return FFrame && !FFrame->PanelPulpit()->isHidden(); }
void TGridListLayout::SetPanelPulpitVisible(bool Value) {
  if (FFrame)
    FFrame->PanelPulpit()->setVisible(Value);
}
int TGridListLayout::GridSearchMode() const { return FFrame ? int(FFrame->GL()->Search()->SearchMode()) : gsmdDX; }
void TGridListLayout::SetGridSearchMode(int Value) {
  // The range test comes before the cast to the enum; a number outside gsmdFind to gsmdDXSearch
  // leaves the current search mode as it is.
  if (FFrame && Value >= gsmdFind && Value <= gsmdDXSearch)
    FFrame->GL()->Search()->SetSearchMode(TGridSearchMode(Value));
}

// --- TGLLayout ---------------------------------------------------------------------------------

TGLLayout::TGLLayout(TComponent *AOwner) : TPersistLayout(AOwner) {}

void TGLLayout::StoreProps() {
  if (!FFrame)
    return;
  // The data set is attached again at each store and load, since the frame may have been given
  // another one in the meantime.
  AttachDataSet(FFrame->DataSet());
  const TDBGridOptions O = FFrame->GL()->Options();
  // The lines and the colour are copied from the grid before the inherited StoreProps runs, so
  // that it works with the current values and not those of the last load.
  SetVisual_LineHorizontal(O.testFlag(dgRowLines));
  SetVisual_LineVertical(O.testFlag(dgColLines));
  SetVisual_Color(int(FFrame->GL()->Color()));
  TPersistLayout::StoreProps();
}

void TGLLayout::LoadProps() {
  if (!FFrame)
    return;
  AttachDataSet(FFrame->DataSet());
  // The reverse order of StoreProps: the inherited load fills the properties first, and only then
  // are they passed to the grid. Swapping the steps would give the grid the old lines and colour.
  TPersistLayout::LoadProps();
  SetOption(FFrame->GL(), dgRowLines, Visual_LineHorizontal());
  SetOption(FFrame->GL(), dgColLines, Visual_LineVertical());
  FFrame->GL()->SetColor(TColor(Visual_Color()));
  FFrame->GL()->update();
}

// --- TFGridList --------------------------------------------------------------------------------

TFGridList::TFGridList(QWidget *AOwner) : QWidget(AOwner) {
  setObjectName(QStringLiteral("FGridList"));
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  // The desk.
  FPanelPulpit = new QWidget(this);
  FPanelPulpit->setObjectName(QStringLiteral("PanelPulpit"));
  FPanelPulpit->setFixedHeight(25);
  FPanelPulpit->hide();
  auto *Desk = new QHBoxLayout(FPanelPulpit);
  Desk->setContentsMargins(0, 0, 0, 0);
  Desk->setSpacing(1);
  FCBAutoField = new QWidget(FPanelPulpit);
  FCBAutoField->setObjectName(QStringLiteral("CBAutoField"));
  FCBAutoField->setFixedHeight(25);
  FCBAutoField->setContextMenuPolicy(Qt::CustomContextMenu);
  Desk->addWidget(FCBAutoField);
  FSBtnAutoField = new QToolButton(FCBAutoField);
  FSBtnAutoField->setObjectName(QStringLiteral("SBtnAutoField"));
  FSBtnAutoField->setCheckable(true);
  FSBtnAutoField->setToolTip(QStringLiteral("Pokazuj wybrane w aktualnym porzadku"));
  FSBtnAutoField->setGeometry(1, 1, 23, 23);

  FDS = new TDataSource();
  FGL = new TGridList(this);
  FGL->setObjectName(QStringLiteral("GL"));
  FGL->SetDataSource(FDS);
  FGL->SetOptions(TDBGridOptions(dgTitles | dgColumnResize | dgTabs | dgRowSelect | dgAlwaysShowSelection |
                                 dgConfirmDelete | dgMultiSelect));
  FGL->SetAllowDelete(false);
  FGL->SetShowGraphics(true);
  // The key arrives by reference, so GridKeyPress can clear it once it has used it.
  FGL->OnKeyPress = [this](TObject *, QChar &Key) { GridKeyPress(Key); };
  FGL->OnGetCellParams = [this](TObject *, TColumnEH *Column, TFont *Font, TColor &Background, TGridDrawState) {
    GridCellParams(Column, Font, Background);
  };
  FGL->OnNeedGraphicNoData = [this](TObject *, int Col, TAlignBmp &, QPixmap &Graphic) { GridGraphic(Col, Graphic); };
  FDS->OnStateChange = [this](TObject *) { StateChanged(); };

  // The appearance, the colours, the column layout.
  FStoredContainer1 = new TStoredContainer();
  FGridListLayout = new TGridListLayout();
  FGridListLayout->SetName(QStringLiteral("GridListLayout"));
  FGridListLayout->SetFrame(this);
  FGLLayout = new TGLLayout();
  FGLLayout->SetFrame(this);
  // The object name is still the one set above, which gives "GLLayout_FGridList". SetStoredNames
  // builds the name again, because the frame may be renamed after construction.
  FGLLayout->SetName(QStringLiteral("GLLayout_") + objectName());

  // Actions.
  ActionShowIdnicatLP = MakeAction(QStringLiteral("Pokazuj liczbe porzadkowa"), 0);
  // The second argument is the tag, and for these four actions it is the indicator kind, 0 to 3,
  // that IndicatorExecute and IndicatorUpdate read back.
  ActionShowIdnicatIndicator = MakeAction(QStringLiteral("Pokaz lewy indykator"), 1);
  ActionShowIdnicatPushPins = MakeAction(QStringLiteral("Pokazuj szpilki"), 2);
  ActionShowIdnicatCheck = MakeAction(QStringLiteral("Pokaz pole zaznaczania"), 3);
  for (TAction *A : {ActionShowIdnicatLP, ActionShowIdnicatIndicator, ActionShowIdnicatPushPins, ActionShowIdnicatCheck}) {
    // The action is captured by value, since the loop variable is gone by the time the handler
    // runs.
    A->OnExecute = [this, A](TObject *) { IndicatorExecute(A); };
    A->OnUpdate = [this, A](TObject *) { IndicatorUpdate(A); };
  }
  ActionShowGraphic = MakeAction(QStringLiteral("Pokazuj grafikę w siatce"));
  ActionShowGraphic->OnExecute = [this](TObject *) {
    FGL->SetShowGraphics(!FGL->ShowGraphics());
    AppearanceChanged();
  };
  ActionShowGraphic->OnUpdate = [this](TObject *) { ActionShowGraphic->SetChecked(FGL->ShowGraphics()); };
  ActionVLines = MakeAction(QStringLiteral("Pionowe linie widoczne"));
  ActionVLines->OnExecute = [this](TObject *) { GridOptionToggle(dgColLines); };
  ActionVLines->OnUpdate = [this](TObject *) { ActionVLines->SetChecked(FGL->Options().testFlag(dgColLines)); };
  ActionHLInes = MakeAction(QStringLiteral("Poziome linie widoczne"));
  ActionHLInes->OnExecute = [this](TObject *) { GridOptionToggle(dgRowLines); };
  ActionHLInes->OnUpdate = [this](TObject *) { ActionHLInes->SetChecked(FGL->Options().testFlag(dgRowLines)); };
  ActionShowIndicators = MakeAction(QStringLiteral("Pokazuj lewy obszar roboczy"));
  ActionShowIndicators->OnExecute = [this](TObject *) {
    SetOption(FGL, dgIndicator, !FGL->Options().testFlag(dgIndicator));
  };
  ActionShowIndicators->OnUpdate = [this](TObject *) {
    ActionShowIndicators->SetChecked(FGL->Options().testFlag(dgIndicator));
  };
  ActionDSLayout = MakeAction(QStringLiteral("Szczegóły profilu kolumn"));
  ActionDSLayout->OnExecute = [this](TObject *) {
    if (!ProfileService)
      return;
    ProfileService->EditProfile(FGLLayout);
    // The edited profile is loaded back into the grid before listeners are told, so they find the
    // new columns in place.
    LayoutLoadStep();
    DoLayoutChanged();
  };
  ActionDSLayout->OnUpdate = [this](TObject *) { ActionDSLayout->SetVisible(ProfileService != nullptr); };
  ActionDSLayoutChoiceWzorzec = MakeAction(QStringLiteral("Wybierz wzorzec wyglądu"));
  ActionDSLayoutChoiceWzorzec->OnExecute = [this](TObject *) {
    if (ProfileService && ProfileService->ChooseTemplate(FGLLayout)) {
      LayoutLoadStep();
      DoLayoutChanged();
    }
  };
  ActionDSLayoutWriteAs = MakeAction(QStringLiteral("Zapisz wzorzec wyglądu jako..."));
  ActionDSLayoutWriteAs->OnExecute = [this](TObject *) {
    if (!ProfileService)
      return;
    // The grid's present state is taken into the layout first, so the template is saved as the
    // user sees it and not as it was last loaded.
    FGLLayout->StoreProps();
    ProfileService->SaveAsDialog(FGLLayout);
    DoLayoutChanged();
  };
  ActionRestoreInitialProps = MakeAction(QStringLiteral("Przywróć ustawienia fabryczne"));
  ActionRestoreInitialProps->OnExecute = [this](TObject *) {
    if (ProfileService)
      FGLLayout->RestoreInitialProps();
  };
  ActionShowAggregates = MakeAction(QStringLiteral("Pokaż sumowania"));
  ActionShowAggregates->SetShortCut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  ActionShowAggregates->OnExecute = [this](TObject *) { ShowAggregates(); };
  ActionShowAggregates->OnUpdate = [this](TObject *) {
    const bool Available = AggregatesAvailable();
    ActionShowAggregates->SetEnabled(Available);
    ActionShowAggregates->SetVisible(Available);
  };
  ActionDostosuj = MakeAction(QStringLiteral("Dostosuj wygląd"));
  ActionDostosuj->OnExecute = [this](TObject *) { DoGUIType(gtEditorDostosuj); };

  // Menus.
  FPopupMenuGrid = new QMenu(this);
  // The same action objects also go into the grid's own menu and onto the desk, so a change of
  // check mark or caption shows in each place.
  for (TAction *A : {ActionShowIndicators, ActionHLInes, ActionVLines, ActionShowIdnicatLP, ActionShowIdnicatPushPins})
    FPopupMenuGrid->addAction(A);
  FPopupMenuGrid->addSeparator();
  for (TAction *A : {ActionShowIdnicatIndicator, ActionShowIdnicatCheck, ActionDostosuj, ActionDSLayout,
                     ActionDSLayoutChoiceWzorzec, ActionDSLayoutWriteAs})
    FPopupMenuGrid->addAction(A);
  FPopupMenuGrid->addSeparator();
  FPopupMenuGrid->addAction(ActionRestoreInitialProps);
  FPopupMenuGrid->addSeparator();
  QMenu *Search = FPopupMenuGrid->addMenu(QStringLiteral("Opcje wyszukiwania"));
  for (int I = 0; I < 3; ++I)
    Search->addAction(FGL->Search()->ModeAction(I));
  // The actions' states are computed just before the menu opens. Separators and submenu entries
  // are no TAction, so the cast gives null and they are skipped.
  connect(FPopupMenuGrid, &QMenu::aboutToShow, this, [this] {
    for (QAction *A : FPopupMenuGrid->actions())
      if (auto *T = qobject_cast<TAction *>(A))
        T->Update();
  });

  FPopupMenuGL = new QMenu(this);
  FPopupMenuGL->addAction(ActionShowAggregates);
  QAction *Export = FPopupMenuGL->addAction(QStringLiteral("&Eksportuj dane jako..."));
  connect(Export, &QAction::triggered, this, [this] { FGL->ExportData(); });
  QMenu *Columns = FPopupMenuGL->addMenu(QStringLiteral("Kolumny widoczne..."));
  QAction *ColumnsEditor = Columns->addAction(QStringLiteral("Wygląd - kolumny widoczne..."));
  ColumnsEditor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
  connect(ColumnsEditor, &QAction::triggered, this, [this] { DoGUIType(gtEditorColumns); });
  Columns->addAction(ActionDSLayout);
  QMenu *Present = FPopupMenuGL->addMenu(QStringLiteral("Opcje prezentacji..."));
  for (TAction *A : {ActionHLInes, ActionVLines, ActionShowGraphic, ActionDostosuj, ActionShowIndicators})
    Present->addAction(A);
  QAction *Pulpit = FPopupMenuGL->addAction(QStringLiteral("Pokaz pulpit ..."));
  connect(Pulpit, &QAction::triggered, this, [this] { DoGUIType(gtShowPulpit); });
  QMenu *Checks = FPopupMenuGL->addMenu(QStringLiteral("Zaznaczanie pozycji..."));
  const std::tuple<const char *, QKeySequence, TDBGUIType> CheckItems[] = {
      {"Zaznacz", QKeySequence(Qt::CTRL | Qt::Key_T), gtCheck},
      {"Odznacz", QKeySequence(Qt::CTRL | Qt::Key_U), gtUnCheck},
      {"Zaznacz wszystkie", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), gtCheckAll},
      {"Odznacz wszystkie", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), gtUnCheckAll}};
  for (const auto &[Caption, Key, Type] : CheckItems) {
    QAction *A = Checks->addAction(QString::fromUtf8(Caption));
    A->setShortcut(Key);
    // The value is copied to a plain variable because C++17 does not let a lambda capture a
    // structured binding.
    const TDBGUIType T = Type;
    connect(A, &QAction::triggered, this, [this, T] {
      // The test is made when the entry is triggered, because the entry itself stays enabled while
      // a record is being edited or CheckMode is off.
      if (CheckActionsAvailable())
        DoGUIType(T);
    });
  }
  FGL->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FGL, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) {
    for (QAction *A : FPopupMenuGL->actions())
      if (auto *T = qobject_cast<TAction *>(A))
        T->Update();
    FPopupMenuGL->popup(FGL->mapToGlobal(P));
  });

  // The desk's tool bar and close button.
  auto *Sort = DeskButton(FPanelPulpit, QStringLiteral("Sortowanie..."), QStringLiteral("Sortowanie...(Ctrl+F5)"));
  Sort->setObjectName(QStringLiteral("BtnSort"));
  connect(Sort, &QToolButton::clicked, this, [this] { DoGUIType(gtEditorSort); });
  auto *EditProfile =
      DeskButton(FPanelPulpit, QStringLiteral("Ustawienia widoku"), QStringLiteral("Ustawienia widoku (Ctrl+F6)"));
  EditProfile->setObjectName(QStringLiteral("BtnEditProfile"));
  connect(EditProfile, &QToolButton::clicked, this, [this] { DoGUIType(gtEditorColumns); });
  auto *Settings = DeskButton(FPanelPulpit, QStringLiteral("Ustawienia"), QString());
  Settings->setObjectName(QStringLiteral("BtnUstawienia"));
  Settings->setMenu(FPopupMenuGrid);
  // The button has no click action of its own; InstantPopup makes a press open the menu at once.
  Settings->setPopupMode(QToolButton::InstantPopup);
  auto *Record = DeskButton(FPanelPulpit, QStringLiteral("Właściwości pozycji"), QString());
  connect(Record, &QToolButton::clicked, this, [this] { DoGUIType(gtEditorProperties); });
  for (QToolButton *B : {Sort, EditProfile, Settings, Record})
    Desk->addWidget(B);
  for (TAction *A : {ActionDSLayoutChoiceWzorzec, ActionDSLayoutWriteAs, ActionDSLayout, ActionShowAggregates})
    Desk->addWidget(ActionButton(FPanelPulpit, A));
  Desk->addStretch(1);
  auto *Close = DeskButton(FPanelPulpit, QStringLiteral("×"), QString());
  Close->setObjectName(QStringLiteral("BtnClosePulpit"));
  connect(Close, &QToolButton::clicked, this, [this] { FPanelPulpit->hide(); });
  Desk->addWidget(Close);

  Layout->addWidget(FPanelPulpit);
  Layout->addWidget(FGL, 1);

  // The rest of the set-up, in its order.
  CheckMode = false;
  FGL->SetIndicators(TGridIndicators{ikRecordPointer});
  // The set is assigned directly, without SetAllowedIndicators, as the line above has already left
  // only the record pointer showing. Kind 1 is thus the only one the user can switch until the
  // owner allows more.
  FAllowedIndicators = {1};
  FGL->SetSortWhenTitleClick(true);
  // Both combos get this one filter, so a field or value chosen in the header and one chosen on
  // the desk change the same state instead of adding up.
  FAutoFilter = new TAutoFieldFilter();
  FAutoCombo = new TAutoFieldFilterCombo(FCBAutoField);
  FAutoCombo->setObjectName(QStringLiteral("AutoFieldCombo"));
  // The combo starts at 26 because the button before it covers 1 to 23, and its width leaves 5
  // pixels free at the right edge of the wide panel.
  FAutoCombo->setGeometry(26, 3, QuickFilterWideWidth - 26 - 5, 19);
  FAutoCombo->hide();
  FAutoCombo->SetFilter(FAutoFilter);
  FHeaderCombo = new TGridHeaderFilterCombo(FGL);
  FHeaderCombo->setObjectName(QStringLiteral("HeaderFilterCombo"));
  FHeaderCombo->SetGrid(FGL);
  FHeaderCombo->SetFilter(FAutoFilter);
  FHeaderCombo->hide();
  // Must follow the creation and hiding of the combo, since the width is derived from the combo's
  // hidden state; here it gives the narrow width.
  UpdateQuickFilterWidth();
  connect(FSBtnAutoField, &QToolButton::toggled, this, [this](bool Down) {
    if (Down)
      StartQuickFilter();
    else
      StopQuickFilter();
  });
  FPopupMenuAutoFields = new QMenu(this);
  // The menu is rebuilt at each request, so it matches the fields the data set has at that moment.
  connect(FCBAutoField, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) {
    RebuildAutoFieldsMenu();
    FPopupMenuAutoFields->popup(FCBAutoField->mapToGlobal(P));
  });
  FGL->OnIndicatorClick = [this](TObject *, int Col) { GridIndicatorClick(Col); };
  FGL->OnTitleRightClick = [this](TObject *, int Col, TMouseButton Button, const TRect &Rect, TColumnEH *Column) {
    GridTitleClick(Col, Button, Rect, Column);
  };
}

// The combos and the grid are child widgets and outlive this body, so they are first detached from
// the filter and the data source that are deleted here. The state handler is removed before the
// layouts go, so a late state change cannot reach a half-destroyed frame.
TFGridList::~TFGridList() {
  CloseAggregatesWindow();
  delete FRecordWindow;
  FHeaderCombo->SetFilter(nullptr);
  FAutoCombo->SetFilter(nullptr);
  delete FAutoFilter;
  FGL->SetDataSource(nullptr);
  FDS->OnStateChange = nullptr;
  delete FGLLayout;
  delete FGridListLayout;
  delete FStoredContainer1;
  delete FDS;
}

TAction *TFGridList::MakeAction(const QString &Caption, int Tag) {
  auto *A = new TAction(this);
  A->SetCaption(Caption);
  A->SetTag(Tag);
  return A;
}

// The same shell again changes nothing. A null shell clears only FShell: the data source keeps its
// data set and the search its key field.
void TFGridList::SetShell(TPersistentDataSetShell *Value) {
  if (Value == FShell)
    return;
  FShell = Value;
  if (Value) {
    FDS->SetDataSet(Value->GetDataSet());
    FGL->Search()->SetFieldName(Value->KeyFieldNames);
  }
}

TDataSet *TFGridList::DataSet() const { return FDS->DataSet(); }
void TFGridList::SetDataSet(TDataSet *Value) { FDS->SetDataSet(Value); }

// Kinds no longer allowed are hidden, but newly allowed ones are not shown. Going from {1} to {0,
// 3} calls for hiding 1, 2 and 4, while 0 and 3 merely become available to the user.
void TFGridList::SetAllowedIndicators(const QSet<int> &Value) {
  if (Value == FAllowedIndicators)
    return;
  FAllowedIndicators = Value;
  for (int Kind = 0; Kind <= 4; ++Kind)
    if (!Value.contains(Kind))
      ShowIndicator(Kind, false);
}

// Bit n of the mask stands for kind n. With kind 1 showing the mask is 2; showing kind 0 gives 2 |
// 1 = 3, and hiding kind 1 then gives 3 & ~2 = 1. Kinds below 0 or from ikNone up are ignored,
// which keeps the shift in range. Whether a kind is allowed is the caller's concern.
void TFGridList::ShowIndicator(int Kind, bool Show) {
  if (Kind < 0 || Kind >= ikNone)
    return;
  uint8_t Bits = FGL->GetIndicators().Bits();
  Bits = Show ? uint8_t(Bits | 1u << Kind) : uint8_t(Bits & ~(1u << Kind));
  FGL->SetIndicators(TGridIndicators::FromBits(Bits));
}

void TFGridList::IndicatorExecute(TAction *Action) {
  // A tag outside 0 to 3 becomes 4, which stands for no switchable kind and ends the method below.
  const int Kind = Action->Tag() >= 0 && Action->Tag() <= 3 ? Action->Tag() : 4;
  if (Kind == 4 || !FAllowedIndicators.contains(Kind))
    return;
  ShowIndicator(Kind, !FGL->GetIndicators().Contains(TGridIndicatorKind(Kind)));
}

// The entry is greyed while the left area is off, because no indicator could be seen then, and it
// disappears when its kind is not allowed.
void TFGridList::IndicatorUpdate(TAction *Action) {
  const int Kind = Action->Tag() >= 0 && Action->Tag() <= 3 ? Action->Tag() : 4;
  Action->SetChecked(FGL->GetIndicators().Contains(TGridIndicatorKind(Kind)));
  Action->SetEnabled(FGL->Options().testFlag(dgIndicator));
  Action->SetVisible(Kind < 4 && FAllowedIndicators.contains(Kind));
}

void TFGridList::GridOptionToggle(int Option) {
  SetOption(FGL, TDBGridOption(Option), !FGL->Options().testFlag(TDBGridOption(Option)));
  AppearanceChanged();
}

void TFGridList::SetStoredNames(const QString &Name) {
  QWidget *Owner = parentWidget();
  const QString Own = QString::fromLatin1(metaObject()->className());
  // The look is filed under the parent's class and the frame's class: a frame reporting TFGridList
  // inside a parent reporting TOwner gives "TOwner_TFGridList". Two such frames in one parent
  // class get the same id, while their column layouts are told apart by Name. Renaming either
  // class changes the id under which the settings are looked up.
  FStoredContainer1->SetStored_IdStored(Owner ? QString::fromLatin1(Owner->metaObject()->className()) + u'_' + Own
                                              : Own);
  FGLLayout->SetStored_IdStored(Name);
  FGLLayout->SetName(QStringLiteral("GLLayout_") + objectName());
}

// Does nothing until the data set has fields, since a column layout has nothing to apply to before
// that. It has to be called again once the fields exist.
void TFGridList::LoadView() {
  TDataSet *D = DataSet();
  if (!D || D->Fields().Count() == 0)
    return;
  if (ProfileService) {
    ProfileService->OpenForStored(FGLLayout);
    if (OnLayoutChanged)
      OnLayoutChanged(this);
  }
  LoadAppearance();
}

// The columns are read from the grid before the service saves them; the look follows under its own
// id through SaveAppearance.
void TFGridList::SaveView() {
  if (ProfileService) {
    FGLLayout->StoreProps();
    ProfileService->SaveForStored(FGLLayout);
  }
  SaveAppearance();
}

void TFGridList::LoadAppearance() {
  // The layout's id is handed back unchanged. The call is made for the container's id and the
  // layout's name, which depend on the parent and the object name and may have changed since.
  SetStoredNames(FGLLayout->GetStored_IdStored());
  if (!ProfileService)
    return;
  ProfileService->OpenForStored(FStoredContainer1);
  // The container must be opened first, as it is the source of the values. They reach the grid
  // through the setters of the layout object, so no further apply step is needed.
  FStoredContainer1->LoadComponent(QStringLiteral("GridListLayout"), FGridListLayout);
}

void TFGridList::SaveAppearance() {
  SetStoredNames(FGLLayout->GetStored_IdStored());
  // The look goes into the container even without a profile service; only the save that follows
  // needs one.
  FStoredContainer1->StoreComponent(QStringLiteral("GridListLayout"), FGridListLayout);
  if (ProfileService)
    ProfileService->SaveForStored(FStoredContainer1);
}

void TFGridList::DoLayoutChanged() {
  if (OnLayoutChanged)
    OnLayoutChanged(this);
}

void TFGridList::LayoutLoadStep() { FGLLayout->LoadProps(); }

// Gives the layout's aggregate columns the fields they belong to, so that the column dialog can
// show them together. The shell's list is used when the shell has records and at least one link,
// otherwise the grid's own list; with both empty nothing changes.
void TFGridList::SyncAggregateLinks() {
  QStringList Lines;
  auto *Client = qobject_cast<TClientDataSetBrowseShell *>(FShell.data());
  if (Client && Client->HasRecords() && Client->AggLinkFields()->Count() > 0) {
    for (int I = 0; I < Client->AggLinkFields()->Count(); ++I)
      Lines << Client->AggLinkFields()->Strings(I);
  } else if (FGL->AggLinks()->Count() > 0) {
    for (int I = 0; I < FGL->AggLinks()->Count(); ++I)
      Lines << FGL->AggLinks()->Strings(I);
  } else {
    return;
  }
  TDataSet *D = DataSet();
  for (const QString &Line : Lines) {
    // A line reads "field;aggregate". For "amount;total" the separator is at 6, so Left(6) gives
    // "amount" and Mid(7) gives "total". Lines with no separator or an unknown field are skipped.
    const int Sep = Line.indexOf(u';');
    if (Sep < 0 || !D)
      continue;
    TField *Field = D->FindField(Line.left(Sep));
    if (!Field)
      continue;
    TAggFieldPropsCollection *Aggs = FGLLayout->AggFields();
    // Each aggregate whose name matches, ignoring letter case, is linked. The name stored is the
    // field's own spelling, not the one in the line.
    for (int I = 0; I < Aggs->Count(); ++I)
      if (Aggs->GetItem(I)->FieldName().compare(Line.mid(Sep + 1), Qt::CaseInsensitive) == 0)
        Aggs->GetItem(I)->SetLinkedFieldName(Field->FieldName());
  }
}

// Marks are offered only in check mode, with a check field present and no record being edited or
// inserted. CheckMode alone is not enough, as the shell may name a field its data set lacks.
bool TFGridList::CheckActionsAvailable() const {
  TDataSet *D = DataSet();
  return D && D->State() != dsEdit && D->State() != dsInsert && CheckMode && ShellHasCheckField(FShell);
}

bool TFGridList::AggregatesAvailable() const {
  auto *Client = qobject_cast<TClientDataSetBrowseShell *>(FShell.data());
  return Client && Client->HasRecords() && Client->AggLinkFields()->Count() > 0;
}

void TFGridList::ShowAggregates() {
  if (!AggregatesAvailable())
    return;
  if (FAggregatesWindow && FAggregatesWindow->isVisible())
    return;
  // A window that was closed by the user may still exist hidden; it is disposed of here so that
  // the new one starts from the current data.
  CloseAggregatesWindow();
  FAggregatesWindow = ShowAggregatesWindow(qobject_cast<TClientDataSetBrowseShell *>(FShell.data()));
}

void TFGridList::CloseAggregatesWindow(bool Later) {
  TAggregatesDlg *Window = FAggregatesWindow;
  if (!Window)
    return;
  // The pointer is cleared before the window closes, so code that runs during the close already
  // finds no window and cannot dispose of it twice.
  FAggregatesWindow = nullptr;
  Window->close();
  // StateChanged asks for the later deletion because it runs inside a data source event, where the
  // window may still be in use further up the call chain. The destructor path deletes at once.
  if (Later)
    Window->deleteLater();
  else
    delete Window;
}

bool TFGridList::HandlesGUIType(TDBGUIType Type) {
  // Refresh and the frame's own commands are claimed only while the grid has the focus, so that
  // with several grids on a form the command goes to the one in use.
  if (Type == gtRefreshF5 || Type == gtRefreshAll || InRange(Type, gtCheck, gtShowFilters))
    return FGL->Focused();
  return FGL->HandlesGUIType(Type);
}

// With Execute true the command runs; with false only the action's enabled, visible and checked
// state is brought up to date, and nothing in the data changes.
void TFGridList::ExecuteGUIType(TAction *Action, TDBGUIType Type, bool Execute) {
  if (Execute) {
    if (Type == gtRefreshF5 || Type == gtRefreshAll || InRange(Type, gtCheck, gtShowFilters))
      DoGUIType(Type);
    else if (Type == gtExport)
      FGL->ExportData();
    else
      FGL->ExecuteGUIType(Action, Type, true);
    return;
  }
  if (Type == gtRefreshF5 || Type == gtRefreshAll || InRange(Type, gtCheck, gtShowSummaryArea)) {
    Action->SetEnabled(true);
    // The four check commands disappear, rather than turn grey, when records cannot be marked.
    if (InRange(Type, gtCheck, gtUnCheckAll))
      Action->SetVisible(CheckActionsAvailable());
    if (Type == gtShowPulpit)
      Action->SetChecked(!FPanelPulpit->isHidden());
    if (Type == gtEditorProperties)
      Action->SetChecked(FRecordWindow && FRecordWindow->isVisible());
    return;
  }
  FGL->ExecuteGUIType(Action, Type, false);
}

void TFGridList::DoGUIType(TDBGUIType Type) {
  auto *Browse = qobject_cast<TPersistentDataSetBrowseShell *>(FShell.data());
  const QString Tag = FShell ? FShell->TagFieldName : QString();
  switch (Type) {
  case gtRefreshF5:
    // A handler set by the owner replaces the built-in refresh completely. Without one, a shell
    // that is no browse shell leaves the command without effect.
    if (OnRefresh)
      OnRefresh(this);
    else if (Browse)
      Browse->RefreshKeepingKey();
    break;
  case gtRefreshAll:
    if (Browse)
      Browse->ReopenKeepingKey();
    break;
  case gtCheck:
  case gtUnCheck:
    if (FShell) {
      if (Type == gtCheck)
        FShell->CheckRecord(TCheckMode::Tag, Tag, true);
      else
        FShell->UncheckRecord(TCheckMode::Tag, Tag, true);
    }
    break;
  case gtCheckAll:
  case gtUnCheckAll:
    if (FShell && DataSet()) {
      if (Type == gtCheckAll)
        FShell->CheckAllRecords(TCheckMode::Tag, Tag);
      else
        FShell->UncheckAllRecords(TCheckMode::Tag, Tag);
    }
    break;
  // These end here on purpose of the switch's shape: they do not fall to the default branch, so
  // the grid's DoGUIType never receives them from this method.
  case gtPushPin:
  case gtRepushPin:
  case gtShowSummaryArea:
  case gtShowFilters:
    break;
  case gtEditorProperties:
    // The first request creates the window and later ones only switch its visibility, so one
    // window serves the frame.
    if (!FRecordWindow)
      ShowRecordView(FDS, this, FRecordWindow);
    else
      FRecordWindow->setVisible(!FRecordWindow->isVisible());
    break;
  case gtEditorSort:
    if (DbGuiSupport)
      DbGuiSupport->SortDialog(DataSet());
    break;
  case gtEditorColumns:
    if (DbGuiSupport) {
      // The links must be set before the dialog opens, because it is given the layout's aggregate
      // collection to work on.
      SyncAggregateLinks();
      if (DbGuiSupport->FieldPropsDialog(DataSet(), FGLLayout->Fields(), FGLLayout->AggFields())) {
        FGLLayout->StoreProps();
        DoLayoutChanged();
      }
    }
    break;
  case gtEditorDostosuj:
    // Only an accepted dialog leads to a save.
    if (EditGridListLayout(FGridListLayout))
      SaveAppearance();
    break;
  case gtShowPulpit:
    FPanelPulpit->setVisible(FPanelPulpit->isHidden());
    break;
  default:
    FGL->DoGUIType(Type);
    break;
  }
  // Marks and row colours are read from the shell while painting, so a repaint is what makes a
  // change of them visible.
  FGL->update();
}

// Runs for each cell drawn. In check mode an unmarked row is set back to the grid's colour, which
// overrides a background passed in; outside check mode the background is left alone.
void TFGridList::GridCellParams(TColumnEH *, TFont *, TColor &Background) {
  if (CheckMode && FShell)
    Background = FShell->IsRecordChecked(TCheckMode::Tag, FShell->TagFieldName) ? ColorTag : FGL->Color();
}

// Other indicator kinds leave Graphic as it came in. Outside check mode, or without a shell, the
// check column gets no image either.
void TFGridList::GridGraphic(int Col, QPixmap &Graphic) {
  const TGridIndicatorKind Kind = FGL->GetIndicatorKind(Col);
  if (Kind == ikPushPin)
    Graphic = LoadBitmapResource(QStringLiteral("GRID_PUSHPIN"));
  else if (Kind == ikCheck && CheckMode && FShell)
    Graphic = CheckImage(FShell->IsRecordChecked(TCheckMode::Tag, FShell->TagFieldName));
}

void TFGridList::GridIndicatorClick(int Col) {
  if (FGL->GetIndicatorKind(Col) != ikCheck || !FShell)
    return;
  FShell->ToggleRecordCheck(TCheckMode::Tag, FShell->TagFieldName, false);
  FGL->update();
}

// Space marks the record only in check mode with whole rows selected; otherwise the key passes on
// untouched. Once used, it is replaced by a null character so that the grid does not also treat it
// as typed text.
void TFGridList::GridKeyPress(QChar &Key) {
  if (Key != u' ' || !CheckMode || !FShell || !FGL->Options().testFlag(dgRowSelect))
    return;
  FShell->ToggleRecordCheck(TCheckMode::Tag, FShell->TagFieldName, true);
  Key = QChar();
  FGL->update();
}

void TFGridList::GridTitleClick(int, TMouseButton Button, const TRect &Rect, TColumnEH *Column) {
  // Of the buttons the grid reports, only the middle one opens the header filter, and a click
  // beside the columns has no column to filter.
  if (Button != mbMiddle || !Column)
    return;
  BindQuickFilter();
  FHeaderCombo->OnFilterCloseUp = [this](TObject *) {
    FHeaderCombo->hide();
    FGL->setFocus();
  };
  // TRect holds edges while QRect takes a size: Left 40 and Right 120 become x 40 and width 80.
  FHeaderCombo->ShowAt(Column, QRect(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top));
}

// The filter works on client data sets only; with another kind it keeps its former binding. The
// comparison avoids binding the same data set again.
void TFGridList::BindQuickFilter() {
  if (auto *Client = qobject_cast<TClientDataSet *>(DataSet()))
    if (FAutoFilter->DataSet() != Client)
      FAutoFilter->SetDataSet(Client);
}

void TFGridList::StartQuickFilter() {
  BindQuickFilter();
  FAutoCombo->show();
  // Must come after show, because the width follows the combo's hidden state.
  UpdateQuickFilterWidth();
  // A field chosen earlier is kept; only an empty choice is filled, with the grid's sort field if
  // there is one.
  if (FAutoFilter->FieldName().isEmpty()) {
    QString Name;
    if (FGL->SortAgent() && FGL->SortAgent()->GetSortField(Name))
      FAutoFilter->SetFieldName(Name);
  }
  FAutoCombo->DropDownFor(QString());
}

// The filter is switched off, but its data set and field name are not cleared here, so the next
// start offers the same field again.
void TFGridList::StopQuickFilter() {
  FAutoCombo->hide();
  UpdateQuickFilterWidth();
  FAutoFilter->Apply(false);
}

void TFGridList::UpdateQuickFilterWidth() {
  // The combo's own hidden flag is used, so the result is right even while the frame is not on
  // screen, as during construction.
  FCBAutoField->setFixedWidth(FAutoCombo->isHidden() ? QuickFilterNarrowWidth : QuickFilterWideWidth);
}

void TFGridList::RebuildAutoFieldsMenu() {
  FPopupMenuAutoFields->clear();
  TDataSet *D = DataSet();
  if (!D)
    return;
  // Action groups are exclusive by default, so the checkable entries behave as a single choice.
  auto *Group = new QActionGroup(FPopupMenuAutoFields);
  for (int I = 0; I < D->Fields().Count(); ++I) {
    TField *F = D->Fields()[I];
    QAction *A = FPopupMenuAutoFields->addAction(F->DisplayLabel());
    A->setCheckable(true);
    A->setData(I);
    A->setChecked(F->FieldName().compare(FAutoFilter->FieldName(), Qt::CaseInsensitive) == 0);
    Group->addAction(A);
    // The handler keeps the name and not the field pointer, so it does not depend on the field
    // object still existing when the entry is chosen.
    const QString Name = F->FieldName();
    connect(A, &QAction::triggered, this, [this, Name] {
      BindQuickFilter();
      FAutoFilter->SetFieldName(Name);
    });
  }
}

// The flag makes the filter reset run once per opening. Inactive clears it, the first Browse
// resets the filter and sets it, and a later Edit followed by Browse finds it set and leaves the
// user's filter in force.
void TFGridList::StateChanged() {
  const TDataSetState State = FDS->State();
  if (State == dsInactive) {
    FQuickFilterReset = false;
    CloseAggregatesWindow(true);
  } else if (State == dsBrowse && !FQuickFilterReset) {
    // Set before the filter is touched, so a state change caused by the filter cannot start the
    // reset again.
    FQuickFilterReset = true;
    if (FAutoFilter->DataSet()) {
      FAutoFilter->Apply(false);
      FAutoFilter->Rebuild();
    }
  }
  FLastState = State;
}

void TFGridList::PrintReport(const QString &Title, int Kind) {
  TDataSet *D = FGL->GetDataSet();
  if (!DataSetHasRecords(D))
    return;
  const TBookmark Mark = SaveDataSetPosition(D, false);
  // The guard runs on every way out, including the return for a missing template and an exception
  // while printing, so the user's place in the data is restored after the report has moved through
  // it.
  TScopeExit Restore([&] {
    RestoreDataSetPosition(D, Mark);
    FDS->SetEnabled(true);
  });
  QString Template;
  LocateReportFile(QStringLiteral("DBReport_.fr3"), false, true, Template);
  if (!FileExistsOrWarn(Template))
    return;
  // The report module is created at the first print and used again afterwards.
  if (!DBReport)
    DBReport = GetInterface<IDBReport>(TDataModuleIntf::CreateRefCounted<TDMDBReport>());
  const int Mode = ReportActionToOutputMode(uint8_t(Kind));
  // The cast gives both branches the type QObject*, which the conditional needs. The frame itself
  // is the owner when none was set.
  QObject *Owner = ReportOwner ? static_cast<QObject *>(ReportOwner.data()) : this;
  // A shell takes precedence, so the plain data set is printed only when the frame has no shell.
  if (FShell)
    DBReport->PrintShell(ReportName, FShell, Mode, Variant(), Variant(), Owner, Title, Template);
  else
    DBReport->PrintDataSet(ReportName, D, Mode, Variant(), Variant(), Owner, Title, Template);
}

void TFGridList::showEvent(QShowEvent *Event) {
  QWidget::showEvent(Event);
  VisibilityChanged();
}

void TFGridList::hideEvent(QHideEvent *Event) {
  QWidget::hideEvent(Event);
  VisibilityChanged();
}

void TFGridList::VisibilityChanged() {
  TDataSet *D = DataSet();
  if (!AutoOpen || !D)
    return;
  if (isVisible()) {
    if (!D->Active()) {
      // A failed open leaves the frame on screen with a closed data set. The exception is held
      // here because this runs in a show event, and Qt does not support exceptions passing through
      // its event handling.
      try {
        D->Open();
      } catch (const std::exception &) {
      }
    }
  } else if (D->Active() && !D->ControlsDisabled()) {
    D->DisableControls();
  }
}
