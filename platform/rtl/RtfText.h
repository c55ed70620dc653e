#pragma once
// The text of an RTF document, for showing or editing it as plain text: paragraphs and
// line breaks become "\n", tabs stay, "\'hh" bytes are read in the document's code page
// (\ansicpg, Windows-1250 when absent or unknown), "\uN" characters are taken and their
// fallback skipped; font, colour and style tables, pictures, fields' instructions and
// every "\*" destination are left out. Damaged input never fails: what can be read is read.

#include <QByteArray>
#include <QString>

QString RtfToText(const QByteArray &Rtf);

// Whether the bytes start as an RTF document ("{\rtf").
bool LooksLikeRtf(const QByteArray &Bytes);
