// Random masks, formats and values: nothing may crash, overrun or hang, and the
// texts that are numbers must read back as the values they show.

#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatFloat.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Mixes three sources: a quarter of the draws are edge values, a quarter are raw bit patterns, and
// the other half are ordinary numbers of magnitude up to about 1e31.
double RandomValue(std::mt19937_64 &Rng) {
  static const double Special[] = {0.0,
                                   -0.0,
                                   0.5,
                                   -0.5,
                                   999.5,
                                   1e18,
                                   -1e18,
                                   1e308,
                                   -1e-308,
                                   5e-324,
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity()};
  switch (Rng() % 4) {
  case 0:
    return Special[Rng() % std::size(Special)];
  case 1: {
    // any bit pattern
    const uint64_t Bits = Rng();
    double V;
    // memcpy reinterprets the bits without breaking the aliasing rules. An exponent field of all
    // ones yields NaN or an infinity, so callers must cope with both.
    std::memcpy(&V, &Bits, sizeof V);
    return V;
  }
  default: {
    std::uniform_real_distribution<double> Mantissa(-10, 10);
    std::uniform_int_distribution<int> Exp(-30, 30);
    return Mantissa(Rng) * std::pow(10.0, Exp(Rng));
  }
  }
}

// Picks each character with equal chance per position in Alphabet, so repeating a character there
// makes it more frequent.
QString RandomText(std::mt19937_64 &Rng, const char16_t *Alphabet, int MaxLen) {
  // The + 1 makes MaxLen itself reachable; 0 is possible too, so empty masks and formats are
  // covered.
  const int Len = int(Rng() % (MaxLen + 1));
  const size_t N = std::char_traits<char16_t>::length(Alphabet);
  QString S;
  for (int I = 0; I < Len; ++I)
    S += QChar(Alphabet[Rng() % N]);
  return S;
}

} // namespace

TEST(FormatRobustness, RandomMasksNeverFail) {
  // The fixed seed makes a failing run repeatable with the same build.
  std::mt19937_64 Rng(20240611);
  const TFormatSettings Settings[] = {TFormatSettings::Polish(), TFormatSettings::English()};
  for (int I = 0; I < 30000; ++I) {
    // Quotes come singly, so many masks leave a quoted part open; the last character is a letter
    // outside ASCII.
    const QString Mask = RandomText(Rng, u"00##..,,;;E+-e\"'%ab 0#\u0105", 24);
    const double V = RandomValue(Rng);
    // Odd and even rounds alternate the locale, so both separators meet random masks.
    const QString Out = FormatFloat(Mask, V, Settings[I % 2]);
    const QString Curr = FormatCurr(Mask, V, Settings[I % 2]);
    // The output never grows beyond the mask plus the number's own digits.
    ASSERT_LT(Out.size(), Mask.size() + 420) << Mask.toStdString();
    ASSERT_LT(Curr.size(), Mask.size() + 420) << Mask.toStdString();
  }
}

TEST(FormatRobustness, RandomFormatsEitherFormatOrRaiseConvertError) {
  std::mt19937_64 Rng(7);
  const QString Text = QStringLiteral("tekst");
  int Formatted = 0;
  for (int I = 0; I < 30000; ++I) {
    // The tripled % raises the share of texts that contain specifiers, while the digits and the
    // characters : - . * build random indexes, widths and precisions.
    const QString Fmt = RandomText(Rng, u"%%%0123456789:-.*dusxefgnmpDS ab", 16);
    std::vector<TFormatArg> Args;
    const int Count = int(Rng() % 5);
    for (int A = 0; A < Count; ++A) {
      switch (Rng() % 5) {
      case 0:
        // Values from -20 to 20 also serve as star widths and precisions, including negative ones.
        Args.emplace_back(int(Rng() % 41) - 20);
        break;
      case 1:
        Args.emplace_back(int64_t(Rng()));
        break;
      case 2:
        Args.emplace_back(RandomValue(Rng));
        break;
      case 3:
        Args.emplace_back(Text);
        break;
      default:
        // The address differs between runs, which does no harm because the formatted text is not
        // compared.
        Args.emplace_back(static_cast<const void *>(&Text));
      }
    }
    // Only EConvertError is an accepted outcome; any other exception leaves the test body and
    // fails the test.
    try {
      Format(Fmt, Args, TFormatSettings::Polish());
      ++Formatted;
    } catch (const EConvertError &) {
    }
  }
  EXPECT_GT(Formatted, 1000); // the generator also reaches the working paths
}

TEST(FormatRobustness, NumberTextsReadBack) {
  std::mt19937_64 Rng(99);
  // Writing and reading both use the current settings, so the comma that is written is also the
  // one expected back.
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  std::uniform_real_distribution<double> Mantissa(-1, 1);
  std::uniform_int_distribution<int> Exp(-12, 12);
  for (int I = 0; I < 20000; ++I) {
    const double V = Mantissa(Rng) * std::pow(10.0, Exp(Rng));
    SCOPED_TRACE(V);
    // General format: 15 significant digits survive.
    const double Back = StrToFloat(FloatToStr(V));
    ASSERT_LE(std::fabs(Back - V), std::fabs(V) * 1e-14);
    // A fixed mask is off by at most half its last digit.
    const double Fixed = StrToFloat(FormatFloat(QStringLiteral("0.000000"), V));
    // Half of the sixth decimal is 5e-7. The second term covers the limited digits of large
    // values: near 1e12 it allows 0.01, far more than the mask's own rounding.
    ASSERT_LE(std::fabs(Fixed - V), 5e-7 + std::fabs(V) * 1e-14);
    // Format's fixed form and FormatFloat agree digit for digit.
    ASSERT_EQ(Format(QStringLiteral("%.4f"), {V}), FormatFloat(QStringLiteral("0.0000"), V));
    // Compared as text, because the grouped form contains no-break spaces that StrToFloat refuses.
    ASSERT_EQ(Format(QStringLiteral("%.2n"), {V}), FormatFloat(QStringLiteral("#,##0.00"), V));
  }
}
