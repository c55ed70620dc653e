/*
 * Finds paper sizes by code and codes by size in one constant table. Both lookups walk the rows
 * from the top, so row order matters where several papers share a size. PaperSize turns tenths
 * into millimetres and FindPaper turns millimetres back into rounded tenths, so a size survives
 * the round trip but its code may not: 18 gives 215.9 by 279.4, which gives 1. PaperCount and
 * Paper let a caller go through the rows by position.
 */
#include "platform/gui/PaperTable.h"

#include "platform/rtl/Rounding.h"

#include <iterator>

namespace {

// Codes 1 to 47 and 50 to 68 of the platform's list (48 and 49 are not papers).
const TPaperInfo PaperTable[] = {
    {1, "Letter 8 1/2 x 11 in", 2159, 2794, true},
    {2, "Letter Small 8 1/2 x 11 in", 2159, 2794, true},
    {3, "Tabloid 11 x 17 in", 2794, 4318, true},
    {4, "Ledger 17 x 11 in", 4318, 2794, false},
    {5, "Legal 8 1/2 x 14 in", 2159, 3556, true},
    {6, "Statement 5 1/2 x 8 1/2 in", 1397, 2159, true},
    {7, "Executive 7 1/4 x 10 1/2 in", 1841, 2667, true},
    {8, "A3 297 x 420 mm", 2970, 4200, true},
    {9, "A4 210 x 297 mm", 2100, 2970, true},
    {10, "A4 Small 210 x 297 mm", 2100, 2970, true},
    {11, "A5 148 x 210 mm", 1480, 2100, true},
    {12, "B4 (JIS) 250 x 354", 2500, 3540, true},
    {13, "B5 (JIS) 182 x 257 mm", 1820, 2570, true},
    {14, "Folio 8 1/2 x 13 in", 2159, 3302, true},
    {15, "Quarto 215 x 275 mm", 2150, 2750, true},
    {16, "10x14 in", 2540, 3556, true},
    {17, "11x17 in", 2794, 4318, true},
    {18, "Note 8 1/2 x 11 in", 2159, 2794, true},
    {19, "Envelope #9 3 7/8 x 8 7/8", 984, 2254, true},
    {20, "Envelope #10 4 1/8 x 9 1/2", 1048, 2413, true},
    {21, "Envelope #11 4 1/2 x 10 3/8", 1143, 2635, true},
    {22, "Envelope #12 4 3/4 x 11", 1206, 2794, true},
    {23, "Envelope #14 5 x 11 1/2", 1270, 2921, true},
    {24, "C size sheet", 4318, 5588, true},
    {25, "D size sheet", 5588, 8636, true},
    {26, "E size sheet", 8636, 11176, true},
    {27, "Envelope DL 110 x 220mm", 1100, 2200, true},
    {28, "Envelope C5 162 x 229 mm", 1620, 2290, true},
    {29, "Envelope C3 324 x 458 mm", 3240, 4580, true},
    {30, "Envelope C4 229 x 324 mm", 2290, 3240, true},
    {31, "Envelope C6 114 x 162 mm", 1140, 1620, true},
    {32, "Envelope C65 114 x 229 mm", 1140, 2290, true},
    {33, "Envelope B4 250 x 353 mm", 2500, 3530, true},
    {34, "Envelope B5 176 x 250 mm", 1760, 2500, true},
    {35, "Envelope B6 176 x 125 mm", 1760, 1250, false},
    {36, "Envelope 110 x 230 mm", 1100, 2300, true},
    {37, "Envelope Monarch 3.875 x 7.5 in", 984, 1905, true},
    {38, "6 3/4 Envelope 3 5/8 x 6 1/2 in", 921, 1651, true},
    {39, "US Std Fanfold 14 7/8 x 11 in", 3778, 2794, false},
    {40, "German Std Fanfold 8 1/2 x 12 in", 2159, 3048, true},
    {41, "German Legal Fanfold 8 1/2 x 13 in", 2159, 3302, true},
    {42, "B4 (ISO) 250 x 353 mm", 2500, 3530, true},
    {43, "Japanese Postcard 100 x 148 mm", 1000, 1480, true},
    {44, "9 x 11 in", 2286, 2794, true},
    {45, "10 x 11 in", 2540, 2794, true},
    {46, "15 x 11 in", 3810, 2794, false},
    {47, "Envelope Invite 220 x 220 mm", 2200, 2200, true},
    {50, "Letter Extra 9 1/2 x 12 in", 2355, 3048, true},
    {51, "Legal Extra 9 1/2 x 15 in", 2355, 3810, true},
    {52, "Tabloid Extra 11.69 x 18 in", 2969, 4572, true},
    {53, "A4 Extra 9.27 x 12.69 in", 2354, 3223, true},
    {54, "Letter Transverse 8 1/2 x 11 in", 2101, 2794, true},
    {55, "A4 Transverse 210 x 297 mm", 2100, 2970, true},
    {56, "Letter Extra Transverse 9 1/2 x 12 in", 2355, 3048, true},
    {57, "SuperA/SuperA/A4 227 x 356 mm", 2270, 3560, true},
    {58, "SuperB/SuperB/A3 305 x 487 mm", 3050, 4870, true},
    {59, "Letter Plus 8.5 x 12.69 in", 2159, 3223, true},
    {60, "A4 Plus 210 x 330 mm", 2100, 3300, true},
    {61, "A5 Transverse 148 x 210 mm", 1480, 2100, true},
    {62, "B5 (JIS) Transverse 182 x 257 mm", 1820, 2570, true},
    {63, "A3 Extra 322 x 445 mm", 3220, 4450, true},
    {64, "A5 Extra 174 x 235 mm", 1740, 2350, true},
    {65, "B5 (ISO) Extra 201 x 276 mm", 2010, 2760, true},
    {66, "A2 420 x 594 mm", 4200, 5940, true},
    {67, "A3 Transverse 297 x 420 mm", 2970, 4200, true},
    {68, "A3 Extra Transverse 322 x 445 mm", 3220, 4450, true},
};

// 47 rows for 1 to 47 and 19 for 50 to 68 make 66. This catches a lost or extra row, but not a
// wrong code or size.
static_assert(std::size(PaperTable) == 66);

} // namespace

int TPaperTable::PaperCount() { return int(std::size(PaperTable)); }

// Index is a row position and must lie between 0 and PaperCount() - 1; it is not a paper code.
// Index 8 holds code 9, and after the gap index 47 holds code 50.
const TPaperInfo &TPaperTable::Paper(int Index) { return PaperTable[Index]; }

bool TPaperTable::PaperSize(int Code, double &Width, double &Height) const {
  // Compares codes instead of computing a position, because the gap at 48 and 49 shifts the later
  // rows. Those two, 0 and UserPaper match nothing.
  for (const TPaperInfo &P : PaperTable)
    if (P.Code == Code) {
      // Dividing by 10.0 keeps the tenth: 2159 becomes 215.9, where an integer division would give
      // 215.
      Width = P.Width / 10.0;
      Height = P.Height / 10.0;
      return true;
    }
  return false;
}

int TPaperTable::FindPaper(double Width, double Height) const {
  // Rounding absorbs small errors in the input: 209.96 becomes 2099.6 and then 2100.
  const double W = RoundHalfEven(Width * 10), H = RoundHalfEven(Height * 10); // NaN matches no row
  // The first of equal sizes wins, so 210 by 297 gives 9 and not 10 or 55. The sides are not
  // swapped: 297 by 210 matches no row and ends as UserPaper.
  for (const TPaperInfo &P : PaperTable)
    if (P.Width == W && P.Height == H)
      return P.Code;
  return UserPaper;
}
