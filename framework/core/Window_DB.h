#pragma once
// The framework's form base: runs SetActivated once, on the first activation,
// and offers its bounds through IWindowBounds.

#include "framework/core/JDataModuleIntf.h"

class IWindowBounds : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{AE415481-0454-11D7-B676-945E7407BA7B}")
  virtual int GetWindowHeight() = 0;
  virtual int GetWindowLeft() = 0;
  virtual int GetWindowTop() = 0;
  virtual int GetWindowWidth() = 0;
  virtual void SetWindowHeight(int Value) = 0;
  virtual void SetWindowLeft(int Value) = 0;
  virtual void SetWindowTop(int Value) = 0;
  virtual void SetWindowWidth(int Value) = 0;
};

// Virtual, so that interfaces extending IWindowBounds share the form's bounds.
class TPersistFormControl : public TFormIntf, public virtual IWindowBounds {
  Q_OBJECT

public:
  explicit TPersistFormControl(QWidget *AOwner = nullptr);

  bool Activated() const { return FActivated; }

  int GetWindowHeight() override { return height(); }
  int GetWindowLeft() override { return x(); }
  int GetWindowTop() override { return y(); }
  int GetWindowWidth() override { return width(); }
  void SetWindowHeight(int Value) override { resize(width(), Value); }
  void SetWindowLeft(int Value) override { move(Value, y()); }
  void SetWindowTop(int Value) override { move(x(), Value); }
  void SetWindowWidth(int Value) override { resize(Value, height()); }

protected:
  // Runs on the first activation only; descendants run their one-time work
  // here and call the inherited one.
  virtual void SetActivated();
  bool event(QEvent *Event) override;

private:
  bool FActivated = false;
};
