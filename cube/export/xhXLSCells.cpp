#include "cube/export/xhXLS.h"

#include "platform/gui/Font.h"
#include "platform/rtl/LargeBlock.h"

#include <algorithm>
#include <bit>

// Shared strings, cells, merged ranges and the workbook that owns the lists.

namespace {

constexpr int32_t XlsDefaultCellXF = 15;

constexpr size_t XlsCellBlockSize = 64 * 1024;

uint64_t XlsCellKey(int32_t Col, int32_t Row) { return uint64_t(uint32_t(Col)) << 32 | uint32_t(Row); }

} // namespace

// --- Shared strings

namespace {

uint32_t XlsTextHash(const QString &Text) { return uint32_t(qHash(Text, size_t(0x9E3779B9))); }

} // namespace

std::pair<size_t, size_t> TXLSSST::Place(int32_t I) {
  // Block b holds the entries from FirstBlock × (2^b - 1) on, FirstBlock × 2^b of them.
  const uint32_t V = uint32_t(I) / FirstBlock + 1;
  const int B = std::bit_width(V) - 1;
  return {size_t(B), size_t(I) - size_t(FirstBlock) * ((size_t(1) << B) - 1)};
}

TXLSSST::~TXLSSST() { Clear(); }

TXLSSSTRec *TXLSSST::Items(int32_t Index) {
  if (Index < 0 || Index >= FCount)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return &Entry(Index);
}

size_t TXLSSST::Slot(const QString &Text, uint32_t Hash) const {
  const size_t Mask = FSlots.size() - 1;
  for (size_t I = Hash & Mask;; I = (I + 1) & Mask) {
    const uint64_t S = FSlots[I];
    if (S == 0 || (uint32_t(S >> 32) == Hash && Entry(int32_t(uint32_t(S)) - 1).Text == Text))
      return I;
  }
}

void TXLSSST::Rehash(size_t Slots) {
  std::vector<uint64_t> Old(Slots, 0);
  Old.swap(FSlots);
  const size_t Mask = Slots - 1;
  for (const uint64_t S : Old) {
    if (S == 0)
      continue;
    size_t I = (S >> 32) & Mask;
    while (FSlots[I] != 0)
      I = (I + 1) & Mask;
    FSlots[I] = S;
  }
}

void TXLSSST::Reserve(int32_t Count) {
  size_t Slots = 16;
  while (Slots / 2 < size_t(std::max(Count, 0))) // at most half full
    Slots *= 2;
  if (Slots > FSlots.size())
    Rehash(Slots);
}

TXLSSSTRec *TXLSSST::Add(const QString &Text) {
  ++FTotalCount;
  if ((size_t(FCount) + 1) * 2 > FSlots.size())
    Rehash(std::max<size_t>(16, FSlots.size() * 2));
  const uint32_t Hash = XlsTextHash(Text);
  const size_t I = Slot(Text, Hash);
  if (FSlots[I] != 0) {
    TXLSSSTRec &R = Entry(int32_t(uint32_t(FSlots[I])) - 1);
    ++R.RefCount;
    return &R;
  }
  const auto [Block, Offset] = Place(FCount);
  if (Block == FBlocks.size())
    FBlocks.push_back(static_cast<TXLSSSTRec *>(AllocateLargeBlock(sizeof(TXLSSSTRec) * (size_t(FirstBlock) << Block))));
  TXLSSSTRec &R = *new (&FBlocks[Block][Offset]) TXLSSSTRec;
  R.Index = FCount++;
  R.RefCount = 1;
  R.Unicode = HasWideChars(Text);
  R.Text = Text;
  FSlots[I] = uint64_t(Hash) << 32 | uint32_t(R.Index + 1);
  return &R;
}

TXLSSSTRec *TXLSSST::Find(const QString &Text) const {
  if (FSlots.empty())
    return nullptr;
  const uint64_t S = FSlots[Slot(Text, XlsTextHash(Text))];
  return S == 0 ? nullptr : &Entry(int32_t(uint32_t(S)) - 1);
}

void TXLSSST::Clear() {
  for (int32_t I = 0; I < FCount; ++I)
    Entry(I).~TXLSSSTRec();
  for (size_t B = 0; B < FBlocks.size(); ++B)
    FreeLargeBlock(FBlocks[B], sizeof(TXLSSSTRec) * (size_t(FirstBlock) << B));
  FBlocks.clear();
  FSlots.clear();
  FCount = 0;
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
  FreeLargeBlock(FReserved, FReservedSize);
}

void *TXLSCells::Allocate(size_t Size) {
  Size = (Size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (FReservedUsed + Size <= FReservedSize) {
    void *P = FReserved + FReservedUsed;
    FReservedUsed += Size;
    return P;
  }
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

void TXLSCells::Reserve(int32_t Count) {
  if (Count > Capacity())
    SetCapacity(Count);
  // Every kind of cell takes one slot of the largest one's size.
  constexpr size_t Slot = (std::max({sizeof(TXLSBlankCell), sizeof(TXLSNumberCell), sizeof(TXLSStringCell)}) +
                           alignof(std::max_align_t) - 1) &
                          ~(alignof(std::max_align_t) - 1);
  const size_t Bytes = size_t(std::max(Count - this->Count(), 0)) * Slot;
  if (FReserved || Bytes == 0)
    return;
  FReserved = static_cast<char *>(AllocateLargeBlock(Bytes));
  FReservedSize = Bytes;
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
