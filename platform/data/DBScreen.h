#pragma once
// What the data layer asks of the screen and the application around it, without
// knowing any widget: a cursor procedure the connection calls around connecting
// and around each statement, and the application's title and message processing.
// Both are empty until the user-interface layer installs them; the data layer
// then changes no cursor and asks nothing.

#include "platform/rtl/Interface.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// The screen cursors the data layer asks for, by the platform's cursor values.
enum class TDBScreenCursor : int16_t { Default = 0, HourGlass = -11, SQLWait = -17 };

using TDBCursorProc = std::function<void(TDBScreenCursor Cursor)>;
void SetDBCursorProc(TDBCursorProc Proc);
const TDBCursorProc &DBCursorProc();

// Asks for Busy now and for the default cursor when the scope ends (also by an
// exception), while a cursor procedure is installed.
class TDBCursorScope {
public:
  explicit TDBCursorScope(TDBScreenCursor Busy);
  ~TDBCursorScope();
  TDBCursorScope(const TDBCursorScope &) = delete;
  TDBCursorScope &operator=(const TDBCursorScope &) = delete;
};

class IDBApplication : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{FAA0DF76-EC6A-48AA-9754-2D36DF815C0D}")
  virtual QString GetTitle() = 0;
  virtual void ProcessMessages() = 0;
  virtual void SetTitle(const QString &Title) = 0;
};

extern std::shared_ptr<IDBApplication> DBApplication;
