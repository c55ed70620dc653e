#pragma once
// The filter dialog: the filter-set frame between OK and Cancel.

#include "framework/controls/E_OkCancelDlg.h"

class TFRFilters;
class TFilterConteners;

class TEFilters : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEFilters(QWidget *AOwner = nullptr);

  // Runs the dialog for Container: OK writes the edited filters back (true),
  // Cancel leaves the container as it was (false).
  bool ShowFor(TFilterConteners *Container);

  TFRFilters *FRFilters;

protected:
  void showEvent(QShowEvent *Event) override;
};
