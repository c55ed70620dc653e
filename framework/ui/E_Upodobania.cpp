#include "framework/ui/E_Upodobania.h"

#include "framework/core/JmDisplayFormat.h"
#include "platform/gui/Color.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"

#include <QStringList>

namespace {

QStringList Lines(const QString &List) {
  QString T = List;
  T.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  QStringList L = T.split(u'\n');
  if (!L.isEmpty() && L.last().isEmpty())
    L.removeLast();
  return L;
}

// Dates are kept as numbers with '.' decimals whatever the user's settings.
const TFormatSettings &DotSettings() {
  static const TFormatSettings S = TFormatSettings::English();
  return S;
}

bool ToNumber(const QString &Text, double &Value) { return TryStrToFloat(Text.trimmed(), Value, DotSettings()); }

} // namespace

QString PreferenceDisplayText(int Type, const Variant &Value, const QString &ValueList) {
  const auto Kind = TPreferenceType(Type);
  if (Kind == TPreferenceType::LongText)
    return QStringLiteral("<Text>");
  if (Kind == TPreferenceType::Binary)
    return QStringLiteral("<Binarne>");
  if (VarIsNull(Value) || VarIsEmpty(Value))
    return QStringLiteral("(Pusty)");
  const QString Text = VarToStr(Value);
  switch (Kind) {
  case TPreferenceType::Choice: {
    const QStringList L = Lines(ValueList);
    bool Ok = false;
    const int Index = Text.trimmed().toInt(&Ok);
    return Ok && Index >= 0 && Index < L.size() ? L[Index] : Text;
  }
  case TPreferenceType::Date:
  case TPreferenceType::DateText: {
    double Date = 0;
    return ToNumber(Text, Date) ? FormatDateWithMonthName(QStringLiteral("ddd d mmmmm yyyy"), Date) : Text;
  }
  case TPreferenceType::YesNo: {
    double N = 0;
    return ToNumber(Text, N) && N != 0 ? QStringLiteral("Tak") : QStringLiteral("Nie");
  }
  case TPreferenceType::Colour: {
    bool Ok = false;
    const qlonglong N = Text.trimmed().toLongLong(&Ok);
    if (!Ok || N < INT32_MIN || N > UINT32_MAX)
      return QStringLiteral("(nie znany)");
    if (N == -1)
      return QStringLiteral("nieokreślony");
    QString Ident;
    if (ColorToIdent(TColor(N), Ident))
      return Ident.mid(2);
    // The defined colour's text as it always was: its first two characters dropped.
    return QStringLiteral("  Kolor zdefin.:$%1").arg(QStringLiteral("%1").arg(uint32_t(N), 8, 16, QLatin1Char('0')).toUpper()).mid(2);
  }
  case TPreferenceType::Object: return QStringLiteral("<Obiekt>");
  case TPreferenceType::Font: return QStringLiteral("<Czcionka>");
  case TPreferenceType::Graphic: return QStringLiteral("<Grafika>");
  case TPreferenceType::Icon: return QStringLiteral("<Ikona>");
  case TPreferenceType::Bitmap: return QStringLiteral("<Bitmapa>");
  case TPreferenceType::Metafile: return QStringLiteral("<Metaplik>");
  default: return Text;
  }
}

QString PreferenceInputValue(int Type, const QString &Typed, const QString &ValueList) {
  switch (TPreferenceType(Type)) {
  case TPreferenceType::Choice: {
    const int Index = int(Lines(ValueList).indexOf(Typed));
    return Index >= 0 ? QString::number(Index) : Typed;
  }
  case TPreferenceType::YesNo:
    return Typed.contains(QStringLiteral("TAK"), Qt::CaseInsensitive) ? QStringLiteral("1") : QStringLiteral("0");
  case TPreferenceType::Date:
  case TPreferenceType::DateText: {
    TDateTime Date = 0;
    return TryStrToDate(Typed.trimmed(), Date) ? FloatToStr(Date, DotSettings()) : Typed;
  }
  default: return Typed;
  }
}
