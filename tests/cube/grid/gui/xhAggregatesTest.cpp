/*
 * These tests check the currency masks offered for a format setting and drive the summary settings
 * dialog with real clicks, drags and keys. The fixture holds a view over a small cube and one
 * form; Run opens the form modally and performs the test's steps while it is open. Inside the
 * steps the tests look at the form's controls and its EditSettings; after Run they look at Live,
 * the view's own settings. The gap between the two is what most matters here: edits reach the view
 * when OK is clicked, and not when the dialog ends another way.
 */
#include "cube/grid/xhAggregates.h"

#include "DialogTestSupport.h"
#include "cube/engine/xhFunctionDefs.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/engine/gui/xhTreeView.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckListBox.h"
#include "platform/gui/PageControl.h"
#include "platform/rtl/FormatSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

using namespace DialogTest;

namespace {

// CurrencyFormat chooses the place of the currency sign: 0 before the number, 1 after it, 2 and 3
// the same with a space between. Only the fourth and fifth choices depend on it; the other five
// stay fixed in each case.
TEST(FormatMasks, CurrencyMasksFollowTheCurrencyFormat) {
  struct Case {
    int Format;
    const char16_t *WithDecimals, *Whole;
  } Cases[] = {{0, u"zł#,##0.00", u"zł#,##0"},
               {1, u"#,##0.00zł", u"#,##0zł"},
               {2, u"zł #,##0.00", u"zł #,##0"},
               {3, u"#,##0.00 zł", u"#,##0 zł"}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Format);
    TFormatSettings S = TFormatSettings::Polish();
    S.CurrencyFormat = C.Format;
    // Declared inside the loop, so the scope ends with each pass, before the next format is put in
    // place.
    TFormatSettingsScope Scope(S);
    EXPECT_EQ(FormatMaskChoices(u"0.00"_qs),
              QStringList({u"0.00"_qs, u"#,##0.00"_qs, u"#,##0"_qs, QString::fromUtf16(C.WithDecimals),
                           QString::fromUtf16(C.Whole), u"#,##0 kg"_qs, u"#,##0 ft"_qs}));
  }
}

// Two source rows, one for each region, with 1.0 in each of the four summaries. The 4 in the fill
// must match the number of names in Summaries.
TSyntheticCube FourSummaries() {
  TSyntheticCube C;
  C.Dims = {{u"region"_qs, 2, dgRow}};
  C.Summaries = {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
  C.Rows = 2;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R;
    std::fill(V, V + 4, 1.0);
  };
  return C;
}

// The settings as text: names, formulas, and per variant its visibility and mask.
QString SettingsDump(TSummarySettings &S) {
  // Each summary gives one line, in list order, so comparing two dumps also catches a changed
  // order.
  QString T;
  for (int I = 0; I < S.Count(); ++I) {
    TSummaryInfo *Info = S.Items(I);
    T += Info->DisplayName() + u'=' + Info->Formula() + u' ' + Info->DefaultFormat() + u':';
    // A calculated summary has a single function, at index 0, so the others are not asked for.
    const int Functions = Info->IsCalculated() ? 1 : TSummaryInfo::FunctionTypeCount;
    for (int F = 0; F < Functions; ++F)
      for (int J = 0; J < TFunctionInfo::SubFunctionTypeCount; ++J) {
        TSubFunctionInfo *Sub = Info->GetFunctionInfo(TFunction(F))->SubFunction(TSubFunction(J));
        // Visibility is written as 1 or 0 directly before the mask: a visible variant with the
        // mask #,##0 adds "1#,##0,".
        T += QString::number(Sub->Visible()) + Sub->FormatString() + u',';
      }
    T += u'\n';
  }
  return T;
}

class AggregatesTest : public GuiTest::Fixture {
protected:
  AggregatesTest() {
    Codes(F.Grid);
    Form.resize(640, 480);
  }
  TSummarySettings &Live() { return *F.View->SummarySettings(); }
  // Returns what Execute returned, which the tests expect to be true after OK and false after
  // cancelling. Result is captured because the inner lambda has to hand the modal result to
  // RunModal. A test may call Run several times on the same Form, so Execute must load the view's
  // settings anew each time. Page names the page to open on.
  bool Run(const std::function<void()> &Steps, const QString &Page = QString()) {
    bool Result = false;
    RunModal(Form, Steps, [&] {
      Result = Form.Execute(F.View, Page);
      return Form.ModalResult();
    });
    return Result;
  }
  // Looks the node up by its present position, so after a drag the same index may give another
  // summary.
  TTreeNode *Top(int I) { return Form.tv->Items().TopLevelItem(I); }
  QStringList TreeNames() {
    QStringList N;
    for (int I = 0; I < Form.tv->Items().TopLevelCount(); ++I)
      N << Top(I)->Text();
    return N;
  }
  static QStringList Names(TSummarySettings &S) {
    QStringList N;
    for (int I = 0; I < S.Count(); ++I)
      N << S.Items(I)->DisplayName();
    return N;
  }
  // Answers the next input box with Text (or cancels it when Text is null).
  static void AnswerInputBox(const QString &Text) {
    // Call this before pressing the button that opens the box: the press does not return until the
    // box closes, and the timer fires inside the box's own event loop. Text is captured by value
    // because this function has returned by then.
    QTimer::singleShot(0, [Text] {
      auto *Box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
      // A failed ASSERT leaves only this lambda; the calling test goes on.
      ASSERT_TRUE(Box);
      EXPECT_EQ(Box->windowTitle(), u"Add new calculated summary"_qs);
      EXPECT_EQ(Box->labelText(), u"New summary name:"_qs);
      EXPECT_EQ(Box->textValue(), u"Unnamed"_qs);
      // Null, not empty, is the sign to cancel; an empty text is entered and confirmed like any
      // other answer.
      if (Text.isNull()) {
        GuiTest::PressKey(Box, Qt::Key_Escape);
        return;
      }
      Box->setTextValue(Text);
      QPushButton *Ok = Box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
      GuiTest::Click(Ok, Ok->rect().center());
    });
  }
  void Press(QToolButton *B) { GuiTest::Click(B, B->rect().center()); }

  // The form is declared after the view fixture, so it is built later and destroyed first, while
  // the view it was run on still exists.
  TViewFixture F{FourSummaries()};
  TfmAggregates Form;
};

// Dropping a on c gives b a c d, since the dragged summary lands before its target. Dropping d on
// b, now first, gives d b a c. The third drag ends on a function node and changes nothing.
TEST_F(AggregatesTest, ReorderingByDragMovesTheSummaryBeforeTheTarget) {
  EXPECT_TRUE(Run([&] {
    DragOnto(Form.tv, Top(0), Form.tv, Top(2));
    EXPECT_EQ(TreeNames(), QStringList({"b", "a", "c", "d"}));
    EXPECT_EQ(Names(*Form.EditSettings()), QStringList({"b", "a", "c", "d"}));
    DragOnto(Form.tv, Top(3), Form.tv, Top(0));
    EXPECT_EQ(TreeNames(), QStringList({"d", "b", "a", "c"}));
    Form.tv->collapseAll();
    DragOnto(Form.tv, Top(1), Form.tv, Top(2)->Item(0));
    EXPECT_EQ(TreeNames(), QStringList({"d", "b", "a", "c"})) << "a function node is no target";
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
  }));
  EXPECT_EQ(Names(Live()), QStringList({"d", "b", "a", "c"}));
  // Two moves confirmed by one OK give a single code, not one per move.
  EXPECT_EQ(Codes(F.Grid).size(), 1u);
}

// Each way of ending follows the same edits to order, visibility and format. The texts to compare
// with are taken once before the loop, so a change that slipped through in one pass would also
// fail the later ones.
TEST_F(AggregatesTest, CancelEscapeAndClosingApplyNothing) {
  const QString Before = SettingsDump(Live());
  const QString Saved = Dump(*F.View);
  const std::function<void()> Ends[] = {
      [&] { GuiTest::Click(Form.btnCancel, Form.btnCancel->rect().center()); },
      [&] { GuiTest::PressKey(Form.tv, Qt::Key_Escape); },
      [&] { Form.close(); },
  };
  for (const auto &End : Ends) {
    EXPECT_FALSE(Run([&] {
      DragOnto(Form.tv, Top(0), Form.tv, Top(2));
      Press(Form.tbSelectAllSum);
      Form.cbFormat1->setCurrentIndex(2);
      End();
    }));
    EXPECT_EQ(SettingsDump(Live()), Before);
    EXPECT_EQ(Dump(*F.View), Saved);
    EXPECT_TRUE(Codes(F.Grid).empty());
  }
}

TEST_F(AggregatesTest, FormatsAndTheirExampleWithPolishSeparators) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  EXPECT_TRUE(Run([&] {
    // The tree has three levels: summary, function, variant. Top(1) is b, its first child the sum,
    // and that node's first child the plain value.
    TTreeNode *Sum = Top(1)->GetFirstChild();
    ClickNode(Form.tv, Sum->GetFirstChild()); // b, Sum, plain value
    EXPECT_TRUE(Form.pnFormat->isVisibleTo(&Form));
    EXPECT_FALSE(Form.tbRemoveSummary->isEnabled());
    EXPECT_EQ(Form.cbFormat->itemText(3), u"#,##0.00 zł"_qs);
    EXPECT_EQ(Form.cbFormat->itemText(4), u"#,##0 zł"_qs);
    // Index 1 is #,##0.00, which groups the digits with no-break spaces and uses a decimal comma.
    Form.cbFormat->setCurrentIndex(1);
    EXPECT_EQ(Form.lbExample->text(), QStringLiteral("1\u00a0234\u00a0567,09"));
    // The new mask has no grouping and one decimal, so the sample 1234567.09 is rounded up to
    // 1234567,1.
    Form.cbFormat->setEditText(u"0.0"_qs);
    EXPECT_EQ(Form.lbExample->text(), u"1234567,1"_qs);
    ClickNode(Form.tv, Top(0));
    EXPECT_TRUE(Form.pnSummary->isVisibleTo(&Form));
    EXPECT_FALSE(Form.FormulaPanel->isVisibleTo(&Form));
    Form.cbFormat1->setCurrentIndex(2);
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
  }));
  // The mask set on the variant lands on b's sum alone, while the one chosen on the summary's page
  // becomes a's default format.
  EXPECT_EQ(Live().Items(1)->FunctionSum()->SubFunctionValue()->FormatString(), u"0.0"_qs);
  EXPECT_EQ(Live().Items(0)->DefaultFormat(), u"#,##0"_qs);
}

// A summary's mask typed into its box reaches its variants at OK (issue 65, item 6).
TEST_F(AggregatesTest, ATypedSummaryMaskReachesItsValuesAtOk) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  EXPECT_TRUE(Run([&] {
    ClickNode(Form.tv, Top(0));
    QLineEdit *Edit = Form.cbFormat1->lineEdit();
    ASSERT_TRUE(Edit);
    // With the old mask selected, the first typed character replaces it and the rest are appended.
    // Typing key by key, rather than setting the text, sends the edit through the box's normal
    // input path.
    Edit->setFocus();
    Edit->selectAll();
    for (const QChar C : u"#,##0.00"_qs)
      GuiTest::PressKey(Edit, 0, Qt::NoModifier, QString(C));
    EXPECT_EQ(Form.lbExample1->text(), QStringLiteral("1\u00a0234\u00a0567,09"));
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
  }));
  TSummaryInfo *A = Live().Items(0);
  EXPECT_EQ(A->DefaultFormat(), u"#,##0.00"_qs);
  EXPECT_EQ(A->FunctionSum()->SubFunctionValue()->FormatString(), u"#,##0.00"_qs);
  EXPECT_EQ(A->FunctionMax()->SubFunctionValue()->FormatString(), u"#,##0.00"_qs);
  // The count keeps its own mask 0 although sum and max took the new one, and summary b is
  // untouched.
  EXPECT_EQ(A->FunctionCount()->SubFunctionValue()->FormatString(), u"0"_qs);
  EXPECT_EQ(Live().Items(1)->FunctionSum()->SubFunctionValue()->FormatString(), u"0.00"_qs);
}

TEST_F(AggregatesTest, FormatMaskBoxesShowTheirWholeTextsInAnyFontAndSize) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  // 0 keeps the form's own font; 16 is set on the same form and so must come last.
  for (const int Points : {0, 16}) {
    SCOPED_TRACE(Points);
    if (Points > 0) {
      QFont Large = Form.font();
      Large.setPointSize(Points);
      Form.setFont(Large);
    }
    Form.resize(200, 150); // the layout's minimum decides
    Run([&] {
      ClickNode(Form.tv, Top(0));
      ASSERT_TRUE(Form.cbFormat1->isVisible());
      // The helper lists the items whose text is cut off, so an empty list means that the whole
      // texts fit. The summary's box and the variant's box are checked in turn.
      EXPECT_EQ(ClippedComboItems(Form.cbFormat1), QStringList());
      ClickNode(Form.tv, Top(1)->GetFirstChild()->GetFirstChild());
      ASSERT_TRUE(Form.cbFormat->isVisible());
      EXPECT_EQ(ClippedComboItems(Form.cbFormat), QStringList());
    });
  }
}

// Cancelling, or confirming the suggested name unchanged, adds nothing. The expected number of top
// nodes therefore runs 4, 4, 5, 6 over the four cases.
TEST_F(AggregatesTest, CalculatedSummariesAreAddedByNameAndRemoved) {
  struct Case {
    QString Answer; // null: the box is cancelled
    bool Added;
  } Cases[] = {{QString(), false}, {u"Unnamed"_qs, false}, {u""_qs, true}, {u"Margin"_qs, true}};
  EXPECT_TRUE(Run([&] {
    int Count = 4;
    for (const Case &C : Cases) {
      SCOPED_TRACE(C.Answer.toStdString());
      AnswerInputBox(C.Answer);
      Press(Form.tbAddSummary);
      Count += C.Added ? 1 : 0;
      // ASSERT, because the lookups of Top(5) and Top(4) below need these nodes to exist.
      ASSERT_EQ(Form.tv->Items().TopLevelCount(), Count);
    }
    TTreeNode *Margin = Top(5);
    EXPECT_EQ(Margin->Text(), u"Margin"_qs);
    EXPECT_EQ(Margin->ImageIndex(), 2);
    ASSERT_EQ(Margin->Count(), 1) << "only the sum";
    EXPECT_EQ(static_cast<TxhTreeNode *>(Margin)->CheckState, cbChecked);
    // No node has been clicked since the last addition, so the enabled button and the visible
    // formula panel belong to the newly added summary.
    EXPECT_TRUE(Form.tbRemoveSummary->isEnabled());
    EXPECT_TRUE(Form.FormulaPanel->isVisibleTo(&Form));
    // Index 4 is the first summary added, the one with the empty name. Removing it leaves Margin
    // as the fifth, which is why Live().Items(4) is Margin below.
    ClickNode(Form.tv, Top(4));
    Press(Form.tbRemoveSummary);
    EXPECT_EQ(Form.tv->Items().TopLevelCount(), 5);
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
  }));
  EXPECT_EQ(Names(Live()), QStringList({"a", "b", "c", "d", "Margin"}));
  EXPECT_TRUE(Live().Items(4)->IsCalculated());
  EXPECT_EQ(Live().Items(4)->Formula(), u"0"_qs);
  EXPECT_TRUE(Live().Items(4)->Visible());
}

// Everything is unticked first, so that ticking one function shows how a check spreads: up to its
// summary and down to its variant, but not to the sum beside it or to the other summaries.
TEST_F(AggregatesTest, ChecksShowAndHideItems) {
  EXPECT_TRUE(Run([&] {
    Press(Form.tbSelectNoneSum);
    EXPECT_FALSE(Form.EditSettings()->Items(0)->Visible());
    TTreeNode *Count = Top(0)->Item(1);
    // The click goes to the viewport, because that is the widget of a Qt item view that receives
    // the mouse events.
    GuiTest::Click(Form.tv->viewport(), CheckPoint(Form.tv, Count));
    EXPECT_TRUE(Form.EditSettings()->Items(0)->FunctionCount()->SubFunctionValue()->Visible());
    EXPECT_EQ(static_cast<TxhTreeNode *>(Top(0))->CheckState, cbChecked) << "the summary follows its item";
    EXPECT_EQ(static_cast<TxhTreeNode *>(Count->GetFirstChild())->CheckState, cbChecked);
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
  }));
  EXPECT_TRUE(Live().Items(0)->FunctionCount()->Visible());
  EXPECT_FALSE(Live().Items(0)->FunctionSum()->Visible());
  EXPECT_FALSE(Live().Items(1)->Visible());
}

// Outside the design state the requested page is ignored, the tabs are hidden and the function
// list is empty. In the design state the list starts with 11 definitions, and the two added ones
// take indexes 11 and 12.
TEST_F(AggregatesTest, FunctionPagesExistOnlyInDesignStateAndDeleteOnlyTheLastOwnDefinition) {
  Run([&] {
    EXPECT_FALSE(Form.PC->Tabs()->isVisible());
    EXPECT_EQ(Form.PC->ActivePage(), Form.tsSumSettings);
    EXPECT_EQ(Form.cbFunctions->Count(), 0);
    Form.close();
  }, u"fun"_qs);
  F.Grid.SetDesigning(true);
  Run([&] {
    EXPECT_TRUE(Form.PC->Tabs()->isVisible());
    EXPECT_EQ(Form.PC->ActivePage(), Form.tsFunSettings);
    ASSERT_EQ(Form.cbFunctions->Count(), 11);
    Press(Form.tbAddFunction);
    Press(Form.tbAddFunction);
    EXPECT_EQ(Form.cbFunctions->Count(), 13);
    EXPECT_EQ(Form.lbFunEnumName->text(), u"stCustom2"_qs);
    EXPECT_TRUE(Form.tbFuncDelete->isEnabled());
    Form.cbFunctions->SetItemIndex(11);
    // Setting the index alone is not relied on; the click selects the item as a user would, and
    // the name label is then checked.
    GuiTest::Click(Form.cbFunctions->viewport(), Form.cbFunctions->visualItemRect(Form.cbFunctions->item(11)).center());
    EXPECT_EQ(Form.lbFunEnumName->text(), u"stCustom1"_qs);
    EXPECT_FALSE(Form.tbFuncDelete->isEnabled()) << "a middle definition would move the others' names";
    Form.cbFunctions->SetItemIndex(12);
    GuiTest::Click(Form.cbFunctions->viewport(), Form.cbFunctions->visualItemRect(Form.cbFunctions->item(12)).center());
    // Index 12 is the last definition, so it may go, which leaves 11 + 1 = 12.
    Press(Form.tbFuncDelete);
    EXPECT_EQ(Form.cbFunctions->Count(), 12);
    GuiTest::Click(Form.cbFunctions->viewport(), Form.cbFunctions->CheckBoxRect(1).center());
    EXPECT_FALSE(Form.EditFunctionDefs()->Items(1)->UserAllowed());
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
  }, u"fun"_qs);
  // Both the remaining added definition and the cleared check of definition 1 have reached the
  // view after OK.
  EXPECT_EQ(F.View->FunctionDefs()->Count(), 12);
  EXPECT_FALSE(F.View->FunctionDefs()->Items(1)->UserAllowed());
}

} // namespace
