/*
 * Writes date-time values as text under a format string and reads them back from text.
 * TDateTimeFormatter decodes the value once, then walks the format token by token and calls itself
 * for the formats named in the settings. TDateTimeScanner moves one position forward through the
 * text, taking separators, field order and am/pm markers from the settings; the public functions
 * also demand that the text is used up. Both classes keep references to the settings, which must
 * outlive them.
 */
#include "platform/rtl/DateTimeFormat.h"

#include "platform/rtl/Exception.h"

namespace {

// ---- formatting ---------------------------------------------------------------

class TDateTimeFormatter {
public:
  TDateTimeFormatter(TDateTime Value, const TFormatSettings &Settings) : FValue(Value), FSettings(Settings) {
    DecodeDateTime(Value, FYear, FMonth, FDay, FHour, FMin, FSec, FMSec);
  }

  QString Run(const QString &Format) {
    Append(Format.isEmpty() ? QStringLiteral("c") : Format);
    return FOut;
  }

private:
  // Digits is a minimum width: 5 with Digits 2 gives "05", while 12 with Digits 1 stays "12".
  void AppendNumber(int Number, int Digits) { FOut += QStringLiteral("%1").arg(Number, Digits, 10, QLatin1Char('0')); }

  static bool StartsWithCI(const QString &F, qsizetype P, QLatin1StringView What) {
    // Near the end of F the view is shorter than What and compares unequal, so callers need no
    // length check.
    return QStringView(F).mid(P, What.size()).compare(What, Qt::CaseInsensitive) == 0;
  }

  // Whether an am/pm marker outside quotes follows before the next hour token.
  bool AmPmFollows(const QString &F, qsizetype P) const {
    bool InQuotes = false;
    for (; P < F.size(); ++P) {
      const QChar C = F[P];
      // The first unquoted "a" settles the answer, whether or not it begins a marker.
      if ((C == u'a' || C == u'A') && !InQuotes)
        return StartsWithCI(F, P, QLatin1StringView("am/pm")) || StartsWithCI(F, P, QLatin1StringView("a/p")) ||
               StartsWithCI(F, P, QLatin1StringView("ampm"));
      if (C == u'h' || C == u'H')
        return false;
      if (C == u'\'' || C == u'"')
        InQuotes = !InQuotes;
    }
    return false;
  }

  void Append(const QString &F) {
    // Run's own call and one nested call get through. A ShortDateFormat that itself contains
    // "ddddd" therefore adds nothing for that token instead of recursing without end.
    if (FLevel >= 2) // short/long formats nested in short/long formats stop here
      return;
    ++FLevel;
    qsizetype P = 0;
    while (P < F.size()) {
      const QChar Starter = F[P++];
      const qsizetype CountStart = P;
      // Moves P past the run of the same character and returns its length, including the starter.
      // The comparison is case-sensitive, so "dD" is two tokens of one letter. Each case that
      // takes a run must call it, or the repeats would be read as new tokens.
      auto GetCount = [&] {
        while (P < F.size() && F[P] == Starter)
          ++P;
        return int(P - CountStart) + 1;
      };
      char16_t Token = Starter.unicode();
      // Tokens match in either case, while Starter keeps the original character for literal
      // output.
      if (Token >= u'a' && Token <= u'z')
        Token = char16_t(Token - 32);
      if (Token >= u'A' && Token <= u'Z') {
        // An "m" whose previous letter token was an hour means minutes. In "hh:mm dd.mm" the first
        // "mm" is turned into minutes and the second, coming after "d", stays the month.
        // Separators do not change FLastToken, and as a member it carries over into nested
        // formats.
        if (Token == u'M' && FLastToken == u'H')
          Token = u'N';
        FLastToken = Token;
      }
      switch (Token) {
      case u'Y': {
        const int Count = GetCount();
        if (Count <= 2)
          AppendNumber(FYear % 100, 2);
        else
          AppendNumber(FYear, 4);
        break;
      }
      case u'M': {
        const int Count = GetCount();
        if (Count <= 2)
          AppendNumber(FMonth, Count);
        else if (FMonth >= 1)
          FOut += Count == 3 ? FSettings.ShortMonthNames[FMonth - 1] : FSettings.LongMonthNames[FMonth - 1];
        break;
      }
      case u'D': {
        const int Count = GetCount();
        if (Count <= 2)
          AppendNumber(FDay, Count);
        else if (Count == 3)
          FOut += FSettings.ShortDayNames[DayOfWeek(FValue) - 1];
        else if (Count == 4)
          FOut += FSettings.LongDayNames[DayOfWeek(FValue) - 1];
        else if (Count == 5)
          Append(FSettings.ShortDateFormat);
        else
          Append(FSettings.LongDateFormat);
        break;
      }
      case u'H': {
        const int Count = GetCount();
        // The marker usually comes after the hour, so it has to be looked for before the hour is
        // written. With "h:nn am/pm", 13:05 becomes "1:05 pm".
        if (AmPmFollows(F, P))
          FUse12Hour = true;
        int H = FHour;
        if (FUse12Hour)
          H = H == 0 ? 12 : (H > 12 ? H - 12 : H);
        AppendNumber(H, std::min(Count, 2));
        break;
      }
      case u'N':
        AppendNumber(FMin, std::min(GetCount(), 2));
        break;
      case u'S':
        AppendNumber(FSec, std::min(GetCount(), 2));
        break;
      case u'Z':
        AppendNumber(FMSec, std::min(GetCount(), 3));
        break;
      case u'T':
        Append(GetCount() == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat);
        break;
      case u'A': {
        // P has already moved past the "a", so the marker starts one position back.
        const qsizetype At = P - 1;
        if (StartsWithCI(F, At, QLatin1StringView("am/pm"))) {
          // The text is copied from the format itself and keeps its case: "AM/PM" gives "PM" and
          // "am/pm" gives "pm" in the afternoon.
          FOut += F.mid(FHour >= 12 ? At + 3 : At, 2);
          P = At + 5;
          FUse12Hour = true;
        } else if (StartsWithCI(F, At, QLatin1StringView("a/p"))) {
          FOut += F.mid(FHour >= 12 ? At + 2 : At, 1);
          P = At + 3;
          FUse12Hour = true;
        } else if (StartsWithCI(F, At, QLatin1StringView("ampm"))) {
          // This form takes its text from the settings, not from the format.
          FOut += FHour < 12 ? FSettings.TimeAMString : FSettings.TimePMString;
          P = At + 4;
          FUse12Hour = true;
        } else {
          FOut += Starter;
        }
        break;
      }
      case u'C':
        // The count is not needed, but the call swallows repeats, so "cc" prints the value once.
        GetCount();
        Append(FSettings.ShortDateFormat);
        // At midnight only the date is written; milliseconds alone do not bring the time back.
        if (FHour != 0 || FMin != 0 || FSec != 0) {
          FOut += QLatin1Char(' ');
          Append(FSettings.LongTimeFormat);
        }
        break;
      case u'/':
        if (!FSettings.DateSeparator.isNull())
          FOut += FSettings.DateSeparator;
        break;
      case u':':
        if (!FSettings.TimeSeparator.isNull())
          FOut += FSettings.TimeSeparator;
        break;
      case u'\'':
      case u'"': {
        const qsizetype Start = P;
        // Only the quote character that opened the text closes it, so the other kind can stand
        // inside. Without a closing quote the rest of the format is literal.
        while (P < F.size() && F[P] != Starter)
          ++P;
        FOut += QStringView(F).mid(Start, P - Start);
        if (P < F.size())
          ++P;
        break;
      }
      default:
        FOut += Starter;
      }
    }
    --FLevel;
  }

  TDateTime FValue;
  const TFormatSettings &FSettings;
  int FYear, FMonth, FDay, FHour, FMin, FSec, FMSec;
  QString FOut;
  char16_t FLastToken = u' ';
  bool FUse12Hour = false;
  int FLevel = 0;
};

// ---- parsing ------------------------------------------------------------------

enum class TDateOrder { MDY, DMY, YMD };

// The first y, m or d of the format, in either case, decides the order: "dd.mm.yyyy" gives DMY. A
// format with none of them counts as MDY.
TDateOrder GetDateOrder(const QString &Format) {
  for (QChar C : Format) {
    switch (C.toUpper().unicode()) {
    case u'Y':
      return TDateOrder::YMD;
    case u'M':
      return TDateOrder::MDY;
    case u'D':
      return TDateOrder::DMY;
    default:
      break;
    }
  }
  return TDateOrder::MDY;
}

class TDateTimeScanner {
public:
  TDateTimeScanner(const QString &Text, const TFormatSettings &Settings) : FText(Text), FSettings(Settings) {}

  bool AtEnd() const { return FPos >= FText.size(); }

  bool ScanDate(TDateTime &Value) {
    int N1, N2, N3, L1, L2, L3;
    if (!ScanNumber(N1, L1) || !ScanChar(FSettings.DateSeparator) || !ScanNumber(N2, L2))
      return false;
    int Y, M, D;
    const TDateOrder Order = GetDateOrder(FSettings.ShortDateFormat);
    // The third number is optional, but once a second separator has been read it must follow.
    if (ScanChar(FSettings.DateSeparator)) {
      if (!ScanNumber(N3, L3))
        return false;
      int YearLen;
      switch (Order) {
      case TDateOrder::MDY:
        Y = N3, YearLen = L3, M = N1, D = N2;
        break;
      case TDateOrder::DMY:
        Y = N3, YearLen = L3, M = N2, D = N1;
        break;
      default:
        Y = N1, YearLen = L1, M = N2, D = N3;
      }
      // The number of digits typed decides, not the value: "24" is moved into a century, while
      // "0024" stays year 24.
      if (YearLen <= 2) {
        const int Window = FSettings.TwoDigitYearCenturyWindow;
        const int CenturyBase = CurrentYear() - Window;
        // With 2024 as the current year and a window of 50, CenturyBase is 1974: 80 becomes 1980,
        // and 30 becomes 1930 and then 2030. With a window of 0 the year stays in the current
        // century.
        Y += CenturyBase / 100 * 100;
        if (Window > 0 && Y < CenturyBase)
          Y += 100;
      }
    } else {
      Y = CurrentYear();
      // Without a year, YMD order reads the two numbers as month and day, just like MDY.
      if (Order == TDateOrder::DMY)
        D = N1, M = N2;
      else
        M = N1, D = N2;
    }
    // One separator may trail a full date, as in "1.2.2024." where the separator is a dot. "1.2."
    // has already failed, as its second separator calls for a year.
    ScanChar(FSettings.DateSeparator);
    ScanBlanks();
    return TryEncodeDate(Y, M, D, Value);
  }

  bool ScanTime(TDateTime &Value) {
    // The marker may stand before or after the time. The second attempt below runs only when none
    // came first, so in "AM 5 PM" the "PM" is left over and the caller refuses the text.
    int BaseHour = ScanAmPm();
    if (BaseHour >= 0)
      ScanBlanks();
    int Hour, Min = 0, Sec = 0, MSec = 0, Len;
    if (!ScanNumber(Hour, Len))
      return false;
    // Minutes and seconds are optional: "14" alone reads as 14:00.
    if (ScanChar(FSettings.TimeSeparator)) {
      if (!ScanNumber(Min, Len))
        return false;
      if (ScanChar(FSettings.TimeSeparator)) {
        if (!ScanNumber(Sec, Len))
          return false;
        if (ScanChar(FSettings.DecimalSeparator) && !ScanFraction(MSec))
          return false;
      }
    }
    if (BaseHour < 0)
      BaseHour = ScanAmPm();
    if (BaseHour >= 0) {
      // A marker requires an hour from 1 to 12, so "13 PM" fails. 12 AM becomes 0, 12 PM becomes
      // 12 and 1 PM becomes 13.
      if (Hour == 0 || Hour > 12)
        return false;
      Hour = (Hour == 12 ? 0 : Hour) + BaseHour;
    }
    ScanBlanks();
    return TryEncodeTime(Hour, Min, Sec, MSec, Value);
  }

private:
  void ScanBlanks() {
    while (FPos < FText.size() && FText[FPos] == u' ')
      ++FPos;
  }

  bool ScanChar(QChar C) {
    // Blanks stay skipped even when C does not follow.
    ScanBlanks();
    if (FPos < FText.size() && FText[FPos] == C) {
      ++FPos;
      return true;
    }
    return false;
  }

  // Up to four digits (the reader stops once the number reaches 1000).
  bool ScanNumber(int &Number, int &Length) {
    ScanBlanks();
    qsizetype I = FPos;
    int N = 0;
    // Leading zeros do not bring the stop nearer: "00012" is read whole with Length 5, while
    // "20240115" stops after 2024.
    while (I < FText.size() && FText[I] >= u'0' && FText[I] <= u'9' && N < 1000) {
      N = N * 10 + (FText[I].unicode() - u'0');
      ++I;
    }
    if (I == FPos)
      return false;
    Length = int(I - FPos);
    FPos = I;
    Number = N;
    return true;
  }

  // Fraction of a second: ".5" is 500 ms; digits past the millisecond are dropped.
  bool ScanFraction(int &MSec) {
    // Blanks are not skipped here, so the digits must follow the decimal separator directly.
    qsizetype I = FPos;
    int Scale = 100;
    MSec = 0;
    while (I < FText.size() && FText[I] >= u'0' && FText[I] <= u'9') {
      MSec += (FText[I].unicode() - u'0') * Scale;
      // Scale runs 100, 10, 1 and then 0: ".1239" adds 100, 20, 3 and nothing, giving 123.
      Scale /= 10;
      ++I;
    }
    if (I == FPos)
      return false;
    FPos = I;
    return true;
  }

  bool ScanString(const QString &Symbol) {
    // An empty marker would match at every position, so it counts as absent.
    if (Symbol.isEmpty())
      return false;
    ScanBlanks();
    if (QStringView(FText).mid(FPos, Symbol.size()).compare(Symbol, Qt::CaseInsensitive) == 0) {
      FPos += Symbol.size();
      return true;
    }
    return false;
  }

  // 0 for an AM marker, 12 for PM, -1 for none.
  int ScanAmPm() {
    // The English markers are accepted besides those of the settings.
    if (ScanString(FSettings.TimeAMString) || ScanString(QStringLiteral("AM")))
      return 0;
    if (ScanString(FSettings.TimePMString) || ScanString(QStringLiteral("PM")))
      return 12;
    return -1;
  }

  const QString &FText;
  const TFormatSettings &FSettings;
  qsizetype FPos = 0;
};

[[noreturn]] void RaiseInvalid(const char *What, const QString &Text) {
  throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(Text, QLatin1StringView(What)));
}

} // namespace

QString FormatDateTime(const QString &Format, TDateTime Value, const TFormatSettings &Settings) {
  return TDateTimeFormatter(Value, Settings).Run(Format);
}

QString DateTimeToStr(TDateTime Value, const TFormatSettings &Settings) {
  return FormatDateTime(QString(), Value, Settings);
}

QString DateToStr(TDateTime Value, const TFormatSettings &Settings) {
  return FormatDateTime(Settings.ShortDateFormat, Value, Settings);
}

QString TimeToStr(TDateTime Value, const TFormatSettings &Settings) {
  return FormatDateTime(Settings.LongTimeFormat, Value, Settings);
}

bool TryStrToDate(const QString &Text, TDateTime &Value, const TFormatSettings &Settings) {
  TDateTimeScanner S(Text, Settings);
  // Value may already be written when trailing text makes the result false, so callers must go by
  // the return value.
  return S.ScanDate(Value) && S.AtEnd();
}

bool TryStrToTime(const QString &Text, TDateTime &Value, const TFormatSettings &Settings) {
  TDateTimeScanner S(Text, Settings);
  return S.ScanTime(Value) && S.AtEnd();
}

bool TryStrToDateTime(const QString &Text, TDateTime &Value, const TFormatSettings &Settings) {
  TDateTimeScanner S(Text, Settings);
  TDateTime D, T = 0;
  // The time is optional after the date. T then stays 0, which means midnight.
  if (S.ScanDate(D) && (S.AtEnd() || (S.ScanTime(T) && S.AtEnd()))) {
    Value = ComposeDateTime(D, T);
    return true;
  }
  // Text that is no date is scanned again from its start as a time alone; the result is a bare
  // fraction, which lies on day 0, 1899-12-30.
  return TryStrToTime(Text, Value, Settings);
}

TDateTime StrToDate(const QString &Text, const TFormatSettings &Settings) {
  TDateTime V;
  if (!TryStrToDate(Text, V, Settings))
    RaiseInvalid("date", Text);
  return V;
}

TDateTime StrToTime(const QString &Text, const TFormatSettings &Settings) {
  TDateTime V;
  if (!TryStrToTime(Text, V, Settings))
    RaiseInvalid("time", Text);
  return V;
}

TDateTime StrToDateTime(const QString &Text, const TFormatSettings &Settings) {
  TDateTime V;
  // V has no initial value and is returned only after a successful scan; RaiseInvalid does not
  // come back.
  if (!TryStrToDateTime(Text, V, Settings))
    RaiseInvalid("date and time", Text);
  return V;
}
