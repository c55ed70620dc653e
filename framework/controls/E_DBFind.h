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
  bool Compact() const { return FCompact; }

  // Searches DataSet (nil: False at once) in FieldName, or, without one, in the first
  // field of its IndexFieldNames, by which it is then sorted ascending. Top and Left
  // place the dialog (both 0: centred on the screen). True when the dialog closed with OK.
  bool Execute(TDataSet *DataSet, const QString &FieldName, int Top, int Left, bool Compact,
               const QString &StartText);
  // Compact: the edit and its label alone in the compact panel (height 106); otherwise
  // on the first page of the page control (height 434).
  void SetCompact(bool Value);

protected:
  void showEvent(QShowEvent *Event) override;
  void hideEvent(QHideEvent *Event) override;
  bool event(QEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  // The sort field's text of the current record.
  QString SortFieldText() const;
  void SetUpResultGrid();
  void PlaceOnScreen(int Top, int Left);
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
