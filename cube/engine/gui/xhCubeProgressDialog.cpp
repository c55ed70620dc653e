#include "cube/engine/gui/xhCubeProgressDialog.h"

#include "cube/engine/gui/xhBar.h"
#include "platform/data/MySQL.h"
#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QCursor>

namespace {

// The cube's view of the dialog.
class TDialogProgress final : public ICubeProgress {
public:
  explicit TDialogProgress(THProgressDlg &Dialog) : FDialog(Dialog) {}
  void ResetProgress() override { FDialog.ResetProgress(); }
  void SetFormatText(const QString &Text) override { FDialog.SetFormatText(Text); }
  void SetCaption(const QString &Caption) override { FDialog.setWindowTitle(Caption); }
  int IncProgress() override { return FDialog.IncProgress(); }
  bool CancelRequested() override { return FDialog.PollInput(); }

private:
  THProgressDlg &FDialog;
};

} // namespace

TProgressOutcome RunInProgressDialog(const QString &Caption, const std::function<void(ICubeProgress &)> &Operation) {
  THProgressDlg Dialog(nullptr);
  Dialog.setWindowTitle(Caption);
  TDialogProgress Progress(Dialog);
  Dialog.SetOperation([&](THProgressDlg *) {
    // While a statement waits for the server the dialog reads its input too; a cancel
    // then stops the statement on the server.
    const TServerWaitScope Waiting([&Dialog] { return Dialog.PollInput(); });
    Operation(Progress);
  });
  Dialog.ShowModal();
  TProgressOutcome Outcome;
  // Failed, not a non-empty ErrorText: an exception without a message still
  // means the build did not complete.
  Outcome.Failed = Dialog.Failed();
  Outcome.ErrorText = Dialog.ErrorText();
  Outcome.Error = Dialog.Error();
  return Outcome;
}

void InstallCubeProgressDialog() {
  SetCubeProgressRunner(&RunInProgressDialog);
  TCubeUiHooks Hooks;
  Hooks.BeginWait = [] { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); };
  Hooks.EndWait = [] { QApplication::restoreOverrideCursor(); };
  // A load processes what is pending when its data are complete, never the
  // user's input: nobody acts on a view half way through.
  Hooks.ProcessMessages = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  Hooks.Notice = [](const QString &Text) { ShowModalBox(MessageBoxOf(QApplication::applicationDisplayName(), Text, 0x30)); };
  SetCubeUiHooks(std::move(Hooks));
}

void UninstallCubeProgressDialog() {
  SetCubeProgressRunner(nullptr);
  SetCubeUiHooks({});
}
