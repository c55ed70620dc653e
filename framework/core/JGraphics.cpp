/*
 * Stores the size and passes it on as both icon dimensions.
 */
#include "framework/core/JGraphics.h"

void TILIcon::SetIconSize(int Value) {
  FSize = Value;
  SetWidth(Value);
  SetHeight(Value);
}
