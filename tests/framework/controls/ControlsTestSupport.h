#pragma once
// Shared set-up of the controls tests: Polish settings, a fixed "today" and real events.

#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/MouseDrag.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

inline TDateTime Ymd(int Year, int Month, int Day) { return EncodeDate(Year, Month, Day); }

// Fixes Date()/Now() for a scope.
class TTodayScope {
public:
  explicit TTodayScope(TDateTime At) { FOld = SetClock([At] { return At; }); }
  ~TTodayScope() { SetClock(FOld); }
  TTodayScope(const TTodayScope &) = delete;
  TTodayScope &operator=(const TTodayScope &) = delete;

private:
  TClockFunction FOld;
};

// Widget tests under the Polish settings on 15 September 2024 (a Sunday).
class ControlsFixture : public GuiTest::Fixture {
protected:
  ControlsFixture() : Settings(TFormatSettings::Polish()), Today(EncodeDate(2024, 9, 15)) {}

  static void Press(QWidget *W, QPoint P) { GuiTest::Press(W, P); }
  static void MoveTo(QWidget *W, QPoint P) { GuiTest::MoveHeld(W, W, P); }
  static void Release(QWidget *W, QPoint P) { GuiTest::ReleaseHeld(W, W, P); }

  static void ShowActive(QWidget &Window) {
    Window.show();
    Window.activateWindow();
    QApplication::processEvents();
  }

  TFormatSettingsScope Settings;
  TTodayScope Today;
};

// A key and the date it leads to from another.
struct TDateKeyCase {
  const char *Name;
  int Key;
  Qt::KeyboardModifiers Mods;
  QString Text;
  TDateTime From, To;
};

// Pixels of Area within Tolerance of Color in every channel (antialiased text has few
// pixels of exactly its colour).
inline int CountNear(const QImage &Image, const QRect &Area, const QColor &Color, int Tolerance = 100) {
  int N = 0;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X) {
      const QColor P = Image.pixelColor(X, Y);
      N += std::abs(P.red() - Color.red()) <= Tolerance && std::abs(P.green() - Color.green()) <= Tolerance &&
                   std::abs(P.blue() - Color.blue()) <= Tolerance
               ? 1
               : 0;
    }
  return N;
}
