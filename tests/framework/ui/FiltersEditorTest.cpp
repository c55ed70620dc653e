// The filter dialog on the offscreen screen with real keys and clicks: the
// list's keys and clicks, typing into the item editor, the short-cuts, the
// delayed loading of the editor, OK and Cancel, nested filters in a second
// dialog, and the choice of values from a data set.

#include "UiTestSupport.h"

#include "framework/controls/JAction.h"
#include "framework/controls/JDBGrid.h"
#include "framework/controls/JDubleCalendar.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSqlItems.h"
#include "framework/ui/E_ChoiceDataSetForFilter.h"
#include "framework/ui/E_Filters.h"
#include "framework/ui/FR_Filters.h"
#include "framework/ui/FR_FiltersFilterItem.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/LookupComboBox.h"
#include "platform/gui/Button.h"
#include "platform/gui/Color.h"
#include "platform/gui/DateEdit.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <set>

// Qt's own entry for a key that may be a short-cut (what a real key press goes through).
bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString &text, bool autorep, ushort count);

namespace {

using namespace GuiTest;
using namespace FieldTypes;

// A key as the keyboard sends it: a short-cut first, else to the focused widget.
void RealKey(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = QString()) {
  // The assertion leaves only this function, so a test that presses a key with nothing focused
  // records the failure and goes on. Callers therefore focus a widget in an active window first.
  QWidget *Target = QApplication::focusWidget();
  ASSERT_NE(Target, nullptr);
  // A true result means a short-cut took the key. PressKey runs only otherwise, so one key press
  // is never handled twice.
  if (!qt_sendShortcutOverrideEvent(Target, 0, Key, Mods, Text, false, 1))
    PressKey(Target, Key, Mods, Text);
  // Work the key has queued runs here, so callers can check its effect right after the call.
  QApplication::processEvents();
}

// Characters typed while Target (the filter list) has the focus.
void TypeKeys(QWidget *Target, const QString &Text) {
  for (QChar C : Text) {
    // The key code is built from the character: '5' gives Key_0 + 5 and 'b' gives Key_A + 1. The
    // letter branch counts from 'A', so the letters passed in must be plain Latin ones. The
    // character itself travels as the event's text.
    const int Key = C.isDigit()          ? Qt::Key_0 + C.digitValue()
                    : C == u'-'          ? Qt::Key_Minus
                    : C.isLetter()       ? Qt::Key_A + (C.toUpper().unicode() - 'A')
                                         : Qt::Key_unknown;
    // The key goes straight to Target without the short-cut step of RealKey, so this helper tests
    // only what the list does with plain characters.
    PressKey(Target, Key, Qt::NoModifier, QString(C));
    QApplication::processEvents();
  }
}

// Timers fire only while events are processed, so this spins the event loop instead of sleeping.
// Ms is a minimum: the last pass may run a little past it.
void Wait(int Ms) {
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < Ms)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// An in-memory lookup table whose keys run from 1 to Count with the names K1, K2 and so on. As the
// key equals the record's position, tests can read where the list stands from the "id" field.
struct TLookup {
  TClientDataSet DataSet;
  explicit TLookup(int Count) {
    DataSet.FieldDefs().Add(QStringLiteral("id"), ftInteger);
    DataSet.FieldDefs().Add(QStringLiteral("nazwa"), ftWideString, 40);
    DataSet.CreateDataSet();
    for (int I = 1; I <= Count; ++I) {
      DataSet.Append();
      DataSet.FieldByName(QStringLiteral("id"))->SetAsInteger(I);
      DataSet.FieldByName(QStringLiteral("nazwa"))->SetAsString(QStringLiteral("K%1").arg(I));
      DataSet.Post();
    }
    // After the appends the cursor stands on the last record. Tests count on starting from key 1.
    DataSet.First();
  }
};

// The shared set-up: a container of sample filters and the lookup table that "kontr" reads. Lookup
// is declared before Container, so it is destroyed after it and outlives the items whose handler
// points at it.
class FiltersDialog : public UiFixture {
protected:
  TLookup Lookup{8};
  TFilterConteners Container;

  // The field name and the item name are the same string, so a name used to locate a row also
  // appears in the SQL condition. The label is its upper case form, which is why expected captions
  // read "KONTR" for "kontr".
  TFilterItem *Add(TFilterCollection *In, const char *Name, TFieldType Type) {
    TFilterItem *I = In->Add();
    I->SetFieldName(QLatin1String(Name));
    I->SetName(QLatin1String(Name));
    I->SetDisplayLabel(QString::fromLatin1(Name).toUpper());
    I->SetFieldType(Type);
    return I;
  }
  // The destructor's body runs before the members are destroyed, so the finalization happens while
  // Lookup and Container still exist.
  ~FiltersDialog() override { JDBIntfFinalization(); }
  // Builds five top-level items, one of them a group with two nested ones, which makes seven rows
  // in the frame's list. "kwota" comes first and is the row a fresh frame stands on.
  FiltersDialog() {
    JDBIntfInitialization();
    Container.SetStored_Name(QStringLiteral("Faktury"));
    TFilterCollection *F = Container.Filters();
    Add(F, "kwota", ftInteger);
    Add(F, "nazwa", ftString);
    Add(F, "data", ftDate);
    TFilterItem *Group = Add(F, "grupa", ftString);
    Add(Group->NestedFilters(), "n1", ftString);
    Add(Group->NestedFilters(), "n2", ftString);
    TFilterItem *K = Add(F, "kontr", ftInteger);
    K->SetAvaibleFlags({ffEqu, ffIN});
    // "kontr" starts with the list operator; tests that need a single value switch it to ffEqu
    // themselves.
    K->SetFlag(ffIN);
    K->SetLookUpFieldName(QStringLiteral("id"));
    K->SetLookUpResultFieldName(QStringLiteral("nazwa"));
    // The handler hands out the fixture's own data set and not a copy, so an editor and the test
    // move the same cursor. It captures the fixture, which must outlive the items that carry it.
    K->OnGetLookUpDataSet = [this](TObject *, const QString &, TClientDataSet *&D) { D = &Lookup.DataSet; };
  }

  // The frame shown in an active window, its list focused.
  std::unique_ptr<TFRFilters> ShowFrame() {
    auto F = std::make_unique<TFRFilters>();
    F->resize(540, 520);
    // Setup gives the frame a working copy of the container's filters. Whatever a test wants to
    // see in the frame must be set on the container before this call.
    EXPECT_TRUE(F->Setup(&Container, nullptr));
    // The timer delays loading the editor after a row move. A short interval keeps the tests
    // quick, and waits elsewhere are chosen to be longer than it.
    F->TimerSynch()->setInterval(20);
    F->show();
    // Keyboard focus takes effect only in the active window, so the window is activated before the
    // list is focused. Without this RealKey would find no focused widget.
    QApplication::setActiveWindow(F.get());
    F->GL->setFocus();
    QApplication::processEvents();
    return F;
  }
  static void GoTo(TFRFilters &F, const char *Name) {
    ASSERT_TRUE(F.cdsItems->Locate(QStringLiteral("Name"), QString::fromLatin1(Name), {}));
    // Loads the located row into the editor at once, so callers need not wait for the delay timer.
    F.ShowCurrentItem();
    F.GL->setFocus();
    QApplication::processEvents();
  }
  // Reads a field of the list's current row, so the row must be located first. Flags are stored as
  // 0 or 1.
  static int RowInt(TFRFilters &F, const char *Field) {
    return F.cdsItems->FieldByName(QLatin1String(Field))->AsInteger();
  }
};

TEST_F(FiltersDialog, SpaceAndCtrlSpaceToggleActiveAndNegation) {
  auto F = ShowFrame();
  TFilterItem *Item = F->CurrentItem();
  ASSERT_NE(Item, nullptr);
  EXPECT_EQ(F->ItemEditor()->Item(), Item);
  EXPECT_EQ(Item->Name(), QStringLiteral("kwota"));
  struct TStep {
    int Key;
    Qt::KeyboardModifiers Mods;
    bool Active, Neg;
  };
  // The steps build on each other, each starting from the state the one before left. From inactive
  // and not negated, Space gives (true, false), Ctrl+Space (true, true), Space (false, true), and
  // the last two Ctrl+Spaces flip only the negation.
  const TStep Steps[] = {
      {Qt::Key_Space, Qt::NoModifier, true, false},
      {Qt::Key_Space, Qt::ControlModifier, true, true},
      {Qt::Key_Space, Qt::NoModifier, false, true}, // the Space after Ctrl+Space is a keystroke of its own
      {Qt::Key_Space, Qt::ControlModifier, false, false},
      {Qt::Key_Space, Qt::ControlModifier, false, true},
  };
  for (const TStep &S : Steps) {
    SCOPED_TRACE(int(S.Mods));
    RealKey(S.Key, S.Mods, QStringLiteral(" "));
    EXPECT_EQ(Item->Active(), S.Active);
    EXPECT_EQ(Item->Neg(), S.Neg);
    // The same state is held in three places: the item, the row of the list's data set and the
    // editor's check boxes. A toggle has to reach all of them.
    EXPECT_EQ(RowInt(*F, "Active"), int(S.Active));
    EXPECT_EQ(RowInt(*F, "Neg"), int(S.Neg));
    EXPECT_EQ(F->ItemEditor()->CBActive->isChecked(), S.Active);
    EXPECT_EQ(F->ItemEditor()->CBNegacja->isChecked(), S.Neg);
    // Whether the value can be edited follows Active alone; negation has no part in it.
    EXPECT_EQ(F->ItemEditor()->E_S1->isEnabled(), S.Active);
  }
  // Nothing of this reached the container.
  EXPECT_FALSE(Container.Filters()->FindByName(QStringLiteral("kwota"))->Active());
}

TEST_F(FiltersDialog, CharactersTypedInTheListEditTheCurrentItem) {
  auto F = ShowFrame();
  TFilterItem *Kwota = F->CurrentItem();
  // An inactive item's editor is disabled: typing changes nothing.
  const QString Untyped = VarToStr(Kwota->ValueDown());
  // The keys are sent to the list, not to the edit box, so this covers the list passing typed
  // characters on to the item editor.
  TypeKeys(F->GL, QStringLiteral("5"));
  EXPECT_EQ(VarToStr(Kwota->ValueDown()), Untyped);
  RealKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  // An integer field keeps digits and one leading minus.
  TypeKeys(F->GL, QStringLiteral("-1a2-"));
  // Traced by character: the first '-' is kept, '1' is kept, 'a' is dropped, '2' is kept and the
  // second '-' is dropped because it does not lead.
  EXPECT_EQ(F->ItemEditor()->E_S1->text(), QStringLiteral("-12"));
  EXPECT_EQ(VarToStr(Kwota->ValueDown()), QStringLiteral("-12"));
  TypeKeys(F->GL, QStringLiteral("3"));
  // A second round of typing appends to "-12" instead of replacing it.
  EXPECT_EQ(F->ItemEditor()->E_S1->text(), QStringLiteral("-123"));
  // Typed text stays one literal; the server reads it as the number.
  EXPECT_EQ(Kwota->GetSQLCondition(), QStringLiteral("(kwota = '-123')"));

  GoTo(*F, "nazwa");
  TFilterItem *Nazwa = F->CurrentItem();
  RealKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  // Typing goes on from the text the editor shows.
  const QString Shown = F->ItemEditor()->E_S1->text();
  TypeKeys(F->GL, QStringLiteral("ab1"));
  EXPECT_EQ(F->ItemEditor()->E_S1->text(), Shown + QStringLiteral("ab1"));
  EXPECT_EQ(VarToStr(Nazwa->ValueDown()), Shown + QStringLiteral("ab1"));
  // The info panel's hint is the item's SQL condition after two spaces, so it also shows that the
  // condition was refreshed by the typing.
  EXPECT_EQ(F->ItemEditor()->PanelInfo->toolTip(), QStringLiteral("  (nazwa = '%1ab1')").arg(Shown));
}

TEST_F(FiltersDialog, ShortCutsMoveRowsAndFocusTheEditors) {
  // The items are activated before ShowFrame because the frame works on a copy taken there. An
  // inactive item's editor is disabled and could not take the focus in the steps below.
  for (int I = 0; I < Container.Filters()->Count(); ++I)
    Container.Filters()->Items(I)->SetActive(true);
  auto F = ShowFrame();
  RealKey(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(F->CurrentItem()->Name(), QStringLiteral("nazwa"));
  // Down and Up together must return to "nazwa", which tests both directions from a row that has
  // neighbours on either side.
  RealKey(Qt::Key_Down, Qt::ControlModifier);
  RealKey(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(F->CurrentItem()->Name(), QStringLiteral("nazwa"));
  // The current row changes at once, but the editor follows only after the 20 ms timer. 60 ms
  // leaves room for it.
  Wait(60);
  EXPECT_EQ(F->ItemEditor()->Item()->Name(), QStringLiteral("nazwa"));
  RealKey(Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), F->ItemEditor()->CBFlag);
  RealKey(Qt::Key_F7, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), F->ItemEditor()->E_S1);
  // A date item shows a different page with its own controls, and the same two short-cuts must
  // reach those instead of the text controls.
  GoTo(*F, "data");
  EXPECT_EQ(F->ItemEditor()->PageMode(), TFilterPageMode::Date);
  RealKey(Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), F->ItemEditor()->CBDateFlag);
  RealKey(Qt::Key_F7, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), F->ItemEditor()->E_D1);
}

TEST_F(FiltersDialog, TwentyFastRowMovesLoadTheEditorOnce) {
  // The fixture's sample items are replaced by 25 plain ones, so twenty moves down from the first
  // row stay inside the list.
  Container.Filters()->Clear();
  // The number is padded to two digits, giving p00 to p24, so the names sort and read in row
  // order.
  for (int I = 0; I < 25; ++I)
    Add(Container.Filters(), QStringLiteral("p%1").arg(I, 2, 10, QChar(u'0')).toLatin1().constData(), ftString);
  auto F = ShowFrame();
  // The interval must be longer than the gap between two key presses. If the timer fired during
  // the moves, a row on the way would be loaded and the test would fail.
  F->TimerSynch()->setInterval(150);
  // The stamps are recorded after the frame has loaded its first item, so that first load does not
  // count as a change later.
  std::vector<TDateTime> Stamps;
  for (int I = 0; I < F->WorkingCopy()->Count(); ++I)
    Stamps.push_back(F->WorkingCopy()->Items(I)->EditTime());
  // Lets the clock move on, so that a stamp set by a later load differs from the recorded one.
  Wait(5);
  for (int I = 0; I < 20; ++I)
    RealKey(Qt::Key_Down);
  // The list already stands on p20 while the editor still shows p00, which proves that loading
  // waits for the timer.
  EXPECT_EQ(F->CurrentItem()->Name(), QStringLiteral("p20"));
  EXPECT_EQ(F->ItemEditor()->Item()->Name(), QStringLiteral("p00"));
  Wait(250);
  EXPECT_EQ(F->ItemEditor()->Item()->Name(), QStringLiteral("p20"));
  // Loading stamps an item: after the first, only the last was loaded.
  QStringList Loaded;
  // Every item is compared, not just the last, so loading any row passed on the way would add its
  // name to the list.
  for (int I = 0; I < F->WorkingCopy()->Count(); ++I)
    if (F->WorkingCopy()->Items(I)->EditTime() != Stamps[size_t(I)])
      Loaded << F->WorkingCopy()->Items(I)->Name();
  EXPECT_EQ(Loaded, QStringList{"p20"});
}

TEST_F(FiltersDialog, ClicksOnTheIndicatorAndTheCountCell) {
  auto F = ShowFrame();
  TFilterItem *Item = F->CurrentItem();
  const int Row = F->GL->Row();
  // The row number is fixed before the clicks, so this helper serves only the row that was current
  // then. The group further down works out its own cell.
  auto Center = [&](int Col) {
    const TRect R = F->GL->CellBounds(Col, Row);
    return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  };
  // Grid columns start with the indicator at 0. IndicatorOffset() is the first data column, the
  // label, and the one after it is the count cell.
  const int CountCol = F->GL->IndicatorOffset() + 1;
  Click(F->GL, Center(0));
  EXPECT_TRUE(Item->Active());
  EXPECT_FALSE(Item->Neg());
  // The count cell toggles the negation and leaves Active alone, just as the indicator cell does
  // the reverse.
  Click(F->GL, Center(CountCol));
  EXPECT_TRUE(Item->Active());
  EXPECT_TRUE(Item->Neg());
  Click(F->GL, Center(0));
  EXPECT_FALSE(Item->Active());
  // A click on the label toggles nothing.
  Click(F->GL, Center(F->GL->IndicatorOffset()));
  EXPECT_FALSE(Item->Active());
  EXPECT_TRUE(Item->Neg());
  // A row with nested items is not toggled by clicks.
  GoTo(*F, "grupa");
  TFilterItem *Group = F->CurrentItem();
  // The current row has changed, so the cell is computed again from the grid's new row.
  const TRect R = F->GL->CellBounds(0, F->GL->Row());
  Click(F->GL, QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  EXPECT_FALSE(Group->Active());
  EXPECT_EQ(F->ItemEditor()->PageMode(), TFilterPageMode::Nested);
  // The two nested items are n1 and n2.
  EXPECT_EQ(RowInt(*F, "SubCount"), 2);
}

TEST_F(FiltersDialog, InsertAndCtrlDeleteChangeTheSelectedValues) {
  auto F = ShowFrame();
  GoTo(*F, "kontr");
  TFRFiltersFilterItem *E = F->ItemEditor();
  TFilterItem *Item = F->CurrentItem();
  // "kontr" starts with ffIN, and the key presses below rely on this page with its second list of
  // chosen values.
  ASSERT_EQ(E->PageMode(), TFilterPageMode::LookupListIN);
  EXPECT_TRUE(E->GLSel->isVisible());
  EXPECT_EQ(E->LChoice->text(), QStringLiteral("Wybrane wartości pola \"KONTR\":"));
  auto Values = [&] {
    QStringList Out;
    for (int I = 0; I < Item->ValueArrayIN()->Count(); ++I)
      Out << VarToStr(Item->ValueArrayIN()->GetValue(I));
    return Out;
  };
  // Walks the list of chosen values from first to last. The walk moves the data set's cursor, so
  // the bookmark puts it back; an empty bookmark means there was no record to return to.
  auto Shown = [&] {
    QStringList Out;
    TClientDataSet *Sel = E->cdsSel;
    const TBookmark Here = Sel->GetBookmark();
    for (Sel->First(); !Sel->Eof(); Sel->Next())
      Out << Sel->FieldByName(QStringLiteral("id"))->AsString();
    if (!Here.isEmpty())
      Sel->GotoBookmark(Here);
    return Out;
  };
  E->GL->setFocus();
  // Insert takes the lookup's current record and steps to the next, so three presses from key 1
  // choose 1, 2 and 3.
  RealKey(Qt::Key_Insert);
  RealKey(Qt::Key_Insert);
  RealKey(Qt::Key_Insert);
  EXPECT_EQ(Values(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(Shown(), (QStringList{"1", "2", "3"}));
  // The display text joins the names from the lookup's result field, while the condition below
  // uses the keys.
  EXPECT_EQ(Item->ValueDownText(), QStringLiteral("K1,K2,K3"));
  EXPECT_EQ(Item->GetSQLCondition(), QStringLiteral("(kontr in (1, 2, 3))"));
  E->GLSel->setFocus();
  // Ctrl+Delete removes the record the chosen list stands on, so the cursor is put on key 1 first.
  E->cdsSel->First();
  RealKey(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Values(), (QStringList{"2", "3"}));
  EXPECT_EQ(Shown(), (QStringList{"2", "3"}));
  // The operator switched to equality shows the single-value list.
  E->SetFlag(ffEqu);
  EXPECT_EQ(E->PageMode(), TFilterPageMode::LookupList);
  EXPECT_FALSE(E->GLSel->isVisible());
  EXPECT_EQ(E->LChoice->text(), QStringLiteral("Wybrana wartość pola \"KONTR\":"));
}

TEST_F(FiltersDialog, PositioningTheLookupNeverWritesIntoTheItem) {
  TFilterItem *K = Container.Filters()->FindByName(QStringLiteral("kontr"));
  // Equality makes the lookup hold one bound value, which is what PositionLookup searches for.
  K->SetFlag(ffEqu);
  struct TCase {
    Variant Bound;
    int Record;       // where the list stands afterwards
    Variant Expected; // the bound afterwards: the list's record is the value, or the bound untouched
  };
  // The keys run from 1 to 8, so "x; DROP" and "99" match no record: the list stays on 1, where
  // First() put it, and the bound keeps its text.
  const TCase Cases[] = {{Variant(5), 5, Variant(5)},
                         {Variant(u"6"_qs), 6, Variant(6)},
                         {Variant(u"x; DROP"_qs), 1, Variant(u"x; DROP"_qs)},
                         {Variant(u"99"_qs), 1, Variant(u"99"_qs)}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(VarToStr(C.Bound).toStdString());
    TFilterItem Copy(nullptr);
    TFilterCollection Owner;
    TFilterItem *Item = Owner.Add();
    // Each case gets a fresh item assigned from "kontr", so a bound from one case cannot show up
    // in the next.
    Item->Assign(K);
    Item->SetValueDown(C.Bound);
    Lookup.DataSet.First();
    // The editor is declared after Owner and so is destroyed first, before the item it shows.
    TFRFiltersFilterItem E;
    E.SetItem(Item);
    // Loading moved the list and took its record; look at the bound alone.
    Lookup.DataSet.First();
    Item->SetValueDown(C.Bound);
    E.PositionLookup();
    EXPECT_EQ(VarToStr(Item->ValueDown()), VarToStr(C.Expected));
    // The text 6 and the number 6 print alike, so the kind of the value is compared as well. The
    // second case expects a number where a text was set.
    EXPECT_EQ(VarIsStr(Item->ValueDown()), VarIsStr(C.Expected));
    EXPECT_EQ(Lookup.DataSet.FieldByName(QStringLiteral("id"))->AsInteger(), C.Record);
  }
}

// Loading an item into the editor only shows it: whatever its operator and bound, and
// wherever that leaves the lookup list, the item holds what it held.
TEST_F(FiltersDialog, LoadingAnItemNeverChangesIt) {
  TFilterItem *K = Container.Filters()->FindByName(QStringLiteral("kontr"));
  // The fixture allows only ffEqu and ffIN; the cases below also need the text and range
  // operators.
  K->SetAvaibleFlags({ffEqu, ffIN, ffLike, ffBetween});
  struct TCase {
    const char *Name;
    TFilterFlag Flag;
    Variant Down, Up;
    std::vector<int> In;
  };
  const TCase Cases[] = {
      {"= a text in an integer key", ffEqu, Variant(u"abc"_qs), Variant(), {}},
      {"= a key as text", ffEqu, Variant(u"6"_qs), Variant(), {}},
      {"= a key", ffEqu, Variant(5), Variant(), {}},
      {"= no bound", ffEqu, Variant(), Variant(), {}},
      {"in two keys", ffIN, Variant(), Variant(), {2, 4}},
      {"like a text", ffLike, Variant(u"K1"_qs), Variant(), {}},
      {"between two keys", ffBetween, Variant(2), Variant(u"4"_qs), {}},
  };
  // What the condition is made of, types included.
  const auto State = [](TFilterItem &I) {
    // The variant types are recorded next to the printed values, because a change from the text
    // "6" to the number 6 would otherwise go unseen.
    QStringList S{QString::number(int(I.Flag())), QString::number(int(VarType(I.ValueDown()))),
                  VarToStr(I.ValueDown()), QString::number(int(VarType(I.ValueUp()))), VarToStr(I.ValueUp()),
                  I.ValueDownText()};
    for (int J = 0; J < I.ValueArrayIN()->Count(); ++J)
      S << VarToStr(I.ValueArrayIN()->GetValue(J));
    return S << I.GetSQLCondition();
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TFilterCollection Owner;
    TFilterItem *Item = Owner.Add();
    Item->Assign(K);
    Item->SetFlag(C.Flag);
    Item->SetValueDown(C.Down);
    Item->SetValueUp(C.Up);
    Item->ValueArrayIN()->Clear();
    for (const int V : C.In)
      Item->ValueArrayIN()->AddValue(Variant(V));
    // The snapshot is taken after the last setter, so side effects of the setters are part of the
    // starting state and only the loading can make a difference.
    const QStringList Before = State(*Item);
    // The list is left on key 8, which no case uses. If loading copied the list's current record
    // into the item, the 8 would show in the comparison.
    Lookup.DataSet.Last();
    TFRFiltersFilterItem E;
    E.SetItem(Item);
    // Work that loading has queued must also run before the item is compared.
    QApplication::processEvents();
    EXPECT_EQ(State(*Item), Before);
  }
}

TEST_F(FiltersDialog, OkWritesTheNormalizedCopyAndCancelChangesNothing) {
  TModalDriver Driver;
  // The driver lives on the stack, so the shared pointer gets a deleter that does nothing. Driver
  // is declared before Runner and Scope, so it outlives them both.
  auto Runner = std::shared_ptr<TModalRunner>(&Driver, [](TModalRunner *) {});
  TModalRunnerScope Scope(Runner);
  const QString Before = Container.GetStoredText();
  bool Accept = false;
  QString Caption;
  // One script serves both dialogs. It captures Accept by reference, so setting Accept between the
  // calls switches it from Cancel to OK.
  Driver.Script = [&](TForm &Form) {
    auto &Dialog = static_cast<TEFilters &>(Form);
    Caption = Dialog.windowTitle();
    ASSERT_TRUE(Dialog.FRFilters->cdsItems->Locate(QStringLiteral("Name"), QStringLiteral("data"), {}));
    Dialog.FRFilters->GL->setFocus();
    // Activates "data" in both runs. Had the cancelled run leaked into the container, this key
    // would switch the item off again in the second run and the check for an active "data" would
    // fail.
    RealKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    Click(Accept ? Dialog.btOK() : Dialog.btCancel(), QPoint(3, 3));
  };
  EXPECT_FALSE(EditFiltersDialog(&Container));
  EXPECT_EQ(Caption, QStringLiteral("Filtracja...\"Faktury\""));
  EXPECT_EQ(Container.GetStoredText(), Before);
  Accept = true;
  EXPECT_TRUE(EditFiltersDialog(&Container));
  EXPECT_NE(Container.GetStoredText(), Before);
  QStringList Order;
  for (int I = 0; I < Container.Filters()->Count(); ++I)
    Order << Container.Filters()->Items(I)->Name();
  // "data" was third and is now first: the active item moves to the front and the others keep
  // their order among themselves.
  EXPECT_EQ(Order, (QStringList{"data", "kwota", "nazwa", "grupa", "kontr"}));
  EXPECT_TRUE(Container.Filters()->FindByName(QStringLiteral("data"))->Active());
  EXPECT_EQ(Driver.Forms, 2);
}

TEST_F(FiltersDialog, NoContainerNoItemsAndTheInstalledService) {
  TModalDriver Driver;
  auto Runner = std::shared_ptr<TModalRunner>(&Driver, [](TModalRunner *) {});
  TModalRunnerScope Scope(Runner);
  TCustomFiltersEditor Editor;
  // A missing container gives false, while an empty one gives true. Neither opens a dialog, which
  // the count of zero forms confirms.
  EXPECT_FALSE(Editor.EditFilters(nullptr));
  TFilterConteners Empty;
  EXPECT_TRUE(Editor.EditFilters(&Empty));
  EXPECT_EQ(Driver.Forms, 0);
  EXPECT_TRUE(Editor.CanEdit());
  EXPECT_TRUE(Editor.CanChoose());
  // Without a profile service the profile actions and their bar are hidden.
  auto F = ShowFrame();
  for (TActionCore *A : {F->ActionSave, F->ActionSaveAs, F->ActionChoice, F->ActionRestore})
    EXPECT_FALSE(A->Visible());
  EXPECT_FALSE(F->CBBottom->isVisible());
  EXPECT_FALSE(F->CLBstary->isVisible());
}

TEST_F(FiltersDialog, ParameterItemsShowOnlyInAParameterContainer) {
  TFilterItem *P = Add(Container.Filters(), "param", ftString);
  P->SetKindFilter(kfParam);
  // The walk leaves the list behind its last row, so a caller that needs a current row must locate
  // it again.
  auto Names = [](TFRFilters &F) {
    QStringList Out;
    for (F.cdsItems->First(); !F.cdsItems->Eof(); F.cdsItems->Next())
      Out << F.cdsItems->FieldByName(QStringLiteral("Name"))->AsString();
    return Out;
  };
  {
    // The inner scope destroys the first frame before ParamsOnly changes, so the second frame is
    // set up afresh.
    auto F = ShowFrame();
    EXPECT_FALSE(Names(*F).contains(QStringLiteral("param")));
    // Five top-level rows and the two nested ones; the parameter item would be the eighth.
    EXPECT_EQ(Names(*F).size(), 7);
  }
  Container.ParamsOnly = true;
  auto F = ShowFrame();
  EXPECT_EQ(Names(*F), QStringList{"param"});
}

TEST_F(FiltersDialog, NestedFiltersAreEditedInASecondDialog) {
  TModalDriver Driver;
  auto Runner = std::shared_ptr<TModalRunner>(&Driver, [](TModalRunner *) {});
  TModalRunnerScope Scope(Runner);
  std::shared_ptr<IFiltersEditor> Saved = FiltersEditor;
  FiltersEditor = std::make_shared<TCustomFiltersEditor>();
  // The editor service is a global. The guard puts the former one back on every way out of the
  // test, including an early return by an assertion.
  TScopeExit Restore([&] { FiltersEditor = Saved; });
  int Calls = 0;
  bool NestedHidProfile = false;
  Driver.Script = [&](TForm &Form) {
    auto &Dialog = static_cast<TEFilters &>(Form);
    // The script runs again from within itself: the click on the nested button opens the second
    // dialog, whose run sees Calls at 2. The counter is therefore raised before any click.
    if (++Calls == 1) {
      ASSERT_TRUE(Dialog.FRFilters->cdsItems->Locate(QStringLiteral("Name"), QStringLiteral("grupa"), {}));
      // Locating moves only the row. The editor must show the group before its nested button can
      // be used.
      Dialog.FRFilters->ShowCurrentItem();
      TFRFiltersFilterItem *E = Dialog.FRFilters->ItemEditor();
      // A group is active while a nested item is: the button works for an inactive group.
      EXPECT_FALSE(Dialog.FRFilters->CurrentItem()->Active());
      ASSERT_TRUE(E->BtnNested->isVisible());
      ASSERT_TRUE(E->BtnNested->isEnabled());
      Click(E->BtnNested, QPoint(3, 3));
      // Reached only after the nested dialog has closed, so this OK also writes what was chosen
      // there.
      Click(Dialog.btOK(), QPoint(3, 3));
    } else {
      NestedHidProfile = Dialog.FRFilters->HideProfileActions();
      // The nested set lists n1 and n2; activate n2.
      Dialog.FRFilters->GL->setFocus();
      // The nested list starts on n1, so one step down reaches n2.
      RealKey(Qt::Key_Down);
      RealKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
      Click(Dialog.btOK(), QPoint(3, 3));
    }
  };
  EXPECT_TRUE(EditFiltersDialog(&Container));
  EXPECT_EQ(Calls, 2);
  EXPECT_TRUE(NestedHidProfile);
  TFilterItem *Group = Container.Filters()->FindByName(QStringLiteral("grupa"));
  // Nothing activated the group itself; it counts as active because n2 is. n2 also comes before n1
  // now, as active items are moved to the front.
  EXPECT_TRUE(Group->Active());
  ASSERT_EQ(Group->NestedFilters()->Count(), 2);
  EXPECT_EQ(Group->NestedFilters()->Items(0)->Name(), QStringLiteral("n2"));
  EXPECT_TRUE(Group->NestedFilters()->Items(0)->Active());
  EXPECT_FALSE(Group->NestedFilters()->Items(1)->Active());
}

// The picture painted at Origin, told by comparing the grab with each picture of the
// list drawn over the cell's own ground (the pixel left of it); None for a bare ground.
TFilterPicture PaintedPicture(const TFRFilters &F, const QImage &Shot, QPoint Origin) {
  // Origin must lie at least one pixel inside the cell, so that the pixel to its left exists and
  // shows bare ground.
  const QColor Ground = Shot.pixelColor(Origin.x() - 1, Origin.y());
  TFilterPicture Best = TFilterPicture::None;
  qint64 BestDiff = -1;
  // None comes last and a candidate wins only with a strictly smaller difference, so on a tie an
  // earlier picture is kept. Bare ground still gives None, with a difference of 0.
  for (TFilterPicture P : {TFilterPicture::Nested, TFilterPicture::Condition, TFilterPicture::Negated,
                           TFilterPicture::Clear, TFilterPicture::Ticked, TFilterPicture::None}) {
    QImage Expected(F.Images().Width(), F.Images().Height(), QImage::Format_ARGB32);
    Expected.fill(Ground);
    if (P != TFilterPicture::None) {
      QPainter Painter(&Expected);
      // The picture is drawn over the cell's ground colour, so its transparent parts match the
      // screen shot.
      Painter.drawPixmap(0, 0, F.Images().Image(F.ImageIndex(P)));
    }
    qint64 Diff = 0;
    for (int Y = 0; Y < Expected.height(); ++Y)
      for (int X = 0; X < Expected.width(); ++X) {
        const QColor A = Expected.pixelColor(X, Y);
        const QColor B = Shot.pixelColor(Origin.x() + X, Origin.y() + Y);
        // Adds up the distance of the three colour channels: (255, 255, 255) against (250, 255,
        // 245) adds 5 + 0 + 10 = 15. The nearest picture wins, so an exact match is not needed.
        Diff += std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue());
      }
    if (BestDiff < 0 || Diff < BestDiff) {
      BestDiff = Diff;
      Best = P;
    }
  }
  return Best;
}

TEST_F(FiltersDialog, TheListPaintsEachRowsPicturesAndColours) {
  struct TRowCase {
    const char *Name;
    bool Active, Neg;
    TFilterPicture Indicator, Count;
  };
  // "grupa" stands last on purpose: the rows are located in this order, so it stays the current
  // row and the selection's colours fall on a row whose text colour is not checked.
  const TRowCase Cases[] = {
      {"kwota", false, false, TFilterPicture::Clear, TFilterPicture::Condition},
      {"nazwa", true, false, TFilterPicture::Ticked, TFilterPicture::Condition},
      {"data", true, true, TFilterPicture::Ticked, TFilterPicture::Negated},
      {"kontr", false, true, TFilterPicture::Clear, TFilterPicture::Negated},
      {"n1", true, false, TFilterPicture::Ticked, TFilterPicture::Condition},
      {"n2", false, false, TFilterPicture::Clear, TFilterPicture::Condition},
      {"grupa", true, false, TFilterPicture::Nested, TFilterPicture::None},
  };
  for (const TRowCase &C : Cases) {
    TFilterItem *Item = Container.Filters()->FindByName(QLatin1String(C.Name));
    // n1 and n2 are not among the top-level items, so a name not found there is looked up inside
    // the group.
    if (!Item)
      Item = Container.Filters()->FindByName(QStringLiteral("grupa"))->NestedFilters()->FindByName(QLatin1String(C.Name));
    ASSERT_NE(Item, nullptr) << C.Name;
    Item->SetActive(C.Active);
    Item->SetNeg(C.Neg);
  }
  auto F = ShowFrame();
  ASSERT_EQ(F->GL->GetIndicators(), TGridIndicators{ikCheck});
  const int CountCol = F->GL->IndicatorOffset() + 1;
  // Each row's grid row, the last located staying current.
  std::vector<int> Rows;
  for (const TRowCase &C : Cases) {
    ASSERT_TRUE(F->cdsItems->Locate(QStringLiteral("Name"), QString::fromLatin1(C.Name), {})) << C.Name;
    Rows.push_back(F->GL->Row());
  }
  F->GL->repaint();
  const QImage Shot = Grab(F->GL);
  const int Size = F->Images().Height();
  for (size_t I = 0; I < std::size(Cases); ++I) {
    const TRowCase &C = Cases[I];
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(FilterIndicatorPicture(C.Active, C.Name == std::string("grupa")), C.Indicator);
    // The picture sits two pixels from the cell's left edge and is centred in height: a 16 pixel
    // picture in a 20 pixel row starts 2 pixels down. The maximum with 0 covers rows lower than
    // the picture.
    auto Origin = [&](int Col) {
      const TRect R = F->GL->CellBounds(Col, Rows[I]);
      return QPoint(R.Left + 2, R.Top + std::max(0, (R.Height() - Size) / 2));
    };
    EXPECT_EQ(int(PaintedPicture(*F, Shot, Origin(0))), int(C.Indicator));
    const TFilterPicture Count = PaintedPicture(*F, Shot, Origin(CountCol));
    if (C.Count == TFilterPicture::None) {
      // The "[n]" text stands there: neither condition picture.
      EXPECT_NE(int(Count), int(TFilterPicture::Condition));
      EXPECT_NE(int(Count), int(TFilterPicture::Negated));
    } else {
      EXPECT_EQ(int(Count), int(C.Count));
    }
    // Gray text for an inactive row, red for an active negated one (the current row is
    // drawn in the selection's colours).
    if (I + 1 == std::size(Cases) || C.Name == std::string("grupa"))
      continue;
    const TRect L = F->GL->CellBounds(F->GL->IndicatorOffset(), Rows[I]);
    const QRect Label(L.Left, L.Top, L.Width(), L.Height());
    // Both checks work in both directions. "kontr" is inactive and negated, so it must have gray
    // and no red; "data" is active and negated, so it must have red and no gray.
    EXPECT_EQ(CountPixels(Shot, Label, QColor(0x80, 0x80, 0x80)) > 0, !C.Active);
    EXPECT_EQ(CountPixels(Shot, Label, QColor(0xFF, 0x00, 0x00)) > 0, C.Active && C.Neg);
  }
  // Toggled by a key, the row's picture follows.
  ASSERT_TRUE(F->cdsItems->Locate(QStringLiteral("Name"), QStringLiteral("kwota"), {}));
  const int Row = F->GL->Row();
  F->GL->setFocus();
  // "kwota" began neither active nor negated. The picture must change to the negated one although
  // the item stays inactive.
  RealKey(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
  F->GL->repaint();
  const QImage After = Grab(F->GL);
  const TRect R = F->GL->CellBounds(CountCol, Row);
  EXPECT_EQ(int(PaintedPicture(*F, After, QPoint(R.Left + 2, R.Top + std::max(0, (R.Height() - Size) / 2)))),
            int(TFilterPicture::Negated));
  // The title shows the container's title and no picture.
  EXPECT_TRUE(F->PanelFCTitle->pixmap().isNull());
}

TEST_F(FiltersDialog, DateHelpersUnderAFixedClock) {
  // Today is a static function shared by all editors, so the guard below restores it when the test
  // ends.
  auto SavedToday = TFRFiltersFilterItem::Today;
  TFRFiltersFilterItem::Today = [] { return QDate(2025, 5, 17); };
  TScopeExit Restore([&] { TFRFiltersFilterItem::Today = SavedToday; });
  TFilterCollection Owner;
  TFilterItem *Item = Add(&Owner, "data", ftDate);
  TFRFiltersFilterItem E;
  E.SetItem(Item);
  struct TCase {
    std::function<void()> Run;
    QDate First, Last;
    TFilterFlag Flag;
  };
  // The cases run in order on one item and one editor, with the equality cases first. With today
  // at 17 May 2025, month 2 means this year's February, month 6 has not begun yet and means June
  // 2024, and 0 means the whole year.
  const TCase Cases[] = {
      {[&] { E.SetToday(); }, QDate(2025, 5, 17), QDate(2025, 5, 17), ffEqu},
      {[&] { E.SetCurrentMonth(); }, QDate(2025, 5, 1), QDate(2025, 5, 31), ffEqu},
      {[&] { E.SetPreviousMonth(); }, QDate(2025, 4, 1), QDate(2025, 4, 30), ffEqu},
      {[&] { E.SetOtherMonth(2); }, QDate(2025, 2, 1), QDate(2025, 2, 28), ffBetween},
      {[&] { E.SetOtherMonth(6); }, QDate(2024, 6, 1), QDate(2024, 6, 30), ffBetween},
      {[&] { E.SetOtherMonth(0); }, QDate(2025, 1, 1), QDate(2025, 12, 31), ffBetween},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.First.toString(Qt::ISODate).toStdString());
    C.Run();
    const TDateTime First = EncodeDate(C.First.year(), C.First.month(), C.First.day());
    const TDateTime Last = EncodeDate(C.Last.year(), C.Last.month(), C.Last.day());
    // Each helper fills both bounds, even where the operator stays equality, and the date edits
    // must show the same two dates.
    EXPECT_EQ(VarToDateTime(Item->ValueDown()), First);
    EXPECT_EQ(VarToDateTime(Item->ValueUp()), Last);
    EXPECT_EQ(E.E_D1->Date(), First);
    EXPECT_EQ(E.E_D2->Date(), Last);
    EXPECT_EQ(Item->Flag(), C.Flag);
  }
  // The last case left the range operator and the whole year, so the page and the condition are
  // checked against that state.
  EXPECT_EQ(E.PageMode(), TFilterPageMode::DateRange);
  EXPECT_EQ(Item->GetSQLCondition(), QStringLiteral("(data between '2025-01-01' and '2025-12-31')"));
}

TEST_F(FiltersDialog, TheDateEditsOpenOnTodayAndMarkTheWeekend) {
  // A Saturday at noon.
  const TClockFunction SavedClock = SetClock([] { return EncodeDate(2025, 5, 17) + 0.5; });
  // The popup is cast to TJPopupCalendar below, so the factory that creates this kind is installed
  // for the test.
  const TPopupCalendarFactory SavedFactory = SetPopupCalendarFactory(CreatePopupCalendar);
  TScopeExit Restore([&] {
    SetClock(SavedClock);
    SetPopupCalendarFactory(SavedFactory);
  });
  TFilterCollection Owner;
  TFilterItem *Item = Add(&Owner, "data", ftDate);
  Item->SetFlag(ffBetween);
  // Only the upper bound is set. The lower one stays empty, so one edit opens on the clock's day
  // and the other on its own date.
  Item->SetValueUp(Variant::FromDate(EncodeDate(2024, 2, 29)));
  TFRFiltersFilterItem E;
  E.resize(540, 300);
  E.SetItem(Item);
  E.show();
  QApplication::processEvents();
  TDateEdit Plain;
  Plain.show();
  // Day columns (Monday first) drawn in the weekend colour.
  struct TCase {
    TDateEdit *Edit;
    TDateTime Opens;
    std::set<int> RedColumns;
  };
  const TCase Cases[] = {
      {E.E_D1, EncodeDate(2025, 5, 17), {5, 6}}, // empty: today
      {E.E_D2, EncodeDate(2024, 2, 29), {5, 6}}, // the bound's own date
      {&Plain, EncodeDate(2025, 5, 17), {6}},    // another date edit keeps the calendar's Sunday alone
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Edit->objectName().toStdString());
    C.Edit->DropDown();
    auto *Popup = qobject_cast<TJPopupCalendar *>(C.Edit->Popup());
    ASSERT_NE(Popup, nullptr);
    QApplication::processEvents();
    TJCalendar *Calendar = Popup->Calendar();
    // The clock returns noon and the expected date has no time part, so the calendar must drop the
    // time.
    EXPECT_EQ(Calendar->CalendarDate(), C.Opens);
    // The column numbers in the cases hold only for a week starting on Monday: column 5 is then
    // Saturday and 6 is Sunday.
    ASSERT_EQ(Calendar->StartOfWeek(), Mon);
    // A week number column, when shown, pushes the days one column to the right.
    const int WeekCols = Calendar->ShowWeekNo() ? 1 : 0;
    Calendar->repaint();
    const QImage Shot = Grab(Calendar);
    const QColor Weekend = ColorToQColor(Calendar->WeekendColor());
    for (int Day = 0; Day < 7; ++Day) {
      int Red = 0;
      // Only rows 1 to 6 are searched, so colour in the top row cannot pass for a coloured day.
      for (int Row = 1; Row < 7; ++Row) {
        const TRect R = Calendar->CellBounds(WeekCols + Day, Row);
        Red += CountPixels(Shot, QRect(R.Left, R.Top, R.Width(), R.Height()), Weekend);
      }
      // A column without weekend colour must have no such pixel at all, so Plain also proves that
      // its Saturday stays uncoloured.
      EXPECT_EQ(Red > 0, C.RedColumns.count(Day) > 0) << "day column " << Day;
    }
    Popup->CloseUp(false);
  }
  // The day buttons read the same clock.
  E.SetToday();
  EXPECT_EQ(E.E_D1->Date(), EncodeDate(2025, 5, 17));
  EXPECT_EQ(E.E_D2->Date(), EncodeDate(2025, 5, 17));
}

TEST_F(FiltersDialog, TheChoiceDialogOverACallersDataSet) {
  TModalDriver Driver;
  auto Runner = std::shared_ptr<TModalRunner>(&Driver, [](TModalRunner *) {});
  TModalRunnerScope Scope(Runner);
  TFilterItem *K = Container.Filters()->FindByName(QStringLiteral("kontr"));
  // Two values are chosen beforehand, one as a number and one as text, and the dialog must mark
  // both records when it opens.
  K->ValueArrayIN()->AddValue(Variant(2));
  K->ValueArrayIN()->AddValue(Variant(u"4"_qs)); // a text of a number still marks its record
  int Marked = -1;
  QStringList Captions;
  Driver.Script = [&](TForm &Form) {
    auto &D = static_cast<TEChoiceDataSetForFilter &>(Form);
    // Counted before the script selects anything, so the number covers only the rows the dialog
    // marked itself.
    Marked = D.GL->SelectedRows().Count();
    for (int I = 0; I < D.EFilterFlag->count(); ++I)
      Captions << D.EFilterFlag->itemText(I);
    EXPECT_FALSE(D.btHelp()->isVisible());
    // Select K6 besides the marked ones and stand on K7.
    D.DS.DataSet()->Locate(QStringLiteral("id"), Variant(6), {});
    // Key 6 is selected, while key 7 below is merely made current. The expected result 2, 4, 6, 7
    // shows that OK also takes the current record.
    D.GL->SelectedRows().SetCurrentRowSelected(true);
    D.DS.DataSet()->Locate(QStringLiteral("id"), Variant(7), {});
    Click(D.btOK(), QPoint(3, 3));
  };
  EXPECT_EQ(ShowChoiceDataSetForFilter(K, &Lookup.DataSet), mrOk);
  EXPECT_EQ(Marked, 2);
  EXPECT_EQ(Captions, (QStringList{"Pole \"KONTR\" równe jest ustalonej wartości",
                                   "Pole \"KONTR\" jest jednym z wybranych elementów (wybór z listy)"}));
  QStringList Values;
  for (int I = 0; I < K->ValueArrayIN()->Count(); ++I)
    Values << VarToStr(K->ValueArrayIN()->GetValue(I));
  EXPECT_EQ(Values, (QStringList{"2", "4", "6", "7"}));
  EXPECT_EQ(K->ValueDownText(), QStringLiteral("K2,K4,K6,K7"));
  // The caller's data set stays the caller's: open and usable.
  EXPECT_TRUE(Lookup.DataSet.Active());
  EXPECT_EQ(Lookup.DataSet.RecordCount(), 8);

  // Cancel after switching the operator leaves the item as it was.
  Driver.Script = [&](TForm &Form) {
    auto &D = static_cast<TEChoiceDataSetForFilter &>(Form);
    D.EFilterFlag->setCurrentIndex(0);
    // The handler is called directly, so the step does not depend on the combo box reporting an
    // index set by code. Index 0 is the equality entry, as the captions above show.
    D.FlagChanged();
    // The dialog changes the item at once and not on OK, so Cancel has to put back both the
    // operator and the four values.
    EXPECT_EQ(K->Flag(), ffEqu);
    Click(D.btCancel(), QPoint(3, 3));
  };
  EXPECT_EQ(ShowChoiceDataSetForFilter(K, &Lookup.DataSet), mrCancel);
  EXPECT_EQ(K->Flag(), ffIN);
  EXPECT_EQ(K->ValueArrayIN()->Count(), 4);

  // OK in the list mode with nothing selected takes the current record alone;
  // equality takes the record it stands on.
  for (TFilterFlag Flag : {ffIN, ffEqu}) {
    K->SetFlag(Flag);
    // Starts each round without chosen values, so what is found afterwards comes from this dialog
    // alone.
    K->ValueArrayIN()->Clear();
    Driver.Script = [&](TForm &Form) {
      auto &D = static_cast<TEChoiceDataSetForFilter &>(Form);
      D.GL->SelectedRows().Clear();
      D.DS.DataSet()->Locate(QStringLiteral("id"), Variant(3), {});
      Click(D.btOK(), QPoint(3, 3));
    };
    EXPECT_EQ(ShowChoiceDataSetForFilter(K, &Lookup.DataSet), mrOk);
    EXPECT_EQ(VarToStr(K->ValueDown()), QStringLiteral("3"));
    EXPECT_EQ(K->ValueDownText(), QStringLiteral("K3"));
    // Both operators store 3 as the bound. Only the list operator also puts it into the array, so
    // the count is 1 for ffIN and 0 for ffEqu.
    EXPECT_EQ(K->ValueArrayIN()->Count(), Flag == ffIN ? 1 : 0);
  }
}

} // namespace
