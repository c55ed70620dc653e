// The data grid over 1,000,000 computed records of 20 fields of mixed types, at
// 1920 x 1080: a line down, a page down, the thumb dragged to the middle and Ctrl+End,
// each with the repaint that follows, at the top, the middle and the end of the data
// set. A frame reads only the records of the data link's window, so the times are the
// same wherever the window is. The anchor is QPainter filling, lining and lettering the
// same cells from ready texts. Also: the first frame of a grid opened in a fresh
// process, and each loop's first run in this one (first_ms).

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/framework/controls/ControlsBenchApp.h"

#include "framework/controls/JDBGridEH.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/RowArrayDataSet.h"
#include "platform/rtl/DateTime.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

const int Records = int(BenchSize(1000000, 2000));
const int GridRepetitions = int(BenchSize(5, 1));
constexpr int ComputedFields = 20;

// Read-only records computed from their number: a record buffer holds the row only, a
// field's value is made when it is read. Fields: ID, then texts, floats, dates, date-times,
// Booleans and integers in turn.
class TComputedDataSet : public TRowArrayDataSet {
public:
  explicit TComputedDataSet(int Rows) : FRows(Rows) {}
  ~TComputedDataSet() override { CloseOnDestroy(); }

  static TFieldType TypeOf(int FieldNo) {
    static const TFieldType Types[] = {ftString, ftFloat, ftDate, ftDateTime, ftBoolean, ftInteger};
    return FieldNo == 1 ? ftInteger : Types[(FieldNo - 2) % 6];
  }
  // The text field's value of row Row, as the grid should show it.
  static QString Text(int64_t Row, int FieldNo) { return QStringLiteral("Row %1 field %2").arg(Row + 1).arg(FieldNo); }

  int RecordCount() const override { return FRows; }

  bool GetFieldData(const TField *Field, void *Buffer) const override {
    const uint8_t *Rec = StateBuffer();
    if (!Rec)
      return false;
    int64_t Row;
    memcpy(&Row, Rec, 8);
    const int No = Field->FieldNo();
    if (!Buffer)
      return true;
    switch (TypeOf(No)) {
    case ftInteger: {
      const int32_t V = No == 1 ? int32_t(Row + 1) : int32_t((Row * 7919 + No) % 100000);
      memcpy(Buffer, &V, 4);
      break;
    }
    case ftString: {
      const QByteArray T = Text(Row, No).toLatin1();
      const int Size = Field->Size();
      memset(Buffer, 0, size_t(Size) + 1);
      memcpy(Buffer, T.constData(), size_t(std::min<qsizetype>(T.size(), Size)));
      break;
    }
    case ftFloat: {
      const double V = double((Row * 31 + No) % 1000000) / 100;
      memcpy(Buffer, &V, 8);
      break;
    }
    case ftDate: {
      const int32_t V = int32_t(40000 + Row % 20000);
      memcpy(Buffer, &V, 4);
      break;
    }
    case ftDateTime: {
      const double V = 40000 + double(Row % 20000) + double(Row % 1440) / 1440;
      memcpy(Buffer, &V, 8);
      break;
    }
    case ftBoolean: {
      const int16_t V = Row % 2;
      memcpy(Buffer, &V, 2);
      break;
    }
    default: return false;
    }
    return true;
  }
  void SetFieldData(TField *, const void *) override { Error(QStringLiteral("The records are computed")); }

protected:
  int64_t RowCount() const override { return FRows; }
  void FillRecord(int64_t Position, TRecordBuffer Buffer) override { memcpy(Buffer, &Position, 8); }
  int RecordDataSize() const override { return 8; }
  void InternalOpen() override {
    FieldDefs().Clear();
    for (int No = 1; No <= ComputedFields; ++No) {
      const TFieldType T = TypeOf(No);
      FieldDefs().Add(No == 1 ? QStringLiteral("ID") : QStringLiteral("F%1").arg(No), T, T == ftString ? 24 : 0);
    }
    FOpen = true;
    CreateFields();
    BindFields(true);
    SetCurrent(-1);
  }
  void InternalClose() override {
    BindFields(false);
    DestroyFields();
    FOpen = false;
  }
  bool IsCursorOpen() const override { return FOpen; }
  void InternalInitFieldDefs() override {}
  void InternalAddRecord(TRecordBuffer, bool) override {}
  void InternalPost() override {}
  void InternalDelete() override {}

private:
  int FRows;
  bool FOpen = false;
};

struct TGridBench {
  QApplication &App = BenchApp(); // before any widget
  QWidget Window;
  TComputedDataSet Data{Records};
  TDataSource Source;
  TDBGridEH *Grid;
  QImage Image{1920, 1080, QImage::Format_ARGB32_Premultiplied};

  TGridBench() {
    Window.resize(1920, 1080);
    Grid = new TDBGridEH(&Window);
    Grid->setGeometry(0, 0, 1920, 1080);
    Data.Open();
    Source.SetDataSet(&Data);
    Grid->SetDataSource(&Source);
    Window.show();
    Deliver();
  }
  static void Deliver() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  void Render() { Grid->render(&Image); }
  void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QKeyEvent Press(QEvent::KeyPress, K, M);
    QCoreApplication::sendEvent(Grid, &Press);
  }
  QScrollBar *Bar() const {
    for (QScrollBar *B : Grid->findChildren<QScrollBar *>())
      if (B->orientation() == Qt::Vertical)
        return B;
    return nullptr;
  }
  void Thumb(int Pos) {
    QScrollBar *B = Bar();
    B->setSliderDown(true);
    B->setSliderPosition(Pos);
    B->setSliderDown(false);
  }
  int Rows() const { return Grid->VisibleDataRowCount(); }
  // Record RecNo current at the bottom of the window (the window ends there).
  void GoTo(int RecNo) {
    Data.First();
    if (RecNo > Rows())
      Data.SetRecNo(RecNo - Rows() + 1);
    Data.MoveBy(std::min(RecNo, Rows()) - 1);
  }
  // Record 1, the middle or the last (less what the loop moves over) for 0, 1, 2.
  int Place(int Where, int Room) const {
    return Where == 0 ? 1 : Where == 1 ? Records / 2 : std::max(1, Records - Room);
  }
  int CurrentId() { return Data.Fields()[0]->AsInteger(); }
  // The window's first record is the one the grid's first data row shows; the painted
  // text of its first text cell is its computed value.
  bool WindowRight() {
    const int First = CurrentId() - Grid->DataLink()->ActiveRecord();
    QString Painted;
    Grid->OnDrawColumnCell = [&](TObject *, const TRect &, int DataCol, TColumnEH *Column, TGridDrawState) {
      if (DataCol == 1 && Painted.isEmpty())
        Painted = Column->Field()->DisplayText();
    };
    Render();
    Grid->OnDrawColumnCell = nullptr;
    return Painted == TComputedDataSet::Text(First - 1, 2) && Data.RecNo() == CurrentId();
  }
};

TGridBench &Bench() {
  // Left to the end of the process with the application: widgets destroyed by the exit
  // handlers would outlive parts of Qt.
  static TGridBench &B = *new TGridBench;
  return B;
}

// Times Body's first run into the "first_ms" counter, then the loop; Reset (not timed)
// runs before every Body.
template <class TBody, class TReset>
void Run(benchmark::State &State, double &FirstMs, TBody &&Body, TReset &&Reset) {
  if (FirstMs < 0) {
    Reset();
    const auto T0 = std::chrono::steady_clock::now();
    Body();
    FirstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
  }
  for (auto _ : State) {
    State.PauseTiming();
    Reset();
    State.ResumeTiming();
    Body();
  }
  State.counters["first_ms"] = FirstMs;
}
template <class TBody> void Run(benchmark::State &State, double &FirstMs, TBody &&Body) {
  if (FirstMs < 0) {
    const auto T0 = std::chrono::steady_clock::now();
    Body();
    FirstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
  }
  for (auto _ : State)
    Body();
  State.counters["first_ms"] = FirstMs;
}

void BM_LineDown(benchmark::State &State) {
  TGridBench &B = Bench();
  const int Room = 100000;
  const int Start = B.Place(int(State.range(0)), Room);
  B.GoTo(Start);
  static double FirstMs = -1;
  int Moved = 0;
  Run(State, FirstMs, [&] {
    if (++Moved > Room) {
      B.GoTo(Start);
      Moved = 1;
    }
    B.Key(Qt::Key_Down);
    B.Render();
  });
  if (B.CurrentId() != Start + Moved || !B.WindowRight())
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_LineDown)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end")->Unit(benchmark::kMillisecond)
    ->Repetitions(GridRepetitions);

void BM_PageDown(benchmark::State &State) {
  TGridBench &B = Bench();
  const int Room = std::min(Records / 4, 1000 * B.Rows());
  const int Start = B.Place(int(State.range(0)), Room);
  B.GoTo(Start);
  static double FirstMs = -1;
  int Pages = 0;
  Run(State, FirstMs, [&] {
    if ((Pages + 1) * B.Rows() > Room) {
      B.GoTo(Start);
      Pages = 0;
    }
    B.Key(Qt::Key_PageDown);
    ++Pages;
    B.Render();
  });
  if (B.CurrentId() != Start + Pages * B.Rows() || !B.WindowRight())
    State.SkipWithError("wrong answer");
  State.counters["rows_per_page"] = B.Rows();
}
BENCHMARK(BM_PageDown)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end")->Unit(benchmark::kMillisecond)
    ->Repetitions(GridRepetitions);

// The thumb dragged from the top to the middle and let go; the way back is not timed.
void BM_ThumbToMiddle(benchmark::State &State) {
  TGridBench &B = Bench();
  static double FirstMs = -1;
  const int Middle = Records / 2;
  Run(
      State, FirstMs,
      [&] {
        B.Thumb(Middle);
        B.Render();
      },
      [&] {
        B.Data.First();
        B.Render();
      });
  if (B.CurrentId() != Middle || !B.WindowRight())
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_ThumbToMiddle)->Unit(benchmark::kMillisecond)->Repetitions(GridRepetitions);

// Ctrl+End from the first record; the way back is not timed.
void BM_CtrlEnd(benchmark::State &State) {
  TGridBench &B = Bench();
  static double FirstMs = -1;
  Run(
      State, FirstMs,
      [&] {
        B.Key(Qt::Key_End, Qt::ControlModifier);
        B.Render();
      },
      [&] {
        B.Data.First();
        B.Render();
      });
  if (B.CurrentId() != Records || !B.WindowRight())
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_CtrlEnd)->Unit(benchmark::kMillisecond)->Repetitions(GridRepetitions);

// The repaint alone, at the top, the middle and the end.
void BM_Repaint(benchmark::State &State) {
  TGridBench &B = Bench();
  B.GoTo(B.Place(int(State.range(0)), B.Rows()));
  static double FirstMs = -1;
  Run(State, FirstMs, [&] { B.Render(); });
  if (!B.WindowRight())
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_Repaint)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end")->Unit(benchmark::kMillisecond)
    ->Repetitions(GridRepetitions);

// The floor: the grid's shown cells filled, lined and lettered with QPainter from texts
// made beforehand.
void BM_FrameFloor(benchmark::State &State) {
  TGridBench &B = Bench();
  B.GoTo(B.Place(1, B.Rows()));
  struct TCell {
    QRect Rect;
    QString Text;
  };
  std::vector<TCell> Cells;
  for (int R = 0; R < B.Grid->RowCount(); ++R)
    for (int C = 0; C < B.Grid->ColCount(); ++C) {
      const TRect Cell = B.Grid->CellBounds(C, R);
      if (Cell.IsEmpty())
        continue;
      QString Text;
      if (R >= B.Grid->TitleOffset() && C >= B.Grid->IndicatorOffset()) {
        const int Old = B.Grid->DataLink()->ActiveRecord();
        B.Grid->DataLink()->SetActiveRecord(R - B.Grid->TitleOffset());
        Text = B.Grid->Columns()->Items(C - B.Grid->IndicatorOffset())->Field()->DisplayText();
        B.Grid->DataLink()->SetActiveRecord(Old);
      }
      Cells.push_back({Cell.ToQRect(), Text});
    }
  QPainter P(&B.Image);
  P.setFont(B.Grid->font());
  const QColor Fill(Qt::white), Line(192, 192, 192);
  static double FirstMs = -1;
  Run(State, FirstMs, [&] {
    for (const TCell &C : Cells) {
      P.fillRect(C.Rect, Fill);
      P.fillRect(C.Rect.right() + 1, C.Rect.top(), 1, C.Rect.height() + 1, Line);
      P.fillRect(C.Rect.left(), C.Rect.bottom() + 1, C.Rect.width(), 1, Line);
      P.drawText(C.Rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop, C.Text);
    }
  });
  State.counters["cells"] = double(Cells.size());
}
BENCHMARK(BM_FrameFloor)->Unit(benchmark::kMillisecond)->Repetitions(GridRepetitions);

// A grid opened over the data set and its first frame, in a process of its own.
KELMO_FRESH_BENCHMARK(BM_FirstFrame, [](TFreshTimer &Timer) {
  BenchApp();
  TComputedDataSet Data(Records);
  TDataSource Source;
  Source.SetDataSet(&Data);
  QWidget Window;
  Window.resize(1920, 1080);
  QImage Image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  Timer.Start();
  Data.Open();
  auto *Grid = new TDBGridEH(&Window);
  Grid->setGeometry(0, 0, 1920, 1080);
  Grid->SetDataSource(&Source);
  Window.show();
  QCoreApplication::sendPostedEvents();
  Grid->render(&Image);
  Timer.Stop();
  Timer.Items = Grid->VisibleDataRowCount();
  if (Grid->Columns()->Count() != ComputedFields)
    Timer.Items = -1;
});

} // namespace
