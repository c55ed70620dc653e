#pragma once
// The cube dialogs over a view of a small cube: the view's layout and states
// as text (to hold Cancel to "nothing changed"), drags and clicks on tree
// views with real mouse events, modal loops run with steps inside them, and
// the messages the platform's exception handler would show.

#include "cube/engine/GridInfoTestUtil.h"

#include "cube/engine/xhDimensions.h"
#include "platform/data/DataSet.h"
#include "platform/gui/Form.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/TreeView.h"
#include "platform/rtl/Stream.h"

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <functional>

namespace DialogTest {

// Everything of the view's layout and dimension states that a dialog may
// change: the saved grid sections of the layout, states and definitions
// (byte for byte), then the member trees with captions, which they do not hold.
inline QString Dump(TGridInfo &View) {
  QString S;
  if (View.IsActive()) {
    TMemoryStream Saved;
    View.SaveToStream(Saved,
                      TGridSection::PivotStates | TGridSection::CurrentState | TGridSection::FunctionDefs |
                          TGridSection::SubFunctionDefs,
                      false);
    S += QString::fromLatin1(QByteArray(Saved.Memory(), qsizetype(Saved.Size())).toHex()) + u'\n';
  }
  const auto List = [&](const TIntegerArray &A) {
    for (int32_t I = 0; I < A.Count(); ++I)
      S += QString::number(A.Items(I)) + u',';
    S += u'|';
  };
  List(View.RowDimensions());
  List(View.ColumnDimensions());
  List(View.PageDimensions());
  const auto Members = [&](auto &Self, const TDimMembers &L) -> void {
    for (int32_t I = 0; I < L.Count(); ++I) {
      const TDimMember *M = L.Items(I);
      S += QStringLiteral("(%1 %2 %3 %4").arg(M->Index).arg(M->Caption).arg(M->Visible).arg(M->IsGroup);
      if (M->Children)
        Self(Self, *M->Children);
      S += u')';
    }
  };
  for (int32_t D = 0; D < View.DimensionStates()->Count(); ++D) {
    TDimensionState *St = View.DimensionStates()->Items(D);
    S += QStringLiteral("\n%1 %2 %3 %4 %5 %6 ")
             .arg(St->DisplayName(), St->DisplayAttribute())
             .arg(St->SortType())
             .arg(St->TotalAppearance())
             .arg(St->Group())
             .arg(St->Dimension() ? St->Dimension()->RangeMemberCount : -1);
    Members(Members, St->Members());
  }
  return S;
}

// The change codes the view relayed since the last call.
inline std::vector<int> Codes(TRelayRecorder &Grid) {
  DeliverRelays();
  std::vector<int> C;
  for (quintptr W : Grid.Relays)
    C.push_back(int(W & 0x7f));
  Grid.Relays.clear();
  return C;
}

inline TTreeNode *Find(TCustomTreeView *Tree, const QString &Text) {
  for (TTreeNode *N = Tree->Items().GetFirstNode(); N; N = N->GetNext())
    if (N->Text() == Text)
      return N;
  return nullptr;
}

inline QPoint LabelPoint(TCustomTreeView *Tree, TTreeNode *Node) {
  Tree->scrollTo(Tree->IndexOfNode(Node));
  return Tree->NodeParts(*Node, Tree->NodeRect(Node)).Label.center();
}

inline QPoint CheckPoint(TCustomTreeView *Tree, TTreeNode *Node) {
  Tree->scrollTo(Tree->IndexOfNode(Node));
  return Tree->NodeParts(*Node, Tree->NodeRect(Node)).StateIcon.center();
}

inline void ClickNode(TCustomTreeView *Tree, TTreeNode *Node) { GuiTest::Click(Tree->viewport(), LabelPoint(Tree, Node)); }

// Presses on Node's label, moves past the drag distance and releases over To
// at ToPoint (viewport coordinates), the mouse held all the way.
inline void Drag(TCustomTreeView *From, TTreeNode *Node, TCustomTreeView *To, QPoint ToPoint) {
  QWidget *V = From->viewport();
  const QPoint Start = LabelPoint(From, Node);
  const auto Send = [&](QEvent::Type Type, QPoint Pos, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
    QMouseEvent E = GuiTest::MouseEvent(Type, V, Pos, Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(V, &E);
  };
  Send(QEvent::MouseButtonPress, Start, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, Start + QPoint(12, 0), Qt::NoButton, Qt::LeftButton);
  const QPoint End = V->mapFromGlobal(To->viewport()->mapToGlobal(ToPoint));
  Send(QEvent::MouseMove, End, Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, End, Qt::LeftButton, Qt::NoButton);
}

inline void DragOnto(TCustomTreeView *From, TTreeNode *Node, TCustomTreeView *To, TTreeNode *Target) {
  To->scrollTo(To->IndexOfNode(Target));
  Drag(From, Node, To, To->NodeRect(Target).center());
}

// Runs Show (which starts a modal loop on Form) with Steps inside the loop; a
// form still open after the steps is ended with mrAbort.
inline TModalResult RunModal(TForm &Form, const std::function<void()> &Steps,
                             const std::function<TModalResult()> &Show) {
  QTimer::singleShot(0, &Form, [&] {
    Steps();
    if (Form.isVisible())
      Form.SetModalResult(mrAbort);
  });
  return Show();
}

// The items of a combo whose text is wider than the field the style gives it (arrow
// and frame left out), as laid out now.
inline QStringList ClippedComboItems(QComboBox *Combo) {
  QStyleOptionComboBox Option;
  Option.initFrom(Combo);
  Option.editable = Combo->isEditable();
  Option.frame = Combo->hasFrame();
  const QRect Field = Combo->style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, Combo);
  QStringList Clipped;
  for (int I = 0; I < Combo->count(); ++I)
    if (Combo->fontMetrics().horizontalAdvance(Combo->itemText(I)) > Field.width() - 4)
      Clipped << Combo->itemText(I);
  return Clipped;
}

// Collects what the platform's exception handler would show, for a scope.
class TReportedErrors {
public:
  TReportedErrors() {
    FOld = SetApplicationExceptionHandler([this](const std::exception &E) { Messages.push_back(E.what()); });
  }
  ~TReportedErrors() { SetApplicationExceptionHandler(FOld); }
  std::vector<std::string> Messages;

private:
  TExceptionHandler FOld;
};

} // namespace DialogTest
