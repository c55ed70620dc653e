// The cube-grid frame: its components, the statement road from a file to an active cube
// over the test server, the layout kept in the statement, failures and the connection.

#include "app/DemoTestSupport.h"

#include "app/FR_VRGrid.h"
#include "framework/data/JSQB.h"
#include "platform/gui/PageControl.h"

#include <QTabBar>

namespace {

class FrameTest : public GuiTest::Fixture {};

TEST_F(FrameTest, ConstructionMakesTheComponentsWithHiddenTabsAndTheBoundStatement) {
  TFRVRGrid Frame(nullptr, TCellForms{});
  ASSERT_TRUE(Frame.PC);
  EXPECT_EQ(Frame.PC->PageCount(), 3);
  const QString Captions[] = {QStringLiteral("Tabela przestawna"), QStringLiteral("Diagram"),
                              QStringLiteral("Tabela")};
  for (int I = 0; I < 3; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(Frame.PC->Caption(I), Captions[I]);
    EXPECT_FALSE(Frame.PC->TabVisible(I));
  }
  EXPECT_EQ(Frame.PC->ActivePageIndex(), 0);
  ASSERT_TRUE(Frame.SQB());
  EXPECT_EQ(Frame.SQB()->Name(), QStringLiteral("SQB1"));
  ASSERT_TRUE(Frame.Servant());
  EXPECT_EQ(Frame.Servant()->Name(), QStringLiteral("FSQBEditorServant"));
  EXPECT_EQ(Frame.Servant()->GetSQB(), Frame.SQB());
  EXPECT_EQ(Frame.Servant()->Connection(), Frame.SQLConnection1);
  EXPECT_EQ(Frame.Servant()->Cube(), Frame.Vorantis1);
  EXPECT_EQ(Frame.Servant()->Grid(), Frame.Grid);
  EXPECT_FALSE(Frame.Vorantis1->Active());
}

} // namespace
