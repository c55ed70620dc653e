#pragma once
// The record clipboard's tests: its MIME type and raw bytes put on the clipboard.

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

inline const QString RecordMime = QStringLiteral("application/x-kelmo-records");

inline void PutOnClipboard(const QString &Mime, const QByteArray &Bytes) {
  auto *Data = new QMimeData;
  Data->setData(Mime, Bytes);
  QGuiApplication::clipboard()->setMimeData(Data); // the clipboard owns it
}
