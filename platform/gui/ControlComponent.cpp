/*
 * Passes notifications and the end of loading on to the control, after TComponent has handled
 * them, and names the control as the published object.
 */
#include "platform/gui/ControlComponent.h"

#include "platform/gui/CustomControl.h"

TControlComponent::TControlComponent(TCustomControl &Control) : TComponent(nullptr), FControl(Control) {}

QObject *TControlComponent::PublishedObject() { return &FControl; }

void TControlComponent::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  FControl.Notification(AComponent, Operation);
}

void TControlComponent::Loaded() {
  TComponent::Loaded();
  FControl.Loaded();
}
