/*
 * Docks child widgets against the edges of an area, much as form designers do. SetAlign stores the
 * alignment and a running order number as dynamic properties of the widget and posts a layout
 * request to its parent. AlignControls reads them back and hands out the area, each placed child
 * shrinking what is left.
 */
#include "platform/gui/Align.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

constexpr const char *AlignProperty = "_kelmo_align";
constexpr const char *AlignOrderProperty = "_kelmo_align_order";

// Decreasing: a child aligned later sorts before the ones aligned earlier.
qint64 NextAlignOrder() {
  static qint64 Order = 0;
  return --Order;
}

} // namespace

TAlign AlignOf(const QWidget *Control) {
  const QVariant V = Control->property(AlignProperty);
  return V.isValid() ? TAlign(V.toInt()) : alNone;
}

void SetAlign(QWidget *Control, TAlign Value) {
  Control->setProperty(AlignProperty, int(Value));
  Control->setProperty(AlignOrderProperty, NextAlignOrder());
  if (QWidget *Parent = Control->parentWidget())
    QCoreApplication::postEvent(Parent, new QEvent(QEvent::LayoutRequest));
}

void AlignControls(QWidget *Parent, const QRect &Area) {
  std::vector<QWidget *> Children;
  for (QObject *O : Parent->children()) {
    auto *W = qobject_cast<QWidget *>(O);
    if (W && !W->isWindow() && !W->isHidden() && AlignOf(W) != alNone)
      Children.push_back(W);
  }
  // The control aligned last comes first: of two alTop controls, the later one lies above the
  // earlier.
  std::stable_sort(Children.begin(), Children.end(), [](const QWidget *A, const QWidget *B) {
    return A->property(AlignOrderProperty).toLongLong() < B->property(AlignOrderProperty).toLongLong();
  });
  int Left = Area.left(), Top = Area.top();
  // Right and Bottom lie one past the area, unlike QRect::right() and bottom().
  int Right = Area.left() + Area.width(), Bottom = Area.top() + Area.height();
  // Top and bottom take the full width before left and right share the height between them. In a
  // 200 by 100 area, a top control 20 high and a left one 50 wide leave the client 150 by 80 at
  // (50, 20).
  for (TAlign Edge : {alTop, alBottom, alLeft, alRight, alClient})
    for (QWidget *W : Children) {
      if (AlignOf(W) != Edge)
        continue;
      const int Width = std::max(0, Right - Left), Height = std::max(0, Bottom - Top);
      switch (Edge) {
      case alTop:
        W->setGeometry(Left, Top, Width, W->height());
        Top += W->height();
        break;
      case alBottom:
        Bottom -= W->height();
        W->setGeometry(Left, Bottom, Width, W->height());
        break;
      case alLeft:
        W->setGeometry(Left, Top, W->width(), Height);
        Left += W->width();
        break;
      case alRight:
        Right -= W->width();
        W->setGeometry(Right, Top, W->width(), Height);
        break;
      default:
        W->setGeometry(Left, Top, Width, Height);
        break;
      }
    }
}
