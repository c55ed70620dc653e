/*
 * Builds and throws the out-of-range error, with the offending index in its text.
 */
#include "platform/classes/ListError.h"

#include "platform/rtl/Exception.h"

void ListIndexError(qsizetype Index) {
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}
