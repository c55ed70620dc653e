/*
 * Keeps an image together with the size it is to be shown at, and scales only when Pixmap is
 * called. The setters and Assign report through Changed, which calls OnChange if one is set.
 */
#include "platform/gui/Icon.h"

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

void TIcon::SetHandle(const QIcon &Value) {
  FIcon = Value;
  Changed();
}

void TIcon::SetWidth(int Value) {
  if (Value == FWidth)
    return;
  FWidth = Value;
  Changed();
}

void TIcon::SetHeight(int Value) {
  if (Value == FHeight)
    return;
  FHeight = Value;
  Changed();
}

QPixmap TIcon::Pixmap() const {
  if (FIcon.isNull())
    return QPixmap();
  const QSize Size(Width(), Height());
  const QPixmap P = FIcon.pixmap(Size);
  // An icon gives at most the sizes it holds; the icon's size is the size asked for.
  return P.size() == Size ? P : P.scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TIcon::Assign(TPersistent *Source) {
  if (auto *Other = qobject_cast<TIcon *>(Source)) {
    if (Other == this)
      return;
    // Copied field by field rather than through the setters, so a listener hears one change, not
    // three.
    FIcon = Other->FIcon;
    FWidth = Other->FWidth;
    FHeight = Other->FHeight;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TIcon::Changed() {
  if (OnChange)
    OnChange(this);
}
