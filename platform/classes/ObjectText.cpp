/*
 * Builds the value nodes of an object tree and turns a whole tree into indented text. ToText hands
 * the tree to a converter that walks it depth first: header, properties, children, then "end", all
 * appended to one string. An included flag and a suppression count, both fed by the filter, decide
 * whether output is on, while one level counter drives the indentation of objects, lists and
 * collections. Numbers with a fraction are formatted with fixed dot settings, so the user's locale
 * does not matter.
 */
#include "platform/classes/ObjectText.h"

#include "platform/classes/Filer.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"

#include <charconv>
#include <cmath>

namespace ObjectText {

TValue TValue::Integer(int64_t V) {
  TValue R;
  R.Kind = TValueKind::Integer;
  R.Int = V;
  return R;
}

// Kind must be one that keeps its number in Float (Extended, Single or Date): Int and Float share
// storage, so Kind alone tells which of them may be read.
TValue TValue::FloatOf(TValueKind Kind, double V) {
  TValue R;
  R.Kind = Kind;
  R.Float = V;
  return R;
}

// Takes the amount already multiplied by 10000: 1.5 is passed as 15000, and no rounding takes
// place here.
TValue TValue::CurrencyScaled(int64_t Scaled) {
  TValue R;
  R.Kind = TValueKind::Currency;
  R.Int = Scaled;
  return R;
}

TValue TValue::StringOf(QString S) {
  TValue R;
  R.Kind = TValueKind::String;
  R.Text = std::move(S);
  return R;
}

TValue TValue::IdentOf(QString S) {
  TValue R;
  R.Kind = TValueKind::Ident;
  R.Text = std::move(S);
  return R;
}

TValue TValue::Of(TValueKind Kind) {
  TValue R;
  R.Kind = Kind;
  return R;
}

namespace {

const TFormatSettings &DotSettings() {
  static const TFormatSettings Settings = TFormatSettings::English();
  return Settings;
}

constexpr int LineLength = 64;
constexpr int BytesPerLine = 32;

// The quote is left out, so it is written as #39 and a quoted run needs no doubled quotes.
bool IsRunChar(char16_t C) { return C >= 32 && C <= 127 && C != u'\''; }

void AppendIndent(QString &Out, int Level) {
  for (int I = 0; I < Level; ++I)
    Out += QLatin1String("  ");
}

void NewLine(QString &Out, int Level) {
  Out += QLatin1String("\r\n");
  AppendIndent(Out, Level);
}

// K is the index where the current output line began, and I - K counts source characters, not
// written ones: #243 counts as one. A string of 70 plain letters starts on a new line, gives a run
// of 64, then " +", then a run of 6 on the next line. With exactly 64 letters the text stays on
// the property's line and no " +" follows, as nothing is left to join.
void AppendString(QString &Out, const QString &S, int Level) {
  const qsizetype L = S.size();
  if (L == 0) {
    Out += QLatin1String("''");
    return;
  }
  const int Inner = Level + 1;
  if (L > LineLength)
    NewLine(Out, Inner);
  const char16_t *P = reinterpret_cast<const char16_t *>(S.constData());
  qsizetype I = 0, K = 0;
  while (I < L) {
    bool LineBreak = false;
    if (IsRunChar(P[I])) {
      const qsizetype J = I;
      do
        ++I;
      while (I < L && IsRunChar(P[I]) && I - K < LineLength);
      LineBreak = I - K >= LineLength;
      Out += QLatin1Char('\'');
      Out += QStringView(P + J, I - J);
      Out += QLatin1Char('\'');
    } else {
      Out += QLatin1Char('#');
      Out += QString::number(unsigned(P[I]));
      ++I;
      LineBreak = I - K >= LineLength;
    }
    if (LineBreak && I < L) {
      Out += QLatin1String(" +");
      NewLine(Out, Inner);
      K = I;
    }
  }
}

void AppendBinary(QString &Out, const QByteArray &Bytes, int Level) {
  static const char Hex[] = "0123456789ABCDEF";
  Out += QLatin1Char('{');
  // 31 bytes stay on the property's line; 32 already move to an indented line of their own, and 33
  // need two lines.
  const bool MultiLine = Bytes.size() >= BytesPerLine;
  for (qsizetype At = 0; At < Bytes.size(); At += BytesPerLine) {
    if (MultiLine)
      NewLine(Out, Level + 1);
    const qsizetype End = std::min(At + BytesPerLine, Bytes.size());
    for (qsizetype I = At; I < End; ++I) {
      const uint8_t B = uint8_t(Bytes[I]);
      Out += QLatin1Char(Hex[B >> 4]);
      Out += QLatin1Char(Hex[B & 15]);
    }
  }
  Out += QLatin1Char('}');
}

// The Part of the writer that follows the filter: objects and properties are
// written only while output is enabled.
class TConverter {
public:
  TConverter(QString &Out, const TFilter &Filter) : FOut(Out), FFilter(Filter) {}

  void ConvertObject(const TNode &Node) {
    bool Included = true;
    // FRootName serves to tell the first object from later ones, so an unnamed root stores a
    // blank: left empty, its first child would be taken for the root and escape the filter.
    if (FRootName.isEmpty())
      FRootName = Node.Name.isEmpty() ? QStringLiteral(" ") : Node.Name;
    else if (FFilter.Object)
      Included = FFilter.Object(Node.Name);
    FIncluded = Included;
    if (Enabled())
      WriteHeader(Node);
    if (Enabled())
      ++FLevel;
    for (const TProperty &P : Node.Properties)
      ConvertProperty(P);
    for (const TNode &Child : Node.Children)
      ConvertObject(Child);
    // The calls for the children overwrote FIncluded. Without this object's own answer put back,
    // its "end" could be lost, or an excluded object could write one and lower a level it had not
    // raised.
    FIncluded = Included;
    if (Enabled()) {
      --FLevel;
      AppendIndent(FOut, FLevel);
      FOut += QLatin1String("end\r\n");
    }
  }

private:
  bool Enabled() const { return FIncluded && FSuppressed == 0; }

  void WriteHeader(const TNode &Node) {
    AppendIndent(FOut, FLevel);
    if (Node.Flags & ffInherited)
      FOut += QLatin1String("inherited ");
    else if (Node.Flags & ffInline)
      FOut += QLatin1String("inline ");
    else
      FOut += QLatin1String("object ");
    if (!Node.Name.isEmpty()) {
      FOut += Node.Name;
      FOut += QLatin1String(": ");
    }
    FOut += Node.ClassName;
    if (Node.Flags & ffChildPos) {
      FOut += QLatin1String(" [");
      FOut += QString::number(Node.Position);
      FOut += QLatin1Char(']');
    }
    FOut += QLatin1String("\r\n");
  }

  // The suppression lasts for this one property. Collection items come through here too, so with
  // Width refused and Height accepted, an item still shows its Height.
  void ConvertProperty(const TProperty &P) {
    const bool Suppress = FFilter.Property && !FFilter.Property(P.Name);
    if (Suppress)
      ++FSuppressed;
    if (Enabled()) {
      AppendIndent(FOut, FLevel);
      FOut += P.Name;
      FOut += QLatin1String(" = ");
      ConvertValue(P.Value);
      FOut += QLatin1String("\r\n");
    }
    if (FSuppressed > 0 && Suppress)
      --FSuppressed;
  }

  // Called only while output is enabled; collection items may disable it for
  // single properties.
  void ConvertValue(const TValue &V) {
    switch (V.Kind) {
    case TValueKind::Integer: FOut += QString::number(V.Int); break;
    case TValueKind::Extended: FOut += FloatText(V.Float); break;
    case TValueKind::Single: FOut += SingleText(float(V.Float)) + QLatin1Char('s'); break;
    case TValueKind::Currency: FOut += CurrToStr(Currency::FromScaled(V.Int), DotSettings()) + QLatin1Char('c'); break;
    case TValueKind::Date: FOut += FloatText(V.Float) + QLatin1Char('d'); break;
    case TValueKind::Ident: FOut += V.Text; break;
    case TValueKind::False: FOut += QLatin1String("False"); break;
    case TValueKind::True: FOut += QLatin1String("True"); break;
    case TValueKind::Nil: FOut += QLatin1String("nil"); break;
    case TValueKind::Null: FOut += QLatin1String("Null"); break;
    case TValueKind::String: AppendString(FOut, V.Text, FLevel); break;
    case TValueKind::Set: {
      FOut += QLatin1Char('[');
      for (size_t I = 0; I < V.List.size(); ++I) {
        if (I > 0)
          FOut += QLatin1String(", ");
        FOut += V.List[I].Text;
      }
      FOut += QLatin1Char(']');
      break;
    }
    case TValueKind::List: {
      FOut += QLatin1Char('(');
      ++FLevel;
      for (const TValue &Item : V.List) {
        NewLine(FOut, FLevel);
        ConvertValue(Item);
      }
      --FLevel;
      FOut += QLatin1Char(')');
      break;
    }
    case TValueKind::Collection: {
      FOut += QLatin1Char('<');
      ++FLevel;
      for (const TItem &Item : V.Items) {
        NewLine(FOut, FLevel);
        FOut += QLatin1String("item");
        if (Item.HasIndex) {
          FOut += QLatin1String(" [");
          FOut += QString::number(Item.Index);
          FOut += QLatin1Char(']');
        }
        FOut += QLatin1String("\r\n");
        ++FLevel;
        for (const TProperty &P : Item.Properties)
          ConvertProperty(P);
        --FLevel;
        AppendIndent(FOut, FLevel);
        FOut += QLatin1String("end");
      }
      --FLevel;
      FOut += QLatin1Char('>');
      break;
    }
    case TValueKind::Binary: AppendBinary(FOut, V.Bytes, FLevel); break;
    }
  }

  QString &FOut;
  const TFilter &FFilter;
  QString FRootName;
  bool FIncluded = true;
  int FSuppressed = 0;
  int FLevel = 0;
};

} // namespace

// The words for the special values are ones the parser accepts, and 17 significant digits are
// enough to tell any two doubles apart.
QString FloatText(double Value) {
  if (std::isnan(Value))
    return QStringLiteral("NAN");
  if (std::isinf(Value))
    return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  return FloatToStrGeneral(Value, 17, DotSettings());
}

// Widening a single directly would show digits it does not carry: 0.1 would come out as
// 0.10000000149011612. So the shortest text that identifies the single is made first and read back
// as a double, which gives 0.1.
QString SingleText(float Value) {
  if (!std::isfinite(Value))
    return FloatText(Value);
  char Buffer[48];
  const auto Written = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  double Shortest = 0;
  std::from_chars(Buffer, Written.ptr, Shortest);
  return FloatText(Shortest);
}

QString ToText(const TNode &Root, const TFilter &Filter) {
  QString Out;
  TConverter(Out, Filter).ConvertObject(Root);
  return Out;
}

} // namespace ObjectText
