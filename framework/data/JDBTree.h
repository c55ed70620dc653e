#pragma once
// Keeps the parent-child keys of a self-referencing table when records are
// inserted: a new record is a sibling of the current one (same parent) or its
// child, may get a GUID text as its key, and copies the listed fields.

#include "platform/classes/Persistent.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <QStringList>
#include <vector>

class TDataSet;

enum class TTreeInsertMode { Sibling, Child };

class TDBTreeController : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString IDField MEMBER IDField)
  Q_PROPERTY(QString ParentIDField MEMBER ParentIDField)
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_PROPERTY(bool ID_is_AutoUniqueString READ ID_is_AutoUniqueString WRITE SetID_is_AutoUniqueString)
  Q_PROPERTY(bool AutoPostAfterAppend MEMBER AutoPostAfterAppend)
  Q_PROPERTY(QString CopyingFields MEMBER CopyingFields)
  Q_CLASSINFO("default:AutoPostAfterAppend", "true")

public:
  explicit TDBTreeController(TDataSet *DataSet = nullptr);

  QString IDField;
  QString ParentIDField;
  bool AutoPostAfterAppend = true;
  QString CopyingFields; // ";"-separated
  Variant LastIDValue;
  TDataSet *ParentDataSet = nullptr;

  // The stored flag with both field names set.
  bool Active() const { return FActive && !IDField.isEmpty() && !ParentIDField.isEmpty(); }
  void SetActive(bool Value) { FActive = Value; }
  bool ID_is_AutoUniqueString() const { return FAutoUnique && Active(); }
  void SetID_is_AutoUniqueString(bool Value) { FAutoUnique = Value; }
  TDataSet *DataSet() const { return FDataSet; }
  TTreeInsertMode InsertMode() const { return FMode; }

  // Inserts into DataSet (nil: the controller's) as a sibling or a child of
  // its current record, and posts at once with AutoPostAfterAppend.
  void InsertSibling(TDataSet *DataSet = nullptr);
  void InsertChild(TDataSet *DataSet = nullptr);
  // The data set's hooks: before it inserts, and on its new record.
  void BeforeInsert(TDataSet *DataSet);
  void NewRecord(TDataSet *DataSet);

private:
  void Insert(TDataSet *DataSet, TTreeInsertMode Mode);

  TDataSet *FDataSet;
  bool FActive = false;
  bool FAutoUnique = false;
  TTreeInsertMode FMode = TTreeInsertMode::Sibling;
  Variant FParentValue;
  std::vector<Variant> FCopied;
};
