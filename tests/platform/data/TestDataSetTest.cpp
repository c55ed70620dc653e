// The conformance suite over the tests' own data set, so the model's rules are
// checked without a server.

#include "platform/data/DataSetConformance.h"
#include "platform/data/TestDataSet.h"

namespace {

TDataSet *OpenStandard(TComponent *Owner, TConformanceTable Table,
                       const std::function<void(TDataSet *)> &Prepare = {}) {
  return OpenStandardTable(new TTestDataSet(Owner), Table, Prepare);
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
