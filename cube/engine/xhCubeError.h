#pragma once
// The cube library's exception for misuse of cubes, views and summaries.

#include "platform/rtl/Exception.h"

KELMO_EXCEPTION(ECubeError, Exception)
