#pragma once
// Small controls and routines the framework's grids, dialogs and forms share: the glyph
// sets of check marks, the framework's menu item and the menu, action, form and list
// routines, showing an exception, the local host's name and address as text, a
// self-hiding hint window (THintBox), a timer whose event runs only when the
// application is idle (TCtrlTimer), and an animation control (TJAnimate) that can take
// its animations from the resource library "GUITOOLS.rcc" beside the program.
//
// Start-up: JGUIToolsInitialization builds the glyph sets, JGUIToolsFinalization frees
// them (the "JGUITools" entry of the "UIServices" slot).

#include "platform/gui/Align.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/HintWindow.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/PopupMenu.h"

#include <QTimer>
#include <exception>
#include <memory>
#include <vector>

class QComboBox;
class QPainter;
class TAction;

void JGUIToolsInitialization();
void JGUIToolsFinalization();

// --- Glyph sets --------------------------------------------------------------------------

// Three images each, for the states clear, ticked, ticked and grayed (indexes 0, 1, 2):
// small check boxes of 12 x 12 whose field shows what lies behind them; marker glyphs of
// 16 x 16 (a small check box over a square in $FFFF00 on the window colour); check boxes
// of 16 x 16 on a transparent ground.
enum class TGlyphSet : uint8_t { SmallCheck, Marker, Check };
// The set (built at start-up, or on first use before it).
const TImageList &GlyphSet(TGlyphSet Set);

// --- Menus, actions, forms, lists --------------------------------------------------------

// The framework's menu item: every item the routines below make is one.
class TJMenuItem : public TMenuItem {
  Q_OBJECT

public:
  using TMenuItem::TMenuItem;
};

// An item with the caption and tag, owned by the parent's owner and not yet in the
// parent's submenu; nullptr without a parent.
TJMenuItem *NewMenuItem(TMenuItem *Parent, const QString &Caption, int Tag);
// NewMenuItem appended to the parent's submenu.
TJMenuItem *AddMenuItem(TMenuItem *Parent, const QString &Caption, int Tag);
// NewMenuItem inserted at Index of the parent's submenu.
TJMenuItem *InsertMenuItem(TMenuItem *Parent, int Index, const QString &Caption, int Tag);
// Enabled, help context, hint, image index, caption, visible, checked, radio item, click
// handler, submenu images, tag, the action (when the source has one) and a non-empty
// bitmap (at 16 x 16). Nothing when either is missing.
void CopyMenuItem(TMenuItem *Dest, const TMenuItem *Source);
enum class TMenuCopyMode : uint8_t { Children, Siblings };
// Every item of the source's submenu made again with CopyMenuItem, with their submenus:
// under Dest (Children) or in Dest's parent right after Dest, in order (Siblings).
void CopyMenuItems(TMenuItem *Dest, const TMenuItem *Source, TMenuCopyMode Mode = TMenuCopyMode::Children);
// Dest's handlers cleared; with a source, caption, hint, image index, checked, enabled,
// visible, short-cut, both handlers and tag copied, and the accept handler when both are
// dialog actions.
void CopyActionProps(const TAction *Source, TAction *Dest);
// The form hidden, made borderless and placed in the panel: with an alignment (not
// alNone) docked by it, otherwise moved by the panel's client origin; then shown or not.
void EmbedFormInPanel(QWidget *Panel, QWidget *Form, TAlign Align, bool Visible);
// The control and every control inside it.
void SetControlsEnabled(QWidget *Control, bool Enabled);
// Selects item Index of a list, check-list or combo box and returns it; -1 (and nothing
// changes) for an index outside the items or another kind of control.
int SetListItemIndex(QWidget *List, int Index);
// Selects the combo box item whose object (Qt::UserRole data) is Object; its index or -1.
int SelectComboItemByObject(QComboBox *Combo, const QObject *Object);
// The application's display of an exception (EAbort shows nothing).
void ShowException(const std::exception &E);
// The same for the exception being handled; call inside a catch block.
void ShowCurrentException();

// --- Host identity -----------------------------------------------------------------------

struct THostAddress {
  QString Text; // dotted (IPv4) or colon form
  bool IPv4 = false;
  bool Loopback = false;
};

// Where the host's name and interface addresses come from: the system (gethostname and
// the interfaces' addresses) unless a test installs another.
class THostIdentitySource {
public:
  virtual ~THostIdentitySource();
  // False when the name cannot be had.
  virtual bool HostName(QString &Name) = 0;
  virtual std::vector<THostAddress> Addresses() = 0;
};
// Installs Source (nullptr: the system) and returns the former one.
std::unique_ptr<THostIdentitySource> SetHostIdentitySource(std::unique_ptr<THostIdentitySource> Source);

// The host name, or "nieznany".
QString GetLocalHostName();
// The first IPv4 address of the interfaces that is not a loopback one (127.x.x.x), or
// "nieznany".
QString GetLocalIPAddress();
// "IP: [address], alias:"name"".
QString GetLocalHostText();

// --- THintBox ----------------------------------------------------------------------------

// A hint rectangle moved to lie on the screen: up to end at the screen's bottom, left to
// end at its right edge, then down or right to start at its top or left edge.
TRect KeepHintOnScreen(const TRect &Hint, const TRect &Screen);

class THintBox : public THintWindow {
  Q_OBJECT

public:
  explicit THintBox(QWidget *AOwner = nullptr);

  int HideTimeout() const { return FHideTimeout; }
  void SetHideTimeout(int Value) { FHideTimeout = Value; }
  bool AutoHide() const { return FAutoHide; }
  // Off stops the hide timer.
  void SetAutoHide(bool Value);
  bool Showing() const { return FShowing; }
  QString Text() const { return FText; }

  // Shows the text in Rect (screen pixels) kept on the screen, without taking the focus;
  // it hides itself after HideTimeout milliseconds (none when 0).
  void ActivateHint(const TRect &Rect, const QString &Text);
  void HideHint();

  TNotifyEvent OnAfterPaint;

protected:
  void paintEvent(QPaintEvent *Event) override;

private:
  QTimer FHideTimer;
  QString FText;
  int FHideTimeout = 2000;
  bool FAutoHide = true;
  bool FShowing = false;
};

// --- TCtrlTimer --------------------------------------------------------------------------

// A timer whose tick only marks it pending; OnTimer runs once Qt's event queue is empty,
// so never in the middle of handling another event.
class TCtrlTimer : public QObject {
  Q_OBJECT

public:
  explicit TCtrlTimer(QObject *AOwner = nullptr);

  int Interval() const { return FInterval; }
  void SetInterval(int Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Pending() const { return FPending; }

  TNotifyEvent OnTimer;

private:
  void Update();

  QTimer FTimer;
  QTimer FIdle;
  int FInterval = 1000;
  bool FEnabled = true;
  bool FPending = false;
};

// --- TJAnimate ---------------------------------------------------------------------------

namespace JGUIToolsEnums {
Q_NAMESPACE

enum TCommonAVI : uint8_t {
  aviNone,
  aviFindFolder,
  aviFindFile,
  aviFindComputer,
  aviCopyFiles,
  aviCopyFile,
  aviRecycleFile,
  aviEmptyRecycle,
  aviDeleteFile,
};
Q_ENUM_NS(TCommonAVI)
} // namespace JGUIToolsEnums

using namespace JGUIToolsEnums;

// An animation: frames of one size shown one after another at one interval.
struct TAnimationClip {
  int FrameCount = 0;
  int Interval = 100;
  QSize Size;
  std::function<void(QPainter &Painter, int Frame)> PaintFrame;
};

// The program's own animations by name: the common ones under the names of TCommonAVI
// ("aviFindFolder", ...) and "AVI_Spakuj", "AVI_CheckUser", "AVI_SendCheck",
// "AVI_SendNews", "AVI_Stoper". An empty clip for an unknown name.
TAnimationClip ProgramAnimation(const QString &Name);

// The resource library: a Qt resource file, "GUITOOLS.rcc" in the program's folder.
// An animation in it is a folder named as the animation holding its frames 0.png,
// 1.png, ... (any image format Qt reads), shown 100 ms each.
class TResourceLibrary;
using TResourceModule = const TResourceLibrary *;
// The library: loaded on the first request and then kept; nullptr while it is missing
// or cannot be read (the next request tries again).
TResourceModule RequestResourceLibrary();
// Where the library is looked for (an empty path: the program's folder); returns the
// former path. For tests.
QString SetResourceLibraryPath(const QString &Path);
// The library's animation of that name; an empty clip when it has none.
TAnimationClip LibraryAnimation(TResourceModule Module, const QString &Name);

class TJAnimate : public TCustomControl {
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_CLASSINFO("default:Active", "false")
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_CLASSINFO("default:AutoSize", "true")
  Q_PROPERTY(bool Center READ Center WRITE SetCenter)
  Q_CLASSINFO("default:Center", "true")
  Q_PROPERTY(TCommonAVI CommonAVI READ CommonAVI WRITE SetCommonAVI)
  Q_CLASSINFO("default:CommonAVI", "aviNone")
  Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
  Q_PROPERTY(int Repetitions READ Repetitions WRITE SetRepetitions)
  Q_CLASSINFO("default:Repetitions", "0")
  Q_PROPERTY(int StartFrame READ StartFrame WRITE SetStartFrame)
  Q_CLASSINFO("default:StartFrame", "1")
  Q_PROPERTY(int StopFrame READ StopFrame WRITE SetStopFrame)
  Q_CLASSINFO("default:StopFrame", "0")
  Q_PROPERTY(bool Timers READ Timers WRITE SetTimers)
  Q_CLASSINFO("default:Timers", "false")
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
  Q_CLASSINFO("default:Transparent", "true")

public:
  explicit TJAnimate(QWidget *AOwner = nullptr);

  // Playing: set while no animation is open, it starts once one opens.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  // Opens the program's common animation of that name (others are cleared).
  TCommonAVI CommonAVI() const { return FCommonAVI; }
  void SetCommonAVI(TCommonAVI Value);
  // Opens the frames of an animated image file (others are cleared).
  QString FileName() const { return FFileName; }
  void SetFileName(const QString &Value);
  // 0 plays for ever.
  int Repetitions() const { return FRepetitions; }
  void SetRepetitions(int Value) { FRepetitions = std::max(0, Value); }
  // The first and last frame played, from 1; a stop frame of 0 is the last frame.
  int StartFrame() const { return FStartFrame; }
  void SetStartFrame(int Value) { FStartFrame = std::max(1, Value); }
  int StopFrame() const { return FStopFrame; }
  void SetStopFrame(int Value) { FStopFrame = std::max(0, Value); }
  // Kept for the stored form; frames always come from a timer.
  bool Timers() const { return FTimers; }
  void SetTimers(bool Value) { FTimers = Value; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  // The module the named animations come from: the resource library, or nullptr for the
  // program's own. Setting it clears the common animation and the file name and reopens
  // the animation at its first frame.
  TResourceModule ResModule() const { return FResModule; }
  void SetResModule(TResourceModule Value);
  // A named animation (others are cleared); the library's when the module has one of
  // that name, else the program's own.
  QString ResName() const { return FResName; }
  void SetResName(const QString &Value);
  // A numbered animation: the name "#Id".
  int ResId() const { return FResId; }
  void SetResId(int Value);
  // Requests the resource library and takes it as the module when it differs.
  void BindResourceLibrary();

  bool IsOpen() const { return FClip.FrameCount > 0; }
  int FrameCount() const { return FClip.FrameCount; }
  QSize FrameSize() const { return FClip.Size; }
  // The frame shown, from 0.
  int CurrentFrame() const { return FFrame; }
  // Paints the frame (from 0) of the open animation; nothing when none is open.
  void PaintFrame(QPainter &Painter, int Frame) const;

  TNotifyEvent OnOpen;
  TNotifyEvent OnClose;
  TNotifyEvent OnStart;
  TNotifyEvent OnStop;

protected:
  void Paint() override;

private:
  void Reopen();
  void StartPlaying();
  void StopPlaying();
  void Tick();

  QTimer FTimer;
  TAnimationClip FClip;
  TCommonAVI FCommonAVI = aviNone;
  QString FFileName;
  QString FResName;
  int FResId = 0;
  TResourceModule FResModule = nullptr;
  bool FActive = false;
  bool FPlaying = false;
  bool FAutoSize = true;
  bool FCenter = true;
  bool FTimers = false;
  bool FTransparent = true;
  int FRepetitions = 0;
  int FStartFrame = 1;
  int FStopFrame = 0;
  int FFrame = 0;
  int FPlayed = 0;
};

// Kinds 0-7 open the common animations in the order of TCommonAVI, 8-12 the named ones
// "AVI_Spakuj", "AVI_CheckUser", "AVI_SendCheck", "AVI_SendNews", "AVI_Stoper"; nothing
// for no control or another kind. Raises nothing.
void SetAnimateKind(TJAnimate *Animate, int Kind);
