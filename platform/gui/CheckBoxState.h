#pragma once
// The three states of a check box; the numbers are stored and used as image offsets.

#include <cstdint>

enum TCheckBoxState : uint8_t { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };
