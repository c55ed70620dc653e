#pragma once
// Takes the desktop's "open this file" requests while it lives, so a test sees which
// page went to the browser and no browser starts; it records the cursor shown then.

#include <QApplication>
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

class TBrowserCatcher : public QObject {
  Q_OBJECT

public:
  TBrowserCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  ~TBrowserCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

  QStringList Files;
  QList<Qt::CursorShape> Cursors;

public slots:
  void Open(const QUrl &Url) {
    Files << Url.toLocalFile();
    const QCursor *C = QApplication::overrideCursor();
    Cursors << (C ? C->shape() : Qt::ArrowCursor);
  }
};
