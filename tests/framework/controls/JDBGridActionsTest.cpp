// The framework's actions against a real list grid: the platform's dispatch finds the
// focused grid, its answers decide the actions' state, and the sort and find commands
// act on its client data set.

#include "GridListTestSupport.h"
#include "platform/gui/ModalDriver.h"

#include "framework/controls/JAction.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

class GridListActions : public GridListFixture {
protected:
  // The list over 20 records sorted by NAME ascending with a title click, focused.
  void MakeSortedList() {
    MakeClient(20);
    MakeList(500, 300);
    List->SetSortWhenTitleClick(true);
    GuiTest::Click(List, TitleCentre(1));
    List->SetFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), List);
  }
  QString Name() const { return Client->FieldByName(QStringLiteral("NAME"))->AsString(); }
};

TEST_F(GridListActions, SortCommandsFollowAndChangeTheGridsOrder) {
  MakeSortedList();
  QStringList Want = Column(QStringLiteral("NAME"));
  ASSERT_TRUE(std::is_sorted(Want.begin(), Want.end()));
  TXEditAZ AZ;
  TXEditZA ZA;
  AZ.Update();
  ZA.Update();
  EXPECT_TRUE(AZ.Enabled());
  EXPECT_TRUE(AZ.Checked());
  EXPECT_FALSE(ZA.Checked());

  ASSERT_TRUE(ZA.Execute());
  std::reverse(Want.begin(), Want.end());
  EXPECT_EQ(Column(QStringLiteral("NAME")), Want);
  AZ.Update();
  ZA.Update();
  EXPECT_FALSE(AZ.Checked());
  EXPECT_TRUE(ZA.Checked());

  ASSERT_TRUE(AZ.Execute());
  std::reverse(Want.begin(), Want.end());
  EXPECT_EQ(Column(QStringLiteral("NAME")), Want);

  // Tagging is the hosting frame's: on a bare grid the action stays disabled.
  TXCheck Check;
  Check.Update();
  EXPECT_FALSE(Check.Enabled());
}

TEST_F(GridListActions, ClipboardCommandsGoToTheGridOnlyWhileItHasTheFocus) {
  MakeSortedList();
  auto *Edit = new QLineEdit(&Window);
  Edit->setGeometry(0, 0, 100, 20);
  Edit->show();
  TXEditCopy Copy;
  // Copy wants selected records.
  Copy.Update();
  EXPECT_FALSE(Copy.Enabled());
  List->SelectAll();
  Copy.Update();
  EXPECT_TRUE(Copy.Enabled());

  // With an empty edit focused the edit takes the command: nothing selected, disabled.
  Edit->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), Edit);
  Copy.Update();
  EXPECT_FALSE(Copy.Enabled());
  // Export is always the grid's, and without an export service it stays disabled.
  TXEditExport Export;
  Export.Update();
  EXPECT_FALSE(Export.Enabled());
}

TEST_F(GridListActions, FindAndFindNextKeepTheirPlaceInTheGrid) {
  MakeSortedList();
  Client->First();
  const QStringList Names = Column(QStringLiteral("NAME"));
  // The names holding "05", in the grid's order.
  QStringList Hits;
  for (const QString &N : Names)
    if (N.contains(QStringLiteral("05")))
      Hits << N;
  ASSERT_GE(Hits.size(), 2);

  GuiTest::TDriverScope Driver;
  TXEditFind Find;
  QStringList Found;
  Driver->Script = [&](TForm &Form) {
    auto *Text = Form.findChild<QLineEdit *>(QStringLiteral("edFindText"));
    ASSERT_TRUE(Text);
    Text->setText(QStringLiteral("05"));
    GuiTest::Click(Form.findChild<QPushButton *>(QStringLiteral("btFindNext")), {5, 5});
    Found << Name();
    GuiTest::PressKey(GuiTest::FocusIn(Form), Qt::Key_Escape);
  };
  Find.Update();
  EXPECT_TRUE(Find.Enabled());
  ASSERT_TRUE(Find.Execute());
  EXPECT_EQ(Found, QStringList{Hits[0]});
  TDataSetFindRec Rec;
  List->GetFindRec(Rec);
  EXPECT_EQ(Rec.Text, QStringLiteral("05"));
  EXPECT_EQ(Rec.Bookmark, QString::fromLatin1(Client->GetBookmark()));

  // Find next continues from the grid's own find parameters. The offscreen platform
  // gives the window no activation back after the dialog.
  ShowActive(Window);
  List->SetFocus();
  QApplication::processEvents();
  TXEditFindNext Next;
  ASSERT_TRUE(Next.Execute());
  EXPECT_EQ(Name(), Hits[1]);
  EXPECT_TRUE(Driver->Boxes.empty());
}

} // namespace
