/*
 * Checks that Qt drag events sent to a registered widget reach its drop target, and that the
 * target's answer decides whether each event is accepted. The scripted target logs every call and
 * replies with a result and an effect that the test changes between events. Registering switches
 * on the widget's acceptDrops, and revoking switches it off and releases the target.
 */
#include "platform/gui/DragDrop.h"
#include "platform/gui/GuiTestSupport.h"

#include <QDropEvent>
#include <QMimeData>

namespace {

class DragDropTest : public GuiTest::Fixture {};

// Answers with a fixed result and effect and records the calls.
class TScriptedTarget : public IDropTarget {
public:
  HRESULT Result = S_OK;
  Qt::DropActions Effect = Qt::CopyAction;
  QStringList Calls;
  HRESULT DragEnter(const QMimeData *D, TShiftState, QPoint P, Qt::DropActions &E) override {
    return Answer(u"enter "_qs + D->text(), P, E);
  }
  HRESULT DragOver(TShiftState, QPoint P, Qt::DropActions &E) override { return Answer(u"over"_qs, P, E); }
  HRESULT DragLeave() override {
    Calls << u"leave"_qs;
    return S_OK;
  }
  HRESULT Drop(const QMimeData *D, TShiftState K, QPoint P, Qt::DropActions &E) override {
    return Answer(u"drop "_qs + D->text() + (K & ssCtrl ? u" ctrl"_qs : QString()), P, E);
  }

private:
  HRESULT Answer(const QString &Call, QPoint P, Qt::DropActions &E) {
    // E is logged before it is overwritten: it comes in as the actions offered and goes out as the
    // effect chosen.
    Calls << Call + u" %1,%2 offered %3"_qs.arg(P.x()).arg(P.y()).arg(int(E));
    E = Effect;
    return Result;
  }
};

} // namespace

TEST_F(DragDropTest, DragEventsReachTheTargetAndItsAnswerDecides) {
  QWidget W;
  W.resize(100, 100);
  auto Target = std::make_shared<TScriptedTarget>();
  RegisterDragDrop(&W, Target);
  EXPECT_TRUE(W.acceptDrops());
  QMimeData Data;
  Data.setText(u"rows"_qs);
  // Copy is 1 and move is 2, so the log shows "offered 3".
  const Qt::DropActions Offered = Qt::CopyAction | Qt::MoveAction;

  // A drag that enters, moves and leaves.
  QDragEnterEvent Enter(QPoint(5, 6), Offered, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&W, &Enter);
  EXPECT_TRUE(Enter.isAccepted());
  EXPECT_EQ(Enter.dropAction(), Qt::CopyAction);
  Target->Effect = Qt::MoveAction;
  QDragMoveEvent Move(QPoint(7, 8), Offered, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&W, &Move);
  EXPECT_TRUE(Move.isAccepted());
  EXPECT_EQ(Move.dropAction(), Qt::MoveAction);
  // The result is still S_OK here; an effect of IgnoreAction alone is enough to refuse the move.
  Target->Effect = Qt::IgnoreAction;
  QDragMoveEvent Refused(QPoint(9, 9), Offered, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&W, &Refused);
  EXPECT_FALSE(Refused.isAccepted()) << "no effect left";
  QDragLeaveEvent Leave;
  QApplication::sendEvent(&W, &Leave);

  // Drops: one the target refuses, one it takes.
  const struct {
    HRESULT Result;
    bool Accepted;
  } Drops[] = {{S_FALSE, false}, {S_OK, true}};
  // S_FALSE counts as a success code in HRESULT terms, yet the drop must be refused.
  for (const auto &D : Drops) {
    // Both are set afresh because the move above left IgnoreAction and each round changes the
    // result; the enter should be answered with an acceptance.
    Target->Result = S_OK;
    Target->Effect = Qt::CopyAction;
    QDragEnterEvent Again(QPoint(1, 1), Offered, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &Again);
    Target->Result = D.Result;
    QDropEvent Dropped(QPointF(3, 4), Offered, &Data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&W, &Dropped);
    EXPECT_EQ(Dropped.isAccepted(), D.Accepted);
  }
  EXPECT_EQ(Target->Calls, QStringList({u"enter rows 5,6 offered 3"_qs, u"over 7,8 offered 3"_qs,
                                        u"over 9,9 offered 3"_qs, u"leave"_qs, u"enter rows 1,1 offered 3"_qs,
                                        u"drop rows ctrl 3,4 offered 3"_qs, u"enter rows 1,1 offered 3"_qs,
                                        u"drop rows ctrl 3,4 offered 3"_qs}));

  RevokeDragDrop(&W);
  EXPECT_FALSE(W.acceptDrops());
  QDragEnterEvent After(QPoint(1, 1), Offered, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&W, &After);
  // Four calls from the first drag and two from each of the two drops make 8, so the last enter
  // added none.
  EXPECT_EQ(Target->Calls.size(), 8) << "a revoked widget passes nothing on";
  // The test's own pointer is the one left.
  EXPECT_EQ(Target.use_count(), 1) << "the registration let go of the target";
}
