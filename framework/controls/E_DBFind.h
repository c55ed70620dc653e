#pragma once
// The base of the find dialog: a form whose descendant lays out the controls and
// registers them here; this base wires them to a TSrchEdit over the dialog's data
// source, shows the sort field and the searched field of the current record in a
// two-column result grid and a result text, and answers whether the user accepted a
// record (OK, or a double click in the grid).
//
// While the dialog is shown the data set's open detail data sets are closed, so moving
// through records does not refresh them; they open again when it closes. The dialog
// lies inside the available area of its screen wherever it is asked to appear.

#include "framework/controls/JSrch.h"
#include "framework/core/JDBControls.h"
#include "framework/data/JDBUtils.h"
#include "platform/gui/Form.h"
#include "platform/gui/PageControl.h"

#include <QPointer>

class QAbstractButton;
class QLineEdit;
class TCustomDBGridEH;
class TDataSet;
class TDataSource;

class TEDBFindPersist : public TForm {
  Q_OBJECT

public:
  explicit TEDBFindPersist(QWidget *Owner = nullptr);
  ~TEDBFindPersist() override;

  // --- the descendant's controls
  void SetDataSource(TDataSource *Value) { FDataSource = Value; }
  void SetCaseSensitiveBox(QAbstractButton *Value);
  void SetSearchEdit(QLineEdit *Value);
  void SetCaptionLabel(QWidget *Value) { FCaptionLabel = Value; }
  void SetResultGrid(TCustomDBGridEH *Value);
  void SetPageControl(TPageControl *Value) { FPageControl = Value; }
  void SetCompactPanel(QWidget *Value) { FCompactPanel = Value; }
  void SetResultText(TDBTextEx *Value) { FResultText = Value; }

  TDataSource *DataSource() const { return FDataSource; }
  TSrchEdit *SrchEdit() const { return FSrchEdit; }
  QString SortFieldName() const { return FSortFieldName; }
  QString SearchFieldName() const { return FSearchFieldName; }
  // The field typing locates on: the first sort field, or the searched field when the
  // rows have no sort the sort agent can read (a query).
  QString LocateFieldName() const;
  bool Compact() const { return FCompact; }

  // Searches DataSet (nil: False at once) in FieldName, or, without one, in the first
  // field of its IndexFieldNames, by which it is then sorted ascending. Typing locates
  // on LocateFieldName. Top and Left place the dialog (both 0: centred on the screen). True when the dialog closed with OK.
  bool Execute(TDataSet *DataSet, const QString &FieldName, int Top, int Left, bool Compact,
               const QString &StartText);
  // Another search field (the first of a ";"-list) while the dialog is open: the sort
  // field is read again and the result grid rebuilt.
  void ChangeSearchField(const QString &FieldNames);
  // Compact: the edit and its label alone in the compact panel (height 106); otherwise
  // on the first page of the page control (height 434).
  void SetCompact(bool Value);

protected:
  void showEvent(QShowEvent *Event) override;
  void hideEvent(QHideEvent *Event) override;
  bool event(QEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  // At (Left, Top), moved inside the screen's available area; centred on the screen
  // when both are 0.
  virtual void PlaceOnScreen(int Top, int Left);

private:
  // The located field's text of the current record.
  QString LocatedText() const;
  void SetUpResultGrid();
  void Shown();
  void Activated();
  void Closed();

  QPointer<TDataSource> FDataSource;
  QPointer<QAbstractButton> FCaseSensitiveBox;
  QPointer<QLineEdit> FSearchEdit;
  QPointer<QWidget> FCaptionLabel;
  QPointer<TCustomDBGridEH> FResultGrid;
  QPointer<TPageControl> FPageControl;
  QPointer<QWidget> FCompactPanel;
  QPointer<TDBTextEx> FResultText;
  TSrchEdit *FSrchEdit;
  TDetailDataSetList FDetails;
  QPointer<TDataSet> FDetailsOf;
  QString FSortFieldName;
  QString FSearchFieldName;
  QString FStartText;
  bool FCompact = false;
  bool FOpen = false;
  bool FActivated = false;
};

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TButton;
class TDBGridEH;
class TPanel;

// The find dialog ("Szukanie elementu w kartotece"): the search page with the edit, the
// result grid and the searched field's text, and the settings page choosing the search
// column among the data set's index definitions. Its size and the case switch are kept
// in the settings store, group "E_DBFind".
class TEDBFind : public TEDBFindPersist {
  Q_OBJECT

public:
  // Rows of this data set whose "Blokujsprzedaz" is 1 are drawn red.
  static constexpr const char *BlockedDataSetName = "cdsKontrah";
  static constexpr TColor BlockedColor = 0x0000FF;

  explicit TEDBFind(QWidget *Owner = nullptr);
  ~TEDBFind() override;

  // The component name of the searched data set (empty: no name rule applies).
  QString DataSetName;

  // Whether a row of DataSet is drawn red: "cdsKontrah" with "Blokujsprzedaz" = 1.
  static bool IsBlockedRow(const QString &DataSetName, TDataSet *DataSet);
  // The entry of the settings list chosen as the search column: its index definition's
  // fields become the search field and the sort; the search page comes back.
  void ChooseSearchColumn();

  TDataSource Source;
  TPageControl *PageControl;
  QWidget *TabSearch, *TabSettings;
  QLabel *LabelCaption, *LabelHint, *LabelSettings;
  QLineEdit *Edit;
  TDBTextEx *ResultText;
  TDBGridEH *Grid;
  QTreeWidget *ListColumns;
  QPushButton *BtnBack;
  TPanel *PanelBottom;
  TButton *BtnOK, *BtnCancel;
  QCheckBox *CaseBox;

  void done(int Result) override;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  // However the form closes (a button's modal result only hides it), its place is kept.
  void hideEvent(QHideEvent *Event) override;
  // Without a place from the caller, where the form was last.
  void PlaceOnScreen(int Top, int Left) override;

private:
  void SavePlacement();
};

// Runs the find dialog over DataSet (nil: False); True when a record was accepted.
bool ExecuteFindDialog(TDataSet *DataSet, const QString &DisplayFieldName, const QString &StartText, int Top,
                       int Left, bool Compact);
// The same dialog without the data set's name; always False.
bool ShowFindDialog(TDataSet *DataSet, const QString &DisplayFieldName, const QString &StartText, int Top, int Left,
                    bool Compact);
// Finds a record of Lookup; on OK Target (put into edit) takes its key value into
// TargetFieldName.
bool FindAndCopyValue(TDataSet *Target, TDataSet *Lookup, const QString &TargetFieldName, const QString &StartText,
                      const QString &DisplayFieldName, const QString &KeyFieldName);
