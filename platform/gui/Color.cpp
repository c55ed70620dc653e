/*
 * Resolves colours to RGB and finds their identifiers. A system colour selects a row by its low 31
 * bits, and ColorToRGB takes either the palette's colour or the row's fallback; ColorToQColor goes
 * through it and so accepts both kinds of colour. A second table pairs colour values with names:
 * ColorToIdent searches it, and RegisterColorIdents registers the same table under "TColor".
 */
#include "platform/gui/Color.h"

#include "platform/classes/TypInfo.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// One row per system colour index: where the palette keeps it and the value used
// without a GUI application (a light desktop scheme).
struct TSystemColorRow {
  // The group tells apart colours that share a role, such as Highlight for the active and the
  // inactive caption.
  QPalette::ColorGroup Group;
  QPalette::ColorRole Role;
  // Must be a plain RGB value, as it is returned without being resolved again.
  TColor Fallback;
};

// A row's position is its system index, and nothing else ties it to the constants in the header.
// The unused index 25 therefore keeps a placeholder, without which clHotLight (26) and the rows
// after it would move up by one. For example, clBtnFace is 0x8000000F, so index 15, the Button
// row.
constexpr TSystemColorRow Rows[] = {
    {QPalette::Active, QPalette::Midlight, RGBColor(200, 200, 200)},   // clScrollBar
    {QPalette::Active, QPalette::Shadow, RGBColor(0, 0, 0)},           // clBackground
    {QPalette::Active, QPalette::Highlight, RGBColor(153, 180, 209)},  // clActiveCaption
    {QPalette::Inactive, QPalette::Highlight, RGBColor(191, 205, 219)}, // clInactiveCaption
    {QPalette::Active, QPalette::Window, RGBColor(240, 240, 240)},     // clMenu
    {QPalette::Active, QPalette::Base, RGBColor(255, 255, 255)},       // clWindow
    {QPalette::Active, QPalette::Shadow, RGBColor(100, 100, 100)},     // clWindowFrame
    {QPalette::Active, QPalette::WindowText, RGBColor(0, 0, 0)},       // clMenuText
    {QPalette::Active, QPalette::Text, RGBColor(0, 0, 0)},             // clWindowText
    {QPalette::Active, QPalette::HighlightedText, RGBColor(0, 0, 0)},  // clCaptionText
    {QPalette::Active, QPalette::Mid, RGBColor(180, 180, 180)},        // clActiveBorder
    {QPalette::Inactive, QPalette::Midlight, RGBColor(244, 247, 252)}, // clInactiveBorder
    {QPalette::Active, QPalette::Dark, RGBColor(171, 171, 171)},       // clAppWorkSpace
    {QPalette::Active, QPalette::Highlight, RGBColor(0, 120, 215)},    // clHighlight
    {QPalette::Active, QPalette::HighlightedText, RGBColor(255, 255, 255)}, // clHighlightText
    {QPalette::Active, QPalette::Button, RGBColor(240, 240, 240)},     // clBtnFace
    {QPalette::Active, QPalette::Dark, RGBColor(160, 160, 160)},       // clBtnShadow
    {QPalette::Disabled, QPalette::Text, RGBColor(109, 109, 109)},     // clGrayText
    {QPalette::Active, QPalette::ButtonText, RGBColor(0, 0, 0)},       // clBtnText
    {QPalette::Inactive, QPalette::Text, RGBColor(0, 0, 0)},           // clInactiveCaptionText
    {QPalette::Active, QPalette::Light, RGBColor(255, 255, 255)},      // clBtnHighlight
    {QPalette::Active, QPalette::Shadow, RGBColor(105, 105, 105)},     // cl3DDkShadow
    {QPalette::Active, QPalette::Midlight, RGBColor(227, 227, 227)},   // cl3DLight
    {QPalette::Active, QPalette::ToolTipText, RGBColor(0, 0, 0)},      // clInfoText
    {QPalette::Active, QPalette::ToolTipBase, RGBColor(255, 255, 225)}, // clInfoBk
    {QPalette::Active, QPalette::NoRole, RGBColor(0, 0, 0)},           // (index 25 is not used)
    {QPalette::Active, QPalette::Link, RGBColor(0, 102, 204)},         // clHotLight
    {QPalette::Active, QPalette::Highlight, RGBColor(185, 209, 234)},  // clGradientActiveCaption
    {QPalette::Inactive, QPalette::Highlight, RGBColor(215, 228, 242)}, // clGradientInactiveCaption
    {QPalette::Active, QPalette::Highlight, RGBColor(51, 153, 255)},   // clMenuHighlight
    {QPalette::Active, QPalette::Window, RGBColor(240, 240, 240)},     // clMenuBar
};
constexpr int RowCount = int(sizeof(Rows) / sizeof(Rows[0]));

// Dropping the top bit leaves the index: 0x8000001E gives 30, the last row, while 0x8000001F gives
// 31 and so null.
const TSystemColorRow *RowOf(TColor Color) {
  const uint32_t Index = uint32_t(Color) & 0x7FFFFFFFu;
  return Index < uint32_t(RowCount) ? &Rows[Index] : nullptr;
}

} // namespace

TColor SystemColorFallback(TColor Color) {
  const TSystemColorRow *Row = RowOf(Color);
  return Row ? Row->Fallback : clBlack;
}

TColor ColorToRGB(TColor Color) {
  // Plain colours must leave before the lookup, which ignores the top bit: clBlack is 0 and would
  // otherwise match row 0, the scroll bar.
  if (!IsSystemColor(Color))
    return Color;
  const TSystemColorRow *Row = RowOf(Color);
  if (!Row)
    return clBlack;
  // The placeholder row has no palette colour, so it uses its fallback even with a GUI
  // application. The cast fails for a missing application and for a plain QCoreApplication alike.
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || Row->Role == QPalette::NoRole)
    return Row->Fallback;
  // The palette is read at each call, so a change of scheme shows in the next result.
  return QColorToColor(QGuiApplication::palette().color(Row->Group, Row->Role));
}

// clDefault is positive and so counts as a plain colour: the low three bytes of 0x1FFFFFFF give
// 255, 255, 255, which is white. A caller that gives it another meaning has to test for it first.
QColor ColorToQColor(TColor Color) {
  const TColor C = ColorToRGB(Color);
  return QColor(GetRValue(C), GetGValue(C), GetBValue(C));
}

// Red goes into the low byte: red 255, green 128, blue 0 become 0x0080FF. Alpha is dropped.
TColor QColorToColor(const QColor &Color) { return RGBColor(Color.red(), Color.green(), Color.blue()); }

namespace {

// System colours stand here with their own values, not resolved ones, so their names do not depend
// on the desktop's scheme.
const TIdentMapEntry ColorIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
};

} // namespace

// Compares the value unresolved: 0x0000FF gives "clRed", but an RGB value that merely equals the
// current button colour does not give "clBtnFace". Ident keeps its old content when the result is
// false.
bool ColorToIdent(TColor Color, QString &Ident) {
  for (const TIdentMapEntry &E : ColorIdents)
    if (E.Value == Color) {
      Ident = QString::fromLatin1(E.Name);
      return true;
    }
  return false;
}

// The result is constant; it lets the header's inline variable ColorIdentsRegistered make this
// call while it is initialised.
bool RegisterColorIdents() {
  RegisterIntegerConsts("TColor", ColorIdents);
  return true;
}
