#pragma once
// The message box of the platform: a text, a kind (its icon) and a set of buttons; the
// answer is the modal result of the button chosen (mrCancel when the box was closed).
// The caption is the active window's title, else the application's name. The box goes
// through the modal runner, help context included.
//
// Tests answer boxes through the modal runner or through a hook (SetMessageDlgHook):
// while one is installed no box is shown and the hook's answer is returned.

#include "platform/gui/ModalResult.h"

#include <QFlags>
#include <QString>
#include <cstdint>
#include <functional>

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
  mbYes = 0x001,
  mbNo = 0x002,
  mbOK = 0x004,
  mbCancel = 0x008,
  mbAbort = 0x010,
  mbRetry = 0x020,
  mbIgnore = 0x040,
  mbAll = 0x080,
  mbNoToAll = 0x100,
  mbYesToAll = 0x200,
  mbHelp = 0x400,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

TModalResult MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);

using TMessageDlgHook = std::function<TModalResult(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)>;
// Installs Hook (an empty one shows boxes again) and returns the former one.
TMessageDlgHook SetMessageDlgHook(TMessageDlgHook Hook);

// Installs a hook for the lifetime of the scope.
class TMessageDlgHookScope {
public:
  explicit TMessageDlgHookScope(TMessageDlgHook Hook) : FPrevious(SetMessageDlgHook(std::move(Hook))) {}
  ~TMessageDlgHookScope() { SetMessageDlgHook(std::move(FPrevious)); }
  TMessageDlgHookScope(const TMessageDlgHookScope &) = delete;
  TMessageDlgHookScope &operator=(const TMessageDlgHookScope &) = delete;

private:
  TMessageDlgHook FPrevious;
};
