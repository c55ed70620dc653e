/*
 * Holds the process-wide locale settings, builds the Polish and English sets, and tells listeners
 * when the settings change. Readers get a reference to the single live object, while
 * SetFormatSettings overwrites it in place and then runs the registered callbacks.
 * TFormatSettingsScope is built on the same call, so listeners hear of both its start and its end.
 */
#include "platform/rtl/FormatSettings.h"

#include <map>

namespace {

// Built on first use, so it is ready even for code that runs during static initialisation; until
// someone sets others, the Polish settings apply.
TFormatSettings &Current() {
  static TFormatSettings S = TFormatSettings::Polish();
  return S;
}

// Keyed by id, and ids only grow, so listeners are called in the order they registered.
std::map<int, std::function<void()>> &Listeners() {
  static std::map<int, std::function<void()>> L;
  return L;
}

// Taking both arrays by reference to a fixed size makes a table of the wrong length a compile
// error.
void Fill(QString (&Dest)[12], const char16_t *const (&Src)[12]) {
  for (int I = 0; I < 12; ++I)
    Dest[I] = QString::fromUtf16(Src[I]);
}

void Fill(QString (&Dest)[7], const char16_t *const (&Src)[7]) {
  for (int I = 0; I < 7; ++I)
    Dest[I] = QString::fromUtf16(Src[I]);
}

} // namespace

TFormatSettings TFormatSettings::Polish() {
  static const char16_t *const LongMonths[12] = {u"styczeń", u"luty", u"marzec", u"kwiecień", u"maj", u"czerwiec",
                                                 u"lipiec", u"sierpień", u"wrzesień", u"październik", u"listopad",
                                                 u"grudzień"};
  static const char16_t *const ShortMonths[12] = {u"sty", u"lut", u"mar", u"kwi", u"maj", u"cze",
                                                  u"lip", u"sie", u"wrz", u"paź", u"lis", u"gru"};
  static const char16_t *const LongDays[7] = {u"niedziela", u"poniedziałek", u"wtorek", u"środa",
                                              u"czwartek", u"piątek", u"sobota"};
  static const char16_t *const ShortDays[7] = {u"N", u"Pn", u"Wt", u"Śr", u"Cz", u"Pt", u"So"};
  TFormatSettings S;
  S.DecimalSeparator = QLatin1Char(',');
  // A no-break space, so a grouped number is not split at a line end.
  S.ThousandSeparator = QChar(0x00A0);
  S.DateSeparator = QLatin1Char('-');
  S.TimeSeparator = QLatin1Char(':');
  S.ListSeparator = QLatin1Char(';');
  // In these patterns "m" is the month, so minutes are written "n".
  S.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  S.LongDateFormat = QStringLiteral("d mmmm yyyy");
  S.ShortTimeFormat = QStringLiteral("hh:nn");
  S.LongTimeFormat = QStringLiteral("hh:nn:ss");
  S.CurrencyString = QStringLiteral("zł");
  // With the patterns in Format these give "5,00 zł" and, for negatives, "-5,00 zł".
  S.CurrencyFormat = 3;
  S.NegCurrFormat = 8;
  S.CurrencyDecimals = 2;
  Fill(S.LongMonthNames, LongMonths);
  Fill(S.ShortMonthNames, ShortMonths);
  Fill(S.LongDayNames, LongDays);
  Fill(S.ShortDayNames, ShortDays);
  return S;
}

TFormatSettings TFormatSettings::English() {
  static const char16_t *const LongMonths[12] = {u"January", u"February", u"March", u"April", u"May", u"June",
                                                 u"July", u"August", u"September", u"October", u"November",
                                                 u"December"};
  static const char16_t *const ShortMonths[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                  u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  static const char16_t *const LongDays[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday",
                                              u"Thursday", u"Friday", u"Saturday"};
  static const char16_t *const ShortDays[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  TFormatSettings S;
  S.DecimalSeparator = QLatin1Char('.');
  S.ThousandSeparator = QLatin1Char(',');
  S.DateSeparator = QLatin1Char('/');
  S.TimeSeparator = QLatin1Char(':');
  S.ListSeparator = QLatin1Char(',');
  S.ShortDateFormat = QStringLiteral("m/d/yyyy");
  S.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
  S.ShortTimeFormat = QStringLiteral("h:nn AMPM");
  S.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
  S.TimeAMString = QStringLiteral("AM");
  S.TimePMString = QStringLiteral("PM");
  S.CurrencyString = QStringLiteral("$");
  // Gives "$5.00" and, for negatives, "($5.00)".
  S.CurrencyFormat = 0;
  S.NegCurrFormat = 0;
  S.CurrencyDecimals = 2;
  Fill(S.LongMonthNames, LongMonths);
  Fill(S.ShortMonthNames, ShortMonths);
  Fill(S.LongDayNames, LongDays);
  Fill(S.ShortDayNames, ShortDays);
  return S;
}

// The reference stays valid across SetFormatSettings but then shows the new values; copy the
// struct to keep the old ones.
const TFormatSettings &FormatSettings() { return Current(); }

// The assignment comes first, so a listener calling FormatSettings() already sees the new values.
void SetFormatSettings(const TFormatSettings &Settings) {
  Current() = Settings;
  for (auto &[Id, L] : Listeners())
    L();
}

// Ids start at 1 and are not reused after removal. The listener is not called on registration, so
// the caller must build its first tables itself.
int AddFormatSettingsListener(std::function<void()> Listener) {
  static int NextId = 0;
  Listeners().emplace(++NextId, std::move(Listener));
  return NextId;
}

// An unknown or already removed id is ignored.
void RemoveFormatSettingsListener(int Id) { Listeners().erase(Id); }

// FSaved is a full copy taken before the body replaces the live object. Nested scopes must end in
// reverse order, as local variables do, for the outer settings to come back.
TFormatSettingsScope::TFormatSettingsScope(const TFormatSettings &Settings) : FSaved(FormatSettings()) {
  SetFormatSettings(Settings);
}

TFormatSettingsScope::~TFormatSettingsScope() { SetFormatSettings(FSaved); }
