#pragma once
// The result a modal form ends with: the button the user chose, or mrCancel
// when the window was closed or Escape was pressed. mrNone keeps a form open.

enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};
