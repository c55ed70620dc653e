// The fact pass's reader of each dimension kind: keys, NULL policies, ranges,
// composites and summaries, each as a table of cases.

#include "xhVorantisTestUtil.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <climits>

namespace {

using V = std::vector<Variant>;

// NullPoliciesOfPlainKinds crosses this list with both key types. A policy added to the
// enumeration has to be added here by hand, or that test goes on passing without covering it.
const TDimMemberIsNull AllNullPolicies[] = {dnTreatAsZero, dnCreateEmptyMember, dnIgnoreDimMember, dnException};

// A cube over one key column (and Amount = 1) opened with a NULL policy; the
// error text, or empty.
struct TOneDimension {
  TComponent Owner;
  // Owner has to stay declared above Cube: members are initialized in declaration order, and this
  // initializer passes Owner's address. The struct itself never deletes the cube, which is left to
  // its owner.
  TVorantis &Cube = *new TVorantis(&Owner);
  TDimSum *Item = nullptr;
  // FieldType is the type of the data set's column and MapType the type given to the map item, so
  // different types, such as ftInteger and ftWideString, test a conversion. The cube stays closed
  // here, which lets a test add a lookup table or set options before Open.
  TOneDimension(TFieldType FieldType, TFieldType MapType, const std::vector<Variant> &Keys) {
    Cube.Options()->SetShowProgressBar(false);
    std::vector<V> Rows;
    for (const Variant &K : Keys)
      Rows.push_back({K, 1.0});
    Cube.SetDataSet(MakeTable(&Owner, QStringLiteral("Facts"), {{u"Key", FieldType}, {u"Amount", ftFloat}}, Rows));
    Item = AddItem(Cube, QStringLiteral("Key"), MapType, dsDimension);
    AddItem(Cube, QStringLiteral("Amount"), ftFloat, dsSummary);
  }
  // ErrorOf reports success as the text "<no error>". It becomes an empty string here, so a test
  // can compare with QString() or call isEmpty().
  QString Open(TDimMemberIsNull Null) {
    Cube.Options()->SetDimMemberIsNull(Null);
    const QString Error = ErrorOf([&] { Cube.SetActive(true); });
    return Error == u"<no error>" ? QString() : Error;
  }
  // Index 0 is the key's dimension, since the only other map item, Amount, is a summary.
  const TDimension &D() const { return *Cube.Dimensions()->Items(0); }
  // Gives one member index per fact row that was kept. Rows the pass skips leave no gap, so keys
  // NULL, 1, NULL under dnIgnoreDimMember give just {0}.
  std::vector<int32_t> Members() const { return Column(*Cube.FactTable(), 0); }
};

} // namespace

TEST(FactPass, PlainIntegerKeys) {
  const Variant N = Variant::Null();
  // The rows are INT_MIN, then 3 to 900 in steps of 3, then INT_MIN and INT_MAX. The two extremes
  // lie 2^32 - 1 apart, so a key distance computed in 32 bits would overflow.
  std::vector<Variant> Outliers{INT_MIN};
  for (int I = 1; I <= 300; ++I)
    Outliers.push_back(I * 3);
  Outliers.push_back(INT_MIN);
  Outliers.push_back(INT_MAX);
  struct TCase {
    const char *Name;
    TFieldType Type;
    std::vector<Variant> Keys;
    TDimMemberIsNull Null;
    std::vector<int32_t> Keys32; // the members' keys, in member order
    std::vector<int32_t> Members;
    // Null means the cube must open. Otherwise this is the expected start of the message, and
    // Keys32 and Members are not looked at.
    const char16_t *Error;
  };
  // Members are numbered as their keys are first met: 5, 3, 5, 4 gives the keys {5, 3, 4} and the
  // rows {0, 1, 0, 2}. Where NULL counts as zero it shares the member of a real 0, and -0.0 and
  // 0.0 are one key as well.
  const TCase Cases[] = {
      {"dense", ftInteger, {5, 3, 5, 4}, dnTreatAsZero, {5, 3, 4}, {0, 1, 0, 2}, nullptr},
      {"far apart", ftLargeint, {int64_t(1000000000), -1000000000, 7, int64_t(1000000000)}, dnTreatAsZero,
       {1000000000, -1000000000, 7}, {0, 1, 2, 0}, nullptr},
      {"whole floats", ftFloat, {2.0, -0.0, 2.0, 0.0}, dnTreatAsZero, {2, 0}, {0, 1, 0, 1}, nullptr},
      {"NULL is zero", ftInteger, {0, N, 1}, dnTreatAsZero, {0, 1}, {0, 0, 1}, nullptr},
      {"NULL member is zero too", ftInteger, {N, 1}, dnCreateEmptyMember, {0, 1}, {0, 1}, nullptr},
      {"NULL rows skipped", ftInteger, {N, 1, N}, dnIgnoreDimMember, {1}, {0}, nullptr},
      {"NULL raises", ftInteger, {1, N}, dnException, {}, {}, u"The dimension member is null.\r\nDimension: Key"},
      {"beyond 32 bits", ftLargeint, {int64_t(1) << 31}, dnTreatAsZero, {}, {},
       u"The key value is not a 32-bit integer.\r\nDimension: Key\r\nField: Key\r\nValue: 2147483648"},
      {"a fraction", ftFloat, {2.0, 2.5}, dnTreatAsZero, {}, {},
       u"The key value is not a 32-bit integer.\r\nDimension: Key\r\nField: Key\r\nValue: 2"},
      {"text that is no number", ftWideString, {Variant(u"12"), Variant(u"=1+1")}, dnTreatAsZero, {}, {},
       u"The key value is not a 32-bit integer.\r\nDimension: Key\r\nField: Key\r\nValue: =1+1"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TOneDimension Cube(C.Type, ftInteger, C.Keys);
    const QString Error = Cube.Open(C.Null);
    if (C.Error) {
      // Only the start is compared. The key 2.5 is listed as "Value: 2", which leaves the decimal
      // separator and the digits after it unchecked.
      EXPECT_TRUE(Error.startsWith(QString::fromUtf16(C.Error))) << Error.toStdString();
      continue;
    }
    // A failed ASSERT returns from the whole test, so the cases after this one do not run.
    ASSERT_EQ(Error, QString());
    EXPECT_EQ(Ints(Cube.D().Keys), C.Keys32);
    EXPECT_EQ(Cube.Members(), C.Members);
    // Only the length is checked: one entry per member, in whatever order.
    EXPECT_EQ(Ints(Cube.D().DatabaseOrder).size(), C.Keys32.size());
  }
  // An outlier first, then many keys close together, then the outlier again.
  TOneDimension Cube(ftInteger, ftInteger, Outliers);
  ASSERT_EQ(Cube.Open(dnTreatAsZero), QString());
  const std::vector<int32_t> Members = Cube.Members();
  // The loop below indexes Members by the row numbers of Outliers, so a shorter column must stop
  // the test here.
  ASSERT_EQ(Members.size(), Outliers.size());
  // Each row is followed through its member back to a key, so this part does not depend on how the
  // members are numbered.
  for (size_t R = 0; R < Outliers.size(); ++R)
    EXPECT_EQ(Cube.D().Keys.Items(Members[R]), Outliers[R].AsInteger()) << R;
  // There are 303 rows but 302 members: 300 multiples of 3, INT_MIN and INT_MAX. The second
  // INT_MIN has to find the first one's member after all the keys in between.
  EXPECT_EQ(Cube.D().MemberCount(), 302);
}

TEST(FactPass, PlainTextKeys) {
  const Variant N = Variant::Null();
  struct TCase {
    const char *Name;
    TFieldType Type;
    std::vector<Variant> Keys;
    TDimMemberIsNull Null;
    QStringList Captions;
    std::vector<int32_t> Members;
    const char16_t *Error;
  };
  // The first spelling met becomes the caption, so "Łódź" stays when "ŁÓDŹ" joins it. With text
  // keys dnTreatAsZero has no zero to use: NULL takes the caption "--- Null ---" and merges with a
  // key that equals it without regard to case.
  const TCase Cases[] = {
      {"wide, case merged", ftWideString, {Variant(u"Żółw"), Variant(u"żÓŁW"), Variant(u"a")}, dnTreatAsZero,
       {u"Żółw"_qs, u"a"_qs}, {0, 0, 1}, nullptr},
      {"ANSI, case merged", ftString, {Variant(u"Łódź"), Variant(u"ŁÓDŹ"), Variant(u"x")}, dnTreatAsZero,
       {u"Łódź"_qs, u"x"_qs}, {0, 0, 1}, nullptr},
      {"NULL named", ftWideString, {N, Variant(u"b"), N}, dnCreateEmptyMember, {u"--- Null ---"_qs, u"b"_qs},
       {0, 1, 0}, nullptr},
      {"NULL merges with its caption", ftWideString, {Variant(u"--- null ---"), N}, dnTreatAsZero,
       {u"--- null ---"_qs}, {0, 0}, nullptr},
      {"NULL rows skipped", ftString, {N, Variant(u"b")}, dnIgnoreDimMember, {u"b"_qs}, {0}, nullptr},
      {"NULL raises", ftString, {N}, dnException, {}, {}, u"The dimension member is null.\r\nDimension: Key"},
      {"numbers as text", ftInteger, {7, 8, 7}, dnTreatAsZero, {u"7"_qs, u"8"_qs}, {0, 1, 0}, nullptr},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The map type is text in all cases, so the ftInteger column of the last one must yield the
    // captions "7" and "8".
    TOneDimension Cube(C.Type, ftWideString, C.Keys);
    const QString Error = Cube.Open(C.Null);
    if (C.Error) {
      EXPECT_EQ(Error, QString::fromUtf16(C.Error));
      continue;
    }
    ASSERT_EQ(Error, QString());
    EXPECT_EQ(CaptionsOf(Cube.D()), C.Captions);
    EXPECT_EQ(Cube.Members(), C.Members);
    // A text dimension must still hold one entry in Keys per member, though the values are not
    // compared.
    EXPECT_EQ(Ints(Cube.D().Keys).size(), size_t(C.Captions.size()));
  }
}

// Text keys of a lookup table under every NULL and missing-key policy: table
// keys "a", "B"; facts "b", NULL, "zz".
TEST(FactPass, LookupTextKeys) {
  struct TCase {
    TDimMemberIsNull Null;
    TLookupHasntTheValue Missing;
    std::vector<int32_t> Members;
    const char16_t *Error;
  };
  // Fact "b" finds the table's "B" without regard to case and is member 2 wherever the cube opens.
  // Under dnCreateEmptyMember NULL is member 0. Under dnTreatAsZero it is handled like a key the
  // table lacks: dropped with lvIgnoreSumValue, added as member 3 with lvAddFactTableID, which
  // moves "zz" from 3 to 4.
  const TCase Cases[] = {
      {dnTreatAsZero, lvIgnoreSumValue, {2}, nullptr},
      {dnCreateEmptyMember, lvIgnoreSumValue, {2, 0}, nullptr},
      {dnIgnoreDimMember, lvAddFactTableID, {2, 3}, nullptr},
      {dnTreatAsZero, lvAddFactTableID, {2, 3, 4}, nullptr},
      {dnIgnoreDimMember, lvException, {},
       u"The dimension table hasn't the value from the fact table. \r\nDimension: Key\r\nDimension value: zz"},
      {dnException, lvIgnoreSumValue, {}, u"The dimension member is null.\r\nDimension: Key"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Null << "/" << C.Missing);
    TOneDimension Cube(ftWideString, ftWideString, {Variant(u"b"), Variant::Null(), Variant(u"zz")});
    auto *Lookup = MakeTable(&Cube.Owner, QStringLiteral("Keys"), {{u"Id", ftWideString}}, {{u"a"}, {u"B"}});
    // The lookup table and the policy for missing keys are set while the cube is still closed,
    // because Open runs the pass that uses them.
    Cube.Cube.SetLookupTable(Cube.Item, Lookup, QStringLiteral("Id"), QString(), QString());
    Cube.Cube.Options()->SetLookupHasntTheValue(C.Missing);
    const QString Error = Cube.Open(C.Null);
    if (C.Error) {
      EXPECT_EQ(Error, QString::fromUtf16(C.Error));
      continue;
    }
    ASSERT_EQ(Error, QString());
    EXPECT_EQ(Cube.Members(), C.Members);
  }
}

// A table row whose key is the one the NULL member is saved with (issue 64):
// a member of its own, which the facts of that key count on; NULL keys stay
// the NULL member's, and no row is refused as a duplicate.
TEST(FactPass, ATableRowHoldingTheNullMembersKey) {
  struct TCase {
    const char *Name;
    TFieldType Type;
    std::vector<V> Table; // Id, Name
    std::vector<Variant> Facts;
    QStringList Captions; // of the members, in member order
    std::vector<int32_t> Members;
  };
  const Variant N = Variant::Null();
  // The NULL member comes first, then the table's rows in their order. The facts INT_MIN, NULL, 7,
  // INT_MIN therefore land on 1, 0, 2, 1; a mix-up of the two equal keys would show as a 0 in
  // place of a 1.
  const TCase Cases[] = {
      {"integer keys", ftInteger, {{INT_MIN, u"min"}, {7, u"seven"}}, {INT_MIN, N, 7, INT_MIN},
       {u"--- Null ---"_qs, u"min"_qs, u"seven"_qs}, {1, 0, 2, 1}},
      {"text keys", ftWideString, {{u". ", u"dot"}, {u"a", u"A"}}, {u". ", N, u"a"},
       {u"--- Null ---"_qs, u"dot"_qs, u"A"_qs}, {1, 0, 2}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TOneDimension Cube(C.Type, C.Type, C.Facts);
    auto *Lookup = MakeTable(&Cube.Owner, QStringLiteral("Keys"), {{u"Id", C.Type}, {u"Name", ftWideString}}, C.Table);
    // Facts are matched on Id while the captions come from Name, so the caption "min" proves that
    // the table's own row was used.
    Cube.Cube.SetLookupTable(Cube.Item, Lookup, QStringLiteral("Id"), QStringLiteral("Name"), QString());
    // Duplicate table keys and fact keys without a table row both raise here. An opening without
    // error thus shows that the row with the NULL member's key was accepted and that the facts
    // found their rows.
    Cube.Cube.Options()->SetDupDimensionTableID(diException);
    Cube.Cube.Options()->SetLookupHasntTheValue(lvException);
    ASSERT_EQ(Cube.Open(dnCreateEmptyMember), QString());
    QStringList Captions;
    for (int32_t M = 0; M < Cube.D().MemberCount(); ++M)
      Captions << Cube.D().Captions->Strings(M);
    EXPECT_EQ(Captions, C.Captions);
    EXPECT_EQ(Cube.D().NullMember(), 0);
    EXPECT_EQ(Cube.Members(), C.Members);
  }
}

TEST(FactPass, CompositeKeys) {
  const Variant N = Variant::Null();
  struct TCase {
    const char *Name;
    TFieldType A, B;
    std::vector<V> Rows;
    // Each key is the path from the top, joined with ";", and a parent stands before its children.
    // An empty list means that the texts are not compared.
    QStringList Keys;
    std::vector<int32_t> Parents, Members;
  };
  // In the integer case 2024 and 1 make members 0 and 1, 2024 and 2 adds member 2 under 0, 2023
  // and 1 adds 3 and 4, and the repeated pair finds 1 again. A fact row holds the deepest member,
  // and top members have the parent -1.
  const TCase Cases[] = {
      {"integers", ftInteger, ftSmallint, {{2024, 1}, {2024, 2}, {2023, 1}, {2024, 1}},
       {u"2024"_qs, u"2024;1"_qs, u"2024;2"_qs, u"2023"_qs, u"2023;1"_qs}, {-1, 0, 0, -1, 3}, {1, 2, 4, 1}},
      // Texts equal without regard to case are one value, spelled as first met (issue 64).
      {"texts", ftWideString, ftString, {{u"x", u"y"}, {u"x", u"Y"}, {u"X", u"y"}, {u"x", u"z"}},
       {u"x"_qs, u"x;y"_qs, u"x;z"_qs}, {-1, 0, 0}, {1, 1, 1, 2}},
      {"a text part in case variants", ftWideString, ftInteger, {{u"Ab", 1}, {u"ab", 1}, {u"AB", 2}, {u"żółw", 1}, {u"ŻÓŁW", 1}},
       {u"Ab"_qs, u"Ab;1"_qs, u"Ab;2"_qs, u"żółw"_qs, u"żółw;1"_qs}, {-1, 0, 0, -1, 3}, {1, 1, 2, 4, 4}},
      {"NULL parts are empty texts", ftInteger, ftWideString, {{N, u"a"}, {1, N}, {N, u"a"}, {1, u""}},
       {u""_qs, u";a"_qs, u"1"_qs, u"1;"_qs}, {-1, 0, -1, 2}, {1, 3, 1, 3}},
      {"mixed", ftDate, ftFloat, {{Variant::FromDate(2.0), 1.5}, {Variant::FromDate(2.0), 1.5}}, {}, {-1, 0}, {1, 1}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TFormatSettingsScope Polish(TFormatSettings::Polish());
    TComponent Owner;
    auto &Cube = *new TVorantis(&Owner);
    Cube.Options()->SetShowProgressBar(false);
    std::vector<V> Rows;
    for (const V &R : C.Rows)
      Rows.push_back({R[0], R[1], 1.0});
    Cube.SetDataSet(MakeTable(&Owner, QStringLiteral("Facts"), {{u"A", C.A}, {u"B", C.B}, {u"Amount", ftFloat}}, Rows));
    // A and B are added as dsUnknown, so they only feed the composite. That leaves AB as dimension
    // 0 and as column 0 of the fact table, which the checks below rely on.
    AddItem(Cube, QStringLiteral("A"), C.A, dsUnknown);
    AddItem(Cube, QStringLiteral("B"), C.B, dsUnknown);
    Cube.AddCompositeDimension(QStringLiteral("AB"), dgRow);
    // The order of these calls sets the levels: A is the parent and B the child.
    Cube.AddCompositeField(QStringLiteral("AB"), QStringLiteral("A"));
    Cube.AddCompositeField(QStringLiteral("AB"), QStringLiteral("B"));
    AddItem(Cube, QStringLiteral("Amount"), ftFloat, dsSummary);
    Cube.SetActive(true);
    const TDimension &D = *Cube.Dimensions()->Items(0);
    if (!C.Keys.isEmpty()) {
      QStringList Keys;
      for (int32_t I = 0; I < D.StringKeys->Count(); ++I)
        Keys << D.StringKeys->Strings(I);
      EXPECT_EQ(Keys, C.Keys);
    }
    EXPECT_EQ(Ints(*D.ParentIndexes), C.Parents);
    EXPECT_EQ(Column(*Cube.FactTable(), 0), C.Members);
  }
}

// Values of range dimensions and summaries: NULL is 0; dates and times count
// as date-time values (a time of 6 hours is 0.25 of a day).
TEST(FactPass, RangeValuesAndSummaries) {
  const Variant N = Variant::Null();
  struct TCase {
    const char *Name;
    TFieldType Type;
    std::vector<Variant> Values;
    std::vector<double> Expected;
  };
  // 2^40 does not fit 32 bits but is exact in a double, so a value narrowed on its way would show.
  // The other expected values are exact in binary too, which lets the checks compare doubles for
  // equality.
  const TCase Cases[] = {
      {"float", ftFloat, {2.5, N, -1.0}, {2.5, 0, -1}},
      {"integer", ftLargeint, {int64_t(1) << 40, N}, {double(int64_t(1) << 40), 0}},
      {"boolean", ftBoolean, {true, false, N}, {1, 0, 0}},
      {"decimal", ftBCD, {12.0, N}, {12, 0}},
      {"date", ftDate, {Variant::FromDate(EncodeDate(2000, 1, 1)), N}, {double(EncodeDate(2000, 1, 1)), 0}},
      {"time", ftTime, {Variant::FromDate(EncodeTime(6, 0, 0, 0)), N}, {0.25, 0}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TComponent Owner;
    auto &Cube = *new TVorantis(&Owner);
    Cube.Options()->SetShowProgressBar(false);
    std::vector<V> Rows;
    // The same value goes into R and S, so one expected list serves both the range dimension and
    // the summary.
    for (const Variant &X : C.Values)
      Rows.push_back({X, X});
    Cube.SetDataSet(MakeTable(&Owner, QStringLiteral("Facts"), {{u"R", C.Type}, {u"S", C.Type}}, Rows));
    TDimSum *Range = AddItem(Cube, QStringLiteral("R"), C.Type, dsDimension);
    Range->SetRangeBased(true);
    Range->SetRangeMemberCount(1);
    AddItem(Cube, QStringLiteral("S"), C.Type, dsSummary);
    Cube.SetActive(true);
    const TDimension &D = *Cube.Dimensions()->Items(0);
    std::vector<double> Summaries, Ranged;
    for (int32_t R = 0; R < Cube.FactTable()->Count(); ++R) {
      Summaries.push_back(Cube.FactTable()->GetValueAt(R, 0));
      // A range value is reached in two steps: RangeValueIndex gives the row's position in
      // RangeValues, where the value itself is stored.
      Ranged.push_back(D.RangeValues->Items(D.RangeValueIndex->Items(R)));
    }
    EXPECT_EQ(Summaries, C.Expected);
    EXPECT_EQ(Ranged, C.Expected);
  }
}

// Every NULL policy on every plain kind: the rows a NULL key keeps.
TEST(FactPass, NullPoliciesOfPlainKinds) {
  for (TFieldType Type : {ftInteger, ftWideString})
    for (TDimMemberIsNull Null : AllNullPolicies) {
      SCOPED_TRACE(testing::Message() << FieldTypeName(Type) << " " << Null);
      // The second key is 1 in the column's own type. It differs from 0 and from the NULL caption,
      // so it cannot hide what happens to the NULL row.
      TOneDimension Cube(Type, Type, {Variant::Null(), Type == ftInteger ? Variant(1) : Variant(u"1")});
      const QString Error = Cube.Open(Null);
      EXPECT_EQ(Error.isEmpty(), Null != dnException);
      if (Error.isEmpty()) {
        // Only dnIgnoreDimMember drops the NULL row. The other two policies that open the cube
        // keep both rows.
        EXPECT_EQ(Cube.Cube.FactTable()->Count(), Null == dnIgnoreDimMember ? 1 : 2);
      }
    }
}
