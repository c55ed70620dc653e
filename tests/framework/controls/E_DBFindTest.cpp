#include "SearchTestSupport.h"

#include "framework/controls/E_DBFind.h"
#include "framework/controls/JDBGridEH.h"
#include "framework/controls/JDBGridEHColumns.h"
#include "platform/data/Fields.h"
#include "platform/data/MasterDataLink.h"
#include "platform/data/TestDataSet.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/Panel.h"
#include "platform/gui/TextMeasurer.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <functional>
#include <memory>

namespace {

// A find dialog laid out as a descendant does it: the compact panel on top, the pages
// below with the label, the edit, the case box, the result grid and the result text.
class TTestFindDialog : public TEDBFindPersist {
public:
  TTestFindDialog() {
    resize(420, 434);
    Panel = new TPanel(this);
    Panel->setGeometry(0, 0, 420, 60);
    Pages = new TPageControl(this);
    Pages->setGeometry(0, 60, 420, 374);
    Page = new QWidget;
    Pages->AddPage(Page, QStringLiteral("Szukaj"));
    Pages->AddPage(new QWidget, QStringLiteral("Opcje"));
    Label = new QLabel(QStringLiteral("Szukaj:"), Page);
    Edit = new QLineEdit(Page);
    Edit->resize(200, 24);
    Case = new QCheckBox(Page);
    Case->move(240, 32);
    Grid = new TDBGridEH(Page);
    Grid->setGeometry(24, 70, 360, 200);
    Text = new TDBTextEx(Page);
    Text->setGeometry(24, 280, 360, 20);
    SetDataSource(&Source);
    SetCaseSensitiveBox(Case);
    SetSearchEdit(Edit);
    SetCaptionLabel(Label);
    SetResultGrid(Grid);
    SetPageControl(Pages);
    SetCompactPanel(Panel);
    SetResultText(Text);
  }

  TDataSource Source;
  TPanel *Panel;
  TPageControl *Pages;
  QWidget *Page;
  QLabel *Label;
  QLineEdit *Edit;
  QCheckBox *Case;
  TDBGridEH *Grid;
  TDBTextEx *Text;
};

// A detail of the records through the N field.
class TFindDetail : public TTestDataSet {
public:
  explicit TFindDetail(TDataSource *Master) {
    FieldDefs().Add(QStringLiteral("X"), ftInteger);
    Link.SetDataSource(Master);
    Link.SetFieldNames(QStringLiteral("N"));
    Link.OnMasterChange = [this](TMasterDataLink *) { ++Changes; };
  }
  TMasterDataLink Link{this};
  int Changes = 0;
};

class FindDialog : public SearchFixture {
protected:
  FindDialog() : Measurer(std::make_unique<TFixedWidthMeasurer>(7, 13)) {
    MakeData({u"Bolek"_qs, u"ABC"_qs, u"Łódź"_qs, u"abd"_qs, u"Zenon"_qs, u"Ola"_qs});
    Data.FieldByName(u"NAME"_qs)->SetDisplayWidth(10);
  }

  // Runs the dialog; While runs inside its modal loop, then the dialog is cancelled
  // unless While closed it.
  bool Run(const QString &FieldName, int Top, int Left, bool Compact, const QString &Start,
           const std::function<void()> &While = {}) {
    QTimer::singleShot(0, &Dialog, [&] {
      Wait(30);
      if (While)
        While();
      if (Dialog.isVisible())
        Dialog.SetModalResult(mrCancel);
    });
    return Dialog.Execute(&Data, FieldName, Top, Left, Compact, Start);
  }

  TTextMeasurerScope Measurer;
  TTestFindDialog Dialog;
};

} // namespace

TEST_F(FindDialog, NothingForNoDataSet) {
  EXPECT_FALSE(Dialog.Execute(nullptr, u"NAME"_qs, 0, 0, false, QString()));
  EXPECT_FALSE(Dialog.isVisible());
}

// Without a searched field the data set is sorted by its IndexFieldNames and the first of
// them is searched and shown; the second column, the same field, is not in the grid.
TEST_F(FindDialog, WithoutFieldSortsByIndexFieldNamesAndSearchesTheFirst) {
  Data.SetIndexFieldNames(u"NAME;N"_qs);
  Run(QString(), 0, 0, false, QString(), [&] {
    EXPECT_EQ(Dialog.SearchFieldName(), u"NAME");
    EXPECT_EQ(Dialog.SortFieldName(), u"NAME");
    EXPECT_EQ(Dialog.SrchEdit()->SrchFieldName(), u"NAME");
    EXPECT_EQ(Dialog.Text->DataField(), u"NAME");
    ASSERT_EQ(Dialog.Grid->Columns()->Count(), 1);
    EXPECT_EQ(Dialog.Grid->Columns()->Items(0)->FieldName(), u"NAME");
    EXPECT_EQ(Dialog.Grid->Columns()->Items(0)->Width(), 74);
  });
  EXPECT_TRUE(Data.IndexFieldNames().isEmpty());
  EXPECT_TRUE(Data.IndexName().startsWith(u"CURRENT_SORT_"));
  Data.First();
  EXPECT_EQ(Current(), u"ABC");
}

// The result columns: the sort field as wide as its display width needs (64 without a
// sort), the searched field widened to the grid's width less the first column and 8.
// Typing locates on the sort field, or without one on the searched field.
TEST_F(FindDialog, ResultColumns) {
  struct TCase {
    const char *Name;
    QString Sort;
    int SearchWidth;
    int First, Second;
    QString Located;
  } Cases[] = {
      {"narrow second widened", u"NAME"_qs, 5, 74, 360 - 74 - 8, u"NAME"_qs},
      {"wide second kept", u"NAME"_qs, 60, 74, 7 * 60 + 4, u"NAME"_qs},
      {"no sort", QString(), 5, 64, 360 - 64 - 8, u"N"_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Data.SetIndexFieldNames(C.Sort);
    Data.FieldByName(u"N"_qs)->SetDisplayWidth(C.SearchWidth);
    Run(u"N"_qs, 0, 0, false, QString(), [&] {
      ASSERT_EQ(Dialog.Grid->Columns()->Count(), 2);
      EXPECT_EQ(Dialog.Grid->Columns()->Items(0)->FieldName(), C.Sort);
      EXPECT_EQ(Dialog.Grid->Columns()->Items(0)->Width(), C.First);
      EXPECT_EQ(Dialog.Grid->Columns()->Items(1)->FieldName(), u"N");
      EXPECT_EQ(Dialog.Grid->Columns()->Items(1)->Width(), C.Second);
      EXPECT_EQ(Dialog.Text->DataField(), u"N");
      EXPECT_EQ(Dialog.SrchEdit()->SrchFieldName(), C.Located);
    });
  }
}

// Compact: the edit and label in the panel at left 16, height 106, no pages; normal: on
// the first page at left 24, height 434. The label sits 8 above its left, the edit 16
// below the label.
TEST_F(FindDialog, CompactAndNormalLayout) {
  Data.SetIndexFieldNames(u"NAME"_qs);
  struct TCase {
    bool Compact;
    int Height, Left;
  } Cases[] = {{true, 106, 16}, {false, 434, 24}, {true, 106, 16}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Compact);
    Run(QString(), 0, 0, C.Compact, QString(), [&] {
      EXPECT_EQ(Dialog.height(), C.Height);
      EXPECT_EQ(Dialog.Pages->isVisible(), !C.Compact);
      QWidget *Host = C.Compact ? static_cast<QWidget *>(Dialog.Panel) : Dialog.Page;
      EXPECT_EQ(Dialog.Label->parentWidget(), Host);
      EXPECT_EQ(Dialog.Edit->parentWidget(), Host);
      EXPECT_TRUE(Dialog.Edit->isVisible());
      EXPECT_EQ(Dialog.Label->pos(), QPoint(C.Left, C.Left - 8));
      EXPECT_EQ(Dialog.Edit->pos(), QPoint(C.Left, C.Left + 8));
      EXPECT_EQ(Dialog.Pages->ActivePageIndex(), 0);
    });
  }
}

// Top = left = 0 centres the dialog on the screen; other places are kept inside the
// screen's available area.
TEST_F(FindDialog, PlacedInsideTheAvailableArea) {
  Data.SetIndexFieldNames(u"NAME"_qs);
  const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
  Run(QString(), 0, 0, false, QString(), [&] {
    EXPECT_LE((Dialog.frameGeometry().center() - Area.center()).manhattanLength(), 2);
  });
  struct TCase {
    const char *Name;
    int Top, Left;
  } Cases[] = {
      {"inside", 100, 50}, {"above the top", -90, 50}, {"past the right", 100, Area.right() - 50},
      {"past the bottom", Area.bottom(), 10},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Run(QString(), C.Top, C.Left, false, QString(), [&] {
      const QRect Frame = Dialog.frameGeometry();
      EXPECT_TRUE(Area.contains(Frame)) << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x" << Frame.height();
      if (C.Top > 0 && C.Top + Frame.height() <= Area.bottom()) {
        EXPECT_EQ(Frame.top(), C.Top);
      }
      if (C.Left > 0 && C.Left + Frame.width() <= Area.right()) {
        EXPECT_EQ(Frame.left(), C.Left);
      }
    });
  }
}

// While the dialog is shown the open detail data sets are closed (moving does not
// refresh them) and they open again when it closes; a closed detail stays closed.
TEST_F(FindDialog, DetailDataSetsClosedWhileShown) {
  Data.SetIndexFieldNames(u"NAME"_qs);
  TFindDetail Open(&Source), Closed(&Source);
  Open.Open();
  Run(QString(), 0, 0, false, QString(), [&] {
    EXPECT_FALSE(Open.Active());
    const int Before = Open.Changes;
    Data.Next();
    EXPECT_EQ(Open.Changes, Before);
  });
  EXPECT_TRUE(Open.Active());
  EXPECT_FALSE(Closed.Active());
}

// Typing searches in the dialog; a double click in the result grid accepts the record;
// the edit follows a record chosen in the grid; the breve is never typed.
TEST_F(FindDialog, TypingDoubleClickAndFollowingTheGrid) {
  Data.SetIndexFieldNames(u"NAME"_qs);
  QString Clicked;
  const bool Accepted = Run(QString(), 0, 0, false, QString(), [&] {
    Type(Dialog.Edit, u"ł"_qs);
    Wait(350);
    EXPECT_EQ(Current(), u"Łódź");
    EXPECT_EQ(Dialog.Edit->text(), u"Łódź");
    EXPECT_EQ(Dialog.Text->Caption(), u"Łódź");
    GuiTest::PressKey(Dialog.Edit, Qt::Key_Down);
    EXPECT_EQ(Current(), u"Ola");
    EXPECT_EQ(Dialog.Edit->text(), u"Ola");
    EXPECT_FALSE(Dialog.SrchEdit()->Timer()->isActive());
    // A miss goes back to its record without the edit following it: the typed text stays.
    Dialog.Edit->clear();
    Wait(350);
    Type(Dialog.Edit, u"qq"_qs);
    Wait(350);
    EXPECT_EQ(Dialog.Edit->text(), u"qq");
    EXPECT_EQ(EditColor(Dialog.Edit), ColorToQColor(clBtnFace));
    EXPECT_EQ(Beeps, 1);
    Dialog.Edit->clear();
    GuiTest::PressKey(Dialog.Edit, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x02D8)));
    EXPECT_EQ(Dialog.Edit->text(), u"");
    Type(Dialog.Edit, u"z"_qs);
    Wait(350);
    EXPECT_EQ(Current(), u"Zenon");
    GuiTest::DoubleClick(Dialog.Grid, QPoint(40, 30));
    Clicked = Current();
    EXPECT_EQ(Dialog.Edit->text(), Clicked);
  });
  EXPECT_TRUE(Accepted);
  EXPECT_EQ(Current(), Clicked);
}

// The start text is shown and searched when the dialog comes up; the check box sets the
// letter case; a cancelled dialog answers False, after the final check searched the
// edit's text once more.
TEST_F(FindDialog, StartTextCaseBoxAndCancel) {
  Data.SetIndexFieldNames(u"NAME"_qs);
  const bool Accepted = Run(QString(), 0, 0, true, u"ab"_qs, [&] {
    Wait(350);
    EXPECT_EQ(Current(), u"ABC");
    EXPECT_EQ(Dialog.Edit->text(), u"ABC");
    Dialog.Case->click();
    EXPECT_TRUE(Dialog.SrchEdit()->CaseSensitive());
    Dialog.SrchEdit()->EditWordReset(u"abd"_qs);
  });
  EXPECT_FALSE(Accepted);
  EXPECT_EQ(Current(), u"abd");
}

// The dialog runs through the program's modal runner, so a program (or a test) that
// installs its own runner sees and answers it like every other dialog.
TEST_F(FindDialog, RunsThroughTheInstalledModalRunner) {
  struct TAnsweringRunner : TModalRunner {
    TModalResult RunForm(TForm &Form) override {
      Seen = &Form;
      return mrOk;
    }
    TForm *Seen = nullptr;
  };
  auto Runner = std::make_shared<TAnsweringRunner>();
  TModalRunnerScope Scope(Runner);
  EXPECT_TRUE(Dialog.Execute(&Data, u"NAME"_qs, 0, 0, false, QString()));
  EXPECT_EQ(Runner->Seen, &Dialog);
}
