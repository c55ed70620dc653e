#include "cube/export/xhXLS.h"

#include "platform/gui/Font.h"

#include <algorithm>

// Shared strings, cells, merged ranges and the workbook that owns the lists.

namespace {

constexpr int32_t XlsDefaultCellXF = 15;

constexpr size_t XlsCellBlockSize = 64 * 1024;

uint64_t XlsCellKey(int32_t Col, int32_t Row) { return uint64_t(uint32_t(Col)) << 32 | uint32_t(Row); }

} // namespace

// --- Shared strings

TXLSSSTRec *TXLSSST::Add(const QString &Text) {
  ++FTotalCount;
  TXLSSSTRec *&Slot = FIndex[Text]; // one probe for both the look-up and the insertion
  if (Slot != nullptr) {
    ++Slot->RefCount;
    return Slot;
  }
  TXLSSSTRec &R = FItems.emplace_back();
  R.Index = int32_t(FItems.size() - 1);
  R.RefCount = 1;
  R.Unicode = HasWideChars(Text);
  R.Text = Text;
  Slot = &R;
  return Slot;
}

TXLSSSTRec *TXLSSST::Find(const QString &Text) const { return FIndex.value(Text, nullptr); }

void TXLSSST::Clear() {
  FIndex.clear();
  FItems.clear();
  FTotalCount = 0;
}

void TXLSExtSST::SetBucketSize(int64_t StringCount) {
  FBucketSize = uint16_t(std::clamp<int64_t>(StringCount * 8 / 8222 + 1, 8, 0xFFFF));
}

// --- Cells

TXLSCell::TXLSCell(TXLSCells *Owner, TXLSCellKind Kind, int32_t Col, int32_t Row)
    : Owner(Owner), XF(Owner->Global().CellFormats().Items(XlsDefaultCellXF)), Col(Col), Row(Row), FKind(Kind) {}

TXLSCell::~TXLSCell() = default;

void *TXLSCell::operator new(size_t Size, TXLSCells &Owner) { return Owner.Allocate(Size); }

void TXLSCell::ApplyFormat(const TFont *Font, uint8_t FillColorIndex, TAlignment Alignment,
                           const QString &FormatString, bool Left, bool Top, bool Right, bool Bottom,
                           uint8_t LineStyle, uint8_t BorderColorIndex) {
  TXLSGlobal &Global = Owner->Global();
  TXLSCellFormats &Formats = Global.CellFormats();
  TXLSCellFormat Candidate(&Formats, XF->Data);
  if (Font != nullptr)
    Candidate.SetFontIndex(uint16_t(Global.Fonts().UseFont(*Font, Candidate.FontIndex())));
  Candidate.SetFillColor(FillColorIndex);
  Candidate.SetAlignment(Alignment);
  Candidate.SetNumFormat(*Global.NumFormats().Add(FormatString));
  Candidate.SetBorders(Left, Top, Right, Bottom, LineStyle, BorderColorIndex);
  if (TXLSCellFormat *Found = Formats.Find(Candidate)) {
    ++Found->UseCount;
    XF = Found;
  } else {
    Candidate.UseCount = 1;
    XF = Formats.Append(std::make_unique<TXLSCellFormat>(Candidate));
  }
}

TXLSCells::~TXLSCells() {
  // The cells' destructors run while their blocks are still there.
  TObjectArray::Clear();
}

void *TXLSCells::Allocate(size_t Size) {
  Size = (Size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (FBlocks.empty() || FBlockUsed + Size > XlsCellBlockSize) {
    FBlocks.push_back(std::make_unique_for_overwrite<char[]>(XlsCellBlockSize));
    FBlockUsed = 0;
  }
  void *P = FBlocks.back().get() + FBlockUsed;
  FBlockUsed += Size;
  return P;
}

template <class T> T *TXLSCells::Append(T *Cell) {
  TObjectArray::Add(Cell); // a cell the list failed to take stays in its block, unused
  return Cell;
}

TXLSBlankCell *TXLSCells::AddBlank(int32_t Col, int32_t Row) {
  return Append(new (*this) TXLSBlankCell(this, Col, Row));
}

TXLSNumberCell *TXLSCells::AddNumber(int32_t Col, int32_t Row, double Value) {
  return Append(new (*this) TXLSNumberCell(this, Col, Row, Value));
}

TXLSStringCell *TXLSCells::AddString(int32_t Col, int32_t Row, const QString &Text) {
  TXLSSSTRec *SST = FGlobal.SST().Add(Text);
  return Append(new (*this) TXLSStringCell(this, Col, Row, SST));
}

TXLSCell *TXLSCells::Find(int32_t Col, int32_t Row) const {
  for (; FIndexed < Count(); ++FIndexed) {
    TXLSCell *Cell = Items(FIndexed);
    FIndex[XlsCellKey(Cell->Col, Cell->Row)] = Cell; // a later cell at the same place wins
  }
  const auto It = FIndex.find(XlsCellKey(Col, Row));
  return It == FIndex.end() ? nullptr : It->second;
}

// --- Merged ranges

std::array<uint8_t, 8> TXLSMerge::GetRange() const {
  std::array<uint8_t, 8> R;
  const uint16_t Words[4] = {FirstRow, LastRow, FirstCol, LastCol};
  for (int I = 0; I < 4; ++I) {
    R[2 * I] = uint8_t(Words[I]);
    R[2 * I + 1] = uint8_t(Words[I] >> 8);
  }
  return R;
}

void TXLSMergeCells::Add(int32_t FirstCol, int32_t FirstRow, int32_t LastCol, int32_t LastRow) {
  FItems.push_back({uint16_t(FirstRow), uint16_t(LastRow), uint16_t(FirstCol), uint16_t(LastCol)});
}

// --- The workbook

TXLSGlobal::TXLSGlobal() : FCellFormats(FNumFormats), FCells(*this) {}
