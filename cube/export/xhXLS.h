#pragma once
// The in-memory model of an XLS workbook of one sheet. During an export every grid
// cell is collected here as a cell with a shared cell format (an XF record of BIFF);
// fonts, number formats, XF records and shared strings are de-duplicated as they come.
// When the walk is over the XLS writer serialises the lists, so that the global records
// (fonts, formats, XF records, the shared string table) precede the sheet. The model
// knows no streams: it holds the lists and the bit fields of the records, in BIFF8's
// layout, with the BIFF4 form of an XF body derived on demand.
//
// Look-ups return what a search from the newest item to the oldest would return; the
// lists with many items (shared strings, XF records, number formats, cells) answer it
// from a hash index kept beside the list.

#include "cube/engine/xhArrays.h"
#include "platform/classes/Alignment.h"
#include "platform/gui/Color.h"

#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TFont;
class TXLSCells;
class TXLSCellFormats;
class TXLSGlobal;

// --- Colours

// BIFF8 colour indexes: 8 to 63 the default palette, 64 and 65 the system's window
// text and window background ("automatic").
constexpr int XLSPaletteFirst = 8;
constexpr int XLSPaletteLast = 63;
constexpr uint8_t XLSColorWindowText = 64;
constexpr uint8_t XLSColorWindowBackground = 65;

// The colour (0x00BBGGRR) of palette entry Index, 8..63.
TColor XLSPaletteColor(int Index);
// The palette entry (8..63) nearest to Color by the sum of the red, green and blue
// differences; the lowest index wins a tie. A system colour is resolved to its RGB
// value first.
uint8_t NearestPaletteIndex(TColor Color);
// The colour index of a font colour: fixed answers for the sixteen basic colours, else
// the nearest palette entry.
uint8_t FontColorIndex(TColor Color);
// True when a character of Text is above U+00FF (the text needs UTF-16 in BIFF8).
bool HasWideChars(const QString &Text);
// A page header or footer text in the code form of Excel's headers: line breaks as line
// feeds, "&[Page]", "&[Pages]", "&[Date]" and "&[Time]" (any case) as &P, &N, &D and &T,
// every other "&" doubled (a lone one starts a code: "R&D" would print the date).
QString XLSColontitleText(const QString &Text);
// A sheet name Excel accepts: [ ] : * ? / \ become "_", at most 31 characters, an empty
// one "VorantisGrid".
QString XLSSheetName(const QString &Name);

// --- Number formats

class TXLSNumFormat {
public:
  QString FormatString;
  int32_t UseCount = 0; // XF records referring to it; written only when at least 1
  int32_t Index = 0;    // the format index XF records carry = position in the list
};

// The 50 built-in formats (positions 23 to 36 empty), then the formats the export adds.
class TXLSNumFormats : private TObjectArray<TXLSNumFormat> {
public:
  TXLSNumFormats();

  // The empty string is General (position 0) and counts nothing. A string that is an
  // existing format gets that entry with UseCount + 1; another is appended with
  // UseCount 1. Strings are the same format when they are equal ignoring case outside
  // double-quoted text and backslash escapes, and exactly equal inside them:
  // "0.00e+00" is built-in 11, but 0 "kg" and 0 "KG" are two formats.
  TXLSNumFormat *Add(const QString &FormatString);
  // The entry Add would return, or nil (also for the empty string); nothing is counted.
  TXLSNumFormat *Find(const QString &FormatString) const;
  // The 0-based number of format Index's FORMAT record in a BIFF4 stream, where
  // "General" comes first and then, in list order, every format from position 1 on
  // whose UseCount is at least 1.
  int32_t BIFF4Ordinal(int32_t Index) const;

  using TObjectArray<TXLSNumFormat>::Count;
  using TObjectArray<TXLSNumFormat>::Items;

private:
  QHash<QString, TXLSNumFormat *> FIndex; // by the comparison key of the strings
  QString FLastString;                    // the last string Add was given, and its answer
  TXLSNumFormat *FLastFormat = nullptr;
};

// --- Fonts

class TXLSFont {
public:
  // A default font: "Arial", 10 points, family 2, colour index 8, no style, charset 0.
  QString Name = QStringLiteral("Arial");
  uint8_t Charset = 0;
  uint8_t Family = 2;
  uint8_t ColorIndex = 8;
  int32_t Height = 200; // twips
  uint8_t Style = 0;    // bold 1, italic 2, underline 4, strike-out 8
  uint8_t Reserved = 0;
  int32_t Index = 0;    // position in the list = BIFF font index
  int32_t UseCount = 0;

  // Charset, name, height (points × 20), style and colour index from Font.
  void AssignFont(const TFont &Font);
  // False while UseCount < 1; else whether Font would give this font's attributes.
  bool MatchesFont(const TFont &Font) const;
  // The same name (exactly), charset, family, colour index, height, style and zero byte.
  bool SameAttributes(const TXLSFont &Other) const;
};

// Positions 0 to 4 hold default fonts that are never found (UseCount 0); BIFF has no
// font index 4, so the writer skips position 4 and positions equal font indexes.
class TXLSFonts : private TObjectArray<TXLSFont> {
public:
  TXLSFonts();

  TXLSFont *AddNew();
  // A new font with Font's attributes, UseCount 0 (the grid font of a BIFF4 sheet).
  TXLSFont *AddFont(const TFont &Font);
  // The newest font with UseCount ≥ 1 and the same attributes as Font, or nil.
  TXLSFont *Find(const TXLSFont &Font) const;
  // Takes the font over and sets its Index.
  TXLSFont *Append(std::unique_ptr<TXLSFont> Font);
  // The font index a cell format on font CurrentIndex takes for Font: CurrentIndex when
  // that font matches; else the font Find gives for Font's attributes (UseCount + 1),
  // else a new one with UseCount 1.
  int32_t UseFont(const TFont &Font, int32_t CurrentIndex);

  using TObjectArray<TXLSFont>::Count;
  using TObjectArray<TXLSFont>::Items;

private:
  // The answer for the last state of a TFont (its generation number, unique to it):
  // found or appended, it stays the one Find gives for those attributes.
  quint64 FLastGeneration = 0;
  TXLSFont *FLastFont = nullptr;
};

// --- Cell formats (XF records)

// The 20-byte body of a BIFF8 XF record, little-endian.
using TXLSXFBody = std::array<uint8_t, 20>;
// The 12-byte body of a BIFF4 XF record.
using TXLSBIFF4XFBody = std::array<uint8_t, 12>;

class TXLSCellFormat {
public:
  // A format of Owner with a copy of Data (CreateCopy): the number format the body
  // names counts one more use. Index and UseCount start at 0.
  TXLSCellFormat(TXLSCellFormats *Owner, const TXLSXFBody &Data);

  uint16_t FontIndex() const { return Get16(0); }
  void SetFontIndex(uint16_t Index) { Put16(0, Index); }
  uint16_t NumFormatIndex() const { return Get16(2); }

  // Pattern colour := C; when C is not 64, a solid pattern on white.
  void SetFillColor(uint8_t C);
  // Horizontal alignment: left 1, right 3, centre 2.
  void SetAlignment(TAlignment A);
  void SetNumFormat(const TXLSNumFormat &Format);
  // Line style and colour of each side whose flag is set; the other sides keep theirs.
  void SetBorders(bool Left, bool Top, bool Right, bool Bottom, uint8_t LineStyle, uint8_t ColorIndex);
  void SetFillPattern(uint8_t Pattern);
  void SetPatternBackColor(uint8_t C);

  // The BIFF4 body: font, the FORMAT record's number (TXLSNumFormats::BIFF4Ordinal),
  // bottom alignment, the used-attribute flags, the fill (pattern, colours as the
  // nearest of BIFF4's palette entries 8 to 23, automatic ones as BIFF4's 24 and 25)
  // and the four line styles with the automatic colour. Raises when the format's
  // number does not fit BIFF4's byte.
  TXLSBIFF4XFBody ToBIFF4() const;

  TXLSCellFormats *Owner;
  int32_t Index = 0;    // position in the list = XF index
  int32_t UseCount = 0; // cells using it
  TXLSXFBody Data;

private:
  uint16_t Get16(int Offset) const { return uint16_t(Data[Offset] | Data[Offset + 1] << 8); }
  uint32_t Get32(int Offset) const { return uint32_t(Get16(Offset)) | uint32_t(Get16(Offset + 2)) << 16; }
  void Put16(int Offset, uint16_t V) {
    Data[Offset] = uint8_t(V);
    Data[Offset + 1] = uint8_t(V >> 8);
  }
  void Put32(int Offset, uint32_t V) {
    Put16(Offset, uint16_t(V));
    Put16(Offset + 2, uint16_t(V >> 16));
  }
  void SetAttribute(uint16_t Flag, bool On);
  // The background flag from the two fill colours.
  void UpdateBackgroundFlag();
};

// Starts with the 21 default XF records (0 to 14 and 16 to 20 style XFs, 15 the cell
// XF every new cell takes); formats 9 and 42 to 45 are then used once, so that they
// are written even when no cell uses them.
class TXLSCellFormats : private TObjectArray<TXLSCellFormat> {
public:
  explicit TXLSCellFormats(TXLSNumFormats &NumFormats);

  // The newest format with a byte-equal body, or nil.
  TXLSCellFormat *Find(const TXLSCellFormat &XF) const;
  // Takes the format over and sets its Index.
  TXLSCellFormat *Append(std::unique_ptr<TXLSCellFormat> XF);
  TXLSNumFormats &NumFormats() const { return FNumFormats; }

  using TObjectArray<TXLSCellFormat>::Count;
  using TObjectArray<TXLSCellFormat>::Items;

private:
  struct TBodyHash {
    size_t operator()(const TXLSXFBody &Body) const;
  };
  TXLSNumFormats &FNumFormats;
  std::unordered_map<TXLSXFBody, TXLSCellFormat *, TBodyHash> FIndex;
};

// --- Shared strings

class TXLSSSTRec {
public:
  int32_t Index = 0;    // position in the table
  int32_t RefCount = 0; // string cells referring to it
  bool Unicode = false; // stored as UTF-16 (a character above U+00FF), else 8-bit
  QString Text;
};

// The entries live in blocks of 64, 128, 256, ... entries: they never move, and a table
// of a million distinct texts takes fourteen blocks (the large ones in huge pages). They
// are found through an open-addressing table whose slots hold each entry's hash beside
// its number: a probe reads one slot, and a text costs a few bytes beyond its entry.
class TXLSSST {
public:
  TXLSSST() = default;
  ~TXLSSST();
  TXLSSST(const TXLSSST &) = delete;
  TXLSSST &operator=(const TXLSSST &) = delete;

  // TotalCount + 1; the entry of exactly this text with RefCount + 1, or a new one.
  TXLSSSTRec *Add(const QString &Text);
  TXLSSSTRec *Find(const QString &Text) const;
  // Also resets TotalCount.
  void Clear();
  // Room in the index for Count distinct texts.
  void Reserve(int32_t Count);
  // String cells ever added, repeats included.
  int32_t TotalCount() const { return FTotalCount; }
  int32_t Count() const { return FCount; }
  // Raises EListError for a position outside the table.
  TXLSSSTRec *Items(int32_t Index);

private:
  static constexpr int32_t FirstBlock = 64;
  // Block of entry I and its place in it.
  static std::pair<size_t, size_t> Place(int32_t I);
  TXLSSSTRec &Entry(int32_t I) const {
    const auto [Block, Offset] = Place(I);
    return FBlocks[Block][Offset];
  }
  // The slot of Text (hash Hash): the one holding its entry, or the free one where it goes.
  size_t Slot(const QString &Text, uint32_t Hash) const;
  void Rehash(size_t Slots);

  int32_t FTotalCount = 0;
  int32_t FCount = 0;
  std::vector<TXLSSSTRec *> FBlocks;
  std::vector<uint64_t> FSlots; // hash << 32 | entry number + 1, 0 when free; a power of two long
};

// One bucket of the EXTSST index: where its first string starts.
struct TXLSExtSSTRec {
  uint32_t StreamPos = 0;    // absolute stream position
  uint16_t RecordOffset = 0; // from the start of its SST or CONTINUE record, header included
};

// The EXTSST index the writer builds while it writes the shared strings.
class TXLSExtSST {
public:
  // BucketSize := max(8, StringCount × 8 div 8222 + 1), so the index fits one record.
  void SetBucketSize(int64_t StringCount);
  uint16_t BucketSize() const { return FBucketSize; }
  void AddBucket(uint32_t StreamPos, uint16_t RecordOffset) { FBuckets.push_back({StreamPos, RecordOffset}); }
  int32_t Count() const { return int32_t(FBuckets.size()); }
  const TXLSExtSSTRec &Items(int32_t Index) const { return FBuckets.at(size_t(Index)); }

private:
  uint16_t FBucketSize = 8;
  std::vector<TXLSExtSSTRec> FBuckets;
};

// --- Cells

enum class TXLSCellKind : uint8_t { Blank, Number, String };

class TXLSCell {
public:
  virtual ~TXLSCell();

  // Cells live in blocks of their list (a million cells are a million objects):
  // deleting one runs its destructor, the list frees the blocks.
  static void *operator new(size_t Size, TXLSCells &Owner);
  static void operator delete(void *, TXLSCells &) noexcept {}
  static void operator delete(void *) noexcept {}

  TXLSCellKind Kind() const { return FKind; }
  int32_t XFIndex() const { return XF->Index; }

  // Gives the cell the XF of its current one with these attributes: the font (when
  // given and not the one it has), the fill colour, the alignment, the number format
  // and the borders. An equal XF is shared (UseCount + 1), else a new one is appended.
  void ApplyFormat(const TFont *Font, uint8_t FillColorIndex, TAlignment Alignment, const QString &FormatString,
                   bool Left, bool Top, bool Right, bool Bottom, uint8_t LineStyle, uint8_t BorderColorIndex);

  TXLSCells *Owner;
  TXLSCellFormat *XF;
  int32_t Col;
  int32_t Row;

protected:
  TXLSCell(TXLSCells *Owner, TXLSCellKind Kind, int32_t Col, int32_t Row);

private:
  TXLSCellKind FKind;
};

class TXLSBlankCell : public TXLSCell {
public:
  TXLSBlankCell(TXLSCells *Owner, int32_t Col, int32_t Row) : TXLSCell(Owner, TXLSCellKind::Blank, Col, Row) {}
};

class TXLSStringCell : public TXLSCell {
public:
  TXLSStringCell(TXLSCells *Owner, int32_t Col, int32_t Row, TXLSSSTRec *SST)
      : TXLSCell(Owner, TXLSCellKind::String, Col, Row), SST(SST) {}
  const QString &GetText() const { return SST->Text; }
  TXLSSSTRec *SST;
};

class TXLSNumberCell : public TXLSCell {
public:
  TXLSNumberCell(TXLSCells *Owner, int32_t Col, int32_t Row, double Value)
      : TXLSCell(Owner, TXLSCellKind::Number, Col, Row), Value(Value) {}
  double Value;
};

// The cells in the order they were added (the grid walk's), each starting on XF 15.
class TXLSCells : private TObjectArray<TXLSCell> {
public:
  explicit TXLSCells(TXLSGlobal &Global) : FGlobal(Global) {}
  ~TXLSCells() override;

  TXLSBlankCell *AddBlank(int32_t Col, int32_t Row);
  TXLSNumberCell *AddNumber(int32_t Col, int32_t Row, double Value);
  // Also adds the text to the shared strings.
  TXLSStringCell *AddString(int32_t Col, int32_t Row, const QString &Text);
  // The most recently added cell at that position, or nil.
  TXLSCell *Find(int32_t Col, int32_t Row) const;
  // Room for Count cells in all: the list, and one block for the cells themselves (in
  // huge pages when large, so that first touching it costs few page faults).
  void Reserve(int32_t Count);
  TXLSGlobal &Global() const { return FGlobal; }

  using TObjectArray<TXLSCell>::Count;
  using TObjectArray<TXLSCell>::Items;

private:
  friend class TXLSCell;
  template <class T> T *Append(T *Cell);
  void *Allocate(size_t Size);

  TXLSGlobal &FGlobal;
  std::vector<std::unique_ptr<char[]>> FBlocks;
  size_t FBlockUsed = 0;
  // The block Reserve made, used first.
  char *FReserved = nullptr;
  size_t FReservedSize = 0;
  size_t FReservedUsed = 0;
  // Built on the first Find and kept up to date from then on: the export itself never
  // looks cells up, so it does not pay for the index.
  mutable std::unordered_map<uint64_t, TXLSCell *> FIndex;
  mutable int32_t FIndexed = 0;
};

// --- Merged ranges

// A cell range address in BIFF8's order.
struct TXLSMerge {
  uint16_t FirstRow = 0;
  uint16_t LastRow = 0;
  uint16_t FirstCol = 0;
  uint16_t LastCol = 0;

  // FirstRow, LastRow, FirstCol, LastCol, 16 bits each, little-endian.
  std::array<uint8_t, 8> GetRange() const;
};

class TXLSMergeCells {
public:
  // Positions keep their low 16 bits (the writer refuses larger sheets before this).
  void Add(int32_t FirstCol, int32_t FirstRow, int32_t LastCol, int32_t LastRow);
  int32_t Count() const { return int32_t(FItems.size()); }
  const TXLSMerge &Items(int32_t Index) const { return FItems.at(size_t(Index)); }

private:
  std::vector<TXLSMerge> FItems;
};

// --- The workbook

class TXLSGlobal {
public:
  TXLSGlobal();
  TXLSGlobal(const TXLSGlobal &) = delete;
  TXLSGlobal &operator=(const TXLSGlobal &) = delete;

  TXLSSST &SST() { return FSST; }
  TXLSNumFormats &NumFormats() { return FNumFormats; }
  TXLSCellFormats &CellFormats() { return FCellFormats; }
  TXLSFonts &Fonts() { return FFonts; }
  TXLSCells &Cells() { return FCells; }
  TXLSMergeCells &MergeCells() { return FMergeCells; }

private:
  TXLSSST FSST;
  TXLSNumFormats FNumFormats;
  TXLSCellFormats FCellFormats; // after FNumFormats: the default XFs count their formats
  TXLSFonts FFonts;
  TXLSCells FCells;
  TXLSMergeCells FMergeCells;
};
