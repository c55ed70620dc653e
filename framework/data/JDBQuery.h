#pragma once
// The framework's query components, the query inside its client data sets,
// its provider, the detail client data set that follows a master, and the
// preferences kept in a client data set.
//
// TJmSQLDataSetQuery and TJmSQLQuery write every failed statement to the error
// log (JDBErrorLog.h). A lost connection is reconnected and the open retried
// once; a statement without rows is retried only when it never reached the
// server (2002, 2003, 2006): after 2013 it may have run, so the error goes to
// the caller and nothing runs twice. Every other error goes to the caller.

#include "framework/core/JProps.h"
#include "platform/data/MasterDataLink.h"
#include "platform/data/MySQL.h"
#include "platform/data/Provider.h"
#include "platform/data/SQLClientDataSet.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TDataSource;

// The open and statement of a query, wrapped in the log and the retry.
class TJmSQLDataSetQuery : public TMySQLQuery {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TJmSQLDataSetQuery(TComponent *AOwner = nullptr) : TMySQLQuery(AOwner) {}
  int64_t ExecSQL();

protected:
  void OpenCursor(bool InfoQuery) override;
};

class TJmSQLQuery : public TJmSQLDataSetQuery {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TJmSQLQuery(TComponent *AOwner = nullptr) : TJmSQLDataSetQuery(AOwner) {}
};

// The query inside the framework's client data sets. ClearRequired drops the
// Required flag of every field definition before fields are made.
class TJSQLDataSet : public TMySQLQuery {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TJSQLDataSet(TComponent *AOwner = nullptr) : TMySQLQuery(AOwner) {}
  bool ClearRequired = false;

protected:
  void InternalInitFieldDefs() override;
  // A time-stamp definition over a date-time field, a BCD one over an integer
  // field, and either side a blob or memo: the field's type wins.
  bool CheckFieldCompatibility(TField *Field, TFieldDef *Def) override;
};

// The provider of the framework's client data sets. Every save writes a
// receipt into "_apply_receipts" (the framework's schema), so a save whose
// answer to COMMIT is lost learns whether the server committed it.
// - NoApplyUnUpdateFields: a modification whose changed fields are all outside
//   the update (a field counts when it is in the update, of a plain type, not
//   read-only, a data field, not hidden and its Tag is not 1) is not sent.
// - CheckNegativeKeys: an insert whose KeepNegativeKeyField is negative sends
//   0 there (the server gives the key); a modification changing that field is
//   an update error naming it.
class TJmDataSetProvider : public TDataSetProvider {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TJmDataSetProvider(TComponent *AOwner = nullptr);
  bool NoApplyUnUpdateFields = false;
  QString KeepNegativeKeyField;
  bool CheckNegativeKeys = false;

private:
  void HandleBeforeUpdateRecord(TDataSet *SourceDS, TClientDataSet *DeltaDS, TUpdateKind UpdateKind, bool &Applied);
};

class TDetailSQLClientDataSet;

// The field name written before each "?" marker of a statement ("a = ?",
// "t.a >= ?", "a LIKE ?", "a IN (?"), in the markers' order; "" where none
// stands there.
QStringList MarkerFieldNames(const QString &CommandText);

// The parameters of a detail data set, with the names found in its statement.
class TSQLCDSParams : public TParams {
  Q_OBJECT

public:
  explicit TSQLCDSParams(TPersistent *Owner = nullptr) : TParams(Owner) {}
  QStringList ParamNames;
};

// The master link of a detail: a master that closes while the detail is
// wanted open refreshes the detail (which then empties) instead of closing it.
class TJMasterDataLink : public TMasterDataLink {
public:
  explicit TJMasterDataLink(TDetailSQLClientDataSet *Detail);

protected:
  void ActiveChanged() override;

private:
  TDetailSQLClientDataSet *FDetail;
};

// A client data set that follows a master data source: its parameters take
// the values of the master's same-named fields, it opens only while the
// master has records, and it is read again when the master moves. Setting its
// statement names each "?" marker after the field written before it.
class TDetailSQLClientDataSet : public TSQLClientDataSet {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TDetailSQLClientDataSet(TComponent *AOwner = nullptr);
  ~TDetailSQLClientDataSet() override;

  bool UseVisualControls = true;
  TDataSource *MasterLinkSource() const { return FMasterLinkSource; }
  // Raises the circular-link error for a source that leads back to this data set.
  void SetMasterLinkSource(TDataSource *Value);
  QString MasterLinkFields() const { return FMasterLinkFields; }
  void SetMasterLinkFields(const QString &Value);
  void SetCommandText(const QString &Value) override;
  TSQLCDSParams &DetailParams() { return FDetailParams; }

  bool DeferredRefresh = false;
  bool RefreshPending = false;
  TNotifyEvent OnMasterRefresh;

  void AddVisualControl(QObject *Frame);
  void RemoveVisualControl(QObject *Frame);
  void MasterRefresh();
  void RefreshIfPending();
  // The master moved or closed.
  void MasterChanged();
  // Whether the data set was last asked to open (it may be closed for want of master records).
  bool ActiveWanted() const { return FActiveWanted; }

protected:
  void OpenCursor(bool InfoQuery) override;
  void FireEvent(const TDataSetNotifyEvent &Event) override;

private:
  friend class TJMasterDataLink;
  TDataSet *MasterDataSet() const;

  std::unique_ptr<TJMasterDataLink> FLink;
  QPointer<TDataSource> FMasterLinkSource;
  QString FMasterLinkFields = QStringLiteral("GUID");
  TSQLCDSParams FDetailParams;
  std::vector<QPointer<QObject>> FFrames;
  bool FParamsBusy = false;
  bool FActiveWanted = false;
  bool FRefreshing = false;
};

// The user's preferences as rows of a client data set (Name, Value, Type,
// ValueList, ValueList2, EditType, ValueMemo, ValueBlob, Adres); the stored
// text is its data packet.
class TUpodobaniaCDS : public TUpodobaniaPersistent {
public:
  TUpodobaniaCDS();
  ~TUpodobaniaCDS() override;

  QString GetValue(const QString &Name) override;
  void SetValue(const QString &Name, const QString &Value) override;
  QString GetStoredText() override;
  // A text that is no packet changes nothing.
  void SetStoredText(const QString &Text) override;
  TClientDataSet *DataSet() const { return FData.get(); }

private:
  std::unique_ptr<TClientDataSet> FData;
};
