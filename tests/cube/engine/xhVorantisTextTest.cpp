// The cube component and the arrays in object text.

#include "xhVorantisTestUtil.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"

#include <gtest/gtest.h>

namespace {

// Form1 holding a fact table, a lookup table and a cube with every kind of map item.
struct TCubeForm {
  // Fact, Lookup and Cube are all created with Form as their owner, so the struct has no deletes
  // of its own. Form's name is also the first half of references such as Form1.Fact1 in the object
  // text.
  TComponent Form;
  TxhMemoDataSet *Fact, *Lookup;
  TVorantis *Cube;

  TCubeForm() {
    Form.SetName(QStringLiteral("Form1"));
    Fact = MakeTable(&Form, QStringLiteral("Fact1"), {{u"Region", ftInteger}}, {});
    Lookup = MakeTable(&Form, QStringLiteral("Lookup1"), {{u"ID", ftInteger}}, {});
    Cube = new TVorantis(&Form);
    Cube->SetName(QStringLiteral("Cube1"));
    // The hook is global, so the form constructed last answers every lookup. Two forms can
    // therefore share the name Form1: text written from one resolves its references in the newer
    // one. The lambda captures this, so the struct must stay where it was built while the hook is
    // set.
    SetFindGlobalComponent([this](const QString &Name) -> QObject * {
      return Name.compare(Form.Name(), Qt::CaseInsensitive) == 0 ? &Form : nullptr;
    });
  }
  // Clears the hook before Form goes away, since the lambda refers to it. The previous hook is not
  // restored: once a second TCubeForm is destroyed, an older one that is still alive no longer
  // resolves its name.
  ~TCubeForm() { SetFindGlobalComponent(nullptr); }

  // Gives each map item a different group of properties, so the written text shows both what is
  // set and what is left out. A property added here also needs its line in the expected text of
  // EveryKindOfMapItemRoundTrips.
  void Fill() {
    Cube->SetDataSet(Fact);
    TDimSum *Region = AddItem(*Cube, QStringLiteral("Region"), ftInteger, dsDimension);
    Region->SetLookupDataSet(Lookup);
    Region->SetID_Field(QStringLiteral("ID"));
    Region->SetParentID_Field(QStringLiteral("ParentID"));
    // Only the default attribute is set, yet the expected text also has Attributes = 'Name'.
    Region->SetDefaultAttribute(QStringLiteral("Name"));
    Region->SetDimGroup(dgCol);
    Region->SetTotalAppearance(taFirst);
    Region->SetSortType(dsNameDesc);
    Region->SetAvailableMembers(byDBField);
    Region->SetAvailableMembers_Field(QStringLiteral("Active"));
    TDimSum *Place = AddItem(*Cube, QStringLiteral("City; Street"), ftString, dsDimension);
    // Replaces the caption AddItem took from the field name. The quotes and the Polish letters
    // make the writer use character codes.
    Place->SetDisplayName(QStringLiteral("Miejsce 'główne'"));
    Place->SetComposite(true);
    Place->SetComposedFields(QStringLiteral("City; Street"));
    TDimCollectionItem *City = Place->DimCollection()->Add();
    City->SetFieldName(QStringLiteral("City"));
    City->SetLookupDataSet(Lookup);
    City->SetID_Field(QStringLiteral("ID"));
    City->SetName_Field(QStringLiteral("Name"));
    Place->DimCollection()->Add()->SetFieldName(QStringLiteral("Street"));
    // Amount enters the map twice, here as a range dimension and below as a summary, so the field
    // name alone does not identify an item.
    TDimSum *Amount = AddItem(*Cube, QStringLiteral("Amount"), ftFloat, dsDimension);
    Amount->SetRangeBased(true);
    Amount->SetRangeMemberCount(5);
    Amount->SetRangeTransformMethod(tmEqualRange);
    AddItem(*Cube, QStringLiteral("Amount"), ftFloat, dsSummary)->SetDefaultFormat(QStringLiteral("0.00"));
    // Neither ftUnknown nor dsUnknown shows up in the expected text; this item is written with its
    // two names only.
    AddItem(*Cube, QStringLiteral("Spare"), ftUnknown, dsUnknown);
    Cube->Options()->SetShowProgressBar(false);
    Cube->Options()->SetLookupHasntTheValue(lvAddFactTableID);
    Cube->Options()->SetDupDimensionTableID(diIgnoreDimMember);
    Cube->Options()->SetDimMemberIsNull(dnException);
    Cube->Options()->SetEditable(true);
    // VarFieldTypes is never set here, but the text carries one byte for each of these names, in
    // order: #3#6#0. Missing has no item in the map and gets 0.
    Cube->SetVarFields(QStringLiteral("Region;Amount;Missing"));
  }
};

// Publishes one array of each kind.
class TArrayHolder : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TIntegerArray *Ints READ Ints)
  Q_PROPERTY(TStringArray *Ansi READ Ansi)
  Q_PROPERTY(TWideStringArray *Wide READ Wide)
public:
  using TComponent::TComponent;
  // The properties have no WRITE accessor, so reading object text has to fill these arrays in
  // place through the returned pointers.
  TIntegerArray *Ints() { return &FInts; }
  TStringArray *Ansi() { return &FAnsi; }
  TWideStringArray *Wide() { return &FWide; }
  TIntegerArray FInts;
  TStringArray FAnsi;
  TWideStringArray FWide;
};

QString Block(const QString &Body) {
  return QStringLiteral("object H: TArrayHolder\r\n") + Body + QStringLiteral("end\r\n");
}

// Takes the common base, so it serves both string arrays. Empty and repeated strings are kept.
QStringList ArrayStrings(const TCustomStringArray &A) {
  QStringList L;
  for (int32_t I = 0; I < A.Count(); ++I)
    L << A.Strings(I);
  return L;
}

} // namespace

TEST(CubeText, EveryKindOfMapItemRoundTrips) {
  TCubeForm Source;
  Source.Fill();
  const QString Text = ComponentToText(Source.Cube);
  // Properties come in the writer's order, not in that of Fill: City's FieldName is set first but
  // written last. A quote becomes #39 and letters outside ASCII become decimal codes, so "główne"
  // is 'g'#322#243'wne'.
  EXPECT_EQ(Text, QStringLiteral("object Cube1: TVorantis\r\n"
                                 "  DataSet = Form1.Fact1\r\n"
                                 "  DimensionMap = <\r\n"
                                 "    item\r\n"
                                 "      BaseFieldName = 'Region'\r\n"
                                 "      BaseFieldType = ftInteger\r\n"
                                 "      DisplayName = 'Region'\r\n"
                                 "      DimSumType = dsDimension\r\n"
                                 "      LookupDataSet = Form1.Lookup1\r\n"
                                 "      ID_Field = 'ID'\r\n"
                                 "      ParentID_Field = 'ParentID'\r\n"
                                 "      DimGroup = dgCol\r\n"
                                 "      TotalAppearance = taFirst\r\n"
                                 "      Attributes = 'Name'\r\n"
                                 "      DefaultAttribute = 'Name'\r\n"
                                 "      SortType = dsNameDesc\r\n"
                                 "      AvailableMembers = byDBField\r\n"
                                 "      AvailableMembers_Field = 'Active'\r\n"
                                 "    end\r\n"
                                 "    item\r\n"
                                 "      BaseFieldName = 'City; Street'\r\n"
                                 "      BaseFieldType = ftString\r\n"
                                 "      DisplayName = 'Miejsce '#39'g'#322#243'wne'#39\r\n"
                                 "      DimSumType = dsDimension\r\n"
                                 "      Composite = True\r\n"
                                 "      ComposedFields = 'City; Street'\r\n"
                                 "      DimCollection = <\r\n"
                                 "        item\r\n"
                                 "          LookupDataSet = Form1.Lookup1\r\n"
                                 "          ID_Field = 'ID'\r\n"
                                 "          Name_Field = 'Name'\r\n"
                                 "          FieldName = 'City'\r\n"
                                 "        end\r\n"
                                 "        item\r\n"
                                 "          FieldName = 'Street'\r\n"
                                 "        end>\r\n"
                                 "    end\r\n"
                                 "    item\r\n"
                                 "      BaseFieldName = 'Amount'\r\n"
                                 "      BaseFieldType = ftFloat\r\n"
                                 "      DisplayName = 'Amount'\r\n"
                                 "      DimSumType = dsDimension\r\n"
                                 "      RangeBased = True\r\n"
                                 "      RangeMemberCount = 5\r\n"
                                 "      RangeTransformMethod = tmEqualRange\r\n"
                                 "    end\r\n"
                                 "    item\r\n"
                                 "      BaseFieldName = 'Amount'\r\n"
                                 "      BaseFieldType = ftFloat\r\n"
                                 "      DisplayName = 'Amount'\r\n"
                                 "      DimSumType = dsSummary\r\n"
                                 "      DefaultFormat = '0.00'\r\n"
                                 "    end\r\n"
                                 "    item\r\n"
                                 "      BaseFieldName = 'Spare'\r\n"
                                 "      DisplayName = 'Spare'\r\n"
                                 "    end>\r\n"
                                 "  Options.ShowProgressBar = False\r\n"
                                 "  Options.LookupHasntTheValue = lvAddFactTableID\r\n"
                                 "  Options.DupDimensionTableID = diIgnoreDimMember\r\n"
                                 "  Options.DimMemberIsNull = dnException\r\n"
                                 "  Options.Editable = True\r\n"
                                 "  VarFields = 'Region;Amount;Missing'\r\n"
                                 "  VarFieldTypes = #3#6#0\r\n"
                                 "end\r\n"));

  // Must be constructed after Source: its constructor takes over the global lookup, so Form1.Fact1
  // in the text now means Copy's own table. The pointer checks below would fail if the references
  // still led to Source.
  TCubeForm Copy;
  TextToComponent(Text, Copy.Cube);
  EXPECT_EQ(Copy.Cube->DataSet(), Copy.Fact);
  // Stops the test on a wrong count, because the next lines index into the map.
  ASSERT_EQ(Copy.Cube->DimensionMap()->Count(), 5);
  EXPECT_EQ(Copy.Cube->DimensionMap()->Items(0)->LookupDataSet(), Copy.Lookup);
  EXPECT_EQ(Copy.Cube->DimensionMap()->Items(1)->DimCollection()->Items(0)->LookupDataSet(), Copy.Lookup);
  EXPECT_EQ(Copy.Cube->VarFields(), "Region;Amount;Missing");
  // The length is given because the last byte is zero; without it the array would end after two
  // bytes.
  EXPECT_EQ(Copy.Cube->VarFieldTypes(), QByteArray("\x03\x06\x00", 3));
  EXPECT_TRUE(Copy.Cube->Options()->Editable());
  EXPECT_FALSE(Copy.Cube->Active());
  EXPECT_EQ(ComponentToText(Copy.Cube), Text) << "write, read, write is a fixed point";
}

TEST(CubeText, OlderNamesReadIntoVarFields) {
  TCubeForm F;
  TextToComponent(QStringLiteral("object Cube1: TVorantis\r\n  KeyFields = 'A;B'\r\n  KeyFieldTypes = #3'%'\r\nend"),
                  F.Cube);
  EXPECT_EQ(F.Cube->VarFields(), "A;B");
  // Two bytes: the code #3 and the quoted character. The map is empty here, so these types come
  // from the text and not from map items.
  EXPECT_EQ(F.Cube->VarFieldTypes(), QByteArray("\x03%"));
  const QString Text = ComponentToText(F.Cube);
  EXPECT_TRUE(Text.contains(QLatin1String("  VarFields = 'A;B'\r\n  VarFieldTypes = #3'%'\r\n"))) << Text.toStdString();
  EXPECT_FALSE(Text.contains(QLatin1String("KeyFields")));
  // With no names, neither property is written; the search for VarField covers both. The type
  // bytes themselves stay in the cube, as the last check shows.
  F.Cube->SetVarFields(QString());
  EXPECT_FALSE(ComponentToText(F.Cube).contains(QLatin1String("VarField")));
  // 300 does not fit in a byte, so the read fails and the earlier value remains.
  EXPECT_THROW(TextToComponent(QStringLiteral("object C: TVorantis\r\n  VarFieldTypes = #300\r\nend"), F.Cube),
               EFilerError);
  EXPECT_EQ(F.Cube->VarFieldTypes(), QByteArray("\x03%"));
}

TEST(ArrayText, ArraysStreamTheirValues) {
  TArrayHolder H;
  H.SetName(QStringLiteral("H"));
  EXPECT_EQ(ComponentToText(&H), Block(QString())) << "empty arrays write nothing";
  H.FInts.Add(7);
  H.FInts.Add(-1);
  H.FAnsi.Add(QStringLiteral("Zażółć"));
  H.FWide.Add(QStringLiteral("\u4E00 wide"));
  H.FWide.Add(QString());
  const QString Text = ComponentToText(&H);
  // The integer list starts with its count, here 2, followed by 7 and -1. The string lists have no
  // count, and an empty string is written as '' so that it survives reading.
  EXPECT_EQ(Text, Block(QStringLiteral("  Ints.Integers = (\r\n    2\r\n    7\r\n    -1)\r\n"
                                       "  Ansi.Strings = (\r\n    'Za'#380#243#322#263)\r\n"
                                       "  Wide.WideStrings = (\r\n    #19968' wide'\r\n    '')\r\n")));
  TArrayHolder Copy;
  // Three old values against two in the text: a read that appended or only overwrote the front
  // would leave some of them behind.
  Copy.FInts.Add(99);
  Copy.FInts.Add(98);
  Copy.FInts.Add(97);
  TextToComponent(Text, &Copy);
  EXPECT_EQ(Ints(Copy.FInts), std::vector<int32_t>({7, -1}));
  EXPECT_EQ(ArrayStrings(Copy.FAnsi), QStringList({QStringLiteral("Zażółć")}));
  EXPECT_EQ(ArrayStrings(Copy.FWide), ArrayStrings(H.FWide)) << "the wide array keeps every character";
}

TEST(ArrayText, OtherFormsAndErrors) {
  TArrayHolder H;
  // One string value instead of a list is split at the line break into two entries.
  TextToComponent(Block(QStringLiteral("  Wide.Strings = 'one'#13#10'two'\r\n")), &H);
  EXPECT_EQ(ArrayStrings(H.FWide), QStringList({"one", "two"}));
  // UTF-8 bytes, written as codes or read from the code page's letters.
  const QString Utf8 = QStringLiteral("  Wide.WideStringsW = (\r\n    'a'#197#130'b'\r\n    '\u0102\u0142')\r\n");
  TextToComponent(Block(Utf8), &H);
  EXPECT_EQ(ArrayStrings(H.FWide), QStringList({"one", "two"})) << "read and discarded: the array was not empty";
  TArrayHolder Empty;
  TextToComponent(Block(Utf8), &Empty);
  // The codes 197 and 130 are the UTF-8 bytes C5 82, which make ł. In the second string the
  // letters Ă and ł stand for the code page bytes C3 and B3, which together make ó.
  EXPECT_EQ(ArrayStrings(Empty.FWide), QStringList({QStringLiteral("ałb"), QStringLiteral("ó")}));
  TArrayHolder Designed;
  Designed.SetDesigning(true);
  Designed.FWide.Add(QStringLiteral("old"));
  TextToComponent(Block(Utf8), &Designed);
  // When designing, the values are read although the array was not empty. Two entries mean
  // replacement: skipping would leave one, appending would give three.
  EXPECT_EQ(ArrayStrings(Designed.FWide).size(), 2);

  H.FInts.Add(5);
  // In order: a count of 3 with two items, a string among integers, a number one past the 32-bit
  // range, a single value instead of a list, and a character that is no single byte. The last one
  // fails even though H.FWide already has entries.
  for (const char *Bad :
       {"  Ints.Integers = (\r\n    3\r\n    1\r\n    2)\r\n", "  Ints.Integers = (1 'x')\r\n",
        "  Ints.Integers = (1 4294967296)\r\n", "  Ints.Integers = 5\r\n", "  Wide.WideStringsW = (#4000)\r\n"}) {
    SCOPED_TRACE(Bad);
    EXPECT_THROW(TextToComponent(Block(QString::fromLatin1(Bad)), &H), EFilerError);
    // A failed read leaves the array as it was, with no partial values.
    EXPECT_EQ(Ints(H.FInts), std::vector<int32_t>({5}));
  }
  try {
    TextToComponent(Block(QStringLiteral("  Ints.Integers = (3 1 2)\r\n")), &H);
  } catch (const EFilerError &E) {
    // The leading 3 is the count and only 1 and 2 follow it. The message gives the full property
    // path and the line within the whole text, header included.
    EXPECT_EQ(E.Message(), QStringLiteral("Property H.Ints.Integers on line 2: the count 3 differs from the 2 items "
                                          "that follow"));
  }
}

#include "xhVorantisTextTest.moc"
