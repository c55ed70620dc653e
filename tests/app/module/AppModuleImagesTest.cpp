/*
 * Checks picture loading, lookup and core tree export against results worked out apart from the
 * module. Python with PIL makes the source pictures once for the suite, and each test packs them
 * into an Images.xml that a new module loads. Indexes are compared with a reference numbering
 * built in the test, and pictures by single pixels. Exported trees are saved, read back by
 * Python's own XML parser and compared line by line. The last test loads the tables shipped with
 * the program and holds them against a list of keys.
 */
#include "AppModuleSupport.h"

#include "ErrorOf.h"
#include "PythonModule.h"
#include "platform/gui/Icon.h"
#include "platform/rtl/SimpleXml.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <map>

using namespace AppModuleTest;

namespace {

// Pictures made by an outside writer: a multi-size icon of PNG pictures (16 red
// at half alpha, 32 blue, 48 yellow), one of bitmaps (16 green at quarter
// alpha, 32 cyan), a bitmap whose bottom-left colour (magenta) is transparent,
// a PNG and bytes that are no picture.
const char *const MakePictures = R"(
import sys, os
from PIL import Image
d = sys.argv[1]
def solid(size, colour):
    return Image.new('RGBA', (size, size), colour)
solid(48, (255, 255, 0, 255)).save(os.path.join(d, 'multi.ico'), sizes=[(16, 16), (32, 32), (48, 48)],
    append_images=[solid(16, (255, 0, 0, 128)), solid(32, (0, 0, 255, 255))])
solid(32, (0, 255, 255, 255)).save(os.path.join(d, 'dib.ico'), sizes=[(16, 16), (32, 32)], bitmap_format='bmp',
    append_images=[solid(16, (0, 255, 0, 64))])
b = Image.new('RGB', (16, 16), (0, 200, 0))
b.putpixel((0, 15), (255, 0, 255))
b.putpixel((7, 7), (255, 0, 255))
b.save(os.path.join(d, 'masked.bmp'))
solid(16, (1, 2, 3, 255)).save(os.path.join(d, 'picture.png'))
open(os.path.join(d, 'junk.bin'), 'wb').write(b'these bytes are no picture at all')
)";

// Reads a document back and prints each element's path and attributes, one a line.
const char *const ReadTree = R"(
import sys
import xml.etree.ElementTree as ET
def walk(e, path):
    path = path + '/' + e.tag
    attrs = ','.join('%s=%s' % kv for kv in e.attrib.items())
    print(path + ' ' + attrs)
    for c in e:
        walk(c, path)
walk(ET.parse(sys.argv[1]).getroot(), '')
)";

// The Python path and the picture directory are static and shared by the suite, since making the
// pictures takes a separate process. Dir belongs to the single test, so the tables written there
// do not meet.
class AppModuleImages : public Fixture {
protected:
  static void SetUpTestSuite() {
    Fixture::SetUpTestSuite();
    Python = PythonWithModule(QStringLiteral("PIL"));
    // Without PIL no pictures are made and Pictures stays null; SetUp then skips each test before
    // it can use the pointer.
    if (Python.isEmpty())
      return;
    Pictures = new QTemporaryDir;
    const TPythonResult R = RunPython(Python, QString::fromLatin1(MakePictures), {Pictures->path()});
    ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
  }
  static void TearDownTestSuite() {
    delete Pictures;
    Pictures = nullptr;
  }
  void SetUp() override {
    // The skip returns before the base SetUp, so no module is made for a skipped test.
    if (Python.isEmpty())
      GTEST_SKIP() << "python3-pil is not installed";
    Fixture::SetUp();
  }
  static QByteArray Picture(const char *Name) {
    QFile File(Pictures->filePath(QString::fromLatin1(Name)));
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name;
    return File.readAll();
  }
  // Each call overwrites the same Images.xml. The file is flushed and closed when File goes out of
  // scope on return, so the caller can load the path at once.
  QString WriteTable(const std::vector<TImageRow> &Rows) {
    const QString Path = Dir.filePath(QStringLiteral("Images.xml"));
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(ImagesPacket(Rows).toUtf8());
    return Path;
  }

  static inline QString Python;
  static inline QTemporaryDir *Pictures = nullptr;
  QTemporaryDir Dir;
};

// Bitmap starts null and GetBitmap leaves it so for an unknown key. The invalid colour returned
// then has alpha 255, so a missing picture cannot pass for a transparent pixel.
QColor PixelOf(TDAppModule &Module, int SizeIndex, const QString &Key, QPoint At) {
  QPixmap Bitmap;
  Module.GetBitmap(SizeIndex, Key, Bitmap);
  return Bitmap.isNull() ? QColor() : Bitmap.toImage().pixelColor(At);
}

} // namespace

TEST_F(AppModuleImages, IndexesFollowGroupAndKeyPerSize) {
  const QByteArray Multi = Picture("multi.ico"), Dib = Picture("dib.ico"), Masked = Picture("masked.bmp"),
                   Png = Picture("picture.png"), Junk = Picture("junk.bin");
  // The 16-pixel picture (the first, at 54) with its compressed pixels spoilt.
  QByteArray Bad = Multi;
  // The offset 54 is the 6-byte icon header plus three 16-byte entries. Another 45 bytes pass the
  // PNG signature (8), its header chunk (25) and the next chunk's length and type (8), which lands
  // four bytes inside the compressed data. Headers stay intact, so the picture is found but fails
  // to decode.
  for (int I = 54 + 45; I < 54 + 55; ++I)
    Bad[I] = char(0xA5);
  // Rows in file order; Adds says which of the four pictures a list can take.
  struct TCase {
    // Adds is indexed like Row.Pictures: 0 to 3 stand for 16, 24, 32 and 48 pixels.
    TImageRow Row;
    bool Adds[4];
  };
  // REP appears in two groups to show which row wins. BAD fails at 16 pixels alone, as its
  // 24-pixel picture is taken from the intact 32-pixel one. PNG and JUNK rows hold bytes that no
  // list takes.
  const std::vector<TCase> Cases = {
      {{"Z", "BMP", {Masked, Masked, Masked, Masked}}, {true, true, true, true}},
      {{"A", "ICO", {Multi, Multi, Multi, Multi}}, {true, true, true, true}},
      {{"A", "DIB", {Dib, {}, Dib, {}}}, {true, false, true, false}},
      {{"B", "PNG", {Png, Png, Png, Png}}, {false, false, false, false}},
      {{"B", "JUNK", {Junk, Junk, Junk, Junk}}, {false, false, false, false}},
      {{"C", "REP", {Multi, Multi, Multi, Multi}}, {true, true, true, true}},
      {{"A", "REP", {Masked, {}, Masked, Masked}}, {true, false, true, true}},
      {{"A", "BAD", {Bad, Bad, Bad, Bad}}, {false, true, true, true}},
  };
  std::vector<TImageRow> Rows;
  for (const TCase &C : Cases)
    Rows.push_back(C.Row);
  const QString Path = WriteTable(Rows);

  // Reference: the rows sorted by group and key (stably), each list numbering
  // the keys whose picture it takes, a key once.
  std::vector<const TCase *> Sorted;
  for (const TCase &C : Cases)
    Sorted.push_back(&C);
  // The order becomes BAD, DIB, ICO, REP, JUNK, PNG, REP, BMP: the REP of group A now precedes
  // that of group C, although it stands later in the file.
  std::stable_sort(Sorted.begin(), Sorted.end(), [](const TCase *A, const TCase *B) {
    return std::pair(A->Row.Group, A->Row.Key) < std::pair(B->Row.Group, B->Row.Key);
  });
  std::map<QString, int> Expected[4];
  int Counts[4] = {};
  // At 16 pixels this gives DIB 0, ICO 1, REP 2 and BMP 3. At 24 pixels the group A row of REP has
  // no picture, so the group C row supplies it, and the result is BAD 0, ICO 1, REP 2, BMP 3.
  for (int S = 0; S < 4; ++S)
    for (const TCase *C : Sorted)
      if (C->Adds[S] && !Expected[S].count(C->Row.Key))
        Expected[S][C->Row.Key] = Counts[S]++;

  // The second load must give the same counts and indexes as the first: a load replaces the lists
  // and the skipped names and does not add to them.
  for (int Load = 1; Load <= 2; ++Load) {
    SCOPED_TRACE(Load);
    Module->LoadImages(Path);
    const TImageList *Lists[4] = {Module->GetImageList16(), Module->GetImageList24(), Module->GetImageList32(),
                                  Module->GetImageList48()};
    for (int S = 0; S < 4; ++S) {
      EXPECT_EQ(Lists[S]->Count(), Counts[S]) << "size " << S;
      for (const TCase &C : Cases) {
        const auto It = Expected[S].find(C.Row.Key);
        EXPECT_EQ(Module->GetImageIndex(S, C.Row.Key), It == Expected[S].end() ? -1 : It->second)
            << C.Row.Key.toStdString() << " size " << S;
      }
    }
    // Eight rows go in and the two REP rows share one record, which leaves seven.
    EXPECT_EQ(Module->cdsImg->RecordCount(), 7) << "one record per key";
    // The comparison holds just when the list has exactly one entry: an empty list would be
    // compared with a list of one null string and fail.
    EXPECT_EQ(Module->SkippedPictures(), QStringList{Module->SkippedPictures().value(0)}) << "named once";
  }
  ASSERT_EQ(Module->SkippedPictures().size(), 1);
  EXPECT_TRUE(Module->SkippedPictures()[0].startsWith(QLatin1String("BAD (16 px): icon:")))
      << Module->SkippedPictures()[0].toStdString();
  ASSERT_TRUE(Module->cdsImg->Locate(QStringLiteral("Id"), QStringLiteral("DIB"), {}));
  // DIB is second among the 32-pixel pictures, after BAD, so the field holds 1. It has no 24-pixel
  // picture, so that field keeps the -1 written by ImagesPacket.
  EXPECT_EQ(Module->cdsImg->FieldByName(QStringLiteral("IL_Idx32"))->AsInteger(), Expected[2]["DIB"]);
  EXPECT_EQ(Module->cdsImg->FieldByName(QStringLiteral("IL_Idx24"))->AsInteger(), -1) << "the file's value kept";
  EXPECT_EQ(Module->cdsImg->FieldByName(QStringLiteral("Grupa"))->AsString(), QStringLiteral("A"));

  // The pictures themselves: the icon's own picture of each size (24 from the 32),
  // alpha kept; the bitmap without its transparent colour.
  const struct {
    // The last row sets bit 0x80 in the size index (131 for 3) and writes the key in lower case;
    // both must still find the 48-pixel ICO picture.
    int SizeIndex;
    const char *Key;
    QPoint At;
    QColor Colour;
  } Pixels[] = {
      {0, "ICO", {5, 5}, QColor(255, 0, 0, 128)}, {1, "ICO", {5, 5}, QColor(0, 0, 255)},
      {2, "ICO", {5, 5}, QColor(0, 0, 255)},      {3, "ICO", {5, 5}, QColor(255, 255, 0)},
      {0, "DIB", {5, 5}, QColor(0, 255, 0, 64)},  {2, "DIB", {5, 5}, QColor(0, 255, 255)},
      {0, "BMP", {3, 3}, QColor(0, 200, 0)},      {0, "BMP", {0, 15}, QColor(0, 0, 0, 0)},
      {0, "BMP", {7, 7}, QColor(0, 0, 0, 0)},     {0, "REP", {3, 3}, QColor(0, 200, 0)},
      {0x80 | 3, "ico", {5, 5}, QColor(255, 255, 0)},
  };
  for (const auto &P : Pixels) {
    SCOPED_TRACE(std::string(P.Key) + " " + std::to_string(P.SizeIndex));
    const QColor Got = PixelOf(*Module, P.SizeIndex, QString::fromLatin1(P.Key), P.At);
    EXPECT_NEAR(Got.alpha(), P.Colour.alpha(), 2);
    // A fully transparent pixel has no colour worth comparing. The small tolerances allow for
    // rounding where colours are stored multiplied by their alpha.
    if (P.Colour.alpha() > 0) {
      EXPECT_NEAR(Got.red(), P.Colour.red(), 3);
      EXPECT_NEAR(Got.green(), P.Colour.green(), 3);
      EXPECT_NEAR(Got.blue(), P.Colour.blue(), 3);
    }
  }

  // Unknown keys leave their targets as they were.
  QPixmap Target(3, 3);
  // A 3 by 3 pixmap matches no picture size in the table, so any write to Target would show in its
  // size.
  Target.fill(Qt::red);
  Module->GetBitmap(0, QStringLiteral("NIE_MA"), Target);
  // Here the key is known but size index 7 is not, and the target must stay untouched as well.
  Module->GetBitmap(7, QStringLiteral("ICO"), Target);
  Module->GetBitmapByIndex(0, -1, Target);
  EXPECT_EQ(Target.size(), QSize(3, 3));
  TIcon Icon;
  Module->GetIcon(0, QStringLiteral("NIE_MA"), Icon);
  EXPECT_TRUE(Icon.Empty());
  Module->GetIcon(2, QStringLiteral("ICO"), Icon);
  EXPECT_EQ(Icon.Width(), 32);
  EXPECT_EQ(Icon.Pixmap().toImage().pixelColor(5, 5), QColor(0, 0, 255));
}

TEST_F(AppModuleImages, CoresGiveTheirPicturesToActionsAndForms) {
  const QString Path = WriteTable({{"A", "ICO", {Picture("multi.ico"), {}, Picture("multi.ico"), {}}},
                                   {"A", "BMP", {Picture("masked.bmp"), {}, {}, {}}}});
  Module->LoadImages(Path);
  Module->LoadImages(Dir.filePath(QStringLiteral("missing.xml"))); // nothing happens
  // The core's ImageKey links it to a picture: core 5 uses BMP and core 6 uses ICO. SetActionImage
  // finds the core by comparing the action's Tag with the core Id.
  SetCores({{"5", "Piąty", "", "BMP"}, {"6", "Szósty", "", "ICO"}});
  TAction Action;
  Action.SetTag(5);
  Module->SetActionImage(&Action);
  EXPECT_EQ(Action.ImageIndex(), Module->GetImageIndex(0, QStringLiteral("BMP")));
  Action.SetTag(9);
  // No lookup returns -7, so finding it afterwards proves that the index was not written at all,
  // not even with -1.
  Action.SetImageIndex(-7);
  Module->SetActionImage(&Action);
  EXPECT_EQ(Action.ImageIndex(), -7) << "no core of that Tag";

  QWidget Form;
  EXPECT_TRUE(Module->ApplyCoreToForm(QStringLiteral("6"), &Form));
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Szósty"));
  // Blue is the colour of the 32-pixel picture inside multi.ico; the red 16-pixel one scaled up
  // would fail here.
  EXPECT_EQ(Form.windowIcon().pixmap(32, 32).toImage().pixelColor(5, 5), QColor(0, 0, 255));
  EXPECT_FALSE(Module->ApplyCoreToForm(QStringLiteral("nie ma"), &Form));
  QPixmap Bitmap;
  EXPECT_TRUE(Module->GetCoreBitmap(QStringLiteral("5"), 0, Bitmap));
  EXPECT_EQ(Bitmap.size(), QSize(16, 16));
  TIcon Icon;
  EXPECT_TRUE(Module->GetCoreIcon(QStringLiteral("6"), 2, Icon));
  EXPECT_FALSE(Icon.Empty());
  EXPECT_FALSE(Module->GetCoreIcon(QStringLiteral("nie ma"), 2, Icon));
}

TEST_F(AppModuleImages, TheCoreTreeExportsWhatTheRootReachesOnce) {
  TClientDataSet Tree;
  // Replaces the whole content of Tree, so the same data set serves the failure case further down.
  const auto Fill = [&](const std::vector<std::array<QString, 3>> &Texts) {
    std::vector<std::vector<Variant>> Rows;
    for (const auto &T : Texts)
      Rows.push_back({T[0], T[1], T[2]});
    Tree.SetXMLData(PacketOf({{"Id", ftString, 20}, {"ParentId", ftString, 20}, {"Caption", ftString, 40}}, Rows));
  };
  // The rows cover a plain branch, a parent nobody has, a record that is its own parent, a loop of
  // two and a child of top that the filter hides. Children are expected in record order, so kid2
  // comes before kid1.
  Fill({{"top", "ROOT", "Góra & <dół>"}, {"kid2", "top", "y"}, {"kid1", "top", "x"}, {"grand", "kid1", "z"},
        {"orphan", "NONE", "o"}, {"self", "self", "s"}, {"loopA", "loopB", "la"}, {"loopB", "loopA", "lb"},
        {"hidden", "top", "ukryty"}});
  Tree.SetFilter(QStringLiteral("Caption <> 'ukryty'"));
  Tree.SetFiltered(true);
  // Puts the cursor on a record other than the first, so that a failure to return to it after the
  // export shows.
  Tree.Locate(QStringLiteral("Id"), QStringLiteral("grand"), {});
  const QString Reader = PythonWithModule(QStringLiteral("xml.etree.ElementTree"));
  // Lines holds what ReadTree prints, so an element without attributes ends in a space. From loopA
  // the walk takes loopB, then loopA below it, and stops there because loopB is already exported.
  const struct {
    const char *Root;
    QStringList Lines;
  } Cases[] = {
      {"ROOT",
       {"/CoreTree Title=AppTree", "/CoreTree/NODES ", "/CoreTree/NODES/top Id=top,ParentId=ROOT,Caption=Góra & <dół>",
        "/CoreTree/NODES/top/kid2 Id=kid2,ParentId=top,Caption=y",
        "/CoreTree/NODES/top/kid1 Id=kid1,ParentId=top,Caption=x",
        "/CoreTree/NODES/top/kid1/grand Id=grand,ParentId=kid1,Caption=z"}},
      {"self", {"/CoreTree Title=AppTree", "/CoreTree/NODES ", "/CoreTree/NODES/self Id=self,ParentId=self,Caption=s"}},
      {"loopA",
       {"/CoreTree Title=AppTree", "/CoreTree/NODES ", "/CoreTree/NODES/loopB Id=loopB,ParentId=loopA,Caption=lb",
        "/CoreTree/NODES/loopB/loopA Id=loopA,ParentId=loopB,Caption=la"}},
      {"nobody", {"/CoreTree Title=AppTree", "/CoreTree/NODES "}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Root);
    TXmlDocument Document;
    Module->ExportCoreTree(Document, &Tree, QString::fromLatin1(C.Root));
    EXPECT_EQ(Tree.Filter(), QStringLiteral("Caption <> 'ukryty'"));
    EXPECT_TRUE(Tree.Filtered());
    EXPECT_EQ(Tree.FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("grand")) << "back on its record";
    const QString File = Dir.filePath(QStringLiteral("tree.xml"));
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Out.write(Document.SaveToString().toUtf8());
    // Closing flushes the text to disk before the Python process opens the file.
    Out.close();
    const TPythonResult R = RunPython(Reader, QString::fromLatin1(ReadTree), {File});
    ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
    EXPECT_EQ(R.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), C.Lines);
  }

  // An Id that is no element name: refused naming it, the document kept.
  TXmlDocument Document;
  // Gives the document known content first, so that the checks below can tell a kept document from
  // one that was emptied or half rewritten.
  Module->ExportCoreTree(Document, &Tree, QStringLiteral("self"));
  // An XML name cannot start with a digit. The bad Id sits below a good one, so the export meets
  // it only inside a branch.
  Fill({{"top", "ROOT", "a"}, {"1bad", "top", "b"}});
  const QString Error = ErrorOf<EXmlError>([&] { Module->ExportCoreTree(Document, &Tree, QStringLiteral("ROOT")); });
  EXPECT_TRUE(Error.contains(QLatin1String("\"1bad\""))) << Error.toStdString();
  ASSERT_NE(Document.Root().Find(u"NODES"), nullptr);
  ASSERT_EQ(Document.Root().Find(u"NODES")->Count(), 1);
  EXPECT_EQ(Document.Root().Find(u"NODES")->Items(0)->Name, QStringLiteral("self"));
  EXPECT_EQ(Tree.Filter(), QStringLiteral("Caption <> 'ukryty'")) << "the data set's own state is back after the failure";
  EXPECT_TRUE(Tree.Filtered());
}

// The tables the build ships beside the program.
TEST_F(AppModuleImages, TheShippedTablesLoadWhole) {
  const QString Data = QStringLiteral(KELMO_DATA_DIR);
  Module->LoadCores(Data + QStringLiteral("/cores.cds"));
  EXPECT_TRUE(Module->GetCores()->Active());
  // The shipped core table defines its columns but holds no records, which is why the fields are
  // looked up by name.
  EXPECT_EQ(Module->GetCores()->RecordCount(), 0);
  for (const char *Name : {"Core_Id", "Caption", "Hint", "Img_Id", "Disabled", "UnVisible", "upr_rodzaj",
                           "Default_Upr_Poziom", "Poziom"})
    EXPECT_NE(Module->GetCores()->FindField(QString::fromLatin1(Name)), nullptr) << Name;

  Module->LoadImages(Data + QStringLiteral("/Images.xml"));
  EXPECT_TRUE(Module->SkippedPictures().isEmpty()) << Module->SkippedPictures().join(u'\n').toStdString();
  QFile Keys(QStringLiteral(KELMO_IMAGE_KEYS));
  ASSERT_TRUE(Keys.open(QIODevice::ReadOnly | QIODevice::Text));
  int Count = 0;
  for (const QString &Line : QString::fromUtf8(Keys.readAll()).split(u'\n')) {
    // Skips comment lines and the empty string that split gives after a final line break. In other
    // lines the key is the text before the first semicolon.
    if (Line.isEmpty() || Line.startsWith(u'#'))
      continue;
    const QString Key = Line.section(u';', 0, 0);
    ++Count;
    for (int S = 0; S < 4; ++S)
      EXPECT_GE(Module->GetImageIndex(S, Key), 0) << Key.toStdString() << " size " << S;
  }
  EXPECT_GE(Count, 30);
  // Every listed key has an index by now, so equal counts also rule out pictures in the table that
  // the list does not name. A key listed twice would be counted twice and fail here.
  EXPECT_EQ(Module->GetImageList48()->Count(), Count);
  // The large "OPEN" is a real picture: visible pixels of more than one colour.
  QPixmap Open;
  Module->GetBitmap(3, QStringLiteral("OPEN"), Open);
  const QImage Image = Open.toImage();
  // An ASSERT, since the loops below read 48 by 48 pixels and must not run on a smaller or null
  // image.
  ASSERT_EQ(Image.size(), QSize(48, 48));
  QSet<QRgb> Colours;
  int Opaque = 0;
  for (int Y = 0; Y < 48; ++Y)
    for (int X = 0; X < 48; ++X)
      if (qAlpha(Image.pixel(X, Y)) > 200) {
        ++Opaque;
        Colours.insert(Image.pixel(X, Y));
      }
  // More than 576 of the 2304 pixels must be nearly opaque, which a blank or almost empty picture
  // would not reach.
  EXPECT_GT(Opaque, 48 * 48 / 4);
  EXPECT_GT(Colours.size(), 10);
}
