// Number-to-text speed: a grid formats every visible data cell with its mask on
// each paint, so FormatFloat per value is what a repaint pays.

#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatFloat.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Scattered values from -500000 up to at most about 734525; item 1 is 7919 * 12.345 - 500000 =
// -402239.945. The count is a power of two, so the loops wrap their index with & 1023.
std::vector<double> Values() {
  std::vector<double> V;
  for (int I = 0; I < 1024; ++I)
    V.push_back((I * 7919 % 100003) * 12.345 - 500000);
  return V;
}

void BM_FormatFloatGrouped(benchmark::State &State) {
  const std::vector<double> V = Values();
  const QString Mask = QStringLiteral("#,##0.00");
  const TFormatSettings S = TFormatSettings::Polish();
  size_t I = 0;
  for (auto _ : State)
    benchmark::DoNotOptimize(FormatFloat(Mask, V[I++ & 1023], S));
  // One known value, checked outside the timed loop, covers rounding to two places, no-break
  // spaces between thousands and the decimal comma.
  if (FormatFloat(Mask, 1234567.089, S) != QStringLiteral("1\u00a0234\u00a0567,09"))
    State.SkipWithError("wrong text");
}
BENCHMARK(BM_FormatFloatGrouped);

void BM_FloatToStr(benchmark::State &State) {
  const std::vector<double> V = Values();
  const TFormatSettings S = TFormatSettings::Polish();
  size_t I = 0;
  // Dividing by 7 gives most values a long fraction, so many digits have to be produced.
  for (auto _ : State)
    benchmark::DoNotOptimize(FloatToStr(V[I++ & 1023] / 7, S));
}
BENCHMARK(BM_FloatToStr);

void BM_StrToFloat(benchmark::State &State) {
  const TFormatSettings S = TFormatSettings::Polish();
  std::vector<QString> Texts;
  // The texts are made beforehand with the same settings that parse them, so the separators agree
  // and only parsing is timed.
  for (double X : Values())
    Texts.push_back(FloatToStr(X / 7, S));
  size_t I = 0;
  for (auto _ : State)
    benchmark::DoNotOptimize(StrToFloat(Texts[I++ & 1023], S));
}
BENCHMARK(BM_StrToFloat);

void BM_FormatNumberArgument(benchmark::State &State) {
  const std::vector<double> V = Values();
  const QString Fmt = QStringLiteral("Rows read: %.0n");
  const TFormatSettings S = TFormatSettings::Polish();
  size_t I = 0;
  for (auto _ : State)
    benchmark::DoNotOptimize(Format(Fmt, {V[I++ & 1023]}, S));
}
BENCHMARK(BM_FormatNumberArgument);

} // namespace
