#pragma once
// Dragging a control inside the application, in the platform's manner (not the
// system's drag and drop of DragDrop.h, whose data objects travel between programs).
//
// A control that can be dragged is a QWidget implementing IDragSource; it calls
// BeginDrag from its mouse-down. The drag starts once the mouse has moved more than
// the threshold from where it went down (at once when Immediate): the source's
// DoStartDrag gives the drag object and GetDragImages the picture that then follows
// the mouse (shown while the control under the mouse, or one of its parents, asks
// for it with SetDisplayDragImage). The target is the enabled control under the
// mouse in the source's window (disabled controls are looked through, so their
// parent is found) when it implements IDragTarget: it hears DragOver on entering,
// moving and leaving, and decides with Accept. Releasing the left button over a
// target that accepted drops there (DragDrop, with the point in the target's
// coordinates); the source's DoEndDrag ends every drag, with the target (nullptr
// when none accepted, the right button was pressed, Escape was typed or the drag
// was cancelled). Releasing before the threshold ends nothing: no drag had started.

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <cstdint>

class QWidget;

enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

class TDragObject {
public:
  virtual ~TDragObject() = default;
};

// The drag object of a dragged control.
class TDragControlObject : public TDragObject {
public:
  explicit TDragControlObject(QWidget *Control) : FControl(Control) {}
  QWidget *Control() const { return FControl; }

private:
  QWidget *FControl;
};

// The picture that follows the mouse: HotSpot is the point of the image under the mouse.
class TDragImageList {
public:
  TDragImageList(int Width, int Height) : FWidth(Width), FHeight(Height) {}
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void Add(const QPixmap &Image) { FImage = Image; }
  const QPixmap &Image() const { return FImage; }
  void SetDragHotspot(QPoint Value) { FHotSpot = Value; }
  QPoint HotSpot() const { return FHotSpot; }

private:
  int FWidth, FHeight;
  QPixmap FImage;
  QPoint FHotSpot;
};

class IDragSource {
public:
  virtual ~IDragSource() = default;
  // The drag starts: the drag object, kept by the source until DoEndDrag (nullptr: a
  // drag object of the controller's own for the control).
  virtual TDragObject *DoStartDrag() = 0;
  virtual TDragImageList *GetDragImages() { return nullptr; }
  // The drag ended over Target at X, Y of the target (nullptr: dropped nowhere).
  virtual void DoEndDrag(QWidget *Target, int X, int Y) = 0;
};

class IDragTarget {
public:
  virtual ~IDragTarget() = default;
  // Accept comes in false.
  virtual void DragOver(TDragObject *Source, int X, int Y, TDragState State, bool &Accept) = 0;
  virtual void DragDrop(TDragObject *Source, int X, int Y) = 0;
};

// The platform's drag threshold in pixels.
inline constexpr int DefaultDragThreshold = 5;

// Starts following the mouse for a drag of Control (an IDragSource) pressed at Start
// (in Control's coordinates); Threshold below 0 takes the default. A drag in progress
// is cancelled first.
void BeginDrag(QWidget *Control, QPoint Start, bool Immediate, int Threshold = -1);
// A drag has started and not ended.
bool Dragging();
// The control being dragged (or waiting for the threshold), else nullptr.
QWidget *DragControl();
// The widget showing the drag image while it is shown (for tests), else nullptr.
QWidget *DragImageWidget();
// Ends a pending or started drag dropping nowhere (also from inside DragDrop: the
// source then hears DoEndDrag without a target once). A source destroyed during its
// drag ends the drag without a word.
void CancelDrag();
// The drag image stays visible over Control and its children.
void SetDisplayDragImage(QWidget *Control, bool Value);
