/*
 * Shows the totals of a browse shell as rows of an in-memory data set, with the commands, status
 * line and timers that keep them current. SetShell binds a shell and loads its totals in an
 * inactive state; CalculateTable activates them when it can and refills the rows from their
 * results. A command that needs fresh results therefore deactivates the totals first and then
 * calls CalculateTable, which the second timer also does at each tick. FBusy keeps one calculation
 * from starting inside another, and the status text travels through FStatusText to the label. The
 * dialog at the end hosts the frame and refreshes it whenever its window becomes active.
 */
#include "framework/ui/FR_Aggregates.h"

#include "framework/core/JSysUtils.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JShellTools.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBNavigator.h"
#include "platform/gui/Button.h"
#include "platform/gui/HTMLLabel.h"
#include "platform/rtl/Scope.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The text ends up in the row label, as in "Qty - suma:" for sfSUM. A value outside the cases
// gives a null string, so the label then has nothing between the dash and the colon.
QString FunctionName(TSumFunction F) {
  switch (F) {
  case sfSUM: return QStringLiteral("suma");
  case sfMul: return QStringLiteral("ilocz.");
  case sfAvg: return QStringLiteral("średnia");
  case sfMin: return QStringLiteral("min.");
  case sfMax: return QStringLiteral("max");
  }
  return QString();
}

// Both filters drop rows with Checked = 1. These rows are stored but not listed, because the
// ValueChecked column of the ordinary row already shows the same result.
const QString VisibleFilter = QStringLiteral("FieldVisible = 1 AND Checked = 0");
const QString AllFilter = QStringLiteral("Checked = 0");

// The action goes to the owner as well as to the menu: a shortcut works through the widget that
// holds the action, so it responds while the menu is closed. Owner is also the connection's
// context, which ends the connection when the owner is destroyed.
QAction *AddCommand(QWidget *Owner, QMenu *Menu, const QString &Caption, const QKeySequence &Key,
                    std::function<void()> Run) {
  auto *A = new QAction(Caption, Owner);
  if (!Key.isEmpty()) {
    A->setShortcut(Key);
    // The key responds only while the focus is in the owner or one of its children, so other
    // windows can use the same keys.
    A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  QObject::connect(A, &QAction::triggered, Owner, std::move(Run));
  Owner->addAction(A);
  Menu->addAction(A);
  return A;
}

} // namespace

TFRAggregates::TFRAggregates(QWidget *Parent) : QWidget(Parent) {
  FAgg = new TAggConteners();
  FShellSource = new TDataSource();
  FCDSAgg = new TClientDataSet();
  struct TDef {
    const char *Name;
    TFieldType Type;
    int Size;
  } const Defs[] = {{"Field", ftString, 250},   {"FieldName", ftString, 250}, {"FieldIndex", ftInteger, 0},
                    {"FieldVisible", ftInteger, 0}, {"Checked", ftInteger, 0},  {"DisplayName", ftString, 250},
                    {"Value", ftString, 50},    {"ValueChecked", ftString, 50}};
  for (const TDef &D : Defs)
    FCDSAgg->FieldDefs().Add(QString::fromLatin1(D.Name), D.Type, D.Size);
  FCDSAgg->CreateDataSet();
  // The first five fields, Field to Checked, serve sorting and filtering only. The order of Defs
  // matters here: a new working field must come before DisplayName, and this bound must grow with
  // it.
  for (int I = 0; I < 5; ++I)
    FCDSAgg->Fields()[I]->SetVisible(false);
  struct TShown {
    const char *Name;
    QString Label;
    int Width;
    bool Right;
  } const Shown[] = {{"DisplayName", QStringLiteral("Pole"), 20, false},
                     {"Value", QStringLiteral("Wartość pola"), 16, true},
                     {"ValueChecked", QStringLiteral("Wartość zaznaczonych"), 16, true}};
  for (const TShown &S : Shown) {
    TField *F = FCDSAgg->FieldByName(QString::fromLatin1(S.Name));
    F->SetDisplayLabel(S.Label);
    F->SetDisplayWidth(S.Width);
    if (S.Right)
      F->SetAlignment(taRightJustify);
  }
  // Rows start in the order of the totals' collection, which matches the sort command that is
  // checked initially.
  FCDSAgg->SetIndexFieldNames(QStringLiteral("FieldIndex"));
  FCDSAgg->SetFilter(VisibleFilter);
  FCDSAgg->SetFiltered(true);
  FAggSource = new TDataSource();
  FAggSource->SetDataSet(FCDSAgg);

  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  FGL = new TGridList(this);
  FGL->setObjectName(QStringLiteral("GL"));
  FGL->SetDataSource(FAggSource);
  // Columns follow the order of Shown, so below Items(0) is DisplayName and Items(2) is
  // ValueChecked.
  for (const TShown &S : Shown) {
    TColumnEH *C = FGL->Columns()->Add();
    C->SetFieldName(QString::fromLatin1(S.Name));
  }
  FGL->Columns()->Items(0)->SetColor(LabelColor);
  FGL->Columns()->Items(2)->Font()->SetColor(CheckedColor);
  Layout->addWidget(FGL, 1);

  FBottom = new QWidget(this);
  auto *Row = new QHBoxLayout(FBottom);
  Row->setContentsMargins(2, 2, 2, 2);
  FCheckButton = new QPushButton(QStringLiteral("Zaznaczanie..."), FBottom);
  Row->addWidget(FCheckButton);
  FStatus = new THTMLLabel(FBottom);
  FStatus->setObjectName(QStringLiteral("LabelStatus"));
  Row->addWidget(FStatus, 1);
  FNavigator = new TDBNavigator(FBottom);
  FNavigator->SetDataSource(FShellSource);
  Row->addWidget(FNavigator);
  Layout->addWidget(FBottom);

  FMenu = new QMenu(this);
  // CalculateTable computes only when the totals are inactive, so they are switched off first;
  // otherwise F5 would just list the old results again. FBusy is tested before that, so that a
  // running calculation does not lose its active totals.
  ActRecalc = AddCommand(this, FMenu, QStringLiteral("Przelicz sumowania"), QKeySequence(Qt::Key_F5), [this] {
    if (FBusy)
      return;
    FAgg->SetActive(false);
    CalculateTable();
  });
  ActCopy = AddCommand(this, FMenu, QStringLiteral("Kopiuj do schowka"), QKeySequence(Qt::CTRL | Qt::Key_C),
                       [this] { QGuiApplication::clipboard()->setText(AllLines()); });
  ActCopyValue =
      AddCommand(this, FMenu, QStringLiteral("Kopiuj do schowka wartość pola"),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { QGuiApplication::clipboard()->setText(CurrentLine()); });
  FMenu->addSeparator();
  // FShell is a QPointer and turns null when the shell is destroyed, so each use tests it.
  ActNext = AddCommand(this, FMenu, QStringLiteral("Następna"), QKeySequence(Qt::CTRL | Qt::Key_Down), [this] {
    if (FShell)
      FShell->Next();
  });
  ActPrior = AddCommand(this, FMenu, QStringLiteral("Poprzednia"), QKeySequence(Qt::CTRL | Qt::Key_Up), [this] {
    if (FShell)
      FShell->Prior();
  });
  auto *CheckMenu = new QMenu(this);
  // A command gives either Op, which is called with true, or All, which takes no argument; the
  // other one is null. The work uses FShell without a test because RunCheck has already asked
  // TracksChecked, which is false for a null shell.
  auto AddCheck = [&](const QString &Caption, const QKeySequence &Key, const QString &Status,
                      void (TTagShellTool::*Op)(bool), void (TTagShellTool::*All)()) {
    QAction *A = AddCommand(this, FMenu, Caption, Key, [this, Status, Op, All] {
      RunCheck(Status, [this, Op, All] {
        TTagShellTool *Tool = FShell->TagTool();
        if (Op)
          (Tool->*Op)(true);
        else
          (Tool->*All)();
      });
    });
    CheckMenu->addAction(A);
    return A;
  };
  ActCheck = AddCheck(QStringLiteral("Zaznacz"), QKeySequence(Qt::CTRL | Qt::Key_T), QString(), &TTagShellTool::TagRecord,
                      nullptr);
  ActUncheck = AddCheck(QStringLiteral("Odznacz"), QKeySequence(Qt::CTRL | Qt::Key_U), QString(),
                        &TTagShellTool::UntagRecord, nullptr);
  ActToggle = AddCheck(QStringLiteral("Zmień"), QKeySequence(Qt::Key_Space), QString(), &TTagShellTool::ToggleTag,
                       nullptr);
  ActCheckAll = AddCheck(QStringLiteral("Zaznacz wszystkie"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
                         QStringLiteral("Zaznaczanie pozycji"), nullptr, &TTagShellTool::TagAll);
  ActUncheckAll = AddCheck(QStringLiteral("Odznacz wszystkie"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U),
                           QStringLiteral("Odznaczanie pozycji"), nullptr, &TTagShellTool::UntagAll);
  FCheckButton->setMenu(CheckMenu);
  FMenu->addSeparator();
  // Qt has already flipped the check state when triggered arrives, so UpdateFilter reads the new
  // state.
  ActShowInvisible = AddCommand(this, FMenu, QStringLiteral("Pokaż niewidoczne kolumny sumowań"), {}, [this] {
    UpdateFilter();
  });
  ActShowInvisible->setCheckable(true);
  FMenu->addSeparator();
  // setChecked does not emit triggered, so the initial state is set without running the command.
  auto Radio = [&](const QString &Caption, bool Checked, std::function<void()> Run) {
    QAction *A = AddCommand(this, FMenu, Caption, {}, std::move(Run));
    A->setCheckable(true);
    A->setChecked(Checked);
    return A;
  };
  ActSortByName = Radio(QStringLiteral("Sortuj wg nazwy pól"), false,
                        [this] { FCDSAgg->SetIndexFieldNames(QStringLiteral("FieldName")); });
  ActSortByOrder = Radio(QStringLiteral("Sortuj wg porządku pól"), true,
                         [this] { FCDSAgg->SetIndexFieldNames(QStringLiteral("FieldIndex")); });
  // An action group is exclusive by default, so checking one order unchecks the other.
  auto *Order = new QActionGroup(this);
  Order->addAction(ActSortByName);
  Order->addAction(ActSortByOrder);
  FMenu->addSeparator();
  // Picking the way already in use does nothing. A change deactivates the totals, because the
  // results they hold were computed the other way.
  auto SwitchValues = [this](bool FieldValues) {
    if (FBusy || FAgg->AggCollection()->UseFieldValues == FieldValues)
      return;
    FAgg->AggCollection()->UseFieldValues = FieldValues;
    FAgg->SetActive(false);
    CalculateTable();
  };
  ActFieldValues = Radio(QStringLiteral("Przeliczaj używając wartości pól"), true, [SwitchValues] { SwitchValues(true); });
  ActExpressions = Radio(QStringLiteral("Przeliczaj używając wyrażeń"), false, [SwitchValues] { SwitchValues(false); });
  auto *Way = new QActionGroup(this);
  Way->addAction(ActFieldValues);
  Way->addAction(ActExpressions);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) { FMenu->popup(mapToGlobal(P)); });
  // The grid reports the point in its own coordinates, so it needs a handler of its own that maps
  // from FGL and not from the frame.
  FGL->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FGL, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &P) { FMenu->popup(FGL->mapToGlobal(P)); });

  // This timer stays off for now; Timer2Timer starts it once the totals are active.
  FTimer1 = new QTimer(this);
  FTimer1->setInterval(200);
  connect(FTimer1, &QTimer::timeout, this, &TFRAggregates::Timer1Timer);
  FTimer2 = new QTimer(this);
  FTimer2->setInterval(300);
  connect(FTimer2, &QTimer::timeout, this, &TFRAggregates::Timer2Timer);
  FTimer2->start();
  UpdateCheckCommands();
}

// The child widgets are destroyed only after this body, by the QWidget destructor. They must let
// go of the sources before these are deleted, or they would keep dangling pointers. FAgg goes
// before the source it is bound to, and FAggSource before its data set.
TFRAggregates::~TFRAggregates() {
  FTimer1->stop();
  FTimer2->stop();
  FGL->SetDataSource(nullptr);
  FNavigator->SetDataSource(nullptr);
  delete FAgg;
  delete FShellSource;
  delete FAggSource;
  delete FCDSAgg;
}

// A field name alone is not enough: the field must also be found, or there would be no column to
// read the checks from.
bool TFRAggregates::TracksChecked() const {
  return FShell && !FShell->TagFieldName.isEmpty() && FShell->FindField(FShell->TagFieldName);
}

void TFRAggregates::SetShell(TClientDataSetBrowseShell *Value) {
  if (Value == FShell)
    return;
  FShell = Value;
  TDataSet *D = Value ? Value->GetDataSet() : nullptr;
  FShellSource->SetDataSet(D);
  TAggCollection *C = FAgg->AggCollection();
  // The totals are inactive while the collection changes and remain so on return. The next
  // CalculateTable, at the latest the one from the second timer, activates them.
  FAgg->SetActive(false);
  // Each new shell starts with field values. The menu mark is set beside the flag by hand, since
  // setChecked does not run SwitchValues.
  C->UseFieldValues = true;
  ActFieldValues->setChecked(true);
  C->Shell = Value;
  // The totals of the former shell go before the new ones are loaded. With a null shell nothing is
  // loaded, the count stays 0 and the status becomes "?".
  C->Clear();
  C->SetDataSet(D);
  FAgg->SetDataSource(FShellSource);
  if (Value)
    C->LoadFromAggregateFields(*Value->AggLinkFields());
  FAgg->SetOnlyChecked(TracksChecked());
  UpdateCheckCommands();
}

void TFRAggregates::UpdateCheckCommands() {
  const bool Tracks = TracksChecked();
  for (QAction *A : {ActCheck, ActUncheck, ActToggle, ActCheckAll, ActUncheckAll})
    A->setVisible(Tracks);
  FCheckButton->setVisible(Tracks);
}

// ShowNow is for work that blocks the event loop: repaint draws at once, whereas update would wait
// until the work is over. Without it the text waits for the next Timer1Timer.
void TFRAggregates::SetStatus(const QString &Text, bool ShowNow) {
  FStatusText = Text;
  if (ShowNow) {
    FStatus->SetCaption(Text);
    FBottom->repaint();
  }
}

void TFRAggregates::StopTimers() {
  FTimer1->stop();
  FTimer2->stop();
}

void TFRAggregates::StartTimers() {
  FTimer1->start();
  FTimer2->start();
}

void TFRAggregates::UpdateFilter() {
  FCDSAgg->SetFilter(ActShowInvisible->isChecked() ? AllFilter : VisibleFilter);
  FCDSAgg->SetFiltered(true);
}

// The refill happens even when nothing had to be activated; the rows then repeat the results FAgg
// holds at the moment.
void TFRAggregates::CalculateTable() {
  if (FBusy)
    return;
  FBusy = true;
  // Record numbers start at 1, so 0 means that there is no position to return to. The row is
  // remembered by number and not by field: the third row is current again even if another total
  // now stands there.
  const int Position = FCDSAgg->IsEmpty() ? 0 : FCDSAgg->RecNo();
  FCDSAgg->DisableControls();
  // Runs on every way out, an exception included. The position is set while the controls are still
  // disabled, so the grid shows only the final state.
  TScopeExit Restore([&] {
    if (Position > 0 && Position <= FCDSAgg->RecordCount())
      FCDSAgg->SetRecNo(Position);
    FCDSAgg->EnableControls();
    FBusy = false;
  });
  // Activation is the costly step. It needs at least one total and an open data set; without them
  // the table is still rebuilt below.
  if (!FAgg->Active() && FAgg->AggCollection()->Count() > 0 && FShellSource->DataSet() &&
      FShellSource->DataSet()->Active()) {
    SetStatus(QStringLiteral("Odświeżanie"), true);
    StopTimers();
    // The timers are running again as soon as this block ends, before the rows are refilled.
    TScopeExit Timers([&] { StartTimers(); });
    FAgg->SetActive(true);
  }
  FCDSAgg->EmptyDataSet();
  UpdateFilter();
  const bool Tracks = TracksChecked();
  TAggCollection *C = FAgg->AggCollection();
  for (int I = 0; I < C->Count(); ++I) {
    TAggItem *Item = C->Items(I);
    const QString Name = Item->AssociateField();
    // With a check field each total gives two rows. For the name "Qty" at place 2 they are Field
    // "Qty" with Checked 0 and Field "QtyC" with Checked 1, both with FieldIndex 2. The
    // two-argument arg replaces both places in one pass, so a "%2" inside a label is left as it
    // is.
    auto Put = [&](bool CheckedRow) {
      FCDSAgg->Append();
      FCDSAgg->FieldByName(QStringLiteral("Field"))->SetAsVariant(CheckedRow ? Name + u'C' : Name);
      FCDSAgg->FieldByName(QStringLiteral("FieldName"))->SetAsVariant(Name);
      FCDSAgg->FieldByName(QStringLiteral("FieldIndex"))->SetAsVariant(I);
      FCDSAgg->FieldByName(QStringLiteral("FieldVisible"))->SetAsVariant(Item->FieldVisible ? 1 : 0);
      FCDSAgg->FieldByName(QStringLiteral("Checked"))->SetAsVariant(CheckedRow ? 1 : 0);
      FCDSAgg->FieldByName(QStringLiteral("DisplayName"))
          ->SetAsVariant(CheckedRow ? Item->DisplayLabel()
                                    : QStringLiteral("%1 - %2:").arg(Item->DisplayLabel(),
                                                                     FunctionName(Item->SumFunction())));
      FCDSAgg->FieldByName(QStringLiteral("Value"))
          ->SetAsVariant(CheckedRow ? Item->DisplayCheckedResult() : Item->DisplayResult());
      FCDSAgg->FieldByName(QStringLiteral("ValueChecked"))
          ->SetAsVariant(Tracks ? Item->DisplayCheckedResult() : QStringLiteral("?"));
      FCDSAgg->Post();
    };
    Put(false);
    if (Tracks)
      Put(true);
  }
  // The row counts are read from the first total, so the empty collection has to be handled first.
  // Only the text is stored here; Timer1Timer brings it to the label.
  if (C->Count() == 0)
    FStatusText = QStringLiteral("?");
  else if (Tracks)
    FStatusText = QStringLiteral(R"(Pozycji: <b>%1</b>, zaznaczonych: <b><FONT COLOR="$00510000">%2</FONT></b>)")
                      .arg(C->Items(0)->RowCount())
                      .arg(C->Items(0)->CheckedRowCount());
  else
    FStatusText = QStringLiteral("Pozycji: <b>%1</b>").arg(C->Items(0)->RowCount());
}

void TFRAggregates::Timer1Timer() {
  FStatus->SetCaption(FStatusText);
  FBottom->update();
}

// A tick does not force a new computation: active totals stay active and only the rows are rebuilt
// from them.
void TFRAggregates::Timer2Timer() {
  if (!FTimer1->isActive() && FAgg->Active())
    FTimer1->start();
  CalculateTable();
}

// Status is empty for the single-row commands; those for all rows paint their text before the work
// starts. The totals are not deactivated here, so the table shows the results as FAgg holds them
// after the work.
void TFRAggregates::RunCheck(const QString &Status, const std::function<void()> &Work) {
  if (FBusy || !TracksChecked())
    return;
  if (!Status.isEmpty())
    SetStatus(Status, true);
  StopTimers();
  TScopeExit Timers([&] { StartTimers(); });
  Work();
  CalculateTable();
}

// Without a check field ValueChecked holds "?", and the line carries it too.
QString TFRAggregates::LineOfRow() const {
  const QString Name = FCDSAgg->FieldByName(QStringLiteral("DisplayName"))->AsString();
  const QString Value = FCDSAgg->FieldByName(QStringLiteral("Value"))->AsString();
  const QString Checked = FCDSAgg->FieldByName(QStringLiteral("ValueChecked"))->AsString();
  return JoinNonEmpty(JoinNonEmpty(Name, Value, QStringLiteral(": ")), Checked, CheckedSeparator);
}

QString TFRAggregates::CurrentLine() const { return FCDSAgg->IsEmpty() ? QString() : LineOfRow(); }

// The walk goes through the filtered, sorted view, so the text has the rows and the order the grid
// shows. It moves the cursor of the shared data set, hence the saved position and the disabled
// controls.
QString TFRAggregates::AllLines() const {
  if (FCDSAgg->IsEmpty())
    return QString();
  const int Position = FCDSAgg->RecNo();
  FCDSAgg->DisableControls();
  TScopeExit Restore([&] {
    FCDSAgg->SetRecNo(Position);
    FCDSAgg->EnableControls();
  });
  QStringList Lines;
  for (FCDSAgg->First(); !FCDSAgg->Eof(); FCDSAgg->Next())
    Lines << LineOfRow();
  return Lines.join(QStringLiteral("\r\n"));
}

// --- TAggregatesDlg ----------------------------------------------------------------------------

TAggregatesDlg::TAggregatesDlg(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setWindowTitle(QStringLiteral("Podsumowanie"));
  FFrame = new TFRAggregates(ClientArea());
  ClientLayout()->addWidget(FFrame);
  // "OK" takes the place of the hidden "Anuluj".
  if (auto *Row = qobject_cast<QBoxLayout *>(pnlButtons()->layout())) {
    // The index is taken while both buttons are in the row. With OK at 0 and Cancel at 1, removing
    // OK leaves one widget and OK goes in at 1, after the button that is then hidden. The minimum
    // keeps the index within the shortened row.
    const int CancelAt = Row->indexOf(btCancel());
    Row->removeWidget(btOK());
    if (CancelAt >= 0)
      Row->insertWidget(std::min(CancelAt, Row->count()), btOK());
  }
  btCancel()->hide();
  btHelp()->hide();
  resize(460, 310);
  // The offset is half of the 460 by 310 size set above, so the two must change together.
  if (QScreen *S = QGuiApplication::primaryScreen())
    move(S->availableGeometry().center() - QPoint(230, 155));
}

void TAggregatesDlg::SetModalResult(TModalResult Value) {
  // Shown without a modal loop (as the browser shows it), OK, Escape and the title bar's
  // close button close the window; a form's result alone would leave it open.
  if (!InModalLoop() && Value != mrNone)
    done(Value);
  else
    TEOkCancelDlg::SetModalResult(Value);
}

// The event comes when activation is lost as well as gained, hence the second test. The label is
// set directly so that the user does not see the old status until the next timer tick.
void TAggregatesDlg::changeEvent(QEvent *Event) {
  TEOkCancelDlg::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
    FFrame->CalculateTable();
    FFrame->StatusLabel()->SetCaption(FFrame->StatusText());
    FFrame->update();
  }
}

// The shell is bound before show, so the first activation already finds the totals loaded. The
// flags are also set before show, because changing them on a visible window hides it.
TAggregatesDlg *ShowAggregatesWindow(TClientDataSetBrowseShell *Shell) {
  if (!Shell)
    return nullptr;
  auto *Dlg = new TAggregatesDlg();
  Dlg->Frame()->SetShell(Shell);
  Dlg->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  Dlg->show();
  return Dlg;
}
