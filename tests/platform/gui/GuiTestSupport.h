#pragma once
// Widget tests on the offscreen platform: one QApplication per test binary,
// created by the first test that needs it (so widget-free tests of the same
// binary run without one), plus real input events and screenshots.

#include <gtest/gtest.h>

#include "platform/gui/TextFormatPolicy.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace GuiTest {

// The application object; QT_QPA_PLATFORM defaults to offscreen.
inline QApplication &App() {
  if (!QApplication::instance()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int Argc = 1;
    static char Name[] = "kelmo-test";
    static char *Argv[] = {Name, nullptr};
    new QApplication(Argc, Argv);
    // As the program runs: texts from data shown as text.
    InstallTextFormatPolicy();
  }
  // An application made first without widgets (a cube test's, say) cannot
  // serve widget tests: say so rather than use it as one.
  auto *Widgets = qobject_cast<QApplication *>(QCoreApplication::instance());
  if (!Widgets) {
    std::fprintf(stderr, "GuiTest::App: a QCoreApplication without widgets exists already\n");
    std::abort();
  }
  return *Widgets;
}

// Deletes the application after the last test, while the test binary is still in main().
class AppEnvironment : public ::testing::Environment {
public:
  void TearDown() override { delete QCoreApplication::instance(); }
};

inline ::testing::Environment *const AppEnvironmentInstance = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Fixture base for widget tests.
class Fixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { App(); }
};

inline QMouseEvent MouseEvent(QEvent::Type Type, QWidget *Target, QPoint Pos, Qt::MouseButton Button,
                              Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers) {
  return QMouseEvent(Type, QPointF(Pos), QPointF(Target->mapToGlobal(Pos)), Button, Buttons, Modifiers);
}

// Press and release at Pos (in Target's coordinates), delivered at once.
inline void Click(QWidget *Target, QPoint Pos, Qt::MouseButton Button = Qt::LeftButton,
                  Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QMouseEvent Press = MouseEvent(QEvent::MouseButtonPress, Target, Pos, Button, Button, Modifiers);
  QApplication::sendEvent(Target, &Press);
  QMouseEvent Release = MouseEvent(QEvent::MouseButtonRelease, Target, Pos, Button, Qt::NoButton, Modifiers);
  QApplication::sendEvent(Target, &Release);
}

// The platform's sequence for a double click: press, release, double click, release.
inline void DoubleClick(QWidget *Target, QPoint Pos) {
  Click(Target, Pos);
  QMouseEvent Double = MouseEvent(QEvent::MouseButtonDblClick, Target, Pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Target, &Double);
  QMouseEvent Release = MouseEvent(QEvent::MouseButtonRelease, Target, Pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Target, &Release);
}

// Queues a click for the event loop (for widgets busy in a modal loop).
inline void PostClick(QWidget *Target, QPoint Pos) {
  const QPointF Global(Target->mapToGlobal(Pos));
  QCoreApplication::postEvent(Target, new QMouseEvent(QEvent::MouseButtonPress, QPointF(Pos), Global, Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(Target, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(Pos), Global, Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
}

inline void PressKey(QWidget *Target, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
                     const QString &Text = QString()) {
  QKeyEvent Press(QEvent::KeyPress, Key, Modifiers, Text);
  QApplication::sendEvent(Target, &Press);
  QKeyEvent Release(QEvent::KeyRelease, Key, Modifiers, Text);
  QApplication::sendEvent(Target, &Release);
}

inline void PostKey(QWidget *Target, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QCoreApplication::postEvent(Target, new QKeyEvent(QEvent::KeyPress, Key, Modifiers));
  QCoreApplication::postEvent(Target, new QKeyEvent(QEvent::KeyRelease, Key, Modifiers));
}

inline QImage Grab(QWidget *Widget) { return Widget->grab().toImage(); }

// The smallest rectangle holding every pixel of Area that differs from
// Background (text, lines); a null rectangle when there is none.
inline QRect InkBounds(const QImage &Image, const QRect &Area, const QColor &Background) {
  QRect R;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X)
      if (Image.pixelColor(X, Y) != Background)
        R |= QRect(X, Y, 1, 1);
  return R;
}

// How many pixels of Area are exactly Color.
inline int CountPixels(const QImage &Image, const QRect &Area, const QColor &Color) {
  int N = 0;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X)
      N += Image.pixelColor(X, Y) == Color ? 1 : 0;
  return N;
}

// Renders Widget and saves it as <test binary folder>/screenshots/<Name>.png;
// returns the image (null when rendering failed).
inline QImage SaveScreenshot(QWidget *Widget, const QString &Name) {
  const QImage Image = Grab(Widget);
  const QDir Folder(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
  Folder.mkpath(QStringLiteral("."));
  if (!Image.isNull())
    Image.save(Folder.filePath(Name + QStringLiteral(".png")));
  return Image;
}

} // namespace GuiTest
