#pragma once
// Shared set-up of the framework core tests: the two locales numbers are
// checked under, a fixed clock, and a user-interface service that records
// its messages.

#include "framework/core/JClasses.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <QStringList>
#include <gtest/gtest.h>

// "," decimal separator (Polish) and "." (English).
inline std::vector<TFormatSettings> BothLocales() { return {TFormatSettings::Polish(), TFormatSettings::English()}; }
inline std::string LocaleName(const TFormatSettings &S) {
  return S.DecimalSeparator == QLatin1Char(',') ? "comma" : "point";
}

inline void PrintTo(const TFormatSettings &S, std::ostream *Os) { *Os << LocaleName(S); }

// Fixes Date()/Now() for a scope.
class TFixedClock {
public:
  explicit TFixedClock(TDateTime At) { FOld = SetClock([At] { return At; }); }
  ~TFixedClock() { SetClock(FOld); }

private:
  TClockFunction FOld;
};

class TRecordingGuiSupport : public IGuiSupport {
public:
  void ShowMessageText(const QString &Text) override { Messages << Text; }
  QObject *FindFormOrDataModule(const QString &) override { return nullptr; }
  QStringList Messages;
};

// Installs a service in a variable for a scope and restores the previous one.
template <class I> class TServiceScope {
public:
  TServiceScope(std::shared_ptr<I> &Variable, std::shared_ptr<I> Service) : FVariable(Variable) {
    FOld = Variable;
    Variable = std::move(Service);
  }
  ~TServiceScope() { FVariable = FOld; }

private:
  std::shared_ptr<I> &FVariable;
  std::shared_ptr<I> FOld;
};
