/*
 * Builds icon and bitmap files in memory and checks how they are recognised, decoded and put into
 * an image list. The helpers encode small pictures with Qt, and IconOf wraps the PNG results in a
 * hand-made icon directory, so a test knows each byte offset it later damages. Intact files are
 * compared by colour, size or Qt's general reader. Damaged ones must raise EInvalidGraphic, first
 * with one chosen fault each, then with random edits under a watch on allocation size.
 */
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Icon.h"
#include "platform/gui/ImageList.h"
#include "AllocationWatch.h"
#include "ErrorOf.h"
#include "platform/rtl/Scope.h"

#include <QBuffer>
#include <QtEndian>
#include <random>

namespace {

class ImageListTest : public GuiTest::Fixture {};

QByteArray PngOf(const QImage &Image) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  Image.save(&Buffer, "PNG");
  return Bytes;
}

QImage Filled(int Size, QColor Color) {
  QImage Image(Size, Size, QImage::Format_ARGB32);
  Image.fill(Color);
  return Image;
}

// An icon file of PNG pictures, laid out by hand as the format says.
QByteArray IconOf(const std::vector<QImage> &Pictures) {
  // The six header bytes are a zero word, the type 1 for icons and the picture count. Each picture
  // then has a 16-byte entry, so with two pictures the data starts at 6 + 16 * 2 = 38.
  QByteArray Header(6, '\0'), Data;
  qToLittleEndian<uint16_t>(1, Header.data() + 2);
  qToLittleEndian<uint16_t>(uint16_t(Pictures.size()), Header.data() + 4);
  const qsizetype DataStart = 6 + 16 * qsizetype(Pictures.size());
  for (const QImage &Picture : Pictures) {
    const QByteArray Png = PngOf(Picture);
    char Entry[16] = {};
    // The size has one byte a side; 256 wraps to 0, which is how the format writes it.
    Entry[0] = char(Picture.width() % 256);
    Entry[1] = char(Picture.height() % 256);
    qToLittleEndian<uint16_t>(1, Entry + 4);
    qToLittleEndian<uint16_t>(32, Entry + 6);
    qToLittleEndian<uint32_t>(uint32_t(Png.size()), Entry + 8);
    // Offsets count from the start of the file, so the length of the data gathered so far is added
    // to DataStart before this picture is appended.
    qToLittleEndian<uint32_t>(uint32_t(DataStart + Data.size()), Entry + 12);
    Header.append(Entry, 16);
    Data += Png;
  }
  return Header + Data;
}

QByteArray BitmapOf(const QImage &Image) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  // RGB32 has no alpha, so the file is written without transparency.
  Image.convertToFormat(QImage::Format_RGB32).save(&Buffer, "BMP");
  return Bytes;
}

// Bytes is taken by value, so the caller's picture stays intact for the next case. At + 4 must not
// pass the end.
QByteArray Patched32(QByteArray Bytes, qsizetype At, uint32_t Value) {
  qToLittleEndian<uint32_t>(Value, Bytes.data() + At);
  return Bytes;
}

} // namespace

TEST_F(ImageListTest, KindsAreTakenFromTheLeadingBytes) {
  const struct {
    QByteArray Bytes;
    TGraphicKind Kind;
  } Cases[] = {
      {IconOf({Filled(16, Qt::red)}), TGraphicKind::Icon},
      {BitmapOf(Filled(4, Qt::red)), TGraphicKind::Bitmap},
      {PngOf(Filled(4, Qt::red)), TGraphicKind::Png},
      {QByteArray("\xff\xd8\xff\xe0rest"), TGraphicKind::Jpeg},
      {QByteArray("GIF89a..."), TGraphicKind::Gif},
      {QByteArray("\0\0\1\0\0\0", 6), TGraphicKind::Unknown}, // an icon of no pictures
      {QByteArray("\0\0\2\0\1\0", 6), TGraphicKind::Unknown}, // a cursor
      {QByteArray("hello"), TGraphicKind::Unknown},
      {QByteArray(), TGraphicKind::Unknown},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Bytes.left(8).toHex().toStdString());
    EXPECT_EQ(GraphicKindOf(C.Bytes), C.Kind);
  }
}

TEST_F(ImageListTest, AnIconGivesThePictureNearestTheSize) {
  // The pictures are out of size order, so taking the first or the last one would fail. Size 24 is
  // 8 away from both 16 and 32, and the larger wins; 64 gets the 48 picture at its own width, not
  // scaled up.
  const QByteArray Icon = IconOf({Filled(48, Qt::blue), Filled(16, Qt::red), Filled(32, Qt::green)});
  const struct {
    int Size;
    QColor Color;
    int Width;
  } Cases[] = {{16, Qt::red, 16}, {24, Qt::green, 32}, {32, Qt::green, 32}, {48, Qt::blue, 48}, {64, Qt::blue, 48}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Size);
    const QImage Image = DecodeIcon(Icon, C.Size);
    EXPECT_EQ(Image.width(), C.Width);
    EXPECT_EQ(Image.pixelColor(3, 3), C.Color);
  }
}

TEST_F(ImageListTest, IconsKeepAlphaAndBitmapsLoseTheirTransparentColour) {
  QImage Half = Filled(16, QColor(255, 0, 0, 128));
  TImageList List(32, 32);
  EXPECT_EQ(List.AddIcon(DecodeIcon(IconOf({Half}), 32)), 0);
  EXPECT_NEAR(List.Image(0).toImage().pixelColor(10, 10).alpha(), 128, 2) << "scaled to the list, alpha kept";

  QImage Bitmap = Filled(8, Qt::green);
  Bitmap.setPixelColor(0, 7, Qt::magenta);
  Bitmap.setPixelColor(5, 2, Qt::magenta);
  const QImage Decoded = DecodeBitmap(BitmapOf(Bitmap));
  TImageList Same(8, 8);
  // The transparent colour is read from the bottom left pixel, here the magenta one at (0, 7). The
  // second magenta pixel at (5, 2) shows that the colour is masked wherever it occurs, not just in
  // that corner.
  EXPECT_EQ(Same.AddMasked(Decoded, Decoded.pixel(0, Decoded.height() - 1)), 0);
  const QImage Out = Same.Image(0).toImage();
  EXPECT_EQ(Out.pixelColor(0, 7).alpha(), 0);
  EXPECT_EQ(Out.pixelColor(5, 2).alpha(), 0);
  EXPECT_EQ(Out.pixelColor(3, 3), QColor(Qt::green));

  QPixmap Target(2, 2);
  Target.fill(Qt::yellow);
  // The list holds one picture, so index 5 is out of range.
  Same.GetBitmap(5, Target);
  EXPECT_EQ(Target.size(), QSize(2, 2)) << "an index out of range leaves the target";
  Same.GetBitmap(0, Target);
  EXPECT_EQ(Target.size(), QSize(8, 8));
  TIcon Icon;
  Same.GetIcon(0, Icon);
  EXPECT_EQ(Icon.Width(), 8);
  EXPECT_EQ(Icon.Pixmap().toImage().pixelColor(3, 3), QColor(Qt::green));
}

// Every pixel its own colour and alpha, so that a decoder taking another road
// (depth, palette, premultiplying) shows in the pixels.
QImage Pattern(int Size) {
  QImage Image(Size, Size, QImage::Format_ARGB32);
  for (int Y = 0; Y < Size; ++Y)
    for (int X = 0; X < Size; ++X)
      Image.setPixel(X, Y, qRgba(X * 255 / Size, Y * 255 / Size, (X * 7 + Y * 13) % 256, (X + Y) * 255 / (2 * Size)));
  return Image;
}

// The pictures are decoded by Qt's own PNG and BMP readers without asking the image
// plugins first; the result must be what the general reader (plugins asked) gives.
TEST_F(ImageListTest, DecodedPicturesMatchQtsGeneralReader) {
  const struct {
    const char *Name;
    QImage Picture;
  } Cases[] = {
      {"32-bit with alpha", Pattern(24)},
      {"opaque 24-bit", Pattern(16).convertToFormat(QImage::Format_RGB888)},
      {"palette", Pattern(32).convertToFormat(QImage::Format_Indexed8)},
      {"grey", Pattern(16).convertToFormat(QImage::Format_Grayscale8)},
      {"16 bits a channel", Pattern(48).convertToFormat(QImage::Format_RGBA64)},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QByteArray Png = PngOf(C.Picture);
    // QImage equality also compares the pixel format, so the general reader's result is brought to
    // the premultiplied format expected of DecodeIcon.
    const QImage General = QImage::fromData(Png, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(General.isNull());
    EXPECT_EQ(DecodeIcon(IconOf({C.Picture}), C.Picture.width()), General);
    // The bitmap as Qt writes the picture's own depth (palette, 24 or 32 bits).
    QByteArray Bmp;
    QBuffer Buffer(&Bmp);
    Buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(C.Picture.save(&Buffer, "BMP"));
    EXPECT_EQ(DecodeBitmap(Bmp), QImage::fromData(Bmp, "BMP"));
  }
}

TEST_F(ImageListTest, DamagedPicturesAreRefusedNamingTheFault) {
  const QByteArray Icon = IconOf({Filled(16, Qt::red)});
  const QByteArray Bitmap = BitmapOf(Filled(4, Qt::red));
  QByteArray HugePng = PngOf(Filled(4, Qt::red));
  // A PNG's width is a big-endian number at byte 16, after the 8-byte signature and the length and
  // type of the first chunk. 1 << 20 claims 1,048,576 pixels across for a file of a few bytes.
  qToBigEndian<uint32_t>(1 << 20, HugePng.data() + 16);
  // Each case breaks one field. In the icon, 6 + 12 is the data offset in the first entry. In the
  // bitmap, 10 is the offset of the pixels, 14 the size of the info header, 18 the width and 30
  // the compression. The huge PNG sits behind the 22 directory bytes of an icon made from the same
  // picture, so the length given there still fits.
  const struct {
    const char *Name;
    QByteArray Bytes;
    bool IsIcon;
    const char *Fault;
  } Cases[] = {
      {"directory past the end", Icon.left(10), true, "directory"},
      {"picture past the end", Icon.left(Icon.size() - 5), true, "no picture"},
      {"offset inside the directory", Patched32(Icon, 6 + 12, 0), true, "no picture"},
      {"no pictures", IconOf({}), true, "no icon header"},
      {"huge PNG header", IconOf({Filled(4, Qt::red)}).left(6 + 16) + HugePng, true, "pixels"},
      {"not an icon", Bitmap, true, "no icon header"},
      {"bitmap too wide", Patched32(Bitmap, 18, 100000), false, "pixels"},
      {"bitmap header size", Patched32(Bitmap, 14, 5), false, "header of 5"},
      {"pixels past the end", Patched32(Bitmap, 10, 1 << 30), false, "past the end"},
      {"truncated pixels", Bitmap.left(60), false, "cut short"},
      {"unknown compression", Patched32(Bitmap, 30, 9), false, "cannot be decoded"},
      {"not a bitmap", Icon, false, "no bitmap header"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Error = ErrorOf<EInvalidGraphic>([&] {
      if (C.IsIcon)
        DecodeIcon(C.Bytes, 16);
      else
        DecodeBitmap(C.Bytes);
    });
    EXPECT_TRUE(Error.contains(QLatin1String(C.Fault))) << Error.toStdString();
  }
}

// Seeded damage to an icon of PNG pictures and to a bitmap: each is refused or
// decoded within its declared sizes, never read past or allocated beyond.
TEST_F(ImageListTest, ImageDecodeFuzz) {
  const QByteArray Icon = IconOf({Filled(16, QColor(10, 20, 30, 40)), Filled(32, Qt::red)});
  const QByteArray Bitmap = BitmapOf(Filled(24, Qt::blue));
  std::mt19937 Rng(20261213);
  int Refused = 0;
  // The decoders' complaints about each damaged picture are not wanted here.
  const QtMessageHandler Previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  TScopeExit Restore([Previous] { qInstallMessageHandler(Previous); });
  TAllocationWatch Watch;
  for (int I = 0; I < 3000; ++I) {
    // Each round damages a fresh copy, so edits do not pile up across rounds. Odd rounds take the
    // bitmap and even ones the icon, the same split that picks the decoder below.
    QByteArray Bytes = (I % 2 ? Bitmap : Icon);
    for (uint32_t N = 1 + Rng() % 4; N > 0; --N) {
      const qsizetype At = qsizetype(Rng() % uint32_t(Bytes.size()));
      // In order: flip one bit, overwrite one byte, cut the file at At, or insert one to eight
      // equal bytes.
      switch (Rng() % 4) {
      case 0: Bytes[At] = char(Bytes[At] ^ char(1 << (Rng() % 8))); break;
      case 1: Bytes[At] = char(Rng()); break;
      case 2: Bytes.truncate(At); break;
      case 3: Bytes.insert(At, QByteArray(1 + qsizetype(Rng() % 8), char(Rng()))); break;
      }
      // Cutting at 0 empties the file, and the next edit would then take a remainder by zero. The
      // empty file is still decoded.
      if (Bytes.isEmpty())
        break;
    }
    try {
      const QImage Image = I % 2 ? DecodeBitmap(Bytes) : DecodeIcon(Bytes, 16);
      // Damage may leave a picture readable but with another size, so the accepted sizes are
      // bounded rather than compared. An exception of another type is not caught and fails the
      // test.
      EXPECT_LE(Image.width(), 1024);
      EXPECT_LE(Image.height(), 1024);
    } catch (const EInvalidGraphic &) {
      ++Refused;
    }
  }
  // Without a single refusal the edits would not be reaching the checks.
  EXPECT_GT(Refused, 0);
  if (Watch.Active()) {
    // No single allocation may reach 64 MiB, whatever size a damaged header claims.
    EXPECT_LT(Watch.Largest(), size_t(64) << 20);
  }
}
