#pragma once
// The history combo: a data-aware combo box whose drop-down lists the values entered
// before for one purpose. The history data set keeps one record per (SysId, SubId)
// pair whose History field holds the entries one per line, oldest first. A value
// written to the combo's field joins the history unless it is empty or already
// there; Ctrl+D removes the selected entry.

#include "platform/dbgui/DBChoiceCtrls.h"

#include <QPointer>
#include <QStringList>

class TDataSet;
class TDataSource;

// The application-wide history data set forms may use; nil until the program sets it.
extern QPointer<TDataSource> HistoryDataSource;

class TDBHistComboBox : public TDBComboBox {
  Q_OBJECT

public:
  explicit TDBHistComboBox(QWidget *AOwner = nullptr);

  TDataSource *HistSource() const { return FHistSource; }
  void SetHistSource(TDataSource *Value);
  int HistSysId() const { return FSysId; }
  void SetHistSysId(int Value);
  int HistSubId() const { return FSubId; }
  void SetHistSubId(int Value);
  const QString &HistSysIdFieldName() const { return FSysIdField; }
  void SetHistSysIdFieldName(const QString &Value);
  const QString &HistSubIdFieldName() const { return FSubIdField; }
  void SetHistSubIdFieldName(const QString &Value);
  const QString &HistHistoryFieldName() const { return FHistoryField; }
  void SetHistHistoryFieldName(const QString &Value);

  // The list from the (SysId, SubId) record; emptied when there is none.
  void Reload();
  // Value into the history (nothing for an empty value or one already there).
  void StoreValue(const QString &Value);
  // The entries as last read.
  QStringList History() const;

protected:
  void keyPressEvent(QKeyEvent *Event) override;
  bool event(QEvent *Event) override;

private:
  TDataSet *HistoryDataSet() const;
  bool LocateRecord() const;
  void WriteHistory(const QStringList &Lines);

  QPointer<TDataSource> FHistSource;
  int FSysId = 0, FSubId = 0;
  QString FSysIdField = QStringLiteral("SysId");
  QString FSubIdField = QStringLiteral("SubId");
  QString FHistoryField = QStringLiteral("History");
};
