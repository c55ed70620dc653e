#pragma once
// The cube of the large drill-through checks: Rows facts (1,000,000 in full)
// over a lookup dimension of 100,000 customers under two regions on the rows
// and 12 months on the columns, summaries amount and qty. Members 0 and 1 of
// the customer dimension are the regions, customer C is member 2 + C; the first
// half of the customers stand in the first region, so its cell with the months'
// total holds about half the facts.

#include "SyntheticCube.h"
#include "xhVorantisTestUtil.h"

#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"

inline constexpr int32_t LargeDrillCustomers = 100000, LargeDrillMonths = 12;

// The customer and the month of fact row R, spread over all of them.
inline int32_t LargeDrillCustomerOf(int32_t R) { return int32_t((uint64_t(uint32_t(R)) * 2654435761u) % LargeDrillCustomers); }
inline int32_t LargeDrillMonthOf(int32_t R) { return int32_t((uint64_t(uint32_t(R)) * 40503u >> 7) % LargeDrillMonths); }
inline bool LargeDrillInFirstRegion(int32_t R) { return LargeDrillCustomerOf(R) < LargeDrillCustomers / 2; }

// Captions of 15 to 33 characters, as a customer table's names run.
inline QString LargeDrillCustomerCaption(int32_t Customer) {
  static const char16_t *const Kinds[] = {u"", u"Sp. z o.o. ", u"Hurtownia spożywcza ", u"Zakład "};
  return QString::fromUtf16(Kinds[Customer % 4]) + QStringLiteral("Odbiorca %1").arg(Customer, 6, 10, QLatin1Char('0'));
}

inline TSyntheticCube LargeDrillCube(int32_t Rows) {
  static const char16_t *const MonthNames[] = {u"styczeń", u"luty",     u"marzec",   u"kwiecień",
                                               u"maj",     u"czerwiec", u"lipiec",   u"sierpień",
                                               u"wrzesień", u"październik", u"listopad", u"grudzień"};
  TSyntheticCube C;
  std::vector<int32_t> Parents{-1, -1};
  QStringList Customers{u"Północ"_qs, u"Południe"_qs};
  for (int32_t I = 0; I < LargeDrillCustomers; ++I) {
    Parents.push_back(I < LargeDrillCustomers / 2 ? 0 : 1);
    Customers << LargeDrillCustomerCaption(I);
  }
  QStringList Months;
  for (const char16_t *M : MonthNames)
    Months << QString::fromUtf16(M);
  C.Dims = {{u"customer"_qs, LargeDrillCustomers + 2, dgRow, Parents, dsDatabase, Customers, {}, taLast, {}, true},
            {u"month"_qs, LargeDrillMonths, dgCol, {}, dsDatabase, Months}};
  C.Summaries = {u"amount"_qs, u"qty"_qs};
  C.Rows = Rows;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = 2 + LargeDrillCustomerOf(R);
    M[1] = LargeDrillMonthOf(R);
    V[0] = double(R % 100000) / 100;
    V[1] = R % 7;
  };
  return C;
}

// The address of the first region's cell with the months' total.
inline void LargeDrillFirstRegionCell(TGridInfo &View, TIntegerArray &Address) {
  Address.SetCount(View.ActiveCount());
  Address.Fill(-1);
  Address.SetItems(View.ActivePosition(0), View.DimensionState(0)->PositionOfMember(0));
}

// The editing set's cube (the fact-table editor's and "drill for the dimensions"):
// an editable cube opened from an in-memory data set of Rows facts with a
// region text, the customer's name (a kept source field), the customer and
// month keys and the amount; the first region holds about half the facts.
struct TLargeEditableDrill {
  TComponent Owner;
  TxhMemoDataSet *Facts = new TxhMemoDataSet(&Owner);
  TVorantis *Cube = new TVorantis(&Owner);
  TGridInfo *View = new TGridInfo(&Owner);
  int32_t CellRows = 0;
  int32_t LastRow = -1;

  explicit TLargeEditableDrill(int32_t Rows) {
    const TFactFieldDef Defs[] = {{u"Region", ftString, 20, dsDimension},        {u"Customer", ftInteger, 0, dsDimension, dgPage},
                                  {u"Month", ftInteger, 0, dsDimension, dgPage}, {u"Name", ftString, 60, dsUnknown, dgPage},
                                  {u"Amount", ftFloat, 0, dsSummary, dgPage}};
    DefineFactFields(*Facts, Defs);
    Facts->SetCapacity(Rows);
    Facts->Open();
    for (int32_t R = 0; R < Rows; ++R) {
      const int32_t C = LargeDrillCustomerOf(R);
      Facts->AppendRecord({Variant(LargeDrillInFirstRegion(R) ? u"Północ"_qs : u"Południe"_qs), C,
                           LargeDrillMonthOf(R) + 1, Variant(LargeDrillCustomerCaption(C)), Amount(R)});
      if (LargeDrillInFirstRegion(R)) {
        ++CellRows;
        LastRow = R;
      }
    }
    Cube->Options()->SetShowProgressBar(false);
    Cube->SetDataSet(Facts);
    AddFactItems(*Cube, Defs);
    Cube->SetVarFields(QStringLiteral("Name"));
    Cube->Options()->SetEditable(true);
    Cube->SetActive(true);
    View->SetCube(Cube);
  }
  static double Amount(int32_t R) { return double(R % 100000) / 100; }
  // The data row of the first region.
  int Row() const {
    for (size_t I = 0; I < View->RowLeaves().size(); ++I)
      if (View->RowLeaves()[I]->GetCaption() == u"Północ"_qs)
        return int(I);
    return -1;
  }
};
