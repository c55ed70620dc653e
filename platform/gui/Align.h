#pragma once
// Docking of child controls to the edges of their parent, in the platform's manner:
// alTop children are stacked from the top down at the parent's full width, alBottom
// from the bottom up, then alLeft from the left and alRight from the right over the
// height left between them, and alClient takes what remains. Children of one edge
// keep the order in which they were aligned, a newly aligned child going before the
// ones already there (a list built last item first comes out in its order).
//
// The alignment is kept on the child widget; the parent places its children when it
// calls AlignControls (TPanel does on every resize and when its children change).

#include <QObject>
#include <QRect>
#include <cstdint>

class QWidget;

namespace AlignEnums {
Q_NAMESPACE
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)
} // namespace AlignEnums

using namespace AlignEnums;

TAlign AlignOf(const QWidget *Control);
// Stores the alignment and asks the parent to place its children again.
void SetAlign(QWidget *Control, TAlign Value);
// Places the visible aligned children of Parent inside Area.
void AlignControls(QWidget *Parent, const QRect &Area);
