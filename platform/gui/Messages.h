#pragma once
// Posted window messages need no widgets: they live in platform/classes, where
// the cube's non-visual units reach them too.

#include "platform/classes/Messages.h"
