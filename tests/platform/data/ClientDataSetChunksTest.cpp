// The client data set's rows over many chunks of its store: appended across
// chunk boundaries, edited and deleted after the load, freed slots taken
// again, a packet of them read into a new data set whose chunks reuse the
// memory the first one let go; checked against a plain list of the rows.

#include "ClientDataSetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

struct TRow {
  int Id;
  std::optional<int> Value;
  std::optional<QString> Text;
};

QString RowText(const TRow &R) {
  return QString::number(R.Id) + u'|' + (R.Value ? QString::number(*R.Value) : QStringLiteral("<null>")) + u'|' +
         (R.Text ? *R.Text : QStringLiteral("<null>"));
}

QStringList Expected(const std::vector<TRow> &Rows) {
  QStringList Result;
  for (const TRow &R : Rows)
    Result << RowText(R);
  return Result;
}

// Equal lists, else the first place they differ (a list of many thousand
// rows would not show it).
::testing::AssertionResult SameRows(const QStringList &Actual, const QStringList &Wanted) {
  for (qsizetype I = 0; I < std::min(Actual.size(), Wanted.size()); ++I)
    if (Actual[I] != Wanted[I])
      return ::testing::AssertionFailure() << "row " << I << ": " << Actual[I].toStdString() << " instead of "
                                           << Wanted[I].toStdString();
  if (Actual.size() != Wanted.size())
    return ::testing::AssertionFailure() << Actual.size() << " rows instead of " << Wanted.size();
  return ::testing::AssertionSuccess();
}

void SetRow(TDataSet *D, const TRow &R) {
  D->FieldByName(QStringLiteral("ID"))->SetAsInteger(R.Id);
  TField *Value = D->FieldByName(QStringLiteral("VALUE"));
  TField *Text = D->FieldByName(QStringLiteral("TEXT"));
  R.Value ? Value->SetAsInteger(*R.Value) : Value->Clear();
  R.Text ? Text->SetAsString(*R.Text) : Text->Clear();
}

void AppendRows(TDataSet *D, std::vector<TRow> &Rows, int From, int Count) {
  for (int I = From; I < From + Count; ++I) {
    // Nulls in changing places, so a slot's old value would show.
    TRow R{I, I % 3 == 0 ? std::nullopt : std::optional<int>(I * 7), std::nullopt};
    if (I % 5 != 0)
      R.Text = QStringLiteral("r%1").arg(I);
    D->Append();
    SetRow(D, R);
    D->Post();
    Rows.push_back(R);
  }
}

TEST(ClientDataSetChunks, RowsAcrossChunksSurviveEditsDeletesReuseAndAReload) {
  // A narrow record (many slots to a chunk) and a wide one (a few hundred).
  struct TCase {
    const char *Name;
    int TextSize;
    int Rows;
  } const Cases[] = {{"narrow", 10, 70000}, {"wide", 8000, 3000}};
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TComponent Owner;
    TClientDataSet *D = MakeClientDataSet(
        &Owner, {{"ID", ftInteger}, {"VALUE", ftInteger}, {"TEXT", ftString, Case.TextSize}});
    D->SetLogChanges(false);
    D->DisableControls();
    std::vector<TRow> Rows;
    AppendRows(D, Rows, 0, Case.Rows);
    ASSERT_TRUE(SameRows(Records(D), Expected(Rows)));

    // Every third row goes (its slot freed), every fourth of the rest changes.
    std::vector<TRow> Kept;
    for (D->First(); !D->Eof();) {
      const int Id = D->FieldByName(QStringLiteral("ID"))->AsInteger();
      if (Id % 3 == 1) {
        D->Delete();
        continue;
      }
      TRow R = Rows[size_t(Id)];
      if (Id % 4 == 0) {
        R.Value = R.Value ? std::nullopt : std::optional<int>(-Id);
        R.Text = QStringLiteral("e%1").arg(Id);
        D->Edit();
        SetRow(D, R);
        D->Post();
      }
      Kept.push_back(R);
      D->Next();
    }
    // New rows take the freed slots, yet come last in the order rows were added.
    AppendRows(D, Kept, Case.Rows, Case.Rows / 2);
    ASSERT_TRUE(SameRows(Records(D), Expected(Kept)));

    // The packet read into a new data set after the first let its rows go.
    const QString Packet = D->XMLData();
    D->Close();
    TClientDataSet Again;
    Again.SetXMLData(Packet);
    EXPECT_TRUE(SameRows(Records(&Again), Expected(Kept)));
  }
}

} // namespace
