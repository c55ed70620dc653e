#pragma once
// Master-detail links. A detail data set follows the current record of a
// master through a data link on one of the master's data sources: the master
// lists its details by these links (TDataSet::GetDetailDataSets), so helpers
// can close and reopen them around work on the master.
//
// TMasterDataLink resolves FieldNames (a ";"-list) in the master whenever the
// master opens or its layout changes, and calls OnMasterChange when the master
// moves to another record or one of those fields changes, OnMasterDisable when
// the master closes or the list resolves to nothing. Before the master leaves a
// record, a pending edit of the detail is posted (or cancelled when unchanged).

#include "platform/data/DataSource.h"

#include <QString>
#include <functional>
#include <vector>

class TMasterDataLink;

using TMasterLinkEvent = std::function<void(TMasterDataLink *Sender)>;

class TDetailDataLink : public TDataLink {
public:
  // The data set that follows the master; nil in the base.
  virtual TDataSet *DetailDataSet() const { return nullptr; }
};

class TMasterDataLink : public TDetailDataLink {
public:
  explicit TMasterDataLink(TDataSet *Detail) : FDetail(Detail) {}

  TDataSet *DetailDataSet() const override { return FDetail; }
  const QString &FieldNames() const { return FFieldNames; }
  // Resolved again at once while the link is active; a missing name raises the
  // field-not-found error and leaves the link without fields.
  void SetFieldNames(const QString &Value);
  // The master's fields the detail follows (empty while inactive).
  const std::vector<TField *> &Fields() const { return FFields; }

  TMasterLinkEvent OnMasterChange;
  TMasterLinkEvent OnMasterDisable;

protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override { ActiveChanged(); }
  void RecordChanged(TField *Field) override;

private:
  TDataSet *FDetail;
  QString FFieldNames;
  std::vector<TField *> FFields;
};
