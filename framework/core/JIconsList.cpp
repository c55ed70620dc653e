/*
 * Owns an icon and an icon list for the component's whole life, and turns each mouse operation
 * into a call of the matching callback, if one is set.
 */
#include "framework/core/JIconsList.h"

TIconsList::TIconsList(TComponent *AOwner)
    : TComponent(AOwner), FIcon(std::make_unique<TIcon>()), FIcons(std::make_unique<TIconList>()) {}

TIconsList::~TIconsList() = default;

// Passes the component itself as the sender, so one handler can serve several lists.
void TIconsList::Click(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnClick)
    OnClick(this, Button, Shift, X, Y);
}

void TIconsList::DblClick() {
  if (OnDblClick)
    OnDblClick(this);
}

void TIconsList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown)
    OnMouseDown(this, Button, Shift, X, Y);
}

void TIconsList::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove)
    OnMouseMove(this, Shift, X, Y);
}

void TIconsList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp)
    OnMouseUp(this, Button, Shift, X, Y);
}
