/*
 * Tests the formula editor by sending clicks and key presses to its widgets and checking the text,
 * colours, error state and returned parser. The fixture joins a form to a small summary view.
 * Tests that don't need the modal loop call Prepare and work on the form directly; the others run
 * Execute, with their steps queued on a zero timer so that they run inside its loop. The last test
 * replaces the fixture's view with a real cube and view, to take the data away while the editor is
 * open.
 */
#include "cube/engine/gui/xhFormulaForm.h"

#include "cube/engine/HeaderTreesTestUtil.h"
#include "cube/engine/SummaryTestView.h"
#include "cube/engine/xhFormula.h"
#include "cube/engine/gui/xhTreeView.h"
#include "platform/gui/Button.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/rtl/FormatSettings.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <functional>

namespace {

class FormulaFormTest : public GuiTest::Fixture {
protected:
  // Two stored and two calculated summaries: Margin is the one being edited, and Other shows how a
  // second calculated summary is treated. Cell 0 holds 100 for sales and 60 for cost, the numbers
  // a parsed formula is evaluated with.
  FormulaFormTest() {
    Sales = View.AddStored("sales", "Sales", 0);
    View.AddStored("cost", "Cost", 1);
    View.AddCalculated("Other", "1");
    Margin = View.AddCalculated("Margin", "\"Sales\" - \"Cost\"");
    View.SetValue(0, "sales", 100);
    View.SetValue(0, "cost", 60);
  }

  // Matches on the parent's text as well as the node's own. A node without a parent counts as
  // having an empty parent text, so QString() as Parent finds top-level nodes. Returns null when
  // nothing matches.
  TTreeNode *NodeByText(const QString &Parent, const QString &Text) {
    for (int I = 0; I < Form.tvSummaries->Items().Count(); ++I) {
      TTreeNode *Node = Form.tvSummaries->Items().Item(I);
      const QString ParentText = Node->Parent() ? Node->Parent()->Text() : QString();
      if (Node->Text() == Text && ParentText == Parent)
        return Node;
    }
    return nullptr;
  }
  // Scrolls first, because the rectangle depends on the scroll position and a click outside the
  // viewport would miss the node.
  TCustomTreeView::TNodeParts PartsOf(TTreeNode *Node) {
    Form.tvSummaries->scrollTo(Form.tvSummaries->IndexOfNode(Node));
    return Form.tvSummaries->NodeParts(*Node, Form.tvSummaries->NodeRect(Node));
  }
  void DoubleClickLabel(TTreeNode *Node) {
    GuiTest::DoubleClick(Form.tvSummaries->viewport(), PartsOf(Node).Label.center());
  }
  // Sends one key press per character, so the form reacts after each one as it does to a user;
  // setPlainText would replace the whole text and move the caret.
  void Type(const QString &Text) {
    for (QChar C : Text)
      GuiTest::PressKey(Form.edFormula, C.unicode(), Qt::NoModifier, QString(C));
  }
  // Reads the colour from the block layout's formats, where the highlighting is kept apart from
  // the document's text. Position counts from the start of the document but ranges count from the
  // start of their block, hence the subtraction. Returns an invalid colour where no range applies.
  QColor ColorAt(int Position) {
    const QTextBlock Block = Form.edFormula->document()->findBlock(Position);
    for (const QTextLayout::FormatRange &Range : Block.layout()->formats())
      if (Position - Block.position() >= Range.start && Position - Block.position() < Range.start + Range.length)
        return Range.format.foreground().color();
    return QColor();
  }
  // Runs Execute with Steps performed inside its modal loop.
  std::unique_ptr<TFormulaParser> ExecuteWith(std::function<void()> Steps) {
    // Must be queued before Execute, which blocks until the form closes. The fallback also ends
    // the loop when a failed ASSERT leaves Steps early.
    QTimer::singleShot(0, &Form, [&] {
      Steps();
      if (Form.isVisible())
        Form.SetModalResult(mrAbort); // a step failed to close the form
    });
    return Form.Execute(&View, Margin);
  }

  // Declared first so that the English settings are in force before the form is built and until
  // after it is destroyed; View likewise outlives Form.
  TFormatSettingsScope Locale{TFormatSettings::English()};
  TTestSummaryView View;
  TSummaryInfo *Sales, *Margin;
  TfmFormula Form;
};

TEST_F(FormulaFormTest, TreeOffersTheOtherStoredSummariesWithTheirFunctions) {
  Form.Prepare(&View, Margin);
  // Sales and Cost only: the calculated Other and Margin are left out.
  EXPECT_EQ(Form.tvSummaries->Items().TopLevelCount(), 2);
  TTreeNode *SalesNode = NodeByText(QString(), "Sales");
  ASSERT_NE(SalesNode, nullptr);
  EXPECT_EQ(SalesNode->Data(), Sales);
  EXPECT_EQ(SalesNode->ImageIndex(), 0);
  ASSERT_EQ(SalesNode->Count(), 16);
  EXPECT_EQ(SalesNode->Item(6)->Text(), "Standard deviation");
  EXPECT_EQ(SalesNode->Item(6)->ImageIndex(), 1);
  // A function node carries the function's number in its data pointer, while a summary node
  // carries the TSummaryInfo itself, so the data can be read only once the node's level is known.
  EXPECT_EQ(SalesNode->Item(6)->Data(), reinterpret_cast<void *>(intptr_t(stStdDev)));
  EXPECT_EQ(NodeByText(QString(), "Other"), nullptr);
  EXPECT_EQ(NodeByText(QString(), "Margin"), nullptr);
  EXPECT_EQ(Form.FormulaText(), "\"Sales\" - \"Cost\"");
  EXPECT_FALSE(Form.HasError());
}

TEST_F(FormulaFormTest, DoubleClickOnALabelInsertsTheReferenceAtTheCaret) {
  Form.Prepare(&View, Margin);
  Form.edFormula->setPlainText("1 + \n");
  Form.show();
  Form.tvSummaries->expandAll();
  QCoreApplication::processEvents();
  QTextCursor Cursor = Form.edFormula->textCursor();
  // Position 4 is after "1 + " and before the line break. The 15 characters inserted there leave
  // the caret at 19, and FormulaText returns the text without the trailing break.
  Cursor.setPosition(4);
  Form.edFormula->setTextCursor(Cursor);

  DoubleClickLabel(NodeByText("Sales", "Count"));
  EXPECT_EQ(Form.FormulaText(), "1 + \"Sales\".\"Count\"");
  EXPECT_EQ(Form.edFormula->textCursor().position(), 19);

  Type(" * ");
  DoubleClickLabel(NodeByText(QString(), "Cost"));
  EXPECT_EQ(Form.FormulaText(), "1 + \"Sales\".\"Count\" * \"Cost\"");

  // The image beside a label is not the label.
  GuiTest::DoubleClick(Form.tvSummaries->viewport(), PartsOf(NodeByText(QString(), "Cost")).Icon.center());
  EXPECT_EQ(Form.FormulaText(), "1 + \"Sales\".\"Count\" * \"Cost\"");
}

TEST_F(FormulaFormTest, TypingRecoloursTheFormula) {
  Form.Prepare(&View, Margin);
  Form.edFormula->clear();
  Form.show();
  Type("sin((\"Sales\"");
  EXPECT_TRUE(Form.HasError());
  EXPECT_EQ(ColorAt(0), QColor(0, 0, 255));       // s of sin
  EXPECT_EQ(ColorAt(3), QColor(255, 0, 0));       // surplus (
  EXPECT_EQ(ColorAt(6), QColor(128, 0, 128));     // inside "Sales"
  Type("))");
  EXPECT_FALSE(Form.HasError());
  EXPECT_EQ(ColorAt(3), QColor(0, 0, 0));
  Type("+\"Nope\"");
  EXPECT_TRUE(Form.HasError());
  // The closed call takes up positions 0 to 13 and the plus is at 14, so 15 is the opening quote
  // of the unknown name.
  EXPECT_EQ(ColorAt(15), QColor(255, 0, 0));

  // A line break does not hide a surplus parenthesis on another line.
  Form.edFormula->setPlainText("(1\n+ 2");
  EXPECT_TRUE(Form.HasError());
  EXPECT_EQ(ColorAt(0), QColor(255, 0, 0));
  QTextCursor Cursor(Form.edFormula->document());
  // setPlainText leaves the caret at the start. The parenthesis typed on the second line must also
  // recolour the first.
  Cursor.movePosition(QTextCursor::End);
  Form.edFormula->setTextCursor(Cursor);
  Type(")");
  EXPECT_FALSE(Form.HasError());
  EXPECT_EQ(ColorAt(0), QColor(0, 0, 0));
}

TEST_F(FormulaFormTest, OkAcceptsOnlyAFormulaThatParses) {
  std::unique_ptr<TFormulaParser> Parser = ExecuteWith([&] {
    EXPECT_EQ(Form.windowTitle(), "Formula editor");
    EXPECT_EQ(Form.lblFormula->text(), "Formula");
    EXPECT_EQ(Form.btnOk->text(), "&OK");
    Form.edFormula->setPlainText("\"Sales\" * * 2");
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
    EXPECT_TRUE(Form.isVisible());
    EXPECT_TRUE(Form.lblError->isVisible());
    EXPECT_EQ(Form.lblError->text(), "Incorrect symbol string");
    // The caret is put at the second asterisk, the symbol that was refused: the quoted name fills
    // 0 to 6 and the first asterisk is at 8.
    EXPECT_EQ(Form.edFormula->textCursor().position(), 10);
    const QImage Shot = GuiTest::SaveScreenshot(&Form, "formula_editor");
    ASSERT_FALSE(Shot.isNull());
    EXPECT_EQ(Shot.size(), Form.size() * Form.devicePixelRatio());
    // The reference is drawn in purple.
    int Purple = 0;
    for (int Y = 0; Y < Shot.height(); ++Y)
      for (int X = 0; X < Shot.width(); ++X) {
        const QColor C = Shot.pixelColor(X, Y);
        // Loose limits around (128, 0, 128) so that smoothed glyph edges count too.
        Purple += C.red() > 90 && C.blue() > 90 && C.green() < 60;
      }
    EXPECT_GT(Purple, 10);

    Form.edFormula->setPlainText("\"Sales\" * 2");
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
  });
  ASSERT_NE(Parser, nullptr);
  EXPECT_EQ(Form.ModalResult(), mrOk);
  double Value = 0;
  // The parser outlives the modal loop and still reads the view: 100 * 2 gives 200.
  ASSERT_TRUE(Parser->Evaluate(TTestSummaryView::Cell(0), Value));
  EXPECT_EQ(Value, 200);
  EXPECT_EQ(Form.FormulaText(), "\"Sales\" * 2");
}

TEST_F(FormulaFormTest, CancelAndEscapeReturnNoParser) {
  EXPECT_EQ(ExecuteWith([&] { GuiTest::Click(Form.btnCancel, Form.btnCancel->rect().center()); }), nullptr);
  EXPECT_EQ(Form.ModalResult(), mrCancel);
  EXPECT_EQ(ExecuteWith([&] { GuiTest::PressKey(&Form, Qt::Key_Escape); }), nullptr);
  EXPECT_EQ(Form.ModalResult(), mrCancel);
  EXPECT_EQ(Margin->Formula(), "\"Sales\" - \"Cost\"");
}

TEST_F(FormulaFormTest, HighlightFormulaColoursAReadOnlyEdit) {
  QTextEdit Edit;
  Edit.setReadOnly(true);
  Edit.setPlainText("\"Sales\" + \"Gone\"");
  bool HasError = false;
  HighlightFormula(&Edit, &View, HasError);
  EXPECT_TRUE(HasError);
  Edit.setPlainText("\"Sales\" + \"Cost\"");
  // The flag is still true from the first call, so this one has to clear it.
  HighlightFormula(&Edit, &View, HasError);
  EXPECT_FALSE(HasError);
  const QTextBlock Block = Edit.document()->firstBlock();
  ASSERT_FALSE(Block.layout()->formats().isEmpty());
  EXPECT_EQ(Block.layout()->formats().first().format.foreground().color(), QColor(128, 0, 128));
}

} // namespace

// Over a real view: the view's cube closed or the view destroyed while the editor is
// open ends it as Cancel at once; typing and a click on OK afterwards do nothing.
TEST(FormulaFormOverAView, EndsAsCancelWhenTheViewsDataGo) {
  GuiTest::App();
  for (const bool DestroyView : {false, true}) {
    SCOPED_TRACE(DestroyView);
    TTinyView F;
    TSummaryInfo *Calc = F.View->SummarySettings()->Add();
    Calc->SetDisplayName(u"twice"_qs);
    Calc->SetFormula(u"\"amount\" * 2"_qs);
    TfmFormula Form;
    // Starts as true so that the test fails if the steps never run.
    bool ShownAfterChange = true;
    QTimer::singleShot(0, [&] {
      GuiTest::PressKey(Form.edFormula, u'1', Qt::NoModifier, u"1"_qs);
      if (DestroyView) {
        delete F.View;
        F.View = nullptr;
      } else {
        F.Cube->SetActive(false);
      }
      // Taken before any further input, so it shows that the change itself closed the form and not
      // the click on OK.
      ShownAfterChange = Form.isVisible();
      GuiTest::PressKey(Form.edFormula, u'2', Qt::NoModifier, u"2"_qs);
      GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
      if (Form.isVisible())
        Form.SetModalResult(mrAbort);
    });
    EXPECT_EQ(Form.Execute(F.View, Calc), nullptr);
    EXPECT_FALSE(ShownAfterChange);
  }
}
