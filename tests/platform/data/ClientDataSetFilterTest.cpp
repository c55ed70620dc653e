// The client data set under a filter against a plain reference: seeded random sessions
// of edits that move records in and out of the view, inserts, deletes, cancels, undos,
// changes made through a second cursor, other orders, other filter texts and a filter
// event whose verdicts change (heard after Refresh). After every step the view's
// records, their order, RecordCount and RecNo (walking, and SetRecNo) are those of the
// reference: the rows filtered and sorted by hand.

#include "tests/platform/data/ClientDataSetTestSupport.h"

#include "platform/data/Fields.h"
#include "platform/rtl/TextCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

// A namespace of its own: the folder's tests build as one unit.
namespace FilterReference {

// A record of the reference: ID, NAME, V (nullopt: Null) and the order it was added in.
struct TRow {
  int Id;
  QString Name;
  std::optional<int> V;
  int64_t Seq;
};

// The orders the session switches between, as IndexFieldNames or an index.
enum class TOrder { Default, ByV, ByName, ByVDescending };

struct TFilterText {
  const char *Text;
  bool (*Accepts)(const TRow &Row);
};

const TFilterText FilterTexts[] = {
    {"", [](const TRow &) { return true; }},
    {"V > 30", [](const TRow &R) { return R.V && *R.V > 30; }},
    {"V < 50 and NAME LIKE 'a%'", [](const TRow &R) { return R.V && *R.V < 50 && R.Name.startsWith(u'a'); }},
    {"V IS NULL or V >= 80", [](const TRow &R) { return !R.V || *R.V >= 80; }},
};

class TSession {
public:
  explicit TSession(uint32_t Seed) : FRng(Seed) {
    D = MakeClientDataSet(&FOwner, {{"ID", ftInteger}, {"NAME", ftString, 8}, {"V", ftInteger}});
    D->AddIndex(QStringLiteral("VDesc"), QStringLiteral("V"), TIndexOptions{ixDescending});
    for (int I = 0; I < 120; ++I)
      Append();
    D->MergeChangeLog();
    FUndo.clear();
    D->SetOnFilterRecord([this](TDataSet *DS, bool &Accept) {
      if (FUseEvent) {
        TField *V = DS->FieldByName(QStringLiteral("V"));
        Accept = !V->IsNull() && V->AsInteger() % FModulus != 0;
      }
    });
    D->SetFiltered(true);
  }

  // One random step, named for the trace.
  QString Step() {
    switch (FRng() % 16) {
    case 0: case 1: case 2: return EditOne();
    case 3: return Append(), QStringLiteral("append");
    case 4: return InsertOne();
    case 5: return DeleteOne();
    case 6: return CancelEdit();
    case 7: return CancelInsert();
    case 8: return Undo();
    case 9: return ThroughClone();
    case 10: return SwitchOrder();
    case 11: return SwitchFilterText();
    case 12: return SwitchEvent();
    case 13: {
      FModulus = 2 + int(FRng() % 4);
      D->Refresh();
      return QStringLiteral("the event's modulus %1, refreshed").arg(FModulus);
    }
    case 14: {
      D->SetFiltered(!D->Filtered());
      return QStringLiteral("filtered %1").arg(D->Filtered());
    }
    default: return MoveSomewhere();
    }
  }

  // The view against the reference; a failure names what differs.
  void Check() {
    const std::vector<TRow> View = ExpectedView();
    ASSERT_EQ(D->RecordCount(), int(View.size()));
    const TBookmark Here = D->GetBookmark();
    std::vector<int> Shown;
    int Number = 0;
    for (D->First(); !D->Eof(); D->Next()) {
      Shown.push_back(D->FieldByName(QStringLiteral("ID"))->AsInteger());
      ASSERT_EQ(D->RecNo(), ++Number);
    }
    std::vector<int> Ids;
    for (const TRow &R : View)
      Ids.push_back(R.Id);
    ASSERT_EQ(Shown, Ids);
    // Backwards too: the moves that go before the current row.
    std::vector<int> Back;
    for (D->Last(); !D->Bof(); D->Prior())
      Back.push_back(D->FieldByName(QStringLiteral("ID"))->AsInteger());
    std::reverse(Back.begin(), Back.end());
    ASSERT_EQ(Back, Ids);
    for (int K = 0; K < 3 && !View.empty(); ++K) {
      const int No = 1 + int(FRng() % View.size());
      D->SetRecNo(No);
      ASSERT_EQ(D->FieldByName(QStringLiteral("ID"))->AsInteger(), View[size_t(No) - 1].Id) << No;
      ASSERT_EQ(D->RecNo(), No);
    }
    if (!Here.isEmpty() && D->BookmarkValid(Here))
      D->GotoBookmark(Here);
  }

private:
  bool Accepts(const TRow &R) const {
    if (!D->Filtered())
      return true;
    return FText->Accepts(R) && (!FUseEvent || (R.V && *R.V % FModulus != 0));
  }

  static int CompareV(const TRow &A, const TRow &B) {
    if (!A.V || !B.V)
      return int(bool(A.V)) - int(bool(B.V)); // Null first
    return *A.V < *B.V ? -1 : *A.V > *B.V;
  }

  std::vector<TRow> ExpectedView() const {
    std::vector<TRow> Rows;
    for (const TRow &R : FRows)
      if (Accepts(R))
        Rows.push_back(R);
    std::sort(Rows.begin(), Rows.end(), [](const TRow &A, const TRow &B) { return A.Seq < B.Seq; });
    // Stable: equal keys keep the order the rows were added in.
    switch (FOrder) {
    case TOrder::Default: break;
    case TOrder::ByV:
      std::stable_sort(Rows.begin(), Rows.end(), [](const TRow &A, const TRow &B) { return CompareV(A, B) < 0; });
      break;
    case TOrder::ByVDescending:
      std::stable_sort(Rows.begin(), Rows.end(), [](const TRow &A, const TRow &B) { return CompareV(A, B) > 0; });
      break;
    case TOrder::ByName:
      std::stable_sort(Rows.begin(), Rows.end(),
                       [](const TRow &A, const TRow &B) { return WideCompareStr(A.Name, B.Name) < 0; });
      break;
    }
    return Rows;
  }

  std::optional<int> RandomV() {
    if (FRng() % 10 == 0)
      return std::nullopt;
    return int(FRng() % 100);
  }
  QString RandomName() { return QString(QChar(u'a' + char16_t(FRng() % 4))) + QString::number(FRng() % 10); }
  static Variant ValueOf(const std::optional<int> &V) { return V ? Variant(*V) : Variant::Null(); }

  TRow *RowOf(int Id) {
    for (TRow &R : FRows)
      if (R.Id == Id)
        return &R;
    return nullptr;
  }
  // A random record of the view made current; nil when the view is empty.
  TRow *PickShown() {
    const std::vector<TRow> View = ExpectedView();
    if (View.empty())
      return nullptr;
    const int Id = View[FRng() % View.size()].Id;
    const int No = int(std::find_if(View.begin(), View.end(), [&](const TRow &R) { return R.Id == Id; }) - View.begin());
    D->SetRecNo(No + 1);
    return RowOf(Id);
  }
  // The rows as they are, before a change the log will hold.
  void Logged() { FUndo.push_back(FRows); }

  void Append() {
    const TRow R{++FLastId, RandomName(), RandomV(), ++FLastSeq};
    Logged();
    D->AppendRecord({R.Id, Variant(R.Name), ValueOf(R.V)});
    FRows.push_back(R);
  }
  QString InsertOne() {
    PickShown();
    const TRow R{++FLastId, RandomName(), RandomV(), ++FLastSeq};
    D->Insert();
    D->FieldByName(QStringLiteral("ID"))->SetAsInteger(R.Id);
    D->FieldByName(QStringLiteral("NAME"))->SetAsString(R.Name);
    D->FieldByName(QStringLiteral("V"))->SetAsVariant(ValueOf(R.V));
    Logged();
    D->Post();
    FRows.push_back(R);
    return QStringLiteral("insert %1").arg(R.Id);
  }
  QString EditOne() {
    TRow *R = PickShown();
    if (!R)
      return QStringLiteral("nothing to edit");
    Logged();
    R->V = RandomV();
    D->Edit();
    D->FieldByName(QStringLiteral("V"))->SetAsVariant(ValueOf(R->V));
    if (FRng() % 3 == 0) {
      R->Name = RandomName();
      D->FieldByName(QStringLiteral("NAME"))->SetAsString(R->Name);
    }
    D->Post();
    return QStringLiteral("edit %1").arg(R->Id);
  }
  QString DeleteOne() {
    TRow *R = PickShown();
    if (!R)
      return QStringLiteral("nothing to delete");
    const int Id = R->Id;
    Logged();
    D->Delete();
    std::erase_if(FRows, [Id](const TRow &Row) { return Row.Id == Id; });
    return QStringLiteral("delete %1").arg(Id);
  }
  QString CancelEdit() {
    if (!PickShown())
      return QStringLiteral("nothing to cancel");
    D->Edit();
    D->FieldByName(QStringLiteral("V"))->SetAsInteger(int(FRng() % 100));
    D->Cancel();
    return QStringLiteral("edit cancelled");
  }
  QString CancelInsert() {
    D->Append();
    D->FieldByName(QStringLiteral("ID"))->SetAsInteger(-1);
    D->FieldByName(QStringLiteral("V"))->SetAsInteger(int(FRng() % 100));
    D->Cancel();
    return QStringLiteral("insert cancelled");
  }
  QString Undo() {
    if (FUndo.empty()) {
      EXPECT_FALSE(D->UndoLastChange(true));
      return QStringLiteral("nothing to undo");
    }
    EXPECT_TRUE(D->UndoLastChange(FRng() % 2 == 0));
    FRows = std::move(FUndo.back());
    FUndo.pop_back();
    return QStringLiteral("undo");
  }
  // A second cursor over the same records, unfiltered, edits a random one of them.
  QString ThroughClone() {
    if (FRows.empty())
      return QStringLiteral("nothing to clone");
    TClientDataSet Clone;
    Clone.CloneCursor(D, true);
    Logged();
    TRow &R = FRows[FRng() % FRows.size()];
    EXPECT_TRUE(Clone.Locate(QStringLiteral("ID"), R.Id, {}));
    R.V = RandomV();
    Clone.Edit();
    Clone.FieldByName(QStringLiteral("V"))->SetAsVariant(ValueOf(R.V));
    Clone.Post();
    return QStringLiteral("clone edits %1").arg(R.Id);
  }
  QString SwitchOrder() {
    FOrder = TOrder(FRng() % 4);
    switch (FOrder) {
    case TOrder::Default: D->SetIndexName(QString()); break;
    case TOrder::ByV: D->SetIndexFieldNames(QStringLiteral("V")); break;
    case TOrder::ByName: D->SetIndexFieldNames(QStringLiteral("NAME")); break;
    case TOrder::ByVDescending: D->SetIndexName(QStringLiteral("VDesc")); break;
    }
    return QStringLiteral("order %1").arg(int(FOrder));
  }
  QString SwitchFilterText() {
    FText = &FilterTexts[FRng() % std::size(FilterTexts)];
    D->SetFilter(QString::fromLatin1(FText->Text));
    return QStringLiteral("filter \"%1\"").arg(QString::fromLatin1(FText->Text));
  }
  QString SwitchEvent() {
    FUseEvent = !FUseEvent;
    D->Refresh();
    return QStringLiteral("event %1").arg(FUseEvent);
  }
  QString MoveSomewhere() {
    PickShown();
    D->MoveBy(int(FRng() % 7) - 3);
    return QStringLiteral("moved");
  }

  TComponent FOwner;
  std::mt19937 FRng;
  std::vector<TRow> FRows;
  std::vector<std::vector<TRow>> FUndo; // the rows before each logged change
  int FLastId = 0;
  int64_t FLastSeq = 0;
  TOrder FOrder = TOrder::Default;
  const TFilterText *FText = &FilterTexts[0];
  bool FUseEvent = true;
  int FModulus = 3;

public:
  TClientDataSet *D = nullptr;
};

TEST(ClientDataSetFilter, ViewFollowsRandomChangesAsTheReferenceDoes) {
  for (const uint32_t Seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(Seed);
    TSession S(Seed);
    S.Check();
    QStringList Steps;
    for (int I = 0; I < 400 && !testing::Test::HasFatalFailure(); ++I) {
      Steps << S.Step();
      SCOPED_TRACE(Steps.mid(std::max<qsizetype>(0, Steps.size() - 6)).join(QStringLiteral("; ")).toStdString());
      S.Check();
    }
  }
}

} // namespace FilterReference
