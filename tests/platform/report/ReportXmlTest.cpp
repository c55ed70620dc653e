// The template and style files: round trips of every property, fonts by their stored
// names, styles applied by name, damaged files refused naming the file with nothing
// changed, and seeded damage that must neither crash nor change anything.

#include "ReportTestSupport.h"

#include "ErrorOf.h"
#include "HostileXml.h"
#include "MutateText.h"
#include "SpecialFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace ReportTest;

namespace {

// Writes report templates and style sheets as XML, reads them back and compares the result with
// the source, then feeds the readers damaged input. SectionStyles and Decorate supply contents
// that differ from the defaults, so a property dropped on the way is noticed. The tests of damage
// share one pattern: fill an object, keep its saved text or a copy, load the bad input, and
// require both an error and an unchanged object. Loading from a file puts the kind of file and its
// path before the reason, while loading from text gives the position and reason alone.
TReportStyles SectionStyles(const QString &Name) {
  TReportStyles S;
  S.Name = Name;
  TReportStyle &H = S.Add(QStringLiteral("Header"));
  H.Font.SetName(QStringLiteral("Sylfaen"));
  H.Font.SetHeight(-9);
  H.Font.SetStyle(fsBold);
  // The three styles differ in font, colour and frame, so one style read in place of another is
  // noticed.
  H.Color = 0x9DFFFF;
  H.Frame = {ftAll, 0.2, clBlack};
  TReportStyle &B = S.Add(QStringLiteral("Body"));
  B.Font.SetName(QStringLiteral("Times New Roman"));
  B.Font.SetHeight(-8);
  B.Font.SetColor(0x123456);
  B.Frame = {ftLeft | ftRight, 1, 0x00FF00};
  // Summary keeps the default font and frame and sets only the value that stands for no colour.
  S.Add(QStringLiteral("Summary")).Color = clReportNone;
  return S;
}

// A report touching every property the template keeps.
void Decorate(TTableReport &T) {
  T.Report.VersionMajor = 6;
  T.Report.VersionBuild = 17;
  T.Report.Page.PaperSize = 11;
  // Width and height are given as they lie in landscape, 210 by 148, and Orientation is assigned
  // as a plain field; SetOrientation is not involved.
  T.Report.Page.PaperWidth = 210;
  T.Report.Page.PaperHeight = 148;
  T.Report.Page.Orientation = poLandscape;
  T.Report.Page.LeftMargin = 12.5;
  // Zero is a real margin and has to survive the file rather than come back as the default; GapY
  // below does the same for memos.
  T.Report.Page.BottomMargin = 0;
  TReportBand *GH = T.Report.AddBand(TBandKind::GroupHeader, QStringLiteral("GroupHeader1"));
  GH->Condition = QStringLiteral("ds.\"COUNTRY\"");
  GH->StartNewPage = true;
  GH->Visible = false;
  T.Master->Stretched = true;
  TMemoView *M = T.Master->FindMemo(QStringLiteral("DName"));
  // A line break, markup characters, quotes, Polish letters and "]]>", the end mark of a CDATA
  // section, all have to be escaped on writing and restored on reading.
  M->Text = QStringLiteral("Wiersz 1\nWiersz 2 <&> \"cudzysłów\" ]]> [LINE#]");
  M->Font.SetName(QStringLiteral("Sylfaen"));
  M->Font.SetHeight(-9);
  M->Font.SetStyle(fsItalic | fsUnderline);
  M->Color = 0x00FFFF;
  M->Frame = {ftTop | ftBottom, 0.5, 0xFF0000};
  M->HAlign = THAlign::Center;
  M->VAlign = TVAlign::Bottom;
  M->StretchMode = TStretchMode::MaxHeight;
  M->AutoWidth = true;
  M->GapX = 4;
  M->GapY = 0;
  M->Visible = false;
  M->DisplayFormat = {TFormatKind::Numeric, QStringLiteral("#,##0.00")};
  // The name is set before the report has any styles, so it is only remembered; SetStyles on the
  // next line then applies the style to the memo.
  T.Header->FindMemo(QStringLiteral("HName"))->SetStyle(QStringLiteral("Header"));
  T.Report.SetStyles(SectionStyles(QStringLiteral("Standardowy")));
}

TEST(ReportXml, TemplateRoundTripKeepsEveryProperty) {
  TTableReport T(MakeRows(2));
  Decorate(T);
  const QString Text = T.Report.SaveToText();
  TReport Back;
  Back.LoadFromText(Text);
  // Equal texts alone are not enough: a property missing from both writing and reading would go
  // unnoticed. The checks that follow therefore compare the properties themselves.
  EXPECT_EQ(Back.SaveToText(), Text);
  EXPECT_EQ(Back.VersionMajor, 6);
  EXPECT_EQ(Back.VersionBuild, 17);
  EXPECT_EQ(Back.Page, T.Report.Page);
  EXPECT_EQ(Back.Styles(), T.Report.Styles());
  // The lower-case name shows that bands are found without regard to case.
  const TReportBand *GH = Back.FindBand(QStringLiteral("groupheader1"));
  ASSERT_TRUE(GH);
  EXPECT_EQ(GH->Condition, QStringLiteral("ds.\"COUNTRY\""));
  EXPECT_TRUE(GH->StartNewPage);
  EXPECT_FALSE(GH->Visible);
  // A template holds no data set, only its name, and Back has none attached, so the name is what
  // must come through.
  EXPECT_EQ(Back.FindBand(QStringLiteral("MasterData1"))->DataSetName, QStringLiteral("ds"));
  const TMemoView *A = T.Report.FindMemo(QStringLiteral("DName")), *B = Back.FindMemo(QStringLiteral("DName"));
  ASSERT_TRUE(B);
  EXPECT_EQ(B->Text, A->Text);
  EXPECT_EQ(B->Font.Name(), QStringLiteral("Sylfaen")); // kept as stored, whatever the system has
  EXPECT_TRUE(B->Font.SameAs(A->Font));
  EXPECT_EQ(B->Color, A->Color);
  EXPECT_EQ(B->Frame, A->Frame);
  EXPECT_EQ(B->HAlign, THAlign::Center);
  EXPECT_EQ(B->VAlign, TVAlign::Bottom);
  EXPECT_EQ(B->StretchMode, TStretchMode::MaxHeight);
  EXPECT_TRUE(B->AutoWidth);
  EXPECT_FALSE(B->Visible);
  EXPECT_EQ(B->GapX, 4);
  EXPECT_EQ(B->GapY, 0);
  EXPECT_EQ(B->DisplayFormat, A->DisplayFormat);
  // The memo keeps the name of its style besides the font and colours that the style gave it.
  EXPECT_EQ(Back.FindMemo(QStringLiteral("HName"))->Style(), QStringLiteral("Header"));
}

TEST(ReportXml, StylesApplyByNameAndTheSheetRoundTrips) {
  TTableReport T(MakeRows(1));
  TMemoView *M = T.Header->FindMemo(QStringLiteral("HName"));
  M->SetStyle(QStringLiteral("header")); // no such style yet: only remembered
  // An unknown style leaves the memo's look as it was.
  EXPECT_EQ(M->Font.Name(), TFont().Name());
  T.Report.SetStyles(SectionStyles(QStringLiteral("A")));
  // SetStyles goes back to the memo that named its style earlier, and "header" matches the style
  // "Header".
  EXPECT_EQ(M->Font.Name(), QStringLiteral("Sylfaen"));
  EXPECT_EQ(M->Color, TColor(0x9DFFFF));
  EXPECT_EQ(M->Frame, (TReportFrame{ftAll, 0.2, clBlack}));
  // Here the report already has its styles, so the look changes at once.
  T.Master->FindMemo(QStringLiteral("DName"))->SetStyle(QStringLiteral("Body"));
  EXPECT_EQ(T.Master->FindMemo(QStringLiteral("DName"))->Font.Color(), TColor(0x123456));

  TStyleSheet Sheet;
  for (const char *Name : {"Standardowy Quistra", "Szary", "Zielony", "Niebieski", "Prosty", "Bez ramek", "Duży"})
    Sheet.Sets.push_back(SectionStyles(QString::fromUtf8(Name)));
  // The sets otherwise differ only in name; one changed font shows whether the contents stay with
  // the right set.
  Sheet.Sets[3].Items[0].Font.SetName(QStringLiteral("Tahoma"));
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("DBReportStyles.XML"));
  Sheet.SaveToFile(File);
  TStyleSheet Back;
  Back.LoadFromFile(File);
  EXPECT_EQ(Back, Sheet);
  // Found without regard to case, also for the Polish letter, and at its place in the order of
  // saving. A name that is absent gives -1.
  EXPECT_EQ(Back.IndexOf(QStringLiteral("duży")), 6);
  EXPECT_EQ(Back.IndexOf(QStringLiteral("Inny")), -1);
}

TEST(ReportXml, DamagedFilesRaiseNamingTheFileAndChangeNothing) {
  QTemporaryDir Dir;
  // The position is where the reader stands when it finds the fault, for a bad attribute the end
  // of its tag: "<report>" has 8 characters and <page width="-3"/> has 18, hence column 26. Broken
  // XML gives the parser's own message; well-formed XML with a wrong value names the attribute.
  struct TCase {
    const char *Text;
    const char *Why;
  } const Cases[] = {
      {"<report><page><band kind=\"masterData\"><memo>x</band></page></report>", "line 1, column 52: Opening and ending tag mismatch."},
      {"<report><page width=\"-3\"/></report>", "line 1, column 26: the attribute \"width\" is not a number from 1 to 5000"},
      {"<report><page><band kind=\"sideways\"/></page></report>", "line 1, column 37: the attribute \"kind\" has an unknown value \"sideways\""},
      {"<report/>", "line 1, column 9: no page"},
      {"<report><page/><page/></report>", "line 1, column 22: a second page"},
      {"<report><page><band><memo frame=\"left middle\"/></band></page></report>", "line 1, column 47: the attribute \"frame\" has an unknown word \"middle\""},
      {"<report><page><band><memo size=\"100000\"/></band></page></report>", "line 1, column 41: the attribute \"size\" is not a number from 0.5 to 1000"},
      {"", "line 1, column 0: Premature end of document."},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    const QString File = Dir.filePath(QStringLiteral("DBReport_.fr3"));
    QFile F(File);
    // The same path is written for each case, so what the case before left there has to be cut
    // off.
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(C.Text);
    // Closed before loading, so that the buffered text is in the file by then.
    F.close();
    TTableReport T(MakeRows(1));
    // The saved text serves as a snapshot of the whole report.
    const QString Before = T.Report.SaveToText();
    EXPECT_EQ(ErrorOf([&] { T.Report.LoadFromFile(File); }),
              QStringLiteral("The report template \"%1\" is damaged: %2").arg(File, QString::fromUtf8(C.Why)));
    EXPECT_EQ(T.Report.SaveToText(), Before);
    // A refused load must not take over the file's name either, or the report would seem to come
    // from that file.
    EXPECT_TRUE(T.Report.FileName().isEmpty());
  }
  TReport R;
  const QString Missing = Dir.filePath(QStringLiteral("brak.fr3"));
  // A file that cannot be opened is reported as such, not as damaged; only the start of the
  // message is compared.
  EXPECT_TRUE(ErrorOf([&] { R.LoadFromFile(Missing); }).startsWith(QStringLiteral("Cannot open file \"%1\"").arg(Missing)));
  TStyleSheet Sheet;
  // Loaded from text there is no file to name, so the message begins with the position.
  EXPECT_EQ(ErrorOf([&] { Sheet.LoadFromText(QStringLiteral("<styleSheet><styleSet><style color=\"red\"/></styleSet></styleSheet>")); }),
            QStringLiteral("line 1, column 42: the attribute \"color\" is not a colour \"#rrggbb\", \"0x800000nn\" or \"none\""));
}

// The one XML reading path's limits hold for templates and style sheets: an entity used
// over and over (a 297 KB template took 768 MB) or an external one is refused, naming
// the file, and nothing changes.
TEST(ReportXml, HostileEntitiesAreRefusedNamingTheFile) {
  QTemporaryDir Dir;
  // The template's entity lands in the text of a memo and the style sheet's in an attribute value,
  // so both places where a value is read are covered.
  const QString Memo = u"<report><page><band kind=\"masterData\"><memo name=\"M\">"_qs;
  const QString MemoEnd = u"</memo></band></page></report>"_qs;
  const QString Style = u"<styleSheet><styleSet name=\""_qs, StyleEnd = u"\"/></styleSheet>"_qs;
  const struct {
    const char *Name;
    bool Template;
    QString Text;
    const char *Why;
  } Cases[] = {
      {"template, entity used 10,000 times", true, HostileXml::RepeatedEntity(u"report"_qs, Memo, MemoEnd, 10000),
       "its entities expand the text beyond"},
      {"template, external entity", true, HostileXml::ExternalEntity(u"report"_qs, Memo, MemoEnd),
       "the external entity \"x\" is not read"},
      {"style sheet, entity used 10,000 times", false, HostileXml::RepeatedEntity(u"styleSheet"_qs, Style, StyleEnd, 10000),
       "its entities expand the text beyond"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString File = Dir.filePath(QStringLiteral("hostile.xml"));
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(C.Text.toUtf8());
    F.close();
    TTableReport T(MakeRows(1));
    const QString Before = T.Report.SaveToText();
    TStyleSheet Sheet;
    // The sheet has one set to begin with, so that a refused load which emptied it would be
    // noticed.
    Sheet.Sets.push_back(SectionStyles(u"Zestaw"_qs));
    const TStyleSheet SheetBefore = Sheet;
    // One expression serves both kinds of file, and only the object the case is about is loaded.
    const QString Error = ErrorOf([&] { C.Template ? T.Report.LoadFromFile(File) : Sheet.LoadFromFile(File); });
    // The prefix and the reason are checked separately, which leaves the exact line and column
    // open.
    EXPECT_TRUE(Error.startsWith(QStringLiteral("The %1 \"%2\" is damaged: line ")
                                     .arg(C.Template ? u"report template"_qs : u"style file"_qs, File)))
        << Error.left(300).toStdString();
    EXPECT_TRUE(Error.contains(QString::fromUtf8(C.Why))) << Error.left(300).toStdString();
    EXPECT_EQ(T.Report.SaveToText(), Before);
    EXPECT_EQ(Sheet, SheetBefore);
  }
}

TEST(ReportXml, SpecialFilesAreRefusedAtOnce) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("DBReport_.fr3"));
  // Both readers get a new object for each call, so nothing carries over from one attempt to the
  // next.
  EXPECT_EQ(SpecialFiles::CheckRefused([](const QString &Path) { TReport().LoadFromFile(Path); }, File), QString());
  EXPECT_EQ(SpecialFiles::CheckRefused([](const QString &Path) { TStyleSheet().LoadFromFile(Path); }, File), QString());
}

// Seeded damage of valid files: each either reads or raises; a refused text changes nothing.
TEST(ReportXmlFuzz, DamagedTemplatesAndStyleSheetsNeverCrashNorChangeAnything) {
  // Pieces that are valid in the wrong place, values out of range, a reference to the character
  // zero, a repeated word and an entity declaration with its use. They reach checks that random
  // changes of single characters would seldom reach.
  static const char *const Inserts[] = {"<band kind=\"masterData\">", "<memo name=\"M\">", "</memo>", "\"", "&amp;", "&#0;",
                                        "size=\"999999\"", "width=\"1e308\"", "]]>", "<!DOCTYPE r [<!ENTITY a \"aaaaaaaa\">]>",
                                        "&a;", "<styleSet name=\"x\">", "frame=\"left left\"", "version=\"1.2\""};
  TTableReport T(MakeRows(2));
  Decorate(T);
  const QString Template = T.Report.SaveToText();
  TStyleSheet Sheet;
  for (int I = 0; I < 7; ++I)
    Sheet.Sets.push_back(SectionStyles(QStringLiteral("Zestaw %1").arg(I)));
  const QString Styles = Sheet.SaveToText();
  // A constant seed gives the same sequence on each run, so a failing round can be repeated.
  std::mt19937 Rng(47);
  int Refused = 0;
  for (int Round = 0; Round < 400; ++Round) {
    const QString Damaged = MutateText(Template, Rng, Inserts, QStringLiteral("<band>"), 2000);
    TReport R;
    // Loaded with the valid template first: only an object with contents can show that a refused
    // text left it alone.
    R.LoadFromText(Template);
    try {
      R.LoadFromText(Damaged);
      // A text that is accepted must also give a report that can be written again.
      R.SaveToText();
    } catch (const Exception &) {
      ++Refused;
      // Loading and saving the template gives the same text, so any difference here comes from the
      // refused load. The damaged text is printed to allow a repeat by hand.
      EXPECT_EQ(R.SaveToText(), Template) << Damaged.toStdString();
    }
    const QString DamagedStyles = MutateText(Styles, Rng, Inserts, QStringLiteral("<style/>"), 2000);
    // Each round works on a new copy, so a damaged sheet that was accepted does not affect the
    // next round.
    TStyleSheet S = Sheet;
    try {
      S.LoadFromText(DamagedStyles);
    } catch (const Exception &) {
      ++Refused;
      EXPECT_EQ(S, Sheet);
    }
  }
  // 400 rounds make 800 loads. Requiring more than 200 refusals keeps the test from passing when
  // the damage is too mild to reach the error paths.
  EXPECT_GT(Refused, 200);
}

} // namespace
