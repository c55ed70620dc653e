/*
 * Records what a drop carries in the public fields, then leaves the answer to the callbacks.
 */
#include "framework/core/JDropTarget.h"

#include <QMimeData>
#include <QUrl>

TSysDropTargetObject::TSysDropTargetObject() = default;
TSysDropTargetObject::~TSysDropTargetObject() = default;

HRESULT TSysDropTargetObject::DragEnter(const QMimeData *, TShiftState, QPoint, Qt::DropActions &) { return S_OK; }

HRESULT TSysDropTargetObject::DragOver(TShiftState AKeyState, QPoint APoint, Qt::DropActions &Effect) {
  return OnDragOver ? OnDragOver(AKeyState, APoint, Effect) : S_OK;
}

HRESULT TSysDropTargetObject::DragLeave() { return S_OK; }

HRESULT TSysDropTargetObject::Drop(const QMimeData *DataObject, TShiftState AKeyState, QPoint APoint,
                                   Qt::DropActions &Effect) {
  // Cleared before OnDrop runs, so an action is reported only if the callback chooses one.
  Effect = Qt::IgnoreAction;
  KeyState = AKeyState;
  Point = APoint;
  // Names from an earlier drop must not remain when this one has no data object or no local files.
  FileNames.clear();
  if (DataObject)
    for (const QUrl &Url : DataObject->urls())
      if (Url.isLocalFile())
        FileNames << Url.toLocalFile();
  return OnDrop ? OnDrop(DataObject, AKeyState, APoint, Effect) : S_OK;
}
