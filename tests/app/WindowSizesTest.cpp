// What the first screen shows, offscreen, the program started as ./run starts it (the
// demo connection and statement): every window and panel opens at a size that shows its
// content on a 1280 × 800 screen, measured against the content's own size hints and
// text widths: the main form's tabs, the row labels (or their tooltips), the two side
// panels, the visual settings dialog, the chart's print preview and the drill-through
// form's columns.

#include "app/ProgramTestSupport.h"

#include "app/F_CubeExplorer.h"
#include "app/FR_VRGrid.h"
#include "app/MyFactTableEditorForm.h"
#include "app/SettingsForm.h"
#include "cube/grid/xhInternalGridCube.h"
#include "framework/controls/JDBGrid.h"
#include "framework/controls/JDBGridEHColumns.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/PopupMenu.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QToolTip>

namespace {

// The screen the windows must fit: 1280 × 800, a title bar's height kept free above a
// window.
constexpr int ScreenWidth = 1280, ScreenHeight = 800, TitleBar = 30;

// A top-level window that fits the screen and is not smaller than its layout asks.
void ExpectFitsTheScreen(const QWidget &W) {
  SCOPED_TRACE(W.objectName().toStdString());
  EXPECT_LE(W.width(), ScreenWidth);
  EXPECT_LE(W.height() + TitleBar, ScreenHeight);
  const QSize Least = W.minimumSizeHint();
  EXPECT_GE(W.width(), Least.width());
  EXPECT_GE(W.height(), Least.height());
}

// Child lies whole inside Parent.
void ExpectInside(const QWidget &Child, const QWidget &Parent) {
  const QRect R(Child.mapTo(&Parent, QPoint(0, 0)), Child.size());
  EXPECT_TRUE(Parent.rect().contains(R)) << Child.objectName().toStdString() << " at " << R.x() << "," << R.y() << " "
                                          << R.width() << "x" << R.height() << " in " << Parent.width() << "x"
                                          << Parent.height();
}

class WindowSizes : public WholeProgramFixture {
protected:
  // The program as ./run starts it: the demo connection, the demo statement, the cube.
  void StartOnTheDemo() {
    StartOptions.Connection = u"demo"_qs;
    StartOptions.OpenFile = Statement;
    Start();
    QElapsedTimer Clock;
    Clock.start();
    while (!Main->Frame()->Vorantis1->Active() && Clock.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(Main->Frame()->Vorantis1->Active());
    QApplication::setActiveWindow(Main.get());
    QCoreApplication::processEvents();
  }
  TInternalGrid *Inner() const { return Main->Frame()->Grid->InternalGrid(); }
};

} // namespace

// The tabs at 1280 and 1590 pixels: all three whole, inside the window. The row labels:
// each fits its column; a label cut short (a column made narrow) shows its whole text as
// the tooltip.
TEST_F(WindowSizes, TabsAndRowLabelsShowWhole) {
  StartOnTheDemo();
  for (const int Width : {1280, 1590}) {
    SCOPED_TRACE(Width);
    Main->resize(Width, 800);
    QCoreApplication::processEvents();
    QTabBar *Bar = Main->JvTabBar1;
    EXPECT_GE(Bar->width(), Bar->sizeHint().width());
    for (int I = 0; I < Bar->count(); ++I) {
      SCOPED_TRACE(Bar->tabText(I).toStdString());
      EXPECT_LE(Bar->tabRect(I).right(), Bar->width() - 1);
      EXPECT_GE(Bar->tabRect(I).width(), Bar->fontMetrics().horizontalAdvance(Bar->tabText(I)));
    }
    ExpectInside(*Bar, *Main);
  }

  TInternalGrid *Grid = Inner();
  Grid->PlaceHeaderNodes();
  const QFontMetrics Metrics(Grid->LabelFont()->Handle());
  ASSERT_FALSE(Grid->Frame().RowLabels.empty());
  for (const auto &Label : Grid->Frame().RowLabels) {
    const QString Caption = Label.Node->GetCaption().trimmed();
    SCOPED_TRACE(Caption.toStdString());
    const int Buttons = (Label.Node->NextButton() ? 1 : 0) + (Label.Node->HierarchyButton() ? 1 : 0);
    EXPECT_LE(17 * Buttons + Metrics.horizontalAdvance(Caption) + 4, Label.Rect.Right - Label.Rect.Left);
  }

  // Narrowed, the first label column shows its labels' whole texts as tooltips.
  Grid->SetColWidths(0, 30);
  Grid->PlaceHeaderNodes();
  const auto &Label = Grid->Frame().RowLabels.front();
  const QPoint At((Label.Rect.Left + Label.Rect.Right) / 2, (Label.Rect.Top + Label.Rect.Bottom) / 2);
  QHelpEvent Help(QEvent::ToolTip, At, Grid->mapToGlobal(At));
  QCoreApplication::sendEvent(Grid, &Help);
  EXPECT_EQ(QToolTip::text(), Label.Node->GetCaption().trimmed());
  QToolTip::hideText();
}

// "Widok" and "Edycja" pop out as wide as their buttons with their captions.
TEST_F(WindowSizes, SidePanelsOpenWideEnoughForTheirButtons) {
  StartOnTheDemo();
  auto *Explorer = Main->findChild<TFCubeExplorer *>(u"FCubeExplorer1"_qs);
  ASSERT_NE(Explorer, nullptr);
  const struct {
    const char *Name;
    QAction *Button;
    TFDockPersist *Dock;
    QWidget *Panel;
  } Panels[] = {{"Widok", Explorer->ChannelView(), Explorer->DockView(), Main->Frame()->PanelDockView},
                {"Edycja", Explorer->ChannelEdit(), Explorer->DockEdit(), Main->Frame()->PanelDockEdit}};
  for (const auto &P : Panels) {
    SCOPED_TRACE(P.Name);
    P.Button->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(P.Dock->isVisible());
    int Buttons = 0;
    for (QAbstractButton *B : P.Panel->findChildren<QAbstractButton *>()) {
      if (!B->isVisibleTo(P.Panel) || B->text().isEmpty())
        continue;
      SCOPED_TRACE(B->text().toStdString());
      ++Buttons;
      EXPECT_GE(B->width(), B->sizeHint().width());
      ExpectInside(*B, *P.Dock);
    }
    EXPECT_GT(Buttons, 0);
    P.Dock->hide();
  }
}

// The visual settings dialog fits the screen with its OK button; the font samples show
// whole inside their panels.
TEST_F(WindowSizes, VisualSettingsDialogFitsTheScreen) {
  StartOnTheDemo();
  bool Shown = false;
  WhenModal<TSettingsFRM>([&](TSettingsFRM &Dialog) {
    Shown = true;
    ExpectFitsTheScreen(Dialog);
    ExpectInside(*Dialog.btnOK, Dialog);
    for (TColorPanel *Panel : {Dialog.CaptionColorPanel, Dialog.LabelColorPanel, Dialog.DataColorPanel,
                               Dialog.DimPanelColorPanel}) {
      auto *Sample = Panel->findChild<QLabel *>(Panel->objectName() + u"Font"_qs);
      ASSERT_NE(Sample, nullptr);
      SCOPED_TRACE(Panel->objectName().toStdString());
      EXPECT_GE(Sample->height(), Sample->sizeHint().height());
      EXPECT_GE(Sample->width(), Sample->sizeHint().width());
      ExpectInside(*Sample, *Panel);
    }
    Dialog.SetModalResult(mrCancel);
  });
  Main->Action_Settings->Execute();
  EXPECT_TRUE(Shown);
}

// The chart's print preview opens large enough to read the page: not a strip of toolbar
// with the page at a few per cent.
TEST_F(WindowSizes, ChartPreviewShowsThePage) {
  StartOnTheDemo();
  TFRVRGrid *Frame = Main->Frame();
  Main->JvTabBar1->setCurrentIndex(1);
  QCoreApplication::processEvents();
  bool Shown = false;
  Driver->DialogScript = [&](QDialog &Shown_) {
    auto *Found = qobject_cast<QPrintPreviewDialog *>(&Shown_);
    ASSERT_NE(Found, nullptr);
    QPrintPreviewDialog &Dialog = *Found;
    Shown = true;
    QCoreApplication::processEvents();
    ExpectFitsTheScreen(Dialog);
    EXPECT_GE(Dialog.width(), 600);
    EXPECT_GE(Dialog.height(), 400);
    auto *Preview = Dialog.findChild<QPrintPreviewWidget *>();
    ASSERT_NE(Preview, nullptr);
    // The page (297 mm wide in landscape, about 1,120 pixels) at least a third of its size.
    EXPECT_GE(Preview->zoomFactor(), 0.33);
    Dialog.reject();
  };
  Frame->ChartPreviewBtn->click();
  EXPECT_TRUE(Shown);
}

// The drill-through form: each text column about as wide as its longest text or title
// (not as wide as the list), amounts with both decimals.
TEST_F(WindowSizes, DrillFormColumnsFitTheirTexts) {
  StartOnTheDemo();
  TFRVRGrid *Frame = Main->Frame();
  TInternalGrid *Grid = Inner();
  TPopupMenuCatcher Menus;
  bool Shown = false;
  Menus.OnMenu = [&](TPopupMenu &M) {
    WhenModal<TMyFactTableEditor>([&](TMyFactTableEditor &Form) {
      Shown = true;
      QCoreApplication::processEvents();
      ExpectFitsTheScreen(Form);
      TDataSet *Rows = Form.GetDataSet();
      ASSERT_TRUE(Rows && Rows->RecordCount() > 0);
      const QFontMetrics Metrics(Form.GL->font());
      int Amounts = 0;
      for (int I = 0; I < Form.GL->Columns()->Count(); ++I) {
        TColumnEH *Column = Form.GL->Columns()->Items(I);
        TField *Field = Column->Field();
        if (!Field)
          continue;
        SCOPED_TRACE(Field->FieldName().toStdString());
        int Widest = Metrics.horizontalAdvance(Column->Title()->Caption());
        bool Decimals = true;
        Rows->First();
        for (int R = 0; R < 50 && !Rows->Eof(); ++R, Rows->Next()) {
          Widest = std::max(Widest, Metrics.horizontalAdvance(Field->DisplayText()));
          if (qobject_cast<TFloatField *>(Field) && !Field->IsNull() && Field->AsFloat() != std::trunc(Field->AsFloat()))
            Decimals = Decimals && Field->DisplayText().contains(QRegularExpression(u",\\d\\d$"_qs));
        }
        EXPECT_LE(Column->Width(), Widest * 3 / 2 + 40);
        EXPECT_LT(Column->Width(), Form.GL->width() / 2);
        if (qobject_cast<TFloatField *>(Field)) {
          ++Amounts;
          EXPECT_TRUE(Decimals) << "an amount without both decimals";
        }
      }
      EXPECT_GT(Amounts, 0);
      Form.SetModalResult(mrOk);
    });
    for (int I = 0; I < M.Items()->Count(); ++I)
      if (M.Items()->Items(I)->Caption() == u"Drąż dane z celki..."_qs)
        M.Items()->Items(I)->Click();
  };
  const QPoint Cell = DataCellCentre(Frame->Grid, 0, 0);
  GuiTest::Click(Grid, Cell, Qt::RightButton);
  EXPECT_TRUE(Shown);
}
