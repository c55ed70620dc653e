/*
 * Lets the user pick a font and converts fonts to text and back. Choosing a font and reading one
 * from text both work on a private copy, assigned to the caller's font at the end, so a cancelled
 * dialog or a text that raises leaves that font unchanged.
 */
#include "platform/gui/FontDialog.h"

#include "platform/classes/Component.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/gui/Font.h"
#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QFontDialog>

namespace {

// A function-local static is built on first use, so a hook can be installed even during static
// initialization.
TFontDialogHook &FontHook() {
  static TFontDialogHook H;
  return H;
}

bool StandardFontDialog(TFont &Font) {
  QFontDialog Dialog(Font.Handle(), QApplication::activeWindow());
  Dialog.setObjectName(QStringLiteral("FontDialog"));
  if (ShowModalDialog(Dialog) != QDialog::Accepted)
    return false;
  const QFont Chosen = Dialog.selectedFont();
  TFontStyles Style;
  if (Chosen.bold())
    Style |= fsBold;
  if (Chosen.italic())
    Style |= fsItalic;
  if (Chosen.underline())
    Style |= fsUnderline;
  if (Chosen.strikeOut())
    Style |= fsStrikeOut;
  Font.SetName(Chosen.family());
  // pointSize is -1 for a font sized in pixels; Font then keeps the size it had.
  if (Chosen.pointSize() > 0)
    Font.SetSize(Chosen.pointSize());
  Font.SetStyle(Style);
  return true;
}

} // namespace

// The font's text is the object text of a component holding it.
class TFontTextHolder : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TFont *Font READ Font WRITE SetFont)

public:
  TFontTextHolder() : FFont(new TFont(this)) {}
  TFont *Font() const { return FFont; }
  // Copies the value into the owned font; the pointer passed in is not kept.
  void SetFont(TFont *Value) { FFont->Assign(Value); }

private:
  TFont *FFont;
};

bool ExecuteFontDialog(TFont &Font) {
  TFont Value;
  Value.Assign(Font);
  const bool Ok = FontHook() ? FontHook()(Value) : StandardFontDialog(Value);
  if (Ok)
    Font.Assign(Value);
  return Ok;
}

TFontDialogHook SetFontDialogHook(TFontDialogHook NewHook) {
  TFontDialogHook Old = std::move(FontHook());
  FontHook() = std::move(NewHook);
  return Old;
}

QString FontToText(const TFont &Font) {
  TFontTextHolder Holder;
  Holder.Font()->Assign(Font);
  return ComponentToText(&Holder);
}

void TextToFont(const QString &Text, TFont &Font) {
  TFontTextHolder Holder;
  Holder.Font()->Assign(Font);
  TextToComponent(Text, &Holder);
  Font.Assign(*Holder.Font());
}

#include "FontDialog.moc"
