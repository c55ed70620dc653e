/*
 * Gives the abstract picture class its out-of-line virtual destructor.
 */
#include "platform/gui/Graphic.h"

TGraphic::~TGraphic() = default;
