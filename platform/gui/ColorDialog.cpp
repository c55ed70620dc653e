/*
 * Asks for a colour through the installed hook or, when that is empty, a modal QColorDialog.
 * Either one works on a copy that is written back only on success, so a cancelled choice leaves
 * the caller's colour as it was.
 */
#include "platform/gui/ColorDialog.h"

#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QColorDialog>

namespace {

TColorDialogHook &ColorHook() {
  static TColorDialogHook H;
  return H;
}

bool StandardColorDialog(TColor &Color) {
  // Resolved first, because the low bytes of a system colour hold its index, not its channels.
  const TColor Rgb = ColorToRGB(Color);
  const QColor Start(int(Rgb & 0xFF), int(Rgb >> 8 & 0xFF), int(Rgb >> 16 & 0xFF));
  QColorDialog Dialog(Start, QApplication::activeWindow());
  Dialog.setObjectName(QStringLiteral("ColorDialog"));
  if (ShowModalDialog(Dialog) != QDialog::Accepted)
    return false;
  const QColor Chosen = Dialog.selectedColor();
  if (!Chosen.isValid())
    return false;
  Color = RGBColor(Chosen.red(), Chosen.green(), Chosen.blue());
  return true;
}

} // namespace

bool ExecuteColorDialog(TColor &Color) {
  TColor Value = Color;
  const bool Ok = ColorHook() ? ColorHook()(Value) : StandardColorDialog(Value);
  if (Ok)
    Color = Value;
  return Ok;
}

TColorDialogHook SetColorDialogHook(TColorDialogHook NewHook) {
  TColorDialogHook Old = std::move(ColorHook());
  ColorHook() = std::move(NewHook);
  return Old;
}
