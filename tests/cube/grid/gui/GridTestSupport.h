/*
 * The fixture's mouse and key helpers send Qt events to the grid, and the base class answers them
 * by calling the hooks overridden here. Many hooks write a line to Log, then answer from a public
 * field that the test has set or go on to the base class. A test therefore sets the fields, sends
 * events, and compares Log, PaintClips or the cells that Current and TopLeft report. The fixture
 * empties Log as the last step of its setup, so a test's record starts with its own events.
 */
#pragma once
// A cell grid for tests: it paints every shown cell in a plain colour (header cells
// clBtnFace, selected cells clHighlight, others clWhite) with black grid lines, and
// records its hooks with their arguments, so tests drive it with real events and read
// the order of what happened and the pixels it painted.

#include "cube/grid/xhInplaceEdit.h"
#include "cube/grid/xhInternalGrid.h"
#include "platform/gui/GuiTestSupport.h"

#include <QLineEdit>
#include <QVBoxLayout>

// GoogleTest finds PrintTo through the argument's type, so a failed comparison shows (3, 5) rather
// than the raw bytes of the struct.
inline void PrintTo(const TGridCoord &C, std::ostream *Os) { *Os << "(" << C.X << ", " << C.Y << ")"; }
inline void PrintTo(const TGridRect &R, std::ostream *Os) {
  *Os << "(" << R.Left << ", " << R.Top << ")-(" << R.Right << ", " << R.Bottom << ")";
}

class TTestGrid : public TCustomInternalGrid {
public:
  using TCustomInternalGrid::TCustomInternalGrid;
  using TCustomInternalGrid::FocusCell;
  using TCustomInternalGrid::MoveCurrent;

  QStringList Log;
  // One clip rectangle per Paint call, oldest first. The fixture clears Log but not this list, so
  // a test of a single repaint must clear it beforehand.
  QList<TRect> PaintClips;
  // Given as the text of whichever cell is asked for. Storing or committing an edit does not
  // change it, so a reopened editor starts from the same text.
  QString EditText = QStringLiteral("text");
  int MaxLength = 0;
  bool AllowEdit = true;
  bool AllowMove = true;
  QString RefusedChars;

  void FillCellArgsAtPoint(int X, int Y, TGridCellArgs &Args) override {
    const TGridCoord C = CellAtPoint(X, Y);
    FillCellArgs(C.X, C.Y, Args);
  }
  void FillCellArgs(int ACol, int ARow, TGridCellArgs &Args) override {
    Args.Reset();
    Args.Col = ACol;
    Args.Row = ARow;
    // Both indexes must be past the fixed part. With one fixed column and two fixed rows, (1, 2)
    // is the first data cell, while (0, 2) and (1, 1) are gckNone.
    Args.CellKind = ACol >= FixedCols() && ARow >= FixedRows() ? gckData : gckNone;
    Args.Text = QStringLiteral("%1:%2").arg(ACol).arg(ARow);
  }
  void Record(const QString &Line) { Log << Line; }

protected:
  // The grey fill comes first, so whatever no cell covers stays grey. Brush style is set once
  // here; the loops change only the colour and rely on it staying solid.
  void Paint() override {
    PaintClips << Canvas().ClipRect();
    const TGridGeometry &G = Geometry();
    const TAxisMetrics H = G.Horz(), V = G.Vert();
    Canvas().Brush = {clGray, bsSolid};
    Canvas().FillRect(ClientRect());
    const TGridRect Sel = SelectedRect();
    for (int R = 0; R < RowCount(); ++R) {
      if (!V.Shown(R))
        continue;
      for (int C = 0; C < ColCount(); ++C) {
        if (!H.Shown(C))
          continue;
        const TRect Cell = CellBounds(C, R);
        const bool Fixed = C < FixedCols() || R < FixedRows();
        // Fixed is tested before the selection, so a header cell inside the selected rectangle
        // keeps the header colour.
        Canvas().Brush.Color = Fixed ? clBtnFace : Sel.Contains(C, R) ? clHighlight : clWhite;
        Canvas().FillRect(Cell);
        Canvas().Brush.Color = clBlack;
        // The lines lie just outside the cell's bounds, whose right and bottom edges are
        // exclusive. A cell from 0 to 50 gets its line at pixel 50, and the next column starts at
        // 51. The extra pixel in length fills the corner where the two lines meet.
        Canvas().FillRect({Cell.Left, Cell.Bottom, Cell.Right + 1, Cell.Bottom + 1});
        // Right to left, the next column lies on the left, so the vertical line moves to the pixel
        // before Left.
        Canvas().FillRect(G.RightToLeft ? TRect{Cell.Left - 1, Cell.Top, Cell.Left, Cell.Bottom + 1}
                                        : TRect{Cell.Right, Cell.Top, Cell.Right + 1, Cell.Bottom + 1});
      }
    }
  }
  bool CanEditCell(int C, int R) override {
    Record(QStringLiteral("CanEditCell %1,%2").arg(C).arg(R));
    return AllowEdit;
  }
  // The line is logged before the base class runs, so any hooks called from inside it appear later
  // in Log.
  TMyInplaceEdit *CreateInplaceEditor() override {
    Record(QStringLiteral("CreateInplaceEditor"));
    return TCustomInternalGrid::CreateInplaceEditor();
  }
  QString EditorMaskFor(int C, int R) override {
    Record(QStringLiteral("EditorMaskFor %1,%2").arg(C).arg(R));
    return TCustomInternalGrid::EditorMaskFor(C, R);
  }
  QString EditorTextFor(int C, int R) override {
    Record(QStringLiteral("EditorTextFor %1,%2").arg(C).arg(R));
    return EditText;
  }
  int EditorMaxLength() override {
    Record(QStringLiteral("EditorMaxLength"));
    return MaxLength;
  }
  // The text is put in last because arg() would otherwise take a %1 typed by the user for a place
  // marker. The text is logged, not kept.
  void StoreEditorText(int C, int R, const QString &Text) override {
    Record(QStringLiteral("StoreEditorText %1,%2 %3").arg(C).arg(R).arg(Text));
  }
  void CommitEditText(int C, int R, const QString &Text) override {
    Record(QStringLiteral("CommitEditText %1,%2 %3").arg(C).arg(R).arg(Text));
  }
  void CellClick(int C, int R) override {
    Record(QStringLiteral("CellClick %1,%2").arg(C).arg(R));
    TCustomInternalGrid::CellClick(C, R);
  }
  void CellDblClick(int C, int R) override {
    Record(QStringLiteral("CellDblClick %1,%2").arg(C).arg(R));
    TCustomInternalGrid::CellDblClick(C, R);
  }
  void WidthsChanged() override {
    Record(QStringLiteral("WidthsChanged"));
    TCustomInternalGrid::WidthsChanged();
  }
  // These three stop at the record and do not go on to the base class, unlike the clicks and
  // WidthsChanged.
  void AfterColumnMove(int From, int To) override { Record(QStringLiteral("AfterColumnMove %1,%2").arg(From).arg(To)); }
  void AfterRowMove(int From, int To) override { Record(QStringLiteral("AfterRowMove %1,%2").arg(From).arg(To)); }
  void AfterSizeChange(int C, int R) override { Record(QStringLiteral("AfterSizeChange %1,%2").arg(C).arg(R)); }
  // This and the two move checks leave no line in Log, so tests see their effect only through what
  // the grid does next.
  bool EditorAcceptsChar(QChar Ch) override { return !RefusedChars.contains(Ch); }
  bool RowMoveCheck(int, int) override { return AllowMove; }
  bool ColumnMoveCheck(int, int) override { return AllowMove; }
};

// A window (the grid's owner) holding the grid of the geometry tests and an edit after
// it: six columns 50 wide (one fixed), thirty rows 20 high (two fixed), a client of
// 200 x 200 without scroll bars. Columns start at 0, 51, 102, 153 (cut), 204; rows at
// 0, 21, 42, 63, ... (row 9 at 189 is cut). The largest top-left cell is (4, 23).
class GridFixture : public GuiTest::Fixture {
protected:
  // The window is shown and activated, and its events processed, before the grid asks for focus,
  // since an inactive window does not give its children keyboard focus. Log is cleared last to
  // drop the hooks that setup itself set off.
  GridFixture() {
    Window.resize(300, 300);
    Grid = new TTestGrid(&Window);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetScrollBars(ssNone);
    Grid->setGeometry(0, 0, 200, 200);
    Grid->SetDefaultColWidth(50);
    Grid->SetColCount(6);
    Grid->SetRowCount(30);
    Grid->SetFixedCols(1);
    Grid->SetFixedRows(2);
    Next = new QLineEdit(&Window);
    Next->setObjectName(QStringLiteral("Next"));
    Next->setGeometry(0, 250, 100, 20);
    Window.show();
    Window.activateWindow();
    QApplication::processEvents();
    Grid->setFocus();
    QApplication::processEvents();
    Grid->Log.clear();
  }

  // Real mouse events on the grid at a client point.
  void Press(int X, int Y, Qt::KeyboardModifiers M = Qt::NoModifier, Qt::MouseButton B = Qt::LeftButton) {
    // Press names B both as the button that changed and as held. Release passes no held buttons,
    // because Qt reports the state after the event.
    QMouseEvent E = GuiTest::MouseEvent(QEvent::MouseButtonPress, Grid, {X, Y}, B, B, M);
    QApplication::sendEvent(Grid, &E);
  }
  // The left button counts as held by default, so a plain call continues a drag; pass Qt::NoButton
  // for hovering.
  void MoveTo(int X, int Y, Qt::MouseButtons Buttons = Qt::LeftButton) {
    QMouseEvent E = GuiTest::MouseEvent(QEvent::MouseMove, Grid, {X, Y}, Qt::NoButton, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Grid, &E);
  }
  void Release(int X, int Y, Qt::KeyboardModifiers M = Qt::NoModifier, Qt::MouseButton B = Qt::LeftButton) {
    QMouseEvent E = GuiTest::MouseEvent(QEvent::MouseButtonRelease, Grid, {X, Y}, B, Qt::NoButton, M);
    QApplication::sendEvent(Grid, &E);
  }
  void Click(int X, int Y, Qt::KeyboardModifiers M = Qt::NoModifier) {
    Press(X, Y, M);
    Release(X, Y, M);
  }
  // A key pressed where the focus is (the grid or its editor).
  void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier, const QString &Text = QString()) {
    // The focus is looked up afresh for each key. In Type, if the first character opens an editor
    // that takes the focus, the following characters go to that editor.
    QWidget *Target = QApplication::focusWidget() ? QApplication::focusWidget() : Grid;
    GuiTest::PressKey(Target, K, M, Text);
    QApplication::processEvents();
  }
  void Type(const QString &Text) {
    for (QChar C : Text)
      Key(0, Qt::NoModifier, QString(C));
  }
  TGridCoord Current() const { return {Grid->Col(), Grid->Row()}; }
  TGridCoord TopLeft() const { return {Grid->LeftCol(), Grid->TopRow()}; }

  // Window is the Qt parent of Grid and Next and deletes both, so the raw pointers below must not
  // be deleted.
  QWidget Window;
  TTestGrid *Grid;
  QLineEdit *Next;
};
