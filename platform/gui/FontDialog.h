#pragma once
// The font dialog, and a font kept as text.
//
// The dialog runs through one replaceable hook, so tests answer it with a script. A
// font's text is its object text (the published Charset, Color, Height, Name, Pitch and
// Style lines), read back into a font by TextToFont.

#include <QString>
#include <functional>

class TFont;

// Answers True when the user chose a font (then in Font).
using TFontDialogHook = std::function<bool(TFont &Font)>;

bool ExecuteFontDialog(TFont &Font);

// Installs Hook (empty: the standard dialog) and returns the former one.
TFontDialogHook SetFontDialogHook(TFontDialogHook Hook);

class TFontDialogHookScope {
public:
  explicit TFontDialogHookScope(TFontDialogHook Hook) : FPrevious(SetFontDialogHook(std::move(Hook))) {}
  ~TFontDialogHookScope() { SetFontDialogHook(std::move(FPrevious)); }
  TFontDialogHookScope(const TFontDialogHookScope &) = delete;
  TFontDialogHookScope &operator=(const TFontDialogHookScope &) = delete;

private:
  TFontDialogHook FPrevious;
};

// The font's object text.
QString FontToText(const TFont &Font);
// Reads a text FontToText wrote into Font; a text that is none raises the reader's
// error and leaves Font as it was.
void TextToFont(const QString &Text, TFont &Font);
