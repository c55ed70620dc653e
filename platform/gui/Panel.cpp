/*
 * Lays out docked children inside a painted frame and, with AutoSize, fits the panel to them.
 * Changes to the bevels, the border or the children post a LayoutRequest through RequestAlign, and
 * event answers it with Realign; a resize of the panel and switching AutoSize on call Realign
 * directly. AlignRect and Paint must count the same bevel and border widths, or children would
 * cover the frame. Paint calls the virtual PaintFace, through which TxhPanel can swap the plain
 * fill for a gradient.
 */
#include "platform/gui/Panel.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

TPanel::TPanel(QWidget *AOwner) : TCustomControl(AOwner) { setFocusPolicy(Qt::NoFocus); }

void TPanel::SetBevelInner(TPanelBevel Value) {
  FBevelInner = Value;
  RequestAlign();
  update();
}

void TPanel::SetBevelOuter(TPanelBevel Value) {
  FBevelOuter = Value;
  RequestAlign();
  update();
}

void TPanel::SetBevelWidth(int Value) {
  FBevelWidth = std::max(1, Value);
  RequestAlign();
  update();
}

void TPanel::SetBorderWidth(int Value) {
  FBorderWidth = std::max(0, Value);
  RequestAlign();
  update();
}

void TPanel::SetCaption(const QString &Value) {
  FCaption = Value;
  update();
}

void TPanel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (Value)
    Realign();
}

// A bevel other than bvNone takes room, bvSpace included: BorderWidth 3 and BevelWidth 2 with both
// bevels give 2 + 3 + 2 = 7 pixels on each side.
TRect TPanel::AlignRect() const {
  int Inset = FBorderWidth;
  if (FBevelOuter != bvNone)
    Inset += FBevelWidth;
  if (FBevelInner != bvNone)
    Inset += FBevelWidth;
  return TRect{0, 0, width(), height()}.Inflated(-Inset, -Inset);
}

void TPanel::Realign() {
  if (FAligning)
    return;
  FAligning = true;
  AlignControls(this, AlignRect().ToQRect());
  if (FAutoSize) {
    bool StretchedWide = false, StretchedHigh = false;
    int Right = 0, Bottom = 0;
    for (QObject *O : children()) {
      auto *W = qobject_cast<QWidget *>(O);
      // isHidden reads the child's own state, so children count even while the panel itself is not
      // shown.
      if (!W || W->isWindow() || W->isHidden())
        continue;
      const TAlign A = AlignOf(W);
      StretchedWide |= A == alTop || A == alBottom || A == alClient;
      StretchedHigh |= A == alLeft || A == alRight || A == alClient;
      Right = std::max(Right, W->x() + W->width());
      Bottom = std::max(Bottom, W->y() + W->height());
    }
    const TRect Inside = AlignRect();
    const int Frame = Inside.Left;
    // Right and Bottom are measured from the panel's corner and so hold the near frame already;
    // only the far one is added. With a frame of 1, stacked alTop children ending at 41 give a
    // height of 42 and leave the width.
    resize(StretchedWide ? width() : Right + Frame, StretchedHigh ? height() : Bottom + Frame);
    // Children docked right or bottom have to follow the edges that just moved.
    AlignControls(this, AlignRect().ToQRect());
  }
  FAligning = false;
}

// Posted rather than done at once, because ChildAdded arrives while the child may still be under
// construction.
void TPanel::RequestAlign() { QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest)); }

void TPanel::Paint() {
  TCanvas &C = Canvas();
  TRect R{0, 0, width(), height()};
  auto Bevel = [&](TPanelBevel B) {
    if (B == bvNone)
      return;
    for (int I = 0; I < FBevelWidth; ++I) {
      if (B == bvRaised)
        C.Frame3D(R, clBtnHighlight, clBtnShadow);
      else if (B == bvLowered)
        C.Frame3D(R, clBtnShadow, clBtnHighlight);
      else
        C.Frame3D(R, Color(), Color());
      R = R.Inflated(-1, -1);
    }
  };
  Bevel(FBevelOuter);
  for (int I = 0; I < FBorderWidth; ++I) {
    C.Frame3D(R, Color(), Color());
    R = R.Inflated(-1, -1);
  }
  Bevel(FBevelInner);
  PaintFace(R);
  if (!FCaption.trimmed().isEmpty()) {
    C.Font().Assign(Font());
    C.Brush.Style = bsClear;
    TRect T = R;
    C.DrawText(T, FCaption, TDrawTextFlags(dtCenter) | dtSingleLine | dtExpandTabs);
  }
}

void TPanel::PaintFace(const TRect &Inside) {
  Canvas().Brush.Style = bsSolid;
  Canvas().Brush.Color = Color();
  Canvas().FillRect(Inside);
}

void TPanel::resizeEvent(QResizeEvent *Event) {
  TCustomControl::resizeEvent(Event);
  Realign();
}

bool TPanel::event(QEvent *Event) {
  switch (Event->type()) {
  case QEvent::LayoutRequest:
    Realign();
    return true;
  case QEvent::ChildAdded:
    if (auto *W = qobject_cast<QWidget *>(static_cast<QChildEvent *>(Event)->child()))
      W->installEventFilter(this);
    RequestAlign();
    break;
  case QEvent::ChildRemoved:
    RequestAlign();
    break;
  default:
    break;
  }
  return TCustomControl::event(Event);
}

bool TPanel::eventFilter(QObject *Watched, QEvent *Event) {
  const QEvent::Type T = Event->type();
  // The filter stays on a child that moved to another parent, hence the parent check; FAligning
  // keeps Realign's own resizes from posting new requests.
  if ((T == QEvent::ShowToParent || T == QEvent::HideToParent || T == QEvent::Resize) && Watched->parent() == this &&
      !FAligning)
    RequestAlign();
  return TCustomControl::eventFilter(Watched, Event);
}

TxhPanel::TxhPanel(QWidget *AOwner) : TPanel(AOwner) {}

void TxhPanel::SetXPStyle(bool Value) {
  if (Value == FXPStyle)
    return;
  FXPStyle = Value;
  update();
}

void TxhPanel::PaintFace(const TRect &Inside) {
  if (FXPStyle)
    PaintGlassFace(Inside);
  else
    TPanel::PaintFace(Inside);
}

void TxhPanel::PaintGlassFace(const TRect &Inside) {
  QPainter *P = Canvas().Painter();
  if (!P || Inside.IsEmpty())
    return;
  const QColor Base = ColorToQColor(Color());
  // For a base colour of brightness 100 the shading runs from 130 at the top through 100 to 80 at
  // the bottom.
  QLinearGradient G(0, Inside.Top, 0, Inside.Bottom);
  G.setColorAt(0, Base.lighter(130));
  G.setColorAt(0.5, Base);
  G.setColorAt(1, Base.darker(125));
  P->fillRect(Inside.ToQRect(), G);
}
