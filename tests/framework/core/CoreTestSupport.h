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

// Records every call as one line, "Operation(argument|argument...)", in Calls
// (and the texts of the plain message boxes in Messages); questions and boxes
// answer what the test scripted.
class TRecordingGuiSupport : public IGuiSupport {
public:
  void ShowMessageText(const QString &Text) override { Messages << Text; }
  QObject *FindFormOrDataModule(const QString &) override { return nullptr; }
  void SetProcessInfo(const QString &ProcessName, TComponent *Component) override {
    Record(QStringLiteral("SetProcessInfo"), {ProcessName, Component ? Component->Name() : QString()});
  }
  void ReportError(const QString &Text, const Exception *E) override {
    Record(QStringLiteral("ReportError"), {Text, E ? E->Message() : QString()});
  }
  bool Confirm(const QString &Text, bool DefaultYes) override {
    Record(QStringLiteral("Confirm"), {Text, DefaultYes ? QStringLiteral("yes") : QStringLiteral("no")});
    return ConfirmAnswer;
  }
  void ShowMessage(const QString &Text) override { Record(QStringLiteral("ShowMessage"), {Text}); }
  void ShowErrorHelp(const QString &Text, const QString &Topic) override {
    Record(QStringLiteral("ShowErrorHelp"), {Text, Topic});
  }
  void ShowWarningHelp(const QString &Text, const QString &Topic) override {
    Record(QStringLiteral("ShowWarningHelp"), {Text, Topic});
  }
  int MessageKindFlags(int Kind) override {
    Record(QStringLiteral("MessageKindFlags"), {QString::number(Kind)});
    return BoxAnswer;
  }
  int MessageBoxKind(const QString &Text, const QString &Details, int Kind) override {
    Record(QStringLiteral("MessageBoxKind"), {Text, Details, QString::number(Kind)});
    return BoxAnswer;
  }
  int MessageBoxFlags(const QString &Text, const QString &Details, int Flags) override {
    Record(QStringLiteral("MessageBoxFlags"), {Text, Details, QString::number(Flags)});
    return BoxAnswer;
  }
  int ChooseOption(const QString &Caption, const QStringList &Items, int &Index) override {
    Record(QStringLiteral("ChooseOption"), {Caption, Items.join(QLatin1Char(','))});
    Index = ChooseAnswer;
    return Index;
  }

  QStringList Messages;
  QStringList Calls;
  bool ConfirmAnswer = true;
  int BoxAnswer = 1;
  int ChooseAnswer = -1;

private:
  void Record(const QString &Operation, const QStringList &Arguments) {
    Calls << Operation + QLatin1Char('(') + Arguments.join(QLatin1Char('|')) + QLatin1Char(')');
  }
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
