// The metafile device: a paint engine turning QPainter's calls into metafile records, and
// the two record writers, EMF and WMF with its placeable header.

#include "platform/gui/Metafile.h"

#include "platform/gui/Screen.h"
#include "platform/rtl/AnsiCodePage.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QTextItem>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

// Both formats are registered during static initialisation; ClipboardFormat answers one or the
// other by FEnhanced, the same flag that chooses the record writer.
const TClipboardFormat CF_ENHMETAFILE =
    RegisterClipboardFormat(QStringLiteral("Enhanced Metafile"), QStringLiteral("image/emf"));
const TClipboardFormat CF_METAFILEPICT =
    RegisterClipboardFormat(QStringLiteral("Metafile Picture"), QStringLiteral("image/wmf"));

namespace {

// Little-endian bytes of a record.
class TMfBytes {
public:
  void U8(uint8_t V) { FData.append(char(V)); }
  void U16(uint16_t V) {
    U8(uint8_t(V));
    U8(uint8_t(V >> 8));
  }
  void U32(uint32_t V) {
    U16(uint16_t(V));
    U16(uint16_t(V >> 16));
  }
  // Clamped, not wrapped: 40000 is written as 32767, so a value too large for 16 bits stays at the
  // edge instead of changing its sign.
  void I16(int V) { U16(uint16_t(int16_t(std::clamp(V, -32768, 32767)))); }
  void I32(int V) { U32(uint32_t(V)); }
  void F32(float V) {
    uint32_t Bits;
    // Copies the bit pattern; a cast to an integer would convert the value instead.
    std::memcpy(&Bits, &V, 4);
    U32(Bits);
  }
  void Raw(const QByteArray &B) { FData.append(B); }
  // Counts from the start of the buffer, so it aligns a record's data only because the records
  // before it are whole: multiples of 4 bytes in EMF, of 2 in WMF.
  void PadTo(int Multiple) {
    while (FData.size() % Multiple)
      U8(0);
  }
  void PutU32(qsizetype At, uint32_t V) {
    for (int I = 0; I < 4; ++I)
      FData[At + I] = char(V >> (8 * I));
  }
  qsizetype Size() const { return FData.size(); }
  QByteArray &Data() { return FData; }

private:
  QByteArray FData;
};

// What a text is written in: the font as the records describe it.
struct TMfFont {
  int Height = 0; // negative: the character height in logical units
  int Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  QString Face;
  friend bool operator==(const TMfFont &, const TMfFont &) = default;
};

// The drawing commands one format records. Objects (pens, brushes, fonts) are made and
// selected only when the wanted one differs from the selected one.
class TMfWriter {
public:
  virtual ~TMfWriter() = default;
  // Begin comes first and End last. The Use... calls must precede the shape or text they are meant
  // for, since a record is played with whatever is selected at that point.
  virtual void Begin(int Width, int Height, int Dpi) = 0;
  virtual void UseTextColor(QRgb Color) = 0;
  // Solid in a colour, or none.
  virtual void UseBrush(bool Solid, QRgb Color) = 0;
  virtual void UsePen(bool Visible, QRgb Color, int Width, bool Dotted) = 0;
  virtual void UseFont(const TMfFont &Font) = 0;
  virtual void Polygon(const QPolygon &Points) = 0;
  virtual void Line(QPoint From, QPoint To) = 0;
  // Text from its baseline's left end; Dx the advance of each character; clipped to Clip
  // when it is not null.
  virtual void Text(QPoint Origin, const QString &Text, const std::vector<int> &Dx, const QRect &Clip) = 0;
  virtual QByteArray End() = 0;
};

// Object slots of a metafile: the lowest free one is taken.
class TMfSlots {
public:
  explicit TMfSlots(int First) : FFirst(First) {}
  // FUsed grows only when no slot from FFirst up is free, so its length is the highest slot ever
  // taken plus one, the object count the file headers need. With FFirst 1 the first call resizes
  // to two entries and answers 1; entry 0 is stepped over.
  int Take() {
    for (size_t I = size_t(FFirst); I < FUsed.size(); ++I)
      if (!FUsed[I]) {
        FUsed[I] = true;
        return int(I);
      }
    FUsed.resize(std::max(FUsed.size(), size_t(FFirst)) + 1, false);
    FUsed.back() = true;
    return int(FUsed.size() - 1);
  }
  // Ignores -1, the mark for no object. FUsed does not shrink, so Count still covers slots that
  // were freed.
  void Free(int Slot) {
    if (Slot >= 0 && size_t(Slot) < FUsed.size())
      FUsed[size_t(Slot)] = false;
  }
  void Clear() { FUsed.clear(); }
  int Count() const { return int(FUsed.size()); }

private:
  int FFirst;
  std::vector<bool> FUsed;
};

// The objects selected in a metafile being written: each Keep... is True when the wanted
// one is selected already, and otherwise notes it as selected (the caller makes it).
struct TMfSelection {
  int Brush = -1, Pen = -1, Font = -1; // slots of the objects made; -1: none
  bool BrushSolid = false, PenVisible = false;
  QRgb BrushColor = 0, PenColor = 0;
  int PenWidth = 0;
  bool PenDotted = false;
  TMfFont FontValue;
  bool HasFont = false;
  QRgb TextColor = 0;
  bool HasTextColor = false;

  // Without a fill the colour is not compared: two requests for no brush are equal whatever colour
  // they bring. KeepPen treats an invisible pen the same way.
  bool KeepBrush(bool Solid, QRgb Color) {
    if (BrushSolid == Solid && (!Solid || BrushColor == Color))
      return true;
    BrushSolid = Solid;
    BrushColor = Color;
    return false;
  }
  bool KeepPen(bool Visible, QRgb Color, int Width, bool Dotted) {
    if (PenVisible == Visible && (!Visible || (PenColor == Color && PenWidth == Width && PenDotted == Dotted)))
      return true;
    PenVisible = Visible;
    PenColor = Color;
    PenWidth = Width;
    PenDotted = Dotted;
    return false;
  }
  // Unlike brush and pen, font and text colour have no assumed starting value, so HasFont and
  // HasTextColor make the first request go into the file.
  bool KeepFont(const TMfFont &Value) {
    if (HasFont && FontValue == Value)
      return true;
    HasFont = true;
    FontValue = Value;
    return false;
  }
  bool KeepTextColor(QRgb Color) {
    if (HasTextColor && TextColor == Color)
      return true;
    HasTextColor = true;
    TextColor = Color;
    return false;
  }
};

// Turns 0xAARRGGBB into 0x00BBGGRR and drops the alpha: an orange of 0xFFFF8000 becomes
// 0x000080FF.
uint32_t MfColorRef(QRgb C) { return uint32_t(qRed(C)) | uint32_t(qGreen(C)) << 8 | uint32_t(qBlue(C)) << 16; }

constexpr uint32_t EtoClipped = 4;
constexpr uint16_t TaBaseline = 24;

// ---- EMF

class TEmfWriter final : public TMfWriter {
public:
  void Begin(int Width, int Height, int Dpi) override {
    FBody = TMfBytes();
    FRecords = 0;
    FSlots.Clear();
    FSel = TMfSelection();
    FWidth = Width;
    FHeight = Height;
    FDpi = Dpi;
    Simple(18, 1); // SETBKMODE transparent
    Simple(22, TaBaseline); // SETTEXTALIGN
    // A fresh FSel says that no brush and no visible pen are selected. These two records make that
    // true in the file; without them a first request for an empty pen or brush would be skipped
    // while the player's default object was still in use.
    Simple(37, 0x80000008); // SELECTOBJECT NULL_PEN
    Simple(37, 0x80000005); // SELECTOBJECT NULL_BRUSH
  }

  void UseTextColor(QRgb Color) override {
    if (FSel.KeepTextColor(Color))
      return;
    Simple(24, MfColorRef(Color)); // SETTEXTCOLOR
  }

  void UseBrush(bool Solid, QRgb Color) override {
    if (FSel.KeepBrush(Solid, Color))
      return;
    int Slot = -1;
    if (Solid) {
      // The new brush gets its slot and is selected before Replace deletes the old one, as a
      // selected object must not be deleted. With brush 1 in use, brush 2 is made and selected,
      // then 1 is deleted and its slot is free for the next object.
      Slot = FSlots.Take();
      Record(39, 24); // CREATEBRUSHINDIRECT
      FBody.U32(uint32_t(Slot));
      FBody.U32(0); // BS_SOLID
      FBody.U32(MfColorRef(Color));
      FBody.U32(0);
      Simple(37, uint32_t(Slot));
    } else
      Simple(37, 0x80000005);
    Replace(FSel.Brush, Slot);
  }

  void UsePen(bool Visible, QRgb Color, int Width, bool Dotted) override {
    if (FSel.KeepPen(Visible, Color, Width, Dotted))
      return;
    int Slot = -1;
    if (Visible) {
      Slot = FSlots.Take();
      Record(38, 28); // CREATEPEN
      FBody.U32(uint32_t(Slot));
      FBody.U32(Dotted ? 2 : 0); // PS_DOT or PS_SOLID
      FBody.I32(Width);
      FBody.I32(0);
      FBody.U32(MfColorRef(Color));
      Simple(37, uint32_t(Slot));
    } else
      Simple(37, 0x80000008);
    Replace(FSel.Pen, Slot);
  }

  void UseFont(const TMfFont &Font) override {
    if (FSel.KeepFont(Font))
      return;
    const int Slot = FSlots.Take();
    Record(82, 8 + 4 + 92); // EXTCREATEFONTINDIRECTW with a LOGFONTW
    FBody.U32(uint32_t(Slot));
    FBody.I32(Font.Height);
    FBody.I32(0); // width
    FBody.I32(0); // escapement
    FBody.I32(0); // orientation
    FBody.I32(Font.Weight);
    FBody.U8(Font.Italic);
    FBody.U8(Font.Underline);
    FBody.U8(Font.StrikeOut);
    FBody.U8(1); // DEFAULT_CHARSET: the text is UTF-16
    FBody.U8(0);
    FBody.U8(0);
    FBody.U8(0);
    FBody.U8(0);
    // The face field is fixed at 32 UTF-16 units: at most 31 characters and at least one closing
    // zero. The 92 bytes in the record size count on it.
    const QString Face = Font.Face.left(31);
    for (int I = 0; I < 32; ++I)
      FBody.U16(I < Face.size() ? Face[I].unicode() : 0);
    Simple(37, uint32_t(Slot));
    Replace(FSel.Font, Slot);
  }

  void Polygon(const QPolygon &Points) override {
    const QRect B = Points.boundingRect();
    // The size is written ahead of the body and has to match it: a triangle takes 28 bytes for
    // type, size, bounds and count, plus 8 for each point, 52 in all.
    Record(3, 28 + 8 * uint32_t(Points.size())); // POLYGON
    Rectl(B.left(), B.top(), B.right(), B.bottom());
    FBody.U32(uint32_t(Points.size()));
    for (const QPoint &P : Points) {
      FBody.I32(P.x());
      FBody.I32(P.y());
    }
  }

  void Line(QPoint From, QPoint To) override {
    Record(27, 16); // MOVETOEX
    FBody.I32(From.x());
    FBody.I32(From.y());
    Record(54, 16); // LINETO
    FBody.I32(To.x());
    FBody.I32(To.y());
  }

  void Text(QPoint Origin, const QString &Text, const std::vector<int> &Dx, const QRect &Clip) override {
    const uint32_t Chars = uint32_t(Text.size());
    // Rounded up to 4 bytes so that the advances start aligned. Three characters take 6 bytes,
    // padded to 8; with the 76 bytes before the string the advances start at 84, and the record is
    // 84 + 12 = 96 bytes long.
    const uint32_t StringBytes = (Chars * 2 + 3) / 4 * 4;
    const uint32_t OffString = 76, OffDx = OffString + StringBytes;
    Record(84, OffDx + 4 * Chars); // EXTTEXTOUTW
    int Width = 0;
    for (const int D : Dx)
      Width += D;
    // The font height is negative, so adding it gives a top above the baseline. It is read from
    // the selection, which is why UseFont has to come before Text.
    Rectl(Origin.x(), Origin.y() + FSel.FontValue.Height, Origin.x() + Width, Origin.y());
    FBody.U32(1); // GM_COMPATIBLE
    // Hundredths of a millimetre per pixel, across and down: at 96 pixels per inch about 26.46.
    FBody.F32(float(2540.0 / FDpi));
    FBody.F32(float(2540.0 / FDpi));
    FBody.I32(Origin.x());
    FBody.I32(Origin.y());
    FBody.U32(Chars);
    FBody.U32(OffString);
    FBody.U32(Clip.isNull() ? 0 : EtoClipped);
    if (Clip.isNull())
      Rectl(0, 0, -1, -1);
    else
      Rectl(Clip.left(), Clip.top(), Clip.left() + Clip.width(), Clip.top() + Clip.height());
    FBody.U32(OffDx);
    for (const QChar C : Text)
      FBody.U16(C.unicode());
    FBody.PadTo(4);
    // A missing advance is written as 0, so the record keeps the length announced in its head.
    for (uint32_t I = 0; I < Chars; ++I)
      FBody.I32(I < Dx.size() ? Dx[I] : 0);
  }

  QByteArray End() override {
    Record(14, 20); // EOF
    FBody.U32(0);
    FBody.U32(16);
    FBody.U32(20);
    // The header is built last but written first, because it holds the byte size and the number of
    // records of the finished body. The body's count does not include the header, hence the + 1
    // below.
    TMfBytes Header;
    constexpr uint32_t HeaderSize = 108;
    Header.U32(1);
    Header.U32(HeaderSize);
    Header.I32(0); // bounds, inclusive
    Header.I32(0);
    Header.I32(std::max(FWidth - 1, 0));
    Header.I32(std::max(FHeight - 1, 0));
    Header.I32(0); // frame in hundredths of a millimetre
    Header.I32(0);
    Header.I32(int(std::lround(FWidth * 2540.0 / FDpi)));
    Header.I32(int(std::lround(FHeight * 2540.0 / FDpi)));
    Header.U32(0x464D4520); // " EMF"
    Header.U32(0x10000);
    Header.U32(uint32_t(HeaderSize + FBody.Size()));
    Header.U32(uint32_t(FRecords + 1));
    // Slot 0 is counted too, since FUsed has an entry for it once an object was made; with no
    // object made the count is still 1.
    Header.U16(uint16_t(std::max(FSlots.Count(), 1)));
    Header.U16(0);
    Header.U32(0); // no description
    Header.U32(0);
    Header.U32(0); // no palette
    // The reference device: a screen of 20 × 15 inches at the pixels per inch.
    Header.I32(20 * FDpi);
    // At 96 pixels per inch the device is 1920 × 1440 pixels on 508 × 381 millimetres. The size in
    // micrometres at the end of the header repeats the same 20 × 15 inches and has to stay in
    // step.
    Header.I32(15 * FDpi);
    Header.I32(508);
    Header.I32(381);
    Header.U32(0); // no pixel format, no OpenGL
    Header.U32(0);
    Header.U32(0);
    Header.U32(508000);
    Header.U32(381000);
    Header.Raw(FBody.Data());
    return Header.Data();
  }

private:
  void Record(uint32_t Type, uint32_t Size) {
    FBody.U32(Type);
    FBody.U32(Size);
    ++FRecords;
  }
  void Simple(uint32_t Type, uint32_t Value) {
    Record(Type, 12);
    FBody.U32(Value);
  }
  void Rectl(int L, int T, int R, int B) {
    FBody.I32(L);
    FBody.I32(T);
    FBody.I32(R);
    FBody.I32(B);
  }
  // The object now selected in place of the one in Slot, which is deleted.
  void Replace(int &Slot, int New) {
    // Runs after the new object has been selected. A Slot of -1 means that a stock object was in
    // use, and there is nothing to delete.
    if (Slot >= 0) {
      Simple(40, uint32_t(Slot)); // DELETEOBJECT
      FSlots.Free(Slot);
    }
    Slot = New;
  }

  TMfBytes FBody;
  uint32_t FRecords = 0;
  TMfSlots FSlots{1}; // handle 0 is the metafile itself
  TMfSelection FSel;
  int FWidth = 0, FHeight = 0, FDpi = 96;
};

// ---- WMF

class TWmfWriter final : public TMfWriter {
public:
  void Begin(int Width, int Height, int Dpi) override {
    FBody = TMfBytes();
    FSlots.Clear();
    FSel = TMfSelection();
    FMaxRecord = 0;
    FDpi = Dpi;
    // The logical unit: the fewest pixels that keep every coordinate within 16 bits, a
    // divisor of the pixels per inch where one is large enough.
    const int Largest = std::max({Width, Height, 1});
    FUnit = 1;
    // At 96 pixels per inch a width of 40000 gives 2. A width of 150000 needs at least 5, but 96
    // is not divisible by 5, so it becomes 6. Above the pixels per inch no divisor is left to
    // find, and the size alone decides.
    while (Largest > 32767 * FUnit || (Dpi % FUnit != 0 && FUnit <= Dpi))
      ++FUnit;
    FWidth = Scale(Width);
    FHeight = Scale(Height);
    Record(0x020B, 2); // SETWINDOWORG
    FBody.I16(0);
    FBody.I16(0);
    Record(0x020C, 2); // SETWINDOWEXT
    // WMF parameters are stored in reverse, so the height goes before the width; the origin,
    // MOVETO, LINETO and the text position follow the same order.
    FBody.I16(FHeight);
    FBody.I16(FWidth);
    Record(0x0102, 1); // SETBKMODE transparent
    FBody.U16(1);
    Record(0x012E, 1); // SETTEXTALIGN
    FBody.U16(TaBaseline);
    // No stock objects here: an empty pen and brush are made once.
    FNullPen = CreatePen(false, 0, 0, false);
    // After FSlots.Clear the empty pen and brush take slots 0 and 1. They are not passed to
    // Replace, so they keep these slots until the file ends.
    FNullBrush = CreateBrush(false, 0);
    Select(FNullPen);
    Select(FNullBrush);
  }

  void UseTextColor(QRgb Color) override {
    if (FSel.KeepTextColor(Color))
      return;
    Record(0x0209, 2); // SETTEXTCOLOR
    FBody.U32(MfColorRef(Color));
  }

  void UseBrush(bool Solid, QRgb Color) override {
    if (FSel.KeepBrush(Solid, Color))
      return;
    // With no fill, FSel.Brush holds -1 rather than FNullBrush; otherwise the next Replace would
    // delete the shared empty brush.
    const int Slot = Solid ? CreateBrush(true, Color) : -1;
    Select(Solid ? Slot : FNullBrush);
    Replace(FSel.Brush, Slot);
  }

  void UsePen(bool Visible, QRgb Color, int Width, bool Dotted) override {
    if (FSel.KeepPen(Visible, Color, Width, Dotted))
      return;
    // At least 1, since a thin pen would round to 0 in a coarse unit: a width of 1 with FUnit 3
    // scales to 0.
    const int Slot = Visible ? CreatePen(true, Color, std::max(1, Scale(Width)), Dotted) : -1;
    Select(Visible ? Slot : FNullPen);
    Replace(FSel.Pen, Slot);
  }

  void UseFont(const TMfFont &Font) override {
    if (FSel.KeepFont(Font))
      return;
    const int Slot = FSlots.Take();
    Record(0x02FB, 25); // CREATEFONTINDIRECT
    // The sign is taken off before scaling and put back after: -13 with FUnit 2 becomes -7. The
    // minimum of 1 matters because a height of 0 asks for a default size.
    FBody.I16(Font.Height < 0 ? -std::max(1, Scale(-Font.Height)) : Scale(Font.Height));
    FBody.I16(0);
    FBody.I16(0);
    FBody.I16(0);
    FBody.I16(Font.Weight);
    FBody.U8(Font.Italic);
    FBody.U8(Font.Underline);
    FBody.U8(Font.StrikeOut);
    FBody.U8(238); // EASTEUROPE_CHARSET: the texts are Windows-1250 bytes
    FBody.U8(0);
    FBody.U8(0);
    FBody.U8(0);
    FBody.U8(0);
    // Cut to 31 bytes and filled with zeros to 32, so the name is terminated and the record has
    // its 25 words: 5 for the numbers, 4 for the flags, 16 for the face.
    QByteArray Face = WideToAnsi(Font.Face).left(31);
    Face.append(QByteArray(32 - Face.size(), '\0'));
    FBody.Raw(Face);
    Select(Slot);
    Replace(FSel.Font, Slot);
  }

  void Polygon(const QPolygon &Points) override {
    Record(0x0324, 1 + 2 * uint32_t(Points.size())); // POLYGON
    FBody.I16(int(Points.size()));
    for (const QPoint &P : Points) {
      FBody.I16(Scale(P.x()));
      FBody.I16(Scale(P.y()));
    }
  }

  void Line(QPoint From, QPoint To) override {
    Record(0x0214, 2); // MOVETO
    FBody.I16(Scale(From.y()));
    FBody.I16(Scale(From.x()));
    Record(0x0213, 2); // LINETO
    FBody.I16(Scale(To.y()));
    FBody.I16(Scale(To.x()));
  }

  void Text(QPoint Origin, const QString &Text, const std::vector<int> &Dx, const QRect &Clip) override {
    const QByteArray Bytes = WideToAnsi(Text, nullptr, TUndefinedBytes::Refused);
    const uint32_t Len = uint32_t(Bytes.size());
    const bool Clipped = !Clip.isNull();
    // In words: five bytes of text with a clip take 4 + 4 + 3 + 5 = 16, where the 3 is the text
    // padded to 6 bytes and the 5 are the advances.
    Record(0x0A32, 4 + (Clipped ? 4 : 0) + (Len + 1) / 2 + Len); // EXTTEXTOUT
    FBody.I16(Scale(Origin.y()));
    FBody.I16(Scale(Origin.x()));
    FBody.I16(int(Len));
    FBody.U16(Clipped ? EtoClipped : 0);
    if (Clipped) {
      FBody.I16(Scale(Clip.left()));
      FBody.I16(Scale(Clip.top()));
      FBody.I16(Scale(Clip.left() + Clip.width()));
      FBody.I16(Scale(Clip.top() + Clip.height()));
    }
    FBody.Raw(Bytes);
    FBody.PadTo(2);
    // Advances in the coarser unit, rounded where the characters end so they do not drift.
    int Sum = 0, Placed = 0;
    for (uint32_t I = 0; I < Len; ++I) {
      // With FUnit 2, advances of 5, 5 and 5 end at 5, 10 and 15, scaled to 3, 5 and 8, and are
      // written as 3, 2 and 3. Scaling each one alone would give 3 + 3 + 3 = 9.
      Sum += I < Dx.size() ? Dx[I] : 0;
      const int End = Scale(Sum);
      FBody.I16(End - Placed);
      Placed = End;
    }
  }

  QByteArray End() override {
    Record(0x0000, 0); // EOF
    TMfBytes Out;
    // Placeable header: the picture's box in logical units and the units per inch.
    const int Inch = FDpi % FUnit == 0 ? FDpi / FUnit : std::max(1, int(std::lround(double(FDpi) / FUnit)));
    // The units per inch shrink with the unit, which keeps the printed size: 96 pixels per inch
    // with FUnit 2 give 48.
    Out.U32(0x9AC6CDD7);
    Out.U16(0);
    Out.I16(0);
    Out.I16(0);
    Out.I16(FWidth);
    Out.I16(FHeight);
    Out.U16(uint16_t(Inch));
    Out.U32(0);
    // The checksum is the XOR of the ten 16-bit words before it, so every field of the placeable
    // header has to be in place by now.
    uint16_t Sum = 0;
    for (int I = 0; I < 20; I += 2)
      Sum ^= uint16_t(uint8_t(Out.Data()[I]) | uint8_t(Out.Data()[I + 1]) << 8);
    Out.U16(Sum);
    // The metafile header, sizes in 16-bit words.
    Out.U16(1);
    Out.U16(9);
    Out.U16(0x0300);
    // The 9 words of this header plus the body; the placeable header in front is not part of the
    // size.
    Out.U32(uint32_t(9 + FBody.Size() / 2));
    Out.U16(uint16_t(FSlots.Count()));
    Out.U32(FMaxRecord);
    Out.U16(0);
    Out.Raw(FBody.Data());
    return Out.Data();
  }

private:
  // A record of Words parameter words: its size in words, then its function number.
  void Record(uint16_t Function, uint32_t Words) {
    // The 3 covers the record's own head, two words of size and one of function number. The
    // largest record is tracked here because the file header states it.
    FBody.U32(3 + Words);
    FBody.U16(Function);
    FMaxRecord = std::max(FMaxRecord, 3 + Words);
  }
  int Scale(int V) const { return FUnit == 1 ? V : int(std::lround(double(V) / FUnit)); }
  // Makes the pen without selecting it, so Begin can create the shared empty pen and UsePen can
  // select before it deletes.
  int CreatePen(bool Visible, QRgb Color, int Width, bool Dotted) {
    const int Slot = FSlots.Take();
    Record(0x02FA, 5); // CREATEPENINDIRECT
    FBody.U16(Visible ? (Dotted ? 2 : 0) : 5);
    FBody.I16(Width);
    FBody.I16(0);
    FBody.U32(MfColorRef(Color));
    return Slot;
  }
  int CreateBrush(bool Solid, QRgb Color) {
    const int Slot = FSlots.Take();
    Record(0x02FC, 4); // CREATEBRUSHINDIRECT
    FBody.U16(Solid ? 0 : 1);
    FBody.U32(MfColorRef(Color));
    FBody.U16(0);
    return Slot;
  }
  void Select(int Slot) {
    Record(0x012D, 1); // SELECTOBJECT
    FBody.U16(uint16_t(Slot));
  }
  void Replace(int &Slot, int New) {
    if (Slot >= 0) {
      Record(0x01F0, 1); // DELETEOBJECT
      FBody.U16(uint16_t(Slot));
      FSlots.Free(Slot);
    }
    Slot = New;
  }

  TMfBytes FBody;
  TMfSlots FSlots{0};
  TMfSelection FSel;
  uint32_t FMaxRecord = 0;
  int FDpi = 96, FUnit = 1, FWidth = 0, FHeight = 0;
  int FNullPen = -1, FNullBrush = -1;
};

} // namespace

// QPainter's calls as metafile records, in device pixels of the reference screen.
class TMetafileEngine final : public QPaintEngine {
public:
  // With AllFeatures claimed, QPainter hands over shapes in logical coordinates instead of
  // transforming them itself, so the drawing methods have to apply FTransform.
  explicit TMetafileEngine(TMetafile *Device) : QPaintEngine(AllFeatures), FDevice(Device) {}

  // Each painting starts a new file: the writer is made afresh and the former bytes are dropped.
  // The size goes into the writer here, which is why SetSize refuses to change it during a
  // painting.
  bool begin(QPaintDevice *) override {
    if (FDevice->FEnhanced)
      FWriter = std::make_unique<TEmfWriter>();
    else
      FWriter = std::make_unique<TWmfWriter>();
    FWriter->Begin(FDevice->FWidth, FDevice->FHeight, ScreenPixelsPerInch());
    FPen = QPen();
    FBrush = QBrush();
    FTransform = QTransform();
    FClip = QRect();
    FDevice->FBytes.clear();
    return true;
  }

  bool end() override {
    // The bytes reach the metafile only now; until the painter ends, FBytes stays empty.
    if (FWriter)
      FDevice->FBytes = FWriter->End();
    FWriter.reset();
    return true;
  }

  void updateState(const QPaintEngineState &State) override {
    const DirtyFlags Flags = State.state();
    if (Flags & DirtyPen)
      FPen = State.pen();
    if (Flags & DirtyBrush)
      FBrush = State.brush();
    if (Flags & DirtyFont)
      FFont = State.font();
    if (Flags & DirtyTransform)
      FTransform = State.transform();
    // The painter gives the clip in logical coordinates, so it is worked out again when the
    // transform changes too, and after FTransform has been updated above.
    if (Flags & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled | DirtyTransform)) {
      const QPainter *P = painter();
      FClip = P && P->hasClipping() ? FTransform.mapRect(P->clipBoundingRect()).toAlignedRect() : QRect();
    }
  }

  void drawRects(const QRect *Rects, int Count) override {
    for (int I = 0; I < Count; ++I)
      DrawRect(QRectF(Rects[I]));
  }
  void drawRects(const QRectF *Rects, int Count) override {
    for (int I = 0; I < Count; ++I)
      DrawRect(Rects[I]);
  }

  void drawLines(const QLine *Lines, int Count) override {
    for (int I = 0; I < Count; ++I)
      DrawLine(QLineF(Lines[I]));
  }
  void drawLines(const QLineF *Lines, int Count) override {
    for (int I = 0; I < Count; ++I)
      DrawLine(Lines[I]);
  }

  void drawPolygon(const QPointF *Points, int Count, PolygonDrawMode Mode) override {
    QPolygon Polygon;
    // Points are mapped first and rounded after, so fill and outline share the same device pixels.
    for (int I = 0; I < Count; ++I)
      Polygon << FTransform.map(Points[I]).toPoint();
    if (Mode != PolylineMode && FBrush.style() != Qt::NoBrush) {
      UseFill();
      FWriter->Polygon(Polygon);
    }
    if (FPen.style() != Qt::NoPen) {
      UsePenOnly();
      for (int I = 1; I < Polygon.size(); ++I)
        FWriter->Line(Polygon[I - 1], Polygon[I]);
      // Closes the outline: four points give three lines in the loop and this fourth one. A
      // polyline stays open, and two points would only draw the same line twice.
      if (Mode != PolylineMode && Polygon.size() > 2)
        FWriter->Line(Polygon.back(), Polygon.front());
    }
  }
  void drawPolygon(const QPoint *Points, int Count, PolygonDrawMode Mode) override {
    std::vector<QPointF> F(Points, Points + Count);
    drawPolygon(F.data(), Count, Mode);
  }

  void drawPath(const QPainterPath &Path) override {
    if (FBrush.style() != Qt::NoBrush) {
      UseFill();
      // Curves become polygons here. The fill uses toFillPolygons, which joins overlapping
      // subpaths so that holes survive; the outline uses the separate subpaths, so no joining
      // lines are drawn.
      for (const QPolygonF &P : Path.toFillPolygons(FTransform))
        FWriter->Polygon(P.toPolygon());
    }
    if (FPen.style() != Qt::NoPen) {
      UsePenOnly();
      for (const QPolygonF &P : Path.toSubpathPolygons(FTransform))
        for (qsizetype I = 1; I < P.size(); ++I)
          FWriter->Line(P[I - 1].toPoint(), P[I].toPoint());
    }
  }

  void drawTextItem(const QPointF &Origin, const QTextItem &Item) override {
    const QString Text = Item.text();
    if (Text.isEmpty())
      return;
    const QFont Font = Item.font();
    TMfFont F;
    // The pixel size is -1 for a font set in points, and the points are converted then: 10 points
    // at 96 per inch give 13.33 pixels, and without scaling a Height of -13.
    const double Pixels = Font.pixelSize() > 0 ? Font.pixelSize() : Font.pointSizeF() * FDevice->logicalDpiY() / 72.0;
    F.Height = -std::max(1, int(std::lround(Pixels * FTransform.m22())));
    F.Weight = Font.weight();
    F.Italic = Font.italic();
    F.Underline = Font.underline();
    F.StrikeOut = Font.strikeOut();
    F.Face = Font.family();
    FWriter->UseFont(F);
    FWriter->UseTextColor(FPen.color().rgb());
    // Each character's advance, rounded where it ends so the text does not drift.
    const QFontMetricsF Metrics(Font, FDevice);
    std::vector<int> Dx;
    Dx.reserve(size_t(Text.size()));
    double Sum = 0;
    int Placed = 0;
    // Advances of 6.4 end at 6.4, 12.8 and 19.2, rounded to 6, 13 and 19, and are kept as 6, 7 and
    // 6. Rounding each alone would give 18.
    for (const QChar C : Text) {
      Sum += Metrics.horizontalAdvance(C) * FTransform.m11();
      const int End = int(std::lround(Sum));
      Dx.push_back(End - Placed);
      Placed = End;
    }
    FWriter->Text(FTransform.map(Origin).toPoint(), Text, Dx, FClip);
  }

  void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {} // pictures are not recorded

  Type type() const override { return User; }

private:
  // A polygon record draws with both selected objects, so the pen is emptied here for a pure fill.
  // Outlines are written afterwards as separate lines.
  void UseFill() {
    FWriter->UseBrush(true, FBrush.color().rgb());
    FWriter->UsePen(false, 0, 0, false);
  }
  void UsePenOnly() {
    FWriter->UseBrush(false, 0);
    // A pen of width 0, Qt's one-pixel cosmetic pen, is recorded as 1. Only Qt::DotLine is kept as
    // a style; the others become solid.
    FWriter->UsePen(true, FPen.color().rgb(), std::max(1, int(std::lround(FPen.widthF()))),
                    FPen.style() == Qt::DotLine);
  }
  void DrawRect(const QRectF &Logical) {
    const QRectF R = FTransform.mapRect(Logical);
    // QRect's right and bottom are inclusive, hence the - 1: edges at 10 and 20 give a box from 10
    // to 19, and left plus width below gives 20 again. The clip is applied by cutting the box, and
    // a box left empty draws nothing.
    QRect Box(QPoint(int(std::lround(R.left())), int(std::lround(R.top()))),
              QPoint(int(std::lround(R.right())) - 1, int(std::lround(R.bottom())) - 1));
    if (!FClip.isNull())
      Box &= FClip;
    if (Box.isEmpty())
      return;
    const int L = Box.left(), T = Box.top(), Rt = Box.left() + Box.width(), B = Box.top() + Box.height();
    if (FBrush.style() != Qt::NoBrush) {
      UseFill();
      FWriter->Polygon(QPolygon({QPoint(L, T), QPoint(Rt, T), QPoint(Rt, B), QPoint(L, B)}));
    }
    if (FPen.style() != Qt::NoPen) {
      UsePenOnly();
      FWriter->Line({L, T}, {Rt, T});
      FWriter->Line({Rt, T}, {Rt, B});
      FWriter->Line({Rt, B}, {L, B});
      FWriter->Line({L, B}, {L, T});
    }
  }
  void DrawLine(const QLineF &Logical) {
    if (FPen.style() == Qt::NoPen)
      return;
    UsePenOnly();
    const QLineF L = FTransform.map(Logical);
    FWriter->Line(L.p1().toPoint(), L.p2().toPoint());
  }

  TMetafile *FDevice;
  std::unique_ptr<TMfWriter> FWriter;
  QPen FPen;
  QBrush FBrush;
  QFont FFont;
  QTransform FTransform;
  QRect FClip; // null: not clipped
};

TMetafile::TMetafile(bool Enhanced) : FEnhanced(Enhanced) {}

TMetafile::~TMetafile() = default;

void TMetafile::SetSize(int Width, int Height) {
  // Throws while a painter is active, as the running writer was given the old size. Otherwise a
  // negative size becomes 0 and the recorded bytes are dropped, even when the size is the same.
  if (FEngine && FEngine->isActive())
    throw EInvalidOperation(QStringLiteral("A metafile cannot change its size while it is being drawn"));
  FWidth = std::max(Width, 0);
  FHeight = std::max(Height, 0);
  FBytes.clear();
}

void TMetafile::SaveToStream(TStream &Stream) {
  // Nothing is written before a painting has ended or after SetSize.
  if (!FBytes.isEmpty())
    Stream.WriteBuffer(FBytes.constData(), FBytes.size());
}

TClipboardFormat TMetafile::ClipboardFormat() const { return FEnhanced ? CF_ENHMETAFILE : CF_METAFILEPICT; }

QPaintEngine *TMetafile::paintEngine() const {
  // The engine is made on the first request and then reused by later painters; its begin resets
  // the writer. The const_cast is needed because QPaintDevice declares this method const.
  if (!FEngine)
    const_cast<TMetafile *>(this)->FEngine = std::make_unique<TMetafileEngine>(const_cast<TMetafile *>(this));
  return FEngine.get();
}

int TMetafile::metric(PaintDeviceMetric Metric) const {
  // Taken from the screen on each call, the same source the engine's begin uses, so fonts measured
  // on this device fit the recorded units. A width of 960 at 96 per inch answers 254 millimetres.
  const int Dpi = ScreenPixelsPerInch();
  switch (Metric) {
  case PdmWidth:
    return FWidth;
  case PdmHeight:
    return FHeight;
  case PdmWidthMM:
    return int(std::lround(FWidth * 25.4 / Dpi));
  case PdmHeightMM:
    return int(std::lround(FHeight * 25.4 / Dpi));
  case PdmNumColors:
    return INT_MAX;
  case PdmDepth:
    return 32;
  case PdmDpiX:
  case PdmDpiY:
  case PdmPhysicalDpiX:
  case PdmPhysicalDpiY:
    return Dpi;
  case PdmDevicePixelRatio:
    // One logical pixel is one recorded unit; a larger ratio would make QPainter scale the
    // coordinates.
    return 1;
  case PdmDevicePixelRatioScaled:
    return int(devicePixelRatioFScale());
  }
  return 0;
}
