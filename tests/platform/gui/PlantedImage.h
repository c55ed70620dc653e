#pragma once
// A value that carries markup naming an image file, the file itself, and a watch on it:
// whether anything opened the file since the last look is seen through the kernel's
// inotify, not through the code under test.

#include "GuiTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <sys/inotify.h>
#include <unistd.h>

namespace GuiTest {

class TPlantedImage {
public:
  TPlantedImage() {
    QImage Red(8, 8, QImage::Format_RGB32);
    Red.fill(Qt::red);
    EXPECT_TRUE(Red.save(Path()));
    FWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(FWatch, 0);
    EXPECT_GE(inotify_add_watch(FWatch, QFile::encodeName(Path()).constData(), IN_OPEN | IN_ACCESS), 0);
  }
  ~TPlantedImage() { close(FWatch); }
  TPlantedImage(const TPlantedImage &) = delete;
  TPlantedImage &operator=(const TPlantedImage &) = delete;

  QString Path() const { return FDir.filePath(QStringLiteral("planted.png")); }
  // A bold word after a 4000-pixel-wide picture of the file, as a title or label may hold.
  QString Value() const { return QStringLiteral("<img src=\"%1\" width=\"4000\"><b>Suma</b>").arg(Path()); }
  // Whether the file was opened or read since the last call.
  bool Opened() {
    char Events[4096];
    bool Any = false;
    while (read(FWatch, Events, sizeof Events) > 0)
      Any = true;
    return Any;
  }

private:
  QTemporaryDir FDir;
  int FWatch = -1;
};

// The labels of the visible windows showing Text (within their text), each painted once.
inline std::vector<QLabel *> PaintedLabelsShowing(const QString &Text) {
  QApplication::processEvents();
  std::vector<QLabel *> Found;
  for (QWidget *Window : QApplication::topLevelWidgets()) {
    if (!Window->isVisible())
      continue;
    Window->grab();
    QList<QLabel *> Labels = Window->findChildren<QLabel *>();
    if (auto *Self = qobject_cast<QLabel *>(Window))
      Labels << Self;
    for (QLabel *L : Labels)
      if (L->isVisible() && L->text().contains(Text)) {
        L->grab();
        Found.push_back(L);
      }
  }
  return Found;
}

// Every label showing the planted value shows its characters: as wide as some text, not as
// the picture.
inline void ExpectShownAsText(const TPlantedImage &Planted) {
  const std::vector<QLabel *> Labels = PaintedLabelsShowing(Planted.Value());
  EXPECT_FALSE(Labels.empty()) << "no label shows the value";
  for (QLabel *L : Labels) {
    EXPECT_LT(L->sizeHint().width(), 4000) << L->objectName().toStdString() << " renders the markup";
    EXPECT_GE(L->sizeHint().width(), L->fontMetrics().horizontalAdvance(QStringLiteral("<b>Suma</b>")))
        << L->objectName().toStdString();
  }
}

} // namespace GuiTest
