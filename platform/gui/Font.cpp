/*
 * Keeps a font's attributes and announces their changes. Setters and Assign end in Change when
 * something differs, which drops the cached Qt font, takes a new generation number and notifies.
 * Handle rebuilds the Qt font on the next request.
 */
#include "platform/gui/Font.h"

#include "platform/rtl/Rounding.h"

#include <cstdlib>

namespace {

// One counter serves all fonts, so two fonts never share a number, even with equal attributes.
quint64 NextGeneration() {
  static quint64 Counter = 0;
  return ++Counter;
}

} // namespace

TFont::TFont(QObject *Parent)
    : TPersistent(Parent), FName(QStringLiteral("DejaVu Sans")), FHeight(-MulDiv(8, ScreenPixelsPerInch(), 72)),
      FGeneration(NextGeneration()) {}

void TFont::Assign(TPersistent *Source) {
  if (const TFont *F = qobject_cast<TFont *>(Source)) {
    Assign(*F);
    return;
  }
  TPersistent::Assign(Source);
}

void TFont::Assign(const TFont &Source) {
  if (&Source == this || SameAs(Source))
    return;
  // Fields are copied directly, as the setters would notify once per attribute.
  FName = Source.FName;
  FHeight = Source.FHeight;
  FColor = Source.FColor;
  FStyle = Source.FStyle;
  FPitch = Source.FPitch;
  FCharset = Source.FCharset;
  Change();
}

bool TFont::SameAs(const TFont &Other) const {
  return FName == Other.FName && FHeight == Other.FHeight && FColor == Other.FColor && FStyle == Other.FStyle &&
         FPitch == Other.FPitch && FCharset == Other.FCharset;
}

// Cut to a byte before comparing: 257 becomes 1 and changes nothing on a default font.
void TFont::SetCharset(int Value) { Update(FCharset, uint8_t(Value)); }

void TFont::SetColor(TColor Value) { Update(FColor, Value); }

void TFont::SetHeight(int Value) { Update(FHeight, Value); }

void TFont::SetName(const QString &Value) { Update(FName, Value); }

void TFont::SetPitch(TFontPitch Value) { Update(FPitch, Value); }

// At 96 pixels per inch, 8 points are stored as height -11, which rounds back to 8.
int TFont::Size() const { return -MulDiv(FHeight, 72, ScreenPixelsPerInch()); }

void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, ScreenPixelsPerInch(), 72)); }

void TFont::SetStyle(TFontStyles Value) { Update(FStyle, Value); }

const QFont &TFont::Handle() const {
  if (!FHandle) {
    QFont F(FName);
    // Qt needs a positive pixel size, so height 0 becomes 1.
    F.setPixelSize(std::max(1, std::abs(FHeight)));
    F.setBold(FStyle.testFlag(fsBold));
    F.setItalic(FStyle.testFlag(fsItalic));
    F.setUnderline(FStyle.testFlag(fsUnderline));
    F.setStrikeOut(FStyle.testFlag(fsStrikeOut));
    if (FPitch == fpFixed) {
      F.setFixedPitch(true);
      F.setStyleHint(QFont::TypeWriter);
    }
    FHandle = F;
  }
  return *FHandle;
}

void TFont::Change() {
  // Cache and generation are renewed before the notifications, so listeners already see the new
  // state.
  FHandle.reset();
  FGeneration = NextGeneration();
  if (OnChange)
    OnChange(this);
  Q_EMIT Changed(this);
}
