/*
 * Checks that assigning an icon or an icon list makes an independent copy, that changes are
 * notified, and that a bad index or a source of another class throws.
 */
#include "platform/gui/GuiTestSupport.h"
#include "platform/classes/ListError.h"
#include "platform/gui/IconList.h"
#include "platform/rtl/Exception.h"

#include <QPixmap>

namespace {

class IconTest : public GuiTest::Fixture {};

QIcon FilledIcon(QColor Color) {
  QPixmap P(16, 16);
  P.fill(Color);
  return QIcon(P);
}

} // namespace

TEST_F(IconTest, AssignCopiesIconsAndLists) {
  TIcon A;
  int Changes = 0;
  A.OnChange = [&](TObject *) { ++Changes; };
  EXPECT_TRUE(A.Empty());
  EXPECT_TRUE(A.Pixmap().isNull());
  A.SetHandle(FilledIcon(Qt::red));
  A.SetWidth(24);
  A.SetHeight(24);
  // One notification for each of the three setters.
  EXPECT_EQ(Changes, 3);
  EXPECT_EQ(A.Pixmap().size(), QSize(24, 24));
  TIcon B;
  B.Assign(&A);
  A.SetHandle(FilledIcon(Qt::blue));
  EXPECT_EQ(B.Pixmap().toImage().pixelColor(5, 5), QColor(Qt::red)) << "a copy, not a share";
  EXPECT_EQ(B.Width(), 24);

  TIconList List;
  EXPECT_EQ(List.Add(&A), 0);
  EXPECT_EQ(List.Add(&B), 1);
  TIconList Copy;
  Copy.Assign(&List);
  // Emptying the entry in List after the copy was taken shows that Copy holds icons of its own.
  List.Icons(0)->SetHandle(QIcon());
  ASSERT_EQ(Copy.Count(), 2);
  EXPECT_FALSE(Copy.Icons(0)->Empty());
  EXPECT_THROW(Copy.Icons(2), EListError);
  EXPECT_THROW(Copy.Assign(&A), EConvertError);
}
