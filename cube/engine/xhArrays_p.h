#pragma once
// What the array sources share and nobody else needs.

#include <cstdlib>

// Frees a block the arrays took with malloc/calloc/realloc.
struct TFreeDeleter {
  void operator()(void *P) const { std::free(P); }
};
