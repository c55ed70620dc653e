#pragma once
// Reading a number written with "." as the decimal point whatever the locale:
// the form stored texts use (variant texts, settings values). Leading blanks
// are skipped; then an optional sign, digits with an optional fraction, and an
// optional exponent ("e" or "E", optional sign, digits). Nothing may follow.
//
// Code is 0 when the whole text was read; otherwise it is the 1-based position
// of the first character that could not be read (Length + 1 when the text
// ended too early, as for "" or "1e") and Value is 0.

#include <QString>

void Val(const QString &S, double &Value, int &Code);
