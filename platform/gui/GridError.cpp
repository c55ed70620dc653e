/*
 * Gives grid errors their text and throws them. One process-wide hook, empty at first, is asked
 * for the text; while it is empty the built-in English text is used.
 */
#include "platform/gui/GridError.h"

namespace {

TGridErrorTexts &InstalledTexts() {
  static TGridErrorTexts Texts;
  return Texts;
}

QString PlatformText(TGridError Error) {
  switch (Error) {
  case TGridError::IndexOutOfRange:
    return QStringLiteral("Grid index out of range");
  case TGridError::FixedColTooBig:
    return QStringLiteral("Fixed column count must be less than column count");
  case TGridError::FixedRowTooBig:
    return QStringLiteral("Fixed row count must be less than row count");
  case TGridError::TooLarge:
    return QStringLiteral("Grid too large for operation");
  }
  return {};
}

} // namespace

QString GridErrorText(TGridError Error) {
  const TGridErrorTexts &Texts = InstalledTexts();
  return Texts ? Texts(Error) : PlatformText(Error);
}

// Hands back the former hook, so a caller can put it back later by passing it in again.
TGridErrorTexts SetGridErrorTexts(TGridErrorTexts Texts) { return std::exchange(InstalledTexts(), std::move(Texts)); }

void RaiseGridError(TGridError Error) { throw EInvalidGridOperation(GridErrorText(Error)); }
