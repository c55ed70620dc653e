// The browser frame offscreen with real clicks and keys: the stored identities and
// the appearance round trip with and without a profile store, the indicators and
// their actions, check mode (colours, the check column, space), the quick filter's
// panel and the title combo, the aggregates action, the column layout's visual values.

#include "MemoryProfile.h"
#include "UiTestSupport.h"

#include "framework/core/JClasses.h"
#include "framework/data/JDBClientShell.h"
#include "framework/ui/F_GridList.h"
#include "framework/ui/JDBFReport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Action.h"
#include "platform/gui/Font.h"

#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace GridListFrameTest {

// A store keeping each stored component's text by its identity.
class TRecordingProfile : public TMemoryProfile {
public:
  // Keyed by stored identity alone, so two components with the same identity share one text. That
  // is how a second frame can read back what a first one saved.
  std::map<QString, QString> Texts;
  int Opens = 0;
  // An identity with no entry gets no SetStoredText call, so a first load leaves the component's
  // state as it stands.
  void OpenForStored(IProfileStored *Store) override {
    ++Opens;
    auto It = Texts.find(Store->GetStored_IdStored());
    if (It != Texts.end())
      Store->SetStoredText(It->second);
  }
  void SaveForStored(IProfileStored *Store) override { Texts[Store->GetStored_IdStored()] = Store->GetStoredText(); }
};

// Puts a fresh store into the global ProfileService for the length of a scope. The destructor
// writes nullptr rather than the previous service, so these scopes must not be nested.
struct TProfileScope {
  std::shared_ptr<TRecordingProfile> Profile = std::make_shared<TRecordingProfile>();
  TProfileScope() { ProfileService = Profile; }
  ~TProfileScope() { ProfileService = nullptr; }
};

// The data under the frame: a client data set and the browse shell over it. Owner is declared
// first because the initialisers of D and Shell take its address, and it is destroyed after them
// in the member order.
struct TRows {
  TComponent Owner;
  TClientDataSet *D = new TClientDataSet(&Owner);
  TClientDataSetBrowseShell *Shell = new TClientDataSetBrowseShell(&Owner);
  // Builds Count rows with ID 1..Count, NAZWA "n" plus ID modulo 3, KWOTA half the ID and CHK 0.
  // Row 4, for example, is (4, "n1", 2.0, 0). Links adds a Sum(KWOTA) aggregate tied to the KWOTA
  // field.
  explicit TRows(int Count = 8, bool Links = false) {
    D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    D->FieldDefs().Add(QStringLiteral("NAZWA"), ftString, 20);
    D->FieldDefs().Add(QStringLiteral("KWOTA"), ftFloat);
    D->FieldDefs().Add(QStringLiteral("CHK"), ftInteger);
    // The aggregate field joins the data set before CreateDataSet; its link to KWOTA waits until
    // the end, when the data set is open and FieldByName can answer.
    TAggregateField *Agg = nullptr;
    if (Links) {
      Agg = new TAggregateField(D);
      Agg->SetFieldName(QStringLiteral("AG_KWOTA"));
      Agg->SetExpression(QStringLiteral("Sum(KWOTA)"));
      Agg->SetDataSet(D);
    }
    D->CreateDataSet();
    for (int I = 1; I <= Count; ++I)
      D->AppendRecord({I, Variant(QStringLiteral("n%1").arg(I % 3)), I * 0.5, 0});
    D->First();
    Shell->SetDataSet(D);
    // The shell keeps the check mark in CHK and finds records by ID; the check mode test reads the
    // marks back from CHK.
    Shell->TagFieldName = QStringLiteral("CHK");
    Shell->KeyFieldNames = QStringLiteral("ID");
    if (Agg)
      Shell->AggLinkFields()->LinkFields(D->FieldByName(QStringLiteral("KWOTA")), Agg);
  }
  // Collects the IDs with a non-zero CHK in data set order. The walk moves the shared cursor to
  // the end, so a test that needs a current record must position the data set again afterwards.
  QList<int> Checked() {
    QList<int> Ids;
    for (D->First(); !D->Eof(); D->Next())
      if (D->FieldByName(QStringLiteral("CHK"))->AsInteger() != 0)
        Ids << D->FieldByName(QStringLiteral("ID"))->AsInteger();
    return Ids;
  }
};

using GridListFrame = UiFixture;

TEST_F(GridListFrame, IdentitiesAndTheViewWithoutAProfileStore) {
  TRows R;
  {
    // A frame without a parent form is stored under its class name alone. The name from
    // SetStoredNames goes to the column layout's identity, not to the container's.
    TFGridList Lone;
    Lone.setObjectName(QStringLiteral("Lista"));
    Lone.SetDataSet(R.D);
    Lone.SetStoredNames(QStringLiteral("Klienci"));
    EXPECT_EQ(Lone.StoredContainer1()->GetStored_IdStored(), QStringLiteral("TFGridList"));
    EXPECT_EQ(Lone.GLLayout()->GetStored_IdStored(), QStringLiteral("Klienci"));
    EXPECT_EQ(Lone.GLLayout()->Name(), QStringLiteral("GLLayout_Lista"));
  }
  QFrame Form;
  // Inside a form the container's identity gains the form's class as a prefix, here
  // "QFrame_TFGridList". The form owns F, so F is not deleted here.
  auto *F = new TFGridList(&Form);
  F->SetStoredNames(QStringLiteral("Klienci"));
  EXPECT_EQ(F->StoredContainer1()->GetStored_IdStored(), QStringLiteral("QFrame_TFGridList"));

  // A closed data set without fields: LoadView does nothing at all.
  TClientDataSet Empty;
  F->SetDataSet(&Empty);
  // A marker value: a LoadView that got as far as working out the identity would overwrite it, as
  // the call on the open data set does further down.
  F->StoredContainer1()->SetStored_IdStored(QStringLiteral("before"));
  F->LoadView();
  EXPECT_EQ(F->StoredContainer1()->GetStored_IdStored(), QStringLiteral("before"));

  F->SetDataSet(R.D);
  // Remembered because LoadView without a store has nothing to apply and must leave the colour
  // alone.
  const int Color = F->GridListLayout()->Color();
  F->LoadView();
  EXPECT_EQ(F->StoredContainer1()->GetStored_IdStored(), QStringLiteral("QFrame_TFGridList"));
  EXPECT_TRUE(F->StoredContainer1()->ContainerText.isEmpty());
  EXPECT_EQ(F->GridListLayout()->Color(), Color);
  // Saving still writes the layout's text into ContainerText although no store is there to receive
  // it.
  F->SaveView();
  EXPECT_TRUE(F->StoredContainer1()->ContainerText.trimmed().startsWith(QStringLiteral("object GridListLayout")))
      << F->StoredContainer1()->ContainerText.toStdString();
  // The layout actions do nothing and the details action is hidden.
  F->ActionDSLayout->Update();
  EXPECT_FALSE(F->ActionDSLayout->Visible());
  int Changes = 0;
  // Counts layout changes, so that running the three actions without a store can be seen to have
  // no effect.
  F->OnLayoutChanged = [&](TObject *) { ++Changes; };
  for (TAction *A : {F->ActionDSLayout, F->ActionDSLayoutChoiceWzorzec, F->ActionDSLayoutWriteAs})
    A->Execute();
  EXPECT_EQ(Changes, 0);
}

TEST_F(GridListFrame, TheAppearanceGoesRoundThroughTheStore) {
  TProfileScope Store;
  TRows R;
  // The two looks hold opposite values for all five flags and differ in every colour and in the
  // search mode. A property that is not restored and stays at one fixed value therefore fails in
  // at least one of the rounds.
  struct TLook {
    int Color, Tag, Status1;
    bool HLines, VLines, Graphics, LP, Pulpit;
    int Search;
  } const Looks[] = {
      {0x00F0E0D0, 0x00123456, 0x000000FF, true, false, false, true, true, gsmdFind},
      {0x00FFFFFF, 0x00E2E2E2, 0x00808080, false, true, true, false, false, gsmdDX},
  };
  for (const TLook &L : Looks) {
    SCOPED_TRACE(L.Color);
    TFGridList F;
    F.SetDataSet(R.D);
    F.SetStoredNames(QStringLiteral("Look"));
    TGridListLayout *G = F.GridListLayout();
    G->SetColor(L.Color);
    G->SetColorTag(L.Tag);
    G->SetColorStatus1(L.Status1);
    G->SetHLines(L.HLines);
    G->SetVLines(L.VLines);
    G->SetShowGraphics(L.Graphics);
    G->SetShowLP(L.LP);
    G->SetPanelPulpitVisible(L.Pulpit);
    G->SetGridSearchMode(L.Search);
    // The font is set on the grid itself, not through the layout, yet has to travel with the same
    // saved text.
    F.GL()->Font().SetSize(11);
    F.SaveView();

    // Back has the same class, no parent and the same stored name as F, so it works out the same
    // identities and finds the text F has just saved.
    TFGridList Back;
    Back.SetDataSet(R.D);
    Back.SetStoredNames(QStringLiteral("Look"));
    Back.LoadView();
    TGridListLayout *B = Back.GridListLayout();
    EXPECT_EQ(B->Color(), L.Color);
    EXPECT_EQ(Back.ColorTag, TColor(L.Tag));
    EXPECT_EQ(B->ColorStatus1(), L.Status1);
    EXPECT_EQ(B->HLines(), L.HLines);
    EXPECT_EQ(B->VLines(), L.VLines);
    EXPECT_EQ(B->ShowGraphics(), L.Graphics);
    EXPECT_EQ(B->ShowLP(), L.LP);
    // The row number and the record pointer exclude each other: a look with ShowLP on must come
    // back without the pointer, and one with it off must show it.
    EXPECT_EQ(Back.GL()->GetIndicators().Contains(ikRecordPointer), !L.LP);
    EXPECT_EQ(B->PanelPulpitVisible(), L.Pulpit);
    EXPECT_EQ(B->GridSearchMode(), L.Search);
    EXPECT_EQ(Back.GL()->Font().Size(), 11);
  }
  // A damaged text leaves the appearance as it was.
  TFGridList F;
  F.SetDataSet(R.D);
  F.SetStoredNames(QStringLiteral("Damaged"));
  // Placed under the identity the frame will look up, so LoadView does find a text. Color has no
  // value in it and HLines has one that is not a boolean.
  Store.Profile->Texts[F.StoredContainer1()->GetStored_IdStored()] =
      QStringLiteral("object GridListLayout: TGridListLayout\n  Color = \n  HLines = maybe\nend\n");
  const int Before = F.GridListLayout()->Color();
  F.LoadView();
  EXPECT_EQ(F.GridListLayout()->Color(), Before);

  // Without a frame the layout answers its fixed values.
  TGridListLayout Unlinked;
  // A layout that belongs to no frame has nothing to read from, so its getters must answer
  // constants instead of following a null link.
  EXPECT_EQ(Unlinked.Font(), nullptr);
  EXPECT_EQ(Unlinked.Color(), 0xFFFFFF);
  EXPECT_EQ(Unlinked.ColorStatus2(), 0x808080);
  EXPECT_EQ(Unlinked.GridSearchMode(), gsmdDX);
  EXPECT_FALSE(Unlinked.HLines() || Unlinked.ShowLP() || Unlinked.PanelPulpitVisible());
}

TEST_F(GridListFrame, TheColumnLayoutKeepsTheLinesAndTheColour) {
  TRows R;
  TFGridList F;
  F.SetDataSet(R.D);
  F.GridListLayout()->SetHLines(true);
  F.GridListLayout()->SetVLines(false);
  F.GridListLayout()->SetColor(0x00ABCDEF);
  // StoreProps copies the lines and the colour from the frame into the column layout's Visual_
  // values; LoadProps further down copies them back.
  F.GLLayout()->StoreProps();
  EXPECT_TRUE(F.GLLayout()->Visual_LineHorizontal());
  EXPECT_FALSE(F.GLLayout()->Visual_LineVertical());
  EXPECT_EQ(F.GLLayout()->Visual_Color(), 0x00ABCDEF);
  // All three values are turned to something else first, so the checks after LoadProps pass only
  // if it really writes them.
  F.GridListLayout()->SetHLines(false);
  F.GridListLayout()->SetVLines(true);
  F.GridListLayout()->SetColor(0x00FFFFFF);
  F.GLLayout()->LoadProps();
  EXPECT_TRUE(F.GridListLayout()->HLines());
  EXPECT_FALSE(F.GridListLayout()->VLines());
  EXPECT_EQ(F.GridListLayout()->Color(), 0x00ABCDEF);
}

TEST_F(GridListFrame, IndicatorsAndTheirActions) {
  TRows R;
  TFGridList F;
  // Handing over the shell also gives the frame the shell's data set; SetDataSet is not called
  // here.
  F.SetShell(R.Shell);
  EXPECT_EQ(F.DataSet(), R.D);
  // ShowLP does two things at once: it switches the indicator column on and puts the row number in
  // the record pointer's place. Turning it off reverses both.
  F.GridListLayout()->SetShowLP(true);
  EXPECT_TRUE(F.GL()->Options().testFlag(dgIndicator));
  EXPECT_TRUE(F.GL()->GetIndicators().Contains(ikRowNumber));
  EXPECT_FALSE(F.GL()->GetIndicators().Contains(ikRecordPointer));
  F.GridListLayout()->SetShowLP(false);
  EXPECT_FALSE(F.GL()->Options().testFlag(dgIndicator));
  EXPECT_FALSE(F.GL()->GetIndicators().Contains(ikRowNumber));
  EXPECT_TRUE(F.GL()->GetIndicators().Contains(ikRecordPointer));

  F.SetAllowedIndicators({0, 1, 2, 3});
  F.ShowIndicator(ikPushPin, true);
  // Narrowing the allowed set takes away an indicator that is already shown: 2 stands for the push
  // pin, and dropping it must clear ikPushPin.
  F.SetAllowedIndicators({0, 1, 3});
  EXPECT_FALSE(F.GL()->GetIndicators().Contains(ikPushPin));
  TAction *Actions[] = {F.ActionShowIdnicatLP, F.ActionShowIdnicatIndicator, F.ActionShowIdnicatPushPins,
                        F.ActionShowIdnicatCheck};
  // In the order of Actions, which matches the numbers 0..3 in the allowed set; the third, the
  // push pins, is the one left out.
  const bool Visible[] = {true, true, false, true};
  for (int I = 0; I < 4; ++I) {
    Actions[I]->Update();
    EXPECT_EQ(Actions[I]->Visible(), Visible[I]) << I;
  }
  // SetShowLP(false) above switched the indicator column off. This action comes first because the
  // check indicator's action is expected to be enabled after it.
  F.ActionShowIndicators->Execute();
  F.ActionShowIdnicatCheck->Update();
  EXPECT_TRUE(F.ActionShowIdnicatCheck->Enabled());
  // Running an action whose indicator is not allowed must change nothing, even when it is called
  // directly and not through a visible menu item.
  F.ActionShowIdnicatPushPins->Execute();
  EXPECT_FALSE(F.GL()->GetIndicators().Contains(ikPushPin));
  F.ActionShowIdnicatCheck->Execute();
  EXPECT_TRUE(F.GL()->GetIndicators().Contains(ikCheck));
  F.ActionShowIdnicatCheck->Update();
  EXPECT_TRUE(F.ActionShowIdnicatCheck->Checked());
  // A Tag outside 0..3: nothing, and invisible.
  const uint8_t Bits = F.GL()->GetIndicators().Bits();
  for (int Tag : {-1, 4, 9}) {
    F.ActionShowIdnicatLP->SetTag(Tag);
    F.ActionShowIdnicatLP->Execute();
    EXPECT_EQ(F.GL()->GetIndicators().Bits(), Bits);
    F.ActionShowIdnicatLP->Update();
    EXPECT_FALSE(F.ActionShowIdnicatLP->Visible()) << Tag;
  }
}

TEST_F(GridListFrame, CheckModeWithClicksSpaceAndColours) {
  TRows R;
  QWidget Host;
  Host.resize(500, 300);
  // The frame sits in a shown host because the test sends real clicks and keys and samples painted
  // pixels.
  auto *F = new TFGridList(&Host);
  F->resize(500, 300);
  F->SetShell(R.Shell);
  F->CheckMode = true;
  F->SetAllowedIndicators({0, 1, 3});
  F->ShowIndicator(ikCheck, true);
  // The check indicator needs the indicator column itself, so dgIndicator is added to the options
  // the grid already has.
  TDBGridOptions O = F->GL()->Options();
  O.setFlag(dgIndicator, true);
  F->GL()->SetOptions(O);
  Host.show();
  QApplication::processEvents();
  // The check column's place depends on which indicators are on, so it is looked up by kind among
  // the first five columns rather than assumed.
  int CheckCol = -1;
  for (int C = 0; C < 5 && CheckCol < 0; ++C)
    if (F->GL()->GetIndicatorKind(C) == ikCheck)
      CheckCol = C;
  ASSERT_GE(CheckCol, 0);
  // Clicks on the check column of the third and fifth rows (grid rows 3 and 5).
  for (int Row : {3, 5}) {
    // Grid row 0 holds the titles, so grid row 3 is the record with ID 3. The click goes to the
    // middle of the cell.
    const TRect Cell = F->GL()->CellBounds(CheckCol, Row);
    GuiTest::Click(F->GL(), QPoint((Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2));
  }
  EXPECT_EQ(R.Checked(), (QList<int>{3, 5}));
  // Space on the first record toggles it and moves on.
  R.D->First();
  // Checked() left the cursor at the end, which is why First() comes before the key: the space
  // acts on the current record, ID 1. The grid needs the focus to receive it.
  F->GL()->setFocus();
  GuiTest::PressKey(F->GL(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  EXPECT_EQ(R.Checked(), (QList<int>{1, 3, 5}));
  // The checked rows are painted in the tag colour, the others in the grid's.
  R.D->Last();
  // Last() has moved the current record to row 8, so neither of the sampled rows 2 and 3 is the
  // current one when the grid is painted.
  F->GL()->repaint();
  const QImage Image = GuiTest::Grab(F->GL());
  // Takes a pixel near the top right corner of the last column's cell, 3 pixels in from the right
  // and 2 down from the top.
  auto RowColor = [&](int Row) {
    const TRect Cell = F->GL()->CellBounds(F->GL()->ColCount() - 1, Row);
    return Image.pixelColor(Cell.Right - 3, Cell.Top + 2);
  };
  EXPECT_EQ(RowColor(3), QColor(0xE2, 0xE2, 0xE2));
  EXPECT_EQ(RowColor(2), QColor(Qt::white));
  // Check actions only in check mode with the check field.
  EXPECT_TRUE(F->CheckActionsAvailable());
  F->CheckMode = false;
  EXPECT_FALSE(F->CheckActionsAvailable());
}

TEST_F(GridListFrame, QuickFilterPanelAndTheTitleCombo) {
  // Nine rows give three records for each name; "n1" belongs to IDs 1, 4 and 7, hence the count of
  // 3 after filtering.
  TRows R(9);
  QWidget Host;
  Host.resize(500, 300);
  auto *F = new TFGridList(&Host);
  F->resize(500, 300);
  F->SetShell(R.Shell);
  F->PanelPulpit()->show();
  Host.show();
  EXPECT_EQ(F->CBAutoField()->width(), TFGridList::QuickFilterNarrowWidth);
  R.Shell->SortAgent();
  F->AutoFilter()->SetDataSet(R.D);
  F->AutoFilter()->SetFieldName(QStringLiteral("NAZWA"));
  // The button is a toggle. The first click widens the combo for use, the second narrows it again
  // and takes the filter off the data set.
  GuiTest::Click(F->SBtnAutoField(), QPoint(5, 5));
  EXPECT_TRUE(F->SBtnAutoField()->isChecked());
  EXPECT_EQ(F->CBAutoField()->width(), TFGridList::QuickFilterWideWidth);
  ASSERT_TRUE(F->AutoFilter()->SelectValue(Variant(QStringLiteral("n1"))));
  int Shown = 0;
  for (R.D->First(); !R.D->Eof(); R.D->Next())
    ++Shown;
  EXPECT_EQ(Shown, 3);
  GuiTest::Click(F->SBtnAutoField(), QPoint(5, 5));
  EXPECT_EQ(F->CBAutoField()->width(), TFGridList::QuickFilterNarrowWidth);
  EXPECT_FALSE(R.D->Filtered());

  // The middle button on a title opens the title combo over it for that field.
  F->RebuildAutoFieldsMenu();
  // Four entries for the four fields ID, NAZWA, KWOTA and CHK.
  EXPECT_EQ(F->PopupMenuAutoFields()->actions().size(), 4);
  QApplication::processEvents();
  // CHK is the last column, so KWOTA is one before it; counting from the right keeps indicator
  // columns on the left out of the sum.
  const int Col = F->GL()->ColCount() - 2; // KWOTA's title
  const TRect Title = F->GL()->CellBounds(Col, 0);
  GuiTest::Click(F->GL(), QPoint((Title.Left + Title.Right) / 2, (Title.Top + Title.Bottom) / 2), Qt::MiddleButton);
  EXPECT_EQ(F->GL()->TitleFilterText(), QStringLiteral("KWOTA"));
  EXPECT_TRUE(F->HeaderFilterCombo()->isVisible());
  EXPECT_TRUE(F->HeaderFilterCombo()->DroppedDown());
  EXPECT_EQ(F->HeaderFilterCombo()->geometry().top(), Title.Top - 1);
  EXPECT_EQ(F->AutoFilter()->FieldName(), QStringLiteral("KWOTA"));
}

TEST_F(GridListFrame, TheAggregatesActionAndWindow) {
  {
    // Without a linked aggregate the action is hidden, and running it anyway must not create a
    // window.
    TRows R(5, false);
    TFGridList F;
    F.SetShell(R.Shell);
    F.ActionShowAggregates->Update();
    EXPECT_FALSE(F.ActionShowAggregates->Visible());
    F.ActionShowAggregates->Execute();
    EXPECT_EQ(F.AggregatesWindow(), nullptr);
  }
  TRows R(5, true);
  TFGridList F;
  F.SetShell(R.Shell);
  F.ActionShowAggregates->Update();
  EXPECT_TRUE(F.ActionShowAggregates->Visible());
  F.ActionShowAggregates->Execute();
  TAggregatesDlg *First = F.AggregatesWindow();
  ASSERT_NE(First, nullptr);
  // A second run must reuse the open window, so the pointer is compared and not just tested for
  // null.
  F.ActionShowAggregates->Execute();
  EXPECT_EQ(F.AggregatesWindow(), First);
  // The data set closing closes the window, freed once its notification is over (the
  // sanitizer build caught the window's data source freed while the data set walked them).
  QPointer<TAggregatesDlg> Closed = First;
  // Closing the data set clears the frame's pointer at once but deletes the window later. From
  // here on First may dangle, and Closed is the one to ask.
  R.D->Close();
  EXPECT_EQ(F.AggregatesWindow(), nullptr);
  // No event loop runs in the test, so the pending deletion has to be delivered by hand before the
  // QPointer can turn null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Closed.isNull());
}

TEST_F(GridListFrame, PrintingAnEmptySetDoesNothing) {
  TRows R(0);
  TFGridList F;
  F.SetShell(R.Shell);
  // Starting from nullptr shows that PrintReport, given a data set without records, did not even
  // create the global report object.
  DBReport = nullptr;
  F.PrintReport(QStringLiteral("Lista"), 2);
  EXPECT_EQ(DBReport, nullptr);
}

} // namespace GridListFrameTest
