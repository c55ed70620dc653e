// The message box on QMessageBox (object name "MessageDlg", so tests find it).

#include "platform/gui/MessageDlg.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TMessageDlgHook &MessageHook() {
  static TMessageDlgHook H;
  return H;
}

struct TButtonMap {
  TMsgDlgBtn Button;
  QMessageBox::StandardButton Qt;
  TModalResult Result;
};

constexpr TButtonMap ButtonMap[] = {
    {mbYes, QMessageBox::Yes, mrYes},           {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},              {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},     {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},  {mbAll, QMessageBox::YesToAll, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbHelp, QMessageBox::Help, mrNone},
};

QMessageBox::Icon IconOf(TMsgDlgType Type) {
  switch (Type) {
  case mtWarning: return QMessageBox::Warning;
  case mtError: return QMessageBox::Critical;
  case mtInformation: return QMessageBox::Information;
  case mtConfirmation: return QMessageBox::Question;
  default: return QMessageBox::NoIcon;
  }
}

} // namespace

TMessageDlgHook SetMessageDlgHook(TMessageDlgHook Value) { return std::exchange(MessageHook(), std::move(Value)); }

TModalResult MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  if (MessageHook())
    return MessageHook()(Msg, DlgType, Buttons);
  QWidget *Active = QApplication::activeWindow();
  QMessageBox Box(IconOf(DlgType), Active ? Active->windowTitle() : QApplication::applicationName(), Msg,
                  QMessageBox::NoButton, Active);
  Box.setObjectName(QStringLiteral("MessageDlg"));
  // mbAll and mbYesToAll share Qt's button: the first one asked for keeps it.
  QMessageBox::StandardButtons Used;
  for (const TButtonMap &M : ButtonMap)
    if (Buttons.testFlag(M.Button) && !Used.testFlag(M.Qt)) {
      Box.addButton(M.Qt);
      Used |= M.Qt;
    }
  if (Used == QMessageBox::NoButton)
    Box.addButton(QMessageBox::Ok);
  const auto Answer = QMessageBox::StandardButton(Box.exec());
  for (const TButtonMap &M : ButtonMap)
    if (M.Qt == Answer && (Buttons.testFlag(M.Button) || Used == QMessageBox::NoButton))
      return M.Result;
  return mrCancel;
}
