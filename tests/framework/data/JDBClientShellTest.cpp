// The client-data-set browse shell without a server: its back-reference on
// the framework client data set, the operation log's calls, the key kept
// across a change of index, the data packet in a text, the choice hook, and
// clone shells linked to a master (opening and closing with it, its post and
// cancel reaching them, links refused, shells freed in any order).

#include "framework/data/JCloneLinks.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JSqlItems.h"
#include "platform/data/Fields.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Turns the log calls into lines of text, so a test can compare the whole sequence with a string
// list. The leading word, op or access, tells which of the two methods was called, and the
// operation is written as its enum number.
class TRecordingOperationLog : public IOperationLog {
public:
  void LogOperation(int Activity, TLogOperation Operation, const QString &TableName, const QString &Text,
                    const QString &Identity) override {
    // The last three texts go into a single arg call, which fills %3 to %5 in one pass; a percent
    // sign inside one of them is then not taken for a placeholder.
    Calls << QStringLiteral("op %1 %2 %3 %4 %5").arg(Activity).arg(int(Operation)).arg(TableName, Text, Identity);
  }
  void LogAccess(int Activity, TLogOperation Operation, const QString &TableName, TDataSet *DataSet,
                 const QString &Identity) override {
    // A null data set is written as an empty name, so the line shows two spaces in a row there
    // instead of crashing the recorder.
    Calls << QStringLiteral("access %1 %2 %3 %4 %5")
                 .arg(Activity)
                 .arg(int(Operation))
                 .arg(TableName, DataSet ? DataSet->Name() : QString(), Identity);
  }
  QStringList Calls;
};

// Items 1..5 with names and codes, ids in descending order of code.
void FillItems(TJClientDataSet &D) {
  D.FieldDefs().Add(u"id"_qs, ftInteger, 0, false);
  D.FieldDefs().Add(u"name"_qs, ftString, 20, false);
  D.FieldDefs().Add(u"code"_qs, ftString, 10, false);
  D.CreateDataSet();
  for (int Id = 1; Id <= 5; ++Id) {
    D.Append();
    D.FieldByName(u"id"_qs)->SetAsInteger(Id);
    D.FieldByName(u"name"_qs)->SetAsString(QStringLiteral("n%1").arg(Id));
    // Id 1 gets c5 and id 5 gets c1, so ordering by code gives the ids 5,4,3,2,1. A test can thus
    // tell from the ids alone whether the code index is in effect.
    D.FieldByName(u"code"_qs)->SetAsString(QStringLiteral("c%1").arg(6 - Id));
    D.Post();
  }
  // Takes the five appended rows into the data as unchanged ones. The tests below count on a
  // change count that starts at 0 and on a cancel that goes back to n1..n5; with the appends still
  // pending, both would fail.
  D.MergeChangeLog();
}

// Follows the back-reference through binding, rebinding and destruction of the shell. The data
// sets are declared outside the inner block so that B outlives the shell and its pointer can still
// be read afterwards.
TEST(ClientShell, BindingSetsAndClearsTheDataSetsShell) {
  TJClientDataSet A, B;
  {
    TClientDataSetBrowseShell Shell;
    Shell.SetDataSet(&A);
    EXPECT_EQ(A.Shell(), static_cast<TClientShellReceiver *>(&Shell));
    Shell.SetDataSet(&B);
    EXPECT_EQ(A.Shell(), nullptr);
    EXPECT_EQ(B.Shell(), static_cast<TClientShellReceiver *>(&Shell));
    IClientDataSetBrowseShell &I = Shell;
    EXPECT_EQ(I.GetClientOption(), -1);
    EXPECT_EQ(I.GetClientText(), QString());
    EXPECT_EQ(I.GetClientLevel(), -1);
  }
  EXPECT_EQ(B.Shell(), nullptr) << "a destroyed shell leaves no dangling receiver";
}

// The shell reaches the recorder through the global OperationLog, while the test keeps its own
// pointer to read the calls. The global is reset at the end, so that later tests do not write to
// this recorder.
TEST(ClientShell, RecordOperationsGoToTheOperationLogOnlyWhenAsked) {
  auto Log = std::make_shared<TRecordingOperationLog>();
  OperationLog = Log;
  TJClientDataSet D;
  D.SetName(u"items"_qs);
  FillItems(D);
  TClientDataSetBrowseShell Shell;
  Shell.SetDataSet(&D);
  Shell.KeyFieldNames = u"id"_qs;
  // The table name in the expected lines, shop_items, appears nowhere but in this command text,
  // and comes without its alias. The data set has the different name items, which shows up only in
  // the access line.
  Shell.SetSQL(u"SELECT * FROM shop_items i"_qs);
  Shell.ActivityIdent = 7;
  struct Case {
    TRecordKind Kind;
    QString Identity; // '' : the key
    QString Expected;
  } Cases[] = {
      {TRecordKind::Edit, QString(), u"op 7 3 shop_items Edytuję 3"_qs},
      {TRecordKind::Insert, u"code"_qs, u"op 7 2 shop_items Kreuję c3"_qs},
      {TRecordKind::Delete, QString(), u"op 7 4 shop_items Usuwam 3"_qs},
      {TRecordKind::Other, QString(), QString()},
  };
  // The identity is read from the current row, so the cursor has to stand on a known one. Id 3 has
  // the code c3 (6 - 3), which tells an identity taken from the key, "3", from one taken from the
  // code field, "c3".
  ASSERT_TRUE(D.Locate(u"id"_qs, 3, {}));
  for (const Case &C : Cases) {
    SCOPED_TRACE(int(C.Kind));
    Shell.IdentityField = C.Identity;
    Shell.RecordOperation = C.Kind;
    Log->Calls.clear();
    // The same operation runs twice with only LogActivity changed, so a recorded call can be due
    // to nothing else.
    Shell.LogActivity = false;
    Shell.DoAfterRecordOperation();
    EXPECT_TRUE(Log->Calls.isEmpty());
    Shell.LogActivity = true;
    Shell.DoAfterRecordOperation();
    // An empty expectation stands for no call at all, hence an empty list and not a list holding
    // one empty string. The kind Other logs nothing even with logging switched on.
    EXPECT_EQ(Log->Calls, C.Expected.isEmpty() ? QStringList() : QStringList{C.Expected});
  }
  Log->Calls.clear();
  Shell.IdentityField.clear();
  Shell.ReadOnly = true;
  // LogActivity is still true from the last pass of the loop. A read-only shell applies nothing
  // and returns -1, yet the access is logged, with the data set's name and the key of the current
  // row.
  EXPECT_EQ(Shell.ApplyChecked(0), -1);
  EXPECT_EQ(Log->Calls, QStringList{u"access 7 5 shop_items items 3"_qs});
  EXPECT_EQ(Shell.Save(0), -1);
  EXPECT_FALSE(Shell.Saved) << "a read-only shell's -1 is no save";
  OperationLog = nullptr;
}

TEST(ClientShell, ChangingTheIndexKeepsTheCurrentKey) {
  TJClientDataSet D;
  FillItems(D);
  TClientDataSetBrowseShell Shell;
  Shell.SetDataSet(&D);
  Shell.KeyFieldNames = u"id"_qs;
  // Id 2 is the second row by id but the fourth by code (c4). A shell that kept the row number
  // instead of the key would land on id 4 after the change of index.
  ASSERT_TRUE(D.Locate(u"id"_qs, 2, {}));
  Shell.SetIndexFieldNames(u"code"_qs);
  EXPECT_EQ(D.FieldByName(u"id"_qs)->AsInteger(), 2);
  D.First();
  EXPECT_EQ(D.FieldByName(u"id"_qs)->AsInteger(), 5) << "ordered by code";
  Shell.SaveIndex();
  // A third order is set between saving and restoring, so the restore has something to undo: code
  // is saved, name replaces it, code must come back.
  Shell.SetIndexFieldNames(u"name"_qs);
  Shell.RestoreIndex();
  EXPECT_EQ(D.IndexFieldNames(), u"code"_qs);
}

TEST(ClientShell, DataPacketTextRoundTripsAndEmptyTextChangesNothing) {
  TJClientDataSet D;
  FillItems(D);
  D.Edit();
  // The value holds the characters XML must escape along with letters outside ASCII, so a slip in
  // escaping or encoding shows up either in the outside reader or in the Locate on the copy.
  D.FieldByName(u"name"_qs)->SetAsString(u"<&\"ąę\">"_qs);
  D.Post();
  const QString Text = SaveClientDataSetToText(&D);
  // An outside reader takes it as well-formed XML.
  QXmlStreamReader Reader(Text);
  // The posted edit must not add an element of its own: five rows give five ROW elements. The loop
  // also ends on malformed text, since atEnd is true after an error, so hasError has to be checked
  // before the count means anything.
  int Rows = 0;
  while (!Reader.atEnd())
    if (Reader.readNext() == QXmlStreamReader::StartElement && Reader.name() == u"ROW")
      ++Rows;
  EXPECT_FALSE(Reader.hasError()) << Reader.errorString().toStdString();
  EXPECT_EQ(Rows, 5);

  // The copy has no field definitions, so its structure as well as its rows must come from the
  // text.
  TJClientDataSet Copy;
  LoadClientDataSetFromText(&Copy, Text);
  ASSERT_TRUE(Copy.Active());
  EXPECT_EQ(Copy.RecordCount(), 5);
  ASSERT_TRUE(Copy.Locate(u"name"_qs, u"<&\"ąę\">"_qs, {}));
  LoadClientDataSetFromText(&Copy, QString());
  EXPECT_EQ(Copy.RecordCount(), 5);
  EXPECT_EQ(SaveClientDataSetToText(nullptr), QString());
}

TEST(ClientShell, ChoiceForFieldReachesTheDataSetsHook) {
  TJClientDataSet D;
  FillItems(D);
  QStringList Asked;
  D.ChoiceForField = [&](TField *Sender, TField *) { Asked << Sender->FieldName(); };
  InvokeChoiceForField(D.FieldByName(u"code"_qs));
  // A null field must return quietly without reaching the hook, which is why just one name is
  // expected in the list.
  InvokeChoiceForField(nullptr);
  EXPECT_EQ(Asked, QStringList{u"code"_qs});
}

// ---------------------------------------------------------------------------
// Clones: shells over data sets of their own that cursor over a master's rows.

// A clone shell over a framework client data set of its own.
struct TCloneView {
  explicit TCloneView(const QString &Name) {
    Data.SetName(Name + u"Data"_qs);
    Shell.SetName(Name);
    Shell.KeyFieldNames = u"id"_qs;
    Shell.SetDataSet(&Data);
  }
  // Lists the ids in the view's own order and under its own filter, and leaves the cursor at the
  // end. A closed data set gives an empty text, which is how the steps below express "closed"; an
  // open one without rows would look the same.
  QString Ids() {
    QStringList Out;
    if (Data.Active())
      for (Data.First(); !Data.Eof(); Data.Next())
        Out << Data.FieldByName(u"id"_qs)->AsString();
    return Out.join(u',');
  }
  // Declared before the shell so that it is destroyed after it: the shell is bound to this data
  // set and must not outlive it here. The test of freeing orders covers the opposite case on
  // purpose.
  TJClientDataSet Data;
  TClientDataSetBrowseShell Shell;
};

// Moves the cursor of the data set it is given. The marker text keeps a missing row apart from a
// row whose name is empty.
QString NameOf(TDataSet &D, int Id) {
  return D.Locate(u"id"_qs, Id, {}) ? D.FieldByName(u"name"_qs)->AsString() : u"<none>"_qs;
}

// With Post false the edit stays open, so a test can see which shell call posts or cancels it. A
// failed ASSERT leaves only this helper; the calling test runs on.
void EditName(TDataSet &D, int Id, const QString &Name, bool Post) {
  ASSERT_TRUE(D.Locate(u"id"_qs, Id, {}));
  D.Edit();
  D.FieldByName(u"name"_qs)->SetAsString(Name);
  if (Post)
    D.Post();
}

class ClientShellClones : public ::testing::Test {
protected:
  void SetUp() override {
    MasterData.SetName(u"masterData"_qs);
    FillItems(MasterData);
    Master.SetName(u"master"_qs);
    Master.KeyFieldNames = u"id"_qs;
    Master.SetDataSet(&MasterData);
  }
  // The data set comes before its shell, so the shell is destroyed first. Clones that a test
  // declares as locals are gone before either of them.
  TJClientDataSet MasterData;
  TClientDataSetBrowseShell Master;
};

TEST_F(ClientShellClones, ClonesOpenAndCloseWithTheirMasterKeepingTheirOwnOrderAndFilter) {
  TCloneView ByCode(u"byCode"_qs), Filtered(u"filtered"_qs), Nested(u"nested"_qs);
  // Order and filter are set while the clones are still closed and unattached; they must survive
  // the attaching and the later closing and reopening.
  ByCode.Data.SetIndexFieldNames(u"code"_qs);
  Filtered.Data.SetFilter(u"id > 3"_qs);
  Filtered.Data.SetFiltered(true);
  ByCode.Shell.AttachClone(&Master);
  Filtered.Shell.AttachClone(&Master);
  // Nested hangs on the filtered clone yet is expected to show all five rows: a clone shares the
  // rows of its master, not the master's filter.
  Nested.Shell.AttachClone(&Filtered.Shell);
  EXPECT_EQ(ByCode.Shell.GetCloneMaster(), &Master);
  EXPECT_EQ(Nested.Shell.GetCloneMaster(), &Filtered.Shell);
  EXPECT_EQ(Master.GetCloneMaster(), nullptr);
  // The list holds direct clones only, in the order they were attached; Nested belongs to the list
  // of Filtered.
  EXPECT_EQ(Master.CloneLinks()->Clones(), (std::vector<TClientDataSetBrowseShell *>{&ByCode.Shell, &Filtered.Shell}));

  // Taken while the master is open, because the third step reopens the closed master from this
  // text.
  const QString Packet = SaveClientDataSetToText(&MasterData);
  // The steps build on one another: each starts from the state the previous one left, so they
  // cannot be reordered or run singly.
  struct Step {
    const char *Name;
    std::function<void()> Run;
    QString ByCode, Filtered, Nested;
  } Steps[] = {
      {"attached to an open master", [] {}, u"5,4,3,2,1"_qs, u"4,5"_qs, u"1,2,3,4,5"_qs},
      {"master closed", [&] { Master.Close(); }, QString(), QString(), QString()},
      {"master opened again", [&] { LoadClientDataSetFromText(&MasterData, Packet); }, u"5,4,3,2,1"_qs, u"4,5"_qs,
       u"1,2,3,4,5"_qs},
      {"a row the master appends", [&] {
         // The code c0 sorts before c1, so the new row comes first in ByCode, and id 6 passes the
         // filter id > 3. No call to the shells is needed for the clones to show it.
         MasterData.Append();
         MasterData.FieldByName(u"id"_qs)->SetAsInteger(6);
         MasterData.FieldByName(u"code"_qs)->SetAsString(u"c0"_qs);
         MasterData.Post();
       },
       u"6,5,4,3,2,1"_qs, u"4,5,6"_qs, u"1,2,3,4,5,6"_qs},
      {"a clone's clone closes with its master", [&] { Filtered.Data.Close(); }, u"6,5,4,3,2,1"_qs, QString(),
       QString()},
      {"one leaves its master and closes", [&] {
         // The step before closed Filtered directly, and Nested with it. This call opens both
         // again, as the expected lists show, before ByCode leaves its master and closes.
         Master.CloneLinks()->SyncAll(true);
         ByCode.Shell.AttachClone(nullptr);
       },
       QString(), u"4,5,6"_qs, u"1,2,3,4,5,6"_qs},
  };
  for (const Step &S : Steps) {
    SCOPED_TRACE(S.Name);
    S.Run();
    EXPECT_EQ(ByCode.Ids(), S.ByCode);
    EXPECT_EQ(Filtered.Ids(), S.Filtered);
    EXPECT_EQ(Nested.Ids(), S.Nested);
  }
  EXPECT_EQ(ByCode.Shell.GetCloneMaster(), nullptr);
  EXPECT_EQ(Master.CloneLinks()->Clones(), std::vector<TClientDataSetBrowseShell *>{&Filtered.Shell});
  // Moving to another master leaves the first one's list.
  Nested.Shell.AttachClone(&Master);
  EXPECT_EQ(Filtered.Shell.CloneLinks()->Clones(), std::vector<TClientDataSetBrowseShell *>{});
  EXPECT_EQ(Nested.Ids(), u"1,2,3,4,5,6"_qs);
  // A clone attached to a closed master stays closed until it opens.
  Master.Close();
  ByCode.Shell.AttachClone(&Master);
  EXPECT_FALSE(ByCode.Data.Active());
}

TEST_F(ClientShellClones, LinksThatWouldLeadBackOrToAnotherKindOfShellAreRefused) {
  // The chain is master, cloneA, cloneB. Making the master a clone of cloneB would close it into a
  // ring, and posting or closing along the links would then have no end.
  TCloneView A(u"cloneA"_qs), B(u"cloneB"_qs);
  A.Shell.AttachClone(&Master);
  B.Shell.AttachClone(&A.Shell);
  // AttachClone accepts this shell by its parameter type, so the wrong kind can only be refused at
  // run time.
  TPersistentDataSetBrowseShell Plain;
  Plain.SetName(u"plain"_qs);
  struct Case {
    const char *Name;
    TClientDataSetBrowseShell *Shell;
    TPersistentDataSetShell *Master;
    QString Error;
  } Cases[] = {
      {"itself", &Master, &Master, u"Shell 'master' cannot be a clone of shell 'master': the link would lead back to itself"_qs},
      {"its clone's clone", &Master, &B.Shell,
       u"Shell 'master' cannot be a clone of shell 'cloneB': the link would lead back to itself"_qs},
      {"a browse shell", &A.Shell, &Plain,
       u"cloneA: Shell 'plain' (TPersistentDataSetBrowseShell) cannot be a clone master: it is not a client-data-set shell"_qs},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    try {
      C.Shell->AttachClone(C.Master);
      // A non-fatal failure, so the remaining cases still run when one link is wrongly accepted.
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &E) {
      EXPECT_EQ(E.Message(), C.Error);
    }
  }
  // Nothing changed.
  EXPECT_EQ(Master.GetCloneMaster(), nullptr);
  // cloneA was asked to move to another master and refused; a refused move must leave the old link
  // standing.
  EXPECT_EQ(A.Shell.GetCloneMaster(), &Master);
  EXPECT_EQ(B.Shell.GetCloneMaster(), &A.Shell);
  EXPECT_EQ(B.Ids(), u"1,2,3,4,5"_qs);
}

TEST_F(ClientShellClones, PostAndCancelOfTheMasterReachTheClones) {
  TCloneView Clone(u"clone"_qs), Nested(u"nested"_qs);
  Clone.Shell.AttachClone(&Master);
  Nested.Shell.AttachClone(&Clone.Shell);
  // Posting: the clones' edits first (a clone's clone too), then the master's.
  EditName(Clone.Data, 2, u"from clone"_qs, false);
  // The three open edits are on different rows, 2, 3 and 4, so each posted name can be traced to
  // the data set it came from.
  EditName(Nested.Data, 3, u"from nested"_qs, false);
  EditName(MasterData, 4, u"from master"_qs, false);
  Master.PostEdits();
  for (TDataSet *D : {static_cast<TDataSet *>(&Clone.Data), static_cast<TDataSet *>(&Nested.Data),
                      static_cast<TDataSet *>(&MasterData)})
    EXPECT_EQ(D->State(), dsBrowse) << D->Name().toStdString();
  // Rows 2 and 3 are read through the master and row 4 through the clone, which shows changes
  // passing in both directions. Three posted rows make a change count of 3.
  EXPECT_EQ(NameOf(MasterData, 2), u"from clone"_qs);
  EXPECT_EQ(NameOf(MasterData, 3), u"from nested"_qs);
  EXPECT_EQ(NameOf(Clone.Data, 4), u"from master"_qs);
  EXPECT_EQ(MasterData.ChangeCount(), 3);

  // Cancelling edits leaves the posted changes.
  EditName(Nested.Data, 1, u"dropped"_qs, false);
  // The open edit is two links below the master, so the cancel has to pass through Clone to reach
  // it.
  Master.CancelEdits();
  EXPECT_EQ(Nested.Data.State(), dsBrowse);
  EXPECT_EQ(NameOf(MasterData, 1), u"n1"_qs);
  EXPECT_EQ(MasterData.ChangeCount(), 3);

  // Cancelling the changes takes an edit still open in a clone along: posted
  // later it would bring a cancelled change back.
  EditName(Clone.Data, 5, u"open edit"_qs, false);
  Master.CancelChangesWithEvents();
  EXPECT_EQ(Clone.Data.State(), dsBrowse);
  EXPECT_EQ(MasterData.ChangeCount(), 0);
  for (int Id = 1; Id <= 5; ++Id) {
    EXPECT_EQ(NameOf(MasterData, Id), QStringLiteral("n%1").arg(Id));
    EXPECT_EQ(NameOf(Clone.Data, Id), QStringLiteral("n%1").arg(Id));
  }
}

TEST_F(ClientShellClones, AClonesRefusedPostStopsTheLoopAndIsRaisedAfterTheMastersOwnPost) {
  TCloneView Unique(u"unique"_qs), Other(u"other"_qs);
  // Only this clone has the unique index; the master and the other clone order their rows without
  // it, so the refusal can come from this one alone.
  Unique.Data.AddIndex(u"uniqueName"_qs, u"name"_qs, {ixUnique});
  Unique.Data.SetIndexName(u"uniqueName"_qs);
  Unique.Shell.AttachClone(&Master);
  Other.Shell.AttachClone(&Master);
  EditName(Unique.Data, 2, u"n1"_qs, false); // a name the unique index has
  EditName(Other.Data, 3, u"other"_qs, false);
  EditName(MasterData, 4, u"master"_qs, false);
  // Clones are posted in the order they were attached: Unique fails on n1, which id 1 already has,
  // and Other is not reached. The master still posts its row 4 before the error is raised.
  EXPECT_THROW(Master.PostEdits(), EDatabaseError);
  EXPECT_EQ(Unique.Data.State(), dsEdit) << "the refused edit stays for the user to mend";
  EXPECT_EQ(Other.Data.State(), dsEdit) << "the loop stopped at the first failure";
  EXPECT_EQ(MasterData.State(), dsBrowse);
  EXPECT_EQ(NameOf(MasterData, 4), u"master"_qs);
  Unique.Data.FieldByName(u"name"_qs)->SetAsString(u"mended"_qs);
  // Both clone edits are still open, so the second call posts the mended name and then the edit
  // the first call did not get to.
  Master.PostEdits();
  EXPECT_EQ(NameOf(MasterData, 2), u"mended"_qs);
  EXPECT_EQ(NameOf(MasterData, 3), u"other"_qs);
}

// Either side may go first; the other never reaches it again, and a clone
// whose master went keeps its rows.
TEST_F(ClientShellClones, ShellsAndDataSetsFreedInAnyOrderLeaveNoDanglingLink) {
  enum class TGoesFirst { Clone, MasterShell, MasterDataSet };
  for (TGoesFirst First : {TGoesFirst::Clone, TGoesFirst::MasterShell, TGoesFirst::MasterDataSet}) {
    SCOPED_TRACE(int(First));
    // Objects are held by pointers so that each case can free them in its own order; a new set is
    // built for each pass.
    auto Data = std::make_unique<TJClientDataSet>();
    FillItems(*Data);
    auto Shell = std::make_unique<TClientDataSetBrowseShell>();
    Shell->KeyFieldNames = u"id"_qs;
    Shell->SetDataSet(Data.get());
    auto Clone = std::make_unique<TCloneView>(u"clone"_qs);
    auto Kept = std::make_unique<TCloneView>(u"kept"_qs);
    Clone->Shell.AttachClone(Shell.get());
    Kept->Shell.AttachClone(Shell.get());
    EditName(Clone->Data, 2, u"posted by clone"_qs, true);
    switch (First) {
    case TGoesFirst::Clone:
      Clone.reset();
      EXPECT_EQ(Shell->CloneLinks()->Clones(), std::vector<TClientDataSetBrowseShell *>{&Kept->Shell});
      // These calls go through the master's links after one clone was freed, so a link left behind
      // would make them touch a destroyed shell.
      EditName(*Data, 3, u"master"_qs, false);
      Shell->PostEdits();
      Shell->CancelUpdates();
      Shell->Close();
      EXPECT_FALSE(Kept->Data.Active());
      Shell.reset();
      EXPECT_EQ(Kept->Shell.GetCloneMaster(), nullptr);
      break;
    case TGoesFirst::MasterShell:
      Shell.reset();
      EXPECT_EQ(Clone->Shell.GetCloneMaster(), nullptr);
      Data.reset();
      EXPECT_EQ(NameOf(Clone->Data, 2), u"posted by clone"_qs) << "the rows outlive their first cursor";
      // With the master's shell and data set both gone, the two clones still share the rows: an
      // edit posted in Kept is read through Clone.
      EditName(Kept->Data, 3, u"still editable"_qs, false);
      Kept->Shell.PostEdits();
      EXPECT_EQ(NameOf(Clone->Data, 3), u"still editable"_qs);
      Clone->Shell.AttachClone(nullptr);
      EXPECT_TRUE(Clone->Data.Active()) << "no master to leave: nothing changes";
      break;
    case TGoesFirst::MasterDataSet:
      // Here the data set goes while its shell lives on. The shell must forget it, and posting
      // from either side has to cope with a master that has no data set.
      Data.reset();
      EXPECT_EQ(Shell->GetDataSet(), nullptr);
      Clone->Shell.PostEdits();
      Shell->PostEdits();
      Shell.reset();
      EXPECT_EQ(Kept->Shell.GetCloneMaster(), nullptr);
      break;
    }
    // Frees what the case left over, the later clone first. For the case that already freed Clone,
    // the second reset does nothing.
    Kept.reset();
    Clone.reset();
  }
}

} // namespace
