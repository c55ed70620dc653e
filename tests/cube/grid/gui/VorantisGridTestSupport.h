#pragma once
// The pivot grid control in a window over the tiny cube (rows region, columns year,
// summaries amount and qty), text measured by a fixed-width measurer (7 pixels a
// character, lines of 13). Real mouse and key events go to the inner grid; menus are
// read through the popup hook instead of the menu loop.

#include "cube/engine/HeaderTreesTestUtil.h"

#include "cube/engine/xhHeaderNodes.h"
#include "cube/grid/xhVorantisGrid.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/TextMeasurer.h"

#include <QCursor>

// One item of a shown menu: caption, value and check state as AddItem takes it.
struct TMenuRow {
  QString Caption;
  int Value;
  int State;
  friend bool operator==(const TMenuRow &, const TMenuRow &) = default;
};
inline void PrintTo(const TMenuRow &R, std::ostream *Os) {
  *Os << "(" << R.Caption.toStdString() << ", " << R.Value << ", " << R.State << ")";
}

// Posted messages delivered and pending paints done.
inline void FlushGui() {
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();
}

class VorantisGridFixture : public GuiTest::Fixture {
protected:
  VorantisGridFixture() {
    Window.resize(600, 300);
    Control = new TVorantisGrid(&Window);
    Control->setGeometry(0, 0, 500, 250);
    Grid = Control->InternalGrid();
    View = Control->GridInfo();
    Grid->SetScrollBars(ssNone);
    Control->SetDefaultColWidth(60);
    Cube->Options()->SetShowProgressBar(false);
    Control->SetVorantis(Cube);
    TinyCube().LoadInto(*Cube);
    Window.show();
    Flush();
    OldHook = TPopupMenu::SetPopupHook([this](TPopupMenu &M, QPoint) {
      Shown = &M;
      if (MenuAction)
        MenuAction(M);
    });
  }
  ~VorantisGridFixture() override { TPopupMenu::SetPopupHook(OldHook); }

  static void Flush() { FlushGui(); }
  // The items of a menu level as rows.
  static std::vector<TMenuRow> Rows(const TMenuItem *Level) {
    std::vector<TMenuRow> R;
    for (int I = 0; I < Level->Count(); ++I) {
      const auto *Item = qobject_cast<const TQuickMenuItem *>(Level->Items(I));
      const int State = !Item->Checked() ? 2 : Item->RadioItem() ? 1 : 0;
      R.push_back({Item->Caption(), Item->Value(), State});
    }
    return R;
  }
  // Clicks the item of that value on the shown menu's top level or a submenu.
  static void ClickValue(TMenuItem *Level, int Value) {
    for (int I = 0; I < Level->Count(); ++I) {
      auto *Item = qobject_cast<TQuickMenuItem *>(Level->Items(I));
      if (Item->Value() == Value && Item->Count() == 0) {
        Item->Click();
        return;
      }
      if (Item->Count() > 0 && Item->Items(0)) {
        for (int J = 0; J < Item->Count(); ++J)
          if (qobject_cast<TQuickMenuItem *>(Item->Items(J))->Value() == Value) {
            Item->Items(J)->Click();
            return;
          }
      }
    }
    ADD_FAILURE() << "no item of value " << Value;
  }

  void Mouse(QEvent::Type Type, QPoint P, Qt::MouseButton B = Qt::LeftButton) {
    QMouseEvent E = GuiTest::MouseEvent(Type, Grid, P, Type == QEvent::MouseMove ? Qt::NoButton : B,
                                        Type == QEvent::MouseButtonRelease ? Qt::NoButton : B, Qt::NoModifier);
    QApplication::sendEvent(Grid, &E);
  }
  void Press(QPoint P, Qt::MouseButton B = Qt::LeftButton) {
    Mouse(QEvent::MouseButtonPress, P, B);
    Mouse(QEvent::MouseButtonRelease, P, B);
  }
  // The mouse moves to P (the cursor with it).
  void MoveTo(QPoint P) {
    QCursor::setPos(Grid->mapToGlobal(P));
    QMouseEvent E = GuiTest::MouseEvent(QEvent::MouseMove, Grid, P, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Grid, &E);
  }
  // The centre of a grid cell, and of a node's rectangles as the grid places them now.
  QPoint CellCentre(int Col, int Row) const {
    const TRect R = Grid->CellBounds(Col, Row);
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  }
  QPoint Centre(const TRect &R) const { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
  TLabelNode *Row(const QString &Path) const { return NodeAt(View->RowTree(), Path); }
  QPoint NextButtonOf(const QString &Path) {
    Grid->PlaceHeaderNodes();
    return Centre(Row(Path)->NextButton()->Rect);
  }
  QPoint HierarchyButtonOf(const QString &Path) {
    Grid->PlaceHeaderNodes();
    return Centre(Row(Path)->HierarchyButton()->Rect);
  }
  QPoint LabelOf(const QString &Path) {
    Grid->PlaceHeaderNodes();
    const TRect R = Row(Path)->Rect();
    return {R.Right - 3, (R.Top + R.Bottom) / 2};
  }

  TTextMeasurerScope Fixed{std::make_unique<TFixedWidthMeasurer>(7, 13)};
  TComponent CubeOwner;
  TVorantis *Cube = new TVorantis(&CubeOwner);
  QWidget Window;
  TVorantisGrid *Control;
  TInternalGrid *Grid;
  TGridInfo *View;
  TPopupMenu *Shown = nullptr;
  std::function<void(TPopupMenu &)> MenuAction;
  TPopupMenu::TPopupHook OldHook;
};
