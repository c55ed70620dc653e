#pragma once
// The incremental search ("Szukanie elementu w kartotece"): a lookup combo box over the
// searched data set, bound to the "ID" of a one-record scratch data set that starts with
// the current record's key; typing completes to the first record starting with the
// text, and the record chosen becomes the data set's current one. Large data sets (more than
// 2,500 records) are searched in grid mode, in their own order.

#include "framework/controls/E_OkCancelDlg.h"
#include "platform/data/DataSource.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class TClientDataSet;
class TDataSet;
class TLookupComboBox;

class TESearchIncr : public TEOkCancelDlg {
  Q_OBJECT

public:
  static constexpr int GridModeAbove = 2500;
  static constexpr int DialogHeight = 156;

  explicit TESearchIncr(QWidget *AOwner = nullptr);
  ~TESearchIncr() override;

  // Prepares the search over DataSet and runs the dialog; True when accepted.
  bool Execute(TDataSet *DataSet, const QString &KeyFieldNames, const QString &StartText, int Top, int Left,
               const QString &SearchFieldName);
  // Sets the search up without running it (Execute's first steps).
  void Prepare(TDataSet *DataSet, const QString &KeyFieldNames, const QString &StartText, int Top, int Left,
               const QString &SearchFieldName);

  // The key fields of DataSet when the caller gives none: the browse shell's key of a
  // framework client data set, the fields flagged as key fields, "GUID", "idn", or the
  // search field.
  static QString DetermineKeyFields(TDataSet *DataSet, const QString &SearchFieldName);

  const QString &KeyFieldNames() const { return FKeyFieldNames; }
  const QString &SearchFieldName() const { return FSearchFieldName; }
  // The drop-down's columns by their names ("GVSrchDBTV" + the field's name).
  const QStringList &ColumnNames() const { return FColumnNames; }

  TDataSource Source;
  // The one-record scratch data set whose "ID" the combo edits: the key chosen.
  TClientDataSet *Scratch;
  TDataSource ScratchSource;
  TLookupComboBox *Combo;
  QLabel *Label;
  QCheckBox *CaseBox;

protected:
  void showEvent(QShowEvent *Event) override;
  bool event(QEvent *Event) override;

private:
  void BuildColumns();
  void OpenScratch();
  void StartTyping();

  TDataSet *FDataSet = nullptr;
  QString FKeyFieldNames;
  QString FSearchFieldName;
  QString FStartText;
  QStringList FColumnNames;
  bool FActivated = false;
};

// Runs the incremental search over DataSet; KeyFieldNames and SearchFieldName may be
// empty (then determined). The flag is not used. True when a record was accepted.
bool ExecuteIncrementalSearch(TDataSet *DataSet, const QString &KeyFieldNames, const QString &StartText, int Top,
                              int Left, bool Unused, const QString &SearchFieldName);
