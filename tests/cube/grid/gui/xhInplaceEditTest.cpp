#include "GridTestSupport.h"

namespace {

class InplaceEditTest : public GridFixture {
protected:
  InplaceEditTest() {
    Grid->SetOptions(hgRangeSelect | hgColSizing | hgEditing);
    Grid->OnChangeEditText = [this](TObject *Sender, int C, int R, const QString &Text) {
      Grid->Record(QStringLiteral("OnChangeEditText %1 %2,%3 %4").arg(Sender == &Window).arg(C).arg(R).arg(Text));
    };
    Grid->FocusCell(2, 3, true);
    Grid->Log.clear();
  }
  TMyInplaceEdit *Editor() const { return Grid->Editor(); }
  bool Shown() const { return Editor() && Editor()->isVisible(); }
};

} // namespace

TEST_F(InplaceEditTest, F2OpensWithTheHooksInOrderAndTheCaretAtTheEnd) {
  Key(Qt::Key_F2);
  EXPECT_EQ(Grid->Log, QStringList({"CanEditCell 2,3", "CreateInplaceEditor", "EditorMaskFor 2,3",
                                    "EditorTextFor 2,3", "EditorMaxLength"}));
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(Grid->EditorOpen());
  EXPECT_EQ(Editor()->text(), QStringLiteral("text"));
  EXPECT_FALSE(Editor()->hasSelectedText());
  EXPECT_EQ(Editor()->cursorPosition(), 4);
  EXPECT_EQ(TRect::FromQRect(Editor()->geometry()), Grid->CellBounds(2, 3));
  EXPECT_EQ(Grid->EditorCol(), 2);
  EXPECT_EQ(Grid->EditorRow(), 3);
  EXPECT_TRUE(Editor()->hasFocus());
  EXPECT_TRUE(Grid->IsActiveControl());
}

TEST_F(InplaceEditTest, EveryChangeIsPushedAndEnterCommits) {
  Key(Qt::Key_F2);
  Grid->Log.clear();
  Type(QStringLiteral("ąb"));
  Key(Qt::Key_Return);
  EXPECT_EQ(Grid->Log, QStringList({"StoreEditorText 2,3 textą", "OnChangeEditText 1 2,3 textą",
                                    "StoreEditorText 2,3 textąb", "OnChangeEditText 1 2,3 textąb",
                                    "StoreEditorText 2,3 textąb", "OnChangeEditText 1 2,3 textąb",
                                    "CommitEditText 2,3 textąb"}));
  EXPECT_FALSE(Grid->EditorOpen());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Grid->EditorCol(), -1);
  EXPECT_EQ(Grid->EditorRow(), -1);
  EXPECT_TRUE(Grid->hasFocus());
}

TEST_F(InplaceEditTest, EscapeDiscardsTheTypedText) {
  Key(Qt::Key_Return); // Enter on the grid opens the editor with all text selected
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Editor()->selectedText(), QStringLiteral("text"));
  Type(QStringLiteral("x"));
  Grid->Log.clear();
  Key(Qt::Key_Escape);
  EXPECT_TRUE(Grid->Log.isEmpty()); // no StoreEditorText, no commit
  EXPECT_FALSE(Grid->EditorOpen());
  EXPECT_EQ(Grid->EditorCol(), -1);
  // Escape with the editor closed is consumed and changes nothing.
  QKeyEvent Esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Grid, &Esc);
  EXPECT_TRUE(Esc.isAccepted());
  EXPECT_TRUE(Grid->Log.isEmpty());
  EXPECT_EQ(Current(), (TGridCoord{2, 3}));
}

TEST_F(InplaceEditTest, ATypedCharacterOpensTheEditorAndReplacesTheText) {
  int Presses = 0;
  Grid->OnKeyPress = [&](TObject *, QChar &) { ++Presses; };
  Key(Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Editor()->text(), QStringLiteral("z"));
  EXPECT_EQ(Presses, 1); // once, from the editor
  EXPECT_TRUE(Grid->Log.contains(QStringLiteral("StoreEditorText 2,3 z")));
  // Backspace opens it too.
  Key(Qt::Key_Escape);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Editor()->text(), QString());
}

TEST_F(InplaceEditTest, RefusedCellsAndUnmodifiableText) {
  Grid->AllowEdit = false;
  Key(Qt::Key_F2);
  Key(Qt::Key_Return);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(Grid->EditorOpen());

  Grid->AllowEdit = true;
  Grid->MaxLength = -1;
  Key(Qt::Key_F2);
  ASSERT_TRUE(Shown());
  EXPECT_FALSE(Grid->EditModifiable());
  Type(QStringLiteral("x"));
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Home);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Editor()->text(), QStringLiteral("text"));
  Grid->MaxLength = 6;
  Key(Qt::Key_Escape);
  Key(Qt::Key_F2);
  Type(QStringLiteral("xyz"));
  EXPECT_EQ(Editor()->text(), QStringLiteral("textxy")); // the limit holds
}

TEST_F(InplaceEditTest, EditMaskFromTheEventAndWideTextUnderIt) {
  QString SeenText = QStringLiteral("unset");
  int SeenCol = -1;
  Grid->OnGetEditMask = [&](TObject *Sender, TGetEditTextEventArgs &Args) {
    EXPECT_EQ(Sender, &Window);
    SeenText = Args.Text;
    SeenCol = Args.Col;
    Args.Text = QStringLiteral(">LLL");
  };
  Grid->EditText = QString();
  Key(Qt::Key_F2);
  EXPECT_EQ(SeenCol, 2);
  EXPECT_TRUE(SeenText.isEmpty()); // filled by FillCellArgs, then the text emptied
  EXPECT_EQ(Editor()->inputMask(), QStringLiteral(">AAA;_"));
  Editor()->setCursorPosition(0);
  Type(QStringLiteral("żół"));
  Key(Qt::Key_Return);
  EXPECT_TRUE(Grid->Log.contains(QStringLiteral("CommitEditText 2,3 ŻÓŁ")));
}

TEST_F(InplaceEditTest, NavigationLeavesTheEditorCommitting) {
  Key(Qt::Key_F2);
  Type(QStringLiteral("1"));
  Grid->Log.clear();
  Key(Qt::Key_Down); // from the editor to the grid
  EXPECT_EQ(Current(), (TGridCoord{2, 4}));
  EXPECT_EQ(Grid->Log.mid(0, 3), QStringList({"StoreEditorText 2,3 text1", "OnChangeEditText 1 2,3 text1",
                                              "CommitEditText 2,3 text1"}));
  EXPECT_FALSE(Grid->EditorOpen());
  // A click on the current cell opens the editor; a click elsewhere commits and moves.
  Click(110, 95); // (2, 4)
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Editor()->selectedText(), QStringLiteral("text"));
  Grid->Log.clear();
  Type(QStringLiteral("9"));
  Click(60, 95);
  EXPECT_TRUE(Grid->Log.contains(QStringLiteral("CommitEditText 2,4 9")));
  EXPECT_EQ(Current(), (TGridCoord{1, 4}));
  EXPECT_FALSE(Shown());
}

TEST_F(InplaceEditTest, TabLeavesTheGridAndCommits) {
  Key(Qt::Key_F2);
  Type(QStringLiteral("t"));
  Grid->Log.clear();
  Key(Qt::Key_Tab);
  EXPECT_TRUE(Next->hasFocus());
  EXPECT_TRUE(Grid->Log.contains(QStringLiteral("CommitEditText 2,3 textt")));
  EXPECT_FALSE(Grid->EditorOpen());
  EXPECT_FALSE(Shown());
  // Tab on the grid itself leaves it too.
  Grid->setFocus();
  Key(Qt::Key_Tab);
  EXPECT_TRUE(Next->hasFocus());
}

TEST_F(InplaceEditTest, AlwaysShownEditorFollowsTheCurrentCell) {
  Grid->SetOptions(Grid->Options() | hgAlwaysShowEditor);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Shown());
  Key(Qt::Key_Return); // selects all, the editor stays
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Editor()->selectedText(), QStringLiteral("text"));
  Key(Qt::Key_Return); // all selected: the caret goes to the end
  EXPECT_FALSE(Editor()->hasSelectedText());
  Grid->Log.clear();
  Key(Qt::Key_Down);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Grid->EditorRow(), 4);
  EXPECT_TRUE(Grid->Log.contains(QStringLiteral("EditorTextFor 2,4")));
  EXPECT_EQ(TRect::FromQRect(Editor()->geometry()), Grid->CellBounds(2, 4));
  // Left at the start of the text goes to the grid.
  Editor()->setCursorPosition(0);
  Key(Qt::Key_Left);
  EXPECT_EQ(Grid->Col(), 1);
  // Scrolling carries the editor with its cell.
  Grid->SetTopRow(3);
  EXPECT_EQ(TRect::FromQRect(Editor()->geometry()), Grid->CellBounds(1, 4));
}

TEST_F(InplaceEditTest, ASecondPressOnTheEditorIsADoubleClickAndTheWheelScrollsTheGrid) {
  Click(110, 70); // the current cell: the editor opens under the mouse
  ASSERT_TRUE(Shown());
  Grid->Log.clear();
  GuiTest::Click(Editor(), QPoint(5, 5));
  EXPECT_EQ(Grid->Log, QStringList({"CellDblClick 2,3"}));
  QWheelEvent Wheel(QPointF(5, 5), QPointF(Editor()->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Editor(), &Wheel);
  EXPECT_EQ(Grid->Row(), 4);
}

TEST_F(InplaceEditTest, ALayoutResetDropsTheEditorWithoutCommitting) {
  Key(Qt::Key_F2);
  Type(QStringLiteral("x"));
  Grid->Log.clear();
  Grid->SetFixedRows(1); // the cell the editor was opened on is no longer (2, 3)
  EXPECT_FALSE(Grid->Log.join(' ').contains(QStringLiteral("Commit")));
  EXPECT_EQ(Grid->EditorCol(), -1);
  EXPECT_FALSE(Shown());
}

TEST_F(InplaceEditTest, RefusedCharactersF2AndKeyUp) {
  Grid->RefusedChars = QStringLiteral("#");
  QStringList Keys;
  Grid->OnKeyDown = [&](TObject *S, TKey &K, TShiftState) { Keys << QStringLiteral("down %1 %2").arg(S == Grid).arg(K, 0, 16); };
  Grid->OnKeyUp = [&](TObject *S, TKey &K, TShiftState) { Keys << QStringLiteral("up %1 %2").arg(S == Grid).arg(K, 0, 16); };
  Key(Qt::Key_Return);
  ASSERT_TRUE(Shown());
  Keys.clear();
  Key(Qt::Key_F2); // raises the grid's key-down event, then the caret goes to the end
  EXPECT_FALSE(Editor()->hasSelectedText());
  EXPECT_EQ(Keys, QStringList({"down 1 1000031", "up 1 1000031"}));
  Type(QStringLiteral("a#b"));
  EXPECT_EQ(Editor()->text(), QStringLiteral("textab"));
}

TEST_F(InplaceEditTest, AnotherWindowHidesTheEditorForAWhile) {
  Key(Qt::Key_F2);
  Type(QStringLiteral("w"));
  Grid->Log.clear();
  QLineEdit Other;
  Other.show();
  QApplication::setActiveWindow(&Other);
  Other.setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(Other.hasFocus());
  EXPECT_TRUE(Grid->Log.contains(QStringLiteral("CommitEditText 2,3 textw")));
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(Grid->EditorOpen()); // the edit goes on when the window is back
  QApplication::setActiveWindow(&Window);
  QApplication::processEvents();
  EXPECT_TRUE(Shown());
}

// Editing and range selection work together, as in a spreadsheet: Shift+arrows,
// Shift+click and dragging select a block (an open editor commits and closes); the
// editor opens on F2, Enter, typing or a click on the current cell, never on a drag.
TEST_F(InplaceEditTest, RangesAreSelectedWhileEditingIsOn) {
  // Columns 51 wide from 0 (column 3 is cut), rows 21 high from 0.
  Grid->FocusCell(1, 3, true);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Grid->SelectedRect(), (TGridRect{1, 3, 2, 4}));
  EXPECT_FALSE(Shown());

  Key(Qt::Key_F2);
  ASSERT_TRUE(Shown());
  Type(QStringLiteral("5"));
  Grid->Log.clear();
  Click(60, 130, Qt::ShiftModifier); // (1, 6)
  EXPECT_TRUE(Grid->Log.contains(QStringLiteral("CommitEditText 2,4 text5")));
  EXPECT_EQ(Grid->SelectedRect(), (TGridRect{1, 4, 2, 6}));
  EXPECT_FALSE(Shown());

  // A drag from the current cell selects; it opens no editor.
  Click(60, 50); // (1, 2)
  EXPECT_FALSE(Shown());
  Press(60, 50);
  MoveTo(140, 95);
  Release(140, 95);
  EXPECT_EQ(Grid->SelectedRect(), (TGridRect{1, 2, 2, 4}));
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(Grid->EditorOpen());

  // A click on the current cell, and typing, open the editor on that cell alone.
  Click(60, 50);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Grid->SelectedRect(), (TGridRect{1, 2, 1, 2}));
  Key(Qt::Key_Escape);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Grid->SelectedRect(), (TGridRect{1, 2, 1, 3}));
  Type(QStringLiteral("7"));
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Editor()->text(), QStringLiteral("7"));
}
