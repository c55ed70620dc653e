#pragma once
// The cube grid over a view of a small cube, in a window that stands for the pivot
// grid control: it owns the view model and the grid, is the Sender of the grid's
// events and hands the view's change message to the grid as it arrives. Text is
// measured by a fixed-width measurer (7 pixels a character, lines of 13), so positions
// come out the same on any machine; pixels are read from grab() away from glyphs.

#include "cube/engine/HeaderTreesTestUtil.h"

#include "cube/grid/xhInternalGridCube.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/FormatSettings.h"

class TGridHost : public QWidget {
public:
  TInternalGrid *Grid = nullptr;

protected:
  bool event(QEvent *E) override {
    if (E->type() == TMessageEvent::EventType() && Grid)
      return QCoreApplication::sendEvent(Grid, E);
    return QWidget::event(E);
  }
};

// A flat dimension "item" of Items members on the rows ("Item 1", ...), "month" of
// six members on the columns, one summary "amount" with the value item x 10 + month.
inline TSyntheticCube ManyRowsCube(int Items) {
  TSyntheticCube C;
  QStringList Names;
  for (int I = 0; I < Items; ++I)
    Names << QStringLiteral("Item %1").arg(I + 1);
  C.Dims = {{u"item"_qs, Items, dgRow, {}, dsDatabase, Names}, {u"month"_qs, 6, dgCol}};
  C.Summaries = {u"amount"_qs};
  C.Rows = Items * 6;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R / 6;
    M[1] = R % 6;
    V[0] = (R / 6) * 10 + R % 6;
  };
  return C;
}

class CubeGridFixture : public GuiTest::Fixture {
protected:
  CubeGridFixture() {
    Host.resize(600, 300);
    View = new TGridInfo(&Host);
    Grid = new TInternalGrid(&Host, View);
    Host.Grid = Grid;
    Grid->SetScrollBars(ssNone);
    Grid->setGeometry(0, 0, 500, 250);
    Grid->SetDefaultColWidth(60);
    Cube->Options()->SetShowProgressBar(false);
    View->SetCube(Cube);
    Grid->SetCube(Cube);
    Load(TinyCube());
    Host.show();
    QApplication::processEvents();
  }

  void Load(const TSyntheticCube &Shape) {
    Shape.LoadInto(*Cube);
    Deliver();
  }
  // The view's change messages reach the grid.
  static void Deliver() { QCoreApplication::sendPostedEvents(); }
  // Messages delivered and pending paints done.
  static void Flush() {
    Deliver();
    QApplication::processEvents();
  }
  // One frame of the grid.
  QImage Image() {
    Flush();
    return GuiTest::Grab(Grid);
  }
  // A number as the data cells show it: "40.00" with the decimal separator in use.
  static QString Num(QString Text) {
    Text.replace(u'.', FormatSettings().DecimalSeparator);
    return Text;
  }
  static QColor Rgb(TColor C) { return ColorToQColor(C); }
  TLabelNode *Row(const QString &Path) const { return NodeAt(View->RowTree(), Path); }
  TLabelNode *Col(const QString &Path) const { return NodeAt(View->ColumnTree(), Path); }
  void Open(const QString &Path, bool Hierarchy) {
    TLabelNode *N = Row(Path) ? Row(Path) : Col(Path);
    ASSERT_TRUE(N) << Path.toStdString();
    View->ExpandNode(N, Hierarchy);
    Deliver();
  }

  TTextMeasurerScope Fixed{std::make_unique<TFixedWidthMeasurer>(7, 13)};
  TComponent CubeOwner;
  TVorantis *Cube = new TVorantis(&CubeOwner);
  TGridHost Host;
  TGridInfo *View;
  TInternalGrid *Grid;
};
