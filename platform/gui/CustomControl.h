#pragma once
// An owner-drawn control: a QWidget with the platform's virtual hooks (Paint on a
// canvas; mouse down, move and up with button and shift state; double click; wheel;
// key down, press and up with var keys; resize; focus entering and leaving; cancel
// mode) and its place in the component model.
//
// The bridge to the component model: a control is a QWidget, so its owner is its
// QObject parent widget (Qt destroys it with its owner) and its Name is its
// objectName, as for components. What a widget lacks it takes from its component
// part (Component(), a TControlComponent): ComponentState (csLoading, csDesigning),
// free notification both ways (FreeNotification links the part with a component;
// the control's Notification hears of the component's removal while it is whole,
// and the component hears of the part's removal when the control is destroyed), and
// ownership of components (a component created with Component() as owner is freed
// with the control). Published properties are the Q_PROPERTYs declared from
// TCustomControl down.
//
// Events of the control's own (OnKeyDown, OnKeyPress, OnKeyUp) pass the control as
// Sender. Keys arrive as the platform delivers them: KeyDown, then for each character
// the key types ReceiveChar, which is KeyPress unless a control takes characters
// otherwise (also when KeyDown consumed the key), then KeyUp.

#include "platform/classes/Component.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ControlTypes.h"

#include <QWidget>
#include <memory>

class TControlComponent;

class TCustomControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
  explicit TCustomControl(QWidget *AOwner = nullptr);
  ~TCustomControl() override;

  QWidget *Owner() const { return parentWidget(); }
  TComponent *Component() const;
  TComponentState ComponentState() const;
  void SetDesigning(bool Value);
  // csLoading until EndLoading, which calls Loaded.
  void BeginLoading();
  void EndLoading();
  void FreeNotification(TComponent *AComponent);
  void RemoveFreeNotification(TComponent *AComponent);

  // Valid while Paint runs.
  TCanvas &Canvas() { return FCanvas; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The control's font (owned); its changes reach child widgets and FontChanged.
  TFont &Font() { return *FFont; }
  QString Hint() const { return FHint; }
  void SetHint(const QString &Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);

  bool Focused() const { return hasFocus(); }
  bool CanFocus() const;
  virtual void SetFocus();
  // The control is the focus widget of its window (it or a child of it holds the
  // window's focus), whether or not the window is active.
  bool IsActiveControl() const;

  // Set while a control that repeats others for every record (a data-control
  // grid) paints this one for a record that is not the current one.
  bool PaintingCopy() const { return FPaintingCopy; }
  void SetPaintingCopy(bool Value) { FPaintingCopy = Value; }

  void Invalidate() { update(); }
  void InvalidateRect(const TRect &R);
  // Moves the pixels of Area by DX, DY (child widgets stay) and repaints what is uncovered.
  void ScrollContents(int DX, int DY, const TRect &Area);
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);
  // Ends any mouse operation in progress (CancelMode), as when the capture is lost.
  void SendCancelMode();

  // The area controls paint in; the whole widget unless a descendant keeps scroll bars.
  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  bool UseRightToLeftAlignment() const { return isRightToLeft(); }

  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

protected:
  friend class TControlComponent;

  virtual void Paint() {}
  virtual void MouseDown(TMouseButton, TShiftState, int, int) {}
  virtual void MouseMove(TShiftState, int, int) {}
  virtual void MouseUp(TMouseButton, TShiftState, int, int) {}
  // Before the MouseDown (with ssDouble) of a double click.
  virtual void DblClick() {}
  // True when the wheel was handled; WheelDelta is positive away from the user.
  virtual bool DoMouseWheel(TShiftState, int, TPoint) { return false; }
  // The base raises OnKeyDown / OnKeyPress / OnKeyUp.
  virtual void KeyDown(TKey &Key, TShiftState Shift);
  virtual void KeyPress(QChar &Key);
  virtual void KeyUp(TKey &Key, TShiftState Shift);
  // A character typed on the control (after KeyDown); the base passes it to KeyPress.
  virtual void ReceiveChar(QChar Ch) { KeyPress(Ch); }
  // False leaves the key to the parent (a dialog's default button takes Enter).
  virtual bool WantsKey(TKey Key, TShiftState Shift) const;
  virtual void Resize() {}
  // The focus came into the control (or a child) from outside it.
  virtual void DoEnter() {}
  // The focus left the control and its children for NewFocus (nullptr: another window).
  virtual void DoExit(QWidget *) {}
  virtual void CancelMode() {}
  virtual void Loaded() {}
  virtual void Notification(TComponent *, TOperation) {}
  virtual void FontChanged() {}

  void paintEvent(QPaintEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;
  void wheelEvent(QWheelEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void keyReleaseEvent(QKeyEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  bool event(QEvent *Event) override;

private:
  void FocusMoved(QWidget *Old, QWidget *Now);
  bool Contains(const QWidget *W) const;

  QMetaObject::Connection FFocusLink;
  std::unique_ptr<TControlComponent> FComponent;
  std::unique_ptr<TFont> FFont;
  TCanvas FCanvas;
  TColor FColor = clBtnFace;
  QString FHint;
  bool FShowHint = false;
  TCursor FCursor = crDefault;
  bool FPaintingCopy = false;
};
