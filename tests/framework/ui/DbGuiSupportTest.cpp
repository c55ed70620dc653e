// The data-set GUI services: every dialog slot against recording stand-ins, the
// questions and database errors through the message boxes, the nested busy cursor on
// Qt's override cursor, the debug log under a fixed clock, locating, the one-of-n choice
// driven by keys and clicks, and the start-up entry.

#include "UiTestSupport.h"
#include "framework/core/CoreTestSupport.h"

#include "framework/core/JStartup.h"
#include "framework/data/JDataSetShell.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/E_RadioChoiceDB.h"
#include "framework/ui/JDBFormUtils.h"
#include "framework/ui/JFormUtils.h"
#include "framework/controls/JDBGrid.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/MySQL.h"
#include "platform/gui/Button.h"

#include <QGuiApplication>
#include <QLabel>
#include <pwd.h>
#include <unistd.h>

namespace {

// Records each dialog call as "Name(arguments)" and answers Answer.
struct TRecordingDialogs {
  // Grows with each dialog call. Tests that compare the whole list clear it before the call they
  // check.
  QStringList Calls;
  // Read when a dialog is called, not when Make builds the table, so a test can change the answer
  // at any time.
  bool Answer = true;
  // Serves only as a non-null address for RecordView to return.
  QObject Window;

  // A null object is written as "nil", so a missing argument shows in the recorded text instead of
  // being dereferenced.
  static QString Name(const QObject *O) { return O ? O->objectName() : QStringLiteral("nil"); }

  // Builds a full table of dialog slots. The lambdas hold a pointer to this recorder, so it must
  // stay where it is for as long as the table is installed.
  TDbGuiDialogs Make() {
    TDbGuiDialogs D;
    // Makes one recording lambda for each slot name, because FindDialog and ShowFindDialog share a
    // signature. Op points to a string literal, so keeping the bare pointer in the lambda is fine.
    auto Find = [this](const char *Op) {
      return [this, Op](TDataSet *DataSet, const QString &Field, const QString &Text, int Top, int Left, bool Compact) {
        // The arg call with four strings fills %1 to %4 in one pass. Each later arg fills the
        // lowest marker left, so Top lands in %5, Left in %6 and Compact, written as 1 or 0, in
        // %7.
        Calls << QStringLiteral("%1(%2|%3|%4|%5|%6|%7)")
                     .arg(QLatin1String(Op), Name(DataSet), Field, Text)
                     .arg(Top)
                     .arg(Left)
                     .arg(Compact);
        return Answer;
      };
    };
    D.FindDialog = Find("Find");
    D.ShowFindDialog = Find("ShowFind");
    // The order recorded here is the dialog's, not the slot's: the slot is called with key, field
    // and text last, while the dialog takes the text before the field and the key.
    D.FindAndCopyValue = [this](TDataSet *Target, TDataSet *Lookup, const QString &TargetField, const QString &Text,
                                const QString &Field, const QString &Key) {
      Calls << QStringLiteral("FindAndCopy(%1|%2|%3|%4|%5|%6)")
                   .arg(Name(Target), Name(Lookup), TargetField, Text, Field, Key);
      return Answer;
    };
    auto InDataSet = [this](const char *Op) {
      return [this, Op](const QString &Caption, TDataSet *DataSet, int A, int B, int C, const QString &Text) {
        Calls << QStringLiteral("%1(%2|%3|%4|%5|%6|%7)")
                     .arg(QLatin1String(Op), Caption, Name(DataSet))
                     .arg(A)
                     .arg(B)
                     .arg(C)
                     .arg(Text);
        return Answer;
      };
    };
    // The same pattern as for data sets, with a shell as the second argument. Three slots share
    // it.
    auto InShell = [this](const char *Op) {
      return [this, Op](const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                        const QString &Text) {
        Calls << QStringLiteral("%1(%2|%3|%4|%5|%6|%7)")
                     .arg(QLatin1String(Op), Caption, Name(Shell))
                     .arg(A)
                     .arg(B)
                     .arg(C)
                     .arg(Text);
        return Answer;
      };
    };
    D.ChooseRecordFromDataSet = InDataSet("ChooseFromDataSet");
    D.ChooseRecord = InShell("Choose");
    D.EditRecords = InShell("Edit");
    D.ChooseCheckedRecords = InShell("ChooseChecked");
    // Written out by itself because Writable stands between the numbers, which the shared shell
    // signature has no place for.
    D.EditCheckedRecords = [this](const QString &Caption, TPersistentDataSetShell *Shell, int A, int B,
                                  const QString &Writable, int C, const QString &Text) {
      Calls << QStringLiteral("EditChecked(%1|%2|%3|%4|%5|%6|%7)")
                   .arg(Caption, Name(Shell))
                   .arg(A)
                   .arg(B)
                   .arg(Writable)
                   .arg(C)
                   .arg(Text);
      return Answer;
    };
    // The answer is a window or null instead of a bool. The table test turns it into a bool by
    // comparing with nullptr.
    D.RecordView = [this](TDataSource *Source, TComponent *Owner) -> QObject * {
      Calls << QStringLiteral("RecordView(%1|%2)").arg(Name(Source), Name(Owner));
      return Answer ? &Window : nullptr;
    };
    D.SortDialog = [this](TDataSet *DataSet) {
      Calls << QStringLiteral("Sort(%1)").arg(Name(DataSet));
      return Answer;
    };
    // Shows only whether each collection was given, not what it holds. Options is recorded as a
    // number, so a default filled in by the slot becomes visible.
    D.FieldPropsDialog = [this](TDataSet *DataSet, TFieldPropsCollection *Fields, TAggFieldPropsCollection *Aggs,
                                int Options) {
      Calls << QStringLiteral("FieldProps(%1|%2|%3|%4)")
                   .arg(Name(DataSet), Fields ? QStringLiteral("fields") : QStringLiteral("nil"),
                        Aggs ? QStringLiteral("aggs") : QStringLiteral("nil"))
                   .arg(Options);
      return Answer;
    };
    return D;
  }
};

// Gives each test a three-row data set standing on its first row, a shell and a data source, and
// swaps the global dialog table for the recorder. The names set in SetUp are what the recorded
// calls show.
class DbGuiSupportFixture : public UiFixture {
protected:
  TComponent Owner;
  TClientDataSet *Data = nullptr;
  TPersistentDataSetShell *Shell = nullptr;
  TDataSource *Source = nullptr;
  TField *Field = nullptr;
  TRecordingDialogs Recorder;
  // A copy of the global table, taken when the fixture is constructed and so before SetUp
  // overwrites it.
  TDbGuiDialogs Saved = DbGuiDialogs();
  TDbGuiSupport Support;

  void SetUp() override {
    Data = new TClientDataSet(&Owner);
    Data->SetName(QStringLiteral("cdsItems"));
    Data->FieldDefs().Add(QStringLiteral("id"), ftInteger);
    Data->FieldDefs().Add(QStringLiteral("nazwa"), ftString, 20);
    Data->CreateDataSet();
    // The ids are 1, 2 and 3. Tests rely on the last row having id 3.
    for (int I = 1; I <= 3; ++I)
      Data->AppendRecord({Variant(I), Variant(QStringLiteral("Pozycja %1").arg(I))});
    // Appending leaves the data set on the new row, so it is moved back to row 1.
    Data->First();
    Field = Data->FieldByName(QStringLiteral("nazwa"));
    Shell = new TPersistentDataSetShell(&Owner);
    Shell->SetName(QStringLiteral("shItems"));
    Source = new TDataSource(&Owner);
    Source->SetName(QStringLiteral("dsItems"));
    Source->SetDataSet(Data);
    DbGuiDialogs() = Recorder.Make();
  }
  // Without this the global table would keep lambdas that point into a destroyed recorder.
  void TearDown() override { DbGuiDialogs() = Saved; }
};

// Runs each slot once with a dialog that answers True and once with one that answers False, then
// compares the recorded call and the slot's result with the table.
TEST_F(DbGuiSupportFixture, EverySlotCallsItsDialogWithItsArguments) {
  TComponent *Own = &Owner;
  // The owner needs a name because RecordView records it.
  Own->SetName(QStringLiteral("frmOwner"));
  TFieldPropsCollection *NoFields = nullptr;
  TAggFieldPropsCollection *NoAggs = nullptr;
  struct Case {
    const char *Slot;
    std::function<bool(TDbGuiSupport &)> Run;
    QString Call; // empty: no dialog
    bool AnswersDialog; // False: the slot answers False whatever the dialog says
  };
  // The expected texts also pin how arguments are reordered or filled in. FindRecord called with
  // 1, 40, 70 reaches the dialog as top 70, left 40, compact 1. ChooseRecordFromComponent gives no
  // third number and no text, so the dialog sees 0 and an empty string. FieldPropsDialog is called
  // without options and the dialog receives 15.
  const std::vector<Case> Cases = {
      {"FindRecord", [&](TDbGuiSupport &S) { return S.FindRecord(Data, u"nazwa"_qs, u"Poz"_qs, 0, 0, 0); },
       u"Find(cdsItems|nazwa|Poz|0|0|0)"_qs, true},
      {"FindRecord placed, compact", [&](TDbGuiSupport &S) { return S.FindRecord(Data, u"id"_qs, u""_qs, 1, 40, 70); },
       u"Find(cdsItems|id||70|40|1)"_qs, true},
      {"FindRecord nil", [&](TDbGuiSupport &S) { return S.FindRecord(nullptr, u"id"_qs, u""_qs, 0, 0, 0); }, {}, true},
      {"SearchRecord", [&](TDbGuiSupport &S) { return S.SearchRecord(Data, u"nazwa"_qs, u"P"_qs, 0, 5, 6); },
       u"ShowFind(cdsItems|nazwa|P|6|5|0)"_qs, false},
      {"SearchRecord nil", [&](TDbGuiSupport &S) { return S.SearchRecord(nullptr, u"nazwa"_qs, u"P"_qs, 0, 5, 6); },
       {}, false},
      {"FindAndCopyValue",
       [&](TDbGuiSupport &S) { return S.FindAndCopyValue(Data, Data, u"nazwa"_qs, u"id"_qs, u"nazwa"_qs, u"Po"_qs); },
       u"FindAndCopy(cdsItems|cdsItems|nazwa|Po|nazwa|id)"_qs, true},
      {"FindAndCopyValue nil lookup",
       [&](TDbGuiSupport &S) { return S.FindAndCopyValue(Data, nullptr, u"nazwa"_qs, u"id"_qs, u"nazwa"_qs, u""_qs); },
       {}, true},
      {"ChooseRecordFromDataSet",
       [&](TDbGuiSupport &S) { return S.ChooseRecordFromDataSet(u"Wybierz"_qs, Data, 7, -1, 3, u"ab"_qs); },
       u"ChooseFromDataSet(Wybierz|cdsItems|7|-1|3|ab)"_qs, true},
      {"ChooseRecordFromDataSet nil",
       [&](TDbGuiSupport &S) { return S.ChooseRecordFromDataSet(u"W"_qs, nullptr, 7, -1, 3, u"ab"_qs); }, {}, true},
      {"ChooseRecord", [&](TDbGuiSupport &S) { return S.ChooseRecord(u"K"_qs, Shell, 1, 2, 3, u"x"_qs); },
       u"Choose(K|shItems|1|2|3|x)"_qs, true},
      {"ChooseRecord nil", [&](TDbGuiSupport &S) { return S.ChooseRecord(u"K"_qs, nullptr, 1, 2, 3, u"x"_qs); }, {},
       true},
      {"EditRecords", [&](TDbGuiSupport &S) { return S.EditRecords(u"E"_qs, Shell, 0, -1, 9, u""_qs); },
       u"Edit(E|shItems|0|-1|9|)"_qs, true},
      {"EditRecords nil", [&](TDbGuiSupport &S) { return S.EditRecords(u"E"_qs, nullptr, 0, -1, 9, u""_qs); }, {},
       true},
      {"ChooseCheckedRecords",
       [&](TDbGuiSupport &S) { return S.ChooseCheckedRecords(u"C"_qs, Shell, 640, 480, 2, u"t"_qs); },
       u"ChooseChecked(C|shItems|640|480|2|t)"_qs, true},
      {"ChooseCheckedRecords nil",
       [&](TDbGuiSupport &S) { return S.ChooseCheckedRecords(u"C"_qs, nullptr, 640, 480, 2, u"t"_qs); }, {}, true},
      {"EditCheckedRecords",
       [&](TDbGuiSupport &S) { return S.EditCheckedRecords(u"EC"_qs, Shell, 5, 6, u"naz"_qs, 8, u"q"_qs); },
       u"EditChecked(EC|shItems|5|6|naz|8|q)"_qs, true},
      {"EditCheckedRecords nil",
       [&](TDbGuiSupport &S) { return S.EditCheckedRecords(u"EC"_qs, nullptr, 5, 6, u"naz"_qs, 8, u"q"_qs); }, {},
       true},
      {"ShowRecordView", [&](TDbGuiSupport &S) { return S.ShowRecordView(Source, Own) != nullptr; },
       u"RecordView(dsItems|frmOwner)"_qs, true},
      {"ShowRecordView nil", [&](TDbGuiSupport &S) { return S.ShowRecordView(nullptr, Own) != nullptr; }, {}, true},
      {"SortDialog", [&](TDbGuiSupport &S) { return S.SortDialog(Data); }, u"Sort(cdsItems)"_qs, true},
      {"SortDialog nil", [&](TDbGuiSupport &S) { return S.SortDialog(nullptr); }, {}, true},
      {"FieldPropsDialog", [&](TDbGuiSupport &S) { return S.FieldPropsDialog(Data, NoFields, NoAggs); },
       u"FieldProps(cdsItems|nil|nil|15)"_qs, true},
      {"FieldPropsDialog nil", [&](TDbGuiSupport &S) { return S.FieldPropsDialog(nullptr, NoFields, NoAggs); }, {},
       true},
      {"ChooseRecordFromComponent",
       [&](TDbGuiSupport &S) { return S.ChooseRecordFromComponent(Data, u"Pick"_qs, 300, 200); },
       u"ChooseFromDataSet(Pick|cdsItems|300|200|0|)"_qs, true},
      {"ChooseRecordFromComponent nil",
       [&](TDbGuiSupport &S) { return S.ChooseRecordFromComponent(nullptr, u"Pick"_qs, 300, 200); }, {}, true},
      {"ChooseRecordFromComponentEx",
       [&](TDbGuiSupport &S) { return S.ChooseRecordFromComponentEx(Data, u"Pick"_qs, 300, 200, 4); },
       u"ChooseFromDataSet(Pick|cdsItems|300|200|4|)"_qs, true},
      {"ChooseRecordFromComponentEx nil",
       [&](TDbGuiSupport &S) { return S.ChooseRecordFromComponentEx(nullptr, u"Pick"_qs, 300, 200, 4); }, {}, true},
      {"ChooseShellValue nil",
       [&](TDbGuiSupport &S) {
         Variant V(1);
         return S.ChooseShellValue(nullptr, V, u"K"_qs, u""_qs);
       },
       {}, true},
      {"ChooseShellFieldValue nil shell",
       [&](TDbGuiSupport &S) { return S.ChooseShellFieldValue(nullptr, Field, u"K"_qs, u""_qs); }, {}, true},
      {"ChooseShellFieldValue nil field",
       [&](TDbGuiSupport &S) { return S.ChooseShellFieldValue(Shell, nullptr, u"K"_qs, u""_qs); }, {}, true},
  };
  // Both answers are needed: with one alone, a slot that returns a constant could not be told from
  // one that passes the dialog's answer on.
  for (const Case &C : Cases)
    for (const bool Answer : {true, false}) {
      SCOPED_TRACE(QStringLiteral("%1, dialog answers %2").arg(QLatin1String(C.Slot)).arg(Answer).toStdString());
      Recorder.Calls.clear();
      Recorder.Answer = Answer;
      const bool Result = C.Run(Support);
      // With a nil argument the slot must answer False without opening anything, even in the round
      // where the dialog would have said True.
      if (C.Call.isEmpty()) {
        EXPECT_TRUE(Recorder.Calls.isEmpty()) << Recorder.Calls.join(u' ').toStdString();
        EXPECT_FALSE(Result);
      } else {
        EXPECT_EQ(Recorder.Calls, QStringList{C.Call});
        // For SearchRecord AnswersDialog is False, so False is expected in both rounds although
        // the call itself is recorded.
        EXPECT_EQ(Result, C.AnswersDialog && Answer);
      }
    }
}

TEST_F(DbGuiSupportFixture, WithoutDialogsEverySlotAnswersFalse) {
  // A default table has no slot set, so the support object has to test a slot before calling it.
  // TearDown puts the saved table back.
  DbGuiDialogs() = TDbGuiDialogs();
  EXPECT_FALSE(Support.FindRecord(Data, u"id"_qs, u""_qs, 0, 0, 0));
  EXPECT_FALSE(Support.ChooseRecord(u"K"_qs, Shell, 1, 2, 3, u""_qs));
  EXPECT_EQ(Support.ShowRecordView(Source, nullptr), nullptr);
  EXPECT_FALSE(Support.SortDialog(Data));
}

// The shell stands on the starting key when the choice opens; the choice moves it,
// and OK hands back the key it then stands on (into Value or into the field).
TEST_F(DbGuiSupportFixture, ShellChoicesStartOnTheKeyAndAnswerTheChosenOne) {
  // The shell's key is the id column, so GetKeyValue gives the id of the row on which the data set
  // stands.
  Shell->KeyFieldNames = u"id"_qs;
  Shell->SetDataSet(Data);
  Variant SeenAtStart;
  // Plays the user: notes the key on which the choice opened, then moves to the last row, id 3. It
  // captures locals of this test by reference, so it may only run before the test ends.
  DbGuiDialogs().ChooseRecord = [&](const QString &Caption, TPersistentDataSetShell *S, int A, int B, int C,
                                    const QString &Text) {
    Recorder.Calls << QStringLiteral("Choose(%1|%2|%3|%4|%5)").arg(Caption).arg(A).arg(B).arg(C).arg(Text);
    SeenAtStart = S->GetKeyValue();
    Data->Last();
    return Recorder.Answer;
  };
  // The start value 2 moves the shell to row 2, which the dialog sees as its starting key. The
  // dialog then moves to row 3, and 3 comes back in Value. The caption and text are passed
  // through, while the sizes 700 and 500 come from the slot.
  Variant Value(2);
  ASSERT_TRUE(Support.ChooseShellValue(Shell, Value, u"Towar"_qs, u"xy"_qs));
  EXPECT_EQ(Recorder.Calls, QStringList{u"Choose(Towar|700|500|0|xy)"_qs});
  EXPECT_EQ(SeenAtStart.AsInteger(), 2);
  EXPECT_EQ(Value.AsInteger(), 3);

  // A Null start leaves the shell where it stands.
  Data->First();
  Value = Variant::Null();
  ASSERT_TRUE(Support.ChooseShellValue(Shell, Value, u"Towar"_qs, u""_qs));
  EXPECT_EQ(SeenAtStart.AsInteger(), 1);
  EXPECT_EQ(Value.AsInteger(), 3);

  // The dialog moves the shell to row 3 before it answers False, so an unchanged Value shows that
  // the key is copied only after OK.
  Recorder.Answer = false;
  Value = Variant(1);
  EXPECT_FALSE(Support.ChooseShellValue(Shell, Value, u"Towar"_qs, u""_qs));
  EXPECT_EQ(Value.AsInteger(), 1) << "Cancel leaves the value";

  // Into a field of another data set: it goes into edit state and takes the key.
  TClientDataSet Target;
  // The field starts at 2, a key the shell can find, and differs from the 3 that the dialog picks.
  Target.FieldDefs().Add(QStringLiteral("towar"), ftInteger);
  Target.CreateDataSet();
  Target.AppendRecord({Variant(2)});
  TField *Towar = Target.FieldByName(u"towar"_qs);
  // Cancel is tried first, while the target is still browsing: the slot must not put the data set
  // into edit state before the dialog has answered.
  EXPECT_FALSE(Support.ChooseShellFieldValue(Shell, Towar, u"Towar"_qs, u""_qs));
  EXPECT_EQ(Target.State(), dsBrowse);
  EXPECT_EQ(Towar->AsInteger(), 2);
  Recorder.Answer = true;
  ASSERT_TRUE(Support.ChooseShellFieldValue(Shell, Towar, u"Towar"_qs, u""_qs));
  // The field's own value, 2, was the starting key. The new value is left unposted, so posting or
  // cancelling the edit stays with the caller.
  EXPECT_EQ(SeenAtStart.AsInteger(), 2);
  EXPECT_EQ(Target.State(), dsEdit);
  EXPECT_EQ(Towar->AsInteger(), 3);
}

// The questions go through the real message boxes: text and details, the question
// icon, Yes/No/Cancel, and the button's code comes back.
TEST_F(DbGuiSupportFixture, QuestionsAskYesNoCancelAndAnswerTheButton) {
  const TServiceScope<IGuiSupport> Gui(GuiSupport, std::make_shared<TDefaultDBScreenApplication>());
  GuiTest::TDriverScope Driver;
  struct Case {
    // A pointer to member lets the three questions share one loop. It is called below with the ->*
    // family's object form, (Support.*C.Ask)().
    int (TDbGuiSupport::*Ask)();
    const char *Text;
  };
  const Case Cases[] = {
      {&TDbGuiSupport::AskCancelChanges, "Anulowanie dokonanych zmian!\r\nCzy chcesz anulować dokonane zmiany ?"},
      {&TDbGuiSupport::AskSaveChanges, "Dane uległy zmianie!\r\nCzy chcesz zachować dokonane zmiany ?"},
      {&TDbGuiSupport::AskPostChanges, "Dokonano modyfikacji danych!\r\nCzy chcesz potwierdzić zmiany na serwerze ?"},
  };
  for (const Case &C : Cases)
    for (const int Answer : {6, 7, 2}) {
      SCOPED_TRACE(std::string(C.Text) + " " + std::to_string(Answer));
      Driver->Boxes.clear();
      Driver->Answer = [Answer](const TModalBox &) { return Answer; };
      EXPECT_EQ((Support.*C.Ask)(), Answer);
      // Stops the round here if no box came up, since the next line takes the first one.
      ASSERT_EQ(Driver->Boxes.size(), 1u);
      const TModalBox &Box = Driver->Boxes[0];
      EXPECT_EQ(Box.Text, QString::fromUtf8(C.Text));
      EXPECT_EQ(Box.Icon, TBoxIcon::Question);
      std::vector<int> Results;
      for (const TBoxButton &B : Box.Buttons)
        Results.push_back(B.Result);
      // Compares the order as well as the set: Yes, No, Cancel.
      EXPECT_EQ(Results, (std::vector<int>{6, 7, 2}));
    }
  // Without the user-interface services nothing is asked and the answer is Yes.
  const TServiceScope<IGuiSupport> None(GuiSupport, nullptr);
  // Removes the box left by the last round, so that an empty list at the end proves that no new
  // one was shown.
  Driver->Boxes.clear();
  EXPECT_EQ(Support.AskCancelChanges(), 6);
  EXPECT_EQ(Support.AskSaveChanges(), 6);
  EXPECT_EQ(Support.AskPostChanges(), 6);
  EXPECT_TRUE(Driver->Boxes.empty());
}

// Each call must first show its message and then throw EAbort, which ends the caller's operation
// without a second message. The texts are checked through a recording service, then one code goes
// through the real box.
TEST_F(DbGuiSupportFixture, DatabaseErrorsShowTheirTextThenAbortSilently) {
  auto Recording = std::make_shared<TRecordingGuiSupport>();
  const TServiceScope<IGuiSupport> Gui(GuiSupport, Recording);
  const QString Lock = u"Pozycja jest aktualnie edytowana przez innego użytkownika.\rInny użytkownik"_qs;
  struct Case {
    int Code;
    QString Extra;
    QString Text;
  };
  // Each code is tried without and with extra text. The extra is appended after a space and a
  // carriage return, so 9729 with "PRIMARY" ends in "istnieje \rPRIMARY", and an empty extra adds
  // nothing. Code 2 is not in the table: its own text is empty, and with "x" only " \rx" is left.
  const std::vector<Case> Cases = {
      {9729, {}, u"Nie można potwierdzić zmian. Taki klucz już istnieje"_qs},
      {9729, u"PRIMARY"_qs, u"Nie można potwierdzić zmian. Taki klucz już istnieje \rPRIMARY"_qs},
      {9732, {}, u"Proszę wprowadzić pozycję"_qs},
      {9732, u"nazwa"_qs, u"Proszę wprowadzić pozycję \rnazwa"_qs},
      {9733, {}, u"Part number is invalid"_qs},
      {9733, u"x"_qs, u"Part number is invalid \rx"_qs},
      {9734, {}, u"Aby usunąć tę pozycję, usuń najpierw odpowiednie pozycje w podległej tabeli"_qs},
      {9734, u"x"_qs, u"Aby usunąć tę pozycję, usuń najpierw odpowiednie pozycje w podległej tabeli \rx"_qs},
      {10241, {}, Lock},
      {10241, u"x"_qs, Lock + u" \rx"_qs},
      {2, {}, {}},
      {2, u"x"_qs, u" \rx"_qs},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(C.Code).arg(C.Extra).toStdString());
    Recording->Calls.clear();
    EXPECT_THROW(Support.ShowDatabaseError(C.Code, C.Extra), EAbort);
    // The code is passed on beside the text, so the box can add the system's message for it. The
    // last argument is 4 for each code.
    EXPECT_EQ(Recording->Calls, QStringList{QStringLiteral("SysErrorBox(%1|%2|4)").arg(C.Text).arg(C.Code)});
  }
  // The real box: a code outside the table shows only the system's text, with the error icon.
  const TServiceScope<IGuiSupport> Real(GuiSupport, std::make_shared<TDefaultDBScreenApplication>());
  GuiTest::TDriverScope Driver;
  // On Linux error 2 is ENOENT, which is where the text expected below comes from.
  EXPECT_THROW(Support.ShowDatabaseError(2, QString()), EAbort);
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_EQ(Driver->Boxes[0].Text, u"No such file or directory"_qs);
  EXPECT_EQ(Driver->Boxes[0].Icon, TBoxIcon::Error);
  // Without the services the abort still comes.
  const TServiceScope<IGuiSupport> None(GuiSupport, nullptr);
  EXPECT_THROW(Support.ShowDatabaseError(9729, QString()), EAbort);
}

// ---- Busy cursor

class BusyCursor : public UiFixture {
protected:
  TVCLDBScreenApplication Screen;
  // Qt's stack of override cursors and the busy count are shared by the whole process, not held by
  // Screen alone. Resetting before and after keeps one test's leftovers out of the next.
  void SetUp() override { Screen.ResetCursor(); }
  void TearDown() override { Screen.ResetCursor(); }
  // Asks Qt directly instead of the class under test. Qt returns null when no override is set,
  // which becomes nullopt here.
  static std::optional<Qt::CursorShape> Shape() {
    const QCursor *C = QGuiApplication::overrideCursor();
    return C ? std::optional<Qt::CursorShape>(C->shape()) : std::nullopt;
  }
};

// Hour-glass maps to Qt's wait cursor and SQL wait to its busy cursor. An inner bracket shows its
// own shape, and closing it brings back the outer one.
TEST_F(BusyCursor, NestsAndResets) {
  EXPECT_EQ(Screen.GetCursor(), TDBCursorKind::Default);
  Screen.BeginBusy(TDBCursorKind::HourGlass);
  EXPECT_EQ(Shape(), Qt::WaitCursor);
  Screen.BeginBusy(TDBCursorKind::SQLWait);
  EXPECT_EQ(Shape(), Qt::BusyCursor);
  EXPECT_EQ(Screen.GetCursor(), TDBCursorKind::SQLWait);
  EXPECT_EQ(DBBusyCount(), 2);
  Screen.EndBusy();
  EXPECT_EQ(Screen.GetCursor(), TDBCursorKind::HourGlass) << "back to the hour-glass";
  Screen.EndBusy();
  EXPECT_EQ(Shape(), std::nullopt) << "no override cursor left";
  EXPECT_EQ(DBBusyCount(), 0);

  // EndBusy without BeginBusy: default and 0, and the next bracket works as the first.
  Screen.SetCursor(TDBCursorKind::SQLWait);
  // The count is already 0 here and must stay there. If it fell to -1, the next BeginBusy would
  // bring it to 0 instead of the 1 expected below.
  Screen.EndBusy();
  EXPECT_EQ(Shape(), std::nullopt);
  EXPECT_EQ(DBBusyCount(), 0);
  Screen.BeginBusy(TDBCursorKind::HourGlass);
  EXPECT_EQ(DBBusyCount(), 1);
  Screen.EndBusy();
  EXPECT_EQ(Screen.GetCursor(), TDBCursorKind::Default);
}

TEST_F(BusyCursor, ForeignShapesAndUnknownKinds) {
  // Set through Qt directly, as code outside these services would do. The hand matches no kind of
  // its own, so it is reported as Other.
  QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
  EXPECT_EQ(Screen.GetCursor(), TDBCursorKind::Other);
  Screen.SetCursor(TDBCursorKind::Other);
  EXPECT_EQ(Shape(), Qt::PointingHandCursor) << "an unknown kind changes nothing";
  // A number cast to the enum must be handled like Other and leave the cursor alone.
  Screen.SetCursor(TDBCursorKind(7));
  EXPECT_EQ(Shape(), Qt::PointingHandCursor);
  // A bracket opened over the hand returns to it while an outer bracket is open.
  Screen.BeginBusy(TDBCursorKind::HourGlass);
  Screen.BeginBusy(TDBCursorKind::SQLWait);
  Screen.EndBusy();
  EXPECT_EQ(Shape(), Qt::WaitCursor);
  // Closing the outermost bracket clears the whole stack, including the hand that was set before
  // the bracket opened.
  Screen.EndBusy();
  EXPECT_EQ(Shape(), std::nullopt);
  // Default pops every override, also ones stacked by others.
  QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
  QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
  Screen.SetCursor(TDBCursorKind::Default);
  EXPECT_EQ(Shape(), std::nullopt);
}

// Outside a bracket the hook sets the cursor directly. Inside one it is ignored in both
// directions: a Default let through would remove the hour-glass while the bracket is still open.
TEST_F(BusyCursor, TheConnectionsHookFollowsOnlyOutsideABracket) {
  DBScreenCursorHook(TDBScreenCursor::SQLWait);
  EXPECT_EQ(Screen.GetCursor(), TDBCursorKind::SQLWait);
  DBScreenCursorHook(TDBScreenCursor::Default);
  EXPECT_EQ(Screen.GetCursor(), TDBCursorKind::Default);
  Screen.BeginBusy(TDBCursorKind::HourGlass);
  DBScreenCursorHook(TDBScreenCursor::SQLWait);
  EXPECT_EQ(Screen.GetCursor(), TDBCursorKind::HourGlass);
  DBScreenCursorHook(TDBScreenCursor::Default);
  EXPECT_EQ(Screen.GetCursor(), TDBCursorKind::HourGlass);
  Screen.EndBusy();
  EXPECT_EQ(Screen.GetCursor(), TDBCursorKind::Default);
}

// ---- Debug log

TEST(DebugLog, LinesUnderAFixedClock) {
  // The 45 milliseconds check that the log pads them to three digits: .045.
  const TDateTime Start = EncodeDateTime(2026, 3, 5, 14, 7, 9, 45);
  TDateTime At = Start;
  // SetClock returns the clock it replaces, and the destructor puts that one back however the test
  // ends. The new clock reads At by reference, so assigning At moves the time. Clock is declared
  // after At and is therefore destroyed first.
  struct TClockScope {
    TClockFunction Old;
    ~TClockScope() { SetClock(Old); }
  } Clock{SetClock([&] { return At; })};
  TDebugMiniModul Log;
  EXPECT_EQ(Log.FileName, u"c:\\debug.txt"_qs);
  Log.Add(u"start"_qs);
  EXPECT_EQ(Log.StartTime, Start);
  // A TDateTime counts days, so the step is given in milliseconds over 86400000. One hour, 2
  // minutes, 3 seconds and 4 ms are 3723004 ms, which takes 14:07:09.045 to 15:09:12.049.
  At = Start + (((1 * 60 + 2) * 60 + 3) * 1000 + 4) / 86400000.0;
  // The label appears only in lines added after it is set, so the first line below has no
  // brackets.
  Log.Label = u"imp"_qs;
  Log.Add(u"dalej"_qs);
  EXPECT_EQ(Log.StartTime, Start) << "only the first line starts the clock";
  // Sets EndTime and adds a closing line with the time since StartTime, here 01:02:03.004.
  Log.AddElapsed();
  EXPECT_EQ(Log.EndTime, At);
  EXPECT_EQ(Log.Lines, (QStringList{u"2026-03-05 14:07:09.045: start"_qs, u"2026-03-05 15:09:12.049 [imp]: dalej"_qs,
                                    u"2026-03-05 15:09:12.049 [imp]: Koniec! calosc wykonana w: 01:02:03.004"_qs}));
  QString Name;
  Log.GetName(Name);
  EXPECT_EQ(Name, u"imp"_qs);
  Log.Clear();
  EXPECT_TRUE(Log.Lines.isEmpty());
  EXPECT_EQ(Log.StartTime, 0);
  EXPECT_EQ(Log.EndTime, 0);
  // Clear has set StartTime to 0, so this line counts as a first line again and takes the current
  // clock.
  Log.Add(u"znowu"_qs);
  EXPECT_EQ(Log.StartTime, At);
}

TEST(DebugLog, LoginInTheName) {
  // Starts the test without a connection service, whatever was installed before.
  const TServiceScope<IConnectSupport> Keep(ConnectSupport, nullptr);
  TDebugMiniModul Log;
  // Without a connection: the system account.
  QString Account = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
  // Commas and dots are dropped from the login, as the log does when it fills in the name.
  Account.remove(u',').remove(u'.');
  Log.SetName(u"imp[login]"_qs);
  // The marker [login] becomes an underscore followed by the login. Without a directory or
  // extension of its own, the file name equals the label.
  EXPECT_EQ(Log.Label, u"imp_"_qs + Account);
  EXPECT_EQ(Log.FileName, Log.Label);

  auto Work = std::make_shared<TSqlWork>();
  TMySQLConnection Connection;
  // The dot and comma must go and the Polish letters must stay, giving "jankowalskiłódź".
  Connection.UserName = u"jan.kowalski,łódź"_qs;
  Work->SetConnection(&Connection);
  // With a connection service installed, the connection's user name is used in place of the system
  // account.
  ConnectSupport = Work;
  // Two markers check that each one is replaced, not only the first.
  Log.SetName(u"[login]-[login]"_qs);
  EXPECT_EQ(Log.Label, u"_jankowalskiłódź-_jankowalskiłódź"_qs);
  Log.SetName(u"bez"_qs);
  EXPECT_EQ(Log.Label, u"bez"_qs);
  // Drops the global reference to Work, which was given the address of Connection, a local of this
  // test.
  ConnectSupport = nullptr;
}

// ---- Locate

class ThrowingDataSet : public TClientDataSet {
public:
  // Fails on each call, so the locate object's handling of an exception can be tested without a
  // server.
  bool Locate(const QString &, const Variant &, TLocateOptions) override { throw EDatabaseError(u"broken"_qs); }
};

TEST(DBLocate, ClosedThrowingAndPolishKeys) {
  TClientDataSet Data;
  Data.FieldDefs().Add(QStringLiteral("miasto"), ftString, 20);
  Data.CreateDataSet();
  for (const char *City : {"Gdańsk", "Kraków", "Łódź", "Żary"})
    Data.AppendRecord({Variant(QString::fromUtf8(City))});
  const std::shared_ptr<IDBLocate> L = CreateDBLocateObject();
  // The option flag is on by default, before any data set is given.
  EXPECT_TRUE(L->GetOptionFlag());
  EXPECT_FALSE(L->Locate(u"miasto"_qs, Variant(u"Łódź"_qs), true, true)) << "no data set";
  L->SetDataSet(&Data);
  EXPECT_EQ(L->GetDataSet(), &Data);
  struct Case {
    QString Value;
    bool Exact, CaseSensitive, Found;
    QString At;
  };
  // Exact False accepts a beginning, so "Kra" finds "Kraków". CaseSensitive False also folds
  // Polish letters, so "żA" finds "Żary". Folding case does not remove accents: "Zary" finds
  // nothing.
  const std::vector<Case> Cases = {
      {u"Łódź"_qs, true, true, true, u"Łódź"_qs},     {u"łÓDŹ"_qs, true, false, true, u"Łódź"_qs},
      {u"łódź"_qs, true, true, false, {}},            {u"Kra"_qs, false, true, true, u"Kraków"_qs},
      {u"Kra"_qs, true, true, false, {}},             {u"żA"_qs, false, false, true, u"Żary"_qs},
      {u"Zary"_qs, true, false, false, {}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Value.toStdString());
    // Each case starts from the first row, so the row found by the case before cannot pass for a
    // new find.
    Data.First();
    EXPECT_EQ(L->Locate(u"miasto"_qs, Variant(C.Value), C.Exact, C.CaseSensitive), C.Found);
    // The position is compared only after a find, as the failing cases name no city.
    if (C.Found) {
      EXPECT_EQ(Data.FieldByName(u"miasto"_qs)->AsString(), C.At);
    }
  }
  Data.Close();
  // The same key was found while the data set was open, so only its closed state can cause this
  // False.
  EXPECT_FALSE(L->Locate(u"miasto"_qs, Variant(u"Łódź"_qs), true, true)) << "closed";

  ThrowingDataSet Broken;
  Broken.FieldDefs().Add(QStringLiteral("miasto"), ftString, 20);
  Broken.CreateDataSet();
  L->SetDataSet(&Broken);
  // The exception must be caught inside Locate and turned into False. If it came through, the test
  // would fail here.
  EXPECT_FALSE(L->Locate(u"miasto"_qs, Variant(u"Łódź"_qs), true, true)) << "a failing data set found nothing";
}

// ---- One of n

class OneOfRecords : public DbGuiSupportFixture {
protected:
  GuiTest::TDriverScope Driver;
  // Reads the field names from the grid's columns in display order, so the tests check the order
  // as well as the choice of fields.
  static QStringList ColumnFields(TERadioChoiceDB &F) {
    QStringList Names;
    for (int I = 0; I < F.Grid->Columns()->Count(); ++I)
      Names << F.Grid->Columns()->Items(I)->FieldName();
    return Names;
  }
};

TEST_F(OneOfRecords, FieldListsGiveTheColumns) {
  struct Case {
    QString Fields;
    QStringList Columns;
  };
  // The list is split at semicolons, and empty or blank parts are skipped: "nazwa; ;id" gives two
  // columns, in the order written. An empty list gives all the fields of the data set in their own
  // order.
  const std::vector<Case> Cases = {
      {u"nazwa; ;id"_qs, {u"nazwa"_qs, u"id"_qs}},
      {u"nazwa;;id;"_qs, {u"nazwa"_qs, u"id"_qs}},
      {u"id"_qs, {u"id"_qs}},
      {u""_qs, {u"id"_qs, u"nazwa"_qs}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Fields.toStdString());
    QStringList Seen;
    QString Caption;
    // Runs while the dialog is open. Column names and caption are copied into locals and compared
    // after the call has returned. The cast relies on the form being the one-of-n dialog, the only
    // one opened here.
    Driver->Script = [&](TForm &F) {
      auto &Form = static_cast<TERadioChoiceDB &>(F);
      Seen = ColumnFields(Form);
      Caption = Form.lblCaption->text();
      EXPECT_TRUE(Form.lblCaption->font().bold());
      EXPECT_EQ(Form.size(), QSize(563, 466));
      EXPECT_FALSE(Form.btnHelp->isVisible());
      // The grid must have the focus from the start, so that the user can move through the rows by
      // keyboard at once.
      EXPECT_EQ(QApplication::focusWidget(), Form.Grid);
      // Cancel closes the dialog, which is why the call below answers False in each case.
      GuiTest::ClickButton(F, "btCancel");
    };
    EXPECT_FALSE(Support.ChooseOneOfRecords(u"Wybierz towar"_qs, Data, C.Fields));
    EXPECT_EQ(Seen, C.Columns);
    // The dialog puts one space on each side of the caption it is given.
    EXPECT_EQ(Caption, u" Wybierz towar "_qs);
  }
  EXPECT_FALSE(Support.ChooseOneOfRecords(u"x"_qs, nullptr, u"id"_qs));
  // One form was opened for each case, so the count of 4 shows that the nil call opened none.
  EXPECT_EQ(Driver->Forms, int(Cases.size())) << "no dialog for a nil data set";
}

TEST_F(OneOfRecords, KeysClicksAndCancel) {
  // Down twice and Enter: the third row.
  Driver->Script = [](TForm &F) {
    GuiTest::Key(F, Qt::Key_Down);
    GuiTest::Key(F, Qt::Key_Down);
    GuiTest::Key(F, Qt::Key_Return);
  };
  // The dialog starts on the data set's current row, so each part of this test first returns to
  // row 1. From there two Downs reach id 3.
  Data->First();
  EXPECT_TRUE(Support.ChooseOneOfRecords(u"K"_qs, Data, u"nazwa"_qs));
  EXPECT_EQ(Data->FieldByName(u"id"_qs)->AsInteger(), 3);

  // A double click on the second row closes with OK on it.
  Driver->Script = [](TForm &F) {
    auto &Form = static_cast<TERadioChoiceDB &>(F);
    // IndicatorOffset skips the indicator column and gives the first data column. Rows count from
    // 0 here, so row 1 is the second record, as the id 2 expected below confirms.
    const TRect Cell = Form.Grid->CellBounds(Form.Grid->IndicatorOffset(), 1);
    const QPoint P((Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2);
    // The single click selects the row, and the double click at the same point then accepts it.
    GuiTest::Click(Form.Grid, P);
    GuiTest::DoubleClick(Form.Grid, P);
  };
  Data->First();
  EXPECT_TRUE(Support.ChooseOneOfRecords(u"K"_qs, Data, u"id;nazwa"_qs));
  EXPECT_EQ(Data->FieldByName(u"id"_qs)->AsInteger(), 2);

  // Escape cancels.
  Driver->Script = [](TForm &F) {
    // Moves off the first row before cancelling, so that Escape is tried after a change of
    // selection. The data set must be left browsing, not in edit state.
    GuiTest::Key(F, Qt::Key_Down);
    GuiTest::Key(F, Qt::Key_Escape);
  };
  Data->First();
  EXPECT_FALSE(Support.ChooseOneOfRecords(u"K"_qs, Data, u"nazwa"_qs));
  EXPECT_EQ(Data->State(), dsBrowse);
}

// ---- Start-up

class DBFormUtilsStartup : public UiFixture {};

TEST_F(DBFormUtilsStartup, InstallsTheServicesAndPutsBackWhatWasThere) {
  // A service of its own stands in place beforehand, so that putting back the earlier one can be
  // told from merely clearing the pointer. The other services start as null and must return to
  // null.
  auto Before = std::make_shared<TDbGuiSupport>();
  const TServiceScope<IDbGuiSupport> KeepGui(DbGuiSupport, Before);
  const TServiceScope<IDBScreenApplication> KeepScreen(DBScreenCursor, nullptr);
  const TServiceScope<IDBApplication> KeepApplication(DBApplication, nullptr);
  const TServiceScope<IDebugLog> KeepLog(DebugLog, nullptr);
  const auto KeepLocate = CreateDBLocate;
  // Another maker of locate objects is installed first. Its objects are not of type
  // TDBLocateObject, so the casts below show the switch on start-up and the return afterwards.
  CreateDBLocate = CreateDBLocateObjectPersist;
  ASSERT_FALSE(DBCursorProc());

  DBFormUtilsInitialization();
  EXPECT_NE(DbGuiSupport, Before);
  EXPECT_NE(dynamic_cast<TDbGuiSupport *>(DbGuiSupport.get()), nullptr);
  // Has to be an ASSERT: the comparison that follows would also hold if both casts gave null.
  ASSERT_NE(dynamic_cast<TVCLDBScreenApplication *>(DBScreenCursor.get()), nullptr);
  // One object serves both interfaces. Casting both pointers to the common class makes them
  // comparable.
  EXPECT_EQ(dynamic_cast<TVCLDBScreenApplication *>(DBApplication.get()),
            dynamic_cast<TVCLDBScreenApplication *>(DBScreenCursor.get()));
  EXPECT_NE(dynamic_cast<TDebugMiniModul *>(DebugLog.get()), nullptr);
  EXPECT_NE(dynamic_cast<TDBLocateObject *>(CreateDBLocate().get()), nullptr);
  // Looks at three of the slots as a sample that the real dialogs were put into the table.
  EXPECT_TRUE(DbGuiDialogs().FindDialog && DbGuiDialogs().ChooseRecord && DbGuiDialogs().FieldPropsDialog);
  ASSERT_TRUE(DBCursorProc());
  DBApplication->SetTitle(u"Analizy"_qs);
  EXPECT_EQ(DBApplication->GetTitle(), u"Analizy"_qs);
  // Calls the cursor hook as a data layer would and checks that it reaches the installed screen
  // service. The hour-glass is left on so that the finalization has something to clear.
  DBCursorProc()(TDBScreenCursor::HourGlass);
  EXPECT_EQ(DBScreenCursor->GetCursor(), TDBCursorKind::HourGlass);

  DBFormUtilsFinalization();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "no busy cursor outlives the services";
  EXPECT_EQ(DbGuiSupport, Before);
  EXPECT_EQ(DBScreenCursor, nullptr);
  EXPECT_EQ(DBApplication, nullptr);
  EXPECT_EQ(DebugLog, nullptr);
  EXPECT_EQ(dynamic_cast<TDBLocateObject *>(CreateDBLocate().get()), nullptr);
  EXPECT_FALSE(DBCursorProc());
  // The dialog slots are emptied as well, so a later call through the table finds no dialog.
  EXPECT_FALSE(DbGuiDialogs().FindDialog);
  CreateDBLocate = KeepLocate;
}

} // namespace
