#pragma once
// The drop-target interface of the platform's drag and drop, over Qt's: the
// data object is the drag's QMimeData, effects are Qt drop actions (copy 1,
// move 2, link 4, none 0: the platform's numbers), the key state the shift
// state with the mouse buttons, points are in the widget's coordinates, and
// results are the platform's result codes.
//
// RegisterDragDrop makes a widget accept drops and hands its drag events to
// the target: a drag is accepted while the target answers S_OK with an effect
// left (the proposed action when the effect holds it, else the first of copy,
// move, link), and a drop is accepted likewise after Drop.

#include "platform/gui/ControlTypes.h"
#include "platform/rtl/Interface.h"

#include <QPoint>
#include <cstdint>
#include <memory>

class QMimeData;
class QWidget;

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

class IDropTarget : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{00000122-0000-0000-C000-000000000046}")
  virtual HRESULT DragEnter(const QMimeData *DataObject, TShiftState KeyState, QPoint Point,
                            Qt::DropActions &Effect) = 0;
  virtual HRESULT DragOver(TShiftState KeyState, QPoint Point, Qt::DropActions &Effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(const QMimeData *DataObject, TShiftState KeyState, QPoint Point, Qt::DropActions &Effect) = 0;
};

// Widget passes its drags to Target (kept while registered); a second
// registration replaces the first.
void RegisterDragDrop(QWidget *Widget, std::shared_ptr<IDropTarget> Target);
// Widget accepts drops no more.
void RevokeDragDrop(QWidget *Widget);
