// Field definitions: defaults, type defaults, labels, positions, names, editor
// settings, correcting a data set's definitions, aggregate fields, applying
// to fields and the object-text round trip.

#include "ErrorOf.h"
#include "FieldDefsTestSupport.h"

#include "framework/data/JDBUtils.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// Follows field definitions from a new item through typing, naming and ordering to their use on a
// data set and back to text. Settings travel in both directions: items are filled from existing
// fields, and fields take their labels, formats and order from items. Two steps depend on the data
// set still being closed: correcting its definitions, because opening builds the default fields
// from them, and creating aggregates, because an open set keeps those it has. Many checks compare
// properties as text and walk the published property lists, so a property added later is covered
// without a new line here.
struct TDefaultCase {
  const char *Object; // "", "ExtOptions", ...
  const char *Property;
  const char *Expected;
};

// An empty name stands for the item itself; any other name fetches the nested options object
// through its published property. The property lookup is dereferenced unchecked, so the name must
// exist on the item.
QObject *SubObject(TFieldDefsItem *Item, const char *Object) {
  if (!*Object)
    return Item;
  return GetObjectProp(Item, *GetPropInfo(Item, QString::fromLatin1(Object)));
}

TEST(FieldDefsItem, NewItemHasTheDefaultsOfEveryPropertyAndOption) {
  TFieldDefsHolder Holder;
  // An item ahead of the tested one gives the tested item position 1, so the FieldIndex row proves
  // that the position is reported and not just a zero left in place.
  Holder.FieldDefs()->Add();
  TFieldDefsItem *Item = Holder.FieldDefs()->Add();
  const TDefaultCase Cases[] = {
      {"", "DataType", "ftUnknown"},
      {"", "FieldName", ""},
      {"", "FieldIndex", "1"},
      {"", "Alignment", "taLeftJustify"},
      {"", "DisplayWidth", "20"},
      {"", "Size", "20"},
      {"", "ReadOnly", "False"},
      {"", "Visible", "True"},
      {"", "Tag", "0"},
      {"", "NoExists", "0"},
      {"", "AutoGenerateValue", "arNone"},
      {"", "FieldKind", "fkData"},
      {"", "ListSource", "nil"},
      {"", "LookupDataSet", "nil"},
      {"", "LookupCache", "False"},
      {"", "ProviderFlags", "[pfInUpdate,pfInWhere]"},
      {"", "Required", "False"},
      {"", "CheckUpr", "False"},
      {"ExtOptions", "Customizing", "False"},
      {"ExtOptions", "Hidden", "False"},
      {"ExtOptions", "Editing", "True"},
      {"ExtOptions", "Footer", "False"},
      {"ExtOptions", "Focusing", "True"},
      {"ExtOptions", "IncSearch", "True"},
      {"ExtOptions", "Moving", "True"},
      {"ExtOptions", "ShowEditButtons", "False"},
      {"ExtOptions", "Sorting", "True"},
      {"ExtOptions", "Grouping", "True"},
      {"ExtOptions", "NeverVisible", "False"},
      {"ExtOptions", "IsSystemField", "False"},
      {"SummaryOptions", "AggActive", "False"},
      {"SummaryOptions", "FooterKind", "jskNone"},
      {"SummaryOptions", "GroupFooterKind", "jskNone"},
      {"SummaryOptions", "GroupKind", "jskNone"},
      {"SummaryOptions", "MultiLine", "False"},
      {"EditorOptions", "EditorProps", "epNone"},
      {"EditorOptions", "AutoSelect", "True"},
      {"EditorOptions", "ImmediatePost", "False"},
      {"EditorOptions", "DropDownListStyle", "jlsEditFixedList"},
      {"EditorOptions", "DropDownWidth", "0"},
      {"EditorOptions", "DropDownRows", "8"},
      {"EditorOptions", "DropDownSizeable", "False"},
      {"EditorOptions", "DropDownAutoWidth", "True"},
      {"EditorOptions", "LookupDataSet", "nil"},
      {"TimeOptions", "Active", "False"},
      {"TimeOptions", "TimeStore", "tsHour"},
      {"TimeOptions", "TimeFormat", ""},
      {"NumericCalculator", "MultiplyFormat", "mfNone"},
  };
  for (const TDefaultCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Object) + "." + C.Property);
    EXPECT_EQ(PropText(SubObject(Item, C.Object), C.Property), QString::fromUtf8(C.Expected));
  }
  // What the writer leaves out as a default is what a new item holds.
  for (const char *Sub : {"", "ExtOptions", "SummaryOptions", "EditorOptions", "TimeOptions"}) {
    QObject *Object = SubObject(Item, Sub);
    for (const TPropInfo &Info : GetPropInfos(Object->metaObject())) {
      SCOPED_TRACE(std::string(Sub) + "." + Info.Name.toStdString());
      // FieldIndex depends on the item's place and so has no fixed default, and nested objects are
      // checked on their own pass of the outer loop. Only properties that declare a stored
      // condition are of interest here.
      if (Info.Kind != TTypeKind::Class && Info.Name != u"FieldIndex" && Info.Name != u"Tag" &&
          Info.Name != u"AlignHorz" && IsStoredSpecifier(Object, Info.Prop)) {
        // The stored condition and the constructor have to agree. If they did not, the writer
        // would leave out a value that a new item does not bring back on reading.
        EXPECT_FALSE(IsStoredProperty(Object, Info.Prop));
      }
    }
  }
}

TEST(FieldDefsItem, DataTypeBringsTheDefaultsOfItsFieldClass) {
  struct TAnchor {
    TFieldType Type;
    int Size;
    int Width;
  };
  // A few values of the platform's classes, so a change there is seen here.
  const TAnchor Anchors[] = {{ftString, 20, 20}, {ftBCD, 4, 10},      {ftFMTBcd, 8, 10}, {ftBytes, 16, 10},
                             {ftInteger, 0, 11}, {ftLargeint, 0, 15}, {ftBoolean, 0, 5}, {ftDateTime, 0, 18}};
  for (const TAnchor &A : Anchors) {
    SCOPED_TRACE(FieldTypeName(A.Type));
    TFieldDefsCollection Defs(nullptr);
    TFieldDefsItem *Item = Defs.Add();
    // A new item starts with width 20, and a type fills in its own width only where none is set.
    // Setting zero first makes the type's width visible.
    Item->SetDisplayWidth(0);
    Item->SetDataType(A.Type);
    EXPECT_EQ(Item->Size(), A.Size);
    EXPECT_EQ(Item->DisplayWidth(), A.Width);
  }
  for (int T = 1; T < FieldTypeCount; ++T) {
    const auto Type = TFieldType(T);
    SCOPED_TRACE(FieldTypeName(Type));
    TFieldDefsCollection Defs(nullptr);
    TFieldDefsItem *Item = Defs.Add();
    Item->SetDisplayWidth(0);
    Item->SetDataType(Type);
    // The expected size and width come from a real field of the class belonging to the type. A
    // type without a class keeps the item's size of 20 and the zero width. The sample is created
    // without an owner, so the pointer has to free it.
    std::unique_ptr<TField> Sample(DefaultFieldClass(Type) ? DefaultFieldClass(Type)(nullptr) : nullptr);
    EXPECT_EQ(Item->Size(), Sample ? Sample->Size() : 20);
    EXPECT_EQ(Item->DisplayWidth(), Sample ? Sample->DisplayWidth() : 0);
    // Just these three types bring a number mask. ftFMTBcd is a decimal type too, but gets none.
    const bool Float = Type == ftFloat || Type == ftCurrency || Type == ftBCD;
    EXPECT_EQ(Item->DisplayFormat(), Float ? QStringLiteral("###,##0.00;-###,##0.00;\"\"") : QString());

    // A width already set stays; the same type again changes nothing.
    Item->SetDisplayWidth(44);
    // None of these values is what the type would bring, so a second run of the type defaults
    // would show at once.
    Item->SetSize(3);
    Item->SetDisplayFormat(QStringLiteral("x"));
    Item->SetDataType(Type);
    EXPECT_EQ(Item->Size(), 3);
    EXPECT_EQ(Item->DisplayWidth(), 44);
    EXPECT_EQ(Item->DisplayFormat(), QStringLiteral("x"));
  }
}

TEST(FieldDefsItem, DateTypesReplaceOnlyASetFormat) {
  for (TFieldType Type : {ftDate, ftTime, ftDateTime}) {
    SCOPED_TRACE(FieldTypeName(Type));
    TFieldDefsCollection Defs(nullptr);
    TFieldDefsItem *Empty = Defs.Add();
    Empty->SetDataType(Type);
    EXPECT_EQ(Empty->DisplayFormat(), QString());
    TFieldDefsItem *Set = Defs.Add();
    // A date type swaps a format that is already set for the ISO form but does not add one to an
    // item without it. Float types work the other way round: they fill an empty format and leave a
    // set one alone.
    Set->SetDisplayFormat(QStringLiteral("dd.mm.yy"));
    Set->SetDataType(Type);
    EXPECT_EQ(Set->DisplayFormat(), QStringLiteral("YYYY-MM-DD"));
  }
  // A float mask is not replaced by another float type's.
  TFieldDefsCollection Defs(nullptr);
  TFieldDefsItem *Item = Defs.Add();
  Item->SetDisplayFormat(QStringLiteral("0.0"));
  Item->SetDataType(ftCurrency);
  EXPECT_EQ(Item->DisplayFormat(), QStringLiteral("0.0"));
}

TEST(FieldDefsItem, LabelRepairsTheApostropheBeforeOAcute) {
  TFieldDefsCollection Defs(nullptr);
  TFieldDefsItem *Item = Defs.Add();
  Item->SetDisplayLabel(QStringLiteral("Zam'ówienia 'ó"));
  EXPECT_EQ(Item->DisplayLabel(), QStringLiteral("Zamówienia ó"));
  // Only the apostrophe directly before the accented ó is dropped. Before a plain o, an N or
  // another apostrophe it is part of the text and stays.
  Item->SetDisplayLabel(QStringLiteral("O'Neil 'o' ''x"));
  EXPECT_EQ(Item->DisplayLabel(), QStringLiteral("O'Neil 'o' ''x"));
  // Read from object text as older writers left it.
  TFieldDefsHolder Holder;
  // In object text, #39 is the apostrophe and #243 is ó, so the same repair has to happen while
  // reading and not only when a label is set from code.
  ObjectTextToComponent(&Holder, QStringLiteral("object H: TFieldDefsHolder\r\n  FieldDefs = <\r\n    item\r\n"
                                                "      DisplayLabel = 'Zam'#39#243'wienia'\r\n    end>\r\nend\r\n"));
  ASSERT_EQ(Holder.FieldDefs()->Count(), 1);
  EXPECT_EQ(Holder.FieldDefs()->GetItem(0)->DisplayLabel(), QStringLiteral("Zamówienia"));
}

TEST(FieldDefsItem, FieldIndexMovesWithinTheCollectionOnly) {
  TFieldDefsCollection Defs(nullptr);
  for (const char *Name : {"A", "B", "C"})
    Defs.Add()->SetFieldName(QLatin1String(Name));
  auto Order = [&] {
    QString S;
    for (int I = 0; I < Defs.Count(); ++I)
      S += Defs.GetItem(I)->FieldName();
    return S;
  };
  TFieldDefsItem *C = Defs.GetItem(2);
  C->SetFieldIndex(0);
  EXPECT_EQ(Order(), QStringLiteral("CAB"));
  EXPECT_EQ(C->FieldIndex(), 0);
  // With three items the valid positions are 0 to 2. Position 3 and anything further out, or below
  // zero, is ignored; it is not cut down to the nearest end, which would have moved C.
  for (int Beyond : {3, 99, -1}) {
    SCOPED_TRACE(Beyond);
    C->SetFieldIndex(Beyond);
    EXPECT_EQ(Order(), QStringLiteral("CAB"));
    EXPECT_EQ(C->FieldIndex(), 0);
  }
  // The order is CAB at this point, so A moves from 1 to 2 and B closes up, giving CBA.
  Defs.GetItem(1)->SetFieldIndex(2);
  EXPECT_EQ(Order(), QStringLiteral("CBA"));
}

TEST(FieldDefsItem, ANameAnotherItemHasIsRefused) {
  TFieldDefsCollection Defs(nullptr);
  TFieldDefsItem *Id = Defs.Add();
  Id->SetDisplayName(QStringLiteral("ID"));
  TFieldDefsItem *Name = Defs.Add();
  Name->SetDisplayName(QStringLiteral("NAME"));
  // Setting the display name sets the field name, and names are compared without regard to case,
  // so id clashes with ID. The item keeps its old name after the refusal.
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { Name->SetDisplayName(QStringLiteral("id")); }),
            QStringLiteral("A component named id already exists"));
  EXPECT_EQ(Name->FieldName(), QStringLiteral("NAME"));
  Id->SetDisplayName(QStringLiteral("Id")); // its own name in another case
  EXPECT_EQ(Id->FieldName(), QStringLiteral("Id"));
  // An empty name may be set, yet a search for an empty name finds nothing, even though an item
  // without one now exists.
  Name->SetDisplayName(QString());
  EXPECT_EQ(Name->DisplayName(), QString());
  EXPECT_EQ(Defs.FindByFieldName(QStringLiteral("iD")), Id);
  EXPECT_EQ(Defs.FindByFieldName(QString()), nullptr);
}

TEST(FieldDefsEditorOptions, InitPropsReadTypedWithTheirDefaults) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TFieldDefsEditorOptions Options;
  // Under Polish settings Ratio=1,5 is a number and Dot=1.5 is not, so Dot falls back to the
  // caller's default. The text getter returns the entry unparsed.
  Options.SetInitPropsList({QStringLiteral("Width=12"), QStringLiteral("Ratio=1,5"), QStringLiteral("Dot=1.5"),
                            QStringLiteral("Empty="), QStringLiteral("Flag=true"), QStringLiteral("Zero=0"),
                            QStringLiteral("Bad=abc"), QStringLiteral("Blank= 7 ")});
  IFieldDefsEditorOptions *I = &Options;
  struct TCase {
    const char *Name;
    const char *Text;
    int Int;
    double Float;
    // A Boolean is true for the word true or for a number other than zero, fractions included: 1,5
    // counts as true. Text that is neither gives the caller's default.
    bool Bool;
  };
  // Defaults: "d", -1, -2.5, and a Boolean default that differs from the answer where it counts.
  const TCase Cases[] = {
      {"Width", "12", 12, 12, true},   {"Ratio", "1,5", -1, 1.5, true},   {"Dot", "1.5", -1, -2.5, false},
      {"Empty", "d", -1, -2.5, false}, {"Missing", "d", -1, -2.5, false}, {"Flag", "true", -1, -2.5, true},
      {"Zero", "0", 0, 0, false},      {"Bad", "abc", -1, -2.5, false},   {"Blank", " 7 ", 7, 7, true},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Name = QLatin1String(C.Name);
    // An entry with nothing after the equals sign is treated like a missing one and gives the
    // default d. Blanks around a value stay in the text, but the number getters ignore them, so
    // Blank reads as 7.
    EXPECT_EQ(I->GetInitPropText(Name, QStringLiteral("d")), QLatin1String(C.Text));
    EXPECT_EQ(I->GetInitPropInt(Name, -1), C.Int);
    EXPECT_DOUBLE_EQ(I->GetInitPropFloat(Name, -2.5), C.Float);
    EXPECT_EQ(I->GetInitPropBool(Name, false), C.Bool);
  }
  EXPECT_TRUE(I->GetInitPropBool(QStringLiteral("Missing"), true));
  EXPECT_TRUE(I->GetInitPropBool(QStringLiteral("Bad"), true));
  // Zero is a real answer and has to win over a default of true. In the loop the default was
  // false, so the two could not be told apart there.
  EXPECT_FALSE(I->GetInitPropBool(QStringLiteral("Zero"), true));
  EXPECT_EQ(I->GetEditorOptions(), &Options);
}

TEST(FieldDefsOptions, NeverVisibleAndSystemFieldHideAndAssignCarriesVisibility) {
  TFieldDefsOptions A;
  A.SetIsSystemField(true);
  EXPECT_TRUE(A.NeverVisible());
  EXPECT_TRUE(A.Hidden());
  // Hidden follows from the system flag here and is not kept as a state of its own, so clearing
  // the flag shows the field again.
  A.SetIsSystemField(false);
  EXPECT_FALSE(A.Hidden());
  A.SetNeverVisible(true);
  EXPECT_TRUE(A.Hidden());
  TFieldDefsOptions B;
  B.Assign(&A);
  EXPECT_TRUE(B.Hidden());
  EXPECT_FALSE(B.VisibleFlag()); // visible and never visible: not visible
}

// --- Correcting field definitions before a data set opens -------------------------------------

struct TAdjustFixture : ::testing::Test {
  TTestDataSet Data;
  TFieldDefsCollection Defs{nullptr};
  // Each definition stands for one case: ID matches in another letter case, NAME is asked to grow
  // from 10 to 30, CITY is asked to shrink from 5 to 3, and EXTRA has no item.
  void SetUp() override {
    Data.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    Data.FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    Data.FieldDefs().Add(QStringLiteral("CITY"), ftWideString, 5);
    Data.FieldDefs().Add(QStringLiteral("EXTRA"), ftFloat);
    Defs.Add()->SetFieldName(QStringLiteral("id"));
    TFieldDefsItem *Name = Defs.Add();
    Name->SetFieldName(QStringLiteral("NAME"));
    Name->SetSize(30);
    TFieldDefsItem *City = Defs.Add();
    City->SetFieldName(QStringLiteral("CITY"));
    City->SetSize(3);
  }
  // The tests use the result without a null check, so only names added in SetUp may be passed.
  TFieldDef *Def(const char *Name) { return Data.FieldDefs().Find(QLatin1String(Name)); }
};

TEST_F(TAdjustFixture, DefinitionsWithoutItemAreHiddenAndStringsEnlarged) {
  Defs.AdjustFieldDefs(Data.FieldDefs());
  EXPECT_FALSE(Def("ID")->HiddenCol());
  // A string definition grows to the item's size but never shrinks: NAME becomes 30, while CITY
  // stays at 5 although its item says 3. Shrinking would leave no room for data the set can
  // deliver.
  EXPECT_EQ(Def("NAME")->Size(), 30);
  EXPECT_EQ(Def("CITY")->Size(), 5);
  EXPECT_TRUE(Def("EXTRA")->HiddenCol());
  // The item takes the type as it is: no type defaults.
  TFieldDefsItem *Id = Defs.FindByFieldName(QStringLiteral("ID"));
  EXPECT_EQ(Id->DataType(), ftInteger);
  // Twenty is what a new item starts with. Setting ftInteger through SetDataType would have made
  // it 0, so this proves that the type was copied without its defaults.
  EXPECT_EQ(Id->Size(), 20);
  EXPECT_EQ(Defs.FindByFieldName(QStringLiteral("CITY"))->DataType(), ftWideString);
  // The hidden column gets no default field.
  Data.Open();
  EXPECT_EQ(Data.FieldCount(), 3);
  EXPECT_EQ(Data.FindField(QStringLiteral("EXTRA")), nullptr);
  EXPECT_EQ(Data.FieldByName(QStringLiteral("NAME"))->Size(), 30);
}

TEST_F(TAdjustFixture, AStarItemKeepsEveryDefinitionVisible) {
  // An item named * turns the hiding off, so EXTRA stays visible although no item names it.
  Defs.Add()->SetFieldName(QStringLiteral("*"));
  Defs.AdjustFieldDefs(Data.FieldDefs());
  EXPECT_FALSE(Def("EXTRA")->HiddenCol());
  Data.Open();
  EXPECT_EQ(Data.FieldCount(), 4);
}

TEST_F(TAdjustFixture, AnEmptyCollectionChangesNothing) {
  // An empty collection means that nothing has been defined, not that every column is unwanted.
  // Otherwise a data set without definitions would open with all its columns hidden.
  TFieldDefsCollection None(nullptr);
  None.AdjustFieldDefs(Data.FieldDefs());
  for (const char *Name : {"ID", "NAME", "CITY", "EXTRA"}) {
    EXPECT_FALSE(Def(Name)->HiddenCol()) << Name;
  }
  EXPECT_EQ(Def("NAME")->Size(), 10);
}

// --- Aggregate fields ---------------------------------------------------------------------------

TEST(FieldDefsCollection, AggregateFieldsFollowFooterKindsAndNames) {
  TComponent Owner;
  // The later names are there to clash. QTY cannot use SUMQTY because a data field has that name,
  // so it moves on to _QTY; for X both SUMX and _X are taken.
  TTestDataSet *Data = DataSetWithFields(&Owner, {{"A", ftFloat},
                                                  {"B", ftFloat},
                                                  {"C", ftFloat},
                                                  {"D", ftFloat},
                                                  {"E", ftFloat},
                                                  {"QTY", ftFloat},
                                                  {"SUMQTY", ftFloat},
                                                  {"X", ftFloat},
                                                  {"SUMX", ftFloat},
                                                  {"_X", ftFloat}});
  Data->SetName(QStringLiteral("Data"));
  struct TCase {
    const char *Item;
    TJmSummaryKind Kind;
    const char *Expression; // AggExpression
    bool Active;
    const char *Field;    // expected aggregate field; "" for none
    const char *Computes; // its expression
  };
  // A footer kind supplies the function, while an item with kind none can still bring its own
  // expression, as G does. F has neither, H is switched off and X finds no free name, so these
  // three give nothing. F, G and H have no data field, and G shows that none is needed.
  const TCase Cases[] = {
      {"A", jskSum, "", true, "SUMA", "SUM(A)"},
      {"B", jskMin, "", true, "SUMB", "MIN(B)"},
      {"C", jskMax, "", true, "SUMC", "MAX(C)"},
      {"D", jskCount, "", true, "SUMD", "COUNT(*)"},
      {"E", jskAverage, "", true, "SUME", "AVG(E)"},
      {"F", jskNone, "", true, "", ""},
      {"G", jskNone, "SUM(A*B)", true, "SUMG", "SUM(A*B)"},
      {"H", jskSum, "", false, "", ""},
      {"QTY", jskSum, "", true, "_QTY", "SUM(QTY)"},
      {"X", jskSum, "", true, "", ""},
  };
  TFieldDefsCollection Defs(nullptr);
  for (const TCase &C : Cases) {
    TFieldDefsItem *Item = Defs.Add();
    Item->SetFieldName(QLatin1String(C.Item));
    Item->SetDisplayLabel(QStringLiteral("Suma ") + QLatin1String(C.Item));
    Item->SetDisplayFormat(QStringLiteral("0.0"));
    Item->SummaryOptions()->SetFooterKind(C.Kind);
    Item->SummaryOptions()->SetAggExpression(QLatin1String(C.Expression));
    Item->SummaryOptions()->SetAggActive(C.Active);
  }
  Defs.GetItem(0)->SummaryOptions()->SetFooterFormat(QStringLiteral("#,##0"));
  Defs.Add(); // no name: nothing
  // An earlier aggregate is replaced.
  CreateAggregateField(Data, QStringLiteral("OLD"), QString(), QStringLiteral("COUNT(*)"));
  Defs.CreateAggregateFields(Data);
  // Counted from the table, this comes to seven: A to E, G and QTY. The rows without an expected
  // field are checked only through this total further down.
  int Expected = 0;
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Item);
    if (!*C.Field)
      continue;
    ++Expected;
    auto *F = qobject_cast<TAggregateField *>(Data->AggFields().FindField(QLatin1String(C.Field)));
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->Expression(), QLatin1String(C.Computes));
    EXPECT_TRUE(F->Active());
    EXPECT_EQ(F->FieldKind(), fkAggregate);
    EXPECT_EQ(F->DisplayLabel(), QStringLiteral("Suma ") + QLatin1String(C.Item));
    // The item's footer format comes first where one is set, which is only the case for A. The
    // others fall back to the display format.
    EXPECT_EQ(F->DisplayFormat(), QString(C.Item == QLatin1String("A") ? "#,##0" : "0.0"));
    // The component name is the data set's name followed by the field name, for example DataSUMA.
    EXPECT_EQ(F->Name(), QStringLiteral("Data") + QLatin1String(C.Field));
    EXPECT_EQ(F->Owner(), Data);
  }
  EXPECT_EQ(Data->AggFields().Count(), Expected);
  EXPECT_EQ(Data->AggFields().FindField(QStringLiteral("OLD")), nullptr);
  EXPECT_EQ(Data->FieldCount(), 10); // data fields untouched
  // An open data set keeps its aggregates.
  Data->Open();
  // Item 5 is F, which had no footer kind so far. Rebuilding the list would now add an eighth
  // aggregate, so the unchanged total shows that the call left the open data set alone.
  Defs.GetItem(5)->SummaryOptions()->SetFooterKind(jskSum);
  Defs.CreateAggregateFields(Data);
  EXPECT_EQ(Data->AggFields().Count(), Expected);
  // Aggregates are Null while the data set computes none.
  EXPECT_TRUE(Data->AggFields()[0]->IsNull());
  EXPECT_EQ(Data->AggFields()[0]->DisplayText(), QString());
}

// --- Applying definitions to fields ------------------------------------------------------------

TEST(FieldDefsCollection, ApplyMarksMissingFieldsAndKeepsEventsAlreadySet) {
  TComponent Owner;
  TTestDataSet *Data = DataSetWithFields(&Owner, {{"ID", ftInteger}, {"NAME", ftString}});
  TFieldDefsCollection Defs(nullptr);
  QStringList Calls;
  // The items stand in another order than the fields, with a name in between that the data set
  // lacks. That lets the test check both the reordering and the marking of missing fields.
  for (const char *Name : {"NAME", "MISSING", "ID"}) {
    TFieldDefsItem *Item = Defs.Add();
    Item->SetFieldName(QLatin1String(Name));
    Item->SetDisplayLabel(QStringLiteral("L_") + QLatin1String(Name));
    // Every item starts out marked as missing, so applying has to clear the mark for fields it
    // finds as well as leave it on the others.
    Item->SetNoExists(1);
    Item->OnChange = [&Calls, Name](TField *) { Calls << QStringLiteral("item ") + QLatin1String(Name); };
  }
  TField *Id = Data->FieldByName(QStringLiteral("ID"));
  TField *NameField = Data->FieldByName(QStringLiteral("NAME"));
  // ID has a handler of its own before the definitions are applied, and NAME has none. Only NAME
  // may take over the handler from its item.
  Id->OnChange = [&Calls](TField *) { Calls << QStringLiteral("field ID"); };
  Data->Open();
  Defs.ApplyToDataSet(Data);
  EXPECT_EQ(Defs.GetItem(0)->NoExists(), 0);
  EXPECT_EQ(Defs.GetItem(1)->NoExists(), 1);
  EXPECT_EQ(Defs.GetItem(2)->NoExists(), 0);
  EXPECT_EQ(Id->DisplayLabel(), QStringLiteral("L_ID"));
  // Fields follow the items' order.
  EXPECT_EQ(NameField->Index(), 0);
  // MISSING takes up no position, so ID follows directly after NAME.
  EXPECT_EQ(Id->Index(), 1);
  // The record is put into append state so that values can be set, and each assignment calls the
  // field's change handler once.
  Data->Append();
  Id->SetAsInteger(1);
  NameField->SetAsString(QStringLiteral("x"));
  EXPECT_EQ(Calls, (QStringList{QStringLiteral("field ID"), QStringLiteral("item NAME")}));
}

TEST(FieldDefsCollection, ApplyToFieldsAutoOnDefaultAndPersistentFields) {
  TFieldDefsCollection Defs(nullptr);
  TFieldDefsItem *IdItem = Defs.Add();
  IdItem->SetFieldName(QStringLiteral("ID"));
  IdItem->SetDisplayLabel(QStringLiteral("Ident"));
  {
    // Default fields: the definitions are applied (with their kinds); the
    // collection gains nothing.
    TTestDataSet Data;
    Data.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    Data.FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    Data.Open();
    // The same call behaves differently for fields the data set made itself and for fields that
    // existed beforehand. This check makes sure the block really tests the first kind.
    ASSERT_TRUE(Data.DefaultFields());
    Defs.ApplyToFieldsAuto(Data.Fields(), false);
    EXPECT_EQ(Data.FieldByName(QStringLiteral("ID"))->DisplayLabel(), QStringLiteral("Ident"));
    EXPECT_EQ(Defs.Count(), 1);
  }
  {
    // Persistent fields, structure only: new fields get items, the existing
    // definitions are applied.
    TComponent Owner;
    TTestDataSet *Data = DataSetWithFields(&Owner, {{"ID", ftInteger}, {"NAME", ftString}});
    Data->FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Nazwisko"));
    Defs.ApplyToFieldsAuto(Data->Fields(), true);
    EXPECT_EQ(Defs.Count(), 2);
    EXPECT_EQ(Data->FieldByName(QStringLiteral("ID"))->DisplayLabel(), QStringLiteral("Ident"));
    // The new item was created from the structure alone and did not take over the label Nazwisko.
    // Applying it afterwards puts the field name back as the label.
    EXPECT_EQ(Data->FieldByName(QStringLiteral("NAME"))->DisplayLabel(), QStringLiteral("NAME"));
  }
  {
    // Persistent fields read first: their own settings win.
    TComponent Owner;
    TTestDataSet *Data = DataSetWithFields(&Owner, {{"ID", ftInteger}});
    Data->FieldByName(QStringLiteral("ID"))->SetDisplayLabel(QStringLiteral("Numer"));
    Defs.ApplyToFieldsAuto(Data->Fields(), false);
    // Here the field's label moves into the item and replaces Ident, the reverse of the first
    // block, although both pass false. The difference is that these fields are persistent. Defs is
    // shared by the three blocks, so their order matters.
    EXPECT_EQ(IdItem->DisplayLabel(), QStringLiteral("Numer"));
    EXPECT_EQ(Data->FieldByName(QStringLiteral("ID"))->DisplayLabel(), QStringLiteral("Numer"));
  }
}

TEST(FieldDefsItem, ReadFromFieldAndApplyToFieldCarryTheSettings) {
  TComponent Owner;
  TFieldDefsHolder Holder;
  TTestDataSet *Data = DataSetWithFields(&Owner, {{"P", ftFloat}});
  TField *P = Data->FieldByName(QStringLiteral("P"));
  // The values from here on differ from what a new item holds, for example hidden instead of
  // visible and width 7 instead of 20. A setting that was not carried over would therefore show.
  P->SetVisible(false);
  P->SetAlignment(taCenter);
  P->SetDisplayLabel(QStringLiteral("Cena"));
  static_cast<TFloatField *>(P)->SetDisplayFormat(QStringLiteral("0.00"));
  P->SetDisplayWidth(7);
  P->SetTag(5);
  P->SetEditMask(QStringLiteral("999"));
  P->SetOrigin(QStringLiteral("t.p"));
  P->SetProviderFlags(pfInKey);
  P->SetDefaultExpression(QStringLiteral("0"));
  P->SetLookupDataSet(Holder.Lookup);
  P->SetKeyFields(QStringLiteral("K"));
  TFieldDefsCollection Defs(nullptr);
  Defs.ReadFromDataSet(Data, true);
  ASSERT_EQ(Defs.Count(), 1);
  TFieldDefsItem *Item = Defs.GetItem(0);
  EXPECT_EQ(Item->DataType(), ftFloat);
  EXPECT_FALSE(Item->Visible());
  EXPECT_EQ(Item->Alignment(), taCenter);
  EXPECT_EQ(Item->DisplayLabel(), QStringLiteral("Cena"));
  EXPECT_EQ(Item->DisplayFormat(), QStringLiteral("0.00"));
  EXPECT_EQ(Item->DisplayWidth(), 7);
  EXPECT_EQ(Item->Tag(), 5);
  EXPECT_EQ(Item->EditMask(), QStringLiteral("999"));
  EXPECT_EQ(Item->Origin(), QStringLiteral("t.p"));
  EXPECT_EQ(Item->ProviderFlags(), TProviderFlags(pfInKey));
  EXPECT_EQ(Item->LookupDataSet(), Holder.Lookup);
  EXPECT_EQ(Item->KeyFields(), QStringLiteral("K"));
  EXPECT_TRUE(Item->IsNumeric());
  // A framework field's grid options come along; a hidden field stays hidden.
  auto *J = static_cast<TJFloatField *>(FieldClassOf<TJFloatField>(&Owner));
  // This field belongs to no data set and is read directly by an item. It has grid and time
  // options that the plain float field above lacks.
  J->SetFieldName(QStringLiteral("J"));
  J->SetVisible(false);
  J->ExtOptions()->SetFooter(true);
  J->TimeOptions()->SetTimeFormat(QStringLiteral("TM"));
  TFieldDefsItem *JItem = Defs.Add();
  JItem->ReadFromField(J);
  EXPECT_FALSE(JItem->Visible());
  EXPECT_TRUE(JItem->ExtOptions()->Footer());
  EXPECT_EQ(JItem->TimeOptions()->TimeFormat(), QStringLiteral("TM"));
  // The extra item goes away again, so that only the definition of P is applied to the second data
  // set.
  Defs.Delete(JItem->Index());

  TTestDataSet *Other = DataSetWithFields(&Owner, {{"P", ftFloat}});
  // The second data set has a fresh field of the same name. What arrives there has passed through
  // the item, so both halves of the route are tested: field to item and item to field.
  Defs.ApplyToDataSet(Other);
  TField *Q = Other->FieldByName(QStringLiteral("P"));
  EXPECT_FALSE(Q->Visible());
  EXPECT_EQ(Q->Alignment(), taCenter);
  EXPECT_EQ(static_cast<TFloatField *>(Q)->DisplayFormat(), QStringLiteral("0.00"));
  EXPECT_EQ(Q->EditMask(), QStringLiteral("999"));
  EXPECT_EQ(Q->LookupDataSet(), Holder.Lookup);
  EXPECT_EQ(Q->ProviderFlags(), TProviderFlags(pfInKey));
  EXPECT_EQ(Q->Tag(), 5);
}

TEST(FieldDefsItem, AssignCopiesEverythingButThePositionAndTheTag) {
  TFieldDefsHolder Holder;
  TFieldDefsCollection *Defs = Holder.FieldDefs();
  // The spare item puts Source at position 1 while Target sits at 0 in its own collection. Copying
  // the position would therefore be noticed.
  Defs->Add();
  TFieldDefsItem *Source = Defs->Add();
  FillEveryProperty(Source, Holder, 1);
  Source->OnChange = [](TField *) {};
  TFieldDefsCollection Copy(nullptr);
  TFieldDefsItem *Target = Copy.Add();
  Target->SetTag(7);
  Target->Assign(Source);
  EXPECT_EQ(Target->Index(), 0);
  EXPECT_EQ(Target->Tag(), 7) << "the target keeps its own tag";
  for (const TPropInfo &Info : GetPropInfos(Source->metaObject()))
    if (Info.Kind != TTypeKind::Class && Info.Name != u"FieldIndex" && Info.Name != u"Tag") {
      // The loop goes over the item's own property list, leaving out the position and the tag,
      // which are meant to stay as they are. The nested options follow in a loop of their own.
      EXPECT_EQ(PropText(Target, Info.Prop.name()), PropText(Source, Info.Prop.name())) << Info.Prop.name();
    }
  for (const char *Sub : {"ExtOptions", "SummaryOptions", "EditorOptions", "TimeOptions", "NumericCalculator"})
    for (const TPropInfo &Info : GetPropInfos(SubObject(Source, Sub)->metaObject()))
      if (Info.Kind != TTypeKind::Class) {
        EXPECT_EQ(PropText(SubObject(Target, Sub), Info.Prop.name()),
                  PropText(SubObject(Source, Sub), Info.Prop.name()))
            << Sub << "." << Info.Prop.name();
      }
  // A reference to another component is copied as a reference: both items point to the same source
  // afterwards.
  EXPECT_EQ(Target->ListSource(), Holder.Source);
  EXPECT_EQ(Target->DisplayLabel2(), Source->DisplayLabel()); // the label when no second label
  EXPECT_TRUE(bool(Target->OnChange));
  Source->SetDisplayLabel2(QStringLiteral("Drugi"));
  // Once the source has a second label of its own, that label is copied, and it replaces the one
  // filled in by the first Assign.
  Target->Assign(Source);
  EXPECT_EQ(Target->DisplayLabel2(), QStringLiteral("Drugi"));
}

// --- Object text ------------------------------------------------------------------------------

TEST(FieldDefsCollection, EveryPropertyAndOptionSurvivesObjectText) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TFieldDefsHolder Holder;
  Holder.SetName(QStringLiteral("Defs1"));
  for (int Seed = 0; Seed < 3; ++Seed)
    FillEveryProperty(Holder.FieldDefs()->Add(), Holder, Seed);
  Holder.FieldDefs()->Add()->SetFieldName(QStringLiteral("PLAIN")); // defaults only
  Holder.FieldDefs()->GetItem(0)->OnChange = [](TField *) {};
  const QString Text = HolderText(Holder);
  // The change handler and the missing mark belong to the running program and are not written,
  // although the first item does have a handler.
  EXPECT_FALSE(Text.contains(QStringLiteral("OnChange")));
  EXPECT_FALSE(Text.contains(QStringLiteral("NoExists")));

  TFieldDefsHolder Read;
  // The name is part of the text, so both holders need the same one for the whole-text comparison
  // below.
  Read.SetName(QStringLiteral("Defs1"));
  ObjectTextToComponent(&Read, Text);
  EXPECT_EQ(HolderText(Read), Text);
  ASSERT_EQ(Read.FieldDefs()->Count(), 4);
  for (int I = 0; I < 4; ++I) {
    SCOPED_TRACE(I);
    TFieldDefsItem *A = Holder.FieldDefs()->GetItem(I);
    TFieldDefsItem *B = Read.FieldDefs()->GetItem(I);
    for (const TPropInfo &Info : GetPropInfos(A->metaObject()))
      if (Info.Kind != TTypeKind::Class) {
        EXPECT_EQ(PropText(B, Info.Prop.name()), PropText(A, Info.Prop.name())) << Info.Prop.name();
      }
    // References are stored by name and must lead to the new holder's own components, not back to
    // those of the holder that was written. Where the original had none, null is expected.
    EXPECT_EQ(B->ListSource(), A->ListSource() ? Read.Source : nullptr);
    EXPECT_EQ(B->LookupDataSet(), A->LookupDataSet() ? Read.Lookup : nullptr);
    // The loop above skips nested objects, so a selection of their values is compared here one by
    // one.
    EXPECT_EQ(B->EditorOptions()->InitPropsList(), A->EditorOptions()->InitPropsList());
    EXPECT_EQ(B->EditorOptions()->LookupSource(), A->EditorOptions()->LookupSource() ? Read.Source : nullptr);
    EXPECT_EQ(B->TimeOptions()->TimeFormat(), A->TimeOptions()->TimeFormat());
    EXPECT_EQ(B->TimeOptions()->Active(), A->TimeOptions()->Active());
    EXPECT_EQ(B->NumericCalculator()->DefaultCalcOutUnit(), A->NumericCalculator()->DefaultCalcOutUnit());
    EXPECT_EQ(B->ExtOptions()->NeverVisible(), A->ExtOptions()->NeverVisible());
    EXPECT_EQ(B->ExtOptions()->IsSystemField(), A->ExtOptions()->IsSystemField());
    EXPECT_EQ(B->SummaryOptions()->GroupKind(), A->SummaryOptions()->GroupKind());
  }
  // Reading keeps the values as written: no type defaults on the way.
  EXPECT_EQ(Read.FieldDefs()->GetItem(0)->Size(), 7);
}

} // namespace
