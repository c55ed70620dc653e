/*
 * Tests of the dialog that edits a view's dimension map: a tree of row, column and page dimensions
 * beside the properties of the selected one. Each modal test passes its steps to RunModal, which
 * runs them while Execute is open, then compares the result, the change codes the grid received
 * and a text dump of the view. The dialog collects moves and property edits and hands them to the
 * view on OK, while the members dialog opened from it applies its own OK at once. Reading the
 * codes also empties them, so setup steps read and drop theirs.
 */
#include "cube/grid/xhDimMapForm.h"
#include "cube/grid/xhDimValuesForm.h"

#include "DialogTestSupport.h"
#include "cube/engine/gui/xhTreeView.h"
#include "platform/gui/Button.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>

using namespace DialogTest;

namespace {

// region (rows, with a name attribute), product (columns), year and band (page);
// band is range-based over the amount: 6 values in 2 ranges.
TSyntheticCube MapCube() {
  // The positions in this list are the numbers the tests use: 0 region, 1 product, 2 year, 3 band.
  TSyntheticCube C;
  C.Dims = {{u"region"_qs, 3, dgRow, {}, dsDatabase, {u"North"_qs, u"South"_qs, u"West"_qs}},
            {u"product"_qs, 2, dgCol},
            {u"year"_qs, 2, dgPage},
            {u"band"_qs, 1, dgPage}};
  C.Summaries = {u"amount"_qs};
  C.Rows = 6;
  // Row 4, for example, is region 1 (South), product 0, year 1 with amount 40. Band gets member 0
  // throughout, since its real members are built from ranges afterwards.
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R % 3;
    M[1] = R % 2;
    M[2] = R / 3;
    M[3] = 0;
    V[0] = R * 10;
  };
  return C;
}

class DimMapTest : public GuiTest::Fixture {
protected:
  // Turns band into a range dimension by hand. The count, the values and their rows must be in
  // place before BuildRangeMembers divides them, and the view is told after that.
  DimMapTest() {
    TDimension *Band = F.Cube->Dimensions()->Items(3);
    Band->RangeBased = true;
    Band->RangeMemberCount = 2;
    Band->RangeValues = std::make_unique<TDoubleArray>();
    Band->RangeRows = std::make_unique<TIntegerArray>();
    for (int32_t R = 0; R < 6; ++R) {
      // The same values as the amounts, 0 to 50 in steps of 10, each paired with its own row.
      Band->RangeValues->Add(R * 10);
      Band->RangeRows->Add(R);
    }
    F.Cube->BuildRangeMembers(3);
    F.Cube->NotifyDataChanged();
    // Drops the codes caused by this preparation, so that a test sees those of its own steps.
    Codes(F.Grid);
    Form.resize(600, 420);
  }

  // Execute blocks until the dialog closes, so the steps have to run from inside its loop; the
  // result is the one Execute ended with.
  TModalResult Run(const std::function<void()> &Steps) {
    return RunModal(Form, Steps, [&] { return Form.Execute(F.View); });
  }
  // Looks the node up by its label on each call, so after a rename it is found under the new text.
  TTreeNode *Node(const QString &Text) { return Find(Form.tvDimMap, Text); }

  // Declared before the form, so the form is destroyed first, while the view it was given still
  // exists.
  TViewFixture F{MapCube()};
  TfmDimMap Form;
};

TEST_F(DimMapTest, TreeShowsTheThreeAreasWithTheirDimensions) {
  Form.Prepare(F.View);
  ASSERT_EQ(Form.tvDimMap->Items().TopLevelCount(), 3);
  const QString Expected[3][3] = {{u"Row dimensions"_qs, u"region"_qs}, {u"Column dimensions"_qs, u"product"_qs},
                                  {u"Page dimensions"_qs, u"year"_qs, u"band"_qs}};
  for (int Area = 0; Area < 3; ++Area) {
    TTreeNode *Root = Form.tvDimMap->Items().TopLevelItem(Area);
    EXPECT_EQ(Root->Text(), Expected[Area][0]);
    // The image number equals the area: 0 rows, 1 columns, 2 page. Other tests read it to see
    // where a node now belongs.
    EXPECT_EQ(Root->ImageIndex(), Area);
    for (int I = 0; I < Root->Count(); ++I) {
      EXPECT_EQ(Root->Item(I)->Text(), Expected[Area][I + 1]);
      EXPECT_EQ(Root->Item(I)->ImageIndex(), Area);
    }
  }
}

// A drop on the area's root appends the dimension (0,2), a drop on region puts it in front of
// region (2,0).
TEST_F(DimMapTest, DraggingAPageDimensionPlacesItInTheRowsOnce) {
  struct Case {
    const char *Target;
    const char *Rows;
  } Cases[] = {{"Row dimensions", "0,2,"}, {"region", "2,0,"}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Target);
    const QString Before = Dump(*F.View);
    const TModalResult R = Run([&] {
      DragOnto(Form.tvDimMap, Node("year"), Form.tvDimMap, Node(QString::fromLatin1(C.Target)));
      // The tree shows the move at once, while the view still has its old layout.
      EXPECT_EQ(Node("year")->ImageIndex(), 0);
      EXPECT_EQ(Dump(*F.View), Before) << "nothing reaches the view before OK";
      GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
    });
    EXPECT_EQ(R, mrOk);
    EXPECT_EQ(Codes(F.Grid), std::vector<int>{1});
    QString Rows;
    for (int32_t I = 0; I < F.View->RowDimensions().Count(); ++I)
      Rows += QString::number(F.View->RowDimensions().Items(I)) + u',';
    EXPECT_EQ(Rows, QString::fromLatin1(C.Rows));
    EXPECT_EQ(F.View->DimensionState(2)->Group(), dgRow);
    // Band alone is left in the page area; a year that had been copied instead of moved would make
    // it 2.
    EXPECT_EQ(F.View->PageDimensions().Count(), 1);
    F.View->MoveDim(2, dgPage, 0); // back for the next case
    // Moving year back sends codes as well; they are dropped so that the next case starts empty.
    Codes(F.Grid);
  }
}

TEST_F(DimMapTest, CancelEscapeAndClosingLeaveTheViewAsItWas) {
  const QString Before = Dump(*F.View);
  // Three ways out of the dialog that must all count as Cancel.
  const std::function<void()> Ends[] = {
      [&] { GuiTest::Click(Form.btnCancel, Form.btnCancel->rect().center()); },
      [&] { GuiTest::PressKey(Form.tvDimMap, Qt::Key_Escape); },
      [&] { Form.close(); },
  };
  for (const auto &End : Ends) {
    const TModalResult R = Run([&] {
      DragOnto(Form.tvDimMap, Node("band"), Form.tvDimMap, Node("Column dimensions"));
      ClickNode(Form.tvDimMap, Node("region"));
      Form.TACombo->setCurrentIndex(taInvisible);
      ClickNode(Form.tvDimMap, Node("band"));
      Form.scMemberCountEdit->setText(u"5"_qs);
      // Selecting another node makes the dialog take over what was typed for band, so the edits
      // are pending in it when it ends.
      ClickNode(Form.tvDimMap, Node("product"));
      End();
    });
    EXPECT_EQ(R, mrCancel);
    EXPECT_EQ(Dump(*F.View), Before);
    EXPECT_TRUE(Codes(F.Grid).empty());
  }
}

TEST_F(DimMapTest, PropertiesOfEachDimensionAreKeptAcrossSelectionsAndApplied) {
  const TModalResult R = Run([&] {
    ClickNode(Form.tvDimMap, Node("region"));
    EXPECT_TRUE(Form.pnDimensionProps->isVisibleTo(&Form));
    // The range settings are offered for range-based dimensions, and region isn't one.
    EXPECT_FALSE(Form.TransformGroupBox->isVisibleTo(&Form));
    EXPECT_EQ(Form.AttributeCombo->currentText(), u"Name"_qs);
    Form.TACombo->setCurrentIndex(taFirst);
    Form.SortCombo->setCurrentIndex(dsNameDesc);
    // An area root has no properties, so the panel gives way to the empty one. Coming back to
    // region must show the values chosen before, though nothing has been applied yet.
    ClickNode(Form.tvDimMap, Node("Row dimensions"));
    EXPECT_FALSE(Form.pnDimensionProps->isVisibleTo(&Form));
    EXPECT_TRUE(Form.pnNoProps->isVisibleTo(&Form));
    ClickNode(Form.tvDimMap, Node("region"));
    EXPECT_EQ(Form.TACombo->currentIndex(), taFirst);
    EXPECT_EQ(Form.SortCombo->currentIndex(), dsNameDesc);
    ClickNode(Form.tvDimMap, Node("year"));
    EXPECT_EQ(Form.AttributeCombo->count(), 1);
    EXPECT_EQ(Form.AttributeCombo->currentText(), u"Default attribute"_qs);
    // Return in the tree counts as OK.
    GuiTest::PressKey(Form.tvDimMap, Qt::Key_Return);
  });
  EXPECT_EQ(R, mrOk);
  EXPECT_EQ(Codes(F.Grid), std::vector<int>{1});
  EXPECT_EQ(F.View->DimensionState(0)->TotalAppearance(), taFirst);
  EXPECT_EQ(F.View->DimensionState(0)->SortType(), dsNameDesc);
  EXPECT_EQ(F.View->DimensionState(0)->DisplayAttribute(), u"Name"_qs);
}

TEST_F(DimMapTest, AnUnknownDisplayAttributeStaysAsItWas) {
  // Region has no attribute of this name, so the combo box can't select it and shows index -1.
  F.View->DimensionState(0)->SetDisplayAttribute(u"Gone"_qs, false);
  Run([&] {
    ClickNode(Form.tvDimMap, Node("region"));
    EXPECT_EQ(Form.AttributeCombo->currentIndex(), -1);
    // Leaving region stores its controls. An empty selection must not overwrite the attribute,
    // neither here nor on OK.
    ClickNode(Form.tvDimMap, Node("product"));
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
  });
  EXPECT_EQ(F.View->DimensionState(0)->DisplayAttribute(), u"Gone"_qs);
}

// A rebuild of the members shows as code 0 ahead of the usual 1. The cases build on each other:
// the first repeats the current settings, the second changes the count from 2 to 3, the third
// keeps 3 and changes the method.
TEST_F(DimMapTest, OnlyAChangedRangeDimensionIsRebuilt) {
  struct Case {
    const char *Count;
    bool EqualRange;
    int Members;
    std::vector<int> Codes;
  } Cases[] = {{"2", false, 2, {1}}, {"3", false, 3, {0, 1}}, {"3", true, 3, {0, 1}}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Count);
    TDimension *Band = F.Cube->Dimensions()->Items(3);
    const TModalResult R = Run([&] {
      ClickNode(Form.tvDimMap, Node("band"));
      EXPECT_TRUE(Form.TransformGroupBox->isVisibleTo(&Form));
      // The dialog must start from what the previous case left in the dimension.
      EXPECT_EQ(Form.scMemberCountEdit->text(), QString::number(Band->RangeMemberCount));
      Form.scMemberCountEdit->setText(QString::fromLatin1(C.Count));
      (C.EqualRange ? Form.EqualRangeRB : Form.EqualDensityRB)->setChecked(true);
      GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
    });
    EXPECT_EQ(R, mrOk);
    EXPECT_EQ(Codes(F.Grid), C.Codes);
    EXPECT_EQ(Band->MemberCount(), C.Members);
    EXPECT_EQ(Band->RangeTransformMethod, C.EqualRange ? tmEqualRange : tmEqualDensity);
  }
}

TEST_F(DimMapTest, AMemberCountThatIsNoNumberKeepsTheDialogOpen) {
  TReportedErrors Errors;
  const QString Before = Dump(*F.View);
  // The number is checked on OK: the error is reported and the dialog stays open. The steps end
  // with it still shown, so the result is neither mrOk nor mrCancel.
  const TModalResult R = Run([&] {
    ClickNode(Form.tvDimMap, Node("band"));
    Form.scMemberCountEdit->setText(u"two"_qs);
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
    EXPECT_TRUE(Form.isVisible());
  });
  EXPECT_EQ(R, mrAbort);
  ASSERT_EQ(Errors.Messages.size(), 1u);
  EXPECT_NE(Errors.Messages[0].find("two"), std::string::npos);
  EXPECT_EQ(Dump(*F.View), Before);
}

TEST_F(DimMapTest, RenamingAndOkWithoutASelectionChangeNothing) {
  const QString Before = Dump(*F.View);
  const TModalResult R = Run([&] {
    // As long as no node is current, OK does nothing and the dialog stays.
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
    EXPECT_TRUE(Form.isVisible()) << "no node current yet";
    ClickNode(Form.tvDimMap, Node("product"));
    GuiTest::PressKey(Form.tvDimMap, Qt::Key_F2);
    ASSERT_TRUE(Form.tvDimMap->IsEditing());
    Form.tvDimMap->Editor()->setText(u"Goods"_qs);
    GuiTest::PressKey(Form.tvDimMap->Editor(), Qt::Key_Return);
    EXPECT_TRUE(Node("Goods"));
    GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
  });
  EXPECT_EQ(R, mrOk);
  EXPECT_EQ(Codes(F.Grid), std::vector<int>{1});
  // Editing a label changes the text in the tree and not the view's name for the dimension, yet OK
  // still sends its code 1.
  EXPECT_EQ(Dump(*F.View), Before);
}

TEST_F(DimMapTest, DoubleClickOpensTheMembersDialogWhoseOkAppliesAtOnce) {
  const TModalResult R = Run([&] {
    // Queued before the double click, because that click opens a nested modal dialog and returns
    // when it has closed. The lambda then runs inside the inner loop.
    QTimer::singleShot(0, [] {
      auto *Members = qobject_cast<TDimValuesFRM *>(QApplication::activeModalWidget());
      ASSERT_TRUE(Members);
      Members->DisplayNameEdit->setText(u"Area"_qs);
      GuiTest::Click(Members->btnOK, Members->btnOK->rect().center());
    });
    GuiTest::DoubleClick(Form.tvDimMap->viewport(), LabelPoint(Form.tvDimMap, Node("region")));
    ASSERT_TRUE(Node("Area"));
    // The renamed node stays current, so its properties remain in view.
    EXPECT_EQ(Form.CurrentNode(), Node("Area"));
    EXPECT_TRUE(Form.pnDimensionProps->isVisibleTo(&Form));
    GuiTest::Click(Form.btnCancel, Form.btnCancel->rect().center());
  });
  EXPECT_EQ(R, mrCancel);
  // Cancelling the outer dialog doesn't take back what the members dialog had applied.
  EXPECT_EQ(F.View->DimensionState(0)->DisplayName(), u"Area"_qs);
}

// 33 dimensions of one member: 32 active, one in the page area.
TSyntheticCube WideCube() {
  TSyntheticCube C;
  // Even numbers go to the rows and odd ones to the columns, 16 each; d32 goes to the page area.
  for (int D = 0; D < 33; ++D)
    C.Dims.push_back({QStringLiteral("d%1").arg(D), 1, D == 32 ? dgPage : D % 2 ? dgCol : dgRow});
  C.Summaries = {u"amount"_qs};
  C.Rows = 1;
  C.Row = [](int32_t, int32_t *M, double *V) {
    std::fill(M, M + 33, 0);
    V[0] = 1;
  };
  return C;
}

TEST(DimMapLimit, The33rdActiveDimensionIsRefusedAndMovesAmongActiveOnesAreNot) {
  // This test doesn't use the fixture, so it asks for the application itself before it makes a
  // widget.
  GuiTest::App();
  TViewFixture W(WideCube());
  ASSERT_EQ(W.View->ActiveCount(), 32);
  TfmDimMap Form;
  Form.resize(600, 1100); // every node in view: source and target of a drag
  TReportedErrors Errors;
  RunModal(
      Form,
      [&] {
        // Row and column dimensions count as active. With 32 of them in place, d32 would be the
        // 33rd, so the drop is refused and its node keeps the page image.
        DragOnto(Form.tvDimMap, Find(Form.tvDimMap, "d32"), Form.tvDimMap, Find(Form.tvDimMap, "Row dimensions"));
        ASSERT_EQ(Errors.Messages.size(), 1u);
        EXPECT_EQ(Errors.Messages[0], "Too much dimensions. There cannot be more than 32 active dimensions in the grid.");
        EXPECT_EQ(Find(Form.tvDimMap, "d32")->ImageIndex(), 2);
        // A move from rows to columns leaves the number of active dimensions at 32, so it passes
        // without a second message.
        DragOnto(Form.tvDimMap, Find(Form.tvDimMap, "d0"), Form.tvDimMap, Find(Form.tvDimMap, "Column dimensions"));
        EXPECT_EQ(Errors.Messages.size(), 1u);
        EXPECT_EQ(Find(Form.tvDimMap, "d0")->ImageIndex(), 1);
        GuiTest::Click(Form.btnOk, Form.btnOk->rect().center());
      },
      [&] { return Form.Execute(W.View); });
  EXPECT_EQ(W.View->DimensionState(0)->Group(), dgCol);
  EXPECT_EQ(W.View->ActiveCount(), 32);
}

} // namespace
