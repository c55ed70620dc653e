#pragma once
// The dialog that picks the value (or, for a one-of-the-list condition, the
// values) of a lookup filter condition from the records of a data set.

#include "framework/controls/E_OkCancelDlg.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSqlItems.h"
#include "platform/data/DataSource.h"
#include "platform/gui/ModalResult.h"

#include <memory>

class QComboBox;
class TClientDataSet;
class TDataSet;
class TGridList;

// This dialog's caption of an operator, filled with the item's display label.
QString ChoiceFilterFlagCaption(TFilterFlag Flag, const QString &DisplayLabel);

class TEChoiceDataSetForFilter : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEChoiceDataSetForFilter(QWidget *AOwner = nullptr);
  ~TEChoiceDataSetForFilter() override;

  // Shows the dialog for Item over DataSet (nil: the item's lookup statement,
  // opened and released by the dialog; one passed stays the caller's). Cancel
  // leaves the item as it was; OK writes the operator, the bounds and the IN list.
  TModalResult Execute(TDataSet *DataSet, TFilterItem *Item);
  // Selects the item's current value(s) in the list.
  void MarkCurrentValues();
  // Writes the chosen record(s) into the item.
  void ApplyChoice();
  // The operator of the combo became the item's.
  void FlagChanged();

  TFilterItem *Item() const { return FItem; }
  TDataSet *DataSet() const { return FDataSet; }
  TArrayIN &Values() { return FValues; }

  QComboBox *EFilterFlag;
  TGridList *GL;
  TDataSource DS;

private:
  TFilterItem *FItem = nullptr;
  TDataSet *FDataSet = nullptr;
  std::unique_ptr<TClientDataSet> FOwnDataSet;
  TArrayIN FValues;
};

// Runs the dialog for Item (DataSet as in Execute); the modal result, 1 for OK.
// Caption, Text, Mode and Extra are accepted for the callers' sake and unused.
TModalResult ShowChoiceDataSetForFilter(TFilterItem *Item, TDataSet *DataSet, const QString &Caption = QString(),
                                        const QString &Text = QString(), int Mode = 0, TDataSet *Extra = nullptr);
