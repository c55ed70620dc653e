// The conformance suite over the tests' own data set, so the model's rules are
// checked without a server.

#include "platform/data/DataSetConformance.h"
#include "platform/data/TestDataSet.h"

namespace {

TDataSet *OpenStandard(TComponent *Owner, TConformanceTable Table,
                       const std::function<void(TDataSet *)> &Prepare = {}) {
  auto *D = new TTestDataSet(Owner);
  D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
  D->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
  D->FieldDefs().Add(QStringLiteral("BORN"), ftDate);
  if (Prepare)
    Prepare(D);
  D->Open();
  if (Table == TConformanceTable::Standard) {
    const Variant Null = Variant::Null();
    D->AppendRecord({1, Variant(u"Smith"), 10.5, Variant::FromDate(EncodeDate(2001, 2, 3))});
    D->AppendRecord({2, Variant(u"Smithson"), Null, Variant::FromDate(EncodeDate(2002, 3, 4))});
    D->AppendRecord({3, Variant(u"ąęłńóśźż"), -3.0, Null});
    D->AppendRecord({4, Variant(u""), 0.25, Variant::FromDate(EncodeDate(2004, 5, 6))});
    D->AppendRecord({5, Variant(u"ZAŻÓŁĆ"), 1000.0, Variant::FromDate(EncodeDate(2005, 6, 7))});
    D->First();
  }
  return D;
}

TConformanceSubject TestSubject() {
  TConformanceSubject S;
  S.Name = "TTestDataSet";
  S.Open = [](TComponent *Owner, TConformanceTable Table) { return OpenStandard(Owner, Table); };
  S.OpenPrepared = [](TComponent *Owner, const std::function<void(TDataSet *)> &Prepare) {
    return OpenStandard(Owner, TConformanceTable::Standard, Prepare);
  };
  S.Editable = true;
  S.InsertsAtEnd = true;
  S.ReopenKeepsRecords = false;
  return S;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Test, DataSetConformance, ::testing::Values(TestSubject()),
                         [](const auto &) { return std::string("TTestDataSet"); });
