#pragma once
// A client data set that runs a statement by itself: it owns a query on a
// connection and a provider over the query, and opens, fetches, applies and
// refreshes through them. CommandText is the query's statement; Params are
// its parameters (":name" and "?" markers, in the order the statement has them).

#include "platform/data/ClientDataSet.h"

class TMySQLConnection;
class TMySQLQuery;
class TDataSetProvider;

class TSQLClientDataSet : public TClientDataSet {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TSQLClientDataSet(TComponent *AOwner = nullptr);
  ~TSQLClientDataSet() override;

  TMySQLConnection *Connection() const;
  // Raises on an open data set.
  void SetConnection(TMySQLConnection *Value);
  QString CommandText() const override;
  // Rebuilds Params (keeping the values of names that stay).
  void SetCommandText(const QString &Value) override;

  TMySQLQuery *InnerDataSet() const { return FInnerDataSet; }
  TDataSetProvider *InnerProvider() const { return FInnerProvider; }

protected:
  // For descendants with their own kinds of inner query and provider (owned
  // by the data set; the provider is set over the query here).
  TSQLClientDataSet(TComponent *AOwner, TMySQLQuery *InnerDataSet, TDataSetProvider *InnerProvider);

private:
  TMySQLQuery *FInnerDataSet;
  TDataSetProvider *FInnerProvider;
};
