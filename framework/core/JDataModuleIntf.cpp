/*
 * Passes the interface reference counting of data modules and forms to their FRefCount member and
 * destroys the object when a release says so.
 */
#include "framework/core/JDataModuleIntf.h"

TDataModuleIntf::TDataModuleIntf(TComponent *AOwner) : TDataModule(AOwner) { FRefCount.BindOwner(AOwner); }

int TDataModuleIntf::_AddRef() { return FRefCount.AddRef(); }

int TDataModuleIntf::_Release() {
  bool DestroyNow;
  // The count is kept in a local because FRefCount no longer exists once the module is destroyed
  // below.
  const int Count = FRefCount.Release(DestroyNow);
  if (DestroyNow) {
    try {
      Free();
    } catch (const Exception &) {
      // The module is gone either way; its last holder must not see the error.
    }
  }
  return Count;
}

void TDataModuleIntf::FreeSelf() { Free(); }

TFormIntf::TFormIntf(QWidget *AOwner) : TForm(AOwner) { FRefCount.BindOwner(AOwner); }

int TFormIntf::_AddRef() { return FRefCount.AddRef(); }

int TFormIntf::_Release() {
  bool DestroyNow;
  const int Count = FRefCount.Release(DestroyNow);
  if (DestroyNow)
    delete this;
  return Count;
}
