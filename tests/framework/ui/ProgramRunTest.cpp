// Programs started by the services and screenshots: RunAndWait with a helper program
// that writes down its arguments (exit codes, the command-line split checked against
// Python's shlex, programs that cannot start, the working folder, the end of a wait when
// the application terminates), and SaveScreenshot (a JPEG of the screen's size, one
// unnamed shot kept, the question, an unwritable file).

#include "UiTestSupport.h"
#include "SaveRules.h"
#include "ShlexReference.h"
#include "framework/core/CoreTestSupport.h"

#include "framework/ui/JFormUtils.h"
#include "platform/gui/ProgramRun.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

using namespace GuiTest;

namespace {

// The build passes in the helper's path as a string literal. The helper takes the output file and
// its exit code first, and records the arguments after them.
const QString Helper = QStringLiteral(KELMO_PRINT_ARGUMENTS);

// Single-quotes Text for a command line.
QString Quoted(const QString &Text) {
  // Nothing is special inside single quotes except the quote itself, so each one closes the
  // string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  QString Q = Text;
  Q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + Q + QLatin1Char('\'');
}

// One run as the helper saw it: its working folder and the arguments that followed the output file
// and the exit code.
struct THelperRun {
  QString Folder;
  QStringList Arguments;
};

// What the helper wrote into File; nothing when it did not run.
std::optional<THelperRun> ReadHelperFile(const QString &File) {
  // The tests delete this file before each run, so a file that can't be opened means the helper
  // never started.
  QFile F(File);
  if (!F.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QByteArray Data = F.readAll();
  THelperRun Run;
  // The first line is the folder. After it each argument stands as its length, a colon, its bytes
  // and one separator byte, which lets empty arguments and ones with line breaks be read back
  // exactly.
  qsizetype At = Data.indexOf('\n');
  Run.Folder = QString::fromUtf8(Data.left(At));
  ++At;
  while (At < Data.size()) {
    const qsizetype Colon = Data.indexOf(':', At);
    // The length counts UTF-8 bytes, not characters, so the slice is cut from the raw data before
    // decoding: "Zażółć" has 6 characters but 10 bytes.
    const int Length = Data.mid(At, Colon - At).toInt();
    Run.Arguments << QString::fromUtf8(Data.mid(Colon + 1, Length));
    // Steps over the colon, the argument and its separator. For an argument "a" stored at 0 the
    // colon is at 1 and the length is 1, so the next one starts at 4.
    At = Colon + 1 + Length + 1;
  }
  return Run;
}

// Gives each test its own application object and an empty temporary folder, which is removed with
// the fixture.
class ProgramRunTest : public UiFixture {
protected:
  TDefaultDBScreenApplication Gui;
  QTemporaryDir Dir;
  QString OutFile() const { return Dir.path() + QStringLiteral("/args.txt"); }
};

} // namespace

// Each line is checked three ways against the same table: Python's shlex, SplitCommandLine, and
// what a started program really receives. Quotes and backslashes are honoured, while variables,
// wildcards, backquotes, semicolons and # stay plain text, since no shell takes part.
TEST_F(ProgramRunTest, ArgumentsArriveAsTheCommandLineSplitsThem) {
  struct TCase {
    const char16_t *Params;
    QStringList Expected;
  } const Cases[] = {
      {u"a b\t c", {u"a"_qs, u"b"_qs, u"c"_qs}},
      {u"\"dwa słowa\" x", {u"dwa słowa"_qs, u"x"_qs}},
      {u"'it'\"'\"'s'", {u"it's"_qs}},
      {u"a\\ b", {u"a b"_qs}},
      {u"\"a\\\"b\" \"c\\\\d\"", {u"a\"b"_qs, u"c\\d"_qs}},
      {u"\"a\\nb\" 'c\\d'", {u"a\\nb"_qs, u"c\\d"_qs}},
      {u"'' x\"\"y \"\"", {QString(), u"xy"_qs, QString()}},
      {u"$HOME * `id` $(id)", {u"$HOME"_qs, u"*"_qs, u"`id`"_qs, u"$(id)"_qs}},
      {u"; rm -rf / && echo", {u";"_qs, u"rm"_qs, u"-rf"_qs, u"/"_qs, u"&&"_qs, u"echo"_qs}},
      {u"Zażółć\ngęślą\r\njaźń", {u"Zażółć"_qs, u"gęślą"_qs, u"jaźń"_qs}},
      {u"'a\nb'", {u"a\nb"_qs}},
      {u"   ", {}},
      {u"# nie komentarz", {u"#"_qs, u"nie"_qs, u"komentarz"_qs}},
  };
  QStringList Lines;
  for (const TCase &C : Cases)
    Lines << QString::fromUtf16(C.Params);
  // All the lines go to the reference splitter in one call, and the results come back in the same
  // order.
  const std::vector<std::optional<QStringList>> Shlex = ShlexSplit(Lines);
  // Stops here on a different size, because the loop indexes both lists with the same I.
  ASSERT_EQ(Shlex.size(), std::size(Cases));
  for (size_t I = 0; I < std::size(Cases); ++I) {
    const TCase &C = Cases[I];
    SCOPED_TRACE(Lines[qsizetype(I)].toStdString());
    EXPECT_EQ(Shlex[I], std::optional<QStringList>(C.Expected));
    EXPECT_EQ(SplitCommandLine(Lines[qsizetype(I)]), std::optional<QStringList>(C.Expected));
    // A file left by the previous case would look like a successful run.
    QFile::remove(OutFile());
    // The quoted file name and the 0 go in front, so the case's own text supplies only the
    // recorded arguments. The line of blanks must therefore record none.
    EXPECT_EQ(Gui.RunAndWait(Helper, Quoted(OutFile()) + QStringLiteral(" 0 ") + Lines[qsizetype(I)], QString(),
                             TShowKind::Normal),
              0);
    const std::optional<THelperRun> Run = ReadHelperFile(OutFile());
    ASSERT_TRUE(Run.has_value());
    EXPECT_EQ(Run->Arguments, C.Expected);
  }
}

// A program's own exit code comes back unchanged, while anything that prevents the start gives -1
// and leaves no helper file. A line that can't be split counts as such a failure, even though its
// first arguments are well formed.
TEST_F(ProgramRunTest, ExitCodesAndProgramsThatCannotStart) {
  struct TCase {
    const char *Name;
    QString Program, Params, Directory;
    int Code;
    // Tells whether the helper's file must exist afterwards, which separates a refused start from
    // a program that ran and returned a code.
    bool Ran;
  } const Cases[] = {
      {"zero", Helper, QStringLiteral("0"), QString(), 0, true},
      {"seven", Helper, QStringLiteral("7"), QString(), 7, true},
      {"255", Helper, QStringLiteral("255"), QString(), 255, true},
      {"in a folder", Helper, QStringLiteral("3"), QStringLiteral("@"), 3, true},
      {"missing program", QStringLiteral("/nonexistent/program"), QStringLiteral("0"), QString(), -1, false},
      {"empty program", QString(), QStringLiteral("0"), QString(), -1, false},
      {"missing folder", Helper, QStringLiteral("0"), QStringLiteral("/nonexistent/folder"), -1, false},
      {"unclosed quote", Helper, QStringLiteral("0 \"abc"), QString(), -1, false},
      {"final backslash", Helper, QStringLiteral("0 abc\\"), QString(), -1, false},
      {"a folder as the program", QStringLiteral("/tmp"), QStringLiteral("0"), QString(), -1, false},
      {"a NUL in an argument", Helper, QStringLiteral("0 a") + QChar(0) + QStringLiteral("b"), QString(), -1, false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    QFile::remove(OutFile());
    // "@" in the table stands for the fixture's temporary folder.
    const QString Directory = C.Directory == QLatin1String("@") ? Dir.path() : C.Directory;
    EXPECT_EQ(Gui.RunAndWait(C.Program, Quoted(OutFile()) + QLatin1Char(' ') + C.Params, Directory, TShowKind::Hidden),
              C.Code);
    const std::optional<THelperRun> Run = ReadHelperFile(OutFile());
    EXPECT_EQ(Run.has_value(), C.Ran);
    // The folder is compared only where one was asked for. Both sides are made canonical, because
    // the temporary folder may be reached through a symbolic link.
    if (Run && !Directory.isEmpty()) {
      EXPECT_EQ(QFileInfo(Run->Folder).canonicalFilePath(), QFileInfo(Directory).canonicalFilePath());
    }
  }
  // A program found on the PATH, and one ended by a signal.
  EXPECT_EQ(Gui.RunAndWait(QStringLiteral("true"), QString(), QString(), TShowKind::Normal), 0);
  // The single quotes carry $$ through the split untouched, and sh then replaces it with its own
  // process number. Death by signal 9 is reported the way shells do it, as 128 + 9 = 137.
  EXPECT_EQ(Gui.RunAndWait(QStringLiteral("sh"), QStringLiteral("-c 'kill -9 $$'"), QString(), TShowKind::Normal),
            128 + 9);
}

// The wait has to keep the event loop turning: the first half counts timer ticks during it, the
// second half relies on a timer to end it.
TEST_F(ProgramRunTest, EventsRunWhileWaitingAndTerminationEndsTheWait) {
  int Ticks = 0;
  QTimer Timer;
  QObject::connect(&Timer, &QTimer::timeout, [&] { ++Ticks; });
  Timer.start(20);
  QElapsedTimer Clock;
  Clock.start();
  EXPECT_EQ(Gui.RunAndWait(QStringLiteral("sleep"), QStringLiteral("0.4"), QString(), TShowKind::Normal), 0);
  // The limits are loose on purpose for busy machines: 350 ms for a sleep of 400 ms, and 5 ticks
  // where a 20 ms timer could give about 20.
  EXPECT_GE(Clock.elapsed(), 350);
  EXPECT_GE(Ticks, 5);
  Timer.stop();

  // This fires only if RunAndWait handles events, 200 ms into a sleep of 3 seconds.
  QTimer::singleShot(200, [] { SetTerminationRequested(true); });
  Clock.restart();
  EXPECT_EQ(Gui.RunAndWait(QStringLiteral("sleep"), QStringLiteral("3"), QString(), TShowKind::Normal),
            StillActiveExitCode);
  // Well under the 3 seconds of the program, so the wait was cut short and did not simply run out.
  EXPECT_LT(Clock.elapsed(), 2500);
  // The request is global and would end the waits of later tests.
  SetTerminationRequested(false);
}

namespace {

// The system's temporary folder pointed at a folder of the test for a scope.
class TTmpDirScope {
public:
  TTmpDirScope() : FOld(qgetenv("TMPDIR")) { qputenv("TMPDIR", Dir.path().toUtf8()); }
  // Runs before Dir is destroyed, so the variable no longer names the folder when that is removed.
  ~TTmpDirScope() { qputenv("TMPDIR", FOld); }
  // The folder carries the numeric user id, so the expected path depends on who runs the test.
  QString ShotFolder() const { return Dir.path() + QStringLiteral("/kelmo-%1/Quistra_Prn").arg(getuid()); }
  // Members are built before the constructor's body runs, so this folder is created under the old
  // TMPDIR and not inside itself.
  QTemporaryDir Dir;

private:
  QByteArray FOld;
};

// Catches file addresses handed to QDesktopServices, so no file manager starts and the tests can
// see what would have opened. It must be a QObject with a slot, because Qt calls the handler by
// its name.
class TOpenedFolders : public QObject {
  Q_OBJECT

public:
  TOpenedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  // The handler must go before the object does, or Qt would keep a receiver that no longer exists.
  ~TOpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QList<QUrl> Opened;

public slots:
  void Open(const QUrl &Url) { Opened << Url; }
};

} // namespace

// The saved picture has the size of the screen whatever rectangle is asked for: none, one without
// a width, a proper one, or one starting left of the screen.
TEST_F(ProgramRunTest, ScreenshotIsAJpegOfTheScreensSize) {
  const QSize Screen = QGuiApplication::primaryScreen()->geometry().size();
  struct TCase {
    int Left, Top, Width, Height;
  } const Cases[] = {{0, 0, 0, 0}, {10, 20, 0, 50}, {10, 20, 30, 40}, {-5, 10, 30, 40}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Left << "," << C.Top << "," << C.Width << "," << C.Height);
    const QString Name = Dir.path() + QStringLiteral("/zrzut.jpg");
    // Starts with other text to show that the call replaces it with the name used.
    QString Saved = QStringLiteral("stare");
    EXPECT_TRUE(Gui.SaveScreenshot(0, Name, false, C.Left, C.Top, C.Width, C.Height, Saved));
    EXPECT_EQ(Saved, Name);
    QImageReader Reader(Name);
    EXPECT_EQ(Reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(Reader.size(), Screen);
  }
}

// The asked part is drawn unscaled in the top left corner of a picture that keeps the screen's
// size.
TEST_F(ProgramRunTest, ScreenshotTakesTheAskedRectangle) {
  QWidget Red;
  Red.setWindowFlags(Qt::FramelessWindowHint);
  Red.setAutoFillBackground(true);
  QPalette P = Red.palette();
  P.setColor(QPalette::Window, Qt::red);
  Red.setPalette(P);
  // Covers x from 50 to 129 and y from 60 to 139, so (90, 100) is its middle and (20, 20) lies
  // outside.
  Red.setGeometry(50, 60, 80, 80);
  Red.show();
  // Lets the window paint itself before the screen is grabbed.
  QApplication::processEvents();
  const auto Redness = [](const QImage &Image, QPoint At) {
    // JPEG changes colours slightly, so the test uses limits instead of pure red.
    const QColor C = Image.pixelColor(At);
    return C.red() > 200 && C.green() < 60 && C.blue() < 60;
  };
  const QString Name = Dir.path() + QStringLiteral("/zrzut.jpg");
  QString Saved;
  ASSERT_TRUE(Gui.SaveScreenshot(0, Name, false, 0, 0, 0, 0, Saved));
  const QImage Whole(Name);
  if (!Redness(Whole, QPoint(90, 100)))
    GTEST_SKIP() << "this platform's screen grab shows no windows";
  EXPECT_FALSE(Redness(Whole, QPoint(20, 20)));
  // The rectangle (100, 110, 60, 60) holds red only in its top left 30 x 30.
  ASSERT_TRUE(Gui.SaveScreenshot(0, Name, false, 100, 110, 60, 60, Saved));
  const QImage Part(Name);
  EXPECT_EQ(Part.size(), Whole.size());
  EXPECT_TRUE(Redness(Part, QPoint(10, 10)));
  EXPECT_TRUE(Redness(Part, QPoint(25, 25)));
  // This point is inside the asked rectangle but beyond its red corner, and the next one is beyond
  // the rectangle itself. Had the part been stretched to the screen, the red would have reached
  // them.
  EXPECT_FALSE(Redness(Part, QPoint(40, 40)));
  EXPECT_FALSE(Redness(Part, QPoint(100, 100)));
}

namespace {

// A screenshot of a frameless window over the whole screen, noise when Big and grey
// otherwise, saved to Path.
void SaveScreenshotOfNoise(const QString &Path, bool Big) {
  const QRect Screen = QGuiApplication::primaryScreen()->geometry();
  QImage Image(Screen.size(), QImage::Format_RGB32);
  Image.fill(Qt::gray);
  if (Big) {
    // Noise compresses badly, which makes the Big file clearly larger than the grey one.
    const QByteArray Noise = SaveRules::Noise(true).repeated(8);
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X) {
        // Takes three bytes per pixel and wraps round when the noise runs out. The remainder is at
        // most size - 4, so At + 2 stays inside the array.
        const qsizetype At = (qsizetype(Y) * Image.width() + X) * 3 % (Noise.size() - 3);
        Image.setPixel(X, Y, qRgb(uint8_t(Noise[At]), uint8_t(Noise[At + 1]), uint8_t(Noise[At + 2])));
      }
  }
  QLabel Window;
  Window.setWindowFlags(Qt::FramelessWindowHint);
  Window.setPixmap(QPixmap::fromImage(Image));
  Window.setGeometry(Screen);
  Window.show();
  QApplication::processEvents();
  // Makes its own application object because the SaveRules checks call this as a plain function
  // with only a path and a flag.
  TDefaultDBScreenApplication Gui;
  QString Saved;
  Gui.SaveScreenshot(0, Path, false, 0, 0, 0, 0, Saved);
}

} // namespace

// The screenshot was written by QImage::save, which cuts the old file on a full disk,
// overwrites a 0444 file and makes a dangling link's target.
TEST_F(ProgramRunTest, ScreenshotsKeepTheRulesOfEverySave) {
  const QString Probe = Dir.path() + QStringLiteral("/probe.jpg");
  SaveScreenshotOfNoise(Probe, false);
  const QByteArray Grey = SaveRules::Bytes(Probe);
  SaveScreenshotOfNoise(Probe, true);
  // If grabs don't show windows, both files hold the same picture and the checks could not tell a
  // large save from a small one. The noise file must be at least 64 KiB larger to go on.
  if (SaveRules::Bytes(Probe).size() < Grey.size() + 64 * 1024)
    GTEST_SKIP() << "this platform's screen grab shows no windows";
  // Gives each check a folder of its own, so files left by one can't disturb the next.
  const auto Folder = [&](const char *Name) {
    const QString Path = Dir.path() + u'/' + QLatin1String(Name);
    QDir().mkpath(Path);
    return Path;
  };
  // A check returns a description of what went wrong, so the empty string is the pass.
  EXPECT_EQ(SaveRules::CheckModes(SaveScreenshotOfNoise, Folder("modes")), QString());
  EXPECT_EQ(SaveRules::CheckLinksAndNames(SaveScreenshotOfNoise, Folder("links")), QString());
  EXPECT_EQ(SaveRules::CheckFileSizeLimit(SaveScreenshotOfNoise, Folder("limit")), QString());
  if (SaveRules::NormalUserUnavailable().isEmpty()) {
    QTemporaryDir User; // a folder the normal user can reach
    EXPECT_EQ(SaveRules::CheckAsNormalUser(SaveScreenshotOfNoise, User.path()), QString());
  }
}

TEST_F(ProgramRunTest, UnnamedScreenshotsKeepOnlyTheNewest) {
  // Points the temporary folder at a new one, so shots from earlier runs can't appear in the
  // listing below.
  const TTmpDirScope Tmp;
  QString First, Second;
  {
    // The name is made from the time in whole seconds, so the clock is fixed and the two shots are
    // one second apart: 14:05:06 gives 20260302140506.jpg.
    const TFixedClock Clock(EncodeDateTime(2026, 3, 2, 14, 5, 6, 0));
    EXPECT_TRUE(Gui.SaveScreenshot(0, QString(), false, 0, 0, 0, 0, First));
  }
  {
    const TFixedClock Clock(EncodeDateTime(2026, 3, 2, 14, 5, 7, 0));
    EXPECT_TRUE(Gui.SaveScreenshot(0, QString(), false, 0, 0, 0, 0, Second));
  }
  EXPECT_EQ(QFileInfo(First).fileName(), QStringLiteral("20260302140506.jpg"));
  EXPECT_EQ(QFileInfo(Second).fileName(), QStringLiteral("20260302140507.jpg"));
  EXPECT_EQ(QFileInfo(Second).canonicalPath(), QFileInfo(Tmp.ShotFolder()).canonicalFilePath());
  // The second save removed the first file, although First still holds its name.
  EXPECT_EQ(QDir(Tmp.ShotFolder()).entryList(QDir::Files), QStringList{QStringLiteral("20260302140507.jpg")});
}

TEST_F(ProgramRunTest, ScreenshotAsksToOpenItsFolder) {
  TOpenedFolders Folders;
  // 6 accepts the question and 7 declines it. Only the first may open the folder.
  for (const int Answer : {6, 7}) {
    SCOPED_TRACE(Answer);
    // Folders outlives the loop and has to be emptied, whereas the driver is new in each pass.
    Folders.Opened.clear();
    TDriverScope Driver;
    Driver->Answer = [&](const TModalBox &) { return Answer; };
    const QString Name = Dir.path() + QStringLiteral("/zrzut.jpg");
    QString Saved;
    EXPECT_TRUE(Gui.SaveScreenshot(0, Name, true, 0, 0, 0, 0, Saved));
    ASSERT_EQ(Driver->Boxes.size(), 1u);
    const TModalBox &Box = Driver->Boxes[0];
    EXPECT_EQ(Box.Text, QStringLiteral("Zrzut ekranu zapisano w ") + Name +
                            QStringLiteral("\rCzy chcesz teraz otworzyć katalog z plikiem ?"));
    // DefaultButton is an index into Buttons, and the preselected button must be the accepting
    // one.
    EXPECT_EQ(Box.Buttons[size_t(Box.DefaultButton)].Result, 6);
    EXPECT_EQ(Folders.Opened.size(), Answer == 6 ? 1 : 0);
    if (!Folders.Opened.isEmpty()) {
      EXPECT_EQ(Folders.Opened[0].toLocalFile(), Dir.path());
    }
  }
}

TEST_F(ProgramRunTest, UnwritableScreenshotRaisesAndLeavesNoName) {
  QString Saved = QStringLiteral("stare");
  try {
    Gui.SaveScreenshot(0, QStringLiteral("/nonexistent/folder/zrzut.jpg"), false, 0, 0, 0, 0, Saved);
    // Reached only when the save did not throw, which would otherwise pass unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const EFCreateError &E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("/nonexistent/folder/zrzut.jpg")));
  }
  // The name is cleared even though the call throws, so a caller can't take the old text for a
  // saved file.
  EXPECT_TRUE(Saved.isEmpty());
}

// The results follow the Windows ShellExecute convention: values above 32 mean success and 2 means
// file not found.
TEST_F(ProgramRunTest, ShellOpenResults) {
  TOpenedFolders Folders;
  EXPECT_EQ(Gui.ShellOpen(Dir.path(), QString(), QString(), TShowKind::Hidden), 33);
  // The relative name is looked up in the given folder, where the file does not exist yet. The
  // same call succeeds once the next line has created it.
  EXPECT_EQ(Gui.ShellOpen(QStringLiteral("args.txt"), QString(), Dir.path(), TShowKind::Normal), 2);
  QFile(OutFile()).open(QIODevice::WriteOnly);
  EXPECT_EQ(Gui.ShellOpen(QStringLiteral("args.txt"), QString(), Dir.path(), TShowKind::Normal), 33);
  // Only the folder and the existing file reached the handler. The failed call opened nothing.
  ASSERT_EQ(Folders.Opened.size(), 2);
  EXPECT_EQ(Folders.Opened[1].toLocalFile(), OutFile());
}

#include "ProgramRunTest.moc"
