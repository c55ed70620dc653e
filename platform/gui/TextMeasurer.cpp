#include "platform/gui/TextMeasurer.h"

#include "platform/gui/Font.h"

#include <QFontMetrics>
#include <optional>

TTextMeasurer::~TTextMeasurer() = default;

namespace {

// Qt's metrics of the last font asked about: painting asks about one font many times in a row.
class TQtTextMeasurer final : public TTextMeasurer {
public:
  int TextWidth(const TFont &Font, const QString &Text) override { return Metrics(Font).horizontalAdvance(Text); }
  int TextHeight(const TFont &Font) override { return Metrics(Font).height(); }

private:
  const QFontMetrics &Metrics(const TFont &Font) {
    if (!FMetrics || FFont != &Font || FGeneration != Font.Generation()) {
      FMetrics.emplace(Font.Handle());
      FFont = &Font;
      FGeneration = Font.Generation();
    }
    return *FMetrics;
  }

  std::optional<QFontMetrics> FMetrics;
  const TFont *FFont = nullptr;
  quint64 FGeneration = 0;
};

std::unique_ptr<TTextMeasurer> &Installed() {
  static std::unique_ptr<TTextMeasurer> Measurer = std::make_unique<TQtTextMeasurer>();
  return Measurer;
}

} // namespace

TTextMeasurer &TextMeasurer() { return *Installed(); }

std::unique_ptr<TTextMeasurer> SetTextMeasurer(std::unique_ptr<TTextMeasurer> Measurer) {
  std::unique_ptr<TTextMeasurer> Previous = std::move(Installed());
  Installed() = Measurer ? std::move(Measurer) : std::make_unique<TQtTextMeasurer>();
  return Previous;
}
