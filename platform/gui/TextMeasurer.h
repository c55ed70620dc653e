#pragma once
// The one place text is measured: canvases, layout code and writers that need text
// extents (column widths, wrapped lines) ask TextMeasurer(). The default measures with
// Qt's font metrics; tests install a fixed-width measurer so geometry comes out in
// round numbers on any machine.

#include <QString>
#include <memory>

class TFont;

// A font's metrics in pixels, as layout code of the platform's grids reads them.
struct TTextMetric {
  int Height = 0;          // a line: ascent + descent (TextHeight)
  int InternalLeading = 0; // the part of Height above the characters' em (accents)
  int ExternalLeading = 0; // the space the font asks for between lines
  int AveCharWidth = 0;    // width of an average lower-case character
  int Overhang = 0;        // extra width of synthesized styles: none here, always 0
};

class TTextMeasurer {
public:
  virtual ~TTextMeasurer();
  // Advance width of Text in pixels.
  virtual int TextWidth(const TFont &Font, const QString &Text) = 0;
  // Height of a line (ascent + descent) in pixels.
  virtual int TextHeight(const TFont &Font) = 0;
  // The base: TextHeight, no leadings, the width of "x".
  virtual TTextMetric Metrics(const TFont &Font);
};

// Every character is CharWidth pixels wide and every line LineHeight pixels high,
// whatever the font.
class TFixedWidthMeasurer : public TTextMeasurer {
public:
  TFixedWidthMeasurer(int CharWidth, int LineHeight) : FCharWidth(CharWidth), FLineHeight(LineHeight) {}
  int TextWidth(const TFont &, const QString &Text) override { return FCharWidth * int(Text.size()); }
  int TextHeight(const TFont &) override { return FLineHeight; }
  // No leadings; the average character is as wide as every other.
  TTextMetric Metrics(const TFont &) override { return {FLineHeight, 0, 0, FCharWidth, 0}; }

private:
  int FCharWidth;
  int FLineHeight;
};

// The measurer in use.
TTextMeasurer &TextMeasurer();
// Installs Measurer (nullptr: the default) and returns the previous one.
std::unique_ptr<TTextMeasurer> SetTextMeasurer(std::unique_ptr<TTextMeasurer> Measurer);

// Installs a measurer for the lifetime of the scope.
class TTextMeasurerScope {
public:
  explicit TTextMeasurerScope(std::unique_ptr<TTextMeasurer> Measurer)
      : FPrevious(SetTextMeasurer(std::move(Measurer))) {}
  ~TTextMeasurerScope() { SetTextMeasurer(std::move(FPrevious)); }
  TTextMeasurerScope(const TTextMeasurerScope &) = delete;
  TTextMeasurerScope &operator=(const TTextMeasurerScope &) = delete;

private:
  std::unique_ptr<TTextMeasurer> FPrevious;
};
