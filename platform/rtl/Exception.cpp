/*
 * Pairs each message with a UTF-8 copy that what() can point into.
 */
#include "platform/rtl/Exception.h"

Exception::Exception(const QString &Msg) : FMessage(Msg), FUtf8(Msg.toUtf8()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString &Msg) {
  FMessage = Msg;
  FUtf8 = Msg.toUtf8();
}

void Abort() { throw EAbort(); }
