#pragma once
// The error of cell grids: an index, a count or a size the grid cannot take.

#include "platform/rtl/Exception.h"

KELMO_EXCEPTION(EInvalidGridOperation, Exception)
