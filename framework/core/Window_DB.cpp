/*
 * Calls SetActivated after the inherited handling of WindowActivate until the base version sets
 * the flag; an override skipping it runs again.
 */
#include "framework/core/Window_DB.h"

#include <QEvent>

TPersistFormControl::TPersistFormControl(QWidget *AOwner) : TFormIntf(AOwner) { FRefCount.RefCounted = false; }

void TPersistFormControl::SetActivated() { FActivated = true; }

bool TPersistFormControl::event(QEvent *Event) {
  const bool Result = TFormIntf::event(Event);
  if (Event->type() == QEvent::WindowActivate && !FActivated)
    SetActivated();
  return Result;
}
