#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportMF.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/MetafileRecords.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"

using namespace ExportTest;

namespace {

class TMFExporter : public TVorantisGridExportToMF {
public:
  using TVorantisGridExportToMF::GetClipboardFormat;
  using TVorantisGridExportToMF::GetFileExtension;
};

class MetafileExport : public GuiTest::Fixture {
protected:
  void SetUp() override { Exporter.SetGrid(&Grid); }
  MetafileTest::TPicture Export() {
    TMemoryStream S;
    Exporter.ExportToStream(&S);
    MetafileTest::TPicture P = MetafileTest::ReadMetafile(S.ToBytes());
    EXPECT_TRUE(P.Errors.isEmpty()) << P.Errors.join(u'\n').toStdString();
    return P;
  }

  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  TFixtureGrid Grid;
  TMFExporter Exporter;
};

// The largest y of the fills, lines and texts a classic picture records, its white
// background (the first fill) aside.
int LowestCoordinate(const MetafileTest::TPicture &P) {
  using namespace MetafileTest;
  int Lowest = INT_MIN;
  bool Background = true;
  for (const TRecord &R : P.Records) {
    if (R.Type == 0x0324 && std::exchange(Background, false))
      continue;
    if (R.Type == 0x0324)
      for (int I = 0; I < I16(R.Params, 0); ++I)
        Lowest = std::max(Lowest, int(I16(R.Params, 2 + 4 * I + 2)));
    if (R.Type == 0x0213 || R.Type == 0x0214 || R.Type == 0x0A32)
      Lowest = std::max(Lowest, int(I16(R.Params, 0)));
  }
  return Lowest;
}

} // namespace

// Enhanced or classic by the property: extension, clipboard format and the stream's format;
// the picture as large as the page, or without a page size as the grid with its margins and
// one pixel.
TEST_F(MetafileExport, Formats) {
  struct {
    bool Enhanced;
    double PageWidth;
    const char *Extension;
    TClipboardFormat Format;
    int Width; // pixels at 96 per inch
  } const Cases[] = {
      {true, 210, "emf", CF_ENHMETAFILE, 795},  // A4: 210 mm
      {false, 210, "wmf", CF_METAFILEPICT, 795},
      {true, 0, "emf", CF_ENHMETAFILE, 544}, // 20 mm + 392 pixels + 20 mm, and one
      {false, 0, "wmf", CF_METAFILEPICT, 544},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Extension << " " << C.PageWidth);
    Exporter.SetEnhanced(C.Enhanced);
    Exporter.Page()->SetWidth(C.PageWidth);
    EXPECT_EQ(Exporter.GetFileExtension(), QLatin1String(C.Extension));
    EXPECT_EQ(Exporter.GetClipboardFormat(), C.Format);
    const MetafileTest::TPicture P = Export();
    EXPECT_EQ(P.Enhanced, C.Enhanced);
    EXPECT_EQ(C.Enhanced ? P.Right + 1 : P.Right, C.Width);
    // White behind the whole picture first.
    const auto Fills = P.OfType(C.Enhanced ? 3 : 0x0324);
    ASSERT_FALSE(Fills.empty());
    if (C.Enhanced)
      EXPECT_EQ(MetafileTest::I32(Fills[0]->Params, 16 + 4 + 16), C.Width - 1); // third corner's x
    else
      EXPECT_EQ(MetafileTest::I16(Fills[0]->Params, 2 + 8), C.Width - 1);
  }
}

// A picture taller than 16-bit coordinates reach stays whole: every record lies inside its
// box, the last row at its bottom.
TEST_F(MetafileExport, TallClassicPicture) {
  Grid.Structure = TGridExportStructure(2, 1700, 0, 0);
  for (int R = 0; R < 1700; ++R) {
    SetData(Grid.Structure, 0, R, R, QString());
    SetData(Grid.Structure, 1, R, -R, QString());
  }
  Exporter.Page()->SetHeight(0);
  Exporter.SetEnhanced(false);
  const MetafileTest::TPicture P = Export();
  // 1700 rows of 21 pixels and two margins: 35,852 pixels in units of 2.
  EXPECT_EQ(P.Inch, 48);
  EXPECT_EQ(P.Bottom, (35852 + 1) / 2);
  EXPECT_NEAR(LowestCoordinate(P), P.Bottom - 76 / 2, 2); // the grid ends a margin above
}

// The clipboard always receives an enhanced metafile.
TEST_F(MetafileExport, ClipboardIsEnhanced) {
  Exporter.SetEnhanced(false);
  Exporter.ExportToClipboard();
  const QByteArray Data = GetClipboardData(u"image/emf"_qs);
  const MetafileTest::TPicture P = MetafileTest::ReadMetafile(Data);
  EXPECT_TRUE(P.Enhanced);
  EXPECT_TRUE(P.Errors.isEmpty()) << P.Errors.join(u'\n').toStdString();
  EXPECT_FALSE(Exporter.Enhanced());
}
