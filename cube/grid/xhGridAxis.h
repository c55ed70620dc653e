#pragma once
// The cell grid's plain-number geometry belongs to the platform's cell grid; the cube
// library's name for it stays.

#include "platform/gui/GridAxis.h"
