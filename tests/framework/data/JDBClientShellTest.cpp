// The client-data-set browse shell without a server: its back-reference on
// the framework client data set, the operation log's calls, the key kept
// across a change of index, the data packet in a text and the choice hook.

#include "framework/data/JDBClientShell.h"
#include "framework/data/JSqlItems.h"
#include "platform/data/Fields.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

class TRecordingOperationLog : public IOperationLog {
public:
  void LogOperation(int Activity, TLogOperation Operation, const QString &TableName, const QString &Text,
                    const QString &Identity) override {
    Calls << QStringLiteral("op %1 %2 %3 %4 %5").arg(Activity).arg(int(Operation)).arg(TableName, Text, Identity);
  }
  void LogAccess(int Activity, TLogOperation Operation, const QString &TableName, TDataSet *DataSet,
                 const QString &Identity) override {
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
    D.FieldByName(u"code"_qs)->SetAsString(QStringLiteral("c%1").arg(6 - Id));
    D.Post();
  }
  D.MergeChangeLog();
}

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

TEST(ClientShell, RecordOperationsGoToTheOperationLogOnlyWhenAsked) {
  auto Log = std::make_shared<TRecordingOperationLog>();
  OperationLog = Log;
  TJClientDataSet D;
  D.SetName(u"items"_qs);
  FillItems(D);
  TClientDataSetBrowseShell Shell;
  Shell.SetDataSet(&D);
  Shell.KeyFieldNames = u"id"_qs;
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
  ASSERT_TRUE(D.Locate(u"id"_qs, 3, {}));
  for (const Case &C : Cases) {
    SCOPED_TRACE(int(C.Kind));
    Shell.IdentityField = C.Identity;
    Shell.RecordOperation = C.Kind;
    Log->Calls.clear();
    Shell.LogActivity = false;
    Shell.DoAfterRecordOperation();
    EXPECT_TRUE(Log->Calls.isEmpty());
    Shell.LogActivity = true;
    Shell.DoAfterRecordOperation();
    EXPECT_EQ(Log->Calls, C.Expected.isEmpty() ? QStringList() : QStringList{C.Expected});
  }
  Log->Calls.clear();
  Shell.IdentityField.clear();
  Shell.ReadOnly = true;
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
  ASSERT_TRUE(D.Locate(u"id"_qs, 2, {}));
  Shell.SetIndexFieldNames(u"code"_qs);
  EXPECT_EQ(D.FieldByName(u"id"_qs)->AsInteger(), 2);
  D.First();
  EXPECT_EQ(D.FieldByName(u"id"_qs)->AsInteger(), 5) << "ordered by code";
  Shell.SaveIndex();
  Shell.SetIndexFieldNames(u"name"_qs);
  Shell.RestoreIndex();
  EXPECT_EQ(D.IndexFieldNames(), u"code"_qs);
}

TEST(ClientShell, DataPacketTextRoundTripsAndEmptyTextChangesNothing) {
  TJClientDataSet D;
  FillItems(D);
  D.Edit();
  D.FieldByName(u"name"_qs)->SetAsString(u"<&\"ąę\">"_qs);
  D.Post();
  const QString Text = SaveClientDataSetToText(&D);
  // An outside reader takes it as well-formed XML.
  QXmlStreamReader Reader(Text);
  int Rows = 0;
  while (!Reader.atEnd())
    if (Reader.readNext() == QXmlStreamReader::StartElement && Reader.name() == u"ROW")
      ++Rows;
  EXPECT_FALSE(Reader.hasError()) << Reader.errorString().toStdString();
  EXPECT_EQ(Rows, 5);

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
  InvokeChoiceForField(nullptr);
  EXPECT_EQ(Asked, QStringList{u"code"_qs});
}

} // namespace
