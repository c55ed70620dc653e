/*
 * Checks how listed component properties are turned into ini text and read back. The StoredItems
 * tests cover the helpers that build, split and update "Component.Property" items. The
 * PropsStorage tests go through TStoredForm, whose Stored component writes the grid's listed
 * properties with GetStoredText and applies a text with SetStoredText. Simple values land in the
 * main section under keys starting with Grid1_, while string lists and collection items get
 * sections of their own. LayoutOfEveryKind compares the whole text, so a change of key name, order
 * or number format shows up there.
 */
#include "StoredTestClasses.h"

#include "framework/core/JPropsStorage.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

namespace {

// A form named Form1 with a grid of every kind and a stored component listing
// the grid's properties.
struct TStoredForm {
  // Owner of the three components below; they are created with it as their owner and the struct
  // never deletes them itself.
  TComponent Form;
  TTextAll *Grid;
  TListedStored *Stored;
  TComponent *DataSource;

  explicit TStoredForm(QStringList Props) {
    Form.SetName(QStringLiteral("Form1"));
    Grid = new TTextAll(&Form);
    Grid->SetName(QStringLiteral("Grid1"));
    DataSource = new TComponent(&Form);
    DataSource->SetName(QStringLiteral("DataSource1"));
    Stored = new TListedStored(&Form);
    Stored->Target = Grid;
    Stored->PropNames = std::move(Props);
  }
  QString Text() { return Stored->GetStoredText(); }
  // Parses a freshly written text, so it shows the properties as they are at the call. The default
  // "<missing>" tells an absent key from one with an empty value.
  QString Value(const QString &Key, const QString &Section = TCustomStoreProps::MainSection) {
    TMemIniFile Ini;
    Ini.SetText(Text());
    return Ini.ReadString(Section, Key, QStringLiteral("<missing>"));
  }
};

// Ends each line with CRLF, the last one too, so an empty string in the list gives the blank line
// that closes a section in written texts.
QString IniText(std::initializer_list<const char *> Lines) {
  QString R;
  for (const char *L : Lines)
    R += QString::fromUtf8(L) + QLatin1String("\r\n");
  return R;
}

} // namespace

TEST(StoredItems, CreateParseReplace) {
  EXPECT_EQ(CreateStoredItem(QStringLiteral("Grid1"), QStringLiteral("Tag")), "Grid1.Tag");
  // Without a component name there is no item: the result is empty, not ".Tag".
  EXPECT_EQ(CreateStoredItem(QString(), QStringLiteral("Tag")), QString());
  QString C, P;
  // Blanks around both parts go and the split is at the first dot, so the nested path Font.Size
  // stays in one piece.
  EXPECT_TRUE(ParseStoredItem(QStringLiteral(" Grid1 . Font.Size "), C, P));
  EXPECT_EQ(C, "Grid1");
  EXPECT_EQ(P, "Font.Size");
  // "Grid1. " fails because its property part is empty once the blank is trimmed.
  for (const char *Bad : {"", "Grid1", ".Tag", "Grid1. "})
    EXPECT_FALSE(ParseStoredItem(QString::fromLatin1(Bad), C, P)) << Bad;
  EXPECT_EQ(ReplaceComponentName(QStringLiteral("Grid1.Tag"), QStringLiteral("Grid2")), "Grid2.Tag");
  EXPECT_EQ(ReplaceComponentName(QStringLiteral("Grid1"), QStringLiteral("Grid2")), QString());
}

TEST(StoredItems, UpdateStoredList) {
  TComponent Form;
  auto *Grid = new TComponent(&Form);
  Grid->SetName(QStringLiteral("Grid1"));
  TStringList List;
  // With the last argument false the objects lead: an item takes the current name of its object,
  // so Old.Tag becomes Grid1.Tag. The item without an object and the one without a dot are
  // removed, which leaves 1 of 3.
  List.AddObject(QStringLiteral("Old.Tag"), Grid);
  List.AddObject(QStringLiteral("Old.Name"), nullptr);
  List.AddObject(QStringLiteral("broken"), Grid);
  UpdateStoredList(&Form, List, false);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Strings(0), "Grid1.Tag");

  // With true the names lead: Grid1 is found on the form and attached as the item's object, and
  // the item of the unknown component Missing is removed.
  TStringList FromForm;
  FromForm.Add(QStringLiteral("Grid1.Tag"));
  FromForm.Add(QStringLiteral("Missing.Tag"));
  UpdateStoredList(&Form, FromForm, true);
  ASSERT_EQ(FromForm.Count(), 1);
  EXPECT_EQ(FromForm.Objects(0), Grid);
}

TEST(PropsStorage, LayoutOfEveryKind) {
  // Polish settings have a decimal comma, yet the text expected below has 0.1 and 1.5: stored
  // numbers use the point.
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  // The keys of the main section follow this order. Value, still an empty variant, and
  // NoSuchProperty write nothing, and Lines appears only as a section.
  TStoredForm F({"Tag", "Font", "Ratio", "Scale", "Price", "Stamp", "Options", "Caption", "Value", "Lines", "Columns",
                 "Link", "Outside", "Align", "Separator", "Big", "Enabled", "NoSuchProperty"});
  F.Grid->SetTag(5);
  F.Grid->Font.Color = 0xFF;
  F.Grid->Font.Style = TTextFont::fsBold | TTextFont::fsUnderline;
  // Must be written as 0.1, not with the extra digits that show when this float is widened to
  // double.
  F.Grid->Ratio = 0.1f;
  F.Grid->Scale = 1.5;
  // The scaled value counts ten-thousandths, so 12345 is 1.2345.
  F.Grid->Price = Currency::FromScaled(12345);
  F.Grid->Stamp = 45000.5;
  F.Grid->Options = TTextAll::opFirst | TTextAll::opSecond;
  // Loses its outer blanks in the text, while the list line " one " below keeps them in Item0.
  F.Grid->Caption = QStringLiteral("  spaced\t");
  F.Grid->Lines = {QStringLiteral(" one "), QString()};
  auto *C0 = static_cast<TTextColumn *>(F.Grid->Columns.Add());
  C0->Title = QStringLiteral("A");
  static_cast<TTextCell *>(C0->Cells.Add())->Text = QStringLiteral("c");
  F.Grid->Link = F.DataSource;
  // A second owner. References are written as owner name, dot, component name, so Query gives
  // Module1.Query1 and DataSource gives Form1.DataSource1.
  TComponent Module;
  Module.SetName(QStringLiteral("Module1"));
  auto *Query = new TComponent(&Module);
  Query->SetName(QStringLiteral("Query1"));
  F.Grid->Outside = Query;
  // 2 to the power of 40 needs more than 32 bits, so a cut to int would show.
  F.Grid->Big = int64_t(1) << 40;
  // The count of a collection stands beside the simple values, as Grid1_Columns.Count, while a
  // string list keeps Count in its own section. A nested collection repeats the scheme one level
  // down: Item0_Cells.Count is in the section of the columns, and the cells are in a section whose
  // name is extended by Item0_Cells.
  EXPECT_EQ(F.Text(), IniText({"[StoredSection]",
                               "Grid1_Tag=5",
                               "Grid1_FontColor=255",
                               "Grid1_FontName=",
                               "Grid1_FontSize=8",
                               "Grid1_FontStyle=[fsBold,fsUnderline]",
                               "Grid1_Ratio=0.1",
                               "Grid1_Scale=1.5",
                               "Grid1_Price=1.2345",
                               "Grid1_Stamp=45000.5",
                               "Grid1_Options=[opFirst,opSecond]",
                               "Grid1_Caption=spaced",
                               "Grid1_Columns.Count=1",
                               "Grid1_Link=Form1.DataSource1",
                               "Grid1_Outside=Module1.Query1",
                               "Grid1_Align=alNone",
                               "Grid1_Separator=,",
                               "Grid1_Big=1099511627776",
                               "Grid1_Enabled=True",
                               "",
                               "[StoredSection.Grid1_Lines]",
                               "Count=2",
                               "Item0= one ",
                               "Item1=",
                               "",
                               "[StoredSection.Grid1_Columns]",
                               "Item0_Cells.Count=1",
                               "Item0_FontColor=0",
                               "Item0_FontName=",
                               "Item0_FontSize=8",
                               "Item0_FontStyle=[]",
                               "Item0_Title=A",
                               "Item0_Width=0",
                               "",
                               "[StoredSection.Grid1_Columns.Item0_Cells]",
                               "Item0_Text=c",
                               ""}));
}

TEST(PropsStorage, LoadingAppliesEachKind) {
  // The same text must give the same values under both locales, since a stored text may be read
  // under other settings than it was written with.
  for (const TFormatSettings &Locale : BothLocales()) {
    SCOPED_TRACE(LocaleName(Locale));
    TFormatSettingsScope Scope(Locale);
    TStoredForm F({"Tag", "Font", "Ratio", "Scale", "Price", "Options", "Caption", "Align", "Separator", "Big",
                   "Enabled", "Value", "Count"});
    // Not 0 beforehand, so the 0 expected at the end is seen to come from the text "abc".
    F.Grid->Count = 7;
    // Keys, enumeration names and booleans match in any letter case, as in grid1_fontcolor and
    // ALRIGHT. A set may hold blanks and any order, and opNone adds no bit, so the first and third
    // options remain. A character property takes the first character of ";x".
    F.Stored->SetStoredText(
        IniText({"[StoredSection]", "Grid1_Tag=12", "grid1_fontcolor=255", "Grid1_Ratio=0.25", "Grid1_Scale=1.5",
                 "Grid1_Price=-0.0001", "Grid1_Options=[ opThird , opFirst,opNone]", "Grid1_Caption=  a b  ",
                 "Grid1_Align=ALRIGHT", "Grid1_Separator=;x", "Grid1_Big=-1099511627776", "Grid1_Enabled=false",
                 "Grid1_Value=v", "Grid1_Count=abc"}));
    EXPECT_EQ(F.Grid->Tag(), 12);
    EXPECT_EQ(F.Grid->Font.Color, 255);
    EXPECT_EQ(F.Grid->Ratio, 0.25f);
    EXPECT_EQ(F.Grid->Scale, 1.5);
    EXPECT_EQ(F.Grid->Price.Scaled, -1);
    EXPECT_EQ(F.Grid->Options, TTextAll::TOptions(TTextAll::opFirst | TTextAll::opThird));
    EXPECT_EQ(F.Grid->Caption, "a b");
    EXPECT_EQ(F.Grid->Align, TTextAll::alRight);
    EXPECT_EQ(F.Grid->Separator, QChar(u';'));
    EXPECT_EQ(F.Grid->Big, -(int64_t(1) << 40));
    EXPECT_FALSE(F.Grid->Enabled);
    EXPECT_EQ(F.Grid->Value, QVariant(QStringLiteral("v"))) << "read although the variant was empty";
    EXPECT_EQ(F.Grid->Count, 0) << "an integer that is not a number becomes 0";
  }
}

TEST(PropsStorage, BadTextsLeaveThePropertyOrTheDefault) {
  TStoredForm F({"Scale", "Align", "Separator", "Price", "Tag"});
  F.Grid->Scale = 2.5;
  F.Grid->Align = TTextAll::alLeft;
  F.Grid->Price = Currency::FromScaled(5);
  F.Grid->SetTag(3);
  // None of these texts fits the type of its property: 1,5x ends in a letter, alMiddle is no known
  // name, the separator is empty and money is no amount. SetStoredText must pass over them without
  // an exception. Tag has no key at all.
  F.Stored->SetStoredText(IniText(
      {"[StoredSection]", "Grid1_Scale=1,5x", "Grid1_Align=alMiddle", "Grid1_Separator=", "Grid1_Price=money"}));
  EXPECT_EQ(F.Grid->Scale, 2.5);
  EXPECT_EQ(F.Grid->Align, TTextAll::alLeft);
  EXPECT_EQ(F.Grid->Separator, QChar(u','));
  EXPECT_EQ(F.Grid->Price.Scaled, 5);
  EXPECT_EQ(F.Grid->Tag(), 3) << "a missing key reads the current value";
}

TEST(PropsStorage, StringLists) {
  TStoredForm F({"Lines"});
  F.Grid->Lines = {QStringLiteral("kept")};
  // Text is what gets loaded and Lines what the grid must hold afterwards; "kept" means that the
  // loading left the list alone.
  const struct {
    const char *Name;
    QString Text;
    QStringList Lines;
  } Cases[] = {
      {"read", IniText({"[StoredSection.Grid1_Lines]", "Count=2", "Item0=a", "Item1=b=c"}), {"a", "b=c"}},
      {"empty list keeps the lines", IniText({"[StoredSection.Grid1_Lines]", "Count=0"}), {"kept"}},
      {"negative count", IniText({"[StoredSection.Grid1_Lines]", "Count=-1", "Item0=a"}), {"kept"}},
      {"count beyond the keys", IniText({"[StoredSection.Grid1_Lines]", "Count=2147483647", "Item0=a"}), {"kept"}},
      {"no section", IniText({"[StoredSection]"}), {"kept"}},
      {"line break", IniText({"[StoredSection.Grid1_Lines]", "Count=1", "Item0=x", "\ty"}), {"x\r\ny"}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Set anew for each case, because the case before may have replaced the lines.
    F.Grid->Lines = {QStringLiteral("kept")};
    // Only the first equals sign splits a line, so Item1=b=c gives "b=c". A count beyond the keys
    // is turned down as a whole, and even the existing Item0 is not taken. A line starting with a
    // tab continues the value before it: "x" and "\ty" give "x\r\ny".
    F.Stored->SetStoredText(C.Text);
    EXPECT_EQ(F.Grid->Lines, C.Lines);
  }
  F.Grid->Lines.clear();
  EXPECT_FALSE(F.Text().contains(QLatin1String("Count"))) << "an empty list writes no Count";
  // The two blanks before "second" belong to the value and must survive, so reading may strip no
  // more than the mark of a continued line.
  F.Grid->Lines = {QStringLiteral("first\r\n  second"), QStringLiteral("x")};
  TStoredForm Back({"Lines"});
  Back.Stored->SetStoredText(F.Text());
  EXPECT_EQ(Back.Grid->Lines, F.Grid->Lines) << "a value with a line break reads back whole";
}

TEST(PropsStorage, Collections) {
  TStoredForm F({"Columns"});
  // Widths 10, 11 and 12 tell the items apart after loading.
  for (int I = 0; I < 3; ++I)
    static_cast<TTextColumn *>(F.Grid->Columns.Add())->Width = 10 + I;
  const QString Stored = F.Text();
  TStoredForm Same({"Columns"});
  // Remembers the item pointers, to see whether loading fills the existing items or replaces them.
  QList<TCollectionItem *> Before;
  for (int I = 0; I < 3; ++I)
    Before << Same.Grid->Columns.Add();
  Same.Stored->SetStoredText(Stored);
  ASSERT_EQ(Same.Grid->Columns.Count(), 3);
  EXPECT_EQ(Same.Grid->Columns.Items(2), Before[2]) << "same count: the items stay";
  EXPECT_EQ(Same.Grid->Column(2)->Width, 12);
  // Two items against three stored: the collection grows to three, and item 1 gets 10 + 1 = 11.
  TStoredForm Fewer({"Columns"});
  Fewer.Grid->Columns.Add();
  Fewer.Grid->Columns.Add();
  Fewer.Stored->SetStoredText(Stored);
  ASSERT_EQ(Fewer.Grid->Columns.Count(), 3);
  EXPECT_EQ(Fewer.Grid->Column(1)->Width, 11);
  // 1000 is more than the three items in the text. With each of these counts the single item stays
  // and still takes its values from Item0, hence the width 10.
  for (const char *Count : {"-1", "1000", "x"}) {
    SCOPED_TRACE(Count);
    TStoredForm Bad({"Columns"});
    Bad.Grid->Columns.Add();
    QString Text = Stored;
    Text.replace(QLatin1String("Grid1_Columns.Count=3"), QLatin1String("Grid1_Columns.Count=") + Count);
    Bad.Stored->SetStoredText(Text);
    EXPECT_EQ(Bad.Grid->Columns.Count(), 1) << "not a number: the collection keeps its count";
    EXPECT_EQ(Bad.Grid->Column(0)->Width, 10);
  }
}

TEST(PropsStorage, References) {
  TStoredForm F({"Link", "Outside"});
  TComponent Module;
  Module.setObjectName(QStringLiteral("Module1"));
  auto *Query = new TComponent(&Module);
  Query->SetName(QStringLiteral("Query1"));
  // Reading a name such as Module1.Query1 needs the GUI support to find the owner among these
  // containers. Writing does not, as LayoutOfEveryKind shows.
  auto Gui = std::make_shared<TFindingGuiSupport>();
  Gui->Containers = {&Module, &F.Form};
  TServiceScope<IGuiSupport> Scope(GuiSupport, Gui);

  EXPECT_EQ(F.Value(QStringLiteral("Grid1_Link")), "(null)") << "clearing a reference reaches the text";
  F.Grid->Link = F.DataSource;
  F.Grid->Outside = Query;
  const QString Text = F.Text();
  EXPECT_EQ(F.Value(QStringLiteral("Grid1_Outside")), "Module1.Query1");
  // Cleared so that the pointers checked below can only come from the text.
  F.Grid->Link = nullptr;
  F.Grid->Outside = nullptr;
  F.Stored->SetStoredText(Text);
  EXPECT_EQ(F.Grid->Link, F.DataSource) << "a nil reference loads too";
  EXPECT_EQ(F.Grid->Outside, Query);
  // The word for a nil reference is matched in any letter case.
  F.Stored->SetStoredText(IniText({"[StoredSection]", "Grid1_Link=(NULL)", "Grid1_Outside=Module1.Missing"}));
  EXPECT_EQ(F.Grid->Link, nullptr);
  EXPECT_EQ(F.Grid->Outside, nullptr) << "a found owner without the component gives nil";
  // Set first, so that the nullptr below is a result of the loading.
  F.Grid->Link = F.DataSource;
  F.Stored->SetStoredText(IniText({"[StoredSection]", "Grid1_Link=Grid1"}));
  EXPECT_EQ(F.Grid->Link, nullptr)
      << "without an owner part the name is looked up among the stored component's own components";
}
