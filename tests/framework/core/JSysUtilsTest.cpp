#include "framework/core/JSysUtils.h"
