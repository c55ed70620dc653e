#pragma once
// The searches' tests: a window with a line edit and a widget standing in for the grid
// (it records the keys it gets), the asterisk sound counted, typing as real key events
// and waits that run the event loop.

#include "ControlsTestSupport.h"

#include "framework/controls/JSrch.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <vector>

class TKeyRecorder : public QWidget {
public:
  using QWidget::QWidget;
  std::vector<int> Keys;

protected:
  void keyPressEvent(QKeyEvent *Event) override { Keys.push_back(Event->key()); }
};

// The key code of a character typed on a keyboard (letters, digits; others unknown).
inline int KeyOf(QChar C) {
  const char16_t U = C.toUpper().unicode();
  if (U >= u'A' && U <= u'Z')
    return Qt::Key_A + (U - u'A');
  if (U >= u'0' && U <= u'9')
    return Qt::Key_0 + (U - u'0');
  return Qt::Key_unknown;
}

// Runs the event loop for Ms milliseconds.
inline void Wait(int Ms) {
  QEventLoop Loop;
  QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
  Loop.exec();
}

// Each character as a key press and release.
inline void Type(QWidget *Target, const QString &Text) {
  for (QChar C : Text)
    GuiTest::PressKey(Target, KeyOf(C), Qt::NoModifier, QString(C));
}

class SearchFixture : public ControlsFixture {
protected:
  SearchFixture() : OldSound(SetAsteriskSound([this] { ++Beeps; })) {
    OldHandler = SetApplicationExceptionHandler([this](const std::exception &E) { Errors << QString::fromUtf8(E.what()); });
    Window.resize(300, 200);
    Edit = new QLineEdit(&Window);
    Edit->setGeometry(10, 10, 200, 24);
    Grid = new TKeyRecorder(&Window);
    Grid->setGeometry(10, 40, 200, 100);
    Source.SetDataSet(&Data);
  }
  ~SearchFixture() override {
    SetAsteriskSound(OldSound);
    SetApplicationExceptionHandler(OldHandler);
  }

  // NAME text of 30 and N integer, one record per name with N its place (1, 2, ...).
  void MakeData(const std::vector<QString> &Names) {
    Data.FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
    Data.FieldDefs().Add(QStringLiteral("N"), ftInteger);
    Data.FieldDefs().Add(QStringLiteral("AT"), ftDateTime);
    Data.CreateDataSet();
    int N = 0;
    for (const QString &Name : Names) {
      ++N;
      Data.AppendRecord({Variant(Name), Variant(N), Variant::FromDate(EncodeDateTime(2024, 1 + N % 12, 1 + N % 28, N % 24, 0, 0, 0))});
    }
    Data.First();
  }
  QString Current() const { return Data.FieldByName(QStringLiteral("NAME"))->AsString(); }

  TClientDataSet Data;
  TDataSource Source;
  QWidget Window;
  QLineEdit *Edit;
  TKeyRecorder *Grid;
  int Beeps = 0;
  QStringList Errors;

private:
  TSoundHook OldSound;
  TExceptionHandler OldHandler;
};
