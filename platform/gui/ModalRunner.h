#pragma once
// The one way the framework's services show a message box or run a dialog modally.
//
// A box is described by its caption, text, icon and buttons (caption and result each),
// with the default button (Enter) and the Escape button; a dialog is a TForm whose modal
// loop the runner runs; any other dialog (an input query, a print preview, the colour
// dialog) is run through it too. Tests install a runner of their own to read what a box
// shows and answer it, or to drive a dialog inside its real modal loop.
//
// A box shows its caption and text as plain text: they often carry data, a file's or the
// user's words.

#include "platform/gui/ModalResult.h"

#include <QString>
#include <memory>
#include <vector>

class QDialog;
class QPrinter;
class TForm;

enum class TBoxIcon { None, Error, Question, Warning, Information };

struct TBoxButton {
  QString Caption;
  int Result = 0;
};

struct TModalBox {
  QString Caption;
  QString Text;
  TBoxIcon Icon = TBoxIcon::None;
  std::vector<TBoxButton> Buttons;
  // Indexes into Buttons; EscapeButton -1: Escape and closing give the result 2 (Cancel).
  int DefaultButton = 0;
  int EscapeButton = -1;
  // The help topic's number (0: none); no help system opens it here, the box carries it.
  int HelpContext = 0;
};

// The standard message-box flags: buttons in the low four bits (0 OK, 1 OK/Cancel,
// 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel), the icon in 0x70
// (0x10 error, 0x20 question, 0x30 warning, 0x40 information), the default button in
// 0x300 (0x100 the second, 0x200 the third). Results: 1 OK, 2 Cancel, 3 Abort, 4 Retry,
// 5 Ignore, 6 Yes, 7 No.
TModalBox MessageBoxOf(const QString &Caption, const QString &Text, unsigned Flags);

// An open or save file dialog: Filter in the platform's form ("Text|*.TXT|All|*.*"), the
// first filter selected; FileName is the initial name and, when accepted, the chosen one.
struct TFileDialogRequest {
  bool Save = false;
  QString Title;
  QString Filter;
  QString DefaultExt;
  QString FileName;
};

// The platform's filter as Qt's ("Text (*.TXT *.txt);;All (*)"): patterns match in any case.
QString QtFileFilter(const QString &Filter);

class TModalRunner {
public:
  virtual ~TModalRunner() = default;
  // The result of the button chosen.
  virtual int RunBox(const TModalBox &Box);
  // Runs the form's modal loop and returns its modal result.
  virtual TModalResult RunForm(TForm &Form);
  // True when a file was chosen (then in Request.FileName).
  virtual bool RunFileDialog(TFileDialogRequest &Request);
  // The print dialog: True when the user set Printer up and asked to print.
  virtual bool RunPrintDialog(QPrinter &Printer);
  // Any other dialog: runs its modal loop and returns its result (QDialog::Accepted, ...).
  // The dialog may be destroyed meanwhile (its parent going); the result is then Rejected.
  virtual int RunDialog(QDialog &Dialog);
};

// Shows a box / runs a form through the installed runner.
int ShowModalBox(const TModalBox &Box);
TModalResult ShowModalForm(TForm &Form);
bool ShowFileDialog(TFileDialogRequest &Request);
bool ShowPrintDialog(QPrinter &Printer);
int ShowModalDialog(QDialog &Dialog);

// Installs Runner (null: the standard one) and returns the former one.
std::shared_ptr<TModalRunner> SetModalRunner(std::shared_ptr<TModalRunner> Runner);

class TModalRunnerScope {
public:
  explicit TModalRunnerScope(std::shared_ptr<TModalRunner> Runner) : FPrevious(SetModalRunner(std::move(Runner))) {}
  ~TModalRunnerScope() { SetModalRunner(std::move(FPrevious)); }
  TModalRunnerScope(const TModalRunnerScope &) = delete;
  TModalRunnerScope &operator=(const TModalRunnerScope &) = delete;

private:
  std::shared_ptr<TModalRunner> FPrevious;
};
