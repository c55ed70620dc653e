// The conformance suite over the tests' own data set, so the model's rules are
// checked without a server, and over the client data set.

#include "platform/data/ClientDataSet.h"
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

TConformanceSubject ClientSubject() {
  TConformanceSubject S;
  S.Name = "TClientDataSet";
  S.Open = [](TComponent *Owner, TConformanceTable Table) {
    return OpenStandardTable(new TClientDataSet(Owner), Table);
  };
  S.OpenPrepared = [](TComponent *Owner, const std::function<void(TDataSet *)> &Prepare) {
    return OpenStandardTable(new TClientDataSet(Owner), TConformanceTable::Standard, Prepare);
  };
  S.Editable = true;
  S.InsertsAtEnd = true;
  S.ReopenKeepsRecords = false;
  return S;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Test, DataSetConformance, ::testing::Values(TestSubject()),
                         [](const auto &) { return std::string("TTestDataSet"); });
INSTANTIATE_TEST_SUITE_P(Client, DataSetConformance, ::testing::Values(ClientSubject()),
                         [](const auto &) { return std::string("TClientDataSet"); });
