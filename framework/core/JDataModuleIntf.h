#pragma once
// Interfaced bases for data modules and forms: the same reference counting as
// TJmInterfacedComponent (JClasses.h). Made with CreateRefCounted and no
// owner, they live while an interface handed out by GetInterface lives.

#include "framework/core/JClasses.h"
#include "platform/classes/DataModule.h"
#include "platform/gui/Form.h"

class IDataModuleIntf : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{D2767801-6173-4067-937B-9F855C3670C8}")
  // Destroys the data module.
  virtual void FreeSelf() = 0;
};

class TDataModuleIntf : public TDataModule, public IDataModuleIntf, public IRefCounted {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TDataModuleIntf(TComponent *AOwner = nullptr);
  // Creates T without owner, counting its references.
  template <class T = TDataModuleIntf> static T *CreateRefCounted() {
    T *Result = new T(nullptr);
    Result->FRefCount.RefCounted = true;
    return Result;
  }

  int _AddRef() override;
  // An error raised while the module is destroyed is swallowed.
  int _Release() override;
  void FreeSelf() override;
  bool RefCounted() const { return FRefCount.RefCounted; }

private:
  TRefCount FRefCount;
};

// A form (the platform's TForm) with interface reference counting.
class TFormIntf : public TForm, public virtual IInterface, public IRefCounted {
  Q_OBJECT

public:
  explicit TFormIntf(QWidget *AOwner = nullptr);
  template <class T = TFormIntf> static T *CreateRefCounted() {
    T *Result = new T(nullptr);
    Result->FRefCount.RefCounted = true;
    return Result;
  }

  int _AddRef() override;
  int _Release() override;
  bool RefCounted() const { return FRefCount.RefCounted; }

protected:
  TRefCount FRefCount;
};
