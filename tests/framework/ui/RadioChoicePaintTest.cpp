// The one-of-n list as painted: the selected row on the highlight colour, the others on
// the button face, the text a few pixels below the row's top.

#include "UiTestSupport.h"

#include "framework/ui/E_RadioChoice.h"
#include "platform/gui/ListBox.h"

#include <QLabel>

namespace {

class RadioChoicePaint : public UiFixture {};

} // namespace

TEST_F(RadioChoicePaint, SelectedRowOnHighlightOthersOnButtonFace) {
  TERadioChoice Form;
  Form.Setup(QStringLiteral("Wybierz"), {QStringLiteral("&Pierwsza"), QStringLiteral("Druga\tz tabulatorem")}, 1);
  Form.show();
  QApplication::processEvents();
  TListBox *List = Form.lbItems;
  const QImage Image = GuiTest::Grab(List->viewport());
  const QPalette &Pal = List->palette();
  for (int Row = 0; Row < 2; ++Row) {
    SCOPED_TRACE(Row);
    const QRect R = List->ItemRect(Row);
    EXPECT_EQ(R.height(), 22);
    const QColor Back = Row == 1 ? Pal.highlight().color() : Pal.button().color();
    // The row's background fills its corners; its text lies below the top 4 pixels.
    EXPECT_EQ(Image.pixelColor(R.right() - 1, R.top() + 1), Back);
    EXPECT_EQ(Image.pixelColor(R.left() + 1, R.bottom() - 1), Back);
    const QRect Ink = GuiTest::InkBounds(Image, R, Back);
    ASSERT_FALSE(Ink.isNull());
    EXPECT_GE(Ink.top(), R.top() + 4);
    EXPECT_GE(Ink.left(), R.left() + 2) << "two blanks before the text";
  }
}
