/*
 * Keeps one process-wide cursor procedure and calls it at the start and the end of a cursor scope.
 */
#include "platform/data/DBScreen.h"

std::shared_ptr<IDBApplication> DBApplication;

namespace {
// Built on first use, so static initializers may already install one.
TDBCursorProc &CursorProcSlot() {
  static TDBCursorProc Proc;
  return Proc;
}
} // namespace

void SetDBCursorProc(TDBCursorProc Proc) { CursorProcSlot() = std::move(Proc); }

const TDBCursorProc &DBCursorProc() { return CursorProcSlot(); }

TDBCursorScope::TDBCursorScope(TDBScreenCursor Busy) {
  if (const TDBCursorProc &Proc = DBCursorProc())
    Proc(Busy);
}

TDBCursorScope::~TDBCursorScope() {
  // A copy: the procedure may replace itself while it runs.
  if (const TDBCursorProc Proc = DBCursorProc())
    Proc(TDBScreenCursor::Default);
}
