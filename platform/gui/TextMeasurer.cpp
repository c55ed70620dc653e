#include "platform/gui/TextMeasurer.h"

#include "platform/gui/Font.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <optional>

TTextMeasurer::~TTextMeasurer() = default;

TTextMetric TTextMeasurer::Metrics(const TFont &Font) {
  return {TextHeight(Font), 0, 0, TextWidth(Font, QStringLiteral("x")), 0};
}

namespace {

// Qt's metrics of the last font asked about: painting asks about one font many times in a row.
class TQtTextMeasurer final : public TTextMeasurer {
public:
  int TextWidth(const TFont &Font, const QString &Text) override { return QtMetrics(Font).horizontalAdvance(Text); }
  int TextHeight(const TFont &Font) override { return QtMetrics(Font).height(); }
  TTextMetric Metrics(const TFont &Font) override {
    const QFontMetrics &M = QtMetrics(Font);
    // The em is the font's pixel size; what the line holds above it is internal leading.
    const int Em = QFontInfo(Font.Handle()).pixelSize();
    return {M.height(), std::max(0, M.height() - Em), std::max(0, M.leading()), M.averageCharWidth(), 0};
  }

private:
  const QFontMetrics &QtMetrics(const TFont &Font) {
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

std::unique_ptr<TTextMeasurer> &InstalledMeasurer() {
  static std::unique_ptr<TTextMeasurer> Measurer = std::make_unique<TQtTextMeasurer>();
  return Measurer;
}

} // namespace

TTextMeasurer &TextMeasurer() { return *InstalledMeasurer(); }

std::unique_ptr<TTextMeasurer> SetTextMeasurer(std::unique_ptr<TTextMeasurer> Measurer) {
  std::unique_ptr<TTextMeasurer> Previous = std::move(InstalledMeasurer());
  InstalledMeasurer() = Measurer ? std::move(Measurer) : std::make_unique<TQtTextMeasurer>();
  return Previous;
}
