#pragma once
// The program's one paper table: the platform's paper sizes by code, in tenths of a
// millimetre, and the lookups between a code and a size. The grid's page settings and
// the report engine's printer both read it. Code 256 stands for a size of the user's own.

#include <cstdint>

struct TPaperInfo {
  int16_t Code;
  const char *Name; // shown where a printer offers no list of its own
  int16_t Width;    // tenths of a millimetre, as the sheet stands in portrait
  int16_t Height;
  bool Portrait;
};

class TPaperTable {
public:
  static constexpr int DefaultPaper = 9; // A4
  static constexpr int UserPaper = 256;

  static int PaperCount();
  static const TPaperInfo &Paper(int Index);

  // Width and height in millimetres of the row holding Code; False (both untouched)
  // when no row does, which callers treat as a size of the user's own.
  bool PaperSize(int Code, double &Width, double &Height) const;
  // The code of the first row whose size is round(Width × 10) by round(Height × 10)
  // tenths of a millimetre; UserPaper when none is.
  int FindPaper(double Width, double Height) const;
};
