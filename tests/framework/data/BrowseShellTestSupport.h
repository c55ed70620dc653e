/*
 * The classes append short text entries to a string list that the caller supplies and they hold by
 * reference, so the list must outlive them. The shell replaces the data operations with stubs that
 * log and fills the hooks with lambdas, so entries interleave in the order the base shell calls
 * them. Public fields on the shell steer what the stubs return, throw or refuse.
 */
#pragma once
// A browse shell that writes its hooks' calls and its notices into one log,
// a host window that logs the notices it receives, and a listener that logs
// what it hears: the order of events is then one list to compare.

#include "framework/data/JDBBrowseShell.h"

#include <QObject>
#include <QStringList>
#include <stdexcept>

class TLoggingBrowseShell : public TPersistentDataSetBrowseShell {
public:
  explicit TLoggingBrowseShell(QStringList &Log, TComponent *Owner = nullptr)
      : TPersistentDataSetBrowseShell(Owner), FLog(Log) {
    // Messages and record kinds are logged as integers, so a message with value 3 gives "notify
    // 3".
    OnNotify = [this](QObject *, TShellMessage M) { FLog << QStringLiteral("notify %1").arg(int(M)); };
    OnBeforeSave = [this](QObject *) {
      FLog << QStringLiteral("OnBeforeSave");
      // The refusal comes after the log entry, so a refused save still shows that the hook ran.
      if (RefuseInBeforeSave)
        SaveRefused = true;
    };
    OnAfterSave = [this](QObject *) { FLog << QStringLiteral("OnAfterSave"); };
    OnBeforeCancel = [this](QObject *) {
      FLog << QStringLiteral("OnBeforeCancel");
      // The same switch refuses a cancel too, through the same SaveRefused member.
      if (RefuseInBeforeSave)
        SaveRefused = true;
    };
    OnAfterCancel = [this](QObject *) { FLog << QStringLiteral("OnAfterCancel"); };
    OnBeforeRecordOperation = [this](QObject *, TRecordKind K) {
      FLog << QStringLiteral("OnBeforeRecordOperation %1").arg(int(K));
    };
    OnAfterRecordOperation = [this](QObject *, TRecordKind K) {
      FLog << QStringLiteral("OnAfterRecordOperation %1").arg(int(K));
    };
  }

  void BeginUpdate() override { FLog << QStringLiteral("BeginUpdate"); }
  void EndUpdate() override { FLog << QStringLiteral("EndUpdate"); }
  void AfterSave() override { FLog << QStringLiteral("AfterSave"); }
  void AfterCancel() override { FLog << QStringLiteral("AfterCancel"); }
  // Not logged, so the shell may ask for the count any number of times without changing the
  // expected list.
  int GetChangeCount() override { return Changes; }
  int ApplyUpdates(int MaxErrors) override {
    FLog << QStringLiteral("ApplyUpdates %1").arg(MaxErrors);
    // The entry is already written at this point, so an apply that throws still appears in the
    // log.
    if (ApplyThrows)
      throw std::runtime_error("apply failed");
    return ApplyResult;
  }
  void CancelUpdates() override { FLog << QStringLiteral("CancelUpdates"); }
  void RefreshWithMaxTime() override { FLog << QStringLiteral("RefreshWithMaxTime"); }
  void UndoLastChange() override { FLog << QStringLiteral("UndoLastChange"); }
  void ReservedNavigation17() override { FLog << QStringLiteral("Navigation17"); }
  void ReservedNavigation18() override { FLog << QStringLiteral("Navigation18"); }

  int Changes = 0;
  int ApplyResult = 0;
  bool ApplyThrows = false;
  bool RefuseInBeforeSave = false;

private:
  QStringList &FLog;
};

class TNoticeWindow : public QObject {
public:
  explicit TNoticeWindow(QStringList &Log) : FLog(Log) {}
  bool event(QEvent *E) override {
    // Other events go on to QObject, which keeps ordinary Qt handling such as deferred deletion
    // working. The cast below relies on this type check.
    if (E->type() != TShellNotifyEvent::ShellNotifyEventType)
      return QObject::event(E);
    auto *N = static_cast<TShellNotifyEvent *>(E);
    // A notice without a shell logs an empty name instead of calling through null.
    FLog << QStringLiteral("window %1 %2").arg(int(N->Message())).arg(N->Shell() ? N->Shell()->Name() : QString());
    return true;
  }

private:
  QStringList &FLog;
};

class TListeningView : public TComponent, public IGUIPresent {
public:
  explicit TListeningView(QStringList &Log, TComponent *Owner = nullptr) : TComponent(Owner), FLog(Log) {}
  void ExecutePresent(QObject *, void *, TGUIPresentType, bool) override {}
  bool HandlesPresentType(TGUIPresentType) override { return false; }
  void NotifyPresent(const QString &Text) override { FLog << QStringLiteral("listener ") + Text; }

private:
  QStringList &FLog;
};
