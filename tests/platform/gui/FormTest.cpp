/*
 * Checks TForm's modal loop and its posted messages. ShowModal blocks, so whatever is to end the
 * loop is queued before the call and delivered inside it. Posted messages wait in the same way
 * until events are sent; TTestForm then records them and may react through OnMessage, which is how
 * a handler ends the loop in one of the cases.
 */
#include "platform/gui/Button.h"
#include "platform/gui/Form.h"
#include "platform/gui/GuiTestSupport.h"

#include <QTimer>
#include <functional>
#include <vector>

namespace {

constexpr TMsgId MsgTest = WM_USER + 7;

// A form with two buttons that records the messages it receives.
class TTestForm : public TForm {
public:
  TTestForm() {
    // The screenshot test expects exactly this size.
    setFixedSize(200, 80);
    Ok = new TButton(QStringLiteral("OK"), this);
    Ok->setGeometry(10, 40, 80, 25);
    Ok->SetModalResult(mrOk);
    Plain = new TButton(QStringLiteral("Apply"), this);
    Plain->setGeometry(100, 40, 80, 25);
  }

  TButton *Ok;
  TButton *Plain;
  std::vector<TMessage> Received;
  std::function<void(TMessage &)> OnMessage;

protected:
  // The message is recorded before OnMessage runs, so Received holds it as it arrived even if the
  // handler changes it.
  void HandleMessage(TMessage &Message) override {
    Received.push_back(Message);
    if (OnMessage)
      OnMessage(Message);
  }
};

class FormTest : public GuiTest::Fixture {};

} // namespace

TEST_F(FormTest, ModalLoopEndsWithTheResultOfWhatEndedIt) {
  struct Case {
    const char *Name;
    // Each case gets a new form, so a result or handler set here does not carry over to the next
    // one.
    std::function<void(TTestForm &)> Queue; // queued before ShowModal, delivered inside its loop
    TModalResult Expected;
  };
  const Case Cases[] = {
      {"button with mrOk", [](TTestForm &F) { GuiTest::PostClick(F.Ok, F.Ok->rect().center()); }, mrOk},
      {"button with mrYes",
       [](TTestForm &F) {
         F.Plain->SetModalResult(mrYes);
         GuiTest::PostClick(F.Plain, F.Plain->rect().center());
       },
       mrYes},
      {"button without result, then Escape",
       [](TTestForm &F) {
         GuiTest::PostClick(F.Plain, F.Plain->rect().center());
         // The click on a button without a result must leave the loop running; only then does this
         // key arrive and give mrCancel.
         GuiTest::PostKey(&F, Qt::Key_Escape);
       },
       mrCancel},
      {"Escape", [](TTestForm &F) { GuiTest::PostKey(&F, Qt::Key_Escape); }, mrCancel},
      {"closing the window", [](TTestForm &F) { QTimer::singleShot(0, &F, [&F] { F.close(); }); }, mrCancel},
      {"result set by a handler",
       [](TTestForm &F) {
         // No button or key takes part here: setting the result from within a message is enough to
         // end the loop.
         F.OnMessage = [&F](TMessage &) { F.SetModalResult(mrRetry); };
         PostMessage(&F, MsgTest, 0, 0);
       },
       mrRetry},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestForm Form;
    C.Queue(Form);
    EXPECT_EQ(Form.ShowModal(), C.Expected);
    EXPECT_EQ(Form.ModalResult(), C.Expected);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_FALSE(Form.InModalLoop());
  }
}

TEST_F(FormTest, ButtonGivesItsResultBeforeTheOwnersClickHandlers) {
  TTestForm Form;
  TModalResult SeenByHandler = mrNone;
  // The handler reads the form's result during the click itself, so it sees mrOk only if the
  // button stores its result before the connected handlers run.
  QObject::connect(Form.Ok, &QPushButton::clicked, &Form, [&] { SeenByHandler = Form.ModalResult(); });
  // Outside the modal loop the result is only stored.
  GuiTest::Click(Form.Ok, Form.Ok->rect().center());
  EXPECT_EQ(SeenByHandler, mrOk);
  EXPECT_EQ(Form.ModalResult(), mrOk);
  // ShowModal starts afresh: the stored result does not end the new loop at once.
  GuiTest::PostKey(&Form, Qt::Key_Escape);
  EXPECT_EQ(Form.ShowModal(), mrCancel);
}

TEST_F(FormTest, PostedMessagesArriveLaterWithTheirParameters) {
  TTestForm Form;
  // The first parameter has its top bit set and the second is negative, so a narrowing or a wrong
  // sign on the way through the queue would show.
  EXPECT_TRUE(PostMessage(&Form, 0x8801, 0x80000005u, -42));
  EXPECT_TRUE(Form.Received.empty()); // queued, not sent
  QCoreApplication::sendPostedEvents(&Form);
  ASSERT_EQ(Form.Received.size(), 1u);
  EXPECT_EQ(Form.Received[0].Msg, 0x8801u);
  EXPECT_EQ(Form.Received[0].WParam, 0x80000005u);
  EXPECT_EQ(Form.Received[0].LParam, -42);

  EXPECT_FALSE(PostMessage(nullptr, MsgTest, 0, 0));
  {
    TTestForm Gone;
    // The message is still queued when the form goes out of scope, so delivery must not touch the
    // destroyed form.
    PostMessage(&Gone, MsgTest, 1, 2);
  }
  QCoreApplication::sendPostedEvents(); // the message of the destroyed form is dropped with it
}

TEST_F(FormTest, RendersOffscreen) {
  TTestForm Form;
  Form.setWindowTitle(QStringLiteral("Zażółć gęślą jaźń"));
  const QImage Image = GuiTest::SaveScreenshot(&Form, QStringLiteral("form"));
  ASSERT_FALSE(Image.isNull());
  EXPECT_EQ(Image.size(), QSize(200, 80));
}
