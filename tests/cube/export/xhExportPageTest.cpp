/*
 * Checks paper lookups, the page model's properties and change notifications, and the conversion
 * of lengths between units. Each test builds its own objects, so no state passes from one to
 * another and their order is free. Within a test the order of calls matters: many expectations
 * depend on what was set, assigned or counted just before. Several use IsStoredProperty to tell a
 * value set explicitly from one that still follows its default.
 */
#include "cube/export/xhExport.h"
#include "cube/export/xhOptions.h"
#include "cube/export/xhPrnInfo.h"
#include "platform/classes/PublishedProperty.h"

TEST(PaperTable, LookupsByCodeAndSize) {
  TxhPrinterInfo Info;
  EXPECT_EQ(TxhPrinterInfo::PaperCount(), 66);
  struct {
    int Code;
    double Width, Height;
  } const Sizes[] = {{1, 215.9, 279.4}, {5, 215.9, 355.6}, {8, 297, 420},   {9, 210, 297},
                     {11, 148, 210},    {50, 235.5, 304.8}, {66, 420, 594}, {68, 322, 445}};
  for (const auto &S : Sizes) {
    SCOPED_TRACE(S.Code);
    double W = 0, H = 0;
    ASSERT_TRUE(Info.PaperSize(S.Code, W, H));
    EXPECT_DOUBLE_EQ(W, S.Width);
    EXPECT_DOUBLE_EQ(H, S.Height);
  }
  // The -1 carries through the whole loop, so a failed lookup that wrote a width would show.
  double W = -1, H = -1;
  for (const int Missing : {0, 48, 49, 69, 256}) {
    EXPECT_FALSE(Info.PaperSize(Missing, W, H)) << Missing;
    EXPECT_EQ(W, -1);
  }
  // A size need not match exactly (210.04 finds 210), but width and height are not swapped: 297 x
  // 210 gives 256, the code for no match. Finding by size does not undo finding by code: 322 x 445
  // is the size of code 68, yet 63 comes back.
  struct {
    double Width, Height;
    int Code;
  } const Finds[] = {{210, 297, 9}, {210.04, 297, 9}, {200, 300, 256}, {297, 210, 256}, {215.9, 279.4, 1}, {322, 445, 63}};
  for (const auto &F : Finds)
    EXPECT_EQ(Info.FindPaper(F.Width, F.Height), F.Code) << F.Width << " x " << F.Height;
}

// Visible is implicit (there is text) until set to something else.
TEST(PageModel, ColontitleVisibility) {
  struct {
    const char *Name;
    const char *Text;
    int SetVisible; // -1 none, 0 False, 1 True
    const char *NewText;
    bool Visible, Stored;
  } const Cases[] = {
      {"no text", "", -1, "", false, false},
      {"text", "a", -1, "a", true, false},
      {"hidden stays hidden", "a", 0, "b", false, true},
      {"True on text stays implicit", "a", 1, "", false, false},
      {"shown without text", "", 1, "", true, true},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TxhColontitle T;
    int Changes = 0;
    T.SetTextString(QString::fromUtf8(C.Text));
    T.OnChange = [&](TObject *) { ++Changes; };
    if (C.SetVisible >= 0)
      T.SetVisible(C.SetVisible == 1);
    // The second text comes after SetVisible to show whether visibility still follows the text.
    // Setting True on "a" equals the implicit value, so clearing the text hides it again; False on
    // "a" differs and stays.
    T.SetTextString(QString::fromUtf8(C.NewText));
    EXPECT_EQ(T.Visible(), C.Visible);
    EXPECT_EQ(IsStoredProperty(&T, "Visible"), C.Stored);
  }
}

// Changes reach the callback outside update brackets only, once per bracket; the page
// hears its parts.
TEST(PageModel, ChangeCountsInAndOutOfBrackets) {
  TxhPage Page;
  int Changes = 0;
  Page.OnChange = [&](TObject *) { ++Changes; };
  Page.Margins()->SetLeft(20); // the current value
  EXPECT_EQ(Changes, 0);
  Page.Margins()->SetLeft(15);
  Page.Header()->SetMargin(5);
  Page.Footer()->Font()->SetSize(14);
  Page.SetOrientation(poLandscape);
  // One each for the left margin, the header's margin, the footer's font size and the orientation;
  // the font's change passes through the footer to the page.
  EXPECT_EQ(Changes, 4);
  TxhPageMargins Other;
  Other.SetTop(1);
  Other.SetBottom(2);
  Changes = 0;
  Page.Margins()->Assign(&Other); // Left, Right, Top, Bottom: one change at the end
  EXPECT_EQ(Changes, 1);
  Page.BeginUpdate();
  Page.SetWidth(100);
  Page.SetHeight(100);
  EXPECT_EQ(Changes, 1);
  Page.EndUpdate();
  EXPECT_EQ(Changes, 2);
  // Only the footer's font was touched; the header changed its margin alone.
  EXPECT_TRUE(IsStoredProperty(Page.Footer(), "Font"));
  EXPECT_FALSE(IsStoredProperty(Page.Header(), "Font"));
}

TEST(PageModel, AssignRules) {
  TxhColontitle Source, Target;
  Source.SetTextString(u"a\r\nb"_qs);
  Source.SetMargin(3);
  Target.Font()->SetName(u"Courier"_qs);
  Target.Assign(&Source);
  EXPECT_EQ(Target.GetText(), u"a\r\nb");
  EXPECT_EQ(Target.Margin(), 3);
  // A font is copied only once the source's own has been changed, so Courier survives here and
  // gives way to Times below.
  EXPECT_EQ(Target.Font()->Name(), u"Courier"); // the source's font was never changed
  EXPECT_FALSE(Target.VisibleSet());
  Source.SetVisible(false);
  Source.Font()->SetName(u"Times"_qs);
  Target.Assign(&Source);
  EXPECT_FALSE(Target.Visible());
  EXPECT_EQ(Target.Font()->Name(), u"Times");

  TExportOptions From, To;
  From.SetDecimalSeparator(u"."_qs);
  From.SetMergeCells(false);
  From.SetCharacterSet(csUTF_8);
  From.LabelFont()->SetSize(20);
  To.DataFont()->SetSize(9);
  To.SetDecimalSeparator(u";"_qs);
  To.Assign(&From);
  // The decimal separator is left out of Assign: the target keeps ";" although the source set ".".
  EXPECT_EQ(To.DecimalSeparator(), u";");
  EXPECT_FALSE(To.MergeCells());
  EXPECT_EQ(To.CharacterSet(), csUTF_8);
  EXPECT_EQ(To.LabelFont()->Size(), 20);
  EXPECT_EQ(To.DataFont()->Size(), 9);
  EXPECT_TRUE(IsStoredProperty(&To, "LabelFont"));
  EXPECT_FALSE(IsStoredProperty(&To, "CaptionFont"));
  EXPECT_FALSE(IsStoredProperty(&To, "DataColor"));
  To.SetDataColor(clRed);
  EXPECT_TRUE(IsStoredProperty(&To, "DataColor"));
  EXPECT_EQ(To.BordersWeightValue(), 2);
}

TEST(PageModel, PrintableRectInBothOrientations) {
  TxhPage Page;
  Page.Margins()->SetLeft(10);
  Page.Margins()->SetTop(11);
  Page.Margins()->SetRight(12);
  Page.Margins()->SetBottom(13);
  TxhRect R = Page.PrintableRect();
  // Right and bottom are positions, not margins: 210 - 12 = 198 and 297 - 13 = 284. Landscape
  // swaps the page's sides but each margin keeps its edge, giving 297 - 12 = 285 and 210 - 13 =
  // 197.
  EXPECT_EQ((std::array{R.Left, R.Top, R.Right, R.Bottom}), (std::array{10.0, 11.0, 198.0, 284.0}));
  Page.SetOrientation(poLandscape);
  R = Page.PrintableRect();
  EXPECT_EQ((std::array{R.Left, R.Top, R.Right, R.Bottom}), (std::array{10.0, 11.0, 285.0, 197.0}));
}

TEST(PageModel, MacrosIgnoreCase) {
  TxhMacros M;
  M.SetMacro(u"&[Page]"_qs, u"1"_qs);
  M.SetMacro(u"&[PAGE]"_qs, u"2"_qs);
  M.SetMacro(u"&[Date]"_qs, u"d"_qs);
  // The second spelling of the page macro replaced the first one's value instead of adding an
  // entry.
  EXPECT_EQ(M.Count(), 2);
  EXPECT_EQ(M.GetValue(M.IndexOf(u"&[page]"_qs)), u"2");
  EXPECT_EQ(M.IndexOf(u"&[Time]"_qs), -1);
}

// A change of units converts every length, rounded to two decimals; a known paper takes
// its size from the table, a user's size (or an unknown code) converts what it has.
TEST(PageModel, UnitConversions) {
  // For example 210 / 25.4 = 8.2677, kept as 8.27, and 210 / 25.4 * 72 = 595.28 dots.
  struct {
    const char *Name;
    int PaperCode;
    TMeasureUnits To;
    double Width, Height, Margin;
  } const Cases[] = {
      {"A4 in inches", 9, muInch, 8.27, 11.69, 0.79},
      {"A4 in dots", 9, muDot, 595.28, 841.89, 56.69},
      {"user size in inches", 256, muInch, 3.94, 7.87, 0.79},
      {"unknown code in inches", 300, muInch, 3.94, 7.87, 0.79},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TVorantisGridExport E;
    E.Page()->SetPaperCode(C.PaperCode);
    if (C.PaperCode != 9) {
      E.Page()->SetWidth(100);
      E.Page()->SetHeight(200);
    }
    E.GridHeader()->SetMargin(20);
    int Changes = 0;
    E.Page()->OnChange = [&](TObject *) { ++Changes; };
    E.SetUnits(C.To);
    EXPECT_EQ(E.Page()->Width(), C.Width);
    EXPECT_EQ(E.Page()->Height(), C.Height);
    EXPECT_EQ(E.Page()->Margins()->Bottom(), C.Margin);
    EXPECT_EQ(E.GridHeader()->Margin(), C.Margin);
    EXPECT_EQ(Changes, 0);
    // Rounding loses a little on the way back: 0.79 inches is 20.066 mm, hence the wide tolerance.
    // The twips below never pass through a stored length, so they must agree almost exactly.
    EXPECT_NEAR(E.UnitsToMM(E.Page()->Margins()->Left()), 20, 0.15);
    EXPECT_NEAR(E.UnitsToTwips(E.InchToUnits(1)), 1440, 1e-9);
  }
}

// Loading a page of a known size gives it that paper's code; another size is the user's.
TEST(PageModel, LoadedPageFindsItsPaper) {
  // Two decimals of an inch are too coarse for a match: 8.27 is 210.058 mm and 11.69 is 296.926
  // mm, so A4 in inches stays 256. In dots 595.28 is 210.002 mm and finds code 9.
  struct {
    TMeasureUnits Units;
    double Width, Height;
    int Code;
  } const Cases[] = {{muInch, 8.27, 11.69, 256}, {muMM, 297, 420, 8}, {muDot, 595.28, 841.89, 9}, {muMM, 100, 100, 256}};
  for (const auto &C : Cases) {
    TVorantisGridExport E;
    // Units come before the sizes, because a later change of units would convert them.
    E.SetUnits(C.Units);
    E.BeginLoading();
    E.Page()->SetWidth(C.Width);
    E.Page()->SetHeight(C.Height);
    E.EndLoading();
    EXPECT_EQ(E.Page()->PaperCode(), C.Code) << C.Width << " x " << C.Height;
  }
}
