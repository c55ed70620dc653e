#pragma once
// TSysDropTargetObject: the drop target the grid-list frame registers for its
// grid (RegisterDragDrop): it accepts every drag it enters, asks OnDragOver
// while the drag moves and hands the drop to OnDrop, keeping the key state,
// the point and the local files the drop names. Without the callbacks each
// answers S_OK; a drop starts with the effect none.

#include "platform/gui/DragDrop.h"

#include <QStringList>
#include <functional>

class TSysDropTargetObject : public IDropTarget {
public:
  using TDragOverEvent = std::function<HRESULT(TShiftState KeyState, QPoint Point, Qt::DropActions &Effect)>;
  using TDropEvent =
      std::function<HRESULT(const QMimeData *DataObject, TShiftState KeyState, QPoint Point, Qt::DropActions &Effect)>;

  TSysDropTargetObject();
  ~TSysDropTargetObject() override;

  // S_OK; the effect stays as offered.
  HRESULT DragEnter(const QMimeData *DataObject, TShiftState KeyState, QPoint Point,
                    Qt::DropActions &Effect) override;
  HRESULT DragOver(TShiftState KeyState, QPoint Point, Qt::DropActions &Effect) override;
  HRESULT DragLeave() override;
  // The effect none, the key state, the point and the dropped files kept, then OnDrop.
  HRESULT Drop(const QMimeData *DataObject, TShiftState KeyState, QPoint Point, Qt::DropActions &Effect) override;

  // The local files of the last drop.
  QStringList FileNames;
  // The formats taken: plain text.
  QStringList Formats{QStringLiteral("text/plain")};
  TShiftState KeyState;
  QPoint Point;
  TDragOverEvent OnDragOver;
  TDropEvent OnDrop;
};
