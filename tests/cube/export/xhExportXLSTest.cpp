#include "cube/export/ExportTestSupport.h"
#include "cube/export/XLSTestSupport.h"
#include "cube/export/xhExportXLS.h"
#include "cube/export/xhExportXLS_p.h"

#include "ErrorOf.h"
#include "PythonModule.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/FormatSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <set>

using namespace ExportTest;
using namespace XLSTest;

namespace {

// The settings that reach every record: grid header and an empty grid footer, page header
// and footer with macros and an ampersand, landscape, fonts and formats of the cells,
// yellow labels, a protected BIFF4 sheet.
void XlsRichSettings(TVorantisGridExportToXLS &E, TBIFF_Version V) {
  E.SetBiffVersion(V);
  E.SetHeader(u"Zestawienie R&D"_qs);
  E.GridFooter()->SetVisible(true);
  E.Page()->Header()->SetTextString(u"Strona &[Page] z &[pages]"_qs);
  E.Page()->Header()->SetMargin(10);
  E.Page()->Footer()->SetTextString(u"Łódź, &[Date]"_qs);
  E.Page()->SetOrientation(poLandscape);
  E.ExportOptions()->SetUseFontStyles(true);
  E.ExportOptions()->SetExportFormatString(true);
  E.ExportOptions()->LabelFont()->SetStyle(fsBold);
  E.ExportOptions()->SetLabelColor(clYellow);
  E.SetProtect(true);
}

// The bytes of one export into memory.
QByteArray XlsExport(TVorantisGridExportToXLS &E) {
  TMemoryStream S;
  E.ExportToStream(&S);
  return S.ToBytes();
}

// The record stream: BIFF8's Workbook stream out of its compound file, BIFF4's as it is.
QByteArray XlsStream(TVorantisGridExportToXLS &E) {
  const QByteArray File = XlsExport(E);
  return E.BiffVersion() == BIFF8 ? CompoundStream(File) : File;
}

std::map<std::pair<int, int>, TBiffCell> XlsCells(const QByteArray &Stream) {
  return BiffCells(BiffRecords(Stream), [](const QByteArray &B) { return AnsiToWide(B); });
}

std::vector<QByteArray> XlsBodies(const QByteArray &Stream, uint16_t Id) {
  std::vector<QByteArray> Bodies;
  for (const TBiffRecord &R : BiffRecords(Stream))
    if (R.Id == Id)
      Bodies.push_back(R.Body);
  return Bodies;
}

// A grid of one label column and one data column: Rows data rows under one caption row.
TGridExportStructure XlsColumnStructure(int Rows, const std::function<QString(int)> &Label, int LabelRowSpan = 1) {
  TGridExportStructure S(2, Rows + 1, 1, 1);
  SetText(S, 0, 0, gckDimensionCaption, u"Klient"_qs);
  SetText(S, 1, 0, gckSummaryCaption, u"Kwota"_qs);
  for (int R = 0; R < Rows; ++R) {
    if (R % LabelRowSpan == 0)
      SetText(S, 0, R + 1, gckLabel, Label(R), 1, std::min(LabelRowSpan, Rows - R));
    SetData(S, 1, R + 1, R, QString());
  }
  return S;
}

class XlsTest : public ::testing::Test {
protected:
  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  TFixtureGrid Grid;
};

} // namespace

// Every record of the fixture's workbook, as the Part lays them out: the BIFF8 Workbook
// stream taken out of its compound file, and the BIFF4 stream.
TEST_F(XlsTest, FixtureRecordsAsStored) {
  for (const TBIFF_Version V : {BIFF8, BIFF4}) {
    SCOPED_TRACE(int(V));
    TVorantisGridExportToXLS E;
    E.SetGrid(&Grid);
    XlsRichSettings(E, V);
    const QByteArray Stream = XlsStream(E);
    ASSERT_FALSE(Stream.isEmpty());
    const QString Name = V == BIFF8 ? u"fixture-biff8.txt"_qs : u"fixture-biff4.txt"_qs;
    const QByteArray Dump = BiffDump(Stream);
    EXPECT_EQ(QString::fromLatin1(Dump), QString::fromLatin1(Golden(Name, Dump)));
  }
}

// RK forms: the Part's examples, the edges of the integer form and a number whose ×100
// form would read back as another number.
TEST(XlsRK, Forms) {
  struct TCase {
    double X;
    bool Encoded;
    uint32_t RK; // 0: only the round trip is checked
  };
  const TCase Cases[] = {
      {7, true, 0x401C0000},              // floating, ×1
      {1.25, true, 0x3FF40000},           // floating, ×1
      {123.45, true, 0x40C81C81},         // floating, ×100
      {123456789, true, 0x1D6F3456},      // integer, ×1
      {1.0 / 3, false, 0},
      {0, true, 0x00000000},
      {-7.25, true, 0xC01D0000},
      {0.01, true, 0x3FF00001},           // 1 / 100
      {536870911, true, 0x7FFFFFFE},      // the largest integer form
      {-536870912, true, 0},              // a power of two: floating
      {536870913, false, 0},
      {5000000.01, true, 0x77359407},     // integer, ×100
      {5983.139999999999, false, 0},      // ×100 reads back as 5983.14
      {1e300, false, 0},
      {std::numeric_limits<double>::quiet_NaN(), false, 0},
      {std::numeric_limits<double>::infinity(), false, 0},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.X);
    uint32_t RK = 0;
    ASSERT_EQ(XLSEncodeRK(C.X, RK), C.Encoded);
    if (!C.Encoded)
      continue;
    if (C.RK != 0 || C.X == 0) {
      EXPECT_EQ(RK, C.RK);
    }
    EXPECT_EQ(RKValue(RK), C.X);
  }
}

// Blanks side by side become one MULBLANK of at most 256 cells, numbers with an RK form
// one MULRK of a row; a single one its own record; BIFF4 has neither RK nor SST.
TEST(XlsCellRecords, RunsOfBlanksAndNumbers) {
  TXLSGlobal G;
  TXLSCells &Cells = G.Cells();
  const int BlankRuns[] = {1, 2, 256, 300};
  for (int R = 0; R < 4; ++R)
    for (int C = 0; C < BlankRuns[R]; ++C)
      Cells.AddBlank(C, R);
  Cells.AddNumber(0, 4, 1);
  for (int C = 0; C < 5; ++C)
    Cells.AddNumber(C, 5, C + 0.5);
  Cells.AddNumber(0, 6, 1);
  Cells.AddNumber(1, 6, 1.0 / 3); // no RK form: ends the run
  Cells.AddNumber(2, 6, 2);
  Cells.AddNumber(3, 6, 3);
  Cells.AddBlank(0, 7);
  Cells.AddString(1, 7, u"Łódź"_qs);
  Cells.AddNumber(2, 7, 4);
  Cells.AddBlank(3, 7);
  struct TCase {
    bool BIFF8;
    QStringList Records; // identifier, row, first column (, last column of a run)
  };
  const TCase Cases[] = {
      {true,
       {u"0201 0 0"_qs, u"00be 1 0 1"_qs, u"00be 2 0 255"_qs, u"00be 3 0 255"_qs, u"00be 3 256 299"_qs,
        u"027e 4 0"_qs, u"00bd 5 0 4"_qs, u"027e 6 0"_qs, u"0203 6 1"_qs, u"00bd 6 2 3"_qs, u"0201 7 0"_qs,
        u"00fd 7 1"_qs, u"027e 7 2"_qs, u"0201 7 3"_qs}},
      {false,
       {u"0201 0 0"_qs, u"00be 1 0 1"_qs, u"00be 2 0 255"_qs, u"00be 3 0 255"_qs, u"00be 3 256 299"_qs,
        u"0203 4 0"_qs, u"0203 5 0"_qs, u"0203 5 1"_qs, u"0203 5 2"_qs, u"0203 5 3"_qs, u"0203 5 4"_qs,
        u"0203 6 0"_qs, u"0203 6 1"_qs, u"0203 6 2"_qs, u"0203 6 3"_qs, u"0201 7 0"_qs, u"0204 7 1"_qs,
        u"0203 7 2"_qs, u"0201 7 3"_qs}},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.BIFF8);
    TXLSRecordWriter W(Case.BIFF8 ? 8224 : 2080);
    XLSWriteCells(W, Cells, Case.BIFF8);
    QStringList Records;
    for (const TBiffRecord &R : BiffRecords(W.ToBytes())) {
      QString Line = QStringLiteral("%1 %2 %3").arg(R.Id, 4, 16, QLatin1Char('0')).arg(Le16(R.Body, 0)).arg(Le16(R.Body, 2));
      if (R.Id == 0x00BE || R.Id == 0x00BD) {
        const int Last = Le16(R.Body, R.Body.size() - 2);
        const int PerCell = R.Id == 0x00BE ? 2 : 6;
        EXPECT_EQ(R.Body.size(), 6 + PerCell * (Last - Le16(R.Body, 2) + 1)) << Line.toStdString();
        Line += QStringLiteral(" %1").arg(Last);
      }
      Records << Line;
    }
    EXPECT_EQ(Records, Case.Records);
    const auto Read = BiffCells(BiffRecords(W.ToBytes()), [](const QByteArray &B) { return AnsiToWide(B); });
    EXPECT_EQ(Read.at({5, 3}).Value, 3.5);
    EXPECT_EQ(Read.at({6, 1}).Value, 1.0 / 3);
    EXPECT_EQ(Read.at({3, 299}).Kind, 'b');
    if (!Case.BIFF8) {
      EXPECT_EQ(Read.at({7, 1}).Text, u"Łódź"_qs);
    }
  }
}

// Strings across record boundaries: a string never starts with 15 bytes or fewer left;
// a UTF-16 string is never cut inside a character (the record then ends a byte short);
// the rest of a string repeats its option byte; a string keeps at most 32,767 characters.
TEST(XlsSST, StringsAcrossRecords) {
  const QString Filler8198(8198, u'a'), Filler8197(8197, u'b'), Filler8113(8113, u'c');
  struct TCase {
    const char *Name;
    QStringList Strings;
    std::vector<int> Lengths; // of the SST and CONTINUE bodies
    QByteArray ContinueStart; // first bytes of the first CONTINUE body
  };
  const TCase Cases[] = {
      {"15 bytes left", {Filler8198, u"abc"_qs}, {8209, 6}, QByteArray::fromHex("030000")},
      {"16 bytes left", {Filler8197, u"abc"_qs}, {8214}, {}},
      {"UTF-16 across", {Filler8113, QString(100, u'Ł')}, {8223, 105}, QByteArray::fromHex("014101")},
      {"8-bit across", {Filler8113, QString(200, u'ó')}, {8224, 104}, QByteArray::fromHex("00f3f3")},
      {"longest string", {QString(40000, u'x')}, {8224, 8224, 8224, 8109}, QByteArray::fromHex("007878")},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TXLSGlobal G;
    for (const QString &S : Case.Strings)
      G.SST().Add(S);
    G.SST().Add(Case.Strings[0]); // counted twice, stored once
    TXLSRecordWriter W(8224);
    XLSWriteSST(W, G.SST());
    const auto Records = BiffRecords(W.ToBytes());
    std::vector<int> Lengths;
    for (const TBiffRecord &R : Records)
      if (R.Id == 0x00FC || R.Id == 0x003C)
        Lengths.push_back(int(R.Body.size()));
    EXPECT_EQ(Lengths, Case.Lengths);
    ASSERT_EQ(Records[0].Id, 0x00FC);
    EXPECT_EQ(Le32(Records[0].Body, 0), uint32_t(Case.Strings.size() + 1));
    EXPECT_EQ(Le32(Records[0].Body, 4), uint32_t(Case.Strings.size()));
    if (!Case.ContinueStart.isEmpty()) {
      EXPECT_EQ(Records[1].Body.left(3), Case.ContinueStart);
    }
    QStringList Expected = Case.Strings;
    for (QString &S : Expected)
      S.truncate(32767);
    EXPECT_EQ(BiffSST(Records), Expected);
  }
}

// The EXTSST index: a bucket every BucketSize strings, each entry pointing at its string's
// header in the stream and in its record; it stays within one record also where the
// bucket count would need one entry more.
TEST(XlsSST, BucketIndexPointsAtItsStrings) {
  struct TCase {
    int Strings;
    int BucketSize;
    int Entries;
  };
  const TCase Cases[] = {{20, 8, 3}, {8216, 8, 1027}, {8221, 8, 1027}, {8230, 9, 915}, {20000, 20, 1000}};
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Strings);
    TXLSGlobal G;
    for (int I = 0; I < Case.Strings; ++I)
      G.SST().Add(QStringLiteral("Tekst %1 ż").arg(I)); // lengths vary
    TXLSRecordWriter W(8224);
    XLSWriteSST(W, G.SST());
    const QByteArray Data = W.ToBytes();
    // The records with their positions in the stream.
    std::vector<std::pair<qsizetype, TBiffRecord>> Records;
    for (qsizetype At = 0; At + 4 <= Data.size(); At += 4 + Le16(Data, At + 2))
      Records.push_back({At, {Le16(Data, At), Data.mid(At + 4, Le16(Data, At + 2))}});
    const QByteArray &Ext = Records.back().second.Body;
    ASSERT_EQ(Records.back().second.Id, 0x00FF);
    EXPECT_LE(Ext.size(), 8224);
    EXPECT_EQ(Le16(Ext, 0), Case.BucketSize);
    ASSERT_EQ((Ext.size() - 2) / 8, Case.Entries);
    for (int B = 0; B < Case.Entries; ++B) {
      const uint32_t Pos = Le32(Ext, 2 + 8 * B);
      const uint16_t Offset = Le16(Ext, 6 + 8 * B);
      const QString Expected = G.SST().Items(B * Case.BucketSize)->Text;
      ASSERT_EQ(Le16(Data, Pos), Expected.size()) << B;
      // The record holding the string starts Offset bytes before it.
      const auto Holder = std::find_if(Records.begin(), Records.end(), [&](const auto &R) { return R.first == Pos - Offset; });
      ASSERT_NE(Holder, Records.end()) << B;
      EXPECT_TRUE(Holder->second.Id == 0x00FC || Holder->second.Id == 0x003C) << B;
    }
  }
}

// 1,028 merged ranges: BIFF8 writes 1,027 in a record and one more record for the last;
// BIFF4 records take 259.
TEST_F(XlsTest, MergedRangesInBatches) {
  Grid.Structure = XlsColumnStructure(2056, [](int R) { return QStringLiteral("Grupa %1").arg(R / 2); }, 2);
  Grid.ColWidths = {80, 64};
  struct TCase {
    TBIFF_Version Version;
    std::vector<int> Counts;
  };
  for (const TCase &Case : {TCase{BIFF8, {1027, 1}}, TCase{BIFF4, {259, 259, 259, 251}}}) {
    SCOPED_TRACE(int(Case.Version));
    TVorantisGridExportToXLS E;
    E.SetGrid(&Grid);
    E.SetBiffVersion(Case.Version);
    std::vector<int> Counts;
    QByteArray Last;
    for (const QByteArray &B : XlsBodies(XlsStream(E), 0x00E5)) {
      Counts.push_back(Le16(B, 0));
      EXPECT_EQ(B.size(), 2 + 8 * Le16(B, 0));
      Last = B.right(8);
    }
    EXPECT_EQ(Counts, Case.Counts);
    EXPECT_EQ(Last, QByteArray::fromHex("0708 0808 0000 0000")); // rows 2055-2056, column 0
  }
}

// Globals longer than 65,535 bytes (a large shared string table): the sheet's offset in
// BOUNDSHEET is the position of its BOF, all four bytes of it.
TEST_F(XlsTest, SheetOffsetBeyond64K) {
  Grid.Structure = XlsColumnStructure(5000, [](int R) { return QStringLiteral("Odbiorca numer %1").arg(R); });
  TVorantisGridExportToXLS E;
  E.SetGrid(&Grid);
  const QByteArray Stream = XlsStream(E);
  const auto Sheets = XlsBodies(Stream, 0x0085);
  ASSERT_EQ(Sheets.size(), 1u);
  const uint32_t Offset = Le32(Sheets[0], 0);
  EXPECT_GT(Offset, 65535u);
  ASSERT_LE(qsizetype(Offset) + 8, Stream.size());
  EXPECT_EQ(Stream.mid(Offset, 8), QByteArray::fromHex("0908 1000 0006 1000"));
  EXPECT_EQ(XlsCells(Stream).at({4999 + 1, 0}).Text, u"Odbiorca numer 4999"_qs);
}

// What cannot be written is refused before a byte goes out: more than 256 columns,
// more than 65,536 rows with the grid header and footer, more than 256 formats in BIFF4.
TEST_F(XlsTest, RefusesWhatASheetCannotHold) {
  struct TCase {
    const char *Name;
    std::function<void(TFixtureGrid &, TVorantisGridExportToXLS &)> Set;
    QString Error; // empty: written
  };
  const auto Wide = [](int Cols) {
    return [Cols](TFixtureGrid &G, TVorantisGridExportToXLS &) {
      G.Structure = TGridExportStructure(Cols, 2, 1, 1);
      for (int C = 1; C < Cols; ++C)
        SetData(G.Structure, C, 1, C, QString());
    };
  };
  const auto Tall = [](bool Header) {
    return [Header](TFixtureGrid &G, TVorantisGridExportToXLS &E) {
      G.Structure = XlsColumnStructure(65535, [](int) { return u"x"_qs; });
      if (Header)
        E.SetHeader(u"Tytuł"_qs);
    };
  };
  const TCase Cases[] = {
      {"256 columns", Wide(256), QString()},
      {"257 columns", Wide(257), u"An XLS sheet holds at most 256 columns; the export has 257"_qs},
      {"65,536 rows", Tall(false), QString()},
      {"65,537 rows", Tall(true), u"An XLS sheet holds at most 65536 rows; the export has 65537"_qs},
      {"257 BIFF4 formats",
       [](TFixtureGrid &G, TVorantisGridExportToXLS &E) {
         G.Structure = XlsColumnStructure(260, [](int) { return u"x"_qs; });
         for (int R = 0; R < 260; ++R)
           G.Structure.GetCell(1, R + 1).FormatString = QStringLiteral("0.00\"%1\"").arg(R);
         E.SetBiffVersion(BIFF4);
         E.ExportOptions()->SetExportFormatString(true);
       },
       u"A BIFF4 sheet holds at most 256 number formats; XF 272 needs format record 257"_qs},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TFixtureGrid G;
    TVorantisGridExportToXLS E;
    E.SetGrid(&G);
    Case.Set(G, E);
    TMemoryStream S;
    EXPECT_EQ(ErrorOf([&] { E.ExportToStream(&S); }), Case.Error.isEmpty() ? u"<no error>"_qs : Case.Error);
    EXPECT_EQ(S.Size() > 0, Case.Error.isEmpty());
  }
}

// A custom range beyond grid column 255 still gives every exported column its width
// record, at its column in the sheet.
TEST_F(XlsTest, ColumnWidthsOfARangeBeyondColumn255) {
  Grid.Structure = TGridExportStructure(300, 3, 1, 1);
  for (int C = 1; C < 300; ++C)
    SetData(Grid.Structure, C, 1, C, QString());
  Grid.ColWidths.assign(300, 64);
  Grid.ColWidths[281] = 128;
  TVorantisGridExportToXLS E;
  E.SetGrid(&Grid);
  E.ExportOptions()->SetExportArea(eaCustom);
  E.SetStartDataCol(280);
  E.SetFinishDataCol(289);
  const auto Columns = XlsBodies(XlsStream(E), 0x007D);
  ASSERT_EQ(Columns.size(), 11u);
  for (int I = 0; I < 11; ++I) {
    EXPECT_EQ(Le16(Columns[size_t(I)], 0), I);
    EXPECT_EQ(Le16(Columns[size_t(I)], 4), I == 2 ? 5280 : 2640) << I;
  }
}

// Data cells by their state: an empty one is a formatted blank unless empty cells show
// the format of 0; a value that is no number is blank; text set by a handler is a string.
TEST_F(XlsTest, DataCellsByTheirState) {
  Grid.Structure.GetCell(4, 4).Value = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    const char *Name;
    std::function<void(TVorantisGridExportToXLS &)> Set;
    std::pair<int, int> At; // sheet row and column
    char Kind;
    double Value;
  };
  const auto None = [](TVorantisGridExportToXLS &) {};
  const TCase Cases[] = {
      {"empty", None, {3, 2}, 'b', 0},
      {"empty, FormatNulls", [](auto &E) { E.ExportOptions()->SetFormatNulls(true); }, {3, 2}, 'n', 0},
      {"zero", None, {2, 3}, 'n', 0},
      {"zero, PrintEmptyWhenZero", [](auto &E) { E.ExportOptions()->SetPrintEmptyWhenZero(true); }, {2, 3}, 'b', 0},
      {"NaN", None, {4, 4}, 'b', 0},
      {"number", None, {4, 2}, 'n', 1000000},
      {"text from a handler",
       [](auto &E) {
         E.OnExportCell = [](TObject *, TExportCellEventArgs *A) {
           if (A->CellKind == gckData)
             A->SetText(u"brak"_qs);
         };
       },
       {4, 2}, 's', 0},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    for (const TBIFF_Version V : {BIFF8, BIFF4}) {
      TVorantisGridExportToXLS E;
      E.SetGrid(&Grid);
      E.SetBiffVersion(V);
      Case.Set(E);
      const auto Cells = XlsCells(XlsStream(E));
      ASSERT_TRUE(Cells.count(Case.At));
      const TBiffCell &Cell = Cells.at(Case.At);
      EXPECT_EQ(Cell.Kind, Case.Kind);
      EXPECT_EQ(Cell.Value, Case.Value);
      EXPECT_GT(Cell.XF, 20) << "formatted";
    }
  }
}

// Borders: BorderColor clDefault is the automatic colour 64, another colour its nearest
// palette entry; BordersWeight picks the line style.
TEST_F(XlsTest, BorderColourAndWeight) {
  struct TCase {
    TColor Color;
    TExcelBordersWeight Weight;
    uint8_t Style, Index;
  };
  const TCase Cases[] = {{clDefault, bwThin, 1, 64},
                         {clRed, bwThick, 5, 10},
                         {clNavy, bwMedium, 2, 18},
                         {clGray, bwHairline, 7, 23}};
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Style);
    TVorantisGridExportToXLS E;
    E.SetGrid(&Grid);
    E.SetBorderColor(Case.Color);
    E.ExportOptions()->SetBordersWeight(Case.Weight);
    const QByteArray Stream = XlsStream(E);
    const auto XFs = XlsBodies(Stream, 0x00E0);
    const QByteArray XF = XFs.at(XlsCells(Stream).at({2, 2}).XF);
    const uint16_t Lines = Le16(XF, 10), LeftRight = Le16(XF, 12);
    const uint32_t TopBottom = Le32(XF, 14);
    EXPECT_EQ(Lines, Case.Style * 0x1111);
    EXPECT_EQ(LeftRight & 0x7F, Case.Index);
    EXPECT_EQ(LeftRight >> 7 & 0x7F, Case.Index);
    EXPECT_EQ(TopBottom & 0x7F, Case.Index);
    EXPECT_EQ(TopBottom >> 7 & 0x7F, Case.Index);
  }
}

// The sheet name: forbidden characters become "_", at most 31 characters, an empty one
// the default; OnGetSheetName changes the BOUNDSHEET name only, and BIFF4 has none.
TEST_F(XlsTest, SheetName) {
  const std::pair<QString, QString> Names[] = {
      {u"Sprzedaż 2024"_qs, u"Sprzedaż 2024"_qs},
      {u"a[b]c:d*e?f/g\\h"_qs, u"a_b_c_d_e_f_g_h"_qs},
      {QString(40, u'x'), QString(31, u'x')},
      {QString(), u"VorantisGrid"_qs},
  };
  for (const auto &[Name, Valid] : Names)
    EXPECT_EQ(XLSSheetName(Name), Valid) << Name.toStdString();
  TVorantisGridExportToXLS E;
  EXPECT_EQ(E.SheetName(), u"VorantisGrid"_qs);
  EXPECT_FALSE(E.SheetNameStored());
  E.SetGrid(&Grid);
  E.SetSheetName(u"Arkusz"_qs);
  E.OnGetSheetName = [](TObject *, QString &Name) { Name += u" / Łódź"_qs; };
  const auto Sheets = XlsBodies(XlsStream(E), 0x0085);
  ASSERT_EQ(Sheets.size(), 1u);
  const QString Expected = u"Arkusz _ Łódź"_qs;
  EXPECT_EQ(Sheets[0].mid(6, 2), QByteArray::fromHex("0d01"));
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(Sheets[0].constData() + 8), Sheets[0].size() / 2 - 4),
            Expected);
  EXPECT_EQ(E.SheetName(), u"Arkusz"_qs);
  E.SetBiffVersion(BIFF4);
  EXPECT_TRUE(XlsBodies(XlsStream(E), 0x0085).empty());
}

// Page header and footer texts in Excel's codes.
TEST(XlsColontitle, ExcelCodes) {
  const std::pair<QString, QString> Cases[] = {
      {u"Strona &[Page] z &[Pages]"_qs, u"Strona &P z &N"_qs},
      {u"&[page]/&[PAGES] &[date] &[Time]"_qs, u"&P/&N &D &T"_qs},
      {u"R&D & Co"_qs, u"R&&D && Co"_qs},
      {u"&[Pagex] &"_qs, u"&&[Pagex] &&"_qs},
      {u"Wiersz 1\r\nWiersz 2\rWiersz 3"_qs, u"Wiersz 1\nWiersz 2\nWiersz 3"_qs},
      {QString(), QString()},
  };
  for (const auto &[Text, Expected] : Cases)
    EXPECT_EQ(XLSColontitleText(Text), Expected) << Text.toStdString();
}

// xlrd, a reader nobody here wrote, reads both versions of the fixture: the sheet name,
// values and Polish texts, blank covered cells, merged cells, fonts, fills, borders and
// number formats.
TEST_F(XlsTest, XlrdReadsBothVersions) {
  const QString Python = PythonWithModule(u"xlrd"_qs);
  if (Python.isEmpty())
    GTEST_SKIP() << "python3-xlrd is not installed (.ci/install-deps installs it)";
  QTemporaryDir Dir;
  QStringList Files;
  for (const TBIFF_Version V : {BIFF8, BIFF4}) {
    TVorantisGridExportToXLS E;
    E.SetGrid(&Grid);
    XlsRichSettings(E, V);
    Files << Dir.filePath(V == BIFF8 ? u"b8.xls"_qs : u"b4.xls"_qs);
    E.ExportToFile(Files.last());
  }
  QFile Script(ReaderScript(u"xls_cells.py"_qs));
  ASSERT_TRUE(Script.open(QIODevice::ReadOnly));
  const TPythonResult R = RunPython(Python, QString::fromUtf8(Script.readAll()), Files);
  ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
  const QStringList Lines = R.Out.trimmed().split(u'\n');
  ASSERT_EQ(Lines.size(), 2);
  struct TExpected {
    QString Sheet;
    int Biff;
    QString Encoding;
    int Automatic; // the border colour index of "automatic"
  };
  const TExpected Versions[] = {{u"VorantisGrid"_qs, 80, u"utf_16_le"_qs, 64}, {u"Sheet 1"_qs, 40, u"cp1250"_qs, 24}};
  // The grid's texts under the title row, numbers as values, covered cells blank.
  const auto Texts = FixtureTexts();
  for (int V = 0; V < 2; ++V) {
    SCOPED_TRACE(V);
    const QJsonObject O = QJsonDocument::fromJson(Lines[V].toUtf8()).object();
    EXPECT_EQ(O[u"sheet"_qs].toString(), Versions[V].Sheet);
    EXPECT_EQ(O[u"biff"_qs].toInt(), Versions[V].Biff);
    EXPECT_EQ(O[u"encoding"_qs].toString(), Versions[V].Encoding);
    EXPECT_EQ(QJsonDocument(O[u"merged"_qs].toArray()).toJson(QJsonDocument::Compact),
              QByteArray("[[0,1,0,5],[1,2,0,2],[1,2,2,4],[3,6,0,1],[6,7,0,5]]"));
    const QJsonObject Widths = O[u"widths"_qs].toObject();
    EXPECT_EQ(Widths[u"0"_qs].toInt(), 3300); // 80 pixels: 60 points × 55
    EXPECT_EQ(Widths[u"1"_qs].toInt(), 4950);
    const QJsonArray Rows = O[u"cells"_qs].toArray();
    ASSERT_EQ(Rows.size(), 7);
    EXPECT_EQ(Rows[0].toArray()[0].toArray()[1].toString(), u"Zestawienie R&D"_qs);
    EXPECT_EQ(Rows[6].toArray()[0].toArray()[0].toInt(), 6) << "the empty grid footer: a blank";
    const std::set<std::pair<int, int>> Covered = {{0, 1}, {0, 3}, {3, 0}, {4, 0}};
    for (int Row = 0; Row < 5; ++Row)
      for (int Col = 0; Col < 5; ++Col) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(Row).arg(Col).toStdString());
        const QJsonArray C = Rows[Row + 1].toArray()[Col].toArray();
        const bool IsData = Row >= 2 && Col >= 2;
        if (Covered.count({Row, Col}) || (Row == 3 && Col == 2)) {
          EXPECT_EQ(C[0].toInt(), 6) << "blank";
        } else if (IsData) {
          EXPECT_EQ(C[0].toInt(), 2) << "number";
          EXPECT_EQ(C[1].toDouble(), Grid.Structure.GetCell(Col, Row).Value);
        } else {
          EXPECT_EQ(C[0].toInt(), 1) << "text";
          EXPECT_EQ(C[1].toString(), Texts[Row][Col]);
        }
        const bool Label = Row >= 2 ? Col < 2 : Col >= 2; // the label font and colour
        EXPECT_EQ(C[2].toString(), u"DejaVu Sans"_qs);
        EXPECT_EQ(C[3].toInt(), Label ? 700 : 400);
        EXPECT_EQ(C[5].toInt(), 1) << "solid fill";
        EXPECT_EQ(C[6].toInt(), Label ? 13 : 9) << "yellow or white";
        EXPECT_EQ(QJsonDocument(C[7].toArray()).toJson(QJsonDocument::Compact), QByteArray("[1,1,1,1]"));
        EXPECT_EQ(C[8].toArray()[0].toInt(), Versions[V].Automatic);
        const QString Format = IsData ? Grid.Structure.GetCell(Col, Row).FormatString : QString();
        EXPECT_EQ(C[9].toString(), Format.isEmpty() ? u"General"_qs : Format);
      }
  }
}
