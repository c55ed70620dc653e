// The client-data-set browse shell on MariaDB: the question when a packet
// limit was reached, the incremental refresh against rows another session
// changes (its full-reload threshold included), re-reading records and key
// lists, the keys of pending changes, the update-error report, and pending
// changes kept through every kind of refresh, and clone shells whose changes
// the master's shell saves or cancels. The server's own SELECT is the
// reference for what the rows hold.

#include "TestServer.h"
#include "ServerTestSupport.h"
#include "framework/core/CoreTestSupport.h"

#include "framework/data/JCloneLinks.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JSqlExecutor.h"
#include "framework/data/JSqlItems.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"

#include <QFile>

namespace {

QString ClientValue(TMySQLConnection *C, const QString &SQL) {
  TMySQLQuery Q;
  Q.SetConnection(C);
  Q.SetSQL(SQL);
  Q.Open();
  return Q.IsEmpty() || Q.Fields()[0]->IsNull() ? QString() : Q.Fields()[0]->AsString();
}

class ClientShellOnMariaDB : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    Other = TTestServer::Connect(&Owner);
    Work = std::make_shared<TSqlWork>();
    Work->SetConnection(Conn);
    ConnectSupport = Work;
    GuiSupport = Gui;
    // Saving runs the framework's stability check.
    LoadFrameworkSchema(Conn);
    Conn->ExecSQL(u"DROP TABLE IF EXISTS cs_items"_qs);
    Conn->ExecSQL(u"CREATE TABLE cs_items (id INT PRIMARY KEY, name VARCHAR(40), changed DATETIME NOT NULL) "
                  "ENGINE=InnoDB"_qs);
  }
  void TearDown() override {
    delete Shell;
    Data.reset();
    ConnectSupport = nullptr;
    GuiSupport = nullptr;
  }
  void Fill(int Rows) {
    // The last row carries the largest time stamp.
    Conn->ExecSQL(QStringLiteral("INSERT INTO cs_items SELECT seq, CONCAT('n', seq), "
                                 "TIMESTAMP('2026-01-01 10:00:00') - INTERVAL (%1 - seq) SECOND FROM seq_1_to_%1")
                      .arg(Rows));
  }
  void MakeShell(int PacketLimit = -1) {
    Data.reset(Work->CreateClientDataSet());
    Data->SetName(u"csItems"_qs);
    Shell = new TClientDataSetBrowseShell;
    Shell->PacketLimit = PacketLimit;
    Shell->KeyFieldNames = u"id"_qs;
    Shell->TableAlias = u"i"_qs;
    Shell->TimeField = u"changed"_qs;
    Shell->BaseSQL = u"SELECT i.* FROM cs_items i ORDER BY i.id"_qs;
    Shell->AbsorbOpenErrors = false;
    Shell->SetDataSet(Data.get());
  }
  // Changes the names of ids First..Last in another session, a day past MaxTime.
  void ChangeOnServer(int First, int Last) {
    Other->ExecSQL(QStringLiteral("UPDATE cs_items SET name = CONCAT('srv', id), changed = '2026-01-02 00:00:00' "
                                  "WHERE id BETWEEN %1 AND %2")
                       .arg(First)
                       .arg(Last));
  }
  QString Name(int Id) {
    return Data->Locate(u"id"_qs, Id, {}) ? Data->FieldByName(u"name"_qs)->AsString() : u"<none>"_qs;
  }
  QString ServerName(int Id) { return ClientValue(Other, QStringLiteral("SELECT name FROM cs_items WHERE id = %1").arg(Id)); }
  void EditName(int Id, const QString &Value) {
    ASSERT_TRUE(Data->Locate(u"id"_qs, Id, {}));
    Data->Edit();
    Data->FieldByName(u"name"_qs)->SetAsString(Value);
    Data->Post();
  }
  // Every local row equals the server's, and there are as many.
  void ExpectServerRows() {
    EXPECT_EQ(QString::number(Data->RecordCount()), ClientValue(Other, u"SELECT COUNT(*) FROM cs_items"_qs));
    TMySQLQuery Q;
    Q.SetConnection(Other);
    Q.SetSQL(u"SELECT id, name FROM cs_items"_qs);
    Q.Open();
    for (; !Q.Eof(); Q.Next())
      EXPECT_EQ(Name(Q.Fields()[0]->AsInteger()), Q.Fields()[1]->AsString()) << Q.Fields()[0]->AsInteger();
  }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  TMySQLConnection *Other = nullptr;
  std::shared_ptr<TSqlWork> Work;
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  std::unique_ptr<TClientDataSet> Data;
  TClientDataSetBrowseShell *Shell = nullptr;
};

TEST_F(ClientShellOnMariaDB, PacketLimitReachedAsksOnceWhetherToFetchTheRest) {
  struct Case {
    int Rows;
    bool Answer;
    int Asked;
    int Count;
  } Cases[] = {{100, false, 1, 100}, {250, false, 1, 100}, {250, true, 1, 250}, {99, true, 0, 99}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(QStringLiteral("%1 rows, answer %2").arg(C.Rows).arg(C.Answer).toStdString());
    Conn->ExecSQL(u"DELETE FROM cs_items"_qs);
    Fill(C.Rows);
    delete Shell;
    MakeShell(100);
    Gui->Calls.clear();
    Gui->ConfirmAnswer = C.Answer;
    Shell->Refresh(false);
    ASSERT_TRUE(Data->Active());
    EXPECT_EQ(Gui->Calls.count(u"Confirm("_qs + PacketLimitQuestion(100) + u"|no)"_qs), C.Asked) << Gui->Calls.join(u'\n').toStdString();
    EXPECT_EQ(Gui->Calls.size(), C.Asked);
    EXPECT_EQ(Data->RecordCount(), C.Count);
  }
  EXPECT_TRUE(PacketLimitQuestion(100).startsWith(u"Zestaw zawiera ograniczoną do 100 liczbę pozycji."_qs));
  EXPECT_TRUE(PacketLimitQuestion(100).endsWith(u"Czy chcesz pobrać wszystkie pozycje? "_qs));
}

// Under a filter the packet limit still counts every row fetched, while the
// count the shell shows is the filtered view's; the server's COUNT(*) is the
// reference for both.
TEST_F(ClientShellOnMariaDB, UnderAFilterTheLimitCountsRowsFetchedAndTheLabelTheView) {
  Fill(250);
  MakeShell(100);
  Data->SetFilter(u"id <= 30 or id > 240"_qs);
  Data->SetFiltered(true);
  Gui->ConfirmAnswer = false;
  Shell->Refresh(false);
  ASSERT_TRUE(Data->Active());
  EXPECT_EQ(Gui->Calls.count(u"Confirm("_qs + PacketLimitQuestion(100) + u"|no)"_qs), 1) << Gui->Calls.join(u'\n').toStdString();
  EXPECT_EQ(QString::number(Data->UnfilteredRecordCount()), ClientValue(Other, u"SELECT COUNT(*) FROM (SELECT id FROM cs_items ORDER BY id LIMIT 100) f"_qs));
  EXPECT_EQ(QString::number(Data->RecordCount()), ClientValue(Other, u"SELECT COUNT(*) FROM (SELECT id FROM cs_items ORDER BY id LIMIT 100) f WHERE id <= 30 OR id > 240"_qs));
  TDataSetInfo Info;
  TPersistentDataSetBrowseShell::GetDataSetInfo(Data.get(), Info);
  EXPECT_EQ(Info.CountText, u"Liczba pozycji 30"_qs);

  // Every row in: the view grows by the rows past the limit that the filter lets through.
  Data->Last();
  EXPECT_EQ(QString::number(Data->UnfilteredRecordCount()), ClientValue(Other, u"SELECT COUNT(*) FROM cs_items"_qs));
  TPersistentDataSetBrowseShell::GetDataSetInfo(Data.get(), Info);
  EXPECT_EQ(Info.CountText, u"Liczba pozycji "_qs + ClientValue(Other, u"SELECT COUNT(*) FROM cs_items WHERE id <= 30 OR id > 240"_qs));
  EXPECT_EQ(Data->RecNo(), 40);
}

// An unlogged local mark on a row nobody changed tells a full reload (the mark
// is gone) from re-fetching the changed rows (the mark stays). The changed rows
// are the last ones, so the row at MaxTime (">=") is among them.
TEST_F(ClientShellOnMariaDB, IncrementalRefreshReloadsFullyAboveAThirdOfTheRows) {
  struct Case {
    int Changed;
    bool FullReload;
  } Cases[] = {{10, false}, {11, true}, {0, false}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Changed);
    Conn->ExecSQL(u"DELETE FROM cs_items"_qs);
    Fill(30);
    delete Shell;
    MakeShell();
    Shell->Refresh(false);
    ASSERT_EQ(Data->RecordCount(), 30);
    Data->SetLogChanges(false);
    EditName(1, u"local mark"_qs);
    Data->SetLogChanges(true);
    if (C.Changed)
      ChangeOnServer(31 - C.Changed, 30);
    Data->Locate(u"id"_qs, 5, {});
    Shell->Refresh(false);
    EXPECT_EQ(Name(1), C.FullReload ? u"n1"_qs : u"local mark"_qs);
    EXPECT_EQ(Data->RecordCount(), 30);
    for (int Id = 2; Id <= 30; ++Id)
      EXPECT_EQ(Name(Id), ServerName(Id)) << Id;
    EXPECT_EQ(Data->ChangeCount(), 0);
  }
}

TEST_F(ClientShellOnMariaDB, RowsDeletedAndInsertedByAnotherSessionFollow) {
  Fill(30);
  MakeShell();
  Shell->Refresh(false);
  Other->ExecSQL(u"INSERT INTO cs_items VALUES (31, 'new', '2026-01-01 10:00:02')"_qs);
  ChangeOnServer(3, 4);
  Shell->Refresh(false);
  ExpectServerRows();
  // A row the filters no longer take goes away, by its key list.
  Shell->BaseSQL = u"SELECT i.* FROM cs_items i WHERE i.name NOT LIKE 'gone%' ORDER BY i.id"_qs;
  Shell->Refresh(false);
  Other->ExecSQL(u"UPDATE cs_items SET name = 'gone', changed = '2026-01-03 00:00:00' WHERE id = 7"_qs);
  Shell->Refresh(false);
  EXPECT_EQ(Name(7), u"<none>"_qs);
  EXPECT_EQ(Data->RecordCount(), 30);
}

TEST_F(ClientShellOnMariaDB, KeyListsRemoveAndReadRowsAndEmptyListsChangeNothing) {
  Fill(30);
  MakeShell();
  Shell->Refresh(false);
  const QString Text = Data->CommandText();
  TArrayIN Empty;
  Shell->RefreshByMode(int(TRefreshMode::KeyLists), &Empty, &Empty, &Empty);
  EXPECT_EQ(Data->CommandText(), Text);
  EXPECT_EQ(Data->RecordCount(), 30);
  EXPECT_EQ(Data->ChangeCount(), 0);

  ChangeOnServer(1, 30);
  TArrayIN First, Second, Third;
  First.AddValue(1);
  Second.AddValue(2);
  Third.AddValue(3);
  Third.AddValue(99); // no such row: nothing comes
  Shell->RefreshByMode(int(TRefreshMode::KeyLists), &First, &Second, &Third);
  EXPECT_EQ(Data->CommandText(), Text);
  EXPECT_EQ(Data->RecordCount(), 29);
  EXPECT_EQ(Name(1), u"<none>"_qs);
  EXPECT_EQ(Name(2), u"srv2"_qs);
  EXPECT_EQ(Name(3), u"srv3"_qs);
  EXPECT_EQ(Name(4), u"n4"_qs);
  EXPECT_EQ(Data->ChangeCount(), 0);
  EXPECT_TRUE(Data->LogChanges());

  TArrayIN Keys;
  Keys.AddValue(4);
  Keys.AddValue(5);
  EXPECT_TRUE(Shell->RefreshRecords(&Keys));
  EXPECT_EQ(Name(4), u"srv4"_qs);
  EXPECT_EQ(Name(5), u"srv5"_qs);
  EXPECT_EQ(Data->CommandText(), Text);

  Other->ExecSQL(u"DELETE FROM cs_items WHERE id = 6"_qs);
  Shell->RefreshRecordFromServer(6);
  EXPECT_EQ(Name(6), u"<none>"_qs) << "a row gone from the server goes";
  Data->Locate(u"id"_qs, 7, {});
  Shell->RefreshCurrentRecord(Variant());
  EXPECT_EQ(Name(7), u"srv7"_qs);
  EXPECT_EQ(Data->FieldByName(u"id"_qs)->AsInteger(), 7);
  EXPECT_EQ(Data->RecordCount(), 28);
}

TEST_F(ClientShellOnMariaDB, ChangedKeysAreCollectedByKind) {
  Fill(5);
  MakeShell();
  Shell->Refresh(false);
  EditName(2, u"edited"_qs);
  ASSERT_TRUE(Data->Locate(u"id"_qs, 4, {}));
  Data->Delete();
  Data->Append();
  Data->FieldByName(u"id"_qs)->SetAsInteger(6);
  Data->FieldByName(u"name"_qs)->SetAsString(u"inserted"_qs);
  Data->FieldByName(u"changed"_qs)->SetAsString(u"2026-01-01 11:00:00"_qs);
  Data->Post();
  EditName(6, u"inserted, then edited"_qs);
  Shell->CollectChangedKeys();
  auto Values = [](TArrayIN *L) {
    QStringList Out;
    for (int I = 0; I < L->Count(); ++I)
      Out << VarToStr(L->GetValue(I));
    return Out.join(u',');
  };
  EXPECT_EQ(Values(Shell->ModifiedKeys()), u"2"_qs);
  EXPECT_EQ(Values(Shell->DeletedKeys()), u"4"_qs);
  EXPECT_EQ(Values(Shell->InsertedKeys()), u"6"_qs);

  EXPECT_EQ(Shell->Save(0), 0);
  EXPECT_TRUE(Shell->Saved);
  ExpectServerRows();
  Shell->Refresh(false);
  EXPECT_EQ(Shell->ModifiedKeys()->Count() + Shell->DeletedKeys()->Count() + Shell->InsertedKeys()->Count(), 0)
      << "an open clears the lists";
}

// An open that fails in the framework's client data set (which keeps its
// error to itself and stays closed) is the shell's failure too: the shell
// carries the number and text the server gave, raises them when it does not
// absorb open errors, and otherwise tells the user, so an empty list is never
// taken for an empty result.
TEST_F(ClientShellOnMariaDB, AFailedOpenOfTheDataSetIsCarriedAndTold) {
  const QString Missing = u"SELECT i.* FROM cs_missing i"_qs;
  const QString Server = ServerValue(Other, Missing);
  ASSERT_TRUE(Server.startsWith(u"error: "_qs)) << Server.toStdString();
  for (const bool Absorb : {true, false}) {
    SCOPED_TRACE(Absorb ? "absorbed" : "raised");
    delete Shell;
    MakeShell();
    Shell->BaseSQL = Missing;
    Shell->AbsorbOpenErrors = Absorb;
    Gui->Calls.clear();
    if (Absorb) {
      Shell->Refresh(false);
      const QStringList Told = Gui->Calls.filter(u"ReportError("_qs + Shell->OpenErrorText() + u'|');
      ASSERT_EQ(Told.size(), 1) << Gui->Calls.join(u'\n').toStdString();
      EXPECT_TRUE(Told[0].contains(Server.mid(7))) << Told[0].toStdString();
    } else {
      try {
        Shell->Refresh(false);
        ADD_FAILURE() << "the failure is raised";
      } catch (const EMySQLError &E) {
        EXPECT_EQ(E.ErrorCode(), 1146);
        EXPECT_EQ(E.Message(), Server.mid(7));
      }
      EXPECT_TRUE(Gui->Calls.filter(u"ReportError("_qs).isEmpty());
    }
    EXPECT_FALSE(Data->Active());
    EXPECT_EQ(Shell->LastErrorCode, 1146);
    EXPECT_EQ(Shell->LastErrorText, Server.mid(7));
    // The next open that works clears them.
    Shell->BaseSQL = u"SELECT i.* FROM cs_items i"_qs;
    Shell->Refresh(false);
    EXPECT_TRUE(Data->Active());
    EXPECT_EQ(Shell->LastErrorCode, 0);
    EXPECT_EQ(Shell->LastErrorText, QString());
  }
}

TEST_F(ClientShellOnMariaDB, UpdateErrorIsReportedWithKindProviderAndCode) {
  Fill(3);
  MakeShell();
  Shell->Refresh(false);
  Other->ExecSQL(u"INSERT INTO cs_items VALUES (9, 'taken', '2026-01-01 10:00:00')"_qs);
  Data->Append();
  Data->FieldByName(u"id"_qs)->SetAsInteger(9);
  Data->FieldByName(u"name"_qs)->SetAsString(u"mine"_qs);
  Data->FieldByName(u"changed"_qs)->SetAsString(u"2026-01-01 11:00:00"_qs);
  Data->Post();
  Gui->Calls.clear();
  EXPECT_GT(Shell->Save(0), 0);
  EXPECT_FALSE(Shell->Saved);
  const auto *B = qobject_cast<TBreloSQLClientDataSet *>(Data.get());
  const QString Expected = u"ReportError(zapisu danych na serwerze (Wstawianie).\r\n\r\nNazwa Providera: \"csItemsProvider1\"\r\nBłąd zapisu nr: "_qs +
                           QString::number(B->LastUpdateErrorCode()) + u"\r\nRekord: id = 9"_qs;
  ASSERT_EQ(Gui->Calls.size(), 1) << Gui->Calls.join(u'\n').toStdString();
  EXPECT_TRUE(Gui->Calls[0].startsWith(Expected + u'|')) << Gui->Calls[0].toStdString();
  EXPECT_EQ(UpdateErrorText(ukModify, u"P"_qs, 1), u"zapisu danych na serwerze (Modyfikacja).\r\n\r\nNazwa Providera: \"P\"\r\nBłąd zapisu nr: 1"_qs);
  EXPECT_EQ(UpdateErrorText(ukDelete, u"P"_qs, 2), u"zapisu danych na serwerze (Usuwanie).\r\n\r\nNazwa Providera: \"P\"\r\nBłąd zapisu nr: 2"_qs);
}

// A conflict is named and can be mended: the message names the record by its
// key and the cursor goes to it; the record read again from the server (the
// shell's refresh of the record) keeps the user's change on top of what the
// other user saved, so the next all-or-nothing save writes every change. The
// server's rows, read by the other session, are the reference.
TEST_F(ClientShellOnMariaDB, AConflictIsNamedShownAndSavedAfterARefresh) {
  Fill(5);
  MakeShell();
  Shell->Refresh(false);
  EditName(2, u"good"_qs);
  EditName(4, u"mine"_qs);
  Other->ExecSQL(u"UPDATE cs_items SET changed = '2026-03-03 12:34:56' WHERE id = 4"_qs);
  ASSERT_TRUE(Data->Locate(u"id"_qs, 1, {}));
  Gui->Calls.clear();
  EXPECT_EQ(Shell->Save(0), 1);
  ASSERT_EQ(Gui->Calls.size(), 1) << Gui->Calls.join(u'\n').toStdString();
  EXPECT_TRUE(Gui->Calls[0].contains(u"Błąd zapisu nr: 0\r\nRekord: id = 4|"_qs)) << Gui->Calls[0].toStdString();
  EXPECT_EQ(Data->FieldByName(u"id"_qs)->AsInteger(), 4);
  EXPECT_EQ(ServerName(2), u"n2"_qs) << "all or nothing";
  EXPECT_TRUE(Shell->TryRefreshRecord());
  EXPECT_EQ(Data->FieldByName(u"name"_qs)->AsString(), u"mine"_qs);
  EXPECT_EQ(Data->FieldByName(u"changed"_qs)->AsString(), u"2026-03-03 12:34:56"_qs);
  EXPECT_EQ(Shell->Save(0), 0);
  EXPECT_EQ(Data->ChangeCount(), 0);
  EXPECT_EQ(ClientValue(Other, u"SELECT GROUP_CONCAT(id, '|', name, '|', changed ORDER BY id) FROM cs_items "
                               "WHERE id IN (2, 4)"_qs),
            u"2|good|2026-01-01 09:59:57,4|mine|2026-03-03 12:34:56"_qs);
  ExpectServerRows();
}

TEST_F(ClientShellOnMariaDB, PendingEditSurvivesEveryRefresh) {
  Fill(30);
  MakeShell();
  Shell->Refresh(false);
  EditName(5, u"mine"_qs);
  ASSERT_TRUE(Data->Locate(u"id"_qs, 8, {}));
  Data->Delete();
  // 13 rows, above a third: a full reload would be due. The pending rows are
  // left alone on the server, so saving them afterwards meets no conflict.
  ChangeOnServer(6, 6);
  ChangeOnServer(9, 20);
  TArrayIN Keys, Empty;
  Keys.AddValue(5);
  Keys.AddValue(6);
  Keys.AddValue(8);
  const std::function<void()> Refreshes[] = {
      [&] { Shell->RefreshRecordFromServer(5); },
      [&] { Shell->RefreshRecordFromServer(8); },
      [&] {
        Data->Locate(u"id"_qs, 5, {});
        Shell->RefreshCurrentRecord(Variant());
      },
      [&] { Shell->RefreshRecords(&Keys); },
      [&] { Shell->RefreshByMode(int(TRefreshMode::KeyLists), &Empty, &Keys, &Keys); },
      [&] { Shell->RefreshWithMaxTime(); },
      [&] { Shell->RefreshChangedRows(); },
      [&] { Shell->Refresh(false); },
  };
  int Step = 0;
  for (const auto &Refresh : Refreshes) {
    SCOPED_TRACE(Step++);
    Refresh();
    EXPECT_EQ(Name(5), u"mine"_qs);
    EXPECT_EQ(Name(8), u"<none>"_qs) << "a pending deletion stays deleted";
    EXPECT_EQ(Data->ChangeCount(), 2);
    EXPECT_EQ(Data->RecordCount(), 29);
  }
  EXPECT_EQ(Name(6), u"srv6"_qs);
  EXPECT_EQ(Shell->Save(0), 0);
  EXPECT_EQ(ServerName(5), u"mine"_qs);
  EXPECT_EQ(ServerName(8), QString());
}

// A clone shell over a framework client data set of its own, ordered by name
// descending so its cursor differs from the master's.
class ClientShellClonesOnMariaDB : public ClientShellOnMariaDB {
protected:
  void SetUp() override {
    ClientShellOnMariaDB::SetUp();
    if (IsSkipped())
      return;
    Fill(5);
    MakeShell();
    Shell->Refresh(false);
    CloneData.SetName(u"csClone"_qs);
    CloneData.AddIndex(u"byNameDesc"_qs, u"name"_qs, {ixDescending});
    CloneData.SetIndexName(u"byNameDesc"_qs);
    CloneShell.KeyFieldNames = u"id"_qs;
    CloneShell.SetDataSet(&CloneData);
    CloneShell.AttachClone(Shell);
  }
  void EditIn(TDataSet &D, int Id, const QString &Value, bool Post) {
    ASSERT_TRUE(D.Locate(u"id"_qs, Id, {}));
    D.Edit();
    D.FieldByName(u"name"_qs)->SetAsString(Value);
    if (Post)
      D.Post();
  }
  // The clone's rows, in its order, as "id:name".
  QString CloneRows() {
    QStringList Out;
    for (CloneData.First(); !CloneData.Eof(); CloneData.Next())
      Out << CloneData.FieldByName(u"id"_qs)->AsString() + u':' + CloneData.FieldByName(u"name"_qs)->AsString();
    return Out.join(u',');
  }
  // The server's rows as "id:name", ordered by name descending.
  QString ServerRows() {
    TMySQLQuery Q;
    Q.SetConnection(Other);
    Q.SetSQL(u"SELECT id, name FROM cs_items ORDER BY name DESC"_qs);
    Q.Open();
    QStringList Out;
    for (; !Q.Eof(); Q.Next())
      Out << Q.Fields()[0]->AsString() + u':' + Q.Fields()[1]->AsString();
    return Out.join(u',');
  }

  TJClientDataSet CloneData;
  TClientDataSetBrowseShell CloneShell;
};

TEST_F(ClientShellClonesOnMariaDB, CloneEditsAreSavedThroughTheMastersShellAndFollowItsReopen) {
  ASSERT_EQ(CloneRows(), ServerRows());
  EditIn(CloneData, 2, u"from clone"_qs, true);
  ASSERT_TRUE(CloneData.Locate(u"id"_qs, 4, {}));
  CloneData.Delete();
  CloneData.Append();
  CloneData.FieldByName(u"id"_qs)->SetAsInteger(6);
  CloneData.FieldByName(u"name"_qs)->SetAsString(u"inserted by clone"_qs);
  CloneData.FieldByName(u"changed"_qs)->SetAsString(u"2026-01-01 11:00:00"_qs);
  CloneData.Post();
  EditIn(CloneData, 3, u"left open in clone"_qs, false);
  EXPECT_EQ(Data->RecordCount(), 5);
  EXPECT_EQ(Shell->GetChangeCount(), 3);

  EXPECT_EQ(Shell->Save(0), 0);
  EXPECT_TRUE(Shell->Saved);
  EXPECT_EQ(CloneData.State(), dsBrowse);
  EXPECT_EQ(Data->ChangeCount(), 0);
  EXPECT_EQ(ServerRows(), u"5:n5,1:n1,3:left open in clone,6:inserted by clone,2:from clone"_qs);
  EXPECT_EQ(CloneRows(), ServerRows());
  ExpectServerRows();

  // A full reopen of the master opens the clone again over the new rows, in
  // its own order.
  Other->ExecSQL(u"UPDATE cs_items SET name = 'zz by another' WHERE id = 1"_qs);
  Shell->ReopenKeepingKey();
  ASSERT_TRUE(CloneData.Active());
  EXPECT_EQ(CloneData.IndexName(), u"byNameDesc"_qs);
  EXPECT_EQ(CloneRows(), ServerRows());
  EXPECT_TRUE(CloneRows().startsWith(u"1:zz by another,"_qs));

  // The master's shell and data set go first: the clone keeps the rows.
  const QString Rows = CloneRows();
  delete Shell;
  Shell = nullptr;
  Data.reset();
  EXPECT_EQ(CloneShell.GetCloneMaster(), nullptr);
  EXPECT_EQ(CloneRows(), Rows);
}

TEST_F(ClientShellClonesOnMariaDB, MastersCancelDropsTheClonesPostedAndOpenEdits) {
  const QString Before = ServerRows();
  EditIn(CloneData, 2, u"posted in clone"_qs, true);
  EditIn(*Data, 5, u"posted in master"_qs, true);
  EditIn(CloneData, 3, u"open in clone"_qs, false);
  std::vector<TShellMessage> Messages;
  Shell->NotifyFlags = snfSaveCancel;
  Shell->OnNotify = [&](QObject *, TShellMessage M) { Messages.push_back(M); };
  Shell->CancelChangesWithEvents();
  EXPECT_EQ(Messages, (std::vector<TShellMessage>{TShellMessage::SaveStart, TShellMessage::SaveEnd}));
  EXPECT_EQ(CloneData.State(), dsBrowse);
  EXPECT_EQ(Data->ChangeCount(), 0);
  EXPECT_EQ(CloneRows(), Before);
  // Nothing comes back with a later save.
  EXPECT_EQ(Shell->Save(0), 0);
  EXPECT_EQ(ServerRows(), Before);
  ExpectServerRows();
}

TEST_F(ClientShellClonesOnMariaDB, AClonesRefusedEditFailsTheSaveAndNothingIsApplied) {
  TClientDataSetBrowseShell UniqueShell;
  TJClientDataSet UniqueData;
  UniqueData.AddIndex(u"uniqueName"_qs, u"name"_qs, {ixUnique});
  UniqueData.SetIndexName(u"uniqueName"_qs);
  UniqueShell.SetDataSet(&UniqueData);
  UniqueShell.AttachClone(Shell);
  const QString Before = ServerRows();
  EditIn(*Data, 5, u"master's change"_qs, true);
  EditIn(UniqueData, 2, u"n1"_qs, false); // the name of row 1
  EXPECT_THROW(Shell->Save(0), EDatabaseError);
  EXPECT_FALSE(Shell->Saved);
  EXPECT_EQ(ServerRows(), Before) << "a save that reports success would have left the clone's edit behind";
  EXPECT_EQ(UniqueData.State(), dsEdit);
  UniqueData.FieldByName(u"name"_qs)->SetAsString(u"mended"_qs);
  EXPECT_EQ(Shell->Save(0), 0);
  EXPECT_TRUE(Shell->Saved);
  EXPECT_EQ(ServerName(2), u"mended"_qs);
  EXPECT_EQ(ServerName(5), u"master's change"_qs);
}

} // namespace
