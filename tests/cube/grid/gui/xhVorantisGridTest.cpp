// The pivot grid control: linking a cube, the relay of the view's change message
// (code 12 loads a layout an OnInitPivotState handler handed over), the size given on
// the first parent, the event senders, Editable, SplitFirstLine and UpdateSizes with a
// fixed-width measurer, and the save dialog.

#include "VorantisGridTestSupport.h"

#include "cube/engine/DrillCube.h"
#include "cube/engine/xhPivotStates.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/gui/MouseDrag.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Stream.h"

#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QInputDialog>
#include <QTimer>

namespace {

class VorantisGridTest : public VorantisGridFixture {};

// A link to the cube already linked must post no change message and must leave the control active.
TEST_F(VorantisGridTest, LinkingTheSameCubeAgainDoesNothing) {
  int Relays = 0;
  // Counts the messages sent to the control and returns false, so they still reach it and its
  // behaviour is unchanged.
  struct TCount : QObject {
    int &N;
    explicit TCount(int &N) : N(N) {}
    bool eventFilter(QObject *, QEvent *E) override {
      // The comparison adds 1 for a message event and 0 for any other.
      N += E->type() == TMessageEvent::EventType();
      return false;
    }
  } Filter(Relays);
  Control->installEventFilter(&Filter);
  Control->SetVorantis(Cube);
  // Messages are posted, so a count of zero means something only after the queue has been emptied.
  Flush();
  EXPECT_EQ(Relays, 0);
  EXPECT_TRUE(Control->IsActive());
}

TEST_F(VorantisGridTest, RelinkingLeavesTheOldCubeAndItsDestructionUnlinks) {
  TVorantis *Other = new TVorantis(&CubeOwner);
  Other->Options()->SetShowProgressBar(false);
  TinyCube().LoadInto(*Other);
  Control->SetVorantis(Other);
  Flush();
  // The first cube no longer tells this view of its changes.
  const int Rows = Grid->RowCount();
  Cube->NotifyViews(TCubeChange::Restored);
  Flush();
  EXPECT_EQ(Grid->RowCount(), Rows);
  EXPECT_EQ(View->Cube(), Other);

  // Deleted while still linked: the control has to let go of its pointer by itself, since nobody
  // calls SetVorantis(nullptr).
  delete Other;
  Flush();
  EXPECT_EQ(Control->Vorantis(), nullptr);
  EXPECT_FALSE(Control->IsActive());
  // Without a cube the grid falls back to a single cell.
  EXPECT_EQ((std::array{Grid->ColCount(), Grid->RowCount()}), (std::array{1, 1}));
}

TEST_F(VorantisGridTest, ChangeMessageReachesTheInnerGridAtOnce) {
  const int Rows = Grid->RowCount();
  // Expanding the node posts a change message. Only events addressed to the view are delivered
  // after it, so the row count can grow only if the control hands the change to the grid directly;
  // a second posted message would still be waiting.
  View->ExpandNode(Row("North"), false);
  // The view's relay delivered to the control: the inner grid relayouts without another posting.
  QCoreApplication::sendPostedEvents(View);
  EXPECT_GT(Grid->RowCount(), Rows);
}

TEST_F(VorantisGridTest, SizeGivenOnTheFirstParentOnly) {
  // Built without a parent, so that the first setParent call can be observed on its own.
  auto *Free = new TVorantisGrid;
  Free->resize(300, 50);
  Free->setParent(&Window);
  // The first parent replaces the 300 by 50 given before it with 200 by 100; at the second parent
  // below, the size given by hand stays.
  EXPECT_EQ(Free->size(), QSize(200, 100));
  Free->resize(300, 50);
  QWidget Other;
  Free->setParent(&Other);
  EXPECT_EQ(Free->size(), QSize(300, 50));
  // The control is now a child of Other, a local widget. Deleting it here detaches it before Other
  // destroys its children.
  delete Free;
  // A parent passed to the constructor counts as the first parent too.
  EXPECT_EQ(TVorantisGrid(&Window).size(), QSize(200, 100));
}

// The sender is not the same for all events: key presses name the inner grid, mouse presses and
// pivot events the control, and saving a state the view. Handlers may depend on this.
TEST_F(VorantisGridTest, EventsReachThePartsWithTheirSenders) {
  std::vector<std::pair<const char *, QObject *>> Seen;
  Control->SetOnInternalGridKeyDown([&](TObject *S, TKey &, TShiftState) { Seen.push_back({"key", S}); });
  Control->SetOnInternalGridMouseDown(
      [&](TObject *S, TMouseButton, TShiftState, int, int) { Seen.push_back({"mouse", S}); });
  Control->SetBeforePivot([&](TObject *S, TPivotEventArgs &) { Seen.push_back({"pivot", S}); });
  Control->SetOnSavePivotState([&](TObject *S, const QString &) { Seen.push_back({"save", S}); });
  // This handler is never run; the test only looks, further down, whether the control passed it on
  // to the view.
  Control->SetBeforeSwapDims([](TObject *, int, int, bool &) {});
  GuiTest::PressKey(Grid, Qt::Key_Down);
  Press(CellCentre(1, 4));
  View->ExpandNode(Row("North"), false);
  Control->SavePivotState(QStringLiteral("one"));
  // Listed in the order of the four actions above, because the log is compared position by
  // position.
  const std::vector<std::pair<const char *, QObject *>> Want = {
      {"key", Grid}, {"mouse", Control}, {"pivot", Control}, {"save", View}};
  // Must stop the test on a mismatch, since the loop below indexes Seen by the size of Want.
  ASSERT_EQ(Seen.size(), Want.size());
  for (size_t I = 0; I < Want.size(); ++I) {
    SCOPED_TRACE(Want[I].first);
    // Compares the characters, because equal string literals need not share an address.
    EXPECT_STREQ(Seen[I].first, Want[I].first);
    EXPECT_EQ(Seen[I].second, Want[I].second);
  }
  EXPECT_TRUE(View->BeforeSwapDims);
  // Saving under a name also makes that name the current one.
  EXPECT_EQ(Control->CurrentPivotStateName(), "one");
}

// Editable is the same switch as the inner grid's EditOnDoubleClick, and it is not stored under
// its own name.
TEST_F(VorantisGridTest, EditableTravelsWithTheDoubleClickSetting) {
  EXPECT_FALSE(IsStoredProperty(Control, "Editable"));
  EXPECT_TRUE(IsStoredProperty(Control, "DimensionEditorFilterOn"));
  Control->SetEditable(true);
  EXPECT_TRUE(Grid->EditOnDoubleClick());
  EXPECT_TRUE(Control->property("Editable").toBool());
  // Until set, the inner grid keeps its own column width.
  TVorantisGrid Fresh;
  // The control reports 64 while its inner grid uses 100; the two differ until a width is set on
  // the control.
  EXPECT_EQ(Fresh.DefaultColWidth(), 64);
  EXPECT_EQ(Fresh.InternalGrid()->DefaultColWidth(), 100);
  EXPECT_EQ(Fresh.Options(), hgRangeSelect | hgColSizing | hgThumbTracking);
}

// A block of cells chosen with the mouse and Shift: tab-separated text a line a row and
// an HTML table with each number beside its text (issue 65, item 11).
TEST_F(VorantisGridTest, CopyPutsTheSelectedBlockOnTheClipboardAsSpreadsheetsTakeIt) {
  // Holds for the whole test: it makes the copied text use a decimal comma, while the numbers in
  // the HTML must keep the point.
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  ASSERT_GE(View->DataRowCount(), 2);
  ASSERT_GE(int(View->DataColumns().size()), 2);
  // These start as data positions, the first two rows and columns; DataToGrid turns them in place
  // into grid positions, past the fixed cells.
  int FirstCol = 0, FirstRow = 0, LastCol = 1, LastRow = 1;
  Grid->DataToGrid(FirstCol, FirstRow);
  Grid->DataToGrid(LastCol, LastRow);
  GuiTest::Click(Grid, CellCentre(FirstCol, FirstRow));
  // The plain click sets the fixed corner of the block and the Shift click its opposite corner.
  GuiTest::Click(Grid, CellCentre(LastCol, LastRow), Qt::LeftButton, Qt::ShiftModifier);
  Control->CopySelectionToClipboard();
  const QMimeData *Data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(Data);
  // Each of the two rows ends with a line break, so splitting gives three parts, the last of them
  // empty.
  const QStringList Lines = Data->text().split(u'\n');
  ASSERT_EQ(Lines.size(), 3) << Data->text().toStdString(); // two rows and the last line's end
  EXPECT_EQ(Lines[2], QString());
  QStringList Numbers;
  for (int Row = 0; Row < 2; ++Row) {
    const QStringList Cells = Lines[Row].split(u'\t');
    ASSERT_EQ(Cells.size(), 2) << Lines[Row].toStdString();
    for (int Col = 0; Col < 2; ++Col) {
      int Summary = -1;
      TFunction Fn;
      TSubFunction Sub;
      View->GetColumnSummary(Col, Summary, Fn, Sub);
      double Value = 0;
      // A cell without a value is copied as empty text and contributes no number, but it still
      // counts as one of the four table cells.
      if (!Control->GetCellValue(View->GetRowNode(Row), View->GetColumnNode(Col), Summary, Fn, Sub, Value)) {
        EXPECT_EQ(Cells[Col], QString());
        continue;
      }
      // The summaries' built-in mask, the Polish decimal comma.
      EXPECT_EQ(Cells[Col], QString::number(Value, 'f', 2).replace(u'.', u',')) << Row << " " << Col;
      // QString::number ignores the active format settings, so a value shown as 12,50 in the text
      // is looked for as 12.5 here.
      Numbers << QStringLiteral("sdval=\"%1\"").arg(QString::number(Value, 'g', 12));
    }
  }
  // With no numbers gathered, the loop at the end would pass without checking anything.
  ASSERT_FALSE(Numbers.isEmpty());
  const QString Html = Data->html();
  EXPECT_EQ(Html.count(QStringLiteral("<tr>")), 2);
  // Two rows of two cells. The tag is searched without its closing bracket because attributes may
  // follow the name.
  EXPECT_EQ(Html.count(QStringLiteral("<td")), 4);
  for (const QString &N : Numbers)
    EXPECT_TRUE(Html.contains(N)) << N.toStdString() << " in " << Html.toStdString();
}

// With in-place editing on (as in the program) Shift+click and Shift+arrows still
// select a block, and the copy carries each number in 12 significant digits, without
// binary noise: 28.44, not 28.440000000000001; 20 for 2,000 cents, not 20.0000000000003.
TEST_F(VorantisGridTest, CopyWhileEditingTakesTheBlockAndNumbersWithoutNoise) {
  // The first two facts agree in their first three fields and so fall into one cell: 0.1 + 0.2 in
  // binary gives 0.30000000000000004, one of the sums whose noise must not be copied.
  std::vector<TTinyFact> Facts = {
      {2, 0, 0, 0.1, 1}, {2, 0, 0, 0.2, 1}, {2, 1, 1, 28.44, 2}, {3, 0, 0, 2960240.42, 3}, {4, 2, 1, 7.3, 4}};
  Facts.insert(Facts.end(), 2000, TTinyFact{4, 2, 0, 0.01, 1}); // S-East, C, 2023
  TinyCube(Facts).LoadInto(*Cube);
  Flush();
  // Added to the options in force, not put in their place, so that range selection stays on.
  Control->SetOptions(Control->Options() | hgEditing);
  const int Rows = View->DataRowCount(), Cols = int(View->DataColumns().size());
  ASSERT_GE(Rows, 3);
  int FirstCol = 0, FirstRow = 0, LastCol = Cols - 1, LastRow = Rows - 1;
  Grid->DataToGrid(FirstCol, FirstRow);
  Grid->DataToGrid(LastCol, LastRow);
  GuiTest::Click(Grid, CellCentre(FirstCol, FirstRow));
  // Part one, with the mouse: a block of two by two cells.
  GuiTest::Click(Grid, CellCentre(FirstCol + 1, FirstRow + 1), Qt::LeftButton, Qt::ShiftModifier);
  ASSERT_EQ(Grid->SelectedRect(), (TGridRect{FirstCol, FirstRow, FirstCol + 1, FirstRow + 1}));
  // Part two, with the keyboard: a plain click drops the first block and sets a new starting cell,
  // from which Ctrl+Shift+End extends the selection to the last data cell.
  GuiTest::Click(Grid, CellCentre(FirstCol, FirstRow));
  GuiTest::PressKey(Grid, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_EQ(Grid->SelectedRect(), (TGridRect{FirstCol, FirstRow, LastCol, LastRow}));
  Control->CopySelectionToClipboard();
  const QMimeData *Data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(Data);
  // One line break for each row, the last row included.
  EXPECT_EQ(Data->text().count(u'\n'), Rows) << Data->text().toStdString();
  const QString Html = Data->html();
  EXPECT_EQ(Html.count(QStringLiteral("<td")), Rows * Cols) << Html.toStdString();
  int Noisy = 0;
  for (int Row = 0; Row < Rows; ++Row)
    for (int Col = 0; Col < Cols; ++Col) {
      int Summary = -1;
      TFunction Fn;
      TSubFunction Sub;
      View->GetColumnSummary(Col, Summary, Fn, Sub);
      double Value = 0;
      if (!Control->GetCellValue(View->GetRowNode(Row), View->GetColumnNode(Col), Summary, Fn, Sub, Value))
        continue;
      // Counts the values whose 17-digit form differs from the 12-digit one. If there were none,
      // the test could not tell a rounded copy from an unrounded one.
      Noisy += QString::number(Value, 'g', 17) != QString::number(Value, 'g', 12);
      EXPECT_TRUE(Html.contains(QStringLiteral("sdval=\"%1\"").arg(QString::number(Value, 'g', 12))))
          << Value << " in " << Html.toStdString();
    }
  EXPECT_GT(Noisy, 0); // the fixture holds sums that 17 digits would show with noise
  EXPECT_TRUE(Html.contains(u"sdval=\"28.44\""_qs)) << Html.toStdString();
}

// A value that is no number (an infinite or undefined sum) is copied as its text alone:
// a spreadsheet takes "inf" or "nan" beside a cell for no number, or for text.
TEST_F(VorantisGridTest, CopyGivesNoNumberForANonFiniteValue) {
  const double Inf = std::numeric_limits<double>::infinity();
  // North sums +inf and -inf in 2023 (undefined), South +inf in 2024.
  TinyCube({{2, 0, 0, Inf, 1}, {3, 1, 0, -Inf, 2}, {3, 0, 1, 30, 3}, {4, 2, 1, Inf, 4}}).LoadInto(*Cube);
  Flush();
  // Selects the whole data area, from the first cell after the fixed ones to the last cell of the
  // grid, so the infinite and undefined sums are all within the block.
  GuiTest::Click(Grid, CellCentre(Grid->FixedCols(), Grid->FixedRows()));
  GuiTest::Click(Grid, CellCentre(Grid->ColCount() - 1, Grid->RowCount() - 1), Qt::LeftButton, Qt::ShiftModifier);
  Control->CopySelectionToClipboard();
  const QMimeData *Data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(Data);
  const QString Html = Data->html();
  // Makes sure a table was copied at all; on an empty text the loop below would find no attributes
  // and pass.
  ASSERT_TRUE(Html.contains(u"<td"_qs)) << Html.toStdString();
  // Either attribute may carry a number; the second group is the text between its quotes.
  for (const QRegularExpressionMatch &M : QRegularExpression(u"(sdval|x:num)=\"([^\"]*)\""_qs).globalMatch(Html)) {
    bool Ok = false;
    const double Value = M.captured(2).toDouble(&Ok);
    EXPECT_TRUE(Ok && std::isfinite(Value)) << M.captured(0).toStdString();
  }
}

// SplitFirstLine takes the first line off a text: the line goes to its last argument and the text
// keeps the rest, both without the blanks at the break.
TEST_F(VorantisGridTest, SplitFirstLineBreaksAfterBlanks) {
  TCanvas Canvas; // 7 pixels a character
  struct TCase {
    const char *Text;
    int Width;
    const char *First, *Rest;
  };
  // At 7 pixels a character, 49 holds "Region " with its blank and 42 just "Region". A width of
  // 100 holds 14 characters, "Sales region t", so the break goes back to the last blank. A width
  // of 3 holds none, yet one character is taken, so a caller that splits repeatedly always moves
  // on.
  const TCase Cases[] = {
      {"  fits  ", 42, "fits", ""},
      {"Region name", 49, "Region", "name"},          // the blank lies within the part that fits
      {"Region name", 42, "Region", "name"},          // the blank is right after it
      {"Sales region total", 100, "Sales region", "total"},
      {"Unbreakable", 35, "Unbre", "akable"},         // one word: the characters that fit
      {"Wide", 3, "W", "ide"},                        // at least one character
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    QString Text = QString::fromLatin1(C.Text), First;
    // Text is changed in place, which is why each case works on its own copy of the string.
    TCustomVorantisGrid::SplitFirstLine(Canvas, Text, C.Width, First);
    EXPECT_EQ(First, QString::fromLatin1(C.First));
    EXPECT_EQ(Text, QString::fromLatin1(C.Rest));
  }
}

TEST_F(VorantisGridTest, ButtonHeightFromTheBoldFont) {
  Control->UpdateSizes(); // lines of 13: max(18, 13) + 2
  EXPECT_EQ(Control->ButtonHeight(), 20);
  // Lines of 24 exceed the minimum of 18, so the height becomes max(18, 24) + 2 = 26.
  TTextMeasurerScope Tall{std::make_unique<TFixedWidthMeasurer>(7, 24)};
  Control->UpdateSizes();
  EXPECT_EQ(Control->ButtonHeight(), 26);
  // A measured height of 0 counts as a failure, and 16 is used for it: max(18, 16) + 2 = 20. The
  // scopes are nested and end in reverse order when the test ends.
  TTextMeasurerScope Failing{std::make_unique<TFixedWidthMeasurer>(7, 0)};
  Control->UpdateSizes(); // 16 when the height cannot be measured
  EXPECT_EQ(Control->ButtonHeight(), 20);
}

TEST_F(VorantisGridTest, SaveDialogStoresTheLayoutUnderTheNameEntered) {
  // Queued first, because the call that shows the dialog returns only when the dialog is closed;
  // the dialog's event loop then runs this.
  QTimer::singleShot(0, [] {
    auto *D = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
    ASSERT_TRUE(D);
    EXPECT_EQ(D->windowTitle(), "Save pivot state");
    EXPECT_EQ(D->labelText(), "Save current pivot state as");
    D->setTextValue(QStringLiteral("Regions"));
    D->accept();
  });
  Control->ShowSavePivotStateDialog();
  EXPECT_EQ(Control->CurrentPivotStateName(), "Regions");
  EXPECT_EQ(Control->GetPivotStates()->Count(), 1);
}

// Code 12: the layout an OnInitPivotState handler hands over when the cube opens.
TEST(VorantisGridInitTest, PendingLayoutIsLoadedAndReleased) {
  // This test has no fixture, so the application object must be made here, before the first
  // widget.
  GuiTest::App();
  TDrillCube D;
  QWidget Window;
  auto *Control = new TVorantisGrid(&Window);
  Control->SetVorantis(D.Cube);
  FlushGui();
  TGridInfo *View = Control->GridInfo();
  TMemoryStream Saved;
  // Makes a layout that can be told from the default: the first row dimension becomes the first
  // column dimension. This is the state that gets saved.
  View->MoveDim(View->RowDimensions().Items(0), dgCol, 0);
  FlushGui();
  Control->SaveToStream(Saved, TGridSection::CurrentState);
  // Remembers which dimension was moved, to recognise the layout after the cube is reopened.
  const int Moved = View->ColumnDimensions().Items(0);
  // The pass without a stream comes first and shows that reopening alone drops the moved dimension
  // from the columns. In the second pass its presence there must therefore come from the stream.
  for (const bool WithStream : {false, true}) {
    SCOPED_TRACE(WithStream);
    // The handler is asked when the cube opens, so the cube is closed before each pass.
    D.Cube->SetActive(false);
    FlushGui();
    Control->SetOnInitPivotState([&](TObject *Sender, TInitPivotStateArgs &A) {
      EXPECT_EQ(Sender, Control);
      // Writing leaves the stream at its end; without going back to the start there would be
      // nothing to read.
      Saved.SetPosition(0);
      A.Stream = WithStream ? &Saved : nullptr;
      // The stream is a local of this test, so the control must not delete it.
      A.OwnsStream = false;
    });
    D.Cube->SetActive(true);
    FlushGui();
    // The arguments are kept only until the layout has been loaded; a pointer left over would show
    // that the message was not handled.
    EXPECT_EQ(View->InitPivotStateArgs(), nullptr);
    EXPECT_EQ(View->ColumnDimensions().IndexOf(Moved) >= 0, WithStream);
  }
  // The stream stayed with the application.
  EXPECT_GT(Saved.Size(), 0);
}

} // namespace

namespace {

class VorantisGridPartsTest : public VorantisGridFixture {
protected:
  // Joins the captions in button order, so one comparison covers both which dimensions a panel
  // shows and their sequence; an empty panel gives an empty string.
  QString Shown(TDimGroup Kind) const {
    QStringList Names;
    for (TDimPivotPanel *B : Control->PivotPanel(Kind)->Buttons())
      Names << B->DimCaption();
    return Names.join(u' ');
  }
  // The control's relay of a change code, delivered at once.
  void Relay(TViewChange Code) {
    // The message carries the change code in its first parameter and the view's address in the
    // second. It is sent, not posted, so the control has handled it when this returns.
    TMessageEvent E(WM_GRIDINFOCHANGED, TWParam(Code), TLParam(View));
    QCoreApplication::sendEvent(Control, &E);
  }
};

TEST_F(VorantisGridPartsTest, PartsAndTheirButtons) {
  EXPECT_EQ(Control->TopPanel()->parentWidget(), Control);
  EXPECT_EQ(Control->AggPanel()->parentWidget(), Control->TopPanel());
  EXPECT_EQ(Control->PivotPanel(dgCol)->parentWidget(), Control->TopPanel());
  EXPECT_EQ(Control->PivotPanel(dgRow)->parentWidget(), Control);
  // The inactive panel lies above the top strip, the row panel at the left of the grid.
  EXPECT_LT(Control->PivotPanel(dgPage)->y(), Control->TopPanel()->y());
  // QRect's right() is the last pixel inside, so one more is where the grid begins: the two touch
  // without a gap. The bottom edge below is counted the same way.
  EXPECT_EQ(Control->PivotPanel(dgRow)->geometry().right() + 1, Grid->x());
  EXPECT_EQ(Grid->geometry().bottom(), Control->height() - 1);
  TxhSpeedButton *Toggle = Control->ToggleButton();
  EXPECT_EQ(Toggle->parentWidget(), Grid);
  EXPECT_EQ(Toggle->geometry(), QRect(2, 2, 16, 16));
  EXPECT_TRUE(Toggle->Down());
  EXPECT_EQ(Toggle->Hint(), "Hide pivot panels");
  EXPECT_EQ(Shown(dgRow), "region product");
  EXPECT_EQ(Shown(dgCol), "year");
  EXPECT_EQ(Shown(dgPage), "");
}

TEST_F(VorantisGridPartsTest, ToggleButtonHidesAndShowsThePanels) {
  GuiTest::Click(Control->ToggleButton(), {8, 8});
  Flush();
  // The click works through the settings, so the property follows the button and not just the
  // panels' visibility.
  EXPECT_FALSE(Control->VisualSettings()->PivotVisible());
  EXPECT_FALSE(Control->TopPanel()->isVisible());
  EXPECT_FALSE(Control->PivotPanel(dgRow)->isVisible());
  EXPECT_EQ(Control->ToggleButton()->Hint(), "Show pivot panels");
  // With the panels gone the grid moves into the corner of the control.
  EXPECT_EQ(Grid->geometry().topLeft(), QPoint(0, 0));
  GuiTest::Click(Control->ToggleButton(), {8, 8});
  Flush();
  EXPECT_TRUE(Control->TopPanel()->isVisible());
  EXPECT_TRUE(Control->ToggleButton()->Down());
  EXPECT_EQ(Shown(dgRow), "region product");
}

TEST_F(VorantisGridPartsTest, ToggleButtonCoversNoCaption) {
  // The grid as painted under the toggle button: its children left out.
  auto UnderToggle = [this] {
    // The flags leave out DrawChildren, so the button, a child of the grid, is not painted and
    // what lies beneath it can be examined.
    QImage Image(Grid->size(), QImage::Format_RGB32);
    Grid->render(&Image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return Image.copy(Control->ToggleButton()->geometry());
  };
  // Compares each pixel with the top left one; a single colour means that no icon or text is drawn
  // there.
  auto Uniform = [](const QImage &Image) {
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X)
        if (Image.pixel(X, Y) != Image.pixel(0, 0))
          return false;
    return true;
  };
  // The cases build on one another, as nothing is moved back: the second empties the columns, and
  // the third then empties the rows as well. Their order must be kept.
  struct TCase {
    const char *Name;
    std::function<void()> Move;
    TInternalCellKind Corner;
  } const Cases[] = {
      {"rows and columns: the column caption leaves its left free", [] {}, TInternalCellKind::ColumnDimensionCaption},
      {"rows only: the row caption", [this] { Control->MoveDimension(dgCol, dgPage, 0, 0); },
       TInternalCellKind::RowDimensionCaption},
      {"neither: the first summary caption",
       [this] {
         // Index 0 is moved twice because the second row dimension becomes the first once the
         // first has left.
         Control->MoveDimension(dgRow, dgPage, 0, 0);
         Control->MoveDimension(dgRow, dgPage, 0, 0);
       },
       TInternalCellKind::SummaryCaption},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Move();
    Flush();
    // Confirms what stands in the corner before the pixels are judged, so a changed layout is not
    // mistaken for a painting result.
    ASSERT_EQ(Grid->Layout().CellKind(0, 0), C.Corner);
    EXPECT_TRUE(Uniform(UnderToggle()));
    // The caption's icon and text are still painted, right of the button.
    const TRect Cell = Grid->CellBounds(0, 0);
    QImage Image(Grid->size(), QImage::Format_RGB32);
    Grid->render(&Image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // The button covers x from 2 to 17. The strip starts at 20 and is Right - 22 wide, so it ends
    // 2 pixels before the cell's right edge.
    EXPECT_FALSE(Uniform(Image.copy(QRect(20, 2, Cell.Right - 22, 16))));
  }
  // Hidden, the button leaves the place to the caption again.
  Control->VisualSettings()->SetShowPivotControlButton(false);
  Flush();
  // The corner still holds the summary caption from the last case, and the hidden button still has
  // its geometry, so the same area can be compared.
  EXPECT_FALSE(Uniform(UnderToggle()));
}

// Rebuilding deletes the buttons and makes new ones, so code that keeps a pointer to a button must
// not rely on it after the codes marked true.
TEST_F(VorantisGridPartsTest, WhichChangeCodesRebuildTheButtons) {
  struct TCase {
    TViewChange Code;
    bool Rebuilds;
  };
  const TCase Cases[] = {{TViewChange::Reset, true},         {TViewChange::DimensionMoved, true},
                         {TViewChange::Relayout, false},     {TViewChange::NodeToggled, false},
                         {TViewChange::PivotStateApplied, true}, {TViewChange::SortAll, true},
                         {TViewChange::MembersChanged, true}, {TViewChange::TotalsChanged, false}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(int(C.Code));
    // A QPointer turns null when its object is destroyed, which reveals a rebuild even if the new
    // button has the same caption.
    QPointer<TDimPivotPanel> First = Control->PivotPanel(dgRow)->Buttons().at(0);
    Relay(C.Code);
    Flush();
    EXPECT_EQ(First.isNull(), C.Rebuilds);
    // Rebuilt or not, the panel must show the same dimensions in the same order.
    EXPECT_EQ(Shown(dgRow), "region product");
  }
  // A cube unlinked leaves no buttons.
  Control->SetVorantis(nullptr);
  Flush();
  EXPECT_EQ(Shown(dgRow), "");
  EXPECT_EQ(Shown(dgCol), "");
}

TEST_F(VorantisGridPartsTest, SizesFollowThePanelLines) {
  Control->VisualSettings()->SetDimPanelLines(2); // lines of 13: max(18, 13) + 13 + 2
  EXPECT_EQ(Control->ButtonHeight(), 33);
  // The strip and the inactive panel are 4 pixels higher than a button: 33 + 4 = 37.
  EXPECT_EQ(Control->TopPanel()->height(), 37);
  EXPECT_EQ(Control->PivotPanel(dgPage)->height(), 37);
  for (TDimPivotPanel *B : Control->PivotPanel(dgRow)->Buttons())
    EXPECT_EQ(B->height(), 33);
}

// The drop point for the year is 5 pixels below two button heights, at 45 when a button is 20
// high, which puts it after region and product.
TEST_F(VorantisGridPartsTest, DraggingAButtonMovesTheDimensionOnce) {
  QStringList Log;
  Control->SetBeforeMoveDim([&](TObject *S, int, TDimGroup, int, bool &) {
    EXPECT_EQ(S, Control);
    Log << "BeforeMoveDim";
  });
  Control->SetAfterMoveDim([&](TObject *, int, TDimGroup, int) { Log << "AfterMoveDim"; });
  Control->SetBeforePivot([&](TObject *, TPivotEventArgs &) { Log << "BeforePivot"; });
  Control->SetAfterPivot([&](TObject *, TPivotEventArgs &) { Log << "AfterPivot"; });
  const int Rows = Grid->RowCount();
  // The year onto the row panel below product; then back onto its own place.
  GuiTest::Drag(Control->PivotPanel(dgCol)->Buttons().at(0), {40, 10},
                Control->PivotPanel(dgRow)->ButtonHost(), {40, 2 * Control->ButtonHeight() + 5});
  Flush();
  // Both "before" events come ahead of both "after" events, and each comes once; the exact list
  // would show a move carried out twice.
  EXPECT_EQ(Log, (QStringList{"BeforeMoveDim", "BeforePivot", "AfterMoveDim", "AfterPivot"}));
  EXPECT_EQ(Shown(dgRow), "region product year");
  EXPECT_NE(Grid->RowCount(), Rows);
  Log.clear();
  TDimPivotPanel *Region = Control->PivotPanel(dgRow)->Buttons().at(0);
  // Dropped at y 5, within its own place at the top of the panel, the button changes nothing, so
  // not even the "before" events may be raised.
  GuiTest::Drag(Region, {40, 10}, Control->PivotPanel(dgRow)->ButtonHost(), {40, 5});
  Flush();
  EXPECT_TRUE(Log.isEmpty());
}

} // namespace
