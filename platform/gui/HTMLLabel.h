#pragma once
// A label that renders simple HTML (bold, italics, underline, line breaks, font colours)
// as Qt rich text, and any other tag as its characters: no picture, link or style, so
// nothing it shows names a file Qt would read. Colours written the platform's way,
// "$00BBGGRR" (blue first), are read as the web's "#RRGGBB"; a colour with a non-zero top
// byte (a system colour) is left out.

#include <QLabel>
#include <QString>

// The text with every "$00BBGGRR" colour turned into "#RRGGBB".
QString PlatformColorsToHtml(const QString &Text);
// The text with b, i, u, br and font tags kept (a font's colour its only attribute, a
// colour a word or "#" and hexadecimal digits) and every other tag written out as text.
QString SimpleHtml(const QString &Html);

class THTMLLabel : public QLabel {
  Q_OBJECT

public:
  explicit THTMLLabel(QWidget *Parent = nullptr);

  // The text as written by the caller; the label shows it translated.
  const QString &Caption() const { return FCaption; }
  void SetCaption(const QString &Value);

private:
  QString FCaption;
};
