#pragma once
// The default editor of a cell's fact rows: a navigator above a data grid on
// the data set being edited, and the buttons Ok and Cancel at the bottom
// right. Ok first writes an open cell editor and posts a pending edit or
// insert; when that fails the error goes to the application's exception
// handler and the form stays open. Cancel cancels a pending edit.

#include "platform/gui/Form.h"

class QToolButton;
class TDBGrid;
class TDBNavigator;
class TDataSet;
class TDataSource;

class TFactTableEditor : public TForm {
  Q_OBJECT

public:
  explicit TFactTableEditor(QWidget *Owner = nullptr);
  // Unbinds the data set.
  ~TFactTableEditor() override;

  TDataSet *DataSet() const;
  void SetDataSet(TDataSet *Value);

  QToolButton *btnOk;
  QToolButton *btnCancel;
  TDBNavigator *Navigator;
  TDBGrid *Grid;
  TDataSource *DataSource;

private:
  void btnOkClick();
  void btnCancelClick();
};
