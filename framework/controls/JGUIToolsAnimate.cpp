// The animation control, the program's own animations and the resource library.

#include "framework/controls/JGUITools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QResource>

#include <cmath>
#include <map>

// The loaded library: its files appear under this root.
class TResourceLibrary {
public:
  // LibraryAnimation builds its paths from the same root the file is registered under, so
  // animation "X" lies in ":/GUITOOLS/X".
  static constexpr const char *Root = "/GUITOOLS";
};

namespace {

// --- The program's own animations: small scenes painted frame by frame ---------------------

constexpr int SceneWidth = 272;
constexpr int SceneHeight = 60;
// One cycle lasts 16 x 80 = 1280 ms. A frame 16 would look like frame 0, so the loop has no
// visible jump.
constexpr int SceneFrames = 16;
constexpr int SceneInterval = 80;
constexpr double Pi = 3.14159265358979323846;

using TGlyph = void (*)(QPainter &P, const QRectF &R);

void Folder(QPainter &P, const QRectF &R) {
  P.setPen(QColor(0x80, 0x60, 0x00));
  P.setBrush(QColor(0xF0, 0xC8, 0x40));
  P.drawRect(QRectF(R.left(), R.top(), R.width() * 0.4, R.height() * 0.2));
  P.drawRect(QRectF(R.left(), R.top() + R.height() * 0.15, R.width(), R.height() * 0.85));
}

void Page(QPainter &P, const QRectF &R) {
  P.setPen(Qt::black);
  P.setBrush(Qt::white);
  // The same length is cut from the top and the right edge, so the corner is always a 45 degree
  // cut.
  const double Fold = R.width() * 0.3;
  QPainterPath Path;
  Path.moveTo(R.topLeft());
  Path.lineTo(R.right() - Fold, R.top());
  Path.lineTo(R.right(), R.top() + Fold);
  Path.lineTo(R.bottomRight());
  Path.lineTo(R.bottomLeft());
  Path.closeSubpath();
  P.drawPath(Path);
  P.setPen(QColor(0x80, 0x80, 0x80));
  // The text lines begin 2 pixels below the fold. A page 18 x 22 has a fold of 5.4 and so gets
  // five lines, at 7.4 to 19.4.
  for (double Y = R.top() + Fold + 2; Y < R.bottom() - 2; Y += 3)
    P.drawLine(QPointF(R.left() + 2, Y), QPointF(R.right() - 2, Y));
}

void Monitor(QPainter &P, const QRectF &R) {
  P.setPen(Qt::black);
  P.setBrush(QColor(0xC0, 0xC0, 0xC0));
  P.drawRect(QRectF(R.left(), R.top(), R.width(), R.height() * 0.75));
  P.setBrush(QColor(0x00, 0x00, 0x80));
  P.drawRect(QRectF(R.left() + 3, R.top() + 3, R.width() - 6, R.height() * 0.75 - 6));
  P.setBrush(QColor(0xC0, 0xC0, 0xC0));
  P.drawRect(QRectF(R.left() + R.width() * 0.3, R.top() + R.height() * 0.8, R.width() * 0.4, R.height() * 0.2));
}

void Bin(QPainter &P, const QRectF &R) {
  P.setPen(Qt::black);
  P.setBrush(QColor(0xA0, 0xA0, 0xA0));
  P.drawRect(QRectF(R.left(), R.top(), R.width(), R.height() * 0.12));
  P.drawRect(QRectF(R.left() + R.width() * 0.1, R.top() + R.height() * 0.15, R.width() * 0.8, R.height() * 0.85));
  for (int I = 1; I < 4; ++I) {
    const double X = R.left() + R.width() * (0.1 + 0.2 * I);
    P.drawLine(QPointF(X, R.top() + R.height() * 0.25), QPointF(X, R.bottom() - 3));
  }
}

void Box(QPainter &P, const QRectF &R) {
  P.setPen(QColor(0x60, 0x30, 0x00));
  P.setBrush(QColor(0xC0, 0x80, 0x40));
  P.drawRect(R);
  P.drawLine(QPointF(R.left(), R.top() + R.height() * 0.3), QPointF(R.right(), R.top() + R.height() * 0.3));
  P.drawLine(QPointF(R.center().x(), R.top()), QPointF(R.center().x(), R.top() + R.height() * 0.3));
}

void Person(QPainter &P, const QRectF &R) {
  P.setPen(Qt::black);
  P.setBrush(QColor(0xF0, 0xC0, 0x90));
  const double D = R.width() * 0.45;
  P.drawEllipse(QRectF(R.center().x() - D / 2, R.top(), D, D));
  P.setBrush(QColor(0x30, 0x60, 0xC0));
  // Chord angles count in sixteenths of a degree, so this is the upper half of the ellipse only.
  // The shoulders are therefore 0.6 of the height, half of the 1.2 given.
  P.drawChord(QRectF(R.left(), R.top() + D, R.width(), R.height() * 1.2), 0, 180 * 16);
}

void Envelope(QPainter &P, const QRectF &R) {
  P.setPen(Qt::black);
  P.setBrush(QColor(0xFF, 0xFF, 0xE0));
  P.drawRect(R);
  P.drawLine(R.topLeft(), QPointF(R.center().x(), R.center().y()));
  P.drawLine(R.topRight(), QPointF(R.center().x(), R.center().y()));
}

void Globe(QPainter &P, const QRectF &R) {
  P.setPen(QColor(0x00, 0x40, 0x80));
  P.setBrush(QColor(0x40, 0x90, 0xE0));
  P.drawEllipse(R);
  P.setBrush(Qt::NoBrush);
  P.drawEllipse(QRectF(R.left() + R.width() * 0.3, R.top(), R.width() * 0.4, R.height()));
  P.drawLine(QPointF(R.left(), R.center().y()), QPointF(R.right(), R.center().y()));
}

void Magnifier(QPainter &P, const QRectF &R) {
  P.setPen(QPen(QColor(0x40, 0x40, 0x40), 3));
  P.drawLine(QPointF(R.left() + R.width() * 0.6, R.top() + R.height() * 0.6), R.bottomRight());
  P.setPen(QPen(Qt::black, 2));
  P.setBrush(QColor(0xD0, 0xF0, 0xFF, 0xC0));
  P.drawEllipse(QRectF(R.left(), R.top(), R.width() * 0.65, R.height() * 0.65));
}

// Orbit circles the mover round one central glyph, Fly carries pieces from left to right along an
// arc, Vanish does the same while they fade, and Spin draws the stopwatch without using any glyph.
enum class TMotion : uint8_t { Orbit, Fly, Vanish, Spin };

// To may be null, which leaves the right side empty. From and Mover are called unchecked, so only
// a Spin scene may leave them null. Movers counts for Fly and Vanish alone.
struct TScene {
  const char *Name;
  TMotion Motion;
  TGlyph From;
  TGlyph To;
  TGlyph Mover;
  int Movers; // pieces under way at once
};

// The names must match CommonNames and NamedKinds, or the lookup gives an empty clip. Clips keep
// references to these entries, so the table has to live as long as the program.
const TScene Scenes[] = {
    {"aviFindFolder", TMotion::Orbit, Folder, nullptr, Magnifier, 1},
    {"aviFindFile", TMotion::Orbit, Page, nullptr, Magnifier, 1},
    {"aviFindComputer", TMotion::Orbit, Monitor, nullptr, Magnifier, 1},
    {"aviCopyFiles", TMotion::Fly, Folder, Folder, Page, 3},
    {"aviCopyFile", TMotion::Fly, Folder, Folder, Page, 1},
    {"aviRecycleFile", TMotion::Fly, Folder, Bin, Page, 1},
    {"aviEmptyRecycle", TMotion::Vanish, Bin, nullptr, Page, 2},
    {"aviDeleteFile", TMotion::Vanish, Folder, nullptr, Page, 1},
    {"AVI_Spakuj", TMotion::Fly, Folder, Box, Page, 2},
    {"AVI_CheckUser", TMotion::Orbit, Person, nullptr, Magnifier, 1},
    {"AVI_SendCheck", TMotion::Fly, Monitor, Monitor, Envelope, 1},
    {"AVI_SendNews", TMotion::Fly, Monitor, Globe, Envelope, 2},
    {"AVI_Stoper", TMotion::Spin, nullptr, nullptr, nullptr, 1},
};

void PaintStopwatch(QPainter &P, double Turn) {
  const QRectF Face(SceneWidth / 2.0 - 22, 10, 44, 44);
  P.setPen(QPen(Qt::black, 2));
  P.setBrush(QColor(0xC0, 0xC0, 0xC0));
  P.drawRect(QRectF(Face.center().x() - 4, 3, 8, 7));
  P.setBrush(Qt::white);
  P.drawEllipse(Face);
  for (int I = 0; I < 12; ++I) {
    // The angle runs clockwise from twelve o'clock because Y grows downwards: I = 3 gives (1, 0),
    // the mark at three o'clock.
    const double A = I * Pi / 6;
    P.drawLine(Face.center() + QPointF(std::sin(A), -std::cos(A)) * 18, Face.center() + QPointF(std::sin(A), -std::cos(A)) * 21);
  }
  P.setPen(QPen(Qt::red, 2));
  const double A = Turn * 2 * Pi;
  P.drawLine(Face.center(), Face.center() + QPointF(std::sin(A), -std::cos(A)) * 17);
}

void PaintScene(const TScene &S, QPainter &P, int Frame) {
  P.setRenderHint(QPainter::Antialiasing);
  // The part of the cycle done, from 0 to 15/16 for frames 0 to 15.
  const double T = double(Frame) / SceneFrames;
  if (S.Motion == TMotion::Spin) {
    PaintStopwatch(P, T);
    return;
  }
  // The right glyph spans 208 to 248, which leaves the same margin of 24 as on the left.
  const QRectF Left(24, 14, 40, 40), Right(SceneWidth - 64, 14, 40, 40);
  if (S.Motion == TMotion::Orbit) {
    const QRectF Base(SceneWidth / 2.0 - 20, 12, 40, 40);
    S.From(P, Base);
    const double A = T * 2 * Pi;
    // The path is a flat ellipse, 22 wide and 10 high from its centre; the 12 taken off centres
    // the 24 x 24 glyph on it. At frame 4 the mover stands straight below the centre.
    S.Mover(P, QRectF(Base.center() + QPointF(std::cos(A) * 22 - 12, std::sin(A) * 10 - 12), QSizeF(24, 24)));
    return;
  }
  S.From(P, Left);
  if (S.To)
    S.To(P, Right);
  for (int M = 0; M < S.Movers; ++M) {
    // Pieces are spread evenly over the cycle and wrap round. With three movers at frame 8 they
    // stand at 0.5, 0.83 and 0.17 of the way.
    const double U = std::fmod(T + double(M) / S.Movers, 1.0);
    const double X = Left.center().x() + (Right.center().x() - Left.center().x()) * U;
    // The arc starts and ends at Y = 30 and peaks at 8 halfway.
    const double Y = 30 - std::sin(U * Pi) * 22;
    // Saved for each piece, so that the opacity of one does not carry over to the next.
    P.save();
    if (S.Motion == TMotion::Vanish)
      P.setOpacity(1 - U);
    S.Mover(P, QRectF(X - 9, Y - 11, 18, 22));
    P.restore();
  }
}

// --- The resource library ------------------------------------------------------------------

QString &LibraryPath() {
  static QString Path;
  return Path;
}

// Frames of an animated image or of the library, as a clip.
TAnimationClip FramesClip(std::vector<QImage> Frames, int Interval) {
  TAnimationClip Clip;
  // A frame count of 0 is what IsOpen takes as "no animation".
  if (Frames.empty())
    return Clip;
  // Copies of the clip copy its paint function; the shared pointer lets them all use one set of
  // images, freed with the last copy.
  auto Shared = std::make_shared<std::vector<QImage>>(std::move(Frames));
  Clip.FrameCount = int(Shared->size());
  // Without a positive delay the timer would fire without pause, so 100 ms stands in.
  Clip.Interval = Interval > 0 ? Interval : 100;
  Clip.Size = Shared->front().size();
  Clip.PaintFrame = [Shared](QPainter &P, int Frame) {
    if (Frame >= 0 && size_t(Frame) < Shared->size())
      P.drawImage(0, 0, (*Shared)[size_t(Frame)]);
  };
  return Clip;
}

// Decodes the whole file into memory at once. The delay is asked for once, before the first frame,
// and then holds for all of them. A file that cannot be read gives an empty clip.
TAnimationClip FileAnimation(const QString &FileName) {
  QImageReader Reader(FileName);
  std::vector<QImage> Frames;
  const int Interval = Reader.nextImageDelay();
  // An animation of more frames than any control shows is a damaged file.
  for (int I = 0; I < 10000 && Reader.canRead(); ++I) {
    QImage Frame = Reader.read();
    // Frames read before a damaged one are kept and play as a shorter animation.
    if (Frame.isNull())
      break;
    Frames.push_back(std::move(Frame));
  }
  return FramesClip(std::move(Frames), Interval);
}

} // namespace

namespace {
// The one owner of the library. Controls hold plain pointers to it as their module, so it must not
// be replaced or freed while they exist.
std::unique_ptr<TResourceLibrary> &LoadedLibrary() {
  static std::unique_ptr<TResourceLibrary> Library;
  return Library;
}

// Indexed by the value of TCommonAVI, so the order must follow the enum; the empty first entry
// stands for aviNone.
const QString CommonNames[] = {QString(),          QStringLiteral("aviFindFolder"),  QStringLiteral("aviFindFile"),
                               QStringLiteral("aviFindComputer"), QStringLiteral("aviCopyFiles"),
                               QStringLiteral("aviCopyFile"),     QStringLiteral("aviRecycleFile"),
                               QStringLiteral("aviEmptyRecycle"), QStringLiteral("aviDeleteFile")};
const char *const NamedKinds[] = {"AVI_Spakuj", "AVI_CheckUser", "AVI_SendCheck", "AVI_SendNews", "AVI_Stoper"};
} // namespace

// The name must match exactly, including case.
TAnimationClip ProgramAnimation(const QString &Name) {
  for (const TScene &S : Scenes)
    if (Name == QLatin1String(S.Name)) {
      TAnimationClip Clip;
      Clip.FrameCount = SceneFrames;
      Clip.Interval = SceneInterval;
      Clip.Size = {SceneWidth, SceneHeight};
      Clip.PaintFrame = [&S](QPainter &P, int Frame) { PaintScene(S, P, Frame); };
      return Clip;
    }
  return {};
}

TResourceModule RequestResourceLibrary() {
  std::unique_ptr<TResourceLibrary> &Library = LoadedLibrary();
  // Once loaded, the library is returned without looking at the path, so a path set later has no
  // effect.
  if (Library)
    return Library.get();
  const QString Path = LibraryPath().isEmpty()
                           ? QCoreApplication::applicationDirPath() + QStringLiteral("/GUITOOLS.rcc")
                           : LibraryPath();
  // Qt refuses a file that is no resource file (or whose parts lie outside it).
  if (!QFileInfo(Path).isFile() || !QResource::registerResource(Path, QLatin1String(TResourceLibrary::Root)))
    return nullptr;
  // Set only after the registration succeeded; a failure leaves it null and so lets the next
  // request try again.
  Library = std::make_unique<TResourceLibrary>();
  return Library.get();
}

QString SetResourceLibraryPath(const QString &Path) { return std::exchange(LibraryPath(), Path); }

TAnimationClip LibraryAnimation(TResourceModule Module, const QString &Name) {
  // A slash would lead into a folder below the animation's own level, so such a name counts as
  // unknown.
  if (!Module || Name.isEmpty() || Name.contains(u'/'))
    return {};
  const QDir Folder(QStringLiteral(":%1/%2").arg(QLatin1String(TResourceLibrary::Root), Name));
  if (!Folder.exists())
    return {};
  // Frames in the order of their numbers: 0, 1, 2, ... 10, 11.
  std::map<int, QString> Files;
  for (const QFileInfo &F : Folder.entryInfoList(QDir::Files)) {
    bool Ok = false;
    // "10.png" gives 10, while a file whose name is no number is passed over. Gaps do no harm: 0,
    // 2 and 5 make three frames.
    const int N = F.completeBaseName().toInt(&Ok);
    if (Ok && N >= 0)
      Files[N] = F.filePath();
  }
  std::vector<QImage> Frames;
  for (const auto &[N, Path] : Files) {
    QImage Frame(Path);
    // One unreadable frame rejects the whole animation, and Reopen then falls back to the
    // program's own of that name.
    if (Frame.isNull())
      return {};
    // A clip has a single size, that of its first frame; the others are stretched to it without
    // keeping their proportions.
    if (!Frames.empty() && Frame.size() != Frames.front().size())
      Frame = Frame.scaled(Frames.front().size());
    Frames.push_back(std::move(Frame));
  }
  return FramesClip(std::move(Frames), 100);
}

// --- TJAnimate ---------------------------------------------------------------------------

TJAnimate::TJAnimate(QWidget *AOwner) : TCustomControl(AOwner) {
  resize(100, 80);
  // The attribute promises Qt that the control fills every pixel itself, which Paint does only
  // when not transparent.
  setAttribute(Qt::WA_OpaquePaintEvent, !FTransparent);
  connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

// The wish is kept even with nothing open, and Reopen acts on it later. Setting it again while
// playing does not restart the animation.
void TJAnimate::SetActive(bool Value) {
  FActive = Value;
  if (Value && IsOpen() && !FPlaying)
    StartPlaying();
  else if (!Value)
    StopPlaying();
}

void TJAnimate::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (Value && IsOpen())
    resize(FClip.Size);
}

void TJAnimate::SetCenter(bool Value) {
  FCenter = Value;
  update();
}

void TJAnimate::SetTransparent(bool Value) {
  FTransparent = Value;
  // Transparent: the parent's pixels show under the frames.
  setAttribute(Qt::WA_OpaquePaintEvent, !Value);
  update();
}

// A real value displaces the other sources. Setting aviNone clears only this one, so a file name
// or resource name still set is opened instead. The three setters below follow the same pattern.
void TJAnimate::SetCommonAVI(TCommonAVI Value) {
  FCommonAVI = Value;
  if (Value != aviNone) {
    FFileName.clear();
    FResName.clear();
    FResId = 0;
  }
  Reopen();
}

void TJAnimate::SetFileName(const QString &Value) {
  FFileName = Value;
  if (!Value.isEmpty()) {
    FCommonAVI = aviNone;
    FResName.clear();
    FResId = 0;
  }
  Reopen();
}

void TJAnimate::SetResName(const QString &Value) {
  FResName = Value;
  if (!Value.isEmpty()) {
    FCommonAVI = aviNone;
    FFileName.clear();
    FResId = 0;
  }
  Reopen();
}

void TJAnimate::SetResId(int Value) {
  FResId = Value;
  if (Value != 0) {
    FCommonAVI = aviNone;
    FFileName.clear();
    FResName.clear();
  }
  Reopen();
}

// The resource name and number are kept, so a named animation is looked up again in the new
// module.
void TJAnimate::SetResModule(TResourceModule Value) {
  FResModule = Value;
  FCommonAVI = aviNone;
  FFileName.clear();
  Reopen();
}

void TJAnimate::BindResourceLibrary() {
  const TResourceModule Library = RequestResourceLibrary();
  // Binding the same library twice must not clear the sources or restart the animation; a missing
  // library leaves the module as it was.
  if (Library && Library != FResModule)
    SetResModule(Library);
}

// The order matters to handlers: OnStop runs while the old clip is still open, OnClose after it is
// gone, OnOpen once the new frame and size are set, and OnStart last.
void TJAnimate::Reopen() {
  const bool WasOpen = IsOpen();
  StopPlaying();
  FClip = {};
  FFrame = 0;
  if (WasOpen && OnClose)
    OnClose(this);
  if (FCommonAVI != aviNone) {
    FClip = ProgramAnimation(CommonNames[FCommonAVI]);
  } else if (!FFileName.isEmpty()) {
    FClip = FileAnimation(FFileName);
  } else if (!FResName.isEmpty() || FResId != 0) {
    const QString Name = FResName.isEmpty() ? QStringLiteral("#%1").arg(FResId) : FResName;
    // The library's animation of the name wins over the program's own.
    FClip = LibraryAnimation(FResModule, Name);
    if (!IsOpen())
      FClip = ProgramAnimation(Name);
  }
  if (IsOpen()) {
    // Start frames count from 1 and are limited to the clip: 20 in a clip of 16 frames gives index
    // 15.
    FFrame = std::min(FStartFrame, FClip.FrameCount) - 1;
    if (FAutoSize)
      resize(FClip.Size);
    if (OnOpen)
      OnOpen(this);
    if (FActive)
      StartPlaying();
  }
  update();
}

void TJAnimate::StartPlaying() {
  FPlaying = true;
  FPlayed = 0;
  FFrame = std::min(FStartFrame, FClip.FrameCount) - 1;
  FTimer.start(FClip.Interval);
  update();
  if (OnStart)
    OnStart(this);
}

// The guard gives one OnStop for each start. FActive stays untouched, so that Reopen can stop the
// old clip and go on playing with the new one.
void TJAnimate::StopPlaying() {
  if (!FPlaying)
    return;
  FPlaying = false;
  FTimer.stop();
  if (OnStop)
    OnStop(this);
}

void TJAnimate::Tick() {
  // The last index played: of 16 frames, a stop frame of 0 gives 15 and a stop frame of 5 gives 4.
  const int Last = (FStopFrame == 0 ? FClip.FrameCount : std::min(FStopFrame, FClip.FrameCount)) - 1;
  if (++FFrame > Last) {
    // A pass is counted when the frame runs beyond the last one. Frames 1 to 4 with two
    // repetitions end at the eighth tick, resting on index 3.
    ++FPlayed;
    if (FRepetitions > 0 && FPlayed >= FRepetitions) {
      FFrame = Last;
      // Cleared before StopPlaying, so an OnStop handler sees the control inactive and may
      // activate it again.
      FActive = false;
      StopPlaying();
    } else {
      FFrame = std::min(FStartFrame, FClip.FrameCount) - 1;
    }
  }
  update();
}

void TJAnimate::PaintFrame(QPainter &Painter, int Frame) const {
  if (IsOpen() && FClip.PaintFrame)
    FClip.PaintFrame(Painter, std::clamp(Frame, 0, FClip.FrameCount - 1));
}

void TJAnimate::Paint() {
  // Qt does not erase the background of an opaque control, so it has to be filled here even when
  // no animation is open.
  if (!FTransparent)
    Canvas().FillRect({0, 0, width(), height()});
  QPainter *P = Canvas().Painter();
  if (!IsOpen() || !P)
    return;
  P->save();
  // In a control smaller than the frame the offset is negative and both sides are cropped alike:
  // width 200 for a frame of 272 gives -36.
  if (FCenter)
    P->translate((width() - FClip.Size.width()) / 2, (height() - FClip.Size.height()) / 2);
  PaintFrame(*P, FFrame);
  P->restore();
}

void SetAnimateKind(TJAnimate *Animate, int Kind) {
  if (!Animate)
    return;
  try {
    // The shift by one skips aviNone: kind 0 is aviFindFolder and kind 7 aviDeleteFile. Kinds from
    // 8 go by name, so the control's module may supply them.
    if (Kind >= 0 && Kind <= 7)
      Animate->SetCommonAVI(TCommonAVI(Kind + 1));
    else if (Kind >= 8 && Kind <= 12)
      Animate->SetResName(QLatin1String(NamedKinds[Kind - 8]));
  } catch (const std::exception &) {
    // A missing animation leaves the control empty.
  }
}
