// The record view and its window over a client data set: rows, values, the copy, the
// repaint of one changed field, the caption and the window's mode switches.

#include "ControlsTestSupport.h"

#include "framework/controls/F_Record.h"
#include "framework/controls/JAction.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QStyle>
#include <QGuiApplication>
#include <QPaintEvent>

namespace {

// Collects the rectangles the widget is asked to paint.
class TPaintSpy : public QObject {
public:
  // Painting is collected from construction on, so the spy has to be created after the widget's
  // first paint has been processed. Qt drops the filter by itself when the spy is destroyed.
  explicit TPaintSpy(QWidget *W) { W->installEventFilter(this); }
  QRegion Painted;

protected:
  bool eventFilter(QObject *, QEvent *E) override {
    // Regions of successive paint events are united in widget coordinates. Returning false
    // afterwards lets the widget still handle the event and really paint.
    if (E->type() == QEvent::Paint)
      Painted += static_cast<QPaintEvent *>(E)->region();
    return false;
  }
};

class RecordView : public ControlsFixture {
protected:
  RecordView() {
    Data.FieldDefs().Add(u"Nazwa"_qs, ftString, 30);
    Data.FieldDefs().Add(u"Kwota"_qs, ftFloat);
    Data.FieldDefs().Add(u"Opis"_qs, ftMemo);
    Data.FieldDefs().Add(u"Ukryte"_qs, ftInteger);
    Data.CreateDataSet();
    static_cast<TFloatField *>(Data.FieldByName(u"Kwota"_qs))->SetDisplayFormat(u"0.00 zł"_qs);
    Data.FieldByName(u"Kwota"_qs)->SetDisplayLabel(u"Kwota brutto"_qs);
    // The invisible field still gets a row in the grid; it goes away only after
    // SetVisibleOnly(true).
    Data.FieldByName(u"Ukryte"_qs)->SetVisible(false);
    for (int I = 1; I <= 10; ++I)
      Data.AppendRecord({Variant(QStringLiteral("Pozycja %1").arg(I)), Variant(I * 1.5), Variant(u"Linia pierwsza linia druga"_qs), Variant(I)});
    // Appending leaves the cursor on the last record, so it is moved back before the tests read
    // record 1.
    Data.First();
    Source.SetDataSet(&Data);
    Grid.resize(300, 200);
    Grid.SetDataSource(&Source);
  }

  // Reads a column from top to bottom, heading row 0 included, so the field at position N in the
  // definitions is found at index N.
  QStringList Column(int C) const {
    QStringList L;
    for (int R = 0; R < Grid.RowCount(); ++R)
      L << Grid.Cells(C, R);
    return L;
  }

  // Members are destroyed in reverse order: the grid goes first, while the source and data set it
  // is bound to still exist.
  TClientDataSet Data;
  TDataSource Source;
  TDBGridV Grid;
};

} // namespace

TEST_F(RecordView, RowsShowLabelsAndValuesOfTheCurrentRecord) {
  EXPECT_EQ(Column(0), QStringList({u"Opis pola"_qs, u"Nazwa"_qs, u"Kwota brutto"_qs, u"Opis"_qs, u"Ukryte"_qs}));
  EXPECT_EQ(Column(1), QStringList({u"Aktualna wartość pola"_qs, u"Pozycja 1"_qs, u"1,50 zł"_qs,
                                    u"Linia pierwsza linia druga"_qs, u"1"_qs}));
  EXPECT_EQ(Grid.RowHeights(0), 20);
  EXPECT_EQ(Grid.RowHeights(1), 16);
  // The memo row is as high as three ordinary rows, 3 * 16 = 48.
  EXPECT_EQ(Grid.RowHeights(3), 48);
  Data.MoveBy(2);
  EXPECT_EQ(Grid.Cells(1, 1), u"Pozycja 3"_qs);
  // Record 3 holds 3 * 1.5 = 4.5. Without the display text the mask "0.00 zł" is not applied, so
  // the cell loses its padding zero and the currency.
  Grid.SetUseDisplayText(false);
  EXPECT_EQ(Grid.Cells(1, 2), u"4,5"_qs);
}

TEST_F(RecordView, NullShowsBrakWhateverTheDisplayTextSwitch) {
  Data.Edit();
  Data.FieldByName(u"Kwota"_qs)->Clear();
  Data.FieldByName(u"Nazwa"_qs)->Clear();
  Data.Post();
  // A null has its own text in both modes, for the string field as well as for the float with a
  // mask.
  for (bool Display : {true, false}) {
    SCOPED_TRACE(Display);
    Grid.SetUseDisplayText(Display);
    EXPECT_EQ(Grid.Cells(1, 1), u" (brak)"_qs);
    EXPECT_EQ(Grid.Cells(1, 2), u" (brak)"_qs);
  }
}

TEST_F(RecordView, HidingAndShowingInvisibleFieldsRestoresEveryRowWithCurrentValues) {
  Grid.SetVisibleOnly(true);
  // The heading and the three visible fields make four rows.
  EXPECT_EQ(Grid.RowCount(), 4);
  EXPECT_EQ(Column(0).last(), u"Opis"_qs);
  // The cursor moves while the Ukryte row is hidden. Had the row come back with its old text, it
  // would show 1 and not 10.
  Data.Last();
  Grid.SetVisibleOnly(false);
  EXPECT_EQ(Column(0), QStringList({u"Opis pola"_qs, u"Nazwa"_qs, u"Kwota brutto"_qs, u"Opis"_qs, u"Ukryte"_qs}));
  EXPECT_EQ(Grid.Cells(1, 1), u"Pozycja 10"_qs);
  EXPECT_EQ(Grid.Cells(1, 4), u"10"_qs);
  EXPECT_EQ(Grid.RowHeights(3), 48);
}

using RecordViewCopy = ControlsFixture;

TEST_F(RecordViewCopy, OneFieldCopiesAsTwoLinesAndAnEmptyValueHasNoEquals) {
  // Expected holds the whole clipboard text. Labels are padded to 20 characters, so "Nazwa" is
  // followed by 15 spaces; for an empty value the padding stays and only the equals sign is left
  // out.
  struct TCase {
    const char *Name;
    TFieldType Type;
    Variant Value;
    QString Expected;
  };
  // A float shown with the mask "#" has an empty text for 0.
  const std::vector<TCase> Cases = {
      {"value", ftString, Variant(u"Jan"_qs), u"Opis pola           =Aktualna wartość pola\nNazwa               =Jan"_qs},
      {"empty text", ftFloat, Variant(0.0), u"Opis pola           =Aktualna wartość pola\nNazwa               "_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TClientDataSet D;
    D.FieldDefs().Add(u"Nazwa"_qs, C.Type, C.Type == ftString ? 20 : 0);
    D.CreateDataSet();
    // The cast gives null for the string case, so only the float field receives the mask.
    if (auto *F = dynamic_cast<TFloatField *>(D.FieldByName(u"Nazwa"_qs)))
      F->SetDisplayFormat(u"#"_qs);
    D.AppendRecord({C.Value});
    TDataSource S;
    S.SetDataSet(&D);
    TDBGridV G;
    G.SetDataSource(&S);
    G.CopyRecordAsText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), C.Expected);
    // Row 1 is the only field's row. The second copy takes just its value, without the label, and
    // for the masked 0 that is an empty text.
    G.SetRow(1);
    G.CopyCurrentValue();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), G.Cells(1, 1));
  }
}

TEST_F(RecordView, ChangingOneFieldRepaintsOnlyItsRow) {
  Grid.show();
  // The first full paint has to be over before the spy starts, or its region would cover the whole
  // grid.
  QApplication::processEvents();
  TPaintSpy Spy(&Grid);
  Data.Edit();
  Data.FieldByName(u"Nazwa"_qs)->SetAsString(u"Nowa"_qs);
  QApplication::processEvents();
  EXPECT_EQ(Grid.Cells(1, 1), u"Nowa"_qs);
  const QRect Row1 = Grid.CellBounds(1, 1).ToQRect();
  // Without this check the next one would pass even if nothing had been repainted, since an empty
  // region minus the row is empty too.
  EXPECT_FALSE(Spy.Painted.isEmpty());
  // Whatever was painted outside the row, with one pixel allowed on each side, is left after the
  // subtraction and fails the test.
  EXPECT_TRUE((Spy.Painted - Row1.adjusted(-1, -1, 1, 1)).isEmpty()) << Spy.Painted.boundingRect().y();
  Data.Cancel();
}

TEST_F(RecordView, FocusRequestHighlightsTheFieldsRowAndScrollingClearsIt) {
  // The event is sent straight to the data set. Opis is the third field, so both the highlight and
  // the current row become 3.
  Data.DataEvent(deFocusControl, Data.FieldByName(u"Opis"_qs));
  EXPECT_EQ(Grid.HighlightRow(), 3);
  EXPECT_EQ(Grid.Row(), 3);
  Data.Next();
  EXPECT_EQ(Grid.HighlightRow(), -1);
}

TEST_F(RecordView, OnlyTheValueColumnIsSelectableAndFillsTheWidth) {
  Grid.show();
  Grid.resize(400, 200);
  QApplication::processEvents();
  // The scroll bar takes width from the value column only when the client area is narrower than
  // the widget.
  const int Bar = Grid.ClientRect().Right < Grid.width() ? Grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
  EXPECT_EQ(Grid.ColWidths(1), 400 - 75 - 6 - Bar);
  // The click lands in the label column, yet the current column stays 1.
  GuiTest::Click(&Grid, Grid.CellBounds(0, 2).ToQRect().center());
  EXPECT_EQ(Grid.Col(), 1);
}

TEST_F(RecordView, ADataSourceFreedClearsTheGrid) {
  auto S = std::make_unique<TDataSource>();
  S->SetDataSet(&Data);
  Grid.SetDataSource(S.get());
  // The source dies before the grid bound to it. The grid must drop its pointer and shrink to a
  // single row with an empty label.
  S.reset();
  EXPECT_EQ(Grid.RowCount(), 1);
  EXPECT_EQ(Grid.Cells(0, 0), QString());
  EXPECT_EQ(Grid.DataSource(), nullptr);
}

// The hidden number labels follow the bound data set: moves, an appended record, a
// filter, a closed data set and no source at all.
TEST_F(RecordView, HiddenNumberLabelsFollowTheRecord) {
  TFRecord W;
  ASSERT_NE(W.RecNoLabel(), nullptr);
  ASSERT_NE(W.RecordCountLabel(), nullptr);
  EXPECT_TRUE(W.RecNoLabel()->isHidden());
  EXPECT_TRUE(W.RecordCountLabel()->isHidden());
  W.SetDataSource(&Source);
  struct Case {
    const char *Step;
    std::function<void()> Run;
    QString No, Count;
  };
  // The steps run in order on the same window and data set, each starting where the previous one
  // left the cursor, so they can't be reordered or run alone.
  const std::vector<Case> Cases = {
      {"bound", [] {}, u"1"_qs, u"10"_qs},
      {"moved", [this] { Data.MoveBy(2); }, u"3"_qs, u"10"_qs},
      {"last", [this] { Data.Last(); }, u"10"_qs, u"10"_qs},
      {"appended",
       [this] { Data.AppendRecord({Variant(u"Nowa"_qs), Variant(1.0), Variant(u""_qs), Variant(11)}); }, u"11"_qs,
       u"11"_qs},
      // Under a filter both count the records it lets through (Ukryte 4, 6, 8, 10 and 11).
      {"filtered",
       [this] {
         Data.SetFilter(u"Ukryte > 3 and Ukryte <> 5 and Ukryte <> 7 and Ukryte <> 9"_qs);
         Data.SetFiltered(true);
         // Going to the first match and then to the next puts the cursor on Ukryte 6, the second
         // of five matches, although it is the sixth record of the data set.
         Data.First();
         Data.Next();
       },
       u"2"_qs, u"5"_qs},
      {"filtered, last", [this] { Data.Last(); }, u"5"_qs, u"5"_qs},
      {"closed", [this] { Data.Close(); }, u"0"_qs, u"0"_qs},
      {"no source", [&W] { W.SetDataSource(nullptr); }, u"0"_qs, u"0"_qs},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Step);
    C.Run();
    EXPECT_EQ(W.RecNoLabel()->text(), C.No);
    EXPECT_EQ(W.RecordCountLabel()->text(), C.Count);
    EXPECT_EQ(W.windowTitle(), QStringLiteral("Podgląd rekordów ... %1:%2").arg(C.No, C.Count));
  }
}

TEST_F(RecordView, WindowCaptionStatusAndModes) {
  TFRecord W;
  W.SetDataSource(&Source);
  Data.MoveBy(2);
  EXPECT_EQ(W.windowTitle(), u"Podgląd rekordów ... 3:10"_qs);
  EXPECT_EQ(W.StatusPanel(2)->text(), u"Pozycja 3 z 10"_qs);
  EXPECT_EQ(W.Grid()->toolTip(), W.windowTitle());
  IRecordView &View = W;
  EXPECT_FALSE(View.GetDialogMode());
  // The call changes both mode flags but leaves the button panel hidden; the layout follows only
  // with SetViewerMode(false) below.
  View.SetDialogMode(true);
  EXPECT_FALSE(W.ViewerMode());
  EXPECT_TRUE(View.GetDialogMode());
  EXPECT_TRUE(W.ButtonPanel()->isHidden()) << "setting the mode does not lay the window out";
  W.SetViewerMode(false);
  EXPECT_FALSE(W.ButtonPanel()->isHidden());
  EXPECT_TRUE(W.StatusBar()->isHidden());
  EXPECT_EQ(W.BorderStyle(), bsDialog);
  IRecordView &GridView = *W.Grid();
  // The grid offers the same interface, but setting dialog mode on it has no effect.
  GridView.SetDialogMode(true);
  EXPECT_FALSE(GridView.GetDialogMode());
  // The switch set through the window reaches its grid and also moves the check mark between the
  // two opposite actions.
  View.SetUseDisplayText(false);
  EXPECT_FALSE(W.Grid()->UseDisplayText());
  EXPECT_TRUE(W.ActionNotUseDisplayText->Checked());
  EXPECT_FALSE(W.ActionUseDisplayText->Checked());
}

TEST_F(RecordView, WindowActions) {
  TFRecord W;
  W.SetDataSource(&Source);
  EXPECT_TRUE(W.windowFlags() & Qt::WindowStaysOnTopHint);
  W.ActionStayOnTop->Execute();
  EXPECT_FALSE(W.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(W.StayOnTopBox()->isChecked());
  // The same action toggles: the first run removes the status bar and border, the second brings
  // both back.
  W.ActionShowOnlyGrid->Execute();
  EXPECT_TRUE(W.StatusBar()->isHidden());
  EXPECT_EQ(W.BorderStyle(), bsNone);
  W.ActionShowOnlyGrid->Execute();
  EXPECT_FALSE(W.StatusBar()->isHidden());
  EXPECT_EQ(W.BorderStyle(), bsSizeToolWin);
  W.ActionHideUnvisible->Execute();
  EXPECT_EQ(W.Grid()->RowCount(), 4);
  W.ActionCopyToClipboard->Execute();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u"Opis pola           =Aktualna wartość pola\nNazwa"_qs));
  EXPECT_EQ(W.ActionClose->ShortCut(), QKeySequence(Qt::ALT | Qt::Key_F4));
}

TEST_F(RecordView, ShowRecordViewMakesAWindowAgainAfterItsOwnerFreedIt) {
  // The guarded pointer turns null when the window is deleted, which is how the last call can tell
  // that a new window is needed.
  QPointer<TFRecord> Window;
  auto Owner = std::make_unique<QWidget>();
  ShowRecordView(&Source, Owner.get(), Window);
  ASSERT_TRUE(Window);
  TFRecord *First = Window;
  EXPECT_TRUE(First->ViewerMode());
  EXPECT_EQ(First->DataSource(), &Source);
  EXPECT_FALSE(First->isVisible());
  // While the window lives, another call keeps it and makes no second one.
  ShowRecordView(&Source, Owner.get(), Window);
  EXPECT_EQ(Window.data(), First);
  // Deleting the owner deletes the window as its child.
  Owner.reset();
  EXPECT_FALSE(Window);
  QWidget Second;
  ShowRecordView(&Source, &Second, Window);
  EXPECT_TRUE(Window);
  // This window has no parent to delete it, so the caller owns it and the smart pointer frees it.
  std::unique_ptr<TFRecord> Created(CreateRecordWindow(&Source));
  EXPECT_EQ(Created->parent(), nullptr);
  EXPECT_EQ(Created->Grid()->Cells(1, 1), u"Pozycja 1"_qs);
}
