/*
 * Keeps a bounded list of custom colours and ties its life to a start-up unit. ColorInitialization
 * fills the list through AddColor, so the start colours pass the same checks as later ones, and
 * only then publishes it in CustomColors.
 */
#include "framework/ui/JColor.h"

#include "framework/core/JStartup.h"

#include <memory>

TStringsColor *CustomColors = nullptr;

int TStringsColor::AddColor(TColor Color) {
  if (Color == TColor(-1))
    return 0;
  QString Ident;
  if (ColorToIdent(Color, Ident))
    return 0;
  // Zeros pad the name to at least six digits: 0xF01 becomes "000F01".
  const QString Name = QStringLiteral("%1").arg(uint32_t(Color), 6, 16, QLatin1Char('0')).toUpper();
  if (IndexOfObject(reinterpret_cast<void *>(intptr_t(Color))) >= 0 || IndexOf(Name) >= 0)
    return 0;
  // The list keeps one entry beyond its maximum, as it always has.
  if (Count() > FMaxCount)
    Delete(0);
  AddObject(Name, reinterpret_cast<void *>(intptr_t(Color)));
  return 1;
}

namespace {

std::unique_ptr<TStringsColor> GColors;

void ColorInitialization() {
  GColors = std::make_unique<TStringsColor>();
  for (TColor C : {0xF001, 0xE001, 0xD001, 0xC001, 0xB001, 0xA001, 0xF01, 0xE01, 0xD01, 0xC01, 0xB01, 0xA01, 0xF1,
                   0xE1, 0xD1, 0xC1, 0xB1, 0xA1})
    GColors->AddColor(C);
  CustomColors = GColors.get();
}

void ColorFinalization() {
  // The public pointer is cleared before the list is freed, so it never points to a deleted
  // object.
  CustomColors = nullptr;
  GColors.reset();
}

} // namespace

void InstallColorStartupUnit() {
  InstallStartupUnit(QStringLiteral("UIServices"), QStringLiteral("JColor"), ColorInitialization, ColorFinalization);
}
