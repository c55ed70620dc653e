#pragma once
// TIconsList: a component holding an icon and a list of icons (the progress
// window keeps its animation so) with the mouse events of a control, fired by
// its own click and mouse operations. Assigning the icon or the list copies
// it; their changes notify nothing.

#include "platform/classes/Component.h"
#include "platform/gui/ControlTypes.h"
#include "platform/gui/Icon.h"
#include "platform/gui/IconList.h"

class TIconsList : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TIcon *Icon READ Icon WRITE SetIcon)
  Q_PROPERTY(TIconList *Icons READ Icons WRITE SetIcons)

public:
  Q_INVOKABLE explicit TIconsList(TComponent *AOwner = nullptr);
  ~TIconsList() override;

  TIcon *Icon() const { return FIcon.get(); }
  void SetIcon(TIcon *Value) { FIcon->Assign(Value); }
  TIconList *Icons() const { return FIcons.get(); }
  void SetIcons(TIconList *Value) { FIcons->Assign(Value); }
  // -1 until the owner picks an icon of the list.
  int CurrentIndex = -1;

  void Click(TMouseButton Button, TShiftState Shift, int X, int Y);
  void DblClick();
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void MouseMove(TShiftState Shift, int X, int Y);
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);

  TMouseEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;

private:
  std::unique_ptr<TIcon> FIcon;
  std::unique_ptr<TIconList> FIcons;
};
