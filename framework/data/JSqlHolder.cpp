/*
 * Tells whether a file name carries a document's extension; only the part after its last point
 * counts.
 */
#include "framework/data/JSqlHolder.h"

#include <QFileInfo>

bool SQLDocumentFileMatches(const QString &FileName, const QString &DefaultExt) {
  const QString Suffix = QFileInfo(FileName).suffix();
  const QString Ext = Suffix.isEmpty() && !FileName.endsWith(u'.') ? QString() : u'.' + Suffix;
  return Ext.toUpper() == DefaultExt.toUpper();
}
