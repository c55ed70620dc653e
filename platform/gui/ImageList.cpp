/*
 * Recognises, checks and decodes stored pictures, and keeps pixmaps of one size for drawing by
 * index. DecodeIcon chooses a directory entry and hands its bytes to DecodePng or DecodeIconDib,
 * while DecodeBitmap reads the BMP headers itself. Each path passes the declared size through
 * CheckSide before a Qt decoder sees the data, and reports bad input through Fail. In the list,
 * AddMasked ends in AddIcon, which stores the pixmap as Add does.
 */
#include "platform/gui/ImageList.h"
#include "platform/gui/Icon.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <cstring>
#include <utility>

namespace {

// Larger pictures are refused before decoding: an image list holds small ones.
constexpr int MaxGraphicSide = 1024;
const QByteArray PngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");

// Does no bounds check, as ReadU32 does none: the caller must already know that the bytes from At
// on are there.
uint16_t ReadU16(const QByteArray &Bytes, qsizetype At) {
  return qFromLittleEndian<uint16_t>(Bytes.constData() + At);
}

uint32_t ReadU32(const QByteArray &Bytes, qsizetype At) {
  return qFromLittleEndian<uint32_t>(Bytes.constData() + At);
}

[[noreturn]] void Fail(const QString &Text) { throw EInvalidGraphic(Text); }

// Takes 64-bit sides so that a PNG's unsigned 32-bit width arrives as it is and cannot turn
// negative.
void CheckSide(const char *What, int64_t Width, int64_t Height) {
  if (Width < 1 || Height < 1 || Width > MaxGraphicSide || Height > MaxGraphicSide)
    Fail(QStringLiteral("%1 of %2 x %3 pixels (1 to %4 allowed)")
             .arg(QLatin1String(What))
             .arg(Width)
             .arg(Height)
             .arg(MaxGraphicSide));
}

// Converted in place when the caller gives the image up (no second buffer to fault in).
QImage Premultiplied(QImage Image) { return std::move(Image).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// A PNG or BMP picture, by the decoder Qt carries itself. Asked for a format by
// name, QImageReader first loads every image plugin to hear whether one claims
// it; none does for these two, and the loading is most of a fresh start's first
// picture.
QImage ReadBuiltIn(QByteArrayView Bytes, const char *Format) {
  // Wraps the caller's bytes without copying them, so they must stay alive until the read below is
  // done.
  QByteArray Data = QByteArray::fromRawData(Bytes.data(), Bytes.size());
  QBuffer Buffer(&Data);
  Buffer.open(QIODevice::ReadOnly);
  QImageReader Reader(&Buffer, Format);
  // The named format alone decides, so the content cannot lead the reader to another decoder.
  Reader.setAutoDetectImageFormat(false);
  return Reader.read();
}

// The 33 bytes asked for are the 8-byte signature and the whole IHDR chunk (4 length, 4 type, 13
// data, 4 checksum), which puts the type at 12, the width at 16 and the height at 20, both
// big-endian.
QImage DecodePng(QByteArrayView Bytes, const char *What) {
  // The IHDR chunk follows the signature: length, "IHDR", width, height.
  if (Bytes.size() < 33 || Bytes.sliced(12, 4) != "IHDR")
    Fail(QStringLiteral("%1: a PNG picture without its header").arg(QLatin1String(What)));
  CheckSide(What, qFromBigEndian<uint32_t>(Bytes.data() + 16), qFromBigEndian<uint32_t>(Bytes.data() + 20));
  const QImage Image = ReadBuiltIn(Bytes, "png");
  if (Image.isNull())
    Fail(QStringLiteral("%1: the PNG picture cannot be decoded").arg(QLatin1String(What)));
  return Image;
}

// One directory entry of an icon file.
struct TIconEntry {
  // The sides and depth as the directory states them, used to choose an entry; the size checked
  // before decoding comes from the picture's own header.
  int Width;
  int Height;
  int BitCount;
  qsizetype Offset;
  qsizetype Size;
};

// A device-independent bitmap of an icon (its height counts the mask too),
// decoded as a one-picture icon file.
QImage DecodeIconDib(QByteArrayView Dib, const TIconEntry &Entry) {
  const auto U32 = [&Dib](qsizetype At) { return qFromLittleEndian<uint32_t>(Dib.data() + At); };
  // The length test must come first, because U32 reads without a check.
  if (Dib.size() < 40 || U32(0) < 40 || U32(0) > uint32_t(Dib.size()))
    Fail(QStringLiteral("icon: a picture without its bitmap header"));
  const int32_t Width = qFromLittleEndian<int32_t>(Dib.data() + 4);
  const int32_t Height = qFromLittleEndian<int32_t>(Dib.data() + 8);
  // A 32 x 32 icon declares a height of 64, picture and mask together, so half of it is the side
  // to check.
  CheckSide("icon", Width, Height / 2);
  const uint16_t BitCount = qFromLittleEndian<uint16_t>(Dib.data() + 14);
  if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 24 && BitCount != 32)
    Fail(QStringLiteral("icon: %1 bits per pixel").arg(BitCount));
  // The header and the picture's bytes in one buffer, taken straight from the source.
  QByteArray File(22 + Dib.size(), Qt::Uninitialized);
  // The 22 bytes are the 6-byte file header and one 16-byte directory entry; fields not written
  // below stay zero.
  memset(File.data(), 0, 22);
  char *P = File.data();
  qToLittleEndian<uint16_t>(1, P + 2);
  qToLittleEndian<uint16_t>(1, P + 4);
  // A side is one byte in the directory, where 0 stands for 256: 48 is written as 48, 256 as 0.
  P[6] = char(Width >= 256 ? 0 : Width);
  P[7] = char(Height / 2 >= 256 ? 0 : Height / 2);
  qToLittleEndian<uint16_t>(1, P + 10);
  qToLittleEndian<uint16_t>(BitCount, P + 12);
  qToLittleEndian<uint32_t>(uint32_t(Dib.size()), P + 14);
  // The picture's offset: it starts right behind the header and the single entry.
  qToLittleEndian<uint32_t>(22, P + 18);
  memcpy(P + 22, Dib.data(), size_t(Dib.size()));
  QImage Image = QImage::fromData(File, "ICO");
  if (Image.isNull())
    Fail(QStringLiteral("icon: the %1 x %2 picture cannot be decoded").arg(Entry.Width).arg(Entry.Height));
  return Image;
}

} // namespace

// Looks at the signature only, so a known kind can still fail to decode. An icon needs a zero
// word, type 1 and at least one picture; a cursor file, with type 2, is not taken for one.
TGraphicKind GraphicKindOf(const QByteArray &Bytes) {
  if (Bytes.size() >= 6 && ReadU16(Bytes, 0) == 0 && ReadU16(Bytes, 2) == 1 && ReadU16(Bytes, 4) > 0)
    return TGraphicKind::Icon;
  if (Bytes.startsWith("BM"))
    return TGraphicKind::Bitmap;
  if (Bytes.startsWith(PngSignature))
    return TGraphicKind::Png;
  if (Bytes.startsWith("\xff\xd8\xff"))
    return TGraphicKind::Jpeg;
  if (Bytes.startsWith("GIF87a") || Bytes.startsWith("GIF89a"))
    return TGraphicKind::Gif;
  return TGraphicKind::Unknown;
}

QImage DecodeIcon(const QByteArray &Bytes, int Size) {
  if (GraphicKindOf(Bytes) != TGraphicKind::Icon)
    Fail(QStringLiteral("icon: no icon header"));
  const int Count = ReadU16(Bytes, 4);
  // Two pictures need 6 + 2 * 16 = 38 bytes. Checked before the loop, so reading an entry stays
  // inside the bytes.
  const qsizetype DirectoryEnd = 6 + 16 * qsizetype(Count);
  if (DirectoryEnd > Bytes.size())
    Fail(QStringLiteral("icon: a directory of %1 pictures in %2 bytes").arg(Count).arg(Bytes.size()));
  std::vector<TIconEntry> Entries;
  for (int I = 0; I < Count; ++I) {
    const qsizetype At = 6 + 16 * qsizetype(I);
    const auto *E = reinterpret_cast<const uchar *>(Bytes.constData() + At);
    // A side byte of 0 means 256. The entry holds the depth at 6, the byte count at 8 and the
    // offset at 12.
    TIconEntry Entry{E[0] ? E[0] : 256, E[1] ? E[1] : 256, ReadU16(Bytes, At + 6), qsizetype(ReadU32(Bytes, At + 12)),
                     qsizetype(ReadU32(Bytes, At + 8))};
    // Entries whose bytes lie outside the file are passed over.
    if (Entry.Offset >= DirectoryEnd && Entry.Size > 0 && Entry.Offset <= Bytes.size() &&
        Entry.Size <= Bytes.size() - Entry.Offset)
      Entries.push_back(Entry);
  }
  if (Entries.empty())
    Fail(QStringLiteral("icon: no picture inside the file"));
  const TIconEntry *Best = nullptr;
  // Tells whether E beats the best entry so far. For Size 32, entries of 16, 48 and 64 give 48,
  // and entries of 16 and 24 give 24. Only an exact match looks at both sides and the depth; the
  // other ranks go by width. On a tie the earlier entry stays.
  const auto Better = [&](const TIconEntry &E) {
    if (!Best)
      return true;
    const bool Exact = E.Width == Size && E.Height == Size;
    const bool BestExact = Best->Width == Size && Best->Height == Size;
    if (Exact != BestExact)
      return Exact;
    if (Exact)
      return E.BitCount > Best->BitCount;
    const bool Larger = E.Width >= Size, BestLarger = Best->Width >= Size;
    if (Larger != BestLarger)
      return Larger;
    return Larger ? E.Width < Best->Width : E.Width > Best->Width;
  };
  for (const TIconEntry &E : Entries)
    if (Better(E))
      Best = &E;
  const QByteArrayView Data(Bytes.constData() + Best->Offset, Best->Size);
  // An icon's picture is either a complete PNG file or a bitmap without its file header; the
  // signature tells which.
  QImage Image = Data.startsWith(PngSignature) ? DecodePng(Data, "icon") : DecodeIconDib(Data, *Best);
  return Premultiplied(std::move(Image));
}

QImage DecodeBitmap(const QByteArray &Bytes) {
  // 26 bytes cover the 14-byte file header and the shortest bitmap header, 12 bytes, so that form
  // needs no further length check.
  if (Bytes.size() < 26 || !Bytes.startsWith("BM"))
    Fail(QStringLiteral("bitmap: no bitmap header"));
  const uint32_t HeaderSize = ReadU32(Bytes, 14);
  int64_t Width = 0, Height = 0;
  // The 12-byte header has unsigned 16-bit sides; from 40 bytes on they are signed 32-bit numbers.
  if (HeaderSize == 12) {
    Width = ReadU16(Bytes, 18);
    Height = ReadU16(Bytes, 20);
  } else if (HeaderSize >= 40 && Bytes.size() >= 14 + 40) {
    Width = qFromLittleEndian<int32_t>(Bytes.constData() + 18);
    Height = qFromLittleEndian<int32_t>(Bytes.constData() + 22);
  } else {
    Fail(QStringLiteral("bitmap: a header of %1 bytes").arg(HeaderSize));
  }
  // A negative height marks rows stored from the top down; only its size counts here. In 64 bits
  // even the lowest 32-bit value can be negated.
  if (Height < 0)
    Height = -Height;
  CheckSide("bitmap", Width, Height);
  const uint32_t PixelsAt = ReadU32(Bytes, 10);
  if (PixelsAt > uint32_t(Bytes.size()))
    Fail(QStringLiteral("bitmap: pixels past the end of the file"));
  // Uncompressed rows must all be there: the decoder would make up the rest.
  const int BitCount = ReadU16(Bytes, HeaderSize == 12 ? 24 : 28);
  const uint32_t Compression = HeaderSize == 12 ? 0 : ReadU32(Bytes, 30);
  // Both values store plain rows, 3 with colour masks, so their length can be computed; for other
  // compressions the decoder has to find out.
  if (Compression == 0 || Compression == 3) {
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 * 4 = 32
    // bytes.
    const int64_t RowBytes = (Width * BitCount + 31) / 32 * 4;
    if (PixelsAt + RowBytes * Height > Bytes.size())
      Fail(QStringLiteral("bitmap: the %1 x %2 picture is cut short").arg(Width).arg(Height));
  }
  const QImage Image = ReadBuiltIn(Bytes, "bmp");
  if (Image.isNull())
    Fail(QStringLiteral("bitmap: the %1 x %2 picture cannot be decoded").arg(Width).arg(Height));
  return Image;
}

TImageList::TImageList(int Width, int Height) : FWidth(Width), FHeight(Height) {}

// A null pixmap is stored as it is and takes an index too, so the images after it keep their
// places.
int TImageList::Add(const QPixmap &Image) {
  if (Image.size() == QSize(FWidth, FHeight) || Image.isNull())
    FImages.push_back(Image);
  else
    FImages.push_back(Image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return Count() - 1;
}

int TImageList::AddIcon(QImage Icon) {
  // A picture from DecodeIcon already has this format and passes through unchanged.
  QImage Image = Premultiplied(std::move(Icon));
  if (Image.size() != QSize(FWidth, FHeight))
    Image = Image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Given up, the pixels become the pixmap's without a copy.
  FImages.push_back(QPixmap::fromImage(std::move(Image)));
  return Count() - 1;
}

int TImageList::AddMasked(const QImage &Bitmap, QRgb Transparent) {
  // A 32-bit copy, so each pixel can be compared as one QRgb and the caller's bitmap stays
  // untouched.
  QImage Image = Bitmap.convertToFormat(QImage::Format_ARGB32);
  // Alpha is masked off on both sides, so 0xFFFF00FF and 0x00FF00FF are the same key.
  const QRgb Key = Transparent & RGB_MASK;
  for (int Y = 0; Y < Image.height(); ++Y) {
    auto *Line = reinterpret_cast<QRgb *>(Image.scanLine(Y));
    for (int X = 0; X < Image.width(); ++X)
      if ((Line[X] & RGB_MASK) == Key)
        Line[X] = 0;
  }
  // Scaling happens in AddIcon, after the masking: smooth scaling mixes neighbouring colours, and
  // mixed edge pixels would no longer equal the key.
  return AddIcon(std::move(Image));
}

QPixmap TImageList::Image(int Index) const {
  if (Index < 0 || Index >= Count())
    return {};
  return FImages[static_cast<size_t>(Index)];
}

void TImageList::GetBitmap(int Index, QPixmap &Bitmap) const {
  if (Index >= 0 && Index < Count())
    Bitmap = FImages[static_cast<size_t>(Index)];
}

void TImageList::GetIcon(int Index, TIcon &Icon) const {
  if (Index < 0 || Index >= Count())
    return;
  Icon.SetWidth(FWidth);
  Icon.SetHeight(FHeight);
  // Set last: SetHandle notifies without comparing, so the final OnChange finds both the size and
  // the image in place.
  Icon.SetHandle(QIcon(FImages[static_cast<size_t>(Index)]));
}

void TImageList::Draw(QPainter &Painter, int X, int Y, int Index) const {
  if (Index < 0 || Index >= Count())
    return;
  Painter.drawPixmap(X, Y, FImages[static_cast<size_t>(Index)]);
}
