#pragma once
// The grid print's names for the program's paper table (platform/gui/PaperTable.h).

#include "platform/gui/PaperTable.h"

using TxhPaperInfo = TPaperInfo;
using TxhPrinterInfo = TPaperTable;
