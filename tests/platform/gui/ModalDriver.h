#pragma once
// A modal runner for tests: boxes are recorded and answered by Answer (the default
// button without one); a form runs its real modal loop while Script drives it with
// keys and clicks; a form the script leaves open fails the test and is cancelled. Any
// other dialog runs its real modal loop under DialogScript the same way. File dialogs
// answer with FileName (cancelled when it is empty).

#include "GuiTestSupport.h"

#include "platform/gui/Form.h"
#include "platform/gui/ModalRunner.h"

#include <QAbstractButton>
#include <QTimer>

namespace GuiTest {

class TModalDriver : public TModalRunner {
public:
  std::vector<TModalBox> Boxes;
  std::function<int(const TModalBox &)> Answer;
  std::function<void(TForm &)> Script;
  int Forms = 0;
  std::vector<TFileDialogRequest> FileDialogs;
  QString FileName;

  int RunBox(const TModalBox &Box) override {
    Boxes.push_back(Box);
    if (Answer)
      return Answer(Box);
    return Box.Buttons.empty() ? 1 : Box.Buttons[size_t(Box.DefaultButton)].Result;
  }

  TModalResult RunForm(TForm &Form) override {
    ++Forms;
    QTimer::singleShot(0, &Form, [this, &Form] {
      QApplication::processEvents();
      if (Script)
        Script(Form);
      if (Form.InModalLoop() && Form.isVisible()) {
        ADD_FAILURE() << "the script left " << Form.objectName().toStdString() << " open";
        Form.SetModalResult(mrCancel);
      }
    });
    return Form.ShowModal();
  }

  // Sets the printer up for printing; without one the print dialog is cancelled.
  std::function<void(QPrinter &)> Printer;
  int PrintDialogs = 0;
  bool RunPrintDialog(QPrinter &P) override {
    ++PrintDialogs;
    if (!Printer)
      return false;
    Printer(P);
    return true;
  }

  std::function<void(QDialog &)> DialogScript;
  // The object names of the dialogs run, in order.
  QStringList Dialogs;
  int RunDialog(QDialog &Dialog) override {
    Dialogs << Dialog.objectName();
    QTimer::singleShot(0, &Dialog, [this, &Dialog] {
      QApplication::processEvents();
      if (DialogScript)
        DialogScript(Dialog);
      if (Dialog.isVisible()) {
        ADD_FAILURE() << "the script left " << Dialog.objectName().toStdString() << " open";
        Dialog.reject();
      }
    });
    return Dialog.exec();
  }

  bool RunFileDialog(TFileDialogRequest &Request) override {
    FileDialogs.push_back(Request);
    if (FileName.isEmpty())
      return false;
    Request.FileName = FileName;
    return true;
  }
};

// Ends the modal dialog still open after Ms, while the scope lasts: a dialog shown past
// the runner would wait for a user, so the case fails rather than hangs.
class TModalFallback {
public:
  explicit TModalFallback(int Ms = 3000) {
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [] {
      if (auto *D = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        D->reject();
    });
    FTimer.start(Ms);
  }

private:
  QTimer FTimer;
};

// Installs a driver for the scope.
struct TDriverScope {
  std::shared_ptr<TModalDriver> Driver = std::make_shared<TModalDriver>();
  TModalRunnerScope Scope{Driver};
  TModalDriver *operator->() { return Driver.get(); }
};

// The widget that has the keyboard in Form (the form itself when none has).
inline QWidget *FocusIn(QWidget &Form) {
  QWidget *W = QApplication::focusWidget();
  return W && Form.isAncestorOf(W) ? W : &Form;
}

// Types Text into the focused widget, key by key.
inline void Type(QWidget &Form, const QString &Text) {
  for (QChar C : Text)
    PressKey(FocusIn(Form), 0, Qt::NoModifier, QString(C));
}

inline void Key(QWidget &Form, int K, Qt::KeyboardModifiers M = Qt::NoModifier) { PressKey(FocusIn(Form), K, M); }

// Clicks the child button of that object name.
inline void ClickButton(QWidget &Form, const char *Name) {
  auto *B = Form.findChild<QAbstractButton *>(QLatin1String(Name));
  ASSERT_NE(B, nullptr) << Name;
  ASSERT_TRUE(B->isVisible()) << Name;
  Click(B, B->rect().center());
}

} // namespace GuiTest
