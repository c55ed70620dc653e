/*
 * Checks the helpers for menus, actions, lists, embedded forms, exceptions, host identity and
 * hints, together with the hint box, the deferred timer and the start-up of the controls. Helpers
 * are mostly called on small objects built in the test, with null and out-of-range arguments among
 * the cases. The exception display, the host identity source and the start-up units are shared by
 * the whole process, so a test that replaces or installs them also undoes that before it ends. The
 * hint box and the timer need a running event loop, which the tests pump themselves under a time
 * limit.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/ControlsStartup.h"
#include "framework/controls/F_COMProgress.h"
#include "framework/controls/JDubleCalendar.h"
#include "framework/controls/JGUITools.h"
#include "framework/core/JStartup.h"
#include "platform/data/DataSet.h"
#include "platform/gui/Action.h"
#include "platform/gui/CheckListBox.h"
#include "platform/gui/Panel.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QListWidget>
#include <QThread>

namespace {

class GUIToolsTest : public GuiTest::Fixture {};

// Writes a menu as one flat list so that a whole tree can be compared at once. A submenu follows
// its caption in parentheses, found by recursion, as in "Ostatnie(a.sqb)"; an item without
// children gets none.
QStringList Captions(const TMenuItem *Item) {
  QStringList R;
  for (int I = 0; I < Item->Count(); ++I)
    R << Item->Items(I)->Caption() + (Item->Items(I)->Count() ? QStringLiteral("(%1)").arg(Captions(Item->Items(I)).join(u',')) : QString());
  return R;
}

// Stands in for the system's answer, so the expected text does not depend on the machine that runs
// the test.
class TFakeHost : public THostIdentitySource {
public:
  TFakeHost(bool HasName, std::vector<THostAddress> List) : FHasName(HasName), FList(std::move(List)) {}
  bool HostName(QString &Name) override {
    // The name is filled in even when the result is false. The case with nothing known therefore
    // passes only if the caller goes by the result and not by the text.
    Name = QStringLiteral("stacja-7");
    return FHasName;
  }
  std::vector<THostAddress> Addresses() override { return FList; }

private:
  bool FHasName;
  std::vector<THostAddress> FList;
};

} // namespace

TEST_F(GUIToolsTest, MenuItemsAreMadeAndCopied) {
  TPopupMenu Menu;
  TMenuItem *Root = Menu.Items();
  EXPECT_EQ(NewMenuItem(nullptr, u"x"_qs, 1), nullptr);
  // The new item gets an owner but is not yet in the menu, so the count stays 0. Deleting it early
  // is allowed, as a QObject removes itself from its parent when destroyed.
  TJMenuItem *Loose = NewMenuItem(Root, u"loose"_qs, 7);
  EXPECT_EQ(Loose->parent(), &Menu); // owned by the parent's owner
  EXPECT_EQ(Root->Count(), 0);
  delete Loose;
  TJMenuItem *File = AddMenuItem(Root, u"Plik"_qs, 1);
  AddMenuItem(Root, u"Widok"_qs, 3);
  InsertMenuItem(Root, 1, u"Edycja"_qs, 2);
  EXPECT_EQ(Captions(Root), QStringList({"Plik", "Edycja", "Widok"}));

  // A source menu with a submenu, an action and a bitmap.
  TPopupMenu Source;
  TAction Save;
  Save.SetCaption(u"Zapisz"_qs);
  int Saved = 0;
  Save.OnExecute = [&](TObject *) { ++Saved; };
  TJMenuItem *Open = AddMenuItem(Source.Items(), u"Otwórz"_qs, 10);
  Open->SetHint(u"otwiera"_qs);
  Open->SetHelpContext(55);
  Open->SetImageIndex(4);
  Open->SetRadioItem(true);
  Open->SetChecked(true);
  Open->SetEnabled(false);
  QPixmap Picture(32, 32);
  Picture.fill(Qt::blue);
  Open->SetBitmap(Picture);
  // AddMenuItem returns the item it made, so the inner call supplies the parent of "a.sqb" and
  // makes the submenu.
  AddMenuItem(AddMenuItem(Source.Items(), u"Ostatnie"_qs, 11), u"a.sqb"_qs, 12);
  AddMenuItem(Source.Items(), u"-"_qs, 0)->SetVisible(false);
  // The caption given here gives way to that of the action, which is why the copies are expected
  // to read "Zapisz".
  AddMenuItem(Source.Items(), u"x"_qs, 13)->SetAction(&Save);

  CopyMenuItems(File, Source.Items()); // under Plik, recursively
  EXPECT_EQ(Captions(Root), QStringList({"Plik(Otwórz,Ostatnie(a.sqb),-,Zapisz)", "Edycja", "Widok"}));
  const TMenuItem *Copy = File->Items(0);
  EXPECT_NE(qobject_cast<const TJMenuItem *>(Copy), nullptr);
  EXPECT_EQ(Copy->Hint(), u"otwiera"_qs);
  EXPECT_EQ(Copy->HelpContext(), 55);
  EXPECT_EQ(Copy->ImageIndex(), 4);
  EXPECT_TRUE(Copy->RadioItem() && Copy->Checked());
  EXPECT_FALSE(Copy->Enabled());
  EXPECT_EQ(Copy->Tag(), 10);
  EXPECT_EQ(Copy->Bitmap().size(), QSize(16, 16));
  EXPECT_FALSE(File->Items(2)->Visible());
  EXPECT_EQ(File->Items(1)->Items(0)->Tag(), 12);
  // The copy refers to the same action object, so the click below reaches the handler set on Save.
  EXPECT_EQ(File->Items(3)->Action(), &Save);
  File->Items(3)->Click(); // an item with an action and no handler executes it
  EXPECT_EQ(Saved, 1);

  // The four copies go in right after index 1, at 2 to 5, and push "Widok" to the end. That makes
  // 3 + 4 = 7 items, the count that the two calls with a null argument must leave unchanged.
  CopyMenuItems(Root->Items(1), Source.Items(), TMenuCopyMode::Siblings); // after Edycja, in order
  EXPECT_EQ(Captions(Root), QStringList({"Plik(Otwórz,Ostatnie(a.sqb),-,Zapisz)", "Edycja", "Otwórz", "Ostatnie(a.sqb)",
                                         "-", "Zapisz", "Widok"}));
  CopyMenuItems(nullptr, Source.Items());
  CopyMenuItems(Root->Items(1), nullptr);
  EXPECT_EQ(Root->Count(), 7);
}

TEST_F(GUIToolsTest, ActionPropertiesAreCopied) {
  TCommonDialogAction Source, Dest;
  int Executed = 0, Updated = 0, Accepted = 0;
  Source.SetCaption(u"&Otwórz"_qs);
  Source.SetHint(u"Otwiera plik"_qs);
  Source.SetImageIndex(12);
  Source.SetChecked(true);
  Source.SetEnabled(false);
  Source.SetVisible(false);
  Source.SetShortCut(QKeySequence(u"Ctrl+O"_qs));
  Source.SetTag(5);
  Source.OnExecute = [&](TObject *) { ++Executed; };
  Source.OnUpdate = [&](TObject *) { ++Updated; };
  Source.OnAccept = [&](TObject *) { ++Accepted; };
  CopyActionProps(&Source, &Dest);
  EXPECT_EQ(Dest.Caption(), u"&Otwórz"_qs);
  EXPECT_EQ(Dest.Hint(), u"Otwiera plik"_qs);
  EXPECT_EQ(Dest.toolTip(), u"Otwiera plik"_qs);
  EXPECT_EQ(Dest.ImageIndex(), 12);
  EXPECT_TRUE(Dest.Checked());
  EXPECT_FALSE(Dest.Enabled());
  EXPECT_FALSE(Dest.Visible());
  EXPECT_EQ(Dest.ShortCut(), QKeySequence(u"Ctrl+O"_qs));
  EXPECT_EQ(Dest.Tag(), 5);
  // The disabled state was copied too, so the copy is enabled before its handlers are run.
  Dest.SetEnabled(true);
  EXPECT_TRUE(Dest.Execute());
  EXPECT_TRUE(Dest.Update());
  Dest.OnAccept(&Dest);
  EXPECT_EQ(Executed, 1);
  EXPECT_EQ(Updated, 1);
  EXPECT_EQ(Accepted, 1);
  // Without a source only the handlers go; a plain action takes no accept handler.
  TAction Plain;
  CopyActionProps(&Source, &Plain);
  // A null source clears the execute and update handlers but keeps the other properties, so the
  // caption survives and Execute then has nothing to run and returns false.
  CopyActionProps(nullptr, &Dest);
  EXPECT_FALSE(Dest.OnExecute || Dest.OnUpdate);
  EXPECT_EQ(Dest.Caption(), u"&Otwórz"_qs);
  EXPECT_FALSE(Dest.Execute());
  CopyActionProps(&Source, nullptr);
}

TEST_F(GUIToolsTest, ListsCombosAndControls) {
  QWidget Window;
  QListWidget List(&Window);
  List.addItems({u"a"_qs, u"b"_qs, u"c"_qs});
  TCheckListBox Checks(&Window);
  Checks.Add(u"x"_qs);
  Checks.Add(u"y"_qs);
  QComboBox Combo(&Window);
  QObject One, Two;
  Combo.addItem(u"one"_qs, QVariant::fromValue(&One));
  Combo.addItem(u"two"_qs, QVariant::fromValue(&Two));
  QLineEdit Other(&Window);
  struct {
    QWidget *Control;
    // Index is the row asked for, Result the value returned and Current the row selected
    // afterwards. A refused index keeps the former selection, so the order of the cases matters:
    // index 3 of the list expects row 2 from the case before it.
    int Index, Result, Current;
  } const Cases[] = {
      {&List, 2, 2, 2}, {&List, 3, -1, 2}, {&List, -1, -1, 2}, {&Checks, 1, 1, 1}, {&Checks, 2, -1, 1},
      {&Combo, 1, 1, 1}, {&Combo, 2, -1, 1}, {&Other, 0, -1, -1}, {nullptr, 0, -1, -1},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << (C.Control ? C.Control->metaObject()->className() : "none") << " " << C.Index);
    EXPECT_EQ(SetListItemIndex(C.Control, C.Index), C.Result);
    // For a line edit or a null control both casts give null, so only the returned -1 is checked
    // there.
    if (auto *L = qobject_cast<QListWidget *>(C.Control)) {
      EXPECT_EQ(L->currentRow(), C.Current);
    } else if (auto *Cb = qobject_cast<QComboBox *>(C.Control)) {
      EXPECT_EQ(Cb->currentIndex(), C.Current);
    }
  }
  EXPECT_EQ(SelectComboItemByObject(&Combo, &One), 0);
  EXPECT_EQ(Combo.currentIndex(), 0);
  EXPECT_EQ(SelectComboItemByObject(&Combo, &List), -1);
  EXPECT_EQ(Combo.currentIndex(), 0);

  auto *Inner = new QWidget(&Window);
  auto *Deep = new QLineEdit(Inner);
  // Disabled on its own and two levels down. Qt keeps such a widget disabled when its parent is
  // enabled again, so the check below holds only if the helper reaches the nested children.
  Deep->setEnabled(false);
  SetControlsEnabled(&Window, false);
  EXPECT_FALSE(Other.isEnabled());
  SetControlsEnabled(&Window, true);
  EXPECT_TRUE(Deep->isEnabled()); // enabled itself, not only through its parents
}

TEST_F(GUIToolsTest, AFormEmbeddedInAPanel) {
  TPanel Panel;
  Panel.SetBevelOuter(bvNone);
  Panel.SetBorderWidth(5);
  Panel.resize(300, 200);
  // Made on the heap because the panel becomes its parent and deletes it; a form on the stack
  // would be destroyed twice.
  auto *Docked = new QDialog;
  EmbedFormInPanel(&Panel, Docked, alClient, true);
  EXPECT_EQ(Docked->parentWidget(), &Panel);
  EXPECT_FALSE(Docked->isWindow());
  // Asked relative to the panel, since the panel itself is not shown and isVisible would be false
  // in any case.
  EXPECT_TRUE(Docked->isVisibleTo(&Panel));
  // The border of 5 is taken from every side: 300 - 10 = 290 wide and 200 - 10 = 190 high,
  // starting at (5, 5).
  EXPECT_EQ(Docked->geometry(), QRect(5, 5, 290, 190));
  auto *Placed = new QDialog;
  Placed->move(10, 20);
  EmbedFormInPanel(&Panel, Placed, alNone, false);
  EXPECT_EQ(Placed->pos(), QPoint(15, 25)); // moved by the panel's client origin
  EXPECT_FALSE(Placed->isVisibleTo(&Panel));
}

TEST_F(GUIToolsTest, ExceptionsGoToTheApplicationsDisplay) {
  QStringList Shown;
  // The handler holds a reference to the local list, so the former one must be put back before the
  // test returns; a later exception would otherwise write to a list that is gone.
  const TExceptionHandler Former = SetApplicationExceptionHandler([&](const std::exception &E) { Shown << QString::fromUtf8(E.what()); });
  ShowException(Exception(u"Błąd zapisu"_qs));
  // Leaves no entry in the list: EAbort ends an operation silently, so two texts are expected from
  // three exceptions.
  ShowException(EAbort());
  try {
    throw EConvertError(u"zła liczba"_qs);
  } catch (...) {
    // Takes the exception being handled at that moment, so the call has to stand inside the catch
    // block.
    ShowCurrentException();
  }
  SetApplicationExceptionHandler(Former);
  EXPECT_EQ(Shown, QStringList({u"Błąd zapisu"_qs, u"zła liczba"_qs}));
}

// The first usable address in list order wins. The third entry of the first case is not flagged as
// loopback and is still passed over.
TEST_F(GUIToolsTest, HostIdentity) {
  struct {
    const char *Name;
    bool HasName;
    std::vector<THostAddress> Addresses;
    QString Text;
  } const Cases[] = {
      {"the first address that is no loopback",
       true,
       {{u"127.0.0.1"_qs, true, true}, {u"fe80::1"_qs, false, false}, {u"127.0.1.1"_qs, true, false},
        {u"192.168.5.20"_qs, true, false}, {u"10.0.0.1"_qs, true, false}},
       u"IP: [192.168.5.20], alias:\"stacja-7\""_qs},
      {"loopback only", true, {{u"127.0.0.1"_qs, true, true}}, u"IP: [nieznany], alias:\"stacja-7\""_qs},
      {"nothing known", false, {}, u"IP: [nieznany], alias:\"nieznany\""_qs},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The source changes hands as a unique pointer: the call takes the new one and returns the
    // former, which goes back at the end of each round. The checks after the loop thus ask the
    // real system.
    auto Former = SetHostIdentitySource(std::make_unique<TFakeHost>(C.HasName, C.Addresses));
    EXPECT_EQ(GetLocalHostText(), C.Text);
    SetHostIdentitySource(std::move(Former));
  }
  // The system's answer: a name and an address or "nieznany", never empty.
  EXPECT_FALSE(GetLocalHostName().isEmpty());
  EXPECT_FALSE(GetLocalIPAddress().isEmpty());
  EXPECT_FALSE(GetLocalIPAddress().startsWith(u"127."_qs));
}

// A hint is moved and keeps its size. At the bottom right corner it passes the edges by 176 and
// 22, so it shifts left to 824 and up to 728. When it is larger than the screen, the left or top
// edge wins: a height of 1000 starts at 0 and runs past the bottom.
TEST_F(GUIToolsTest, HintsStayOnTheScreen) {
  const TRect Screen{0, 0, 1024, 768};
  struct {
    const char *Name;
    TRect Hint, Placed;
  } const Cases[] = {
      {"inside", {100, 100, 300, 140}, {100, 100, 300, 140}},
      {"at the bottom right corner", {1000, 750, 1200, 790}, {824, 728, 1024, 768}},
      {"past the right edge only", {900, 10, 1100, 50}, {824, 10, 1024, 50}},
      {"taller than the screen", {50, 300, 250, 1300}, {50, 0, 250, 1000}},
      {"wider than the screen", {500, 10, 1700, 50}, {0, 10, 1200, 50}},
      {"above and left", {-30, -20, 70, 20}, {0, 0, 100, 40}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(KeepHintOnScreen(C.Hint, Screen), C.Placed);
  }
  // A hint box shows the text, then hides itself.
  THintBox Box;
  Box.SetHideTimeout(30);
  int Painted = 0;
  Box.OnAfterPaint = [&](TObject *) { ++Painted; };
  Box.ActivateHint({5, 5, 150, 40}, u"Wskazówka"_qs);
  EXPECT_TRUE(Box.Showing());
  EXPECT_TRUE(Box.isVisible());
  EXPECT_TRUE(Box.AutoHide());
  // Grabbing paints the box at once, without waiting for the event loop, so the paint count can be
  // checked on the next line.
  const QImage Image = Box.grab().toImage();
  EXPECT_GT(Painted, 0);
  EXPECT_GT(CountNear(Image, Image.rect(), ColorToQColor(clInfoText), 60), 0);
  QElapsedTimer Wait;
  Wait.start();
  // The limit of two seconds is far above the 30 ms timeout. A box that stays open ends the loop
  // and fails the check after it instead of hanging the test.
  while (Box.isVisible() && Wait.elapsed() < 2000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(Box.isVisible());
  EXPECT_FALSE(Box.Showing());
  EXPECT_FALSE(Box.AutoHide());
}

TEST_F(GUIToolsTest, ACtrlTimerWaitsForBusyHandlers) {
  TCtrlTimer Timer;
  Timer.SetInterval(5);
  QStringList Order;
  bool InHandler = false;
  int Ticks = 0;
  Timer.OnTimer = [&](TObject *Sender) {
    EXPECT_EQ(Sender, &Timer);
    EXPECT_FALSE(InHandler); // never in the middle of another event
    ++Ticks;
    Order << u"timer"_qs;
  };
  // A busy handler: each step works 20 ms, long past the interval, and queues the next.
  QObject Worker;
  int Steps = 0;
  // Each step queues the next through the event loop until three have run. The queued copies refer
  // to the local variables, Step included, so these must outlive the queue.
  std::function<void()> Step = [&] {
    InHandler = true;
    QThread::msleep(20);
    Order << QStringLiteral("step %1").arg(++Steps);
    InHandler = false;
    if (Steps < 3)
      QMetaObject::invokeMethod(&Worker, Step, Qt::QueuedConnection);
  };
  QMetaObject::invokeMethod(&Worker, Step, Qt::QueuedConnection);
  QElapsedTimer Wait;
  Wait.start();
  while ((Steps < 3 || Ticks == 0) && Wait.elapsed() < 3000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(Steps, 3);
  EXPECT_GE(Ticks, 1);
  // Ticks during a busy stretch run once, after it.
  EXPECT_LE(Order.count(u"timer"_qs), Ticks);
  Timer.SetEnabled(false);
  const int Before = Ticks;
  // Sleeps for four intervals and then handles the events, so a timeout left over from before the
  // switch-off would show up as another tick.
  QThread::msleep(20);
  QApplication::processEvents();
  EXPECT_EQ(Ticks, Before);
  EXPECT_FALSE(Timer.Pending());
}

TEST_F(GUIToolsTest, StartUpInstallsThePopupAndTheGlyphs) {
  InstallControlsStartupUnits();
  InitializeUnits();
  QWidget Owner;
  // An assertion that stops the test, because the next line calls the factory and an empty one
  // would throw.
  ASSERT_TRUE(PopupCalendarFactory());
  // The factory hands over a plain pointer, which is owned here. Popup is declared after Owner and
  // so is destroyed before it.
  std::unique_ptr<TPopupWindow> Popup(PopupCalendarFactory()(&Owner));
  EXPECT_NE(dynamic_cast<TJPopupCalendar *>(Popup.get()), nullptr);
  EXPECT_EQ(GlyphSet(TGlyphSet::Check).Count(), 3);
  // Opened so that the finalizing step has a window to close; the null pointer checked below would
  // otherwise hold from the start.
  OpenProgressWindow();
  FinalizeUnits();
  EXPECT_FALSE(PopupCalendarFactory());
  EXPECT_EQ(ProgressWindow(), nullptr);
  ClearStartupSlot(u"UIServices"_qs);
}
