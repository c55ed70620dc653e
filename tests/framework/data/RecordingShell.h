#pragma once
// The browse shell's side of a framework client data set for tests: records
// each slot that is reached, as its number (and, for update errors, the kind,
// the record's IDN and the message).

#include "framework/data/JDBClient.h"
#include "platform/data/Fields.h"

#include <QStringList>

// The shell's side of a client data set, recording what reaches it.
class TRecordingShell : public TClientShellReceiver {
public:
  QStringList Calls;
  void ShellAfterClose(TDataSet *) override { Calls << QStringLiteral("128"); }
  void ShellBeforeOpen(TDataSet *) override { Calls << QStringLiteral("129"); }
  void ShellBeforeInsert(TDataSet *) override { Calls << QStringLiteral("130"); }
  void ShellNewRecord(TDataSet *) override { Calls << QStringLiteral("131"); }
  void ShellAfterInsert(TDataSet *) override { Calls << QStringLiteral("132"); }
  void ShellAfterOpen(TDataSet *) override { Calls << QStringLiteral("133"); }
  void ShellAfterPost(TDataSet *) override { Calls << QStringLiteral("134"); }
  void ShellBeforePost(TDataSet *) override { Calls << QStringLiteral("135"); }
  void ShellAfterDelete(TDataSet *) override { Calls << QStringLiteral("136"); }
  void ShellBeforeDelete(TDataSet *) override { Calls << QStringLiteral("137"); }
  void ShellAfterScroll(TDataSet *) override { Calls << QStringLiteral("138"); }
  void ShellCalcFields(TDataSet *) override { Calls << QStringLiteral("139"); }
  bool ShellCanPost(TDataSet *) override { return CanPost; }
  void ReportUpdateError(TDataSetProvider *, TClientDataSet *Delta, EUpdateError &E, TUpdateKind Kind,
                         TResolverResponse &) override {
    Calls << QStringLiteral("153 %1 %2 %3").arg(int(Kind)).arg(Delta->FieldByName(QStringLiteral("IDN"))->AsInteger()).arg(E.Message());
  }
  void UpdateErrorCount(int Count) override { Calls << QStringLiteral("154 %1").arg(Count); }
  bool CanPost = true;
};
