// The modal runner's boxes: the standard flags as buttons, default, Escape and icon, and
// the standard runner's QMessageBox answering Enter and Escape as those say; the message
// box and the platform's dialogs (input query, colour, font) run through the runner.

#include "GuiTestSupport.h"
#include "ModalDriver.h"

#include "platform/gui/ColorDialog.h"
#include "platform/gui/Font.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/InputQuery.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/ModalRunner.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

class ModalRunnerTest : public GuiTest::Fixture {};

// Keeps the button order, so one vector comparison checks both which codes the box offers and
// where each button stands.
std::vector<int> Results(const TModalBox &Box) {
  std::vector<int> R;
  for (const TBoxButton &B : Box.Buttons)
    R.push_back(B.Result);
  return R;
}

// The captions in button order, matching Results index for index; mnemonic marks such as the & in
// "&Tak" are kept.
QStringList Captions(const TModalBox &Box) {
  QStringList C;
  for (const TBoxButton &B : Box.Buttons)
    C << B.Caption;
  return C;
}

} // namespace

// Each hex digit of the flags rules one thing: the lowest picks the button set, the next the icon,
// the third the default button counted from zero. So 0x124 is set 4 (results 6 and 7), icon 2
// (question) and default index 1, the button that answers 7.
TEST_F(ModalRunnerTest, FlagsMakeButtonsDefaultEscapeAndIcon) {
  struct TCase {
    unsigned Flags;
    std::vector<int> Results;
    // Both are indices into Buttons, not result codes: for 0x23 Escape is index 2, whose result is
    // 2. An index of -1 means that no button answers Escape, as with the three buttons of 0x12,
    // while a lone OK button answers it itself.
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
    // The trace prints the flags in decimal, so a failure of 0x124 is reported as 292.
    SCOPED_TRACE(C.Flags);
    const TModalBox Box = MessageBoxOf(QStringLiteral("Tytuł"), QStringLiteral("Treść"), C.Flags);
    EXPECT_EQ(Results(Box), C.Results);
    EXPECT_EQ(Box.DefaultButton, C.Default);
    EXPECT_EQ(Box.EscapeButton, C.Escape);
    EXPECT_EQ(Box.Icon, C.Icon);
    EXPECT_EQ(Box.Caption, QStringLiteral("Tytuł"));
  }
}

// Shows real message boxes, so the indices checked above are seen to take effect in the keys. For
// 0x213 the set is 3 (6, 7, 2) and the default index 2, so Enter answers 2; for 0x24 the default
// is index 0, so Enter answers 6 while Escape takes the second button, 7.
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
    // Has to be queued before ShowModalBox, which does not return until the box is answered; the
    // zero timer then fires inside the box's own event loop, where the box is the active modal
    // widget. It refers to locals of this iteration, so it must run before the iteration ends.
    QTimer::singleShot(0, [&] {
      auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      ASSERT_NE(Box, nullptr);
      // Title and text are joined so that one comparison checks both; an empty Seen afterwards
      // means the callback never reached the box.
      Seen = Box->windowTitle() + QLatin1Char('|') + Box->text();
      // A key that answers the box closes it within this call, so a box still visible afterwards
      // ignored the key. The 0 it is then closed with is not among the expected results.
      GuiTest::PressKey(Box, C.Key);
      if (Box->isVisible())
        Box->done(0); // Escape did nothing: the case fails on the result below
    });
    EXPECT_EQ(ShowModalBox(MessageBoxOf(QStringLiteral("Pytanie"), QStringLiteral("Czy?"), C.Flags)), C.Result);
    EXPECT_EQ(Seen, QStringLiteral("Pytanie|Czy?"));
  }
}

// The input alternates descriptions and patterns between bars; the output puts each pattern list
// in brackets and joins the filters with two semicolons. Each pattern is listed in its own
// spelling first and then in the other case, so "*.JPG" gives "*.JPG *.jpg", while "*.*" becomes a
// plain "*" that also takes names without a dot. A description without a pattern yields no filter.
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

// The platform's message box goes through the runner: its buttons in the platform's order,
// Enter on OK or Yes, Escape on Cancel or No, its icon and its help context.
TEST_F(ModalRunnerTest, MessageDlgGoesThroughTheRunnerWithItsHelpContext) {
  struct TCase {
    const char *Name;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    int HelpContext;
    QStringList Captions;
    std::vector<int> Results;
    int Default, Escape;
    TBoxIcon Icon;
  } const Cases[] = {
      {"OK and Cancel", mtConfirmation, mbOK | mbCancel, 0, {u"OK"_qs, u"Anuluj"_qs}, {1, 2}, 0, 1, TBoxIcon::Question},
      {"Yes, No, help", mtWarning, mbYes | mbNo | mbHelp, 120, {u"&Tak"_qs, u"&Nie"_qs, u"Pomoc"_qs}, {6, 7, 0}, 0, 1,
       TBoxIcon::Warning},
      {"Abort, Retry, Ignore", mtError, mbAbort | mbRetry | mbIgnore, 7,
       {u"&Przerwij"_qs, u"&Ponów próbę"_qs, u"&Ignoruj"_qs}, {3, 4, 5}, 0, -1, TBoxIcon::Error},
      {"no buttons", mtInformation, {}, 0, {u"OK"_qs}, {1}, 0, 0, TBoxIcon::Information},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new driver for each case, so Boxes starts empty and the count below covers this call only.
    GuiTest::TDriverScope Driver;
    // Picks the last button, which in the cases with several buttons is not the default, so the
    // result shows that the runner's answer comes back unchanged. Taking back() needs at least one
    // button: the case without buttons relies on the box being given an OK.
    Driver->Answer = [&](const TModalBox &Box) { return Box.Buttons.back().Result; };
    const GuiTest::TModalFallback Fallback;
    EXPECT_EQ(MessageDlg(u"Zapisać <b>zmiany</b>?"_qs, C.Type, C.Buttons, C.HelpContext), C.Results.back());
    // Exactly one box must have reached the runner; the assertion also stops the case before
    // Boxes[0] is read from an empty list.
    ASSERT_EQ(Driver->Boxes.size(), 1u);
    const TModalBox &Box = Driver->Boxes[0];
    // The markup has to arrive as written, neither stripped nor escaped.
    EXPECT_EQ(Box.Text, u"Zapisać <b>zmiany</b>?"_qs);
    EXPECT_EQ(Captions(Box), C.Captions);
    EXPECT_EQ(Results(Box), C.Results);
    EXPECT_EQ(Box.DefaultButton, C.Default);
    EXPECT_EQ(Box.EscapeButton, C.Escape);
    EXPECT_EQ(Box.Icon, C.Icon);
    EXPECT_EQ(Box.HelpContext, C.HelpContext);
  }
}

// The input query and the colour and font dialogs run their real modal loops through the
// runner: a script answers them, and only an accepted one changes the value.
TEST_F(ModalRunnerTest, PlatformDialogsRunThroughTheRunner) {
  struct TCase {
    const char *Name;
    const char *Dialog;
    // Only enters a new value; closing the dialog is left to the script in the loop below, so the
    // same edit is tried with both accept and reject.
    std::function<void(QDialog &)> Answer;
    // Each Run first resets its variable, because Color, Font and Text outlive the passes: without
    // the reset the rejected pass would start from the value the accepted one left. Returning a
    // string lets one comparison serve all three types.
    std::function<QString()> Run; // the value afterwards
    QString Accepted, Rejected;
  };
  TColor Color = clRed;
  TFont Font;
  QString Text;
  const TCase Cases[] = {
      {"input query", "InputQuery", [](QDialog &D) { static_cast<QInputDialog &>(D).setTextValue(u"zażółć"_qs); },
       [&] {
         Text = u"start"_qs;
         WideInputQuery(u"Hasło"_qs, u"Podaj hasło"_qs, Text);
         return Text;
       },
       u"zażółć"_qs, u"start"_qs},
      {"colour", "ColorDialog", [](QDialog &D) { static_cast<QColorDialog &>(D).setCurrentColor(QColor(0x12, 0x34, 0x56)); },
       [&] {
         Color = clRed;
         ExecuteColorDialog(Color);
         // The red part sits in the lowest byte of a TColor, so the chosen 0x12, 0x34, 0x56 reads
         // as 563412 in hex.
         return QString::number(Color, 16);
       },
       u"563412"_qs, QString::number(clRed, 16)},
      {"font", "FontDialog",
       [](QDialog &D) {
         QFont F(u"Courier"_qs);
         F.setPointSize(14);
         static_cast<QFontDialog &>(D).setCurrentFont(F);
       },
       [&] {
         Font.SetSize(8);
         ExecuteFontDialog(Font);
         // Only the size is compared, not the family.
         return QString::number(Font.Size());
       },
       u"14"_qs, u"8"_qs},
  };
  for (const TCase &C : Cases)
    for (const bool Accept : {true, false}) {
      SCOPED_TRACE(std::string(C.Name) + (Accept ? " accepted" : " rejected"));
      GuiTest::TDriverScope Driver;
      // The driver calls this from inside the dialog's running loop. It has to close the dialog on
      // both paths, since the driver reports a dialog left visible as a failure and rejects it.
      Driver->DialogScript = [&](QDialog &D) {
        C.Answer(D);
        Accept ? D.accept() : D.reject();
      };
      const GuiTest::TModalFallback Fallback;
      EXPECT_EQ(C.Run(), Accept ? C.Accepted : C.Rejected);
      // One name per run shows that the dialog went through the runner once; one shown past it
      // would leave the list empty, even if the value came out right.
      EXPECT_EQ(Driver->Dialogs, QStringList{QString::fromLatin1(C.Dialog)});
    }
}
