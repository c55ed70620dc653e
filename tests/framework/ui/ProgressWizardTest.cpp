// The progress wizard driven offscreen: step lines and their symbols, the buttons and
// panels shown, the result view (captions, keys, clicks, a throwing loop), saving the log,
// the title placement, the command-line switch and the kept instance.

#include "UiTestSupport.h"

#include "framework/controls/JGUITools.h"
#include "framework/core/JClasses.h"
#include "framework/core/JStartup.h"
#include "framework/ui/F_ProgressWizard.h"
#include "platform/gui/Button.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/rtl/Exception.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>

using namespace GuiTest;

namespace {

// Sets the global NoAnimation for a scope. Saved gets its value before the constructor's body
// runs, so it holds the old flag and not the new one.
struct TNoAnimationScope {
  bool Saved = NoAnimation;
  explicit TNoAnimationScope(bool Value) { NoAnimation = Value; }
  ~TNoAnimationScope() { NoAnimation = Saved; }
};

// The member order matters: animation is off and the driver is in place before the wizard is
// built, and both outlast it on the way down.
class ProgressWizardTest : public UiFixture {
protected:
  TNoAnimationScope Quiet{true};
  TDriverScope Driver;
  TFProgressWizard W;
};

// An expected row. The marker's tens give the kind (0 step, 10 warning, 20 error), and a final 1
// marks a continuation line of the same message.
struct TLine {
  QString Text;
  int Marker;
};

// One call may add several rows: the first gets the kind's marker and the rest get that marker
// plus 1, so "błąd\r\nszczegół" becomes rows 20 and 21.
TEST_F(ProgressWizardTest, LinesCarryMarkersAndErrorsAreKept) {
  W.Start(true, false, u"Import"_qs, u"Początek"_qs);
  // \r\n, \n and a lone \r each count as one line break.
  W.AddStep(u"a\r\nb\nc"_qs);
  W.AddWarning(u"uwaga\rdalej"_qs);
  W.AddError(u"błąd\r\nszczegół"_qs);
  // Empty texts add no row, and the empty error is not kept among the errors either.
  W.AddStep(QString());
  W.AddWarning(QString());
  W.AddError(QString());
  // A break at the end adds no blank row.
  W.AddStep(u"ostatni\r\n"_qs);
  const std::vector<TLine> Expected = {{u"Początek"_qs, 0}, {u"a"_qs, 0},    {u"b"_qs, 1},        {u"c"_qs, 1},
                                       {u"uwaga"_qs, 10},   {u"dalej"_qs, 11}, {u"błąd"_qs, 20},   {u"szczegół"_qs, 21},
                                       {u"ostatni"_qs, 0}};
  const QStringList Lines = W.StepLines();
  // Stops on a different count, since the loop below indexes Lines by the expected rows.
  ASSERT_EQ(Lines.size(), qsizetype(Expected.size())) << Lines.join(u'|').toStdString();
  for (size_t I = 0; I < Expected.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(Lines[qsizetype(I)], Expected[I].Text);
    EXPECT_EQ(W.StepMarker(int(I)), Expected[I].Marker);
  }
  // Errors keeps one entry per call with its line breaks, unlike the rows. Warnings are not in it.
  EXPECT_EQ(W.Errors(), QStringList{u"błąd\r\nszczegół"_qs});
  // The newest row is the selected one.
  EXPECT_EQ(W.StepList->currentRow(), W.StepList->count() - 1);
  // A new start empties both.
  W.Start(false, false, u"Znowu"_qs, QString());
  EXPECT_TRUE(W.StepLines().isEmpty());
  EXPECT_TRUE(W.Errors().isEmpty());
  W.Stop();
}

// AddException takes no exception argument but finds the one being handled, so it has to be called
// inside the catch block to add the message.
TEST_F(ProgressWizardTest, ExceptionTextJoinsTheHandledMessage) {
  // With nothing being handled, the text is recorded alone.
  W.AddException(u"bez wyjątku"_qs);
  try {
    throw Exception(u"dysk pełny"_qs);
  } catch (...) {
    W.AddException(u"Zapis"_qs);
    // Without a text only the message remains, with no blank in front of it.
    W.AddException(QString());
  }
  try {
    // Shows that standard exceptions are covered too, not just the library's own Exception.
    throw std::runtime_error("bad alloc");
  } catch (...) {
    W.AddException(u"Obliczenia"_qs);
  }
  EXPECT_EQ(W.Errors(), (QStringList{u"bez wyjątku"_qs, u"Zapis Błąd: \"dysk pełny\""_qs, u"Błąd: \"dysk pełny\""_qs,
                                     u"Obliczenia Błąd: \"bad alloc\""_qs}));
}

// A selected row outside the modal view shows the current-step symbol whatever its marker.
// Otherwise only the exact markers 0, 10 and 20 have a symbol, so continuation rows and an unknown
// 5 have none.
TEST(ProgressWizardGlyphs, SymbolFollowsMarkerSelectionAndModality) {
  struct {
    int Marker;
    bool Selected, Modal;
    TStepGlyph Glyph;
  } const Cases[] = {
      {0, false, false, TStepGlyph::Done},     {1, false, false, TStepGlyph::None},
      {10, false, false, TStepGlyph::Warning}, {11, false, false, TStepGlyph::None},
      {20, false, false, TStepGlyph::Error},   {21, false, false, TStepGlyph::None},
      {0, true, false, TStepGlyph::Current},   {21, true, false, TStepGlyph::Current},
      {20, true, true, TStepGlyph::Error},     {1, true, true, TStepGlyph::None},
      {5, false, false, TStepGlyph::None},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Marker << " " << C.Selected << " " << C.Modal);
    EXPECT_EQ(StepGlyphOf(C.Marker, C.Selected, C.Modal), C.Glyph);
  }
}

// Checks the painting by looking for pixels that differ from the background in vertical strips of
// each row, so no reference picture is needed.
TEST_F(ProgressWizardTest, RowsPaintTheirSymbolsWhereTheyBelong) {
  W.Start(false, false, u"Rysunek"_qs, u"zrobione"_qs);
  W.AddError(u"błąd\r\nciąg dalszy"_qs);
  // Added last, so it is the selected row 3. The error's two lines are rows 1 and 2.
  W.AddStep(u"bieżący"_qs);
  QApplication::processEvents();
  const QImage Image = Grab(W.StepList->viewport());
  const QColor Base = W.StepList->palette().color(QPalette::Base);
  // Gives the bounds of whatever is painted between Left and Right in one row. They are empty when
  // that strip holds only the background colour.
  const auto Ink = [&](int Row, int Left, int Right) {
    const QRect R = W.StepList->ItemRect(Row);
    return InkBounds(Image, QRect(Left, R.top(), Right - Left, R.height()), Base);
  };
  // Row 0 (done): a symbol from 4 px, the text from 20 px.
  EXPECT_FALSE(Ink(0, 0, 20).isEmpty());
  EXPECT_GE(Ink(0, 0, 20).left(), 4);
  // Row 1 (error): a small symbol from 14 px; the text from 30 px.
  EXPECT_TRUE(Ink(1, 0, 14).isEmpty());
  EXPECT_FALSE(Ink(1, 14, 26).isEmpty());
  // Row 2 (continuation): no symbol before its text at 30 px.
  EXPECT_TRUE(Ink(2, 0, 30).isEmpty());
  EXPECT_FALSE(Ink(2, 30, 200).isEmpty());
  // Row 3 (selected, not modal): the current-step symbol at 4 px, bold text beside it.
  EXPECT_FALSE(Ink(3, 0, 20).isEmpty());
  const QRect Symbol = Ink(3, 0, 20);
  // The symbol starts at least 2 px below the row's top edge.
  EXPECT_GE(Symbol.top() - W.StepList->ItemRect(3).top(), 2);
  W.Stop();
}

// The two buttons exclude each other, and while the wizard is working the box is visible only
// together with Cancel.
TEST_F(ProgressWizardTest, CancelButtonAndOkShareTheBottomBox) {
  W.Start(true, true, u"A"_qs, u"krok"_qs);
  struct {
    bool Cancel;
  } const Cases[] = {{true}, {false}, {true}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Cancel);
    W.SetCancelVisible(C.Cancel);
    EXPECT_EQ(W.GetCancelVisible(), C.Cancel);
    EXPECT_EQ(W.btnCancel->isVisible(), C.Cancel);
    // isHidden() reads the button's own flag. isVisible() would be false here even when Cancel is
    // off, because the whole box is hidden then.
    EXPECT_EQ(W.btnOk->isHidden(), C.Cancel);
    EXPECT_EQ(W.BottomBox->isVisible(), C.Cancel);
  }
  EXPECT_FALSE(W.GetCancelled());
  ClickButton(W, "btnCancel");
  // The click is only remembered. The wizard stays open until Stop.
  EXPECT_TRUE(W.GetCancelled());
  W.Stop();
}

// The caption depends on whether Cancel was pressed and on the caller's own texts, while the
// answer depends only on how the view is closed: OK gives true even after a cancel, Escape gives
// false.
TEST_F(ProgressWizardTest, ResultViewCaptionAndAnswer) {
  struct {
    const char *Name;
    bool PressCancel;
    QString CancelledText, SuccessText;
    bool Escape;
    QString Caption;
    bool Result;
  } const Cases[] = {
      {"success", false, {}, {}, false, u"Zakończono pomyślnie!"_qs, true},
      {"cancelled", true, {}, {}, false, u"Proces przerwano!"_qs, true},
      {"own texts", true, u"Przerwane"_qs, u"Gotowe"_qs, false, u"Przerwane"_qs, true},
      {"own success, Escape", false, u"Przerwane"_qs, u"Gotowe"_qs, true, u"Gotowe"_qs, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Set in each pass, since the same wizard serves all cases and would keep the previous texts.
    // Empty ones bring back the standard captions.
    W.SetCancelledText(C.CancelledText);
    W.SetSuccessText(C.SuccessText);
    W.Start(true, true, u"Przetwarzanie"_qs, u"start"_qs);
    EXPECT_EQ(W.windowTitle(), u"Proszę czekać..."_qs);
    EXPECT_TRUE(W.GetVisible());
    if (C.PressCancel)
      ClickButton(W, "btnCancel");
    QString Seen;
    bool InView = false;
    // Runs while Finish is showing the result. The state has to be noted here, because Finish
    // resets it before returning.
    Driver->Script = [&](TForm &F) {
      Seen = F.windowTitle();
      // In the result view only OK is left, the progress parts and the animation are gone, and the
      // list can be used but has no selected row.
      InView = W.btnOk->isVisible() && !W.btnCancel->isVisible() && !W.ProgressPanel->isVisible() &&
               !W.SubProgressPanel->isVisible() && W.StepList->isEnabled() && W.StepList->currentRow() == -1 &&
               W.BottomBox->isVisible() && !W.Animate->isVisible();
      if (C.Escape)
        Key(F, Qt::Key_Escape);
      else
        ClickButton(F, "btnOk");
    };
    EXPECT_EQ(W.Finish(), C.Result);
    EXPECT_EQ(Seen, C.Caption);
    EXPECT_TRUE(InView);
    // Stop ran: closed, caption empty; the progress state is back for the next start.
    EXPECT_FALSE(W.GetVisible());
    EXPECT_EQ(W.windowTitle(), QString());
    EXPECT_TRUE(W.GetCancelVisible());
    EXPECT_TRUE(W.GetProgressVisible());
    EXPECT_TRUE(W.btnOk->isHidden());
    EXPECT_FALSE(W.StepList->isEnabled());
  }
}

// The variants share one signature, so the table holds member pointers. Info and warning both add
// a row with marker 10, and only an error with text is added to Errors.
TEST_F(ProgressWizardTest, FinishVariantsAddTheirLineAndShowTheirIcon) {
  using TFinish = bool (TFProgressWizard::*)(const QString &);
  struct {
    const char *Name;
    TFinish Finish;
    QString Text;
    int Marker; // -1: no line added
    bool Error;
  } const Cases[] = {
      {"info", &TFProgressWizard::FinishWithInfo, u"informacja"_qs, 10, false},
      {"warning", &TFProgressWizard::FinishWithWarning, u"ostrzeżenie"_qs, 10, false},
      {"error", &TFProgressWizard::FinishWithError, u"awaria"_qs, 20, true},
      {"error, no text", &TFProgressWizard::FinishWithError, QString(), -1, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    W.Start(false, false, u"T"_qs, u"krok"_qs);
    bool ImageShown = false;
    Driver->Script = [&](TForm &F) {
      ImageShown = W.Image->isVisible() && !W.Image->pixmap().isNull();
      ClickButton(F, "btnOk");
    };
    EXPECT_TRUE((W.*C.Finish)(C.Text));
    EXPECT_TRUE(ImageShown);
    EXPECT_TRUE(W.GetImageVisible());
    EXPECT_FALSE(W.GetAnimationVisible());
    // The rows survive the end of the view until the next Start, so they can still be counted:
    // "krok" alone, or "krok" and the final text.
    const int Count = W.StepList->count();
    EXPECT_EQ(Count, C.Marker < 0 ? 1 : 2);
    if (C.Marker >= 0) {
      EXPECT_EQ(W.StepLines().last(), C.Text);
      EXPECT_EQ(W.StepMarker(Count - 1), C.Marker);
    }
    EXPECT_EQ(W.Errors().size(), C.Error ? 1 : 0);
  }
}

// Stands in for the modal loop and throws at once, as an error in an event handler would.
class ThrowingRunner : public TModalRunner {
public:
  TModalResult RunForm(TForm &) override { throw Exception(u"pętla przerwana"_qs); }
};

// Finish must clean up as usual even when an exception passes through it, and must still let the
// exception out.
TEST_F(ProgressWizardTest, ResultViewStopsWhenItsLoopThrows) {
  QLabel Hosted(u"obca kontrolka"_qs);
  W.StartWithControl(true, true, u"T"_qs, u"krok"_qs, &Hosted);
  EXPECT_EQ(Hosted.parentWidget(), W.MainPanel);
  EXPECT_TRUE(W.StepList->isHidden());
  // Takes over from the fixture's driver until the end of the test.
  TModalRunnerScope Throwing(std::make_shared<ThrowingRunner>());
  EXPECT_THROW(W.Finish(), Exception);
  EXPECT_FALSE(W.GetVisible());
  EXPECT_EQ(W.windowTitle(), QString());
  EXPECT_EQ(W.GetHostedControl(), nullptr);
  // The wizard gives the control back without a parent. It belongs to the test's stack, so the
  // wizard must not delete it as a child.
  EXPECT_EQ(Hosted.parentWidget(), nullptr);
  EXPECT_FALSE(W.StepList->isHidden());
  EXPECT_TRUE(W.btnOk->isHidden());
  EXPECT_TRUE(W.GetCancelVisible());
}

TEST_F(ProgressWizardTest, CtrlSInTheResultViewSavesTheLog) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(u"log.txt"_qs);
  // The driver answers the file dialog with this name instead of showing one.
  Driver->FileName = File;
  W.Start(false, false, u"Raport/roczny\tza 2026 rok z bardzo długim tytułem"_qs, u"Krok ą"_qs);
  W.AddError(u"Błąd ż"_qs);
  Driver->Script = [&](TForm &F) {
    Key(F, Qt::Key_S, Qt::ControlModifier);
    ClickButton(F, "btnOk");
  };
  EXPECT_TRUE(W.Finish());
  ASSERT_EQ(Driver->FileDialogs.size(), 1u);
  const TFileDialogRequest &R = Driver->FileDialogs[0];
  EXPECT_TRUE(R.Save);
  // The suggested name comes from the title: the slash and the tab become underscores, and the
  // rest is cut after 40 characters, here in the middle of a word.
  EXPECT_EQ(R.FileName, u"Raport_roczny_za 2026 rok z bardzo długi"_qs);
  EXPECT_EQ(R.Filter, u"Plik tekstowy (*.txt)|*.txt"_qs);
  EXPECT_EQ(R.DefaultExt, u"*.TXT"_qs);
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  // Windows-1250: "ą" is 0xB9, "ł" 0xB3, "ż" 0xBF.
  EXPECT_EQ(F.readAll(), QByteArray("Krok \xB9\r\nB\xB3\xB9" "d \xBF\r\n"));
  // Outside the result view Ctrl+S does nothing.
  W.Start(false, false, u"T"_qs, u"x"_qs);
  Key(W, Qt::Key_S, Qt::ControlModifier);
  // Still the one dialog from before, so the key opened none.
  EXPECT_EQ(Driver->FileDialogs.size(), 1u);
  W.Stop();
}

// The answer replaces the stored state in both directions: the second case starts cancelled from
// the first and ends not cancelled.
TEST_F(ProgressWizardTest, AskCancelAsksAndStoresTheAnswer) {
  struct {
    QString Text;
    int Answer;
    QString Asked;
    bool Cancelled;
  } const Cases[] = {
      {QString(), 6, u"Czy przerwać proces?"_qs, true},
      {u"Przerwać import?"_qs, 7, u"Przerwać import?"_qs, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Asked.toStdString());
    // The driver lasts for the whole test, so the previous case's box has to be removed before
    // counting.
    Driver->Boxes.clear();
    Driver->Answer = [&](const TModalBox &B) {
      EXPECT_EQ(B.Buttons[size_t(B.DefaultButton)].Result, 6);
      return C.Answer;
    };
    EXPECT_EQ(W.AskCancel(C.Text), C.Cancelled);
    EXPECT_EQ(W.GetCancelled(), C.Cancelled);
    ASSERT_EQ(Driver->Boxes.size(), 1u);
    EXPECT_EQ(Driver->Boxes[0].Text, C.Asked);
  }
}

TEST_F(ProgressWizardTest, ProgressSlots) {
  W.Start(true, false, u"T"_qs, u"krok"_qs);
  W.SetMax(50);
  W.SetPosition(10);
  W.StepBy(5);
  EXPECT_EQ(W.GetMax(), 50);
  EXPECT_EQ(W.GetPosition(), 15);
  // 15 + 100 would pass the maximum, so the position stops at 50.
  W.StepBy(100);
  EXPECT_EQ(W.GetPosition(), 50);
  // Adds a row and sets the main position back to 0 in one call.
  W.AddStepResetPosition(u"następny"_qs);
  EXPECT_EQ(W.GetPosition(), 0);
  EXPECT_FALSE(W.GetSubProgressVisible());
  W.SetSubProgressVisible(true);
  W.SetSubMax(8);
  W.SetSubPosition(3);
  W.SubStepBy(2);
  EXPECT_TRUE(W.GetSubProgressVisible());
  EXPECT_TRUE(W.SubProgressPanel->isVisible());
  EXPECT_EQ(W.GetSubMax(), 8);
  EXPECT_EQ(W.GetSubPosition(), 5);
  QString Text;
  W.SetProgressText(u"plik 1"_qs);
  W.GetProgressText(Text);
  EXPECT_EQ(Text, u"plik 1"_qs);
  W.SetSubProgressText(u"wiersz 7"_qs);
  W.GetSubProgressText(Text);
  EXPECT_EQ(Text, u"wiersz 7"_qs);
  W.GetTitle(Text);
  EXPECT_EQ(Text, u"T"_qs);
  W.SetProgressVisible(false);
  EXPECT_FALSE(W.GetProgressVisible());
  EXPECT_FALSE(W.ProgressPanel->isVisible());
  const QStringList Log = {u"jeden"_qs, u"dwa"_qs};
  // Replaces all rows, including the two added above. The null pointer in the next call is ignored
  // and leaves the list as it is.
  W.AssignLog(&Log);
  W.AssignLog(nullptr);
  EXPECT_EQ(W.StepLines(), Log);
  W.Stop();
}

// The result is the position counted from 1, or 0 when nothing matches. Letter case is ignored,
// but the parameter must be exactly one dash and the whole name, so "linux", "--linux" and
// "-linux2" don't count.
TEST(ProgressWizardSwitch, FindsTheFirstMatchingParameter) {
  struct {
    QStringList Params;
    int Position;
  } const Cases[] = {
      {{u"-LINUX"_qs}, 1},
      {{u"plik.sqd"_qs, u"-Linux"_qs, u"-linux"_qs}, 2},
      {{u"linux"_qs, u"--linux"_qs, u"-linux2"_qs}, 0},
      {{}, 0},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Params.join(u' ').toStdString());
    EXPECT_EQ(FindCmdSwitch(u"linux"_qs, C.Params), C.Position);
  }
}

// The title starts at 52 px beside a picture, at 12 px when nothing is drawn, and otherwise 12 px
// after the animation's frame.
TEST_F(ProgressWizardTest, TitleStandsBesideThePictureOrTheAnimation) {
  struct {
    bool Linux;
    bool Image;
    int Left; // -1: the animation's frame width + 12
  } const Cases[] = {{true, false, 12}, {true, true, 52}, {false, false, -1}, {false, true, 52}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << "linux " << C.Linux << " image " << C.Image);
    // Must be set before P is built, so that the wizard starts with the flag in place.
    TNoAnimationScope Switch(FindCmdSwitch(u"linux"_qs, C.Linux ? QStringList{u"-LINUX"_qs} : QStringList{}) != 0);
    TFProgressWizard P;
    P.SetAnimationKind(3);
    if (C.Image)
      P.SetImageFromIcons(0);
    P.SetImageFromIcons(1); // no such icon: nothing
    P.Start(false, false, u"Tytuł"_qs, u"krok"_qs);
    QApplication::processEvents();
    EXPECT_EQ(P.GetImageVisible(), C.Image);
    // This is the wizard's own setting, which stays true with animation switched off. The widget
    // itself is checked next and does stay hidden then.
    EXPECT_EQ(P.GetAnimationVisible(), !C.Image);
    EXPECT_EQ(P.Animate->isVisible(), !C.Linux && !C.Image);
    // Without an open animation there is no frame to measure, so the widget's width is used.
    const int Frame = P.Animate->IsOpen() ? P.Animate->FrameSize().width() : P.Animate->width();
    EXPECT_EQ(P.LTitle->x(), C.Left < 0 ? Frame + 12 : C.Left);
    // QRect::right() is one less than the true edge, hence the + 1. The title always ends 4 px
    // before the panel's edge.
    EXPECT_EQ(P.LTitle->geometry().right() + 1, P.TopPanel->width() - 4);
    EXPECT_EQ(P.Animate->Active(), !C.Linux && !C.Image);
    P.Stop();
  }
}

// The wizard borrows one control at a time. Setting another releases the first without a parent,
// and setting null brings the list back even while the wizard is shown.
TEST_F(ProgressWizardTest, HostedControlReplacesTheStepList) {
  QLabel A(u"a"_qs), B(u"b"_qs);
  W.SetHostedControl(&A);
  EXPECT_EQ(A.parentWidget(), W.MainPanel);
  W.SetHostedControl(&B);
  EXPECT_EQ(A.parentWidget(), nullptr);
  EXPECT_EQ(W.GetHostedControl(), &B);
  W.Start(false, false, u"T"_qs, u"k"_qs);
  EXPECT_TRUE(B.isVisible());
  EXPECT_FALSE(W.StepList->isVisible());
  W.SetHostedControl(nullptr);
  EXPECT_TRUE(W.StepList->isVisible());
  W.Stop();
}

// The start-up routine creates the shared instance and its factory, and the shutdown routine drops
// both, after which the form itself must be gone.
TEST_F(ProgressWizardTest, StartUpEntryKeepsOneInstanceUntilShutdown) {
  ASSERT_EQ(ProgressWizard, nullptr);
  ProgressWizardInitialization();
  ASSERT_NE(ProgressWizard, nullptr);
  ASSERT_TRUE(CreateProgressWizard);
  // The fixture had set this to true, so the false shows that initialization worked it out again
  // from the command line.
  EXPECT_FALSE(NoAnimation); // the test has no "-linux"
  auto *Form = dynamic_cast<TFProgressWizard *>(ProgressWizard.get());
  ASSERT_NE(Form, nullptr);
  // A QPointer turns null when its widget is deleted, which makes the deletion visible at the end.
  QPointer<QWidget> Guard(Form);
  std::shared_ptr<IWindowBounds> Bounds = GetInterface<IWindowBounds>(Form);
  ASSERT_NE(Bounds, nullptr);
  ProgressWizard->SetWindowWidth(600);
  EXPECT_EQ(Bounds->GetWindowWidth(), 600);
  // This is a shared reference to the same form, and while it is held the form would outlive the
  // shutdown.
  Bounds = nullptr;
  ProgressWizardFinalization();
  EXPECT_EQ(ProgressWizard, nullptr);
  EXPECT_FALSE(CreateProgressWizard);
  EXPECT_FALSE(Guard); // freed with its last reference
}

} // namespace
