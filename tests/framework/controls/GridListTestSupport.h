/*
 * Supplies a dialog service that answers without showing anything, and a fixture that puts a list
 * grid over a client data set. The fixture's constructor creates the data set and connects it to
 * Source. A test then calls MakeClient for fields and rows and MakeList for the shown, focused
 * grid, and reads results back through Column or the recorded searches. The fixture does not
 * create the recording service, so a test that wants it brings its own.
 */
#pragma once
// The list grid's tests: a TGridList in a shown window over a framework client data set
// (it numbers and sorts its records), the data-set dialogs and the user-interface service
// recorded instead of shown.

#include "DBGridTestSupport.h"

#include "framework/controls/JDBGrid.h"
#include "framework/core/CoreTestSupport.h"
#include "framework/core/JClasses.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBIntf.h"
#include "platform/data/Fields.h"

#include <memory>

// Records the searches the grid asks for; every other dialog is refused.
class TRecordingDbGuiSupport : public IDbGuiSupport {
public:
  // The arguments of one SearchRecord call, in call order. DataSet is a plain pointer and is not
  // kept alive by the record.
  struct TSearch {
    TDataSet *DataSet;
    QString FieldName, Text;
    int Mode, Left, Top;
  };
  std::vector<TSearch> Searches;

  bool FindRecord(TDataSet *, const QString &, const QString &, int, int, int) override { return false; }
  // Stores the call and reports that nothing was found, so the caller goes on as after a failed
  // search.
  bool SearchRecord(TDataSet *DataSet, const QString &FieldName, const QString &Text, int Mode, int Left,
                    int Top) override {
    Searches.push_back({DataSet, FieldName, Text, Mode, Left, Top});
    return false;
  }
  bool FindAndCopyValue(TDataSet *, TDataSet *, const QString &, const QString &, const QString &,
                        const QString &) override {
    return false;
  }
  // These three questions get a fixed answer at once, so no test waits for a user.
  int AskCancelChanges() override { return 2; }
  int AskSaveChanges() override { return 2; }
  int AskPostChanges() override { return 2; }
  // The error is dropped without a record, so a test cannot notice here that one was reported.
  void ShowDatabaseError(int, const QString &) override {}
  bool ChooseRecordFromDataSet(const QString &, TDataSet *, int, int, int, const QString &) override { return false; }
  bool ChooseRecord(const QString &, TPersistentDataSetShell *, int, int, int, const QString &) override {
    return false;
  }
  bool EditRecords(const QString &, TPersistentDataSetShell *, int, int, int, const QString &) override {
    return false;
  }
  bool ChooseCheckedRecords(const QString &, TPersistentDataSetShell *, int, int, int, const QString &) override {
    return false;
  }
  bool EditCheckedRecords(const QString &, TPersistentDataSetShell *, int, int, const QString &, int,
                          const QString &) override {
    return false;
  }
  bool ChooseOneOfRecords(const QString &, TDataSet *, const QString &) override { return false; }
  QObject *ShowRecordView(TDataSource *, TComponent *) override { return nullptr; }
  bool SortDialog(TDataSet *) override { return false; }
  bool FieldPropsDialog(TDataSet *, TFieldPropsCollection *, TAggFieldPropsCollection *) override { return false; }
  bool ChooseRecordFromComponent(TDataSet *, const QString &, int, int) override { return false; }
  bool ChooseRecordFromComponentEx(TDataSet *, const QString &, int, int, int) override { return false; }
  bool ChooseShellValue(TPersistentDataSetShell *, Variant &, const QString &, const QString &) override {
    return false;
  }
  bool ChooseShellFieldValue(TPersistentDataSetShell *, TField *, const QString &, const QString &) override {
    return false;
  }
};

// Adds the client data set and the list grid to the plain grid fixture. The data set is attached
// to Source before it has fields, so MakeClient and MakeList need no further wiring.
class GridListFixture : public DBGridFixture {
protected:
  GridListFixture() {
    Client = new TJClientDataSet(&Owner);
    Client->SetName(QStringLiteral("Client"));
    Source->SetDataSet(Client);
  }

  // ID integer, NAME text, KWOTA float (display "0.00"), NOTE memo; Records rows whose
  // names and amounts run in another order than their keys.
  void MakeClient(int Records) {
    // Definitions must be in place before CreateDataSet, which makes the fields from them. The
    // display format comes after it, because it is set on the finished field.
    Client->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    Client->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    Client->FieldDefs().Add(QStringLiteral("KWOTA"), ftFloat);
    Client->FieldDefs().Add(QStringLiteral("NOTE"), ftMemo);
    Client->CreateDataSet();
    static_cast<TFloatField *>(Client->FieldByName(QStringLiteral("KWOTA")))->SetDisplayFormat(QStringLiteral("0.00"));
    // Row 1 is N037 with 53.5, row 2 is N074 with 9.5 and row 3 is N010 with 62.5. The zero
    // padding makes text order agree with number order. Names stay distinct up to 101 rows and
    // amounts up to 97; beyond that they repeat.
    for (int I = 1; I <= Records; ++I)
      Client->AppendRecord({Variant(I), Variant(QStringLiteral("N%1").arg((I * 37) % 101, 3, 10, QLatin1Char('0'))),
                            Variant(double((I * 53) % 97) + 0.5), Variant(QStringLiteral("note %1").arg(I))});
    // Appending leaves the cursor on the last row, so tests start from the first.
    Client->First();
  }

  TGridList *MakeList(int Width = 400, int Height = 300) {
    List = new TGridList(&Window);
    // The base fixture's helpers work on Grid, so it must point to the same control as List.
    Grid = List;
    List->setObjectName(QStringLiteral("List1"));
    List->setGeometry(0, 0, Width, Height);
    List->SetDataSource(Source);
    Window.resize(Width, Height);
    // The window has to be active before its grid can take the focus, and the events are processed
    // so that both have happened on return.
    ShowActive(Window);
    List->SetFocus();
    QApplication::processEvents();
    return List;
  }

  // The values of Field from the first record to the last.
  QStringList Column(const QString &Field) {
    QStringList Values;
    // The walk moves the cursor, so the current record is marked and restored. Values come in the
    // data set's current order, which makes this the way to check a sort.
    const TBookmark Mark = Client->Bookmark();
    for (Client->First(); !Client->Eof(); Client->Next())
      Values << Client->FieldByName(Field)->AsString();
    Client->GotoBookmark(Mark);
    return Values;
  }

  // The centre of the title of data column DataCol.
  QPoint TitleCentre(int DataCol) const { return CellCentre(List->DataToRawColumn(DataCol), 0); }

  TJClientDataSet *Client;
  // Null until MakeList has run.
  TGridList *List = nullptr;
};
