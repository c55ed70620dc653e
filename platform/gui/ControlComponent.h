#pragma once
// The component part of a control (see CustomControl.h): a TComponent without an
// owner of its own that a TCustomControl carries. It owns the components the control
// owns, keeps the control's ComponentState, is the end of the control's free-
// notification links, and passes Notification and Loaded on to the control.

#include "platform/classes/Component.h"

class TCustomControl;

class TControlComponent final : public TComponent {
  Q_OBJECT

public:
  explicit TControlComponent(TCustomControl &Control);

  TCustomControl &Control() const { return FControl; }
  // Object text writes and reads the control's published properties under its name.
  QObject *PublishedObject() override;

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override;
  void Loaded() override;

private:
  TCustomControl &FControl;
};
