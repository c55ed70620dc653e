#pragma once
// What a sorted list does with an item equal to one it already holds.

#include <cstdint>

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };
