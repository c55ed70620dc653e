#pragma once
// The message of the exception of class E a call raises, so tests compare error texts.

#include "platform/rtl/Exception.h"

#include <QString>

template <class E = Exception, class F> QString ErrorOf(F &&Call) {
  try {
    Call();
  } catch (const E &Ex) {
    return Ex.Message();
  }
  return QStringLiteral("<no error>");
}
