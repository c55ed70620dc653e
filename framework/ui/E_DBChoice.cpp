/*
 * Shows a modal dialog around a grid frame in which records are picked, ticked or edited,
 * according to a mode. The public functions end in RunChoice, which creates a dialog, calls
 * Prepare and then Execute. Prepare stores the arguments, gives the shell to the frame and sets
 * the actions for the mode; size, indicators, footer and cell callbacks are put in place in
 * showEvent. The dialog does not own the shell, and refers to it through a guarded pointer. The
 * status line is refreshed by the data-change event of the frame's data source.
 */
#include "framework/ui/E_DBChoice.h"

#include "framework/core/JClasses.h"
#include "framework/data/JDBBrowseShell.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JDataSetShell.h"
#include "framework/ui/F_GridList.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBNavigator.h"
#include "platform/gui/Button.h"
#include "platform/gui/Icon.h"
#include "platform/rtl/Scope.h"

#include <QAction>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TEDBChoice::TEDBChoice(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EDBChoice"));
  resize(600, 420);
  FFrame = new TFGridList(ClientArea());
  FFrame->setObjectName(QStringLiteral("FGL"));
  ClientLayout()->addWidget(FFrame);
  btHelp()->hide();
  FNavigator = new TDBNavigator(pnlButtons());
  FNavigator->SetDataSource(FFrame->DS());
  if (auto *Row = qobject_cast<QBoxLayout *>(pnlButtons()->layout()))
    Row->insertWidget(0, FNavigator);
  for (int I = 0; I < 3; ++I) {
    FPanels[I] = new QLabel(StatusBar());
    StatusBar()->addWidget(FPanels[I], I == 2 ? 1 : 0);
  }
  FPanels[0]->setFixedWidth(126);
  StatusBar()->show();

  TGridList *GL = FFrame->GL();
  // Both helpers return closures that hold Type by value, since they run long after the
  // constructor. Checks asks CheckActionsAvailable at each trigger, not once here, as the shell is
  // not known yet.
  auto Grid = [this](TDBGUIType Type) { return [this, Type] { FFrame->DoGUIType(Type); }; };
  auto Checks = [this](TDBGUIType Type) {
    return [this, Type] {
      if (FFrame->CheckActionsAvailable())
        FFrame->DoGUIType(Type);
    };
  };
  ActCheck = AddAction(QStringLiteral("Zaznacz"), QKeySequence(Qt::CTRL | Qt::Key_T), Checks(gtCheck));
  ActCheckAll = AddAction(QStringLiteral("Zaznacz wszystkie"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
                          Checks(gtCheckAll));
  ActUncheck = AddAction(QStringLiteral("Odznacz"), QKeySequence(Qt::CTRL | Qt::Key_U), Checks(gtUnCheck));
  ActUncheckAll = AddAction(QStringLiteral("Odznacz wszystkie"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U),
                            Checks(gtUnCheckAll));
  AddAction(QStringLiteral("Sortuj rosnąco"), {}, Grid(gtSortAZ));
  AddAction(QStringLiteral("Sortuj malejąco"), {}, Grid(gtSortZA));
  AddAction(QStringLiteral("Kopiuj"), QKeySequence(Qt::CTRL | Qt::Key_C), Grid(gtEditCopy));
  AddAction(QStringLiteral("Wytnij"), QKeySequence(Qt::CTRL | Qt::Key_X), Grid(gtEditCut));
  AddAction(QStringLiteral("Wklej"), QKeySequence(Qt::CTRL | Qt::Key_V), Grid(gtEditPaste));
  AddAction(QStringLiteral("Eksportuj"), {}, [GL] { GL->ExportData(); });
  AddAction(QStringLiteral("Znajdź"), QKeySequence(Qt::CTRL | Qt::Key_F), Grid(gtFilter));
  AddAction(QStringLiteral("Odśwież wszystko"), QKeySequence(Qt::SHIFT | Qt::Key_F5), Grid(gtRefreshAll));
  AddAction(QStringLiteral("Odśwież"), QKeySequence(Qt::Key_F5), Grid(gtRefreshF5));
  AddAction(QStringLiteral("Zaznacz wszystko"), QKeySequence(Qt::CTRL | Qt::Key_A), Grid(gtEditSelectAll));
  AddAction(QStringLiteral("&Właściwości"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), Grid(gtEditorProperties));
  AddAction(QStringLiteral("Sortowanie"), QKeySequence(Qt::CTRL | Qt::Key_F5), Grid(gtEditorSort));
  AddAction(QStringLiteral("Wygląd - kolumny widoczne..."), QKeySequence(Qt::CTRL | Qt::Key_F6),
            Grid(gtEditorColumns));
  AddAction(QStringLiteral("Dostosuj"), {}, Grid(gtEditorDostosuj));
  AddAction(QStringLiteral("Pokaz pulpit ..."), {}, Grid(gtShowPulpit));
  ActPrint = AddAction(QStringLiteral("Drukuj"), QKeySequence(Qt::CTRL | Qt::Key_P),
                       [this] { FFrame->PrintReport(windowTitle(), 1); });
  ActPreview = AddAction(QStringLiteral("Podgląd wydruku"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                         [this] { FFrame->PrintReport(windowTitle(), 2); });
  ActDelete = AddAction(QStringLiteral("&Usuń"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
    TDataSet *D = FFrame->DataSet();
    if (ActDelete->isEnabled() && D && D->Active() && !D->IsEmpty())
      D->Delete();
  });
  // The grid's context menu: "Widok..." and "Edycja...".
  QMenu *Menu = FFrame->PopupMenuGL();
  QMenu *View = Menu->addMenu(QStringLiteral("Widok..."));
  QMenu *Edit = Menu->addMenu(QStringLiteral("Edycja..."));
  // Runs after the last AddAction, so FActions is complete. Delete and the actions whose shortcut
  // is exactly Ctrl+C, Ctrl+X or Ctrl+V go to Edit; Ctrl+Shift+V is no exact match and goes to
  // View. Changing one of these shortcuts therefore also moves the action.
  for (QAction *A : FActions)
    (A == ActDelete || A->shortcut().matches(QKeySequence(Qt::CTRL | Qt::Key_C)) == QKeySequence::ExactMatch ||
             A->shortcut().matches(QKeySequence(Qt::CTRL | Qt::Key_X)) == QKeySequence::ExactMatch ||
             A->shortcut().matches(QKeySequence(Qt::CTRL | Qt::Key_V)) == QKeySequence::ExactMatch
         ? Edit
         : View)
        ->addAction(A);

  FFrame->DS()->OnDataChange = [this](TObject *, TField *) { UpdateStatus(); };
}

// The frame is a child widget, destroyed by the base class only after this class's members;
// without the reset a late data change would call UpdateStatus on a half-destroyed dialog.
TEDBChoice::~TEDBChoice() { FFrame->DS()->OnDataChange = nullptr; }

// Adding the action to the dialog itself makes the shortcut work wherever the focus is in the
// window, without opening the menu. FActions keeps the order of the calls, which becomes the order
// in the context menus.
QAction *TEDBChoice::AddAction(const QString &Caption, const QKeySequence &Key, std::function<void()> Run) {
  auto *A = new QAction(Caption, this);
  A->setShortcut(Key);
  A->setShortcutContext(Qt::WindowShortcut);
  connect(A, &QAction::triggered, this, std::move(Run));
  addAction(A);
  FActions << A;
  return A;
}

// A missing or closed data set shows "0 z 0"; an open one on its third of twelve records shows "3
// z 12". RecNo is asked only when there is a record.
void TEDBChoice::UpdateStatus() {
  TDataSet *D = FFrame->DataSet();
  const int Count = D && D->Active() ? D->RecordCount() : 0;
  const int No = D && D->Active() && !D->IsEmpty() ? D->RecNo() : 0;
  FPanels[2]->setText(QStringLiteral("Pozycja %1 z %2").arg(No).arg(Count));
}

// Must run before Execute, as showEvent reads the fields stored here. The editing options are only
// switched on, never off again, so a second call with another mode would keep them; RunChoice uses
// a new dialog each time.
void TEDBChoice::Prepare(const QString &Caption, TPersistentDataSetShell *Shell, TDBChoiceMode Mode, int Width,
                         int Height, int IconIndex, const TGetCellEhParamsEvent &CellColor,
                         const TGridNeedGraphicEvent &Graphic, const QString &Text) {
  setWindowTitle(Caption);
  FShell = Shell;
  FMode = Mode;
  FWidth = Width;
  FHeight = Height;
  FText = Text;
  FCellColor = CellColor;
  FGraphic = Graphic;
  if (IconIndex > 0 && AppModule)
    AppModule->GetBitmapByIndex(0, IconIndex, FIcon);
  FFrame->SetShell(Shell);

  TGridList *GL = FFrame->GL();
  const bool Checked = (Mode == TDBChoiceMode::ChooseChecked || Mode == TDBChoiceMode::EditChecked);
  const bool Editing = (Mode == TDBChoiceMode::Edit || Mode == TDBChoiceMode::EditChecked);
  TDBGridOptions O = GL->Options();
  if (Editing) {
    O.setFlag(dgRowSelect, false);
    O.setFlag(dgEditing, true);
    GL->SetDisableDownKeyAppend(true);
  }
  GL->SetOptions(O);
  const bool DeleteOffered = Editing && Shell && Shell->CanDelete();
  ActDelete->setVisible(DeleteOffered);
  ActDelete->setEnabled(DeleteOffered);
  if (Mode == TDBChoiceMode::Choose)
    ActDelete->setShortcut(QKeySequence());
  // Hiding a QAction also disables it, so the tick shortcuts such as Ctrl+T do nothing in the
  // modes without ticks.
  for (QAction *A : {ActCheck, ActCheckAll, ActUncheck, ActUncheckAll})
    A->setVisible(Checked);
}

void TEDBChoice::showEvent(QShowEvent *Event) {
  // The caller's size: 0 keeps the designed one, -1 the work area less 5.
  const QRect Work = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                      : QRect(0, 0, 800, 600);
  // With a work area 1920 wide, -1 gives 1915, 0 keeps the current width (600 from the
  // constructor) and 800 gives 800.
  const int W = FWidth == -1 ? Work.width() - 5 : FWidth == 0 ? width() : FWidth;
  const int H = FHeight == -1 ? Work.height() - 5 : FHeight == 0 ? height() : FHeight;
  resize(W, H);
  if (!FIcon.isNull())
    setWindowIcon(QIcon(FIcon));

  TGridList *GL = FFrame->GL();
  const bool Checked = (FMode == TDBChoiceMode::ChooseChecked || FMode == TDBChoiceMode::EditChecked);
  TDBGridOptions O = GL->Options();
  // A ticking mode alone is not enough: a shell without a check field gets the plain list, with
  // the indicator option off.
  if (Checked && ShellHasCheckField(FShell)) {
    FFrame->CheckMode = true;
    FFrame->SetAllowedIndicators({0, 1, 3});
    for (int Kind : {1, 3, 0})
      FFrame->ShowIndicator(Kind, true);
    O.setFlag(dgIndicator, true);
  } else {
    O.setFlag(dgIndicator, false);
    FFrame->ShowIndicator(1, false);
  }
  GL->SetOptions(O);
  GL->SetSortWhenTitleClick(true);
  FFrame->ShowIndicator(1, false);

  // The cast gives null for any other kind of shell, which then gets no footer here. The footer
  // row is added only when at least one link field is named.
  if (auto *Client = qobject_cast<TClientDataSetBrowseShell *>(FShell.data())) {
    QStringList Links;
    for (int I = 0; I < Client->AggLinkFields()->Count(); ++I)
      Links << Client->AggLinkFields()->Strings(I);
    GL->SetAggLinks(Links);
    if (!Links.isEmpty()) {
      GL->SetFooterRowCount(1);
      GL->OnDrawFotterCell = [GL](TObject *, int, int, TColumnEH *Column, const TRect &Rect, TGridDrawState) {
        GL->DrawFooterCell(Column, Rect);
      };
    }
  }
  // Cells: the frame's colouring, then the caller's.
  TGetCellEhParamsEvent Own = GL->OnGetCellParams;
  // Own is a copy of the earlier handler, kept by value because the assignment replaces it. The
  // caller's handler runs last on the same Font and Background, so its colours win.
  GL->OnGetCellParams = [Own, this](TObject *Sender, TColumnEH *Column, TFont *Font, TColor &Background,
                                    TGridDrawState State) {
    if (Own)
      Own(Sender, Column, Font, Background, State);
    if (FCellColor)
      FCellColor(Sender, Column, Font, Background, State);
  };
  GL->OnNeedGraphic = [this](TObject *Sender, int Col, TAlignBmp &Align, QPixmap &Graphic) {
    if (FGraphic)
      FGraphic(Sender, Col, Align, Graphic);
    else if (Col == 0 && !FIcon.isNull())
      Graphic = FIcon;
  };
  ActPrint->setVisible(PrintAllowed);
  ActPreview->setVisible(PrintAllowed);
  FPanels[1]->setFixedWidth(FNavigator->width() + 5);
  UpdateStatus();
  TEOkCancelDlg::showEvent(Event);
  GL->setFocus();
  // Show events can come more than once, but the search runs only on the first. The zero timer
  // lets the current event finish, and with this as its context it is dropped if the dialog is
  // destroyed before.
  if (!FSearched) {
    FSearched = true;
    if (!FText.isEmpty() && FText != u"'")
      QTimer::singleShot(0, this, [this] { FFrame->GL()->SearchText(FText); });
  }
}

void TEDBChoice::changeEvent(QEvent *Event) {
  TEOkCancelDlg::changeEvent(Event);
  // ActivationChange comes on losing activation as well, so isActiveWindow limits the refresh to
  // the dialog becoming active.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
    FFrame->GL()->RefreshSortAgent();
    FFrame->GL()->update();
  }
}

namespace {

bool RunChoice(const QString &Caption, TPersistentDataSetShell *Shell, TDBChoiceMode Mode, int Width, int Height,
               int IconIndex, const TGetCellEhParamsEvent &CellColor, const TGridNeedGraphicEvent &Graphic,
               const QString &Text, bool PrintAllowed = true) {
  if (!Shell)
    return false;
  // PrintAllowed must be set before Execute, since showEvent reads it. The dialog is gone when
  // this returns; the shell stays with whoever passed it.
  TEDBChoice Dialog;
  Dialog.PrintAllowed = PrintAllowed;
  Dialog.Prepare(Caption, Shell, Mode, Width, Height, IconIndex, CellColor, Graphic, Text);
  return Dialog.Execute();
}

} // namespace

bool ChooseRecordFromDataSet(const QString &Caption, TDataSet *DataSet, int Width, int Height, int IconIndex,
                             const TGetCellEhParamsEvent &CellColor, const TGridNeedGraphicEvent &Graphic,
                             const QString &Text) {
  if (!DataSet)
    return false;
  auto Shell = std::make_unique<TPersistentDataSetBrowseShell>();
  Shell->SetName(QStringLiteral("EDBChoice_ExecuteShell"));
  Shell->DeleteAllowed = false;
  Shell->SetDataSet(DataSet);
  // Declared after Shell and so run before it is freed, also on an exception: the shell lets go of
  // the caller's data set first. RunChoice has destroyed the dialog by then.
  TScopeExit Detach([&] { Shell->SetDataSet(nullptr); });
  return RunChoice(Caption, Shell.get(), TDBChoiceMode::Choose, Width, Height, IconIndex, CellColor, Graphic, Text,
                   true);
}

bool ChooseRecord(const QString &Caption, TPersistentDataSetShell *Shell, int Width, int Height, int IconIndex,
                  const TGetCellEhParamsEvent &CellColor, const TGridNeedGraphicEvent &Graphic, const QString &Text) {
  return RunChoice(Caption, Shell, TDBChoiceMode::Choose, Width, Height, IconIndex, CellColor, Graphic, Text);
}

bool ChooseCheckedRecords(const QString &Caption, TPersistentDataSetShell *Shell, int Width, int Height,
                          int IconIndex, const TGetCellEhParamsEvent &CellColor, const TGridNeedGraphicEvent &Graphic,
                          const QString &Text) {
  return RunChoice(Caption, Shell, TDBChoiceMode::ChooseChecked, Width, Height, IconIndex, CellColor, Graphic, Text);
}

bool EditRecords(const QString &Caption, TPersistentDataSetShell *Shell, int Width, int Height, int IconIndex,
                 const TGetCellEhParamsEvent &CellColor, const TGridNeedGraphicEvent &Graphic, const QString &Text) {
  return RunChoice(Caption, Shell, TDBChoiceMode::Edit, Width, Height, IconIndex, CellColor, Graphic, Text);
}

bool EditCheckedRecords(const QString &Caption, TPersistentDataSetShell *Shell, int Width, int Height,
                        const QString &WritableText, int IconIndex, const TGetCellEhParamsEvent &CellColor,
                        const TGridNeedGraphicEvent &Graphic, const QString &Text) {
  // The code below uses the data set and the check field without testing them for null, so it
  // depends on this test.
  if (!ShellHasCheckField(Shell))
    return false;
  TDataSet *D = Shell->GetDataSet();
  // Each field's own ReadOnly and visibility come back afterwards, also on failure.
  struct TKept {
    // QPointer turns null if the field object is destroyed while the dialog is open, and Restore
    // then skips it.
    QPointer<TField> Field;
    bool ReadOnly, Visible;
  };
  std::vector<TKept> Kept;
  for (int I = 0; I < D->Fields().Count(); ++I)
    Kept.push_back({D->Fields()[I], D->Fields()[I]->ReadOnly(), D->Fields()[I]->Visible()});
  // Set up before the first change and declared after Kept, so it runs while Kept still exists and
  // covers each way out from here.
  TScopeExit Restore([&] {
    for (const TKept &K : Kept)
      if (K.Field) {
        K.Field->SetReadOnly(K.ReadOnly);
        K.Field->SetVisible(K.Visible);
      }
  });
  // With "ilosc", a field ILOSC_ZAM becomes writable, even if it was read-only before, and NAZWA
  // read-only. An empty text is contained in each name, so it makes all fields writable.
  const QString Part = WritableText.toLower();
  for (int I = 0; I < D->Fields().Count(); ++I) {
    TField *F = D->Fields()[I];
    F->SetReadOnly(!F->FieldName().toLower().contains(Part));
  }
  // Comes after the loop, which locks the check field unless its name happens to contain the text.
  TField *Check = D->FindField(Shell->TagFieldName);
  Check->SetReadOnly(false);
  Check->SetVisible(false);
  return RunChoice(Caption, Shell, TDBChoiceMode::EditChecked, Width, Height, IconIndex, CellColor, Graphic, Text);
}
