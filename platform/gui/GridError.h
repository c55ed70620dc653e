#pragma once
// The error of cell grids: an index, a count or a size the grid cannot take.
//
// The texts are the platform's English ones unless a library hands in its own (the cube
// library gives its keyed, translatable texts); one hook serves every grid and axis.

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <functional>
#include <utility>

KELMO_EXCEPTION(EInvalidGridOperation, Exception)

enum class TGridError : uint8_t { IndexOutOfRange, FixedColTooBig, FixedRowTooBig, TooLarge };

using TGridErrorTexts = std::function<QString(TGridError Error)>;

// The text of an error: the installed texts, else the platform's.
QString GridErrorText(TGridError Error);
// Installs the texts (an empty function: the platform's) and returns the former ones.
TGridErrorTexts SetGridErrorTexts(TGridErrorTexts Texts);
[[noreturn]] void RaiseGridError(TGridError Error);
