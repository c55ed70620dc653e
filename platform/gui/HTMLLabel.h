#pragma once
// A label that renders simple HTML (bold, italics, font colours) as Qt rich text.
// Colours written the platform's way, "$00BBGGRR" (blue first), are read as the
// web's "#RRGGBB"; a colour with a non-zero top byte (a system colour) is left out.

#include <QLabel>
#include <QString>

// The text with every "$00BBGGRR" colour turned into "#RRGGBB".
QString PlatformColorsToHtml(const QString &Text);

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
