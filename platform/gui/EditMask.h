#pragma once
// Edit masks in the platform's syntax, translated onto Qt's input masks.
//
// A mask is up to three fields separated by ";": the mask characters, "0" when the
// text is kept without its literals (any other value, or none, keeps them), and the
// character shown for a blank position ("_" by default). Mask characters: L letter,
// l optional letter, A letter or digit, a optional one, C any character, c optional
// one, 0 digit, 9 optional digit (Qt's "9" and "0" mean the opposite), # optional
// digit or sign, > upper case, < lower case, <> no case change, \ the next character
// is literal, : and / the locale's time and date separators, _ a blank; "!" (keep
// optional blanks at the start) has no counterpart and is dropped; everything else
// is literal.

#include <QString>

struct TEditMask {
  QString InputMask; // Qt's input mask, blank character included ("99/99/9999;_")
  bool SaveLiterals = true;
  QChar Blank = QLatin1Char('_');

  static TEditMask Parse(const QString &Mask);
  bool IsEmpty() const { return InputMask.isEmpty(); }
  // The shown text (one character per mask position, blanks included) as the mask's
  // owner keeps it: without the literals when SaveLiterals is off.
  QString Value(const QString &DisplayText) const;
};
