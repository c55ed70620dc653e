#pragma once
// What the program's tests read back from exported files: a file's bytes, amounts in a
// reader's text however it groups thousands, a reader script's JSON answer.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QString>

inline QByteArray FileBytes(const QString &Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The text with blanks of every kind removed and "," read as ".": amounts compare however
// a reader groups thousands ("12 345,67", "12,345.67").
inline QString Digits(const QString &Text) {
  QString R;
  for (QChar C : Text)
    if (!C.isSpace() && C != QChar(0xA0) && C != QChar(0x202F))
      R += C == u',' ? QChar(u'.') : C;
  return R;
}

// Whether Text shows Amount with two decimals, thousands grouped or not.
inline bool ShowsAmount(const QString &Text, double Amount) {
  const QString Plain = QString::number(Amount, 'f', 2);
  QString Grouped = QLocale(QLocale::English).toString(Amount, 'f', 2);
  Grouped.replace(u',', u'.');
  const QString D = Digits(Text);
  return D.contains(Plain) || D.contains(Grouped);
}

inline QJsonObject JsonOf(const QByteArray &Out) { return QJsonDocument::fromJson(Out).object(); }
