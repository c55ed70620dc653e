#pragma once
// The paper table of page settings: the platform's paper sizes by code, in tenths of a
// millimetre, and the lookups between a code and a size. Code 256 stands for a size of
// the user's own.

#include <cstdint>

struct TxhPaperInfo {
  int16_t Code;
  const char *Name; // nothing reads it; it tells the rows apart
  int16_t Width;    // tenths of a millimetre, as the sheet stands in portrait
  int16_t Height;
  bool Portrait;
};

class TxhPrinterInfo {
public:
  static constexpr int DefaultPaper = 9; // A4
  static constexpr int UserPaper = 256;

  static int PaperCount();
  static const TxhPaperInfo &Paper(int Index);

  // Width and height in millimetres of the row holding Code; False (both untouched)
  // when no row does, which callers treat as a size of the user's own.
  bool PaperSize(int Code, double &Width, double &Height) const;
  // The code of the first row whose size is round(Width × 10) by round(Height × 10)
  // tenths of a millimetre; UserPaper when none is.
  int FindPaper(double Width, double Height) const;
};
