#pragma once
// A speed button: a small button with a glyph that never takes the focus. Flat ones
// show their edge only while the mouse is over them or they are down. Buttons with
// the same non-zero GroupIndex and the same parent form a group: a click puts a
// button down and the others of its group up; a down button goes up on a click (or
// through Down) only when the group allows all buttons up (AllowAllUp, shared by the
// group). A button of group 0 is down only while pressed. OnClick runs when the left
// button is released over the button; the hint shows as the tool tip while ShowHint.

#include "platform/gui/CustomControl.h"

#include <QPixmap>

class TxhSpeedButton : public TCustomControl {
  Q_OBJECT
  Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
  Q_CLASSINFO("default:AllowAllUp", "false")
  Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
  Q_CLASSINFO("default:GroupIndex", "0")
  Q_PROPERTY(bool Down READ Down WRITE SetDown)
  Q_CLASSINFO("default:Down", "false")
  Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
  Q_CLASSINFO("default:Flat", "false")
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
  explicit TxhSpeedButton(QWidget *AOwner = nullptr);

  bool AllowAllUp() const { return FAllowAllUp; }
  // Given to every button of the group.
  void SetAllowAllUp(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool Down() const { return FDown; }
  // Ignored for group 0, and going up when the group does not allow all up.
  void SetDown(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &Value);
  const QPixmap &Glyph() const { return FGlyph; }
  void SetGlyph(const QPixmap &Value);
  // Pressed now (the mouse went down on it and has not been released).
  bool Pressed() const { return FPressed; }
  bool MouseInControl() const { return FMouseIn; }

  // The button is clicked (as by the mouse).
  void Click();

  TNotifyEvent OnClick;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void CancelMode() override;
  bool event(QEvent *Event) override;

private:
  // The other buttons of the group.
  template <class F> void ForGroup(F Fn);

  QPixmap FGlyph;
  QString FCaption;
  int FGroupIndex = 0;
  bool FAllowAllUp = false;
  bool FDown = false;
  bool FFlat = false;
  bool FPressed = false;
  bool FMouseIn = false;
};
