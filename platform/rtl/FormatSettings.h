#pragma once
// The one set of locale settings every formatting and parsing routine reads.
// The program's default is Polish (decimal ",", dates "yyyy-mm-dd"); tests set
// the settings explicitly. Units that build tables from the settings register a
// listener so they rebuild when a test switches the locale.

#include <QChar>
#include <QString>
#include <functional>

struct TFormatSettings {
  QChar DecimalSeparator;
  QChar ThousandSeparator;
  QChar DateSeparator;
  QChar TimeSeparator;
  QChar ListSeparator;
  QString ShortDateFormat;
  QString LongDateFormat;
  QString ShortTimeFormat;
  QString LongTimeFormat;
  QString TimeAMString;
  QString TimePMString;
  QString CurrencyString;
  int CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  int NegCurrFormat = 0;
  int CurrencyDecimals = 2;
  int TwoDigitYearCenturyWindow = 50;
  QString ShortMonthNames[12];
  QString LongMonthNames[12];
  QString ShortDayNames[7]; // Sunday first
  QString LongDayNames[7];

  static TFormatSettings Polish();
  static TFormatSettings English(); // "." decimal separator, US names
};

// The current settings.
const TFormatSettings &FormatSettings();
// Replaces the current settings and tells every listener.
void SetFormatSettings(const TFormatSettings &Settings);
// Registers a listener called after every SetFormatSettings; returns its id.
int AddFormatSettingsListener(std::function<void()> Listener);
void RemoveFormatSettingsListener(int Id);

// Sets the settings for a scope and restores the previous ones at its end.
class TFormatSettingsScope {
public:
  explicit TFormatSettingsScope(const TFormatSettings &Settings);
  ~TFormatSettingsScope();
  TFormatSettingsScope(const TFormatSettingsScope &) = delete;
  TFormatSettingsScope &operator=(const TFormatSettingsScope &) = delete;

private:
  TFormatSettings FSaved;
};
