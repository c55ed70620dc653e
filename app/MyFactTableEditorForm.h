#pragma once
// The drill-through form: the fact rows behind one cell of the pivot grid in the list
// grid, with their number below.

#include "platform/gui/Form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDataSet;
class TDataSource;
class TGridList;

class TMyFactTableEditor : public TForm {
  Q_OBJECT

public:
  explicit TMyFactTableEditor(QWidget *Owner = nullptr);
  ~TMyFactTableEditor() override;

  // The data set shown (not owned).
  TDataSet *GetDataSet() const;
  void SetDataSet(TDataSet *Value);

  TDataSource *DataSource1;
  TGridList *GL;
  QPlainTextEdit *Memo;
  QLabel *lbRecordCount;
  QPushButton *btnOK;
  QPushButton *btnCancel;

protected:
  void showEvent(QShowEvent *Event) override;
};
