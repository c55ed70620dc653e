#pragma once
// The program's list of custom colours: each entry is named by the colour's six
// hexadecimal digits and carries the colour as its object. Standard colours and
// repeats are not added; past 32 entries the oldest goes first.

#include "platform/gui/Color.h"
#include "platform/rtl/StringList.h"

class TStringsColor : public TStringList {
public:
  TStringsColor() = default;

  int MaxCount() const { return FMaxCount; }
  // The colour of an entry.
  TColor ColorAt(int Index) const { return TColor(reinterpret_cast<intptr_t>(Objects(Index))); }
  // 1 when the colour was added; 0 for -1, a colour with a standard identifier or one
  // already listed.
  int AddColor(TColor Color);

private:
  int FMaxCount = 31;
};

// The program's list, made with its 18 start colours by the "JColor" entry of the
// "UIServices" start-up slot; nil before and after.
extern TStringsColor *CustomColors;
void InstallColorStartupUnit();
