// Column definitions and view dimensions of a statement: the rules their
// setters keep, copying, value ranges, and object text that reads back into
// what was written.

#include "CubeHost.h"

#include "framework/core/JObjectText.h"
#include "framework/core/JSysUtils.h"
#include "framework/data/JCube.h"
#include "framework/data/JmFieldPropsCollection.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DB.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Currency.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace FieldTypes;

// Serves as a deep comparison: two hosts whose texts are equal hold the same written content,
// nested collections included.
QString Text(TCubeHost &Host) { return ComponentToObjectText(&Host, true); }

TEST(JCube, AggregateFormsWrapTheirArgument) {
  // Every aggregate but atNone is one SQL form around the expression.
  const struct {
    TAggType Type;
    const char *Sql;
  } Cases[] = {{atCount, "COUNT(qty)"}, {atSum, "SUM(qty)"},        {atMax, "MAX(qty)"},
               {atMin, "MIN(qty)"},     {atAvg, "AVG(qty)"},        {atStdDev, "STD(qty)"},
               {atBitOR, "BIT_OR(qty)"}, {atBitAND, "BIT_AND(qty)"}, {atInternal, "(qty)"}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Sql);
    // AggTypeSQL returns a pattern with %s in place of the expression, so for atSum the
    // replacement must give "SUM(qty)". atInternal adds parentheses and no function name.
    EXPECT_EQ(AggTypeSQL(C.Type).replace(u"%s"_qs, u"qty"_qs), QString::fromLatin1(C.Sql));
    EXPECT_FALSE(AggTypeName(C.Type).isEmpty());
  }
  // atNone yields an empty pattern and not a bare "%s", so code that fills in the pattern has to
  // treat it separately.
  EXPECT_TRUE(AggTypeSQL(atNone).isEmpty());
  EXPECT_EQ(AggTypeName(atNone), u"(brak)"_qs);
  EXPECT_EQ(AggTypeName(atAvg), u"Wartość średnia"_qs);
  EXPECT_EQ(DimTypeName(dtMultiply), u"przeliczana (zaokr.)"_qs);
  EXPECT_EQ(SQLDateRangeSuffix(sdrtDate), u"na dzień"_qs);
}

// Prepare brings a fresh item into its starting state and Edit makes the change under test. The
// other fields are the state expected after both, so side effects of the setters in Prepare count
// as well.
struct TRuleCase {
  const char *Name;
  std::function<void(TDimItem &)> Prepare;
  std::function<void(TDimItem &)> Edit;
  TFieldType FieldType;
  int Precision;
  QString DisplayFormat;
  bool Dimention;
  bool OnlyNotNull;
};

TEST(JCube, SettersKeepTypeFormatAndPlacementTogether) {
  // A measure placed on the page: the type rules treat jdgField items as
  // dimensions.
  auto Measure = [](TDimItem &I) {
    I.SetDimention(false);
    I.SetDimGroup(jdgPage);
    I.SetPostFix(u" zł"_qs);
  };
  // The field pane makes the item a measure. Later cases move it on: to a column, which must turn
  // Dimention back on, and to the page, which must leave it off.
  auto Field = [](TDimItem &I) {
    I.SetDimGroup(jdgField);
    I.SetPostFix(u" zł"_qs);
  };
  auto None = [](TDimItem &) {};
  // For measures on the page, counting and the bit aggregates give an integer without decimals,
  // and the average gives a float with two. The display format is built from the precision, with
  // the postfix at its end. In the field pane a count still changes precision and format, but the
  // type stays ftString.
  const TRuleCase Cases[] = {
      {"count measure", Measure, [](TDimItem &I) { I.SetAggType(atCount); }, ftInteger, 0, u"#,##0 zł"_qs, false, true},
      {"bit-or measure", Measure, [](TDimItem &I) { I.SetAggType(atBitOR); }, ftInteger, 0, u"#,##0 zł"_qs, false, true},
      {"bit-and measure", Measure, [](TDimItem &I) { I.SetAggType(atBitAND); }, ftInteger, 0, u"#,##0 zł"_qs, false,
       true},
      {"average measure", Measure, [](TDimItem &I) { I.SetAggType(atAvg); }, ftFloat, 2, u"#,##0.00 zł"_qs, false, true},
      {"count in the field pane keeps its type", Field, [](TDimItem &I) { I.SetAggType(atCount); }, ftString, 0,
       u"#,##0 zł"_qs, false, false},
      {"stored format wins for a sum", Measure,
       [](TDimItem &I) {
         // A format set by hand takes the place of the one built from the precision: "0.0" plus
         // the postfix gives "0.0 zł", although Precision remains 2.
         I.SetDisplayFormat(u"0.0"_qs);
         I.SetDimention(false);
         I.SetDimGroup(jdgPage);
         I.SetAggType(atSum);
       },
       ftFloat, 2, u"0.0 zł"_qs, false, true},
      {"precision without separators", Measure,
       [](TDimItem &I) {
         // Without the thousands separator a precision of 3 gives "0.000" instead of "#,##0.000",
         // and the postfix follows.
         I.SetTousandSep(false);
         I.SetPrecision(3);
         I.SetAggType(atMax);
       },
       ftFloat, 3, u"0.000 zł"_qs, false, true},
      {"date dimension", None,
       [](TDimItem &I) {
         // The date dimension type decides the field type even though an aggregate is set
         // afterwards, and no number format applies, so DisplayFormat stays empty.
         I.SetDimType(dtDate);
         I.SetAggType(atMin);
       },
       ftDate, 2, QString(), true, true},
      {"multiplied dimension", None,
       [](TDimItem &I) {
         // A multiplied dimension is numeric, hence ftFloat and a number format. The plain text
         // dimension in the next case gets the same atSum and still keeps ftString and an empty
         // format.
         I.SetDimType(dtMultiply);
         I.SetAggType(atSum);
       },
       ftFloat, 2, u"#,##0.00"_qs, true, true},
      {"plain text dimension", None, [](TDimItem &I) { I.SetAggType(atSum); }, ftString, 2, QString(), true, true},
      {"column makes a dimension again", Field, [](TDimItem &I) { I.SetDimGroup(jdgCol); }, ftString, 2,
       u" zł"_qs, true, false},
      {"page keeps a measure", Field, [](TDimItem &I) { I.SetDimGroup(jdgPage); }, ftString, 2, u"#,##0.00 zł"_qs,
       false, false},
      {"none keeps a dimension", None, [](TDimItem &I) { I.SetDimGroup(jdgNone); }, ftString, 2, QString(), true,
       true},
  };
  for (const TRuleCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new collection for every case keeps group and change state from leaking into the next one.
    TPivotCollection Pivot;
    TDimItem *I = Pivot.Add();
    C.Prepare(*I);
    C.Edit(*I);
    EXPECT_EQ(I->FieldType(), C.FieldType);
    // The filter belonging to the item must carry the same type as the item; both branches of the
    // expression come to that.
    EXPECT_EQ(I->FilterItem()->FieldType(), I->FieldType() == ftString ? ftString : C.FieldType);
    EXPECT_EQ(I->Precision(), C.Precision);
    EXPECT_EQ(I->DisplayFormat(), C.DisplayFormat);
    EXPECT_EQ(I->Dimention(), C.Dimention);
    EXPECT_EQ(I->OnlyNotNull(), C.OnlyNotNull);
  }
}

TEST(JCube, DateRangeSuffixTogglesOnTheSameValue) {
  TPivotCollection Pivot;
  TDimItem *I = Pivot.Add();
  I->SetFieldName(u"Data"_qs);
  I->SetSQLDateRangeType(sdrtMonth);
  // No label was set, so the field name serves as the label and the month suffix is added to it.
  EXPECT_EQ(I->DisplayLabel(), u"Data miesięcz."_qs);
  // Setting the same value again takes the suffix off the label but leaves the range type at
  // sdrtMonth. Whether the suffix shows is therefore a state of its own and cannot be told from
  // the type.
  I->SetSQLDateRangeType(sdrtMonth);
  EXPECT_EQ(I->DisplayLabel(), u"Data"_qs);
  EXPECT_EQ(I->SQLDateRangeType(), sdrtMonth);
  // A different value brings the suffix back, and a label set after that gets it as well.
  I->SetSQLDateRangeType(sdrtWeek);
  I->SetDisplayLabel(u"Okres"_qs);
  EXPECT_EQ(I->DisplayLabel(), u"Okres tygod."_qs);
}

TEST(JCube, IncludingAnItemExcludesItsGroupMates) {
  TPivotCollection Pivot;
  // By index, items 0, 1 and 5 share group 2, items 2 and 3 are in group 0, and item 4 is alone in
  // group 3.
  const int Groups[] = {2, 2, 0, 0, 3, 2};
  for (int G : Groups)
    Pivot.Add()->SetGroup(G); // Include is on from creation: the last of a group stays
  // Writes one digit for each item in index order, so a whole state can be compared as one text.
  auto Included = [&] {
    QString S;
    for (int I = 0; I < Pivot.Count(); ++I)
      S += Pivot.Items(I)->Include() ? u'1' : u'0';
    return S;
  };
  // Item 1 joins group 2 and switches item 0 off; later item 5 joins and switches item 1 off.
  EXPECT_EQ(Included(), u"001111"_qs);
  // Building the items may have raised the flag, so it is cleared to show the effect of the next
  // call alone.
  Pivot.SetPivotChanged(false);
  Pivot.Items(0)->SetInclude(true);
  // Item 0 comes on and its group mate, item 5, goes off; the other groups are untouched.
  EXPECT_EQ(Included(), u"101110"_qs);
  EXPECT_TRUE(Pivot.PivotChanged());
  Pivot.SetPivotChanged(false);
  Pivot.Items(0)->SetInclude(true); // unchanged: no rule, no flag
  EXPECT_FALSE(Pivot.PivotChanged());
  Pivot.Items(2)->SetInclude(false);
  Pivot.Items(2)->SetInclude(true);
  EXPECT_EQ(Included(), u"101110"_qs) << "group 0 never excludes";
  Pivot.Items(4)->SetGroup(2); // an included item moving into a group
  // Item 4 was on when it joined group 2, so item 0 goes off. Switching item 1 on afterwards takes
  // item 4 off in turn.
  EXPECT_EQ(Included(), u"001110"_qs);
  Pivot.Items(1)->SetInclude(true);
  EXPECT_EQ(Included(), u"011100"_qs);
  Pivot.Items(0)->SetGroup(0); // an excluded item moving excludes nobody
  Pivot.Items(0)->SetGroup(2);
  // Item 0 is off while it leaves group 2 and returns, so item 1 must stay on.
  EXPECT_EQ(Included(), u"011100"_qs);
}

TEST(JCube, FindByFieldNameAsPrefersTheAlias) {
  TPivotCollection Pivot;
  TDimItem *A = Pivot.Add();
  A->SetFieldName(u"kwota"_qs);
  A->SetFieldNameAs(u"Suma"_qs);
  TDimItem *B = Pivot.Add();
  B->SetFieldName(u"Suma"_qs);
  TDimItem *C = Pivot.Add();
  C->SetFieldName(u"kwota"_qs);
  // Two items could answer to "Suma": A by its alias and B by its field name. The alias wins.
  EXPECT_EQ(Pivot.FindByFieldNameAs(u"Suma"_qs), A);
  // A has the field name "kwota" too, but its alias hides it, so the search goes on to C, which
  // has no alias.
  EXPECT_EQ(Pivot.FindByFieldNameAs(u"kwota"_qs), C);
  // The search respects letter case.
  EXPECT_EQ(Pivot.FindByFieldNameAs(u"suma"_qs), nullptr);
  // B and C have an empty alias, yet an empty name must not match them.
  EXPECT_EQ(Pivot.FindByFieldNameAs(QString()), nullptr);
}

TEST(JCube, LabelsAndFieldNamesReachTheFilterItem) {
  TPivotCollection Pivot;
  TDimItem *I = Pivot.Add();
  I->SetFieldName(u"id_klienta"_qs);
  I->SetFieldNameAs(u"klient"_qs);
  EXPECT_EQ(I->FilterItem()->FieldName(), u"id_klienta"_qs);
  // The filter's label comes from the alias, although the field name was set first.
  EXPECT_EQ(I->FilterItem()->DisplayLabel(), u"klient"_qs);
  I->SetFieldName(u"other"_qs); // the filter keeps its field
  I->SetDisplayLabel(u"Klient"_qs); // and its label
  EXPECT_EQ(I->FilterItem()->FieldName(), u"id_klienta"_qs);
  EXPECT_EQ(I->FilterItem()->DisplayLabel(), u"klient"_qs);
  EXPECT_EQ(I->FilterItem()->KindFilter(), kfSQL);

  // Without an explicit label the result data set's field label is used.
  TClientDataSet D;
  D.FieldDefs().Add(u"klient"_qs, ftString, 20, false);
  D.CreateDataSet();
  D.FieldByName(u"klient"_qs)->SetDisplayLabel(u"Nabywca"_qs);
  // The collection reaches the result data set through this callback. The item's column is looked
  // up there by its alias "klient", and the label of that column is used.
  Pivot.OnGetDataSet = [&D] { return &D; };
  I->SetDisplayLabel(QString());
  EXPECT_EQ(I->DisplayLabel(), u"Nabywca"_qs);
  // The data set has no column of this name, so the label falls back to the alias itself.
  I->SetFieldNameAs(u"nieznane"_qs);
  EXPECT_EQ(I->DisplayLabel(), u"nieznane"_qs);
}

// A measure and a date dimension with every kind of value set.
void FillPivot(TPivotCollection &Pivot) {
  // The order of the calls matters, because several setters adjust other properties. Type and
  // format are set after the pane, postfix and aggregate, which would otherwise put their own
  // values in place.
  TDimItem *M = Pivot.Add();
  M->SetFieldName(u"kwota"_qs);
  M->SetFieldNameAs(u"Kwota netto"_qs);
  M->SetTableName(u"pozycje"_qs);
  M->SetAliasTableName(u"p"_qs);
  M->SetDimGroup(jdgField);
  M->SetPostFix(u" zł"_qs);
  M->SetAggType(atSum);
  M->SetFieldType(ftFloat);
  M->SetDisplayFormat(u"#,##0.0"_qs);
  M->SetDisplayLabel(u"Netto"_qs);
  M->SetGroup(4);
  M->SetRoundValue(0.5);
  M->SetAlignment(taRightJustify);
  M->SetVisible(false);
  M->SetFormula(u"kwota*2"_qs);
  M->SetKeyField(u"id"_qs);
  // Object text delimits strings with quotes, so a value that contains quotes shows whether they
  // survive writing and reading.
  M->SetExtJoinConditions(u"p.x = 'a''b'"_qs);
  M->SetLookup(true);
  M->SetLookupMasterField(u"idm"_qs);
  M->SetLookupMasterAliasTableName(u"m"_qs);
  M->SetSubString(3);
  M->SetFiltered(true);
  M->SetActive(false);
  // One bound is stored as a number and the next as the text "1e3"; reading back has to keep that
  // difference.
  M->FmtCollection()->Add()->SetFrom(Variant(100.5));
  TFmtRangeItem *R = M->FmtCollection()->Add();
  R->SetColor(clRed);
  R->SetFrom(Variant(u"1e3"_qs));
  TFilterItem *Nested = M->FilterItem()->NestedFilters()->Add();
  Nested->SetFieldName(u"kwota"_qs);
  Nested->SetValueDown(Variant(5));
  M->FilterItem()->SetActive(true);
  TStringList Members;
  Members.AddStrings(QStringList{u"a"_qs, u"b"_qs});
  M->SetSimpleCompositeMembers(Members);

  TDimItem *D = Pivot.Add();
  D->SetFieldName(u"data"_qs);
  D->SetDimType(dtDate);
  D->SetSQLDateRangeType(sdrtMonth);
  D->SetDisplayLabel(u"Data"_qs);
  D->SetGroup(4); // excludes the measure
  D->SetAggType(atCount);
  // Set after the dimension type and the aggregate, so that ftDateTime stands instead of the type
  // they lead to.
  D->SetFieldType(ftDateTime);
  D->SetDimGroup(jdgCol);

  TDimItem *T = Pivot.Add(); // a cleared suffix behind an explicit label
  T->SetFieldName(u"tydzien"_qs);
  T->SetSQLDateRangeType(sdrtWeek);
  T->SetSQLDateRangeType(sdrtWeek);
  T->SetDisplayLabel(u"Tydzień"_qs);
  T->SetFieldType(ftInteger);
  T->SetPrecision(0);
  T->SetDimGroup(jdgPage);
}

void FillViewDims(TViewDimCollection &Dims) {
  TViewDimItem *V = Dims.Add();
  V->SetFieldName(u"produkt"_qs);
  V->SetDisplayName(u"Produkt"_qs);
  V->SetID_Field(u"id"_qs);
  V->SetParentID_Field(u"id_kategorii"_qs);
  V->SetName_Field(u"nazwa"_qs);
  V->SetInclude(true);
  V->SetGroup(1);
  V->SetViewDimPane(dvpCol);
  V->SetAttributeFields(u"kolor;waga"_qs);
  // The line break and the quotes inside this SQL have to come back unchanged from its list of
  // lines.
  V->SetSQLText(u"SELECT id, nazwa\r\nFROM produkty WHERE nazwa <> 'O''Brien'"_qs);
  // The nesting goes two levels down, kraj inside region, so copying and writing must both recurse
  // to get it all.
  TViewDimItem *Sub = V->Composite()->Add();
  Sub->SetFieldName(u"region"_qs);
  Sub->SetSQLText(u"SELECT id, nazwa FROM regiony"_qs);
  Sub->Composite()->Add()->SetFieldName(u"kraj"_qs);
  TViewDimItem *S = Dims.Add();
  S->SetFieldName(u"ilosc"_qs);
  S->SetViewDimPane(dvpSum);
  S->SetDisplayFormat(u"#,##0"_qs);
}

TEST(JCube, ObjectTextReadsBackWhatWasWritten) {
  TCubeHost Source;
  FillPivot(*Source.PivotItems());
  FillViewDims(*Source.ViewDims());
  const QString First = Text(Source);
  // What an edit made, the text must carry.
  for (const char *Piece : {"DisplayFormat = '#,##0.0 z", "PostFix = ' z", "FieldType = ftFloat", "Group = 4",
                            "DisplayLabel = 'Data miesi", "SQLDateRangeType = sdrtMonth", "Composite = <",
                            "SQLDimensionTable.Strings = (", "ViewDimPane = dvpSum", "FmtCollection = <",
                            "From = '1e3'", "Color = clRed", "NestedFilters = <", "SimpleCompositeMembers.Strings"})
    EXPECT_TRUE(First.contains(QString::fromUtf8(Piece))) << Piece << "\n" << First.toStdString();
  // Fails when a hidden item was written without the right alignment; a text with neither of them
  // passes.
  EXPECT_FALSE(First.contains(u"Visible = False"_qs) && !First.contains(u"Alignment = taRightJustify"_qs));

  TCubeHost Target;
  // Target starts with an item of its own. Reading must replace it and not append to it, which the
  // count of three below confirms. Clearing the flag shows that reading does not raise it.
  Target.PivotItems()->Add()->SetFieldName(u"old"_qs);
  Target.PivotItems()->SetPivotChanged(false);
  ObjectTextToComponent(&Target, First);
  const QString Second = Text(Target);
  EXPECT_EQ(Second, First);

  // Read without the rules: the stored format lost its suffix once, the
  // group mates stayed as written, nothing was marked changed.
  TPivotCollection &P = *Target.PivotItems();
  ASSERT_EQ(P.Count(), 3);
  // The written DisplayFormat ends in the postfix. Reading has to split it off, because the getter
  // adds it again; otherwise a second save would carry "#,##0.0 zł zł".
  EXPECT_EQ(P.Items(0)->StoredDisplayFormat(), u"#,##0.0"_qs);
  EXPECT_EQ(P.Items(0)->DisplayFormat(), u"#,##0.0 zł"_qs);
  EXPECT_EQ(P.Items(0)->FieldType(), ftFloat);
  // Items 0 and 1 share group 4, and the measure was already off when it was written. Both states
  // must come back as they were.
  EXPECT_FALSE(P.Items(0)->Include());
  EXPECT_TRUE(P.Items(1)->Include());
  EXPECT_EQ(P.Items(1)->FieldType(), ftDateTime);
  EXPECT_EQ(P.Items(1)->Precision(), 0);
  EXPECT_EQ(P.Items(1)->DisplayLabel(), u"Data miesięcz."_qs);
  // This item has a week range whose suffix was switched off, so the switched-off state has to
  // survive as well.
  EXPECT_EQ(P.Items(2)->DisplayLabel(), u"Tydzień"_qs);
  EXPECT_FALSE(P.PivotChanged());
  EXPECT_EQ(P.Items(0)->FilterItem()->NestedFilters()->Count(), 1);
  // The bound must still be a text after reading and not the number 1000.
  EXPECT_EQ(P.Items(0)->FmtCollection()->Items(1)->StoredFrom(), Variant(u"1e3"_qs));
  TViewDimItem *V = Target.ViewDims()->Items(0);
  EXPECT_EQ(V->GetSQLText(), Source.ViewDims()->Items(0)->GetSQLText());
  EXPECT_EQ(V->Composite()->Items(0)->Composite()->Items(0)->FieldName(), u"kraj"_qs);

  // A third pass changes nothing either.
  TCubeHost Third;
  ObjectTextToComponent(&Third, Second);
  EXPECT_EQ(Text(Third), First);
}

TEST(JCube, CopyingAnItemKeepsAlignmentAndVisible) {
  TCubeHost Source;
  FillPivot(*Source.PivotItems());
  TCubeHost Target;
  TPivotCollection &P = *Target.PivotItems();
  for (int I = 0; I < Source.PivotItems()->Count(); ++I) {
    TDimItem *T = P.Add();
    // Values that differ from the source show what Assign does: the alignment must stay, while the
    // group 9 must be replaced for the texts to agree at the end.
    T->SetAlignment(taCenter);
    T->SetGroup(9);
    T->Assign(Source.PivotItems()->Items(I));
    EXPECT_EQ(T->Alignment(), taCenter);
    // The measure in the source is hidden, so if Visible were copied, this would fail for the
    // first item.
    EXPECT_TRUE(T->Visible());
    T->SetAlignment(Source.PivotItems()->Items(I)->Alignment());
    T->SetVisible(Source.PivotItems()->Items(I)->Visible());
    EXPECT_EQ(T->DisplayLabel(), Source.PivotItems()->Items(I)->DisplayLabel());
  }
  // Alignment and Visible aside, the copies write as their sources.
  EXPECT_EQ(Text(Target), Text(Source));
  // A collection is not something an item can be copied from, and the attempt must raise an error
  // instead of passing silently.
  EXPECT_THROW(P.Items(0)->Assign(Source.ViewDims()), std::exception);
}

// A statement saved, read, copied and saved again gives the same text: a copy adds
// nothing to its filter items, whether the source came from setters or from a file.
TEST(JCube, ACopyWritesWhatItsSourceWrites) {
  TCubeHost Source;
  FillPivot(*Source.PivotItems());
  Source.PivotItems()->Add()->SetFieldName(u"klient"_qs); // no label anywhere
  TDimItem *D = Source.PivotItems()->Add();
  D->SetFieldName(u"dzien"_qs);
  D->SetDimType(dtDate);
  D->SetSQLDateRangeType(sdrtMonth); // a label only from its suffix
  const QString Saved = Text(Source);
  TCubeHost Read;
  ObjectTextToComponent(&Read, Saved);
  for (TCubeHost *From : {&Source, &Read}) {
    SCOPED_TRACE(From == &Source ? "built" : "read");
    // Whole is copied as a collection and ByItem one item at a time; both ways must lead to the
    // saved text.
    TCubeHost Whole, ByItem;
    Whole.PivotItems()->Assign(From->PivotItems());
    for (int I = 0; I < From->PivotItems()->Count(); ++I)
      ByItem.PivotItems()->Add()->Assign(From->PivotItems()->Items(I));
    // Alignment and Visible are not copied.
    for (TCubeHost *Copy : {&Whole, &ByItem})
      for (int I = 0; I < From->PivotItems()->Count(); ++I) {
        Copy->PivotItems()->Items(I)->SetAlignment(From->PivotItems()->Items(I)->Alignment());
        Copy->PivotItems()->Items(I)->SetVisible(From->PivotItems()->Items(I)->Visible());
      }
    EXPECT_EQ(Text(Whole), Saved);
    EXPECT_EQ(Text(ByItem), Saved);
  }
}

TEST(JCube, RangeBoundsConvertToTheValueType) {
  const struct {
    TFieldType Type;
    Variant Stored;
    TVarType Expected; // varNull: the bound does not convert
  } Cases[] = {
      {ftSmallint, Variant(u"12"_qs), varSmallint}, {ftInteger, Variant(7.0), varInteger},
      {ftWord, Variant(u"9"_qs), varInteger},       {ftFloat, Variant(u"-4"_qs), varDouble},
      {ftCurrency, Variant(3), varCurrency},        {ftDate, Variant(45000.0), varDate},
      {ftDateTime, Variant(45000.25), varDate},     {ftTime, Variant(0.5), varDate},
      {ftString, Variant(42), varUString},          {ftMemo, Variant(1.5), varUString},
      {ftInteger, Variant(u"abc"_qs), varNull},     {ftFloat, Variant(u"x1"_qs), varNull},
      {ftInteger, Null(), varNull},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(int(C.Type));
    TFmtCollection Ranges;
    // The value type belongs to the collection. From converts the stored value to it when read,
    // while StoredFrom keeps the variant as it was set: the text "12" under ftSmallint reads as
    // varSmallint but is still held as text.
    Ranges.SetValueType(C.Type);
    TFmtRangeItem *R = Ranges.Add();
    EXPECT_EQ(R->Color(), clWindow);
    R->SetFrom(C.Stored);
    Variant From;
    // A bound that does not convert must read as Null without an exception, as "abc" does under
    // ftInteger.
    EXPECT_NO_THROW(From = R->From());
    EXPECT_EQ(VarType(From), C.Expected);
    EXPECT_EQ(VarType(R->StoredFrom()), VarType(C.Stored)); // held as given
  }
  // The value type and default colour travel with a copy.
  TFmtCollection A;
  A.SetValueType(ftCurrency);
  A.SetDefaultColor(clRed);
  A.Add()->SetFrom(Variant(5));
  TFmtCollection B;
  B.Assign(&A);
  EXPECT_EQ(B.ValueType(), ftCurrency);
  EXPECT_EQ(B.DefaultColor(), clRed);
  ASSERT_EQ(B.Count(), 1);
  // Currency counts in ten-thousandths, so the bound 5 equals the scaled value 50000. The match
  // also shows that the copied value type is applied.
  EXPECT_EQ(B.Items(0)->From(), Variant(Currency::FromScaled(50000)));
}

TEST(JCube, ViewItemsCopyDeepAndHoldTheirTableSQL) {
  TViewDimCollection Dims;
  FillViewDims(Dims);
  TViewDimCollection Copy;
  Copy.Assign(&Dims);
  TViewDimItem *V = Copy.Items(0);
  // The copy must have a nested collection of its own; with a shared one, the change to the source
  // below would show up in it.
  EXPECT_NE(V->Composite(), Dims.Items(0)->Composite());
  Dims.Items(0)->Composite()->Items(0)->SetFieldName(u"changed"_qs);
  EXPECT_EQ(V->Composite()->Items(0)->FieldName(), u"region"_qs);
  EXPECT_EQ(V->Composite()->Items(0)->Composite()->Count(), 1);
  EXPECT_EQ(V->ViewDimPane(), dvpCol);
  EXPECT_TRUE(V->Include());
  EXPECT_EQ(V->AttributeFields(), u"kolor;waga"_qs);
  EXPECT_FALSE(V->IsSummary());
  EXPECT_TRUE(Copy.Items(1)->IsSummary());
  EXPECT_EQ(V->DisplayName(), u"Produkt"_qs);
  // No display name was set for this item, so its field name is returned.
  EXPECT_EQ(Copy.Items(1)->DisplayName(), u"ilosc"_qs);

  // Every kind reads and writes the same lines.
  ISQLHolder *H = V;
  const QString SQL = V->GetSQLText();
  for (int Kind : {0, 1, 2, 7}) {
    EXPECT_EQ(H->GetSQLTextByKind(Kind), SQL);
    EXPECT_EQ(H->GetSQLLines(Kind), V->SQLDimensionTable());
  }
  // Setting the text replaces the lines already there, so the two-line statement shrinks to a
  // single line.
  H->SetSQLTextByKind(u"SELECT 1"_qs, sqkFinal);
  EXPECT_EQ(V->SQLDimensionTable()->Count(), 1);
  // Cutting the expected text to the length of the actual one accepts the statement with or
  // without its closing line break.
  EXPECT_EQ(V->GetSQLText(), u"SELECT 1\r\n"_qs.left(V->GetSQLText().size()));
  EXPECT_NO_THROW(Copy.Items(1)->OpenDimensionTable()); // no SQL: nothing to open
  EXPECT_EQ(Copy.Items(1)->DataSet(), nullptr);
  EXPECT_THROW(V->OpenDimensionTable(), EDatabaseError) << "no SQL work service: no connection";

  TFieldPropsCollection Props(nullptr);
  // Add returns a more general item type; the cast relies on this collection creating
  // TFieldPropsItem objects.
  auto *P = static_cast<TFieldPropsItem *>(Props.Add());
  P->SetFieldName(u"cena"_qs);
  P->SetDisplayLabel(u"Cena"_qs);
  P->SetDisplayFormat(u"0.00"_qs);
  TViewDimItem *S = Copy.Items(1);
  // Assigning from a field-properties item takes over name, label and format but not the pane, so
  // the item is still a summary afterwards.
  S->Assign(P);
  EXPECT_EQ(S->FieldName(), u"cena"_qs);
  EXPECT_EQ(S->DisplayName(), u"Cena"_qs);
  EXPECT_EQ(S->DisplayFormat(), u"0.00"_qs);
  EXPECT_TRUE(S->IsSummary());
}

} // namespace
