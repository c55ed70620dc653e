// The data grid's keys and mouse by real events, offscreen: both key tables, appending
// from the keys, deleting through the confirmation, Escape, the titles as buttons,
// clicks, the wheel, sizing and moving columns.

#include "DBGridTestSupport.h"

#include "platform/data/Fields.h"

#include <QWheelEvent>

namespace {

// Sends key, mouse and wheel events to a data grid and compares the current record, the data set's
// state, the selected column and the handler calls with expected values. SetUp gives each test a
// new set of 40 records and a new grid. Many tests run a table of cases on that one grid, so
// options and deletions carry over from case to case unless the loop resets them. Columns are
// counted in two ways: NAME is data column 1 but grid column 2, because grid column 0 is the
// indicator. Grid row 0 holds the titles, so record rows start at 1.
class DBGridInput : public DBGridFixture {
protected:
  void SetUp() override {
    MakeData(40);
    MakeGrid(400, 200);
    // Measured after MakeGrid because it depends on the window's height; expected ids are computed
    // from it, such as 5 + Page after PgDn.
    Page = Grid->VisibleDataRowCount();
  }
  // Record RecNo current at the bottom of the window (reached from the first record),
  // data column DataCol current.
  void Start(int RecNo, int DataCol) {
    // Going to the first record puts the window at the top, so the move scrolls no further than
    // needed: at record 20 the window shows 20 - Page + 1 to 20. A RecNo up to Page does not
    // scroll, so record 3 is then in the third record row.
    Data->First();
    Data->MoveBy(RecNo - 1);
    Grid->SetSelectedIndex(DataCol);
  }
  void Wheel(int Delta, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    const QPoint P = CellCentre(2, 2);
    // The pixel delta stays empty and the turn goes into the angle delta, where 120 is one notch
    // and a negative value turns the wheel down.
    QWheelEvent E(QPointF(P), QPointF(Grid->mapToGlobal(P)), QPoint(), QPoint(0, Delta), Qt::NoButton, Mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid, &E);
  }
  void ClickAt(QPoint P, Qt::MouseButton Button = Qt::LeftButton) { GuiTest::Click(Grid, P, Button); }
  TField *FieldOf(const char *Name) { return Data->FieldByName(QString::fromLatin1(Name)); }
  int Page = 0;
};

TEST_F(DBGridInput, KeyTables) {
  struct TCase {
    const char *Name;
    int Key;
    Qt::KeyboardModifiers Mods;
    int FromRec, FromCol; // data column
    int Id, Col;          // where it ends
  };
  const int Last = 4;
  const TCase Cases[] = {
      // With Ctrl: the window's ends, the first and last column, the data set's ends.
      {"Ctrl+Up: the window's first", Qt::Key_Up, Qt::ControlModifier, 20, 1, 20 - Page + 1, 1},
      {"Ctrl+PgUp: the same", Qt::Key_PageUp, Qt::ControlModifier, 20, 1, 20 - Page + 1, 1},
      {"Ctrl+Down: the window's last", Qt::Key_Down, Qt::ControlModifier, 1, 1, Page, 1},
      {"Ctrl+PgDn: the same", Qt::Key_PageDown, Qt::ControlModifier, 1, 1, Page, 1},
      {"Ctrl+Left: the first column", Qt::Key_Left, Qt::ControlModifier, 5, 3, 5, 0},
      {"Ctrl+Right: the last column", Qt::Key_Right, Qt::ControlModifier, 5, 1, 5, Last},
      {"Ctrl+Home: the first record", Qt::Key_Home, Qt::ControlModifier, 20, 2, 1, 2},
      {"Ctrl+End: the last record", Qt::Key_End, Qt::ControlModifier, 3, 2, 40, 2},
      // Without.
      {"Up", Qt::Key_Up, Qt::NoModifier, 5, 1, 4, 1},
      {"Down", Qt::Key_Down, Qt::NoModifier, 5, 1, 6, 1},
      {"PgUp", Qt::Key_PageUp, Qt::NoModifier, 30, 1, 30 - Page, 1},
      {"PgDn", Qt::Key_PageDown, Qt::NoModifier, 5, 1, 5 + Page, 1},
      {"Left", Qt::Key_Left, Qt::NoModifier, 5, 2, 5, 1},
      {"Right", Qt::Key_Right, Qt::NoModifier, 5, 2, 5, 3},
      {"Left stops at the first column", Qt::Key_Left, Qt::NoModifier, 5, 0, 5, 0},
      {"Home: the first column", Qt::Key_Home, Qt::NoModifier, 5, 3, 5, 0},
      {"End: the last column", Qt::Key_End, Qt::NoModifier, 5, 1, 5, Last},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, 5, 1, 5, 2},
      {"Tab wraps to the next record", Qt::Key_Tab, Qt::NoModifier, 5, Last, 6, 0},
      {"Shift+Tab wraps back", Qt::Key_Backtab, Qt::ShiftModifier, 5, 0, 4, Last},
      {"Up at the first record stays", Qt::Key_Up, Qt::NoModifier, 1, 1, 1, 1},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Start(C.FromRec, C.FromCol);
    // Ids equal record numbers here; if the start were wrong, the position after the key would
    // prove nothing.
    ASSERT_EQ(CurrentId(), C.FromRec);
    Key(C.Key, C.Mods);
    EXPECT_EQ(CurrentId(), C.Id);
    EXPECT_EQ(Grid->SelectedIndex(), C.Col);
    EXPECT_EQ(Data->State(), dsBrowse);
  }

  // Without tabs in the options Tab leaves the grid (the key is not the grid's).
  Start(5, 1);
  Grid->SetOptions(Grid->Options() & ~TDBGridOptions(dgTabs));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Grid->SelectedIndex(), 1);
  // With whole rows selected Home and End go to the data set's ends.
  Grid->SetOptions(Grid->Options() | dgRowSelect);
  // In the table End changed the column and kept record 5; with dgRowSelect the same key changes
  // the record, so the option is set after the table has run.
  Key(Qt::Key_End);
  EXPECT_EQ(CurrentId(), 40);
  Key(Qt::Key_Home);
  EXPECT_EQ(CurrentId(), 1);
}

// Each refusing case differs from the allowed one in a single setting, so a failure names the
// condition that was missed. Down is tried on the last record, where there is no next one to move
// to, and Insert on record 10.
TEST_F(DBGridInput, DownAndInsertAppendOnlyWhenAllowed) {
  struct TCase {
    const char *Name;
    bool Editing, ReadOnly, DisableDownKeyAppend;
    bool Appends;
  };
  const TCase Cases[] = {
      {"allowed", true, false, false, true},
      {"without dgEditing", false, false, false, false},
      {"read-only", true, true, false, false},
      {"DisableDownKeyAppend", true, false, true, false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid->SetOptions(C.Editing ? Grid->Options() | dgEditing : Grid->Options() & ~TDBGridOptions(dgEditing));
    Grid->SetReadOnly(C.ReadOnly);
    Grid->SetDisableDownKeyAppend(C.DisableDownKeyAppend);
    Data->Last();
    Key(Qt::Key_Down);
    EXPECT_EQ(Data->State() == dsInsert, C.Appends);
    if (C.Appends) {
      // Grid rows count from 0, so with one title row the last of the Page record rows is 1 + Page
      // - 1 = Page.
      EXPECT_EQ(Grid->Row(), Grid->TitleOffset() + Page - 1) << "the new record at the bottom";
      // Leaving the empty new record drops it.
      Key(Qt::Key_Up);
      EXPECT_EQ(Data->State(), dsBrowse);
      EXPECT_EQ(Data->RecordCount(), 40);
    } else {
      EXPECT_EQ(CurrentId(), 40);
    }
    // Ends an insert that is still open, so the result for Insert below is not owed to the Down
    // key before it.
    Data->Cancel();
    Data->SetRecNo(10);
    Key(Qt::Key_Insert);
    EXPECT_EQ(Data->State() == dsInsert, C.Appends) << "Insert";
    Data->Cancel();
  }
}

// The cases share one shrinking data set: 40 records after the first two, 39 after the third, 35
// after the fourth. The delete that fails halfway then removes one and the unconfirmed delete
// another, which leaves 33.
TEST_F(DBGridInput, CtrlDeleteConfirms) {
  Grid->SetOptions(Grid->Options() | dgMultiSelect);
  struct TCase {
    const char *Name;
    bool AllowDelete;
    // Counts the Shift+Down presses, which select one record more because the starting record is
    // included: 3 presses from record 5 select 4.
    int Selected; // records selected before
    TModalResult Answer;
    QStringList Boxes;
    int Left;
  };
  const TCase Cases[] = {
      {"inert while AllowDelete is off", false, 0, mrOk, {}, 40},
      {"one record, refused", true, 0, mrCancel, {"Delete record?"}, 40},
      {"one record", true, 0, mrOk, {"Delete record?"}, 39},
      {"selected records", true, 3, mrOk, {"Delete all selected records?"}, 36},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid->SetAllowDelete(C.AllowDelete);
    // Forgets the boxes and errors of the previous case; the answer is set afterwards, since the
    // reset would wipe it out.
    Shown = {};
    Shown.Answer = C.Answer;
    Data->SetRecNo(5);
    for (int I = 0; I < C.Selected; ++I)
      Key(Qt::Key_Down, Qt::ShiftModifier);
    const int Before = Data->RecordCount();
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Shown.Boxes, C.Boxes);
    // Left assumes a full 40 records, so earlier deletions are taken off. In the last case Before
    // is 39 and 36 - (40 - 39) = 35, which is 39 less the 4 selected.
    EXPECT_EQ(Data->RecordCount(), C.Left - (40 - Before));
    EXPECT_EQ(Grid->SelectedRows().Count(), 0);
    EXPECT_EQ(Grid->LayoutLock(), 0);
    EXPECT_FALSE(Data->ControlsDisabled());
    EXPECT_TRUE(Shown.Errors.isEmpty());
  }
  // A delete the data set refuses halfway: the error is shown, the grid is not left
  // frozen (layout held, controls disabled) and the records not deleted stay selected.
  Shown = {};
  Shown.Answer = mrOk;
  Data->SetRecNo(10);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(Grid->SelectedRows().Count(), 3);
  const int Count = Data->RecordCount();
  int Deletes = 0;
  // The second of three deletes throws, so one record is gone and two are still selected when the
  // error arrives. The handler refers to a local counter and is removed right after the key.
  Data->BeforeDelete = [&](TDataSet *) {
    if (++Deletes == 2)
      throw EDatabaseError(QStringLiteral("Record locked"));
  };
  Key(Qt::Key_Delete, Qt::ControlModifier);
  Data->BeforeDelete = nullptr;
  EXPECT_EQ(Shown.Errors, QStringList{QStringLiteral("Record locked")});
  EXPECT_EQ(Data->RecordCount(), Count - 1);
  EXPECT_EQ(Grid->SelectedRows().Count(), 2);
  EXPECT_EQ(Grid->LayoutLock(), 0);
  EXPECT_EQ(Grid->LayoutUpdateCount(), 0);
  EXPECT_FALSE(Data->ControlsDisabled());
  // A plain Down clears the two selections that were kept and shows that the grid's row matches
  // the link's active record again.
  Key(Qt::Key_Down);
  EXPECT_EQ(Grid->Row(), Grid->TitleOffset() + Grid->DataLink()->ActiveRecord()) << "the grid follows again";
  EXPECT_EQ(Grid->SelectedRows().Count(), 0);

  // Without the confirmation option nothing is asked.
  Grid->SetOptions(Grid->Options() & ~TDBGridOptions(dgConfirmDelete));
  Shown = {};
  const int Before = Data->RecordCount();
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(Shown.Boxes.isEmpty());
  EXPECT_EQ(Data->RecordCount(), Before - 1);
}

// Typing puts the data set into edit and marks the link as modified. The first Escape clears that
// mark and restores the shown text, and the second one leaves the edit.
TEST_F(DBGridInput, EscapeDropsTheTextThenTheEdit) {
  Start(3, 1);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->isVisible());
  Grid->InplaceEditor()->selectAll();
  Type(QStringLiteral("Nowa"));
  EXPECT_EQ(Data->State(), dsEdit);
  EXPECT_TRUE(Grid->DataLink()->Modified());
  // With pending text: the text goes, the record stays in edit.
  Key(Qt::Key_Escape);
  EXPECT_EQ(Data->State(), dsEdit);
  EXPECT_FALSE(Grid->DataLink()->Modified());
  EXPECT_EQ(Grid->EditText(), QStringLiteral("Name 3"));
  // Without: the edit is cancelled.
  Key(Qt::Key_Escape);
  EXPECT_EQ(Data->State(), dsBrowse);
  EXPECT_EQ(Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Name 3"));
}

// The typed text has to reach record 3 and not the record moved to. If it were written after the
// move instead of before it, the next record would read "Zmieniony" in place of its own name.
TEST_F(DBGridInput, LeavingTheRecordPostsItsTextOnly) {
  struct TCase {
    const char *Name;
    int Key;
    Qt::KeyboardModifiers Mods;
    int NextId;
  };
  const TCase Cases[] = {
      {"Down", Qt::Key_Down, Qt::NoModifier, 4},
      {"Up", Qt::Key_Up, Qt::NoModifier, 2},
      {"PgDn", Qt::Key_PageDown, Qt::NoModifier, 3 + Page},
      {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier, 1},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Start(3, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->isVisible());
    Grid->InplaceEditor()->selectAll();
    Type(QStringLiteral("Zmieniony"));
    Key(C.Key, C.Mods);
    EXPECT_EQ(CurrentId(), C.NextId);
    EXPECT_EQ(Data->State(), dsBrowse) << "the next record is not put into edit";
    EXPECT_EQ(FieldOf("NAME")->AsString(), QStringLiteral("Name %1").arg(C.NextId));
    // Returns to see what was posted, then restores "Name 3" so the next case starts from the same
    // data.
    Data->SetRecNo(3);
    EXPECT_EQ(FieldOf("NAME")->AsString(), QStringLiteral("Zmieniony"));
    Data->Edit();
    FieldOf("NAME")->SetAsString(QStringLiteral("Name 3"));
    Data->Post();
  }
}

// The handlers write to one log and the whole log is compared, so an extra call fails just as a
// missing one does. Their column numbers differ: the button handler gets data column 1 for NAME,
// the right-click handler grid column 3 for AMOUNT, which is data column 2.
TEST_F(DBGridInput, TitleButtonsAndClicks) {
  QStringList Log;
  Grid->OnTitleBtnClick = [&](TObject *, int ACol, TColumnEH *Column) {
    Log << QStringLiteral("button %1 %2").arg(ACol).arg(Column->FieldName());
  };
  Grid->OnTitleClick = [&](TColumnEH *Column) { Log << QStringLiteral("title ") + Column->FieldName(); };
  Grid->OnCellClick = [&](TColumnEH *Column) { Log << QStringLiteral("cell ") + Column->FieldName(); };
  Grid->OnIndicatorClick = [&](TObject *, int ACol) { Log << QStringLiteral("indicator %1").arg(ACol); };
  Grid->OnTitleRightClick = [&](TObject *, int ACol, TMouseButton Button, const TRect &R, TColumnEH *Column) {
    Log << QStringLiteral("right %1 %2 %3 %4").arg(ACol).arg(int(Button)).arg(Column->FieldName()).arg(R.Left);
  };
  Grid->Columns()->Items(1)->Title()->SetTitleButton(true);
  const QPoint Title = CellCentre(2, 0), Other = CellCentre(3, 0);

  struct TCase {
    const char *Name;
    // Held as a function so the clicks happen in the loop, after the log is cleared, and not while
    // the table is built.
    std::function<void()> Act;
    QStringList Log;
  };
  const TCase Cases[] = {
      {"title button pressed and released on it",
       [&] {
         Press(Grid, Title);
         Release(Grid, Title);
       },
       {"button 1 NAME"}},
      {"pressed, dragged off, released",
       [&] {
         Press(Grid, Title);
         MoveTo(Grid, Other);
         Release(Grid, Other);
       },
       {}},
      {"dragged off and back",
       [&] {
         Press(Grid, Title);
         MoveTo(Grid, Other);
         MoveTo(Grid, Title);
         Release(Grid, Title);
       },
       {"button 1 NAME"}},
      {"a plain title", [&] { ClickAt(Other); }, {"title AMOUNT"}},
      {"a cell", [&] { ClickAt(CellCentre(3, 2)); }, {"cell AMOUNT"}},
      {"an indicator", [&] { ClickAt(CellCentre(0, 2)); }, {"indicator 0"}},
      {"right on a title",
       [&] { ClickAt(Other, Qt::RightButton); },
       {QStringLiteral("right 3 %1 AMOUNT %2").arg(int(mbRight)).arg(Grid->CellBounds(3, 0).Left)}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Log.clear();
    C.Act();
    EXPECT_EQ(Log, C.Log);
  }
  // A click on a data row moves the data set there.
  Data->First();
  // The window is at the top and row 0 holds the titles, so grid row 3 is record 3; grid column 2
  // is data column 1.
  ClickAt(CellCentre(2, 3));
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(Grid->SelectedIndex(), 1);
  // Ctrl+click selects with dgMultiSelect, a plain click clears.
  Grid->SetOptions(Grid->Options() | dgMultiSelect);
  GuiTest::Click(Grid, CellCentre(2, 2), Qt::LeftButton, Qt::ControlModifier);
  GuiTest::Click(Grid, CellCentre(2, 4), Qt::LeftButton, Qt::ControlModifier);
  // The clicked rows 2 and 4 are not neighbours; selecting the range between them would have
  // counted 3.
  EXPECT_EQ(Grid->SelectedRows().Count(), 2);
  ClickAt(CellCentre(2, 1));
  EXPECT_EQ(Grid->SelectedRows().Count(), 0);
}

TEST_F(DBGridInput, Wheel) {
  Data->SetRecNo(10);
  Wheel(-120);
  EXPECT_EQ(CurrentId(), 11);
  Wheel(120);
  EXPECT_EQ(CurrentId(), 10);
  // With Ctrl a notch moves by Page - 1 records, and the opposite notch has to return to record
  // 10, where the handler check below starts.
  Wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(CurrentId(), 10 + Page - 1) << "a page less one";
  Wheel(120, Qt::ControlModifier);
  EXPECT_EQ(CurrentId(), 10);
  // A handler may take the wheel.
  Grid->OnMouseWheelDown = [](TObject *, TShiftState, TPoint, bool &Handled) { Handled = true; };
  Wheel(-120);
  EXPECT_EQ(CurrentId(), 10);
}

TEST_F(DBGridInput, SizingAndMovingColumns) {
  TColumnEH *Name = Grid->Columns()->Items(1);
  const int Width = Name->Width();
  const TRect Cell = Grid->CellBounds(2, 0);
  // The edge at the right of NAME's title, dragged 30 pixels right.
  Press(Grid, {Cell.Right, 5});
  MoveTo(Grid, {Cell.Right + 30, 5});
  Release(Grid, {Cell.Right + 30, 5});
  EXPECT_EQ(Grid->ColWidths(2), Width + 30);
  EXPECT_EQ(Name->Width(), Width + 30);
  // The field counts whole characters of 7 pixels and the division drops the rest: a width of 74 +
  // 30 = 104 would give 14.
  EXPECT_EQ(Data->FieldByName(QStringLiteral("NAME"))->DisplayWidth(), (Width + 30) / 7) << "written through";

  // NAME's title dragged onto DAY's: the column and its field move.
  std::vector<std::pair<int, int>> Moves;
  Grid->OnColumnMoved = [&](TObject *, int From, int To) { Moves.emplace_back(From, To); };
  const QPoint From = CellCentre(2, 0), Onto = CellCentre(4, 0);
  Press(Grid, From);
  MoveTo(Grid, {From.x() + 10, From.y()});
  MoveTo(Grid, Onto);
  Release(Grid, Onto);
  ASSERT_EQ(Moves.size(), 1u);
  EXPECT_EQ(Moves[0].first, 2);
  // The handler reports grid columns, one more than the index in Columns because of the indicator.
  // The landing place is read from the event and not fixed: a reported 4 makes To 3 and the
  // expected order ID, AMOUNT, DAY, NAME, MOMENT.
  const int To = Moves[0].second - 1;
  ASSERT_GT(To, 1) << "moved right";
  QStringList Names, Expected{"ID", "NAME", "AMOUNT", "DAY", "MOMENT"};
  Expected.move(1, To);
  for (int I = 0; I < Grid->Columns()->Count(); ++I)
    Names << Grid->Columns()->Items(I)->FieldName();
  EXPECT_EQ(Names, Expected);
  EXPECT_EQ(Data->FieldByName(QStringLiteral("NAME"))->Index(), To) << "the field moved with its column";
  EXPECT_EQ(Grid->ColWidths(To + 1), Width + 30) << "the width went with it";
}

} // namespace
