// The modal runner's boxes: the standard flags as buttons, default, Escape and icon, and
// the standard runner's QMessageBox answering Enter and Escape as those say.

#include "GuiTestSupport.h"

#include "platform/gui/ModalRunner.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

class ModalRunnerTest : public GuiTest::Fixture {};

std::vector<int> Results(const TModalBox &Box) {
  std::vector<int> R;
  for (const TBoxButton &B : Box.Buttons)
    R.push_back(B.Result);
  return R;
}

} // namespace

TEST_F(ModalRunnerTest, FlagsMakeButtonsDefaultEscapeAndIcon) {
  struct TCase {
    unsigned Flags;
    std::vector<int> Results;
    int Default, Escape;
    TBoxIcon Icon;
  } const Cases[] = {
      {0x00, {1}, 0, 0, TBoxIcon::None},
      {0x01, {1, 2}, 0, 1, TBoxIcon::None},
      {0x12, {3, 4, 5}, 0, -1, TBoxIcon::Error},
      {0x23, {6, 7, 2}, 0, 2, TBoxIcon::Question},
      {0x24, {6, 7}, 0, 1, TBoxIcon::Question},
      {0x124, {6, 7}, 1, 1, TBoxIcon::Question},
      {0x235, {4, 2}, 0, 1, TBoxIcon::Warning},   // no third button: the first stays default
      {0x243, {6, 7, 2}, 2, 2, TBoxIcon::Information},
      {0x0F, {1}, 0, 0, TBoxIcon::None},         // unknown button set: OK
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Flags);
    const TModalBox Box = MessageBoxOf(QStringLiteral("Tytuł"), QStringLiteral("Treść"), C.Flags);
    EXPECT_EQ(Results(Box), C.Results);
    EXPECT_EQ(Box.DefaultButton, C.Default);
    EXPECT_EQ(Box.EscapeButton, C.Escape);
    EXPECT_EQ(Box.Icon, C.Icon);
    EXPECT_EQ(Box.Caption, QStringLiteral("Tytuł"));
  }
}

TEST_F(ModalRunnerTest, StandardBoxAnswersEnterAndEscape) {
  struct TCase {
    unsigned Flags;
    int Key;
    int Result;
  } const Cases[] = {
      {0x24, Qt::Key_Return, 6}, {0x124, Qt::Key_Return, 7}, {0x24, Qt::Key_Escape, 7},
      {0x01, Qt::Key_Escape, 2}, {0x00, Qt::Key_Escape, 1},  {0x12, Qt::Key_Return, 3},
      {0x212, Qt::Key_Return, 5}, {0x213, Qt::Key_Return, 2},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Flags);
    QString Seen;
    QTimer::singleShot(0, [&] {
      auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      ASSERT_NE(Box, nullptr);
      Seen = Box->windowTitle() + QLatin1Char('|') + Box->text();
      GuiTest::PressKey(Box, C.Key);
      if (Box->isVisible())
        Box->done(0); // Escape did nothing: the case fails on the result below
    });
    EXPECT_EQ(ShowModalBox(MessageBoxOf(QStringLiteral("Pytanie"), QStringLiteral("Czy?"), C.Flags)), C.Result);
    EXPECT_EQ(Seen, QStringLiteral("Pytanie|Czy?"));
  }
}

TEST_F(ModalRunnerTest, FileFilters) {
  struct TCase {
    const char *Filter, *Qt;
  } const Cases[] = {
      {"Pliki tekstowe|*.TXT|Pliki formatu RTF|*.RTF|Wszystkie pliki|*.*",
       "Pliki tekstowe (*.TXT *.txt);;Pliki formatu RTF (*.RTF *.rtf);;Wszystkie pliki (*)"},
      {"Obrazy|*.png;*.JPG", "Obrazy (*.png *.PNG *.JPG *.jpg)"},
      {"Bez wzorca", ""},
      {"", ""},
  };
  for (const TCase &C : Cases)
    EXPECT_EQ(QtFileFilter(QString::fromUtf8(C.Filter)), QString::fromUtf8(C.Qt)) << C.Filter;
}
