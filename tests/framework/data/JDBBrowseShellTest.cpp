// The browse shell without a server: saving and cancelling with their events
// and notices (also after an exception), every navigation code, the
// descriptions of a data set, listeners, and comment texts.

#include "BrowseShellTestSupport.h"
#include "FileSizeLimit.h"
#include "MemoryProfile.h"
#include "SaveRules.h"
#include "TempBase.h"

#include "framework/core/CoreTestSupport.h"
#include "framework/core/JTempFolder.h"

#include "framework/data/JDBBrowseShell.h"
#include "framework/data/JFilters.h"
#include "platform/data/Fields.h"
#include "platform/data/TestDataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <gtest/gtest.h>

namespace {

// Log entries that frame a save as well as a cancel: 1547 opens it, 1548 closes it. The window
// pair ends in the shell's name and is expected only where a NotifyWindow is set.
const QString Start = u"notify 1547"_qs, End = u"notify 1548"_qs, WStart = u"window 1547 S"_qs,
              WEnd = u"window 1548 S"_qs;

// Each case runs on a fresh log and shell and compares the whole log, so an extra, lost or
// misplaced event fails as surely as a wrong result. The closing events are expected even when the
// save was refused.
TEST(BrowseShellSave, ResultSavedFlagAndEventOrder) {
  struct TCase {
    const char *Name;
    bool ReadOnly;
    bool RefuseInBeforeSave;
    int ApplyResult;
    int MaxErrors;
    int Result;
    bool Saved;
    QStringList Middle; // between the opening and the closing events
  };
  const QStringList Applied{u"OnBeforeSave"_qs, u"ApplyUpdates 0"_qs};
  // Saved depends on the result measured against MaxErrors: 2 errors with a limit of 3 count as
  // saved, 4 do not, and with -1 a single error is already too much. The last case returns 0
  // without being saved, so a result of 0 alone does not prove a save; Saved and SaveRefused have
  // to be read with it.
  const TCase Cases[] = {
      {"applied", false, false, 0, 0, 0, true, Applied},
      {"errors within MaxErrors", false, false, 2, 3, 2, true, {u"OnBeforeSave"_qs, u"ApplyUpdates 3"_qs}},
      {"errors over MaxErrors", false, false, 4, 3, 4, false, {u"OnBeforeSave"_qs, u"ApplyUpdates 3"_qs}},
      {"MaxErrors -1 needs no error", false, false, 1, -1, 1, false, {u"OnBeforeSave"_qs, u"ApplyUpdates -1"_qs}},
      {"read-only shell refused by CanSave", true, false, 0, 0, -1, false, {}},
      {"refused by OnBeforeSave", false, true, 0, 0, 0, false, {u"OnBeforeSave"_qs}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    QStringList Log;
    TLoggingBrowseShell Shell(Log);
    Shell.SetName(u"S"_qs);
    TNoticeWindow Window(Log);
    Shell.NotifyWindow = &Window;
    Shell.NotifyFlags = snfSaveCancel;
    Shell.ReadOnly = C.ReadOnly;
    Shell.RefuseInBeforeSave = C.RefuseInBeforeSave;
    Shell.ApplyResult = C.ApplyResult;
    // Seven pending changes on top of a running total of 1: a successful save must give 8, any
    // other outcome must leave 1.
    Shell.Changes = 7;
    Shell.SavedChangesTotal = 1;
    EXPECT_EQ(Shell.Save(C.MaxErrors), C.Result);
    EXPECT_EQ(Shell.LastSaveResult, C.Result);
    EXPECT_EQ(Shell.Saved, C.Saved);
    EXPECT_EQ(Shell.SavedChangesTotal, C.Saved ? 8 : 1);
    EXPECT_EQ(Shell.SaveRefused, C.ReadOnly || C.RefuseInBeforeSave);
    const QStringList Expected = QStringList{u"BeginUpdate"_qs, Start, WStart} + C.Middle +
                                 QStringList{u"EndUpdate"_qs, u"OnAfterSave"_qs, u"AfterSave"_qs, End, WEnd};
    EXPECT_EQ(Log, Expected);
  }
}

TEST(BrowseShellSave, ReadOnlyApplyNeverCountsAsSaved) {
  // CanSave lets a read-only shell through only when a descendant says so;
  // its ApplyChecked then answers -1, which is no success.
  class TWritableAnyway : public TLoggingBrowseShell {
  public:
    using TLoggingBrowseShell::TLoggingBrowseShell;
    // Passing this check lets the save get as far as the apply step, which is where the -1 of a
    // read-only shell comes from.
    bool CanSave() override { return true; }
  };
  QStringList Log;
  TWritableAnyway Shell(Log);
  Shell.ReadOnly = true;
  // The limit -1 is the telling one: the result is -1 too, so a bare "result within limit"
  // comparison would take the refusal for a success.
  for (int MaxErrors : {0, 5, -1}) {
    EXPECT_EQ(Shell.Save(MaxErrors), -1);
    EXPECT_FALSE(Shell.Saved) << MaxErrors;
  }
  EXPECT_FALSE(Log.contains(u"ApplyUpdates 0"_qs));
}

TEST(BrowseShellSave, AfterEventsRunWhenApplyingThrows) {
  QStringList Log;
  TLoggingBrowseShell Shell(Log);
  Shell.NotifyFlags = snfSaveCancel;
  Shell.ApplyThrows = true;
  EXPECT_THROW(Shell.Save(0), std::runtime_error);
  // The exception reaches the caller only after EndUpdate, both after-save events and the closing
  // notice have run, so update locks and listeners are not left half way. No window entries appear
  // because this shell has no NotifyWindow.
  EXPECT_EQ(Log, (QStringList{u"BeginUpdate"_qs, Start, u"OnBeforeSave"_qs, u"ApplyUpdates 0"_qs, u"EndUpdate"_qs,
                              u"OnAfterSave"_qs, u"AfterSave"_qs, End}));
  EXPECT_FALSE(Shell.Saved);
}

// A refusal drops only the CancelUpdates step; the after events and the closing notice still come.
// Unlike a save, a cancel logs no BeginUpdate and EndUpdate pair.
TEST(BrowseShellCancel, EventOrderAndRefusal) {
  for (bool Refuse : {false, true}) {
    SCOPED_TRACE(Refuse ? "refused" : "cancelled");
    QStringList Log;
    TLoggingBrowseShell Shell(Log);
    Shell.NotifyFlags = snfSaveCancel | snfRefresh;
    // The switch named after saving also makes the logging shell refuse in OnBeforeCancel.
    Shell.RefuseInBeforeSave = Refuse;
    // Set beforehand so that the check below proves a reset: a cancel clears Saved even when it
    // was refused.
    Shell.Saved = true;
    Shell.CancelChangesWithEvents();
    QStringList Expected{Start, u"OnBeforeCancel"_qs};
    if (!Refuse)
      Expected << u"CancelUpdates"_qs;
    Expected << u"OnAfterCancel"_qs << u"AfterCancel"_qs << End;
    EXPECT_EQ(Log, Expected);
    EXPECT_FALSE(Shell.Saved);
  }
  QStringList Log;
  TLoggingBrowseShell Quiet(Log);
  Quiet.CancelChangesWithEvents();
  EXPECT_FALSE(Log.contains(Start)) << "no flag, no notice";
}

// Gives each test four rows, IDs 1 to 4 with names n1 to n4, and a logging shell attached to them.
// Owner owns both objects, so tests must not delete them. NAME gets a display label unlike its
// field name, which lets descriptions show which of the two they use.
class BrowseShellOnRows : public ::testing::Test {
protected:
  void SetUp() override {
    DS = new TTestDataSet(&Owner);
    DS->SetName(u"Towary"_qs);
    DS->FieldDefs().Add(u"ID"_qs, FieldTypes::ftInteger);
    DS->FieldDefs().Add(u"NAME"_qs, FieldTypes::ftString, 20);
    DS->Open();
    for (int Id = 1; Id <= 4; ++Id)
      DS->AppendRecord({Id, QStringLiteral("n%1").arg(Id)});
    DS->FieldByName(u"NAME"_qs)->SetDisplayLabel(u"Nazwa"_qs);
    Shell = new TLoggingBrowseShell(Log, &Owner);
    Shell->SetDataSet(DS);
    Shell->KeyFieldNames = u"ID"_qs;
  }
  int Id() { return DS->FieldByName(u"ID"_qs)->AsInteger(); }

  TComponent Owner;
  QStringList Log;
  TTestDataSet *DS = nullptr;
  TLoggingBrowseShell *Shell = nullptr;
};

// Each code is run from the same start, record 2 of 4 in browse state, and judged by state,
// current ID, row count and the first log entry. Codes written as plain numbers have no handler
// and must change nothing.
TEST_F(BrowseShellOnRows, EveryNavigationCode) {
  using N = TNavigationCode;
  struct TCase {
    int Code;
    bool Handled;
    TDataSetState State; // after the code, starting on record 2 in browse state
    int Id;              // current ID afterwards (0: the appended row)
    int Count;
    QString Logged;
  };
  const TCase Cases[] = {
      {int(N::First), true, dsBrowse, 1, 4, {}},
      {int(N::Prior), true, dsBrowse, 1, 4, {}},
      {int(N::Next), true, dsBrowse, 3, 4, {}},
      {int(N::Last), true, dsBrowse, 4, 4, {}},
      {4, false, dsBrowse, 2, 4, {}},
      {int(N::Edit), true, dsEdit, 2, 4, {}},
      {int(N::Append), true, dsInsert, 0, 4, {}},
      {int(N::Delete), true, dsBrowse, 3, 3, {}},
      {int(N::Cancel), true, dsBrowse, 2, 4, {}},
      {int(N::Post), true, dsBrowse, 2, 4, {}},
      {10, false, dsBrowse, 2, 4, {}},
      {int(N::Refresh), true, dsBrowse, 2, 4, {}},
      {12, false, dsBrowse, 2, 4, {}},
      {int(N::ToggleFiltered), true, dsBrowse, 2, 4, {}},
      {int(N::Reserved17), true, dsBrowse, 2, 4, u"Navigation17"_qs},
      {int(N::Reserved18), true, dsBrowse, 2, 4, u"Navigation18"_qs},
      {int(N::Undo), true, dsBrowse, 2, 4, u"UndoLastChange"_qs},
      {20, false, dsBrowse, 2, 4, {}},
      {-1, false, dsBrowse, 2, 4, {}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Code);
    // The Edit and Append cases leave the data set in an editing state, which has to be given up
    // before rows are added or searched.
    if (DS->State() != dsBrowse)
      DS->Cancel();
    // Only the Delete case takes row 2 away. It comes back through AppendRecord and not between 1
    // and 3, so cases that depend on the neighbours of row 2, such as Next, must stand before
    // Delete.
    if (DS->RecordCount() < 4)
      DS->AppendRecord({2, u"n2"_qs});
    // The ToggleFiltered case may leave filtering switched on; it is turned off so that Locate
    // works on all rows.
    DS->SetFiltered(false);
    ASSERT_TRUE(DS->Locate(u"ID"_qs, 2, {}));
    Log.clear();
    // Starts as the opposite of what is expected, so the call has to write the flag in both
    // directions: an unknown code must set it to false, not just leave it.
    bool Handled = !C.Handled;
    Shell->ExecuteNavigation(TNavigationCode(C.Code), Handled);
    EXPECT_EQ(Handled, C.Handled);
    EXPECT_EQ(DS->State(), C.State);
    // The appended row has no ID yet, so 0 is used in its place and the field is not read.
    EXPECT_EQ(DS->State() == dsInsert ? 0 : Id(), C.Id);
    EXPECT_EQ(DS->RecordCount(), C.Count);
    // QStringList::value gives an empty string for an empty log, which is what the cases without a
    // logged call expect.
    EXPECT_EQ(Log.value(0), C.Logged);
  }
  DS->Cancel();
  bool Handled = false;
  TPersistentDataSetBrowseShell Bare;
  Bare.ExecuteNavigation(TNavigationCode::First, Handled);
  EXPECT_FALSE(Handled) << "nothing without a data set";
}

TEST_F(BrowseShellOnRows, DescriptionsOfTheDataSet) {
  TDataSetInfo Info;
  Info.Caption = u"Towary"_qs;
  TFilterConteners Container;
  TFilterItem *Item = Container.Filters()->Add();
  Item->SetFieldName(u"ID"_qs);
  Item->SetFlag(ffGreater);
  Item->SetValueDown(2);
  Shell->FilterContainer = &Container;
  EXPECT_EQ(Shell->GetFilterDescription(), u"(brak filtru)"_qs) << "no active item";
  Item->SetActive(true);
  // Built from the item's own description, so only the heading and the joining are fixed here, not
  // the wording of a single condition.
  const QString FilterText = u"Filtr:\r\n"_qs + Item->GetDescription();
  EXPECT_EQ(Shell->GetFilterDescription(), FilterText);

  // The unknown field MISSING is passed over and NAME appears under its label "Nazwa"; the false
  // argument gives the descending text.
  Shell->DescribeDataSet(DS, u"MISSING;NAME"_qs, false, Info);
  EXPECT_EQ(Info.Description,
            u"\"Towary\"\r\n\r\nLiczba pozycji 4\r\nSortowanie wg pola \"Nazwa\" (malejąco)\r\n"_qs + FilterText +
                u"  "_qs);
  // With no known field in the list the caller's text stays untouched, so it has to be initialised
  // before the call.
  QString Sort = u"kept"_qs;
  TPersistentDataSetBrowseShell::GetSortDescription(DS, u"MISSING"_qs, true, Sort);
  EXPECT_EQ(Sort, u"kept"_qs);
  TPersistentDataSetBrowseShell::GetSortDescription(DS, u"NAME;ID"_qs, true, Sort);
  EXPECT_EQ(Sort, u"Sortowanie wg pola \"ID\" (rosnąco)"_qs) << "the last field's text is kept";

  DS->Close();
  TPersistentDataSetBrowseShell::GetDataSetInfo(DS, Info);
  EXPECT_EQ(Info.CountText, u"(Brak danych)"_qs);
  // No container gives an empty text, whereas a container without an active item gives "(brak
  // filtru)".
  Shell->FilterContainer = nullptr;
  EXPECT_EQ(Shell->GetFilterDescription(), QString());
}

// View lives on the heap so that it can be destroyed while still registered. Other is a local and
// goes before the fixture's shell, so it too relies on a listener leaving the list when destroyed.
TEST_F(BrowseShellOnRows, ListenersHearRefreshAndLeaveWhenDestroyed) {
  auto *View = new TListeningView(Log);
  TListeningView Other(Log);
  Shell->AddListener(View);
  Shell->AddListener(&Other);
  Shell->AddListener(new TComponent(&Owner)); // no IGUIPresent: skipped
  Shell->NotifyListeners(u"REFRESH"_qs);
  EXPECT_EQ(Log, (QStringList{u"listener REFRESH"_qs, u"listener REFRESH"_qs}));
  delete View;
  // Other and the plain component remain: a component that cannot hear notices is still kept in
  // the list and only passed over when they are sent.
  EXPECT_EQ(Shell->Listeners().size(), 2u);
  Log.clear();
  Shell->NotifyListeners(u"X"_qs);
  EXPECT_EQ(Log, QStringList{u"listener X"_qs});
}

TEST_F(BrowseShellOnRows, RefreshModesAndNeighbours) {
  Log.clear();
  Shell->RefreshByMode(5);
  Shell->RefreshByMode(2);
  EXPECT_EQ(Log, QStringList{u"RefreshWithMaxTime"_qs}) << "mode 5 does nothing";
  ASSERT_TRUE(DS->Locate(u"ID"_qs, 2, {}));
  QString Cond;
  // From ID 2 a step of 1 reads the key of the next row, 3, and puts it behind the alias and the
  // operator: "t.ID>3".
  Shell->BuildNeighbourCondition(u"t"_qs, 1, Cond, u">"_qs);
  EXPECT_EQ(Cond, u"t.ID>3"_qs);
  EXPECT_EQ(Id(), 2) << "the position is kept";
  Shell->DefaultSortField = u"NAME"_qs;
  // DefaultSortField now takes the place of the key field. A step of -1 reads row 1, an empty
  // alias leaves out the dot, and a text value is quoted: "NAME<='n1'".
  Shell->BuildNeighbourCondition(QString(), -1, Cond, u"<="_qs);
  EXPECT_EQ(Cond, u"NAME<='n1'"_qs);
}

TEST(BrowseShellTexts, CommentTextsCannotEndTheComment) {
  const struct {
    QString In, Out;
  } Cases[] = {
      {u"plain"_qs, u"plain"_qs},
      {u"a */ DROP TABLE x; /*"_qs, u"a * / DROP TABLE x; /*"_qs},
      {u"**/*/"_qs, u"** /* /"_qs},
  };
  for (const auto &C : Cases) {
    EXPECT_EQ(SQLCommentText(C.In), C.Out);
    EXPECT_FALSE(SQLCommentText(C.In).contains(u"*/"_qs));
  }
}

} // namespace

namespace {

class TDebuggedApplication : public TApplicationSupportClass {
public:
  bool IsDebuggerPresent() override { return true; }
};

// Every text handed over counts as a save.
class TRecordingProfile : public TMemoryProfile {
public:
  void SetProfileText(const QString &Value) override {
    Text = Value;
    ++Saves;
  }
  // Empty on purpose, so Saves counts only the texts handed over through SetProfileText.
  void SaveProfile() override {}
};

// Takes the place of the filter dialog and accepts at once without touching the filters, so what
// is saved afterwards is the container as the test filled it.
class TAcceptingEditor : public IFiltersEditor {
public:
  bool EditFilters(TFilterConteners *) override { return true; }
  bool CanEdit() override { return true; }
  bool CanChoose() override { return true; }
};

TEST_F(BrowseShellOnRows, UnderADebuggerTheStatementGoesToThePrivateFolder) {
  const TTempBase Base;
  const QString File = BrowseShellDebugFileName();
  // A file left by an earlier run would spoil the check that no file appears without a debugger.
  QFile::remove(File);
  Shell->BaseSQL = u"SELECT *\r\nFROM towary"_qs;
  Shell->Refresh(false);
  EXPECT_FALSE(QFile::exists(File)) << "no debugger, no file";
  TServiceScope<IApplicationSupport> Debugged(ApplicationSupport, std::make_shared<TDebuggedApplication>());
  Shell->Refresh(false);
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  // The carriage return and the line feed each become a space, hence two spaces before FROM.
  EXPECT_EQ(QString::fromUtf8(F.readAll()), u"SELECT *  FROM towary"_qs);
  EXPECT_EQ(QFileInfo(File).path(), PrivateTempFolder());
  F.remove();
}

// The debug copy keeps the rules of every save: a read-only copy, a dangling link in its
// place and a full disk leave what is there (the copy was cut, overwritten, or made at
// the link's target).
TEST_F(BrowseShellOnRows, TheDebugCopyIsReplacedWholeOrNotAtAll) {
  const TTempBase Base;
  const QString File = BrowseShellDebugFileName();
  const QString Target = QDir(PrivateTempFolder()).filePath(u"debug-target.txt"_qs);
  TServiceScope<IApplicationSupport> Debugged(ApplicationSupport, std::make_shared<TDebuggedApplication>());
  Shell->BaseSQL = u"SELECT *\r\nFROM towary"_qs;
  // Puts a three-byte file with the given mode in place of the debug copy. The remove comes first
  // because a read-only file from an earlier case could not be opened for writing. A failed
  // ASSERT_TRUE leaves only the lambda, not the test.
  const auto Old = [&](mode_t Mode) {
    QFile::remove(File);
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("old");
    F.close();
    ::chmod(QFile::encodeName(File).constData(), Mode);
  };
  {
    SCOPED_TRACE("read-only copy");
    Old(0444);
    Shell->Refresh(false);
    EXPECT_EQ(SaveRules::Bytes(File), QByteArray("old"));
  }
  {
    SCOPED_TRACE("a full disk");
    Old(0600);
    {
      // The statement takes 21 bytes and cannot fit under the limit of 8. The limit ends with this
      // block, before the file is read and the next case begins.
      TFileSizeLimit Full(8);
      Shell->Refresh(false);
    }
    EXPECT_EQ(SaveRules::Bytes(File), QByteArray("old"));
  }
  {
    SCOPED_TRACE("a dangling link");
    QFile::remove(File);
    QFile::remove(Target);
    ASSERT_TRUE(QFile::link(Target, File));
    Shell->Refresh(false);
    // isSymLink looks at the link itself; an existence check would follow it and report nothing
    // there, as the target is gone.
    EXPECT_TRUE(QFileInfo(File).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(Target));
  }
  QFile::remove(File);
  // With nothing in the way the same shell writes the whole statement again, so the refused
  // attempts leave no lasting effect on it.
  Shell->Refresh(false);
  EXPECT_EQ(SaveRules::Bytes(File), QByteArray("SELECT *  FROM towary"));
  QFile::remove(File);
}

TEST_F(BrowseShellOnRows, AcceptedFiltersAreSavedWhenAskedAndAProfileServiceExists) {
  auto Gui = std::make_shared<TRecordingGuiSupport>();
  TServiceScope<IGuiSupport> GuiScope(GuiSupport, Gui);
  TServiceScope<IFiltersEditor> EditorScope(FiltersEditor, std::make_shared<TAcceptingEditor>());
  TFilterConteners Container;
  Container.Filters()->Add()->SetFieldName(u"ID"_qs);
  Shell->FilterContainer = &Container;
  struct TCase {
    bool SaveAfter;
    bool Profile;
    int Saves;
  };
  // A save needs both the container's flag and an installed profile service; either one alone
  // leaves the count at 0. The trace numbers are 1, 2 and 3 in this order.
  for (const TCase &C : {TCase{false, true, 0}, TCase{true, false, 0}, TCase{true, true, 1}}) {
    SCOPED_TRACE(C.SaveAfter * 2 + C.Profile);
    Gui->Calls.clear();
    Container.SetSaveProfileAfterDlg(C.SaveAfter);
    // Created even when it is not installed, so the count can be checked in all three cases.
    auto Profile = std::make_shared<TRecordingProfile>();
    TServiceScope<IProfile> ProfileScope(ProfileService, C.Profile ? Profile : nullptr);
    EXPECT_EQ(Shell->ShowFilterDialog(), 0);
    EXPECT_EQ(Profile->Saves, C.Saves);
    if (C.Saves) {
      EXPECT_EQ(Profile->Text, Container.GetStoredText()) << "the container's own stored text";
    }
    EXPECT_EQ(Gui->Calls, C.Saves ? QStringList{u"SetProcessInfo(TPersistentDataSetBrowseShell.Filters_SaveCurrent;|)"_qs}
                                  : QStringList());
  }
}

} // namespace

namespace {

TEST(GUIPresentType, NineteenNamedValues) {
  const QMetaEnum E = QMetaEnum::fromType<TGUIPresentType>();
  // The names cover 0 to 18: vptPanelLeft is the first value and vptNone the last, so inserting a
  // name shifts the numbers checked here.
  ASSERT_EQ(E.keyCount(), 19);
  EXPECT_STREQ(E.valueToKey(vprNew), "vprNew");
  EXPECT_EQ(E.keyToValue("vptNone"), 18);
  EXPECT_STREQ(E.valueToKey(0), "vptPanelLeft");
}

} // namespace
