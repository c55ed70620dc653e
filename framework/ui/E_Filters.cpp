/*
 * Runs the filter frame as a modal dialog: ShowFor passes the container to the frame's Setup,
 * shows the window only if that succeeds, and calls Apply only after OK.
 */
#include "framework/ui/E_Filters.h"

#include "framework/controls/JDBGrid.h"
#include "framework/ui/FR_Filters.h"
#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QBoxLayout>

TEFilters::TEFilters(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EFilters"));
  resize(541, 547);
  FRFilters = new TFRFilters(ClientArea());
  FRFilters->OnTitleChanged = [this](TObject *) { setWindowTitle(FRFilters->Caption()); };
}

bool TEFilters::ShowFor(TFilterConteners *Container) {
  const bool Ready = FRFilters->Setup(Container, ClientArea());
  // Events queued up to here are handled before the result is tested and the modal loop starts.
  QCoreApplication::processEvents();
  if (!Ready)
    return false;
  if (ShowModalForm(*this) != mrOk)
    return false;
  FRFilters->Apply();
  return true;
}

void TEFilters::showEvent(QShowEvent *Event) {
  TEOkCancelDlg::showEvent(Event);
  FRFilters->GL->setFocus();
}
