/*
 * Runs the animation control through its kinds, its playback and its optional resource library,
 * comparing painted frames, frame sizes and recorded events. Frame turns an animation frame into
 * an image, so two animations can be told apart by their pixels. WriteLibrary builds a small
 * library with Qt's rcc tool, and its 20 x 10 frames cannot be mistaken for the program's own 272
 * x 60 ones. The library path is a setting outside the control, so the test that changes it keeps
 * the former value and puts it back.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/JGUITools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class AnimateTest : public GuiTest::Fixture {};

// Index counts from zero. The white fill gives pixels the animation leaves transparent a known
// value, which the comparisons between frames need.
QImage Frame(const TJAnimate &A, int Index) {
  QImage Image(A.FrameSize(), QImage::Format_ARGB32);
  Image.fill(Qt::white);
  QPainter P(&Image);
  A.PaintFrame(P, Index);
  return Image;
}

// A resource file of our own: "AVI_Spakuj" as three 20 x 10 frames of red, green, blue.
bool WriteLibrary(const QString &Folder, const QString &Target) {
  const QString Rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + u"/rcc"_qs;
  if (!QFileInfo(Rcc).isExecutable())
    return false;
  QDir(Folder).mkpath(u"AVI_Spakuj"_qs);
  const Qt::GlobalColor Colors[] = {Qt::red, Qt::green, Qt::blue};
  QString Qrc = u"<RCC><qresource prefix=\"/\">"_qs;
  for (int I = 0; I < 3; ++I) {
    QImage F(20, 10, QImage::Format_RGB32);
    F.fill(Colors[I]);
    F.save(Folder + QStringLiteral("/AVI_Spakuj/%1.png").arg(I));
    // The path is relative to the folder of lib.qrc, so the first picture ends up in the library
    // as /AVI_Spakuj/0.png.
    Qrc += QStringLiteral("<file>AVI_Spakuj/%1.png</file>").arg(I);
  }
  Qrc += u"</qresource></RCC>"_qs;
  QFile File(Folder + u"/lib.qrc"_qs);
  if (!File.open(QIODevice::WriteOnly))
    return false;
  File.write(Qrc.toUtf8());
  // Closing flushes the text to disk before rcc, a separate process, reads it.
  File.close();
  // execute returns a negative number when rcc cannot start or crashes, so those cases count as
  // failure along with a non-zero exit code.
  return QProcess::execute(Rcc, {u"--binary"_qs, Folder + u"/lib.qrc"_qs, u"-o"_qs, Target}) == 0;
}

} // namespace

TEST_F(AnimateTest, EveryKindOpensAnAnimationOfItsOwn) {
  TJAnimate A;
  EXPECT_EQ(A.size(), QSize(100, 80));
  const char *const Names[] = {"AVI_Spakuj", "AVI_CheckUser", "AVI_SendCheck", "AVI_SendNews", "AVI_Stoper"};
  std::vector<QImage> Firsts;
  for (int Kind = 0; Kind <= 12; ++Kind) {
    SCOPED_TRACE(Kind);
    SetAnimateKind(&A, Kind);
    // Kinds 0 to 7 choose a common animation one higher than the kind, while 8 to 12 choose a
    // named resource: kind 12 gives Names[4], "AVI_Stoper".
    if (Kind <= 7) {
      EXPECT_EQ(A.CommonAVI(), TCommonAVI(Kind + 1));
      EXPECT_TRUE(A.ResName().isEmpty());
    } else {
      EXPECT_EQ(A.CommonAVI(), aviNone);
      EXPECT_EQ(A.ResName(), QLatin1String(Names[Kind - 8]));
    }
    ASSERT_TRUE(A.IsOpen());
    EXPECT_EQ(A.size(), A.FrameSize()); // AutoSize
    const QImage First = Frame(A, 0), Middle = Frame(A, A.FrameCount() / 3);
    EXPECT_NE(First, Middle); // it moves
    EXPECT_NE(First, QImage(First.size(), First.format())); // it draws something
    for (const QImage &Other : Firsts)
      EXPECT_NE(Other, First); // and differs from the other kinds
    Firsts.push_back(First);
  }
  // Another kind or none: nothing changes, nothing raises.
  SetAnimateKind(&A, 13);
  EXPECT_EQ(A.ResName(), u"AVI_Stoper"_qs);
  SetAnimateKind(nullptr, 3);
}

TEST_F(AnimateTest, PlayingRepetitionsAndEvents) {
  TJAnimate A;
  QStringList Events;
  A.OnOpen = [&](TObject *) { Events << u"open"_qs; };
  A.OnClose = [&](TObject *) { Events << u"close"_qs; };
  A.OnStart = [&](TObject *) { Events << u"start"_qs; };
  A.OnStop = [&](TObject *) { Events << u"stop"_qs; };
  A.SetActive(true); // nothing open yet: it starts once something opens
  EXPECT_TRUE(Events.isEmpty());
  A.SetRepetitions(1);
  // Start and stop frames count from one but CurrentFrame counts from zero, so 3 and 5 show up
  // below as 2 and 4.
  A.SetStartFrame(3);
  A.SetStopFrame(5);
  SetAnimateKind(&A, 12);
  EXPECT_EQ(Events, QStringList({"open", "start"}));
  EXPECT_EQ(A.CurrentFrame(), 2);
  QElapsedTimer Wait;
  Wait.start();
  // Processing events lets the playback advance. The limit of 3 seconds turns an animation that
  // does not stop into a failed check instead of a hang.
  while (A.Active() && Wait.elapsed() < 3000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(A.Active());
  EXPECT_EQ(A.CurrentFrame(), 4); // stopped on the stop frame
  // Opening another kind closes the current one first. No second "start" follows, because playing
  // had already ended.
  SetAnimateKind(&A, 0);
  EXPECT_EQ(Events, QStringList({"open", "start", "stop", "close", "open"}));
}

TEST_F(AnimateTest, TheResourceLibraryMissingDamagedAndFound) {
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const QString Path = Folder.filePath(u"GUITOOLS.rcc"_qs);
  const QString Former = SetResourceLibraryPath(Path);
  TJAnimate A;

  // Missing: the program's own animations, nothing raised.
  EXPECT_EQ(RequestResourceLibrary(), nullptr);
  A.BindResourceLibrary();
  EXPECT_EQ(A.ResModule(), nullptr);
  SetAnimateKind(&A, 8);
  EXPECT_TRUE(A.IsOpen());
  EXPECT_EQ(A.FrameSize(), QSize(272, 60));

  // Damaged: garbage, then a resource file cut in half; asked again each time.
  QTemporaryDir Build;
  const QString Good = Build.filePath(u"good.rcc"_qs);
  if (!WriteLibrary(Build.path(), Good)) {
    // GTEST_SKIP leaves the test at once, so the former path has to be restored before it.
    SetResourceLibraryPath(Former);
    GTEST_SKIP() << "Qt's rcc is not installed";
  }
  QFile Source(Good);
  ASSERT_TRUE(Source.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Source.readAll();
  for (const QByteArray &Damaged : {QByteArray("not a resource file at all"), Bytes.left(Bytes.size() / 2)}) {
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Damaged);
    F.close();
    EXPECT_EQ(RequestResourceLibrary(), nullptr);
    A.BindResourceLibrary();
    SetAnimateKind(&A, 8);
    EXPECT_EQ(A.FrameSize(), QSize(272, 60));
  }

  // A good one: its animation of the name wins, the others stay the program's.
  QFile::remove(Path);
  // QFile::copy refuses to overwrite, hence the damaged file is removed first.
  ASSERT_TRUE(QFile::copy(Good, Path));
  const TResourceModule Library = RequestResourceLibrary();
  ASSERT_NE(Library, nullptr);
  EXPECT_EQ(RequestResourceLibrary(), Library); // kept
  // Selects a common animation, so that its clearing by the new module can be seen.
  SetAnimateKind(&A, 2);
  A.BindResourceLibrary();
  EXPECT_EQ(A.ResModule(), Library);
  EXPECT_EQ(A.CommonAVI(), aviNone); // a new module clears the common animation
  SetAnimateKind(&A, 8);
  ASSERT_EQ(A.FrameCount(), 3);
  EXPECT_EQ(A.FrameSize(), QSize(20, 10));
  EXPECT_EQ(Frame(A, 1).pixelColor(5, 5), QColor(Qt::green));
  // Kind 9 is "AVI_CheckUser", which the library lacks, so the program's own size comes back.
  SetAnimateKind(&A, 9);
  EXPECT_EQ(A.FrameSize(), QSize(272, 60));
  // A name that steps out of its folder finds nothing, although AVI_Spakuj itself is in the
  // library.
  EXPECT_EQ(LibraryAnimation(Library, u"../AVI_Spakuj"_qs).FrameCount, 0);
  SetResourceLibraryPath(Former);
}
