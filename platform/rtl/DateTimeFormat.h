#pragma once
// Date-time text: FormatDateTime's pattern language and the date/time parsers,
// both driven by the format settings (names, separators, short/long formats).
//
// Patterns (letters in any case): d dd day, ddd dddd short/long day name,
// ddddd dddddd short/long date format; m mm month (minutes when it follows an
// h/hh), mmm mmmm short/long month name; yy yyyy year; h hh hour, n nn minute,
// s ss second, z zzz millisecond; t tt short/long time format; c short date
// plus long time unless the time is midnight; am/pm a/p (copied in the
// pattern's case) and ampm (TimeAMString/TimePMString) switch h to 12 hours;
// / and : the date and time separators; "..." and '...' literal text. An empty
// pattern means "c".

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <QString>

QString FormatDateTime(const QString &Format, TDateTime Value, const TFormatSettings &Settings = FormatSettings());
// "c": short date, then the long time when the time is not midnight.
QString DateTimeToStr(TDateTime Value, const TFormatSettings &Settings = FormatSettings());
QString DateToStr(TDateTime Value, const TFormatSettings &Settings = FormatSettings());
QString TimeToStr(TDateTime Value, const TFormatSettings &Settings = FormatSettings());

// Dates are read as three numbers (or two: day and month of the current year)
// joined by DateSeparator, in the order of ShortDateFormat's first of y/m/d;
// years of one or two digits fall in the century window
// (TwoDigitYearCenturyWindow years back from the current year). Times are
// h[:n[:s[<DecimalSeparator>fraction]]] with an optional AM/PM marker before
// or after. Blanks around the parts are allowed; nothing else may follow.
// The StrTo forms raise EConvertError "'<text>' is not a valid date" (time,
// date and time).
bool TryStrToDate(const QString &Text, TDateTime &Value, const TFormatSettings &Settings = FormatSettings());
bool TryStrToTime(const QString &Text, TDateTime &Value, const TFormatSettings &Settings = FormatSettings());
// A date optionally followed by a time, or a time alone.
bool TryStrToDateTime(const QString &Text, TDateTime &Value, const TFormatSettings &Settings = FormatSettings());
TDateTime StrToDate(const QString &Text, const TFormatSettings &Settings = FormatSettings());
TDateTime StrToTime(const QString &Text, const TFormatSettings &Settings = FormatSettings());
TDateTime StrToDateTime(const QString &Text, const TFormatSettings &Settings = FormatSettings());
