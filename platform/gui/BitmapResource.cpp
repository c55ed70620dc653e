/*
 * Maps upper-cased names to painter functions and runs the painter anew on each load.
 */
#include "platform/gui/BitmapResource.h"

#include <QHash>

namespace {

QHash<QString, TBitmapPainter> &Painters() {
  static QHash<QString, TBitmapPainter> Map;
  return Map;
}

} // namespace

void RegisterBitmapResource(const QString &Name, TBitmapPainter Painter) {
  Painters().insert(Name.toUpper(), Painter);
}

QPixmap LoadBitmapResource(const QString &Name) {
  // An unregistered name yields a null pointer here, as does a null painter.
  const TBitmapPainter Painter = Painters().value(Name.toUpper());
  if (!Painter)
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(Name));
  return Painter();
}
