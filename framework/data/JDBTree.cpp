/*
 * Decides which parent a newly inserted tree record gets. InsertSibling and InsertChild store the
 * mode and call the data set's Insert; BeforeInsert then reads the parent key and the copied
 * values while the old record is still current, and NewRecord writes them into the new one. FMode,
 * FParentValue and FCopied carry the data between these steps, so the hooks have to run in that
 * order.
 */
#include "framework/data/JDBTree.h"

#include "framework/core/JSysUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Scope.h"

TDBTreeController::TDBTreeController(TDataSet *DataSet) : FDataSet(DataSet) {}

void TDBTreeController::InsertSibling(TDataSet *DataSet) { Insert(DataSet, TTreeInsertMode::Sibling); }

void TDBTreeController::InsertChild(TDataSet *DataSet) { Insert(DataSet, TTreeInsertMode::Child); }

void TDBTreeController::Insert(TDataSet *DataSet, TTreeInsertMode Mode) {
  TDataSet *D = DataSet ? DataSet : FDataSet;
  if (!D)
    return;
  FMode = Mode;
  // A failed insert leaves the next one a sibling again.
  TScopeExit Reset([this] { FMode = TTreeInsertMode::Sibling; });
  D->Insert();
  if (AutoPostAfterAppend)
    D->Post();
}

void TDBTreeController::BeforeInsert(TDataSet *DataSet) {
  if (!Active() || !DataSet)
    return;
  TDataSet *From = DataSet;
  // With a current record of ID 7 and parent 3, a child gets parent 7 and a sibling gets parent 3.
  if (FMode == TTreeInsertMode::Child) {
    FParentValue = DataSet->FieldByName(IDField)->Value();
  } else if (!DataSet->IsEmpty()) {
    FParentValue = DataSet->FieldByName(ParentIDField)->Value();
  } else if (ParentDataSet) {
    FParentValue = ParentDataSet->FieldByName(IDField)->Value();
    From = ParentDataSet;
  } else {
    From = nullptr; // an empty data set keeps the last parent
  }
  FCopied.clear();
  if (!CopyingFields.trimmed().isEmpty() && From && !From->IsEmpty())
    for (const QString &Name : CopyingFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      FCopied.push_back(From->FieldByName(Name.trimmed())->Value());
}

void TDBTreeController::NewRecord(TDataSet *DataSet) {
  if (!Active() || !DataSet)
    return;
  // The key is generated before LastIDValue is read, so LastIDValue holds the new GUID text.
  if (ID_is_AutoUniqueString())
    DataSet->FieldByName(IDField)->SetAsString(NewGUIDString());
  DataSet->FieldByName(ParentIDField)->SetValue(FParentValue);
  LastIDValue = DataSet->FieldByName(IDField)->Value();
  if (!FCopied.empty()) {
    const QStringList Names = CopyingFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The second bound covers CopyingFields growing after BeforeInsert filled FCopied.
    for (qsizetype I = 0; I < Names.size() && size_t(I) < FCopied.size(); ++I)
      DataSet->FieldByName(Names[I].trimmed())->SetValue(FCopied[size_t(I)]);
  }
  FMode = TTreeInsertMode::Sibling;
}
