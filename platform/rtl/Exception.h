#pragma once
// Exception classes of the runtime: every failure the program reports carries a
// user-readable Message; EAbort is the silent abort that handlers swallow.

#include <QString>
#include <QByteArray>
#include <exception>

class Exception : public std::exception {
public:
  explicit Exception(const QString &Msg);
  ~Exception() override;

  const QString &Message() const { return FMessage; }
  void SetMessage(const QString &Msg);
  const char *what() const noexcept override { return FUtf8.constData(); }

private:
  QString FMessage;
  QByteArray FUtf8;
};

#define KELMO_EXCEPTION(Name, Base)                                  \
  class Name : public Base {                                          \
  public:                                                             \
    using Base::Base;                                                 \
  };

// Silent abort: unwinds an operation without showing anything.
class EAbort : public Exception {
public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
  using Exception::Exception;
};

KELMO_EXCEPTION(EConvertError, Exception)
KELMO_EXCEPTION(EOutOfMemory, Exception)
KELMO_EXCEPTION(EInvalidOperation, Exception)
KELMO_EXCEPTION(EListError, Exception)
// Platform stream failures (the cube library has its own EStreamError for format errors).
KELMO_EXCEPTION(EStreamIOError, Exception)
KELMO_EXCEPTION(EReadError, EStreamIOError)
KELMO_EXCEPTION(EWriteError, EStreamIOError)
KELMO_EXCEPTION(EFOpenError, EStreamIOError)
KELMO_EXCEPTION(EFCreateError, EStreamIOError)

// Raises EAbort.
[[noreturn]] void Abort();
