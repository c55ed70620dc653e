#include "framework/ui/E_GridListLayout.h"

#include "framework/ui/F_GridList.h"

bool EditGridListLayout(TGridListLayout *) { return false; }
