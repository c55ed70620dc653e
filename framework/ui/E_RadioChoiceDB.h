#pragma once
// The one-of-n choice over the rows of a data set: a bold caption over a list grid
// (row select, no titles, no deleting, columns fitted to the width); OK or a double
// click in the grid chooses the current row.

#include "platform/data/DataSource.h"
#include "platform/gui/Form.h"

class QLabel;
class TButton;
class TGridList;

class TERadioChoiceDB : public TForm {
  Q_OBJECT

public:
  explicit TERadioChoiceDB(QWidget *AOwner = nullptr);
  ~TERadioChoiceDB() override;

  // Binds the grid to DataSet; Fields, a ";"-list (or one name), gives the columns
  // shown, skipping empty items, ";" and a single blank; without it the grid shows
  // its default columns.
  void Setup(const QString &Caption, TDataSet *DataSet, const QString &Fields);

  QLabel *lblCaption;
  TGridList *Grid;
  TButton *btnOK;
  TButton *btnCancel;
  TButton *btnHelp;
  TDataSource Source;

protected:
  // Escape in the read-only grid cancels the dialog (the grid would swallow it).
  bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// True when closed with OK; the chosen row is then the data set's current record.
bool ChooseOneOfRecordsDialog(const QString &Caption, TDataSet *DataSet, const QString &Fields);
