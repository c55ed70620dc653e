/*
 * Tests the window for stored pivot states and the about dialog with simulated clicks. The fixture
 * stores three layouts of a cube with two dimensions before it opens the window, so the list
 * begins with A, B and C, and C is current. A choice applies the state to the view, while saving
 * or deleting refills the list and selects the state the view holds as current, if there is one.
 * The about test sends its links to a local handler, so no browser is opened.
 */
#include "cube/grid/xhSavePivot.h"

#include "DialogTestSupport.h"
#include "cube/engine/xhPivotStates.h"
#include "cube/grid/xhAboutForm.h"
#include "platform/gui/Button.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

using namespace DialogTest;

namespace {

TSyntheticCube TwoDims() {
  TSyntheticCube C;
  C.Dims = {{u"region"_qs, 2, dgRow}, {u"year"_qs, 2, dgCol}};
  C.Summaries = {u"amount"_qs};
  C.Rows = 4;
  // The four rows cover each pair of members once: row 2 is region 0 and year 1 with the value 2.
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R % 2;
    M[1] = R / 2;
    V[0] = R;
  };
  return C;
}

class PivotStatesWindowTest : public GuiTest::Fixture {
protected:
  // State A has region in the rows and year in the columns, B has both in the rows, and C has year
  // in the page area.
  PivotStatesWindowTest() {
    F.View->SavePivotState(u"A"_qs);
    F.View->MoveDim(1, dgRow, 1);
    F.View->SavePivotState(u"B"_qs);
    F.View->MoveDim(1, dgPage, 0);
    F.View->SavePivotState(u"C"_qs);
    Codes(F.Grid);
    Host.resize(300, 200);
    Host.show();
    Icons = new TfmIcons(&Host);
    // The callback plays the part of asking for a name; while NextName is empty it saves nothing.
    Icons->ShowFor(F.View, [this] {
      if (!NextName.isEmpty())
        F.View->SavePivotState(NextName);
    });
    QApplication::processEvents();
  }
  // The pointer is null if the window has already been freed, and deleting null does nothing. The
  // window goes first, while the view its callback uses still lives.
  ~PivotStatesWindowTest() override { delete Icons; }
  QStringList Items() {
    QStringList L;
    for (int I = 0; I < Icons->cbPivotStates->count(); ++I)
      L << Icons->cbPivotStates->itemText(I);
    return L;
  }
  void Choose(int Index) {
    // Setting the index in code does not emit activated, so the signal is sent by hand afterwards.
    Icons->cbPivotStates->setCurrentIndex(Index);
    emit Icons->cbPivotStates->activated(Index); // what picking it in the list does
  }
  void Press(QToolButton *B) { GuiTest::Click(B, B->rect().center()); }

  TViewFixture F{TwoDims()};
  QWidget Host;
  QPointer<TfmIcons> Icons;
  QString NextName;
};

TEST_F(PivotStatesWindowTest, AChosenStateIsAppliedAtOnce) {
  EXPECT_EQ(Items(), QStringList({"A", "B", "C"}));
  EXPECT_EQ(Icons->cbPivotStates->currentText(), u"C"_qs);
  EXPECT_EQ(Icons->btSavePivot->toolTip(), u"Save current pivot state"_qs);
  Choose(1);
  EXPECT_EQ(F.View->CurrentPivotStateName(), u"B"_qs);
  EXPECT_EQ(F.View->RowDimensions().Count(), 2);
  EXPECT_EQ(Codes(F.Grid), std::vector<int>{6});
}

TEST_F(PivotStatesWindowTest, DeletingTheCurrentStateLeavesNoSelectionAnotherKeepsTheCurrent) {
  Choose(2); // C current
  F.View->RestorePivotState(u"A"_qs); // applied elsewhere meanwhile: A current, C shown
  // Delete acts on the state shown, C, and not on the current A.
  Press(Icons->btDeletePivot);
  EXPECT_EQ(Items(), QStringList({"A", "B"}));
  EXPECT_EQ(Icons->cbPivotStates->currentText(), u"A"_qs) << "the current state stays selected";
  Press(Icons->btDeletePivot);
  EXPECT_EQ(Items(), QStringList({"B"}));
  // The deleted A was the current state, so nothing is selected, and B does not take its place.
  EXPECT_EQ(Icons->cbPivotStates->currentIndex(), -1);
  EXPECT_EQ(F.View->PivotStates()->Count(), 1);
}

TEST_F(PivotStatesWindowTest, SavingRefillsAndSelectsTheCurrentIgnoringCase) {
  NextName = u"d"_qs;
  Press(Icons->btSavePivot);
  EXPECT_EQ(Items(), QStringList({"A", "B", "C", "d"}));
  EXPECT_EQ(Icons->cbPivotStates->currentText(), u"d"_qs);
  NextName = u"a"_qs; // replaces A, which keeps its name
  Press(Icons->btSavePivot);
  EXPECT_EQ(Items(), QStringList({"A", "B", "C", "d"}));
  // The list keeps the old spelling, so the state saved as "a" has to be found without regard to
  // case.
  EXPECT_EQ(Icons->cbPivotStates->currentText(), u"A"_qs);
}

TEST_F(PivotStatesWindowTest, AClickOutsideClosesAndFreesTheWindow) {
  ASSERT_TRUE(Icons->isVisible());
  // While the drop-down is open the window system hands every press to it, also one outside it.
  const QPoint Outside = Icons->mapFromGlobal(Host.mapToGlobal(QPoint(290, 190)));
  QMouseEvent Press(QEvent::MouseButtonPress, QPointF(Outside), QPointF(Host.mapToGlobal(QPoint(290, 190))),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Icons, &Press);
  EXPECT_FALSE(Icons && Icons->isVisible());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // Deferred deletions wait for the event loop. They are carried out here so that the pointer can
  // be checked at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Icons.isNull());
  EXPECT_EQ(F.View->PivotStates()->Count(), 3);
}

class AboutTest : public GuiTest::Fixture {};

// The browser call reaches a handler object here instead of the desktop.
class TUrlCatcher : public QObject {
  Q_OBJECT
public:
  QStringList Opened;
  bool Busy = true;
public slots:
  // QDesktopServices calls this by name, so it has to stay a slot and match the name given to
  // setUrlHandler.
  void Open(const QUrl &Url) {
    Opened << Url.toString();
    // One call without the busy cursor turns this false for good, so a single check at the end
    // covers all the links.
    Busy = Busy && QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
  }
};

TEST_F(AboutTest, LinksOpenTheProjectsPagesUnderTheBusyCursor) {
  TUrlCatcher Catcher;
  QDesktopServices::setUrlHandler(u"https"_qs, &Catcher, "Open");
  TAboutFRM About;
  RunModal(
      About,
      [&] {
        EXPECT_EQ(About.lblBig->text(), u"Kelmo"_qs);
        EXPECT_EQ(About.lblSmall->text(), u"Analiza danych"_qs);
        for (QLabel *Link : {About.subscribe, About.faq, About.homepage})
          GuiTest::Click(Link, Link->rect().center());
        // The busy cursor must last only as long as the opening of a link.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // This click ends the modal dialog with mrOk, so that ShowAbout returns.
        GuiTest::Click(About.BitBtn1, About.BitBtn1->rect().center());
      },
      [&] { return About.ShowAbout(u"Kelmo"_qs, u"Analiza danych"_qs); });
  // The catcher is a local object, so the handler is removed before it goes out of scope.
  QDesktopServices::unsetUrlHandler(u"https"_qs);
  EXPECT_EQ(About.ModalResult(), mrOk);
  EXPECT_EQ(Catcher.Opened, QStringList({QString::fromLatin1(KelmoLinks::Subscribe), QString::fromLatin1(KelmoLinks::Faq),
                                         QString::fromLatin1(KelmoLinks::HomePage)}));
  EXPECT_TRUE(Catcher.Busy);
}

} // namespace

#include "xhSavePivotTest.moc"
