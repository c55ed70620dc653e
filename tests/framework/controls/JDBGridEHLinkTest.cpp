// The data grid following its data set (the data link's reactions, the deferred
// layout), the record selection and the vertical scroll bar in both of its modes.

#include "DBGridTestSupport.h"

#include "platform/data/Fields.h"
#include "platform/gui/Messages.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <set>

namespace {

// A data set that cannot tell record numbers (a filtered or server-side cursor).
class TUnnumberedDataSet : public TTestDataSet {
public:
  using TTestDataSet::TTestDataSet;
  bool IsSequenced() const override { return false; }
};

// What reaches a widget: the areas painted and the deferred-layout messages.
class TEventRecorder : public QObject {
public:
  explicit TEventRecorder(QWidget *W) : FWidget(W) { W->installEventFilter(this); }
  ~TEventRecorder() override { FWidget->removeEventFilter(this); }
  QRegion Painted;
  int LayoutMessages = 0;

protected:
  bool eventFilter(QObject *, QEvent *E) override {
    if (E->type() == QEvent::Paint)
      Painted += static_cast<QPaintEvent *>(E)->region();
    else if (E->type() == TMessageEvent::EventType() &&
             static_cast<TMessageEvent *>(E)->Message().Msg == WM_DEFERRED_LAYOUT_EH)
      ++LayoutMessages;
    return false;
  }

private:
  QWidget *FWidget;
};

// The scroll bar's commands by hand, for positions the bar itself never sends.
class TProbeGrid : public TDBGridEH {
public:
  using TDBGridEH::TDBGridEH;
  using TCustomDBGridEH::DrivenScroll;
};

class DBGridLink : public DBGridFixture {
protected:
  // The IDs of the selected records, in the selection's order.
  std::vector<int> Selected() {
    std::vector<int> Ids;
    const TBookmark Keep = Data->Bookmark();
    for (int I = 0; I < Grid->SelectedRows().Count(); ++I) {
      Data->GotoBookmark(Grid->SelectedRows()[I]);
      Ids.push_back(CurrentId());
    }
    Data->GotoBookmark(Keep);
    return Ids;
  }
  QScrollBar *VertBar() {
    for (QScrollBar *B : Grid->findChildren<QScrollBar *>())
      if (B->orientation() == Qt::Vertical)
        return B;
    return nullptr;
  }
  // Drags the thumb to Pos and lets it go.
  void Thumb(int Pos) {
    QScrollBar *Bar = VertBar();
    Bar->setSliderDown(true);
    Bar->setSliderPosition(Pos);
    Bar->setSliderDown(false);
    QApplication::processEvents();
  }
  // The text of the cell of data column DataCol in data row DataRow (read from the link's window).
  QString CellText(int DataCol, int DataRow) {
    const int Old = Grid->DataLink()->ActiveRecord();
    Grid->DataLink()->SetActiveRecord(DataRow);
    const QString Text = Grid->Columns()->Items(DataCol)->Field()->DisplayText();
    Grid->DataLink()->SetActiveRecord(Old);
    return Text;
  }
};

TEST_F(DBGridLink, ReactionsOfTheLink) {
  MakeData(30);
  MakeGrid(400, 200);
  std::vector<TDataSet *> Scrolls;
  Grid->OnDataSetScroll = [&](TDataSet *DS) { Scrolls.push_back(DS); };
  const int Rows = Grid->VisibleDataRowCount();
  ASSERT_GT(Rows, 3);
  ASSERT_LT(Rows, 30);

  // The data set scrolls: the grid's current row follows, the event tells.
  Data->MoveBy(2);
  EXPECT_EQ(Grid->Row(), Grid->TitleOffset() + 2);
  EXPECT_EQ(Scrolls, std::vector<TDataSet *>{Data});
  Data->Last();
  EXPECT_EQ(Grid->Row(), Grid->TitleOffset() + Rows - 1);
  EXPECT_EQ(Grid->DataLink()->ActiveRecord(), Rows - 1);

  // The data set changes: a record deleted elsewhere shortens the bar.
  Data->Delete();
  EXPECT_EQ(Grid->VertScrollInfo().Max, 29 + Rows - 1);

  // Editing starts and ends: the indicator row is repainted (the image changes).
  Data->First();
  Deliver();
  TEventRecorder Events(Grid);
  Data->Edit();
  QApplication::processEvents();
  EXPECT_TRUE(Events.Painted.intersects(Grid->CellBounds(0, 1).ToQRect()));

  // A field changes: the editor shows the new value.
  Grid->SetSelectedIndex(1);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Grid->InplaceEditor());
  Data->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Zażółć"));
  EXPECT_EQ(Grid->InplaceEditor()->text(), QStringLiteral("Zażółć"));

  // Text typed into the editor reaches the field when the data set asks (UpdateData).
  Grid->InplaceEditor()->selectAll();
  Type(QStringLiteral("Gęś"));
  EXPECT_TRUE(Grid->DataLink()->Modified());
  Data->Post();
  EXPECT_EQ(Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Gęś"));
  EXPECT_FALSE(Grid->DataLink()->Modified());

  // A field asks for the focus: its column becomes current.
  Grid->SetEditorOpen(false);
  Data->DataEvent(deFocusControl, Data->FieldByName(QStringLiteral("DAY")));
  EXPECT_EQ(Grid->SelectedField(), Data->FieldByName(QStringLiteral("DAY")));

  // The layout changes: a field's display width gives its column's width.
  Data->FieldByName(QStringLiteral("AMOUNT"))->SetDisplayWidth(20);
  Deliver();
  EXPECT_EQ(Grid->Columns()->Items(2)->Width(), 7 * 20 + 4);

  // Closed and opened again: no rows of records, then again.
  Grid->SetOptions(Grid->Options() | dgMultiSelect);
  Grid->SelectedRows().SetCurrentRowSelected(true);
  Data->Close();
  EXPECT_FALSE(Grid->SelectedRows().Active());
  EXPECT_EQ(Grid->SelectedRows().Count(), 0);
  EXPECT_EQ(Grid->VertScrollInfo(), TCustomDBGridEH::TScrollInfo{});
  EXPECT_THROW(Grid->SelectedRows().CurrentRowSelected(), EDatabaseError);
  try {
    Grid->SelectedRows().SetCurrentRowSelected(true);
  } catch (const EDatabaseError &E) {
    EXPECT_STREQ(E.what(), "Cannot perform this operation on a closed dataset");
  }
  Data->Open();
  EXPECT_TRUE(Grid->SelectedRows().Active());
  EXPECT_EQ(Grid->Columns()->Count(), 5);
}

TEST_F(DBGridLink, FieldMap) {
  MakeData(3);
  MakeGrid();
  TGridDataLinkEH *Link = Grid->DataLink();
  EXPECT_FALSE(Link->SparseMap());
  EXPECT_EQ(Link->FieldCount(), 5);
  EXPECT_TRUE(Link->DefaultFields());
  for (int I = 0; I < 5; ++I)
    EXPECT_EQ(Link->GetMappedField(I), Data->Fields()[I]);
  EXPECT_EQ(Link->GetMappedField(-1), nullptr);
  EXPECT_EQ(Link->GetMappedField(5), nullptr);
  // A dense map requires its fields.
  EXPECT_THROW(Link->AddMapping(QStringLiteral("NO_SUCH")), EDatabaseError);
  Link->ClearMapping();
  EXPECT_EQ(Link->FieldCount(), 0);
  Link->SetSparseMap(true);
  EXPECT_TRUE(Link->AddMapping(QStringLiteral("NO_SUCH")));
  EXPECT_FALSE(Link->DefaultFields()) << "a sparse entry without its field";
  EXPECT_EQ(Link->GetMappedField(0), nullptr);
}

TEST_F(DBGridLink, KeyboardSelection) {
  MakeData(40);
  MakeGrid(400, 200);
  Grid->SetOptions(Grid->Options() | dgMultiSelect);
  Data->SetRecNo(5);
  for (int I = 0; I < 3; ++I)
    Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(CurrentId(), 8);
  EXPECT_EQ(Selected(), (std::vector<int>{5, 6, 7, 8}));
  Key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{5, 6, 7})) << "back towards the start gives up 8";
  EXPECT_EQ(CurrentId(), 7);

  // Shift+PgDn selects a page from here on.
  const int Page = Grid->VisibleDataRowCount();
  Key(Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_EQ(CurrentId(), 7 + Page);
  std::vector<int> Expected{5, 6};
  for (int Id = 7; Id < 7 + Page; ++Id)
    Expected.push_back(Id);
  EXPECT_EQ(Selected(), Expected);

  // A move with Ctrl clears.
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(CurrentId(), 1);
  EXPECT_EQ(Grid->SelectedRows().Count(), 0);
  // A plain move clears too.
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Down);
  EXPECT_EQ(Grid->SelectedRows().Count(), 0);

  // Ctrl+A selects every record, in the data set's order; the grid is usable afterwards.
  Key(Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(Grid->SelectedRows().Count(), 40);
  std::vector<int> All(40);
  std::iota(All.begin(), All.end(), 1);
  EXPECT_EQ(Selected(), All);
  EXPECT_EQ(Grid->LayoutLock(), 0);
  EXPECT_FALSE(Data->ControlsDisabled());
  int Index = -1;
  Data->SetRecNo(20);
  EXPECT_TRUE(Grid->SelectedRows().Find(Data->Bookmark(), Index));
  EXPECT_EQ(Index, 19);
  EXPECT_EQ(Grid->SelectedRows().Compare(Grid->SelectedRows()[0], Grid->SelectedRows()[1]), -1);
  EXPECT_EQ(Grid->SelectedRows().Compare(Grid->SelectedRows()[1], Grid->SelectedRows()[0]), 1);
  Grid->SelectedRows().SetCurrentRowSelected(false);
  EXPECT_FALSE(Grid->SelectedRows().Find(Data->Bookmark(), Index));
  EXPECT_EQ(Index, 19) << "where it would go";
}

TEST_F(DBGridLink, ClearRepaintsAllOnlyFromTwoRows) {
  MakeData(10);
  MakeGrid();
  Grid->SetOptions(Grid->Options() | dgMultiSelect);
  Deliver();
  const QRegion Whole(Grid->rect());
  struct TCase {
    int Rows;
    bool RepaintsAll;
  } Cases[] = {{1, false}, {2, true}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Rows);
    Data->First();
    for (int I = 0; I < C.Rows; ++I) {
      Grid->SelectedRows().SetCurrentRowSelected(true);
      Data->Next();
    }
    Deliver();
    TEventRecorder Events(Grid);
    Grid->SelectedRows().Clear();
    QApplication::processEvents();
    EXPECT_EQ(Events.Painted.contains(Grid->CellBounds(3, 5).ToQRect()), C.RepaintsAll);
  }
}

TEST_F(DBGridLink, ScrollBarWithRecordNumbers) {
  MakeData(100);
  MakeGrid(400, 200);
  const int Page = Grid->VisibleDataRowCount();
  EXPECT_EQ(Grid->VertScrollInfo(), (TCustomDBGridEH::TScrollInfo{1, 100 + Page - 1, Page, 1}));
  QScrollBar *Bar = VertBar();
  ASSERT_TRUE(Bar && Bar->isVisible());
  EXPECT_EQ(Bar->maximum(), 100);
  EXPECT_EQ(Bar->pageStep(), Page);
  Data->SetRecNo(42);
  EXPECT_EQ(Grid->VertScrollInfo().Pos, 42);
  EXPECT_EQ(Bar->value(), 42);

  struct TCase {
    const char *Name;
    std::function<void()> Action;
    int Id;
  };
  const TCase Cases[] = {
      {"thumb to 1", [&] { Thumb(1); }, 1},
      {"thumb midway", [&] { Thumb(50); }, 50},
      {"thumb at the end", [&] { Thumb(100); }, 100},
      {"line up", [&] { Bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }, 100 - Page},
      {"page down", [&] { Bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }, 100},
      {"to the top", [&] { Bar->triggerAction(QAbstractSlider::SliderToMinimum); }, 1},
      {"line down", [&] { Bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, Page + 1},
      {"to the bottom", [&] { Bar->triggerAction(QAbstractSlider::SliderToMaximum); }, 100},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Action();
    EXPECT_EQ(CurrentId(), C.Id);
    EXPECT_EQ(Grid->VertScrollInfo().Pos, Data->RecNo());
    EXPECT_EQ(Bar->value(), Data->RecNo());
  }
  // A thumb position past the count goes to the last record, one below 1 to the first.
  TProbeGrid Probe(&Window);
  Probe.SetAcquireFocusEnabled(false);
  Probe.SetDataSource(Source);
  Data->SetRecNo(50);
  Probe.DrivenScroll(sbVertical, scPosition, 250);
  EXPECT_EQ(CurrentId(), 100);
  Probe.DrivenScroll(sbVertical, scPosition, -3);
  EXPECT_EQ(CurrentId(), 1);
}

TEST_F(DBGridLink, ScrollBarWithoutRecordNumbers) {
  auto *Unnumbered = new TUnnumberedDataSet(&Owner);
  Data = Unnumbered;
  Source->SetDataSet(Data);
  MakeData(60);
  MakeGrid(400, 200);
  QScrollBar *Bar = VertBar();
  ASSERT_TRUE(Bar);
  struct TCase {
    const char *Name;
    std::function<void()> Move;
    int Pos;
  };
  const TCase Cases[] = {
      {"at the first record", [&] { Data->First(); }, 0},
      {"in the middle", [&] { Data->MoveBy(30); }, 2},
      {"at the last", [&] { Data->Last(); }, 4},
      {"past the first", [&] { Data->First(); Data->Next(); }, 2},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Move();
    EXPECT_EQ(Grid->VertScrollInfo(), (TCustomDBGridEH::TScrollInfo{0, 4, 0, C.Pos}));
    EXPECT_EQ(Bar->value(), C.Pos);
  }
  // The thumb's five places: the ends and a page either way.
  const int Page = Grid->VisibleDataRowCount();
  Data->SetRecNo(30);
  const int Before = CurrentId();
  Thumb(3);
  EXPECT_EQ(CurrentId(), Before + Page);
  Thumb(1);
  EXPECT_EQ(CurrentId(), Before);
  Thumb(4);
  EXPECT_EQ(CurrentId(), 60);
  Thumb(0);
  EXPECT_EQ(CurrentId(), 1);
}

TEST_F(DBGridLink, TwoLayoutRequestsPostOneMessage) {
  MakeData(10);
  MakeGrid();
  Grid->SetOptions(Grid->Options() | dgMultiSelect);
  Deliver();
  TEventRecorder Events(Grid);
  // Requests while the grid holds its layout (selecting every record) are deferred.
  Data->Last();
  Data->AfterScroll = [&](TDataSet *) {
    Grid->LayoutChanged();
    Grid->LayoutChanged();
  };
  Grid->SelectAllRows();
  EXPECT_TRUE(Grid->LayoutPending());
  Data->AfterScroll = nullptr;
  Deliver();
  EXPECT_EQ(Events.LayoutMessages, 1);
  EXPECT_FALSE(Grid->LayoutPending());

  // A layout that runs before the message takes the request from the queue: the late
  // message does nothing.
  Data->Last();
  Data->AfterScroll = [&](TDataSet *) { Grid->LayoutChanged(); };
  Grid->SelectAllRows();
  Data->AfterScroll = nullptr;
  ASSERT_TRUE(Grid->LayoutPending());
  Grid->BeginLayout();
  Grid->EndLayout();
  EXPECT_FALSE(Grid->LayoutPending());
  Deliver();
  EXPECT_EQ(Events.LayoutMessages, 2);
}

} // namespace
