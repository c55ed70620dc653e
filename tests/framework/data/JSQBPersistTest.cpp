// A statement's header, parameter lists and XML-stored content: defaults at
// creation against the clear operation, the change notification, SQL by kind,
// parameter counts, copying, and a full content with hostile texts through
// the XML writer and reader, checked by xmllint and Qt's own XML reader.

#include "ErrorOf.h"
#include "FieldDefsTestSupport.h"

#include "framework/data/JSQBPersist.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateTime.h"

#include <QMetaProperty>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Counts the change notifications of its header.
class TCountingSQBPersist : public TSQBPersist {
public:
  using TSQBPersist::TSQBPersist;
  // Tests read this right after an action: 0 means the action was silent, 3 after a full read
  // means one call for each SQL list stored.
  int Changes = 0;
  // Only counts; the base handler is not called, so the number is the sole effect of a
  // notification.
  void DoSQLChanged() override { ++Changes; }
};

// The reader and writer service for the stored texts of one test.
class SQBPersistXml : public ::testing::Test {
protected:
  // Google Test runs this pair around each TEST_F, so the service starts anew for every test and
  // is taken down even when an ASSERT leaves the body early.
  void SetUp() override { JmStoreUtilsInitialization(); }
  void TearDown() override { JmStoreUtilsFinalization(); }
};

// The returned list is a temporary that dies at the end of the calling expression. The tests read
// the header's lines after that, so the setters must copy the lines and not keep a pointer to this
// list.
TStringList SQLLines(const QStringList &Items) { return TStringList(Items); }

// The names of the child elements of the first element named Parent.
QStringList ChildElements(const QString &Xml, const QString &Parent) {
  // Parses only as far as the end of Parent. If Parent never appears, the whole text is read and
  // the result is empty.
  QXmlStreamReader R(Xml);
  QStringList Names;
  // -1 means Parent has not been met, 0 directly inside it, 1 inside one of its children. For
  // <P><A><B/></A></P> with P as Parent, P sets 0, A gives 1 and is recorded, B gives 2 and is
  // skipped, and the end tags bring the depth back to 0.
  int Depth = -1;
  while (!R.atEnd()) {
    const auto Token = R.readNext();
    if (Token == QXmlStreamReader::StartElement) {
      // The increment runs only once Parent has been found. A deeper element that carries Parent's
      // name fails the Depth < 0 test below, so it cannot restart the search.
      if (Depth >= 0 && ++Depth == 1)
        Names << R.name().toString();
      else if (Depth < 0 && R.name() == Parent)
        Depth = 0;
    } else if (Token == QXmlStreamReader::EndElement && Depth >= 0) {
      // An end tag at depth 0 is Parent's own. Leaving before the decrement keeps the depth from
      // falling to -1, which would let a later element of the same name add its children.
      if (Depth == 0)
        break;
      --Depth;
    }
  }
  // Covers the text only up to the point where the loop stopped; whatever follows Parent's end tag
  // has not been parsed.
  EXPECT_FALSE(R.hasError()) << R.errorString().toStdString();
  return Names;
}

} // namespace

// A new header and a cleared one are not alike: the three Use and Show filter flags and ShowParams
// are off at creation but on after Reset, and only Reset gives an InternalId.
TEST(TSQBInfo, CreateAgainstReset) {
  TSQBInfo Created;
  TSQBInfo Cleared;
  // Each value set here differs from what Reset must leave, so a field that Reset forgot would
  // show in the table below. The flags expected to turn on are left at their initial false for the
  // same reason.
  Cleared.Title = u"T"_qs;
  Cleared.SQBType = sqtStoredProc;
  Cleared.View_Header = false;
  Cleared.View_Footer = true;
  Cleared.SQBReadOnly = true;
  Cleared.GetSQL()->Add(u"SELECT 1"_qs);
  Cleared.SQLInit()->Add(u"SET @a = 1"_qs);
  Cleared.SQLFinal()->Add(u"DROP TABLE t"_qs);
  int Notified = 0;
  // Installed after the lists are filled, so adding those lines cannot be counted and only Reset
  // could raise the number.
  Cleared.SetChangeCallback(nullptr, [&] { ++Notified; });
  Cleared.Reset();
  EXPECT_EQ(Notified, 0);

  const struct {
    const char *Name;
    // Values are read by published name. A name the class does not publish gives an invalid
    // QVariant, which matches no expected value, so renaming a property fails its row.
    QVariant Created, Reset;
  } Cases[] = {
      {"Descryption", u""_qs, u""_qs},       {"Version", u""_qs, u""_qs},
      {"VersionGUI", u""_qs, u""_qs},        {"Title", u""_qs, u""_qs},
      {"ExternalFileName", u""_qs, u""_qs},  {"UseDefaultDataBase", false, true},
      {"UseFilters", false, true},           {"ShowFilters", false, true},
      {"ShowParams", false, true},           {"SQBReadOnly", false, false},
      {"SQL", QStringList(), QStringList()}, {"SQLInit", QStringList(), QStringList()},
      {"SQLFinal", QStringList(), QStringList()}, {"SQLInitText", u""_qs, u""_qs},
      {"SQLFinalText", u""_qs, u""_qs},      {"View_Grouping", false, false},
      {"View_Filtered", false, false},       {"View_Navigator", false, false},
      {"View_Indicator", false, false},      {"View_Footer", false, false},
      {"View_Header", true, true},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(Created.property(C.Name), C.Created);
    EXPECT_EQ(Cleared.property(C.Name), C.Reset);
  }
  EXPECT_EQ(Created.SQBType, sqtQuery);
  EXPECT_EQ(Cleared.SQBType, sqtQuery);
  EXPECT_EQ(Created.InternalId, QString());
  // Braces, upper-case hexadecimal digits in groups of 8-4-4-4-12, and nothing before or after
  // them.
  const QRegularExpression Guid(u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"_qs);
  EXPECT_TRUE(Guid.match(Cleared.InternalId).hasMatch()) << Cleared.InternalId.toStdString();
  const QString First = Cleared.InternalId;
  Cleared.Reset();
  EXPECT_NE(Cleared.InternalId, First) << "every reset makes a new identity";
}

// The rows split the ways of changing SQL in two. The list setters, SetSQLLines, the published SQL
// list and ChangeSQLText notify when the lines differ. The plain text setters, SetSQLTextByKind,
// the published init text, Assign and Reset change the lines silently.
TEST(TSQBInfo, NotifiesOnlyWhenTheSQLLinesReallyChange) {
  const QStringList Main{u"SELECT a"_qs, u"FROM t"_qs};
  const QStringList Init{u"SET @x = 1"_qs};
  const struct {
    const char *Name;
    std::function<void(TSQBInfo &)> Change;
    // How many calls the change must cause. The lists after it give the full state expected
    // afterwards, including the lists the change must not touch.
    int Notified;
    QStringList SQL, SQLInit, SQLFinal;
  } Cases[] = {
      {"same lines", [&](TSQBInfo &I) { I.SetSQL(SQLLines(Main)); }, 0, Main, Init, {}},
      {"new lines", [](TSQBInfo &I) { I.SetSQL(SQLLines({u"SELECT b"_qs})); }, 1, {u"SELECT b"_qs}, Init, {}},
      {"an empty line added", [&](TSQBInfo &I) { I.SetSQL(SQLLines(Main + QStringList{QString()})); }, 1,
       Main + QStringList{QString()}, Init, {}},
      {"the same text", [](TSQBInfo &I) { I.ChangeSQLText(u"SELECT a\r\nFROM t\r\n"_qs); }, 0, Main, Init, {}},
      {"the same text without the last line end", [](TSQBInfo &I) { I.ChangeSQLText(u"SELECT a\nFROM t"_qs); },
       0, Main, Init, {}},
      {"another text", [](TSQBInfo &I) { I.ChangeSQLText(u"SELECT c"_qs); }, 1, {u"SELECT c"_qs}, Init, {}},
      {"the main text set directly", [](TSQBInfo &I) { I.SetSQLText(u"SELECT d"_qs); }, 0, {u"SELECT d"_qs},
       Init, {}},
      {"init lines", [](TSQBInfo &I) { I.SetSQLInit(SQLLines({u"SET @x = 2"_qs})); }, 1, Main, {u"SET @x = 2"_qs},
       {}},
      {"the same init lines", [&](TSQBInfo &I) { I.SetSQLInit(SQLLines(Init)); }, 0, Main, Init, {}},
      {"final lines", [](TSQBInfo &I) { I.SetSQLFinal(SQLLines({u"DO 1"_qs})); }, 1, Main, Init, {u"DO 1"_qs}},
      {"init text", [](TSQBInfo &I) { I.SetSQLInitText(u"SET @y = 1"_qs); }, 0, Main, {u"SET @y = 1"_qs}, {}},
      {"final text", [](TSQBInfo &I) { I.SetSQLFinalText(u"DO 2"_qs); }, 0, Main, Init, {u"DO 2"_qs}},
      {"lines of kind 1", [](TSQBInfo &I) { I.SetSQLLines(1, SQLLines({u"DO 3"_qs})); }, 1, Main, {u"DO 3"_qs}, {}},
      {"lines of kind 9", [](TSQBInfo &I) { I.SetSQLLines(9, SQLLines({u"DO 4"_qs})); }, 1, {u"DO 4"_qs}, Init, {}},
      {"the same lines of kind 0", [&](TSQBInfo &I) { I.SetSQLLines(0, SQLLines(Main)); }, 0, Main, Init, {}},
      {"text of kind 2", [](TSQBInfo &I) { I.SetSQLTextByKind(u"DO 5"_qs, 2); }, 0, Main, Init, {u"DO 5"_qs}},
      {"the published list", [](TSQBInfo &I) { I.setProperty("SQL", QStringList{u"SELECT e"_qs}); }, 1,
       {u"SELECT e"_qs}, Init, {}},
      {"the published init text", [](TSQBInfo &I) { I.setProperty("SQLInitText", u"DO 6"_qs); }, 0, Main,
       {u"DO 6"_qs}, {}},
      {"assigned", [](TSQBInfo &I) {
         // Other has a main text but no init lines, and the row expects the init lines to be gone:
         // Assign replaces all three lists and does not merge them.
         TSQBInfo Other;
         Other.SetSQLText(u"SELECT f"_qs);
         I.Assign(&Other);
       }, 0, {u"SELECT f"_qs}, {}, {}},
      {"reset", [](TSQBInfo &I) { I.Reset(); }, 0, {}, {}, {}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Every row starts from the same header: the two lines of Main, the one line of Init and no
    // final lines. No row depends on the one before it.
    TSQBInfo Info;
    Info.SetSQLText(u"SELECT a\r\nFROM t"_qs);
    Info.SetSQLInitText(u"SET @x = 1"_qs);
    int Notified = 0;
    // Set only after the starting texts are in, so filling them is not counted.
    Info.SetChangeCallback(nullptr, [&] {
      ++Notified;
      EXPECT_EQ(Info.GetSQL()->UpdateCount(), 0) << "notified once the lines are in";
    });
    C.Change(Info);
    EXPECT_EQ(Notified, C.Notified);
    // All three lists are compared in every row, so a setter that writes to the wrong list fails
    // even when its count is right.
    EXPECT_EQ(Info.GetSQL()->ToStringList(), C.SQL);
    EXPECT_EQ(Info.SQLInit()->ToStringList(), C.SQLInit);
    EXPECT_EQ(Info.SQLFinal()->ToStringList(), C.SQLFinal);
  }
}

// Kind 1 selects the init list and kind 2 the final list; any other number, such as -1, 3 or 1000
// here, falls back to the main SQL and is no error.
TEST(TSQBInfo, SQLByKind) {
  TSQBPersist Persist;
  TSQBInfo &Info = *Persist.Properties();
  Info.SetSQLText(u"SELECT 1"_qs);
  // The input separates its lines with a bare line feed, while the expected text has a carriage
  // return and line feed after each line, the last one included: the text is rebuilt from the
  // lines, not kept as given.
  Info.SetSQLInitText(u"SET @a = 1\nSET @b = 2"_qs);
  Info.SetSQLFinalText(u"DO 0"_qs);
  const struct {
    int Kind;
    QString Text;
    TStrings *List;
  } Cases[] = {{-1, u"SELECT 1\r\n"_qs, Info.GetSQL()},         {0, u"SELECT 1\r\n"_qs, Info.GetSQL()},
               {1, u"SET @a = 1\r\nSET @b = 2\r\n"_qs, Info.SQLInit()}, {2, u"DO 0\r\n"_qs, Info.SQLFinal()},
               {3, u"SELECT 1\r\n"_qs, Info.GetSQL()},         {1000, u"SELECT 1\r\n"_qs, Info.GetSQL()}};
  // The statement and its header are asked through the same interface. Info is the header inside
  // Persist, so both must return the very same list objects, not equal copies.
  ISQLHolder *Holders[] = {&Info, &Persist};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Kind);
    for (ISQLHolder *H : Holders) {
      EXPECT_EQ(H->GetSQLTextByKind(C.Kind), C.Text);
      EXPECT_EQ(H->GetSQLLines(C.Kind), C.List);
    }
  }
  // Setting by kind changes only the list of that kind.
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Kind);
    TSQBInfo Target;
    Target.SetSQLTextByKind(u"X\r\nY"_qs, C.Kind);
    const QStringList Expected{u"X"_qs, u"Y"_qs};
    // Info's lists serve only as markers here: the address in C.List tells which of Target's lists
    // should hold X and Y, and the other two must stay empty.
    EXPECT_EQ(Target.GetSQL()->ToStringList(), C.List == Info.GetSQL() ? Expected : QStringList());
    EXPECT_EQ(Target.SQLInit()->ToStringList(), C.List == Info.SQLInit() ? Expected : QStringList());
    EXPECT_EQ(Target.SQLFinal()->ToStringList(), C.List == Info.SQLFinal() ? Expected : QStringList());
  }
  EXPECT_EQ(Persist.GetSQLText(), u"SELECT 1\r\n"_qs);
  EXPECT_EQ(Persist.GetSQL(), Info.GetSQL());
}

// A parameter counts as a filter parameter when its filter name is not empty. The name is not
// trimmed, so a single space counts too. In each row the two counts add up to the number of
// parameters.
TEST(TSQBParams, CountsAndAddParam) {
  const struct {
    const char *Name;
    QStringList Filters; // one parameter per entry: the filter it names
    int Filtered, Unflagged;
  } Cases[] = {{"empty", {}, 0, 0},
               {"three, one naming a filter", {QString(), u"F_DATA"_qs, QString()}, 1, 2},
               {"all naming filters", {u"A"_qs, u"B"_qs}, 2, 0},
               {"a blank filter name counts", {u" "_qs}, 1, 0}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TSQBParams Params;
    for (const QString &F : C.Filters) {
      TSQBParamPersist *P = Params.AddParam();
      // A new parameter goes to the end of the list, and the returned pointer is that item itself,
      // so setting it up through P changes the list's content.
      ASSERT_EQ(P, Params.Items(Params.Count() - 1));
      EXPECT_EQ(P->DisplayLabel, QString());
      P->SetFilterName(F);
    }
    EXPECT_EQ(Params.CountFilterParams(), C.Filtered);
    EXPECT_EQ(Params.CountUnflaggedParams(), C.Unflagged);
  }
}

TEST(TSQBParamPersist, ValueUnderTwoNamesAndAssign) {
  TSQBParams Params;
  TSQBParamPersist *P = Params.AddParam();
  // Published after the parameter's own properties, all three stored.
  const QMetaObject &Meta = TSQBParamPersist::staticMetaObject;
  // propertyOffset is the index of the first property a class declares itself. Its equality with
  // the parent's property count shows that no class in between publishes anything.
  ASSERT_EQ(Meta.propertyOffset(), TJmParamPersist::staticMetaObject.propertyCount());
  ASSERT_EQ(Meta.propertyCount() - Meta.propertyOffset(), 3);
  const char *const Added[] = {"ParamValue", "ParamText", "DisplayLabel"};
  for (int N = 0; N < 3; ++N) {
    SCOPED_TRACE(Added[N]);
    EXPECT_STREQ(Meta.property(Meta.propertyOffset() + N).name(), Added[N]);
    EXPECT_TRUE(Meta.property(Meta.propertyOffset() + N).isStored());
  }
  P->SetName(u"KWOTA"_qs);
  P->SetFieldType(ftFloat);
  // The type was set first, so the text is read as a number: "2.5" becomes the double 2.5 and not
  // a string.
  P->setProperty("ParamText", u"2.5"_qs);
  EXPECT_EQ(P->Value().AsDouble(), 2.5);
  EXPECT_EQ(P->property("ParamValue").toString(), P->GetInputValue());
  // "abc" is no number, so the float parameter becomes Null and does not keep 2.5 or fall to 0.
  // Reading the text back then gives the marker for Null.
  P->setProperty("ParamValue", u"abc"_qs);
  EXPECT_TRUE(P->IsNull());
  EXPECT_EQ(P->property("ParamText").toString(), u"(NULL)"_qs);

  // Values whose text shows fewer digits than they hold come over exactly.
  const struct {
    const char *Name;
    TFieldType Type;
    Variant Value;
  } Cases[] = {{"float", ftFloat, Variant(0.1 + 0.2)},
               {"date-time with milliseconds", ftDateTime, Variant::FromDate(EncodeDateTime(2024, 3, 7, 14, 30, 5, 250))},
               {"text", ftString, Variant(u"O'Neil <&> \"ż\""_qs)},
               {"no value", ftInteger, Variant::Null()}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TSQBParams From;
    TSQBParamPersist *S = From.AddParam();
    S->SetName(u"P"_qs);
    S->SetFieldType(C.Type);
    S->SetValue(C.Value);
    S->DisplayLabel = u"Kwota zł"_qs;
    S->SetFilterName(u"F"_qs);
    S->IfSQLEmptyValue()->SetEmptyType(svetNULL);
    TSQBParams To;
    TSQBParamPersist *T = To.AddParam();
    // A copy made through display text would fail here: 0.1 + 0.2 is held as 0.30000000000000004,
    // which a shorter text shows as 0.3, and the date-time would lose its 250 milliseconds.
    T->Assign(S);
    EXPECT_EQ(T->DataType(), C.Type);
    EXPECT_EQ(VarType(T->Value()), VarType(C.Value));
    // Null is tested by VarIsNull on its own branch, so the result does not rest on how two Nulls
    // compare.
    EXPECT_TRUE(VarIsNull(C.Value) ? VarIsNull(T->Value()) : T->Value() == C.Value);
    EXPECT_EQ(T->ParamValue(), S->ParamValue());
    EXPECT_EQ(T->DisplayLabel, u"Kwota zł"_qs);
    EXPECT_EQ(T->FilterName(), u"F"_qs);
    EXPECT_EQ(T->IfSQLEmptyValue()->EmptyType(), svetNULL);
  }

  // A plain parameter copies what it has; a parameter list copies item by item.
  TParam Plain;
  Plain.SetName(u"X"_qs);
  Plain.SetAsInteger(7);
  TSQBParamPersist Lone;
  Lone.DisplayLabel = u"keep"_qs;
  Lone.Assign(&Plain);
  EXPECT_EQ(Lone.Name(), u"X"_qs);
  EXPECT_EQ(Lone.DisplayLabel, u"keep"_qs);
  TSQBParams Copy;
  // The target starts with one parameter of its own. A count of 1 after the copy shows that the
  // old item was replaced and not kept beside the new one.
  Copy.AddParam();
  Copy.Assign(&Params);
  ASSERT_EQ(Copy.Count(), 1);
  EXPECT_EQ(Copy.Items(0)->Name(), u"KWOTA"_qs);
  // P still holds the Null left by "abc"; syncing must not turn it into a zero or an empty text.
  P->SyncValue();
  EXPECT_TRUE(P->IsNull());
}

TEST(TSQBPersist, AssignAndSettersCopy) {
  TSQBPersist From;
  From.Properties()->Title = u"Sprzedaż"_qs;
  From.Properties()->SQBType = sqtExecute;
  From.Properties()->View_Grouping = true;
  From.Properties()->ChangeSQLText(u"SELECT 1"_qs);
  From.Properties()->SetSQLFinalText(u"DO 1"_qs);
  From.FieldDefsCollection()->Add()->SetFieldName(u"ID"_qs);
  From.Params()->AddParam()->SetName(u"P1"_qs);
  // One ordinary parameter against two hash parameters: the different counts and names expose a
  // copy that mixes up the two lists.
  From.ParamsHash()->AddParam()->SetName(u"H1"_qs);
  From.ParamsHash()->AddParam()->SetName(u"H2"_qs);

  // An ASSERT that fails in here leaves only this lambda; the calling block goes on with its own
  // checks.
  auto Check = [](TSQBPersist &T) {
    EXPECT_EQ(T.Properties()->Title, u"Sprzedaż"_qs);
    EXPECT_EQ(T.Properties()->SQBType, sqtExecute);
    EXPECT_TRUE(T.Properties()->View_Grouping);
    EXPECT_EQ(T.GetSQLText(), u"SELECT 1\r\n"_qs);
    EXPECT_EQ(T.GetSQLTextByKind(2), u"DO 1\r\n"_qs);
    ASSERT_EQ(T.FieldDefsCollection()->Count(), 1);
    EXPECT_EQ(T.FieldDefsCollection()->GetItem(0)->FieldName(), u"ID"_qs);
    ASSERT_EQ(T.Params()->Count(), 1);
    EXPECT_EQ(T.Params()->Items(0)->Name(), u"P1"_qs);
    ASSERT_EQ(T.ParamsHash()->Count(), 2);
    EXPECT_EQ(T.ParamsHash()->Items(1)->Name(), u"H2"_qs);
  };
  {
    SCOPED_TRACE("Assign");
    TCountingSQBPersist To;
    To.Assign(&From);
    Check(To);
    EXPECT_EQ(To.Changes, 0) << "copying is no change of the statement's SQL";
  }
  {
    SCOPED_TRACE("setters");
    TCountingSQBPersist To;
    // The addresses are taken before the setters run. Afterwards they must be unchanged, because
    // each setter copies content into the object the statement already owns and does not adopt the
    // one passed in.
    TSQBInfo *const Owned[] = {To.Properties()};
    TCollection *const Lists[] = {To.FieldDefsCollection(), To.Params(), To.ParamsHash()};
    To.SetProperties(From.Properties());
    To.SetFieldDefsCollection(From.FieldDefsCollection());
    To.SetParams(From.Params());
    To.SetParamsHash(From.ParamsHash());
    Check(To);
    EXPECT_EQ(To.Properties(), Owned[0]);
    EXPECT_EQ(To.FieldDefsCollection(), Lists[0]);
    EXPECT_EQ(To.Params(), Lists[1]);
    EXPECT_EQ(To.ParamsHash(), Lists[2]);
    // The items are new objects too, so a later change to one statement's parameter does not reach
    // the other.
    EXPECT_NE(To.Params()->Items(0), From.Params()->Items(0));
    // The header keeps calling its own owner after being copied into.
    To.Properties()->ChangeSQLText(u"SELECT 2"_qs);
    // Exactly 1 also shows that the four setters above raised no notification: the single call
    // comes from ChangeSQLText.
    EXPECT_EQ(To.Changes, 1);
    EXPECT_EQ(From.GetSQLText(), u"SELECT 1\r\n"_qs);
  }
  // A source of a foreign class is refused with an error that names both classes, and the target
  // keeps its content, as the title check at the end shows.
  TComponent Other;
  EXPECT_EQ(ErrorOf<EConvertError>([&] { From.Assign(&Other); }), u"Cannot assign a TComponent to a TSQBPersist"_qs);
  EXPECT_EQ(ErrorOf<EConvertError>([&] { From.Properties()->Assign(&Other); }),
            u"Cannot assign a TComponent to a TSQBInfo"_qs);
  EXPECT_EQ(From.Properties()->Title, u"Sprzedaż"_qs);
}

// Fills a statement, writes it as XML, has an outside tool parse it, reads it into a second
// statement and writes that again. Equal texts alone would not reveal a value the writer drops, so
// the properties, field definitions and parameters are also compared one by one.
TEST_F(SQBPersistXml, FullContentRoundTripsWithHostileTexts) {
  // Each part can be lost in its own way. XML readers turn a raw carriage return and line feed
  // into a line feed, "&amp;" must come back as those five characters and not as "&", and the
  // emoji needs two UTF-16 units.
  const QString Hostile = u"O'Neil \"cytat\" <b>&amp; a  b ZAŻÓŁĆ gęślą jaźń\r\nnowa\tlinia \u007f\u0085\u00ff€\uFFFD😀"_qs;
  TSQBPersist From;
  From.SetTag(3);
  TSQBInfo &I = *From.Properties();
  I.Descryption = Hostile;
  I.Version = u"7.0"_qs;
  I.VersionGUI = u"2.1 <beta>"_qs;
  I.Title = u"Sprzedaż & zwroty"_qs;
  I.InternalId = u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"_qs;
  I.ExternalFileName = u"/dane/raporty/sprzedaż \"2024\".sqb"_qs;
  I.UseDefaultDataBase = true;
  I.ShowParams = true;
  I.SQBType = sqtStoredProc;
  I.View_Footer = true;
  I.View_Header = false;
  // The comma, the quotes, the blank line and the runs of spaces would be damaged if the lines
  // were stored as a delimited or trimmed list.
  I.SetSQLText(u"SELECT nazwa, 'a,b' AS \"x y\"\r\n  FROM t -- <komentarz> & \"cytat\"\r\n\r\nWHERE kwota > 0  AND x < 'ó'\r\n"_qs);
  // An empty first line here and an empty last line in SQLFinal are the ones most easily lost when
  // a text is split back into lines.
  I.SQLInit()->Add(QString());
  I.SQLInit()->Add(u"SET @a = 'ż'"_qs);
  I.SQLFinal()->Add(u" DO 1 "_qs);
  I.SQLFinal()->Add(QString());

  TFieldDefsHolder Refs;
  FillEveryProperty(From.FieldDefsCollection()->Add(), Refs, 1);
  TFieldDefsItem *Plain = From.FieldDefsCollection()->Add();
  // The second definition holds plain values, among them an empty display format and a size of 20
  // on a float field. It is checked by index 1 after the read.
  Plain->SetFieldName(u"KWOTA"_qs);
  Plain->SetDataType(ftFloat);
  Plain->SetDisplayFormat(QString());
  Plain->SetSize(20);
  // Links to other objects are cleared before writing, so the comparison after the read covers
  // only values kept in the definitions themselves.
  for (int N = 0; N < From.FieldDefsCollection()->Count(); ++N) {
    From.FieldDefsCollection()->GetItem(N)->SetListSource(nullptr);
    From.FieldDefsCollection()->GetItem(N)->SetLookupDataSet(nullptr);
  }

  auto AddParam = [](TSQBParams &L, const QString &Name, TFieldType Type, const Variant &Value) {
    TSQBParamPersist *P = L.AddParam();
    P->SetName(Name);
    P->SetFieldType(Type);
    // An empty Variant means that no value is to be set, which is not the same as setting Null.
    // ILE gets its value as text afterwards, and OD stays without one.
    if (!VarIsEmpty(Value))
      P->SetValue(Value);
    return P;
  };
  AddParam(*From.Params(), u"TEKST"_qs, ftString, Variant(Hostile))->DisplayLabel = Hostile;
  // Digits in a text parameter must come back as a string; the VarType comparison after the read
  // would catch a reader that turned them into a number.
  AddParam(*From.Params(), u"LICZBA_JAKO_TEKST"_qs, ftString, Variant(u"12"_qs));
  TSQBParamPersist *Count = AddParam(*From.Params(), u"ILE"_qs, ftInteger, Variant());
  Count->SetParamValue(u"42"_qs);
  Count->SetFilterName(u"F_ILE"_qs);
  AddParam(*From.Params(), u"KWOTA"_qs, ftFloat, Variant(0.1 + 0.2))->SetFilterValueKind(pfvkFilterUpValue);
  // The 999 milliseconds would vanish in a text that stops at whole seconds.
  AddParam(*From.Params(), u"CHWILA"_qs, ftDateTime,
           Variant::FromDate(EncodeDateTime(2024, 2, 29, 23, 59, 58, 999)));
  TSQBParamPersist *Empty = AddParam(*From.Params(), u"OD"_qs, ftDate, Variant());
  Empty->IfSQLEmptyValue()->SetEmptyType(svetCurrentDate);
  Empty->IfEditorEmptyValue()->SetEmptyValue(u"2024-01-31"_qs);
  AddParam(*From.ParamsHash(), u"TABELA"_qs, ftString, Variant(u"sprzedaż_2024"_qs))->DisplayLabel = u"Tabela"_qs;

  const QString Text = From.GetStoredText();
  ASSERT_FALSE(Text.isEmpty());

  // Properties in the published order; the booleans and SQBType always, the
  // view flags only when they differ from their defaults.
  EXPECT_EQ(ChildElements(Text, u"TSQBPersist"_qs),
            (QStringList{u"Tag"_qs, u"Properties"_qs, u"FieldDefsCollection"_qs, u"Params"_qs, u"ParamsHash"_qs}));
  // UseFilters is false and still written, while View_Grouping and the other view flags at their
  // defaults are absent. View_Footer and View_Header appear because both were switched away from
  // their defaults. SQLInitText and SQLFinalText are not stored, as the lists already carry those
  // lines.
  EXPECT_EQ(ChildElements(Text, u"Properties"_qs),
            (QStringList{u"Descryption"_qs, u"Version"_qs, u"VersionGUI"_qs, u"Title"_qs, u"InternalId"_qs,
                         u"ExternalFileName"_qs, u"UseDefaultDataBase"_qs, u"UseFilters"_qs, u"ShowFilters"_qs,
                         u"ShowParams"_qs, u"SQBReadOnly"_qs, u"SQBType"_qs, u"SQL"_qs, u"SQLInit"_qs,
                         u"SQLFinal"_qs, u"View_Footer"_qs, u"View_Header"_qs}));

  // An outside reader accepts the file as the statement document keeps it.
  const QString XmlLint = QStandardPaths::findExecutable(u"xmllint"_qs);
  if (XmlLint.isEmpty()) {
    // A missing tool fails the test without ending it, so the reading half below still runs.
    ADD_FAILURE() << "xmllint is not installed (.ci/install-deps installs libxml2-utils)";
  } else {
    bool Ok = false;
    // The tool reads raw bytes, so it is given the text after the code page conversion, where a
    // wrong encoding or a forbidden character shows as a parse error.
    const QByteArray Bytes = WideToAnsi(Text, &Ok);
    EXPECT_TRUE(Ok);
    QProcess Lint;
    Lint.start(XmlLint, {u"--noout"_qs, u"-"_qs});
    Lint.write(Bytes);
    // The "-" argument makes xmllint read standard input. Without this end of input it would keep
    // waiting until the time limit below ran out.
    Lint.closeWriteChannel();
    ASSERT_TRUE(Lint.waitForFinished(60000));
    EXPECT_EQ(Lint.exitCode(), 0) << Lint.readAllStandardError().toStdString();
  }

  TCountingSQBPersist To;
  To.SetStoredText(Text);
  EXPECT_EQ(To.Changes, 3) << "each of the three lists read notifies";
  EXPECT_FALSE(To.ComponentState().testAnyFlags(csLoading | csReading));
  // Writing what was read gives the same text, so a statement does not drift when it is loaded and
  // saved again and again.
  EXPECT_EQ(To.GetStoredText(), Text);
  EXPECT_EQ(To.Tag(), 3);

  const TSQBInfo &R = *To.Properties();
  // Walks the published properties from the first one after TPersistent's own, so a property added
  // to the header later is compared here without any change to the test.
  for (int N = TPersistent::staticMetaObject.propertyCount(); N < I.metaObject()->propertyCount(); ++N) {
    const QMetaProperty Prop = I.metaObject()->property(N);
    SCOPED_TRACE(Prop.name());
    EXPECT_EQ(R.property(Prop.name()), I.property(Prop.name()));
  }
  EXPECT_EQ(R.Descryption, Hostile);
  EXPECT_EQ(R.SQLFinal()->ToStringList(), (QStringList{u" DO 1 "_qs, QString()}));

  // The field definitions as the object-text writer sees them.
  TFieldDefsHolder Expected, Got;
  // Both collections go into the same kind of holder, so their object texts can differ only where
  // the definitions differ.
  Expected.SetFieldDefs(From.FieldDefsCollection());
  Got.SetFieldDefs(To.FieldDefsCollection());
  EXPECT_EQ(HolderText(Got), HolderText(Expected));
  EXPECT_EQ(To.FieldDefsCollection()->GetItem(1)->DisplayFormat(), QString());
  EXPECT_EQ(To.FieldDefsCollection()->GetItem(1)->Size(), 20);

  for (const auto &[A, B] : {std::pair{From.Params(), To.Params()}, std::pair{From.ParamsHash(), To.ParamsHash()}}) {
    // Must stop the test on a mismatch: the loop uses A's count to index B.
    ASSERT_EQ(B->Count(), A->Count());
    for (int N = 0; N < A->Count(); ++N) {
      const TSQBParamPersist &S = *A->Items(N), &T = *B->Items(N);
      SCOPED_TRACE(S.Name().toStdString());
      EXPECT_EQ(T.Name(), S.Name());
      EXPECT_EQ(T.DataType(), S.DataType());
      // Tells a parameter that was never given a value from one that was, a difference the value
      // text alone might not show.
      EXPECT_EQ(T.Bound(), S.Bound());
      EXPECT_EQ(VarType(T.Value()), VarType(S.Value()));
      if (!S.IsNull()) {
        EXPECT_TRUE(T.Value() == S.Value()) << T.ParamValue().toStdString();
      }
      EXPECT_EQ(T.ParamValue(), S.ParamValue());
      EXPECT_EQ(T.DisplayLabel, S.DisplayLabel);
      EXPECT_EQ(T.FilterName(), S.FilterName());
      EXPECT_EQ(T.FilterValueKind(), S.FilterValueKind());
      EXPECT_EQ(T.IfSQLEmptyValue()->EmptyType(), S.IfSQLEmptyValue()->EmptyType());
      EXPECT_EQ(T.IfEditorEmptyValue()->GetEmptyValue(), S.IfEditorEmptyValue()->GetEmptyValue());
      EXPECT_EQ(T.BuildValueSQL(), S.BuildValueSQL());
    }
  }
}

TEST_F(SQBPersistXml, ReadingWithoutSQLAndDamagedTexts) {
  // A statement read without SQL notifies nothing; a damaged text leaves the
  // content as it was.
  TSQBPersist From;
  From.Properties()->Title = u"A"_qs;
  TCountingSQBPersist To;
  To.SetStoredText(From.GetStoredText());
  EXPECT_EQ(To.Changes, 0);
  EXPECT_EQ(To.Properties()->Title, u"A"_qs);

  // The bad SQBType stands after a valid title and before the SQL. A reader that applied elements
  // as it met them would already have set the title to B when it failed, yet the title must still
  // be A.
  const QString Damaged = u"<FORM><TSQBPersist><Properties><Title>B</Title><SQBType>sqtNone</SQBType>"
                          u"<SQL>SELECT 2</SQL></Properties></TSQBPersist></FORM>"_qs;
  const QString Error = ErrorOf<EObjectReaderWriterError>([&] { To.SetStoredText(Damaged); });
  EXPECT_TRUE(Error.startsWith(SObjectWriteError)) << Error.toStdString();
  EXPECT_NE(Error.indexOf(u"SQBType"_qs), -1) << Error.toStdString();
  EXPECT_EQ(To.Properties()->Title, u"A"_qs);
  EXPECT_EQ(To.GetSQLText(), QString());
  EXPECT_EQ(To.Changes, 0);
  EXPECT_FALSE(To.ComponentState().testAnyFlags(csLoading | csReading));

  // Inside a load that began outside, the read leaves the load running.
  To.BeginLoading();
  // This read is nested in the load begun just above. It may end only its own part: the reading
  // flag must outlast it and fall when the outer EndLoading runs.
  To.SetStoredText(From.GetStoredText());
  EXPECT_TRUE(To.ComponentState().testFlag(csReading));
  To.EndLoading();
  EXPECT_FALSE(To.ComponentState().testAnyFlags(csLoading | csReading));
}
