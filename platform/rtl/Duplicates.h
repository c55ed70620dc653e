#pragma once
// Policy for an equal item added to a sorted list or array.

#include <cstdint>

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };
