// The pivot grid control over a chain at the depth limit (2,048 levels): a real click opens
// the top level and expand-all the rest, the grid paints at its top and at its last
// row, exports through its adapter (HTML), and the members dialog shows the whole chain,
// where a real click on the top member's box takes the chain off.

#include "cube/engine/DeepChain.h"
#include "cube/grid/gui/DialogTestSupport.h"
#include "cube/grid/gui/VorantisGridTestSupport.h"

#include "cube/engine/gui/xhTreeView.h"
#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportGridAdapter.h"
#include "cube/export/xhExportHTML.h"
#include "cube/grid/xhDimValuesForm.h"
#include "platform/gui/Button.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <sys/resource.h>

namespace {

constexpr int Limit = TDimension::MaxHierarchyDepth;

class DeepGrid : public VorantisGridFixture {
protected:
  DeepGrid() {
    DeepChain(Limit).LoadInto(*Cube);
    Flush();
  }
  TDimensionState *Chain() const { return View->DimensionState(0); }
  // The whole control painted into an image.
  QImage Painted() {
    QImage Image(Control->size(), QImage::Format_RGB32);
    Control->render(&Image);
    return Image;
  }
  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope English{TFormatSettings::English()};
};

long PeakMegabytes() {
  rusage Usage;
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_maxrss / 1024;
}

} // namespace

TEST_F(DeepGrid, ShowsExpandsEditsAndExports) {
  QElapsedTimer Timer;
  Timer.start();
  ASSERT_EQ(Chain()->Depth(), Limit);
  Press(HierarchyButtonOf(u"level 1"_qs));
  Flush();
  ASSERT_TRUE(Row(u"level 1"_qs)->IsExpanded());
  View->ExpandAllNodes(Chain());
  Flush();
  EXPECT_EQ(View->GetRowHeaderWidth(), Limit);
  EXPECT_EQ(FirstPathDepth(View->RowTree()), Limit);
  const QImage Top = Painted();
  Grid->SetTopRow(Grid->RowCount() - 1);
  Grid->SetLeftCol(Grid->ColCount() - 1);
  Flush();
  const QImage Bottom = Painted();
  EXPECT_NE(Top, Bottom) << "the grid moved to its last row";
  std::printf("opened and painted: %lld ms, peak %ld MB\n", (long long)Timer.restart(), PeakMegabytes());

  // Exports through the control: the whole opened chain, a row per level.
  TVorantisGridExportToHTML Html;
  Html.SetGrid(ExportGridOf(Control));
  TMemoryStream HtmlBytes;
  Html.ExportToStream(&HtmlBytes);
  const QString Text = QString::fromLatin1(HtmlBytes.ToBytes());
  EXPECT_TRUE(Text.contains(u">level 2048<"_qs));
  EXPECT_EQ(Text.count(u"<TR>"_qs), Grid->RowCount());
  std::printf("HTML export: %lld ms, %lld bytes, peak %ld MB\n", (long long)Timer.restart(),
              (long long)HtmlBytes.Size(), PeakMegabytes());

  // The members dialog holds the chain; a click on the top member's box takes the whole
  // chain off, and OK hides it.
  QTimer::singleShot(0, [&] {
    auto *Form = qobject_cast<TDimValuesFRM *>(QApplication::activeModalWidget());
    ASSERT_TRUE(Form);
    TTreeNode *Deepest = DialogTest::Find(Form->Tr, u"level 2048"_qs);
    ASSERT_TRUE(Deepest);
    int Depth = 0;
    for (TTreeNode *N = Deepest; N; N = N->Parent())
      ++Depth;
    EXPECT_EQ(Depth, Limit);
    TTreeNode *TopMember = DialogTest::Find(Form->Tr, u"level 1"_qs);
    GuiTest::Click(Form->Tr->viewport(), DialogTest::CheckPoint(Form->Tr, TopMember));
    EXPECT_EQ(static_cast<TxhTreeNode *>(Deepest)->CheckState, cbUnchecked);
    GuiTest::Click(Form->btnOK, Form->btnOK->rect().center());
  });
  EXPECT_EQ(ShowDimensionMembersDialog(Chain()), mrOk);
  Flush();
  EXPECT_FALSE(Chain()->IsMemberVisible(Chain()->PositionOfMember(Limit - 1)));
  EXPECT_FALSE(Chain()->IsMemberVisible(Chain()->PositionOfMember(0)));
  std::printf("members dialog: %lld ms, peak %ld MB\n", (long long)Timer.restart(), PeakMegabytes());
}
