#pragma once
// The data grid's tests: a window with a TDBGridEH over the tests' data set, text
// measured as 7-pixel characters in 13-pixel lines, message boxes and error displays
// recorded instead of shown, and the type-ahead clock in the test's hand.

#include "ControlsTestSupport.h"

#include "framework/controls/JDBGridEH.h"
#include "framework/controls/JDBGridEHEdit.h"
#include "platform/data/DataSource.h"
#include "platform/data/TestDataSet.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/TextMeasurer.h"

#include <QScrollBar>
#include <memory>

// What the grid showed the user: message boxes (answered as the test says) and errors.
struct TShownMessages {
  QStringList Boxes;
  QStringList Errors;
  TModalResult Answer = mrOk;
};

class DBGridFixture : public ControlsFixture {
protected:
  DBGridFixture()
      : Measurer(std::make_unique<TFixedWidthMeasurer>(7, 13)),
        Boxes([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
          Shown.Boxes << Msg;
          return Shown.Answer;
        }) {
    OldHandler = SetApplicationExceptionHandler(
        [this](const std::exception &E) { Shown.Errors << QString::fromUtf8(E.what()); });
    OldTicks = SetDBGridEHTickSource([this] { return Ticks; });
    Window.resize(400, 300);
    Data = new TTestDataSet(&Owner);
    Data->SetName(QStringLiteral("Data"));
    Source = new TDataSource(&Owner);
    Source->SetDataSet(Data);
  }
  ~DBGridFixture() override {
    delete Grid;
    SetApplicationExceptionHandler(OldHandler);
    SetDBGridEHTickSource(OldTicks);
  }

  // ID integer, NAME text of 20, AMOUNT float, DAY date, MOMENT date-time; Records rows
  // numbered from 1 ("Name 1", amount 10 x ID, day 2024-01-ID).
  void MakeData(int Records) {
    Data->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    Data->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    Data->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
    Data->FieldDefs().Add(QStringLiteral("DAY"), ftDate);
    Data->FieldDefs().Add(QStringLiteral("MOMENT"), ftDateTime);
    Data->Open();
    for (int I = 1; I <= Records; ++I)
      Data->AppendRecord({Variant(I), Variant(QStringLiteral("Name %1").arg(I)), Variant(10.0 * I),
                          Variant::FromDate(EncodeDate(2024, 1, std::min(I, 28))),
                          Variant::FromDate(EncodeDateTime(2024, 1, std::min(I, 28), 14, 30, 0, 0))});
    Data->First();
  }

  // A grid of Width x Height in a shown, active window; columns as the caller sets them.
  TDBGridEH *MakeGrid(int Width = 400, int Height = 300, bool WithSource = true) {
    Grid = new TDBGridEH(&Window);
    Grid->setObjectName(QStringLiteral("Grid1"));
    Grid->setGeometry(0, 0, Width, Height);
    if (WithSource)
      Grid->SetDataSource(Source);
    Window.resize(Width, Height);
    ShowActive(Window);
    Grid->SetFocus();
    QApplication::processEvents();
    return Grid;
  }

  // Runs the posted messages (the deferred layout among them).
  static void Deliver() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }

  // The centre of a grid cell.
  QPoint CellCentre(int ACol, int ARow) const {
    const TRect R = Grid->CellBounds(ACol, ARow);
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  }

  void Key(int KeyCode, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = QString()) {
    QWidget *Target = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(Grid);
    GuiTest::PressKey(Target, KeyCode, Mods, Text);
  }
  void Type(const QString &Text) {
    for (QChar C : Text)
      Key(0, Qt::NoModifier, QString(C));
  }

  int CurrentId() const { return Data->FieldByName(QStringLiteral("ID"))->AsInteger(); }

  TTextMeasurerScope Measurer;
  TMessageDlgHookScope Boxes;
  TShownMessages Shown;
  TExceptionHandler OldHandler;
  std::function<int64_t()> OldTicks;
  int64_t Ticks = 100000;
  TComponent Owner;
  TTestDataSet *Data;
  TDataSource *Source;
  QWidget Window;
  TDBGridEH *Grid = nullptr;
};
