// The message box of the platform, shown through the modal runner.

#include "platform/gui/MessageDlg.h"

#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace {

// A function-local static is built on first use, so a hook can be installed even during static
// initialisation.
TMessageDlgHook &MessageHook() {
  static TMessageDlgHook H;
  return H;
}

struct TButtonMap {
  TMsgDlgBtn Button;
  const char *Caption;
  TModalResult Result;
};

// In the platform's order; Help answers nothing (mrNone).
constexpr TButtonMap ButtonMap[] = {
    {mbYes, "&Tak", mrYes},
    {mbNo, "&Nie", mrNo},
    {mbOK, "OK", mrOk},
    {mbCancel, "Anuluj", mrCancel},
    {mbAbort, "&Przerwij", mrAbort},
    {mbRetry, "&Ponów próbę", mrRetry},
    {mbIgnore, "&Ignoruj", mrIgnore},
    {mbAll, "&Wszystkie", mrAll},
    {mbNoToAll, "N&ie dla wszystkich", mrNoToAll},
    {mbYesToAll, "T&ak dla wszystkich", mrYesToAll},
    {mbHelp, "Pomoc", mrNone},
};

TBoxIcon IconOf(TMsgDlgType Type) {
  switch (Type) {
  case mtWarning: return TBoxIcon::Warning;
  case mtError: return TBoxIcon::Error;
  case mtInformation: return TBoxIcon::Information;
  case mtConfirmation: return TBoxIcon::Question;
  default: return TBoxIcon::None;
  }
}

TModalBox MessageDlgBox(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  const QWidget *Active = QApplication::activeWindow();
  TModalBox Box;
  Box.Caption = Active ? Active->windowTitle() : QApplication::applicationName();
  Box.Text = Msg;
  Box.Icon = IconOf(DlgType);
  Box.HelpContext = HelpCtx;
  // The buttons stand in table order, whatever order the flags were combined in; the captions are
  // read as UTF-8 for their Polish letters.
  for (const TButtonMap &M : ButtonMap)
    if (Buttons.testFlag(M.Button))
      Box.Buttons.push_back({QString::fromUtf8(M.Caption), M.Result});
  if (Box.Buttons.empty())
    Box.Buttons.push_back({QStringLiteral("OK"), mrOk});
  // Enter: OK or Yes when there is one, else the first button; Escape: Cancel, else No,
  // else a button standing alone.
  const auto IndexOf = [&Box](TModalResult Result) {
    for (size_t I = 0; I < Box.Buttons.size(); ++I)
      if (Box.Buttons[I].Result == Result)
        return int(I);
    return -1;
  };
  // A missing button gives -1, so the 0 falls back to the first. No and OK stand at 0 and 1, so
  // Enter takes 1. When OK and Yes are both there, the later one, OK, wins.
  Box.DefaultButton = std::max({IndexOf(mrOk), IndexOf(mrYes), 0});
  Box.EscapeButton = IndexOf(mrCancel) >= 0 ? IndexOf(mrCancel) : IndexOf(mrNo);
  // Stays -1 when several buttons are shown without Cancel or No, as with Abort, Retry and Ignore.
  if (Box.EscapeButton < 0 && Box.Buttons.size() == 1)
    Box.EscapeButton = 0;
  return Box;
}

} // namespace

// The former hook goes back to the caller, which lets nested scopes restore each other in reverse
// order.
TMessageDlgHook SetMessageDlgHook(TMessageDlgHook Value) { return std::exchange(MessageHook(), std::move(Value)); }

TModalResult MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  // An installed hook answers before a box is built, and it does not get HelpCtx.
  if (MessageHook())
    return MessageHook()(Msg, DlgType, Buttons);
  return TModalResult(ShowModalBox(MessageDlgBox(Msg, DlgType, Buttons, HelpCtx)));
}
