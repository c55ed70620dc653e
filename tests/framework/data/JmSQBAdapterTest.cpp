// The statement adapter without a server: init/final items (template, phases,
// copies), parameters and macros collected from every text and merged, the
// parameter questions, and the errors of a statement without a shell.

#include "ErrorOf.h"
#include "framework/core/CoreTestSupport.h"

#include "framework/data/JBrowseIntf.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSQBPersist.h"
#include "framework/data/JTempTables.h"
#include "framework/data/JmSQBAdapter.h"
#include "platform/data/ClientDataSet.h"

#include <gtest/gtest.h>

namespace {

TEST(InitFinalSQLItem, TemplateAndPhaseTextsQuoteTheTableName) {
  // StartSQL is the text before the type is set. SQL is expected afterwards and in the Before
  // phase, After in the After phase. The table name zły `x` t becomes `zły ``x`` t`, with each
  // inner backquote doubled so that it cannot end the quoted name.
  struct TCase {
    const char *Name;
    QString TableName;
    QString StartSQL;
    TInitFinalSQLItemType Type;
    QString SQL;
    QString After;
  } Cases[] = {
      {"temp table from empty SQL", u"tmp_sales"_qs, QString(), sqTempTable,
       u"CREATE TEMPORARY TABLE IF NOT EXISTS `tmp_sales` \r\n(\r\n  SELECT \r\n)\r\n"_qs,
       u"DROP TEMPORARY TABLE IF EXISTS `tmp_sales`"_qs},
      {"backquote and blank doubled", u"zły `x` t"_qs, QString(), sqTempTable,
       u"CREATE TEMPORARY TABLE IF NOT EXISTS `zły ``x`` t` \r\n(\r\n  SELECT \r\n)\r\n"_qs,
       u"DROP TEMPORARY TABLE IF EXISTS `zły ``x`` t`"_qs},
      {"SQL kept", u"t"_qs, u"CREATE TEMPORARY TABLE t AS SELECT 1"_qs, sqTempTable,
       u"CREATE TEMPORARY TABLE t AS SELECT 1\r\n"_qs, u"DROP TEMPORARY TABLE IF EXISTS `t`"_qs},
      {"after SQL gets no template and runs itself", u"t"_qs, u"DELETE FROM t"_qs, sgAfterSQL,
       u"DELETE FROM t\r\n"_qs, u"DELETE FROM t\r\n"_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TInitFinalSQL List;
    TInitFinalSQLItem *Item = List.Add();
    // A new item is an active sqBeforeSQL item that drops its table afterwards. The DROP texts in
    // the table are expected with that last flag left on.
    EXPECT_EQ(Item->TypeItem(), sqBeforeSQL);
    EXPECT_TRUE(Item->Active);
    EXPECT_TRUE(Item->DropTableAfterSQD);
    Item->TableName = C.TableName;
    Item->SetSQLText(C.StartSQL);
    // The type is set last because switching to sqTempTable fills an empty SQL with a template
    // built from the table name. A text already there is kept, and sgAfterSQL adds no template.
    Item->SetTypeItem(C.Type);
    EXPECT_EQ(Item->GetSQLText(), C.SQL);
    EXPECT_EQ(Item->GetPhaseText(TInitFinalPhase::Before), C.SQL);
    EXPECT_EQ(Item->GetPhaseText(TInitFinalPhase::After), C.After);
    // Setting the same type again changes nothing, even on an emptied SQL.
    Item->SetSQLText(QString());
    // The template comes from a change of type, not from the type itself, so a user who empties
    // the SQL of a temporary table item does not get it back here.
    Item->SetTypeItem(C.Type);
    EXPECT_EQ(Item->GetSQLText(), QString());
  }
}

TEST(InitFinalSQLItem, EachTypeRunsInItsPhases) {
  struct TCase {
    TInitFinalSQLItemType Type;
    bool Before, After;
  } Cases[] = {{sqBeforeSQL, true, false}, {sgAfterSQL, false, true}, {sqTempTable, true, true}};
  TInitFinalSQL List;
  TInitFinalSQLItem *Item = List.Add();
  // With a text already present the later switch to sqTempTable adds no template, so the item
  // differs from case to case by its type alone.
  Item->SetSQLText(u"DO 1"_qs);
  for (const TCase &C : Cases) {
    SCOPED_TRACE(int(C.Type));
    // A temporary table item runs in both phases because it creates its table before the statement
    // and drops it after.
    Item->SetTypeItem(C.Type);
    EXPECT_EQ(Item->RunsIn(TInitFinalPhase::Before), C.Before);
    EXPECT_EQ(Item->RunsIn(TInitFinalPhase::After), C.After);
  }
}

// Counts the collection's change notices.
class TCountingInitFinalSQL : public TInitFinalSQL {
public:
  int Updates = 0;
  // Replaces the notice of the collection with a counter, so the test can see how often a change
  // is announced.
  void Update(TCollectionItem *) override { ++Updates; }
};

TEST(InitFinalSQLItem, AssignCopiesEverythingInOneUpdate) {
  TInitFinalSQL From;
  TCountingInitFinalSQL To;
  TInitFinalSQLItem *Source = From.Add();
  Source->TableName = u"t1"_qs;
  Source->SetSQLText(u"CREATE TEMPORARY TABLE t1 (a INT)"_qs);
  Source->SetTypeItem(sqTempTable);
  // Both flags are turned off because new items have them on. A copy that missed them would
  // otherwise look right.
  Source->Active = false;
  Source->DropTableAfterSQD = false;
  TInitFinalSQLItem *Target = To.Add();
  // Adding the target may already have sent a notice, so counting starts from zero just before
  // Assign.
  To.Updates = 0;
  Target->Assign(Source);
  // Name, text, type and both flags are copied, yet one notice goes out, so a listener does not
  // see a half-copied item.
  EXPECT_EQ(To.Updates, 1);
  EXPECT_EQ(Target->TableName, u"t1"_qs);
  EXPECT_EQ(Target->GetSQLText(), Source->GetSQLText());
  EXPECT_EQ(Target->TypeItem(), sqTempTable);
  EXPECT_FALSE(Target->Active);
  EXPECT_FALSE(Target->DropTableAfterSQD);
  // Another class is refused as by every persistent object.
  TTempTables Other;
  EXPECT_THROW(Target->Assign(Other.Add()), EConvertError);
}

// A statement's pieces, owned here, handed to an adapter.
struct TStatementParts {
  TSQBInfo Info;
  TSQBParams Params;
  TSQBParams ParamsHash;
  TFilterConteners Filters;
  TInitFinalSQL Items;
  TTempTables Temp;
  // Declared last and therefore destroyed first, so the pieces it points to outlive it. The
  // constructor links four of them; a test that needs Items or Temp links those itself.
  TSQBAdapter Adapter;
  TStatementParts() {
    Adapter.Info = &Info;
    Adapter.Params = &Params;
    Adapter.ParamsHash = &ParamsHash;
    Adapter.FilterContainer = &Filters;
  }
  static QStringList Names(const TSQBParams &List) {
    QStringList R;
    for (int I = 0; I < List.Count(); ++I)
      R << List.Items(I)->Name();
    return R;
  }
};

TEST(SQBAdapterParams, CollectedOnceFromEveryTextInOrder) {
  TStatementParts S;
  // A colon inside quotes or after -- gives no parameter, and the comment ends with its line, so
  // :B on the next one is seen. The second spellings :a and '#mac#' add no new entries, and
  // neither do the ? and the lone #.
  S.Info.SetSQLText(u"SELECT * FROM t WHERE a = :A AND b = ':quoted' AND c = #Mac# AND c2 = :AfterMac -- :incomment\r\n"
                    "  AND d = :B AND e = :a AND f = '#mac#' AND g = ? AND h = # not a macro"_qs);
  // The := of an assignment is not taken for a parameter, while :InitP right after it is. The text
  // holds several statements and all of them are searched.
  S.Info.SetSQLInitText(u"SET @x := :InitP;\r\nUPDATE t SET a = #InitM#; UPDATE t SET b = :A"_qs);
  S.Info.SetSQLFinalText(u"DELETE FROM t WHERE a = :FinalP AND b = #FinalM#"_qs);
  S.Adapter.InitFinalSQL = &S.Items;
  S.Items.Add()->SetSQLText(u"CREATE TEMPORARY TABLE x AS SELECT :ItemP, #ItemM#"_qs);
  S.Adapter.TempTables = &S.Temp;
  S.Temp.Add()->SetSQLText(u"CREATE TEMPORARY TABLE y AS SELECT :TempP, #TempM#"_qs);
  // A parameter already there keeps its place, type and caption.
  TSQBParamPersist *Kept = S.Params.AddParam();
  // Stands in the list before collecting and differs in case from :B in the SQL. The two are
  // matched, so no second entry appears and the spelling b stays.
  Kept->SetName(u"b"_qs);
  Kept->SetDataType(ftInteger);
  Kept->DisplayLabel = u"Ilość"_qs;

  // The second run has to give the same lists as the first, since collecting again must not add
  // parameters twice.
  for (int Run = 0; Run < 2; ++Run) {
    SCOPED_TRACE(Run);
    S.Adapter.CollectParams();
    // The parameter already there comes first, then those of the main SQL, the initial text, the
    // final text, the init/final items and the temporary tables. The macros go to their own list
    // in the same order of sources.
    EXPECT_EQ(TStatementParts::Names(S.Params),
              (QStringList{u"b"_qs, u"A"_qs, u"AfterMac"_qs, u"InitP"_qs, u"FinalP"_qs, u"ItemP"_qs, u"TempP"_qs}));
    EXPECT_EQ(TStatementParts::Names(S.ParamsHash),
              (QStringList{u"Mac"_qs, u"InitM"_qs, u"FinalM"_qs, u"ItemM"_qs, u"TempM"_qs}));
  }
  EXPECT_EQ(S.Params.Items(0)->DataType(), ftInteger);
  EXPECT_EQ(S.Params.Items(0)->DisplayLabel, u"Ilość"_qs);
  // A parameter created by collecting takes its name as caption, unlike b above, which had one.
  EXPECT_EQ(S.Params.Items(1)->DisplayLabel, u"A"_qs);
  for (int I = 0; I < S.ParamsHash.Count(); ++I) {
    const TSQBParamPersist *P = S.ParamsHash.Items(I);
    SCOPED_TRACE(P->Name().toStdString());
    EXPECT_EQ(P->DataType(), ftString);
    EXPECT_EQ(P->ParamType(), ptInput);
    EXPECT_EQ(P->DisplayLabel, P->Name());
  }
}

TEST(SQBAdapterParams, MergeKeepsWhatWasSetBeforeARerun) {
  TStatementParts S;
  S.Info.SetSQLText(u"SELECT * FROM t WHERE d >= :Od AND n = #Name#"_qs);
  S.Adapter.CollectParams();
  // This pointer is used again after the merge, so the test also relies on the merge keeping the
  // parameter object instead of building a new one.
  TSQBParamPersist *Od = S.Params.Items(0);
  Od->SetDataType(ftDate);
  Od->SetParamType(ptInput);
  // The type is set before the text so that the text is entered into a date parameter. The
  // resulting value is remembered below for comparison.
  Od->SetParamValue(u"2026-03-01"_qs);
  Od->DisplayLabel = u"Od dnia"_qs;
  const Variant Date = Od->Value();
  S.ParamsHash.Items(0)->SetValue(u"O'Brien"_qs);
  // The SQL changes: a new parameter joins, the old ones stay as they were.
  S.Info.SetSQLText(u"SELECT * FROM t WHERE d >= :Od AND d < :Do AND n = #Name#"_qs);
  // Merging reads the new SQL and adds Do after Od. The type, value and caption set on Od are left
  // alone, and so is the value of the macro.
  S.Adapter.MergeParams();
  ASSERT_EQ(TStatementParts::Names(S.Params), (QStringList{u"Od"_qs, u"Do"_qs}));
  EXPECT_EQ(Od->DataType(), ftDate);
  EXPECT_EQ(Od->ParamType(), ptInput);
  EXPECT_EQ(Od->Value(), Date);
  EXPECT_EQ(Od->ParamValue(), u"2026-03-01"_qs);
  EXPECT_EQ(Od->DisplayLabel, u"Od dnia"_qs);
  // The added parameter has no value yet, which shows that nothing was carried over to it from Od.
  EXPECT_FALSE(S.Params.Items(1)->Bound());
  EXPECT_EQ(S.ParamsHash.Items(0)->Value(), Variant(u"O'Brien"_qs));
}

TEST(SQBAdapterParams, DialogAskedOnlyWhenParametersAreToBeShown) {
  struct TCase {
    const char *Name;
    bool ShowParams;
    bool StructureOnly;
    QString SQL;
    bool Handler;
    int Asked;
  } Cases[] = {
      {"colon parameter", true, false, u"SELECT :a"_qs, true, 1},
      {"macro only", true, false, u"SELECT #m#"_qs, true, 1},
      {"not shown", false, false, u"SELECT :a"_qs, true, 0},
      {"no parameters", true, false, u"SELECT 1"_qs, true, 0},
      {"no handler", true, false, u"SELECT :a"_qs, false, 0},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TStatementParts S;
    S.Info.ShowParams = C.ShowParams;
    S.Info.SetSQLText(C.SQL);
    // The lists have to be filled first, because AskParams raises no question when both are empty.
    // A macro alone is enough to ask.
    S.Adapter.CollectParams();
    int Asked = 0;
    if (C.Handler)
      S.Adapter.OnNeedParamsDialog = [&Asked, &S](TObject *Sender) {
        // The adapter passes itself as sender, so a handler can reach the parameters of the
        // statement that asks.
        EXPECT_EQ(Sender, &S.Adapter);
        ++Asked;
      };
    // Without a handler the call simply returns, so a statement can run where nobody can be asked.
    S.Adapter.AskParams();
    EXPECT_EQ(Asked, C.Asked);
  }
}

// Records the filters it is shown and answers as scripted, changing the
// upper bound of "Okres" as a user would.
class TScriptedFiltersEditor : public IFiltersEditor {
public:
  bool Answer = true;
  QStringList Seen;
  bool EditFilters(TFilterConteners *Container) override {
    TFilterItem *Item = Container->Filters()->FindByName(u"Okres"_qs);
    // Noted before the bounds are changed, so Seen holds what the adapter handed over. A bound
    // without a value gives an empty text, as in 2026-01-01.. for a missing upper one.
    Seen << VarToStr(Item->ValueDown()) + u".."_qs + VarToStr(Item->ValueUp());
    // The change is made even when the answer will be false. That lets the refused case show that
    // the edits of a cancelled dialog do not reach the filters of the statement.
    Item->SetValueUp(u"2026-12-31"_qs);
    Item->SetActive(true);
    return Answer;
  }
  bool CanEdit() override { return true; }
  bool CanChoose() override { return true; }
};

TEST(SQBAdapterParams, FilterBoundMacrosGoThroughTheFilterEditor) {
  struct TCase {
    const char *Name;
    bool ShowParams;
    Variant FilterDown; // the filter's own lower bound
    bool Answer;
    QString Seen;       // the bounds the editor was shown; "" when not asked
    bool Result;
    QString Down, Up;   // the macros afterwards
  } Cases[] = {
      {"accepted", true, Variant(), true, u"2026-01-01.."_qs, true, u"2026-01-01"_qs, u"2026-12-31"_qs},
      {"filter's own bound kept", true, Variant(u"2026-02-01"_qs), true, u"2026-02-01.."_qs, true,
       u"2026-02-01"_qs, u"2026-12-31"_qs},
      {"refused", true, Variant(), false, u"2026-01-01.."_qs, false, u"2026-01-01"_qs, u"(NULL)"_qs},
      {"parameters not shown", false, Variant(), true, QString(), true, u"2026-01-01"_qs, u"(NULL)"_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Editor = std::make_shared<TScriptedFiltersEditor>();
    Editor->Answer = C.Answer;
    TServiceScope<IFiltersEditor> Scope(FiltersEditor, Editor);
    TStatementParts S;
    S.Info.ShowParams = C.ShowParams;
    S.Info.SetSQLText(u"SELECT * FROM t WHERE d BETWEEN #Od# AND #Do#"_qs);
    S.Adapter.CollectParams();
    // The macros are listed in the order of the SQL text, so Od is item 0 and Do is item 1.
    TSQBParamPersist *Od = S.ParamsHash.Items(0);
    TSQBParamPersist *Do = S.ParamsHash.Items(1);
    Od->SetFilterName(u"Okres"_qs);
    Od->SetParamValue(u"2026-01-01"_qs);
    Do->SetFilterName(u"Okres"_qs);
    // Both macros are bound to the one filter Okres. Od keeps the initial kind and stands for the
    // lower bound, while Do is switched to the upper one.
    Do->SetFilterValueKind(pfvkFilterUpValue);
    TFilterItem *Filter = S.Filters.Filters()->Add();
    Filter->SetName(u"Okres"_qs);
    Filter->SetFieldName(u"d"_qs);
    Filter->SetFieldType(ftString);
    Filter->SetKindFilter(kfParam);
    // With no lower bound of its own the filter is shown the 2026-01-01 of Od. With 2026-02-01 the
    // filter's bound wins, and after acceptance Od takes it over.
    Filter->SetValueDown(C.FilterDown);
    Filter->SetValueUp(Variant());
    // False means that the user refused. When parameters are not to be shown the editor is not
    // called and the answer is true, so the statement can go on.
    EXPECT_EQ(S.Adapter.AskFilterParams(), C.Result);
    EXPECT_EQ(Editor->Seen, C.Seen.isEmpty() ? QStringList() : QStringList{C.Seen});
    // Refusal leaves both macros as they were: Od keeps 2026-01-01 and Do, which never had a
    // value, reads as (NULL).
    EXPECT_EQ(Od->ParamValue(), C.Down);
    EXPECT_EQ(Do->ParamValue(), C.Up);
    // The statement's own filters change only when the editor was accepted.
    EXPECT_EQ(VarToStr(Filter->ValueUp()), !C.Seen.isEmpty() && C.Result ? u"2026-12-31"_qs : QString());
  }
}

TEST(SQBAdapterErrors, WithoutAShellTheErrorNamesTheStatement) {
  auto Gui = std::make_shared<TRecordingGuiSupport>();
  TServiceScope<IGuiSupport> Scope(GuiSupport, Gui);
  TStatementParts S;
  // The title contains quotes itself. The message puts it between quotes unchanged, which gives
  // the doubled quotes at the end of NoShell.
  S.Info.Title = u"Sprzedaż \"roczna\""_qs;
  const QString NoShell = u"Powłoka zbioru danych jest niezainicjowana\r\nSQB: \"Sprzedaż \"roczna\"\""_qs;
  // Without any data set nothing happens.
  EXPECT_FALSE(S.Adapter.Execute(false));
  EXPECT_FALSE(S.Adapter.OpenExecute());
  EXPECT_EQ(Gui->Calls, QStringList());
  // With a data set but no shell the setup fails, reported and not raised.
  TClientDataSet Data;
  // A data set without a shell gets past the silent exit above and reaches the shell setup, which
  // is the step that fails here.
  S.Adapter.SetShell(nullptr, &Data);
  EXPECT_EQ(S.Adapter.GetDataSet(), &Data);
  EXPECT_FALSE(S.Adapter.Execute(true));
  EXPECT_FALSE(S.Adapter.StructureOnly());
  EXPECT_FALSE(S.Adapter.OpenExecute());
  // Three failing calls leave two reports, the last with the heading of OpenExecute. Each joins
  // the step that failed with the reason and the statement's title.
  EXPECT_EQ(Gui->Calls, (QStringList{u"ReportError(Błąd przetwarzania SQB|Błąd przy próbie ustawień powłoki!\r\n"_qs + NoShell + u")"_qs,
                                     u"ReportError(Błąd przetwarzania /JmSQBAdapter/TSQBAdapter.OpenExecute|"
                                     "Błąd przy próbie ustawień powłoki!\r\n"_qs + NoShell + u")"_qs}));
  // Called directly, ApplyParams raises its error instead of reporting it. ErrorOf returns the
  // text, which has a first line of its own and the same reason after it.
  EXPECT_EQ(ErrorOf([&] { S.Adapter.ApplyParams(); }), u"Błąd ładowania parametrów!\r\n"_qs + NoShell);
}

} // namespace
