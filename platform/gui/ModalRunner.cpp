// The standard runner: QMessageBox for boxes (object name "ModalBox", plain text), the
// form's or dialog's own modal loop for dialogs.

#include "platform/gui/ModalRunner.h"

#include "platform/gui/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// Holds the one runner shared by the whole process, null until SetModalRunner stores something. It
// is returned by reference so that SetModalRunner can swap the stored pointer in place.
std::shared_ptr<TModalRunner> &InstalledRunner() {
  static std::shared_ptr<TModalRunner> Runner;
  return Runner;
}

// Looks the runner up afresh on each call, so a newly installed one serves the next box or dialog.
// A null pointer selects the static standard runner.
TModalRunner &Runner() {
  static TModalRunner Standard;
  return InstalledRunner() ? *InstalledRunner() : Standard;
}

// The result value is itself the index, so the order of the captions must follow TModalResult:
// mrYes is 6 and gives "&Tak". The table ends at mrNo (7); a higher result must not be passed in.
const QString &ButtonCaption(int Result) {
  static const QString Captions[] = {QString(),          QStringLiteral("OK"),  QStringLiteral("Anuluj"),
                                     QStringLiteral("&Przerwij"), QStringLiteral("&Ponów próbę"),
                                     QStringLiteral("&Ignoruj"),  QStringLiteral("&Tak"), QStringLiteral("&Nie")};
  return Captions[Result];
}

QMessageBox::Icon QtIcon(TBoxIcon Icon) {
  switch (Icon) {
  case TBoxIcon::Error: return QMessageBox::Critical;
  case TBoxIcon::Question: return QMessageBox::Question;
  case TBoxIcon::Warning: return QMessageBox::Warning;
  case TBoxIcon::Information: return QMessageBox::Information;
  default: return QMessageBox::NoIcon;
  }
}

} // namespace

TModalBox MessageBoxOf(const QString &Caption, const QString &Text, unsigned Flags) {
  // Indexed by the low four flag bits, so the order of the sets is fixed. Flags 0x4 pick the fifth
  // set, Yes and No.
  static const std::vector<int> Sets[] = {{mrOk}, {mrOk, mrCancel}, {mrAbort, mrRetry, mrIgnore},
                                          {mrYes, mrNo, mrCancel}, {mrYes, mrNo}, {mrRetry, mrCancel}};
  static const TBoxIcon Icons[] = {TBoxIcon::None, TBoxIcon::Error, TBoxIcon::Question, TBoxIcon::Warning,
                                   TBoxIcon::Information};
  TModalBox Box;
  Box.Caption = Caption;
  Box.Text = Text;
  // 0x30 gives 3, the warning icon; 0x50 gives 5, past the end of the table, and shows no icon.
  const unsigned IconBits = (Flags & 0x70) >> 4;
  Box.Icon = IconBits < std::size(Icons) ? Icons[IconBits] : TBoxIcon::None;
  // An unknown button set, 6 or above, falls back to a lone OK button.
  const unsigned Set = (Flags & 0x0F) < std::size(Sets) ? Flags & 0x0F : 0;
  for (int Result : Sets[Set])
    Box.Buttons.push_back({ButtonCaption(Result), Result});
  // 0x100 gives index 1, the second button. An index the set does not have, such as 0x200 (2) on
  // Yes/No, falls back to the first button.
  const int Default = int((Flags & 0x300) >> 8);
  Box.DefaultButton = Default < int(Box.Buttons.size()) ? Default : 0;
  // Escape answers Cancel where there is one, No on Yes/No, OK when OK is the only
  // button; Abort/Retry/Ignore cannot be escaped.
  for (int I = 0; I < int(Box.Buttons.size()); ++I)
    if (Box.Buttons[size_t(I)].Result == mrCancel || (Set == 4 && Box.Buttons[size_t(I)].Result == mrNo) ||
        Set == 0)
      Box.EscapeButton = I;
  return Box;
}

int TModalRunner::RunBox(const TModalBox &Box) {
  QMessageBox Dialog(QApplication::activeWindow());
  Dialog.setObjectName(QStringLiteral("ModalBox"));
  // Before the text: a text that looks like markup would otherwise be rendered as such.
  Dialog.setTextFormat(Qt::PlainText);
  Dialog.setIcon(QtIcon(Box.Icon));
  Dialog.setWindowTitle(Box.Caption);
  Dialog.setText(Box.Text);
  // Filled in the order of Box.Buttons, so one index serves both lists: the default, the Escape
  // button and the lookup after exec rely on that.
  std::vector<QPushButton *> Buttons;
  for (const TBoxButton &B : Box.Buttons)
    Buttons.push_back(Dialog.addButton(B.Caption, QMessageBox::ActionRole));
  // A box described without buttons still gets one to close it with.
  if (Buttons.empty())
    Buttons.push_back(Dialog.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
  if (Box.DefaultButton >= 0 && Box.DefaultButton < int(Buttons.size()))
    Dialog.setDefaultButton(Buttons[size_t(Box.DefaultButton)]);
  if (Box.EscapeButton >= 0 && Box.EscapeButton < int(Buttons.size()))
    Dialog.setEscapeButton(Buttons[size_t(Box.EscapeButton)]);
  Dialog.exec();
  // Counts over Box.Buttons, not Buttons, because the OK button added above has no entry there to
  // take a result from.
  for (size_t I = 0; I < Box.Buttons.size(); ++I)
    if (Dialog.clickedButton() == Buttons[I])
      return Box.Buttons[I].Result;
  // Reached when no described button was clicked: the added OK button gives mrOk, anything else
  // mrCancel.
  return Box.Buttons.empty() && Dialog.clickedButton() ? int(mrOk) : int(mrCancel);
}

TModalResult TModalRunner::RunForm(TForm &Form) { return Form.ShowModal(); }

// Parts come in pairs of name and patterns, and a last part without a partner is dropped.
// "Text|*.TXT|All|*.*" becomes "Text (*.TXT *.txt);;All (*)".
QString QtFileFilter(const QString &Filter) {
  const QStringList Parts = Filter.split(QLatin1Char('|'));
  QStringList Filters;
  for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
    QStringList Patterns;
    for (const QString &P : Parts[I + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString Pattern = P.trimmed();
      // Qt would take the dot literally and hide names without an extension.
      if (Pattern == QLatin1String("*.*")) {
        Patterns << QStringLiteral("*");
        continue;
      }
      // Adds the lower-case and upper-case forms only where they differ: "*.Txt" yields "*.Txt
      // *.txt *.TXT", while "*.txt" yields two patterns.
      Patterns << Pattern;
      if (Pattern.toLower() != Pattern)
        Patterns << Pattern.toLower();
      if (Pattern.toUpper() != Pattern)
        Patterns << Pattern.toUpper();
    }
    Filters << Parts[I] + QStringLiteral(" (") + Patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return Filters.join(QStringLiteral(";;"));
}

bool TModalRunner::RunFileDialog(TFileDialogRequest &Request) {
  QFileDialog Dialog(QApplication::activeWindow(), Request.Title, QString(), QtFileFilter(Request.Filter));
  Dialog.setObjectName(QStringLiteral("FileDialog"));
  Dialog.setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving may name a file that does not exist yet; opening must pick one that does.
  Dialog.setFileMode(Request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QString Ext = Request.DefaultExt;
  // The suffix is wanted bare: "*.txt" becomes "txt".
  Ext.remove(QLatin1Char('*')).remove(QLatin1Char('.'));
  Dialog.setDefaultSuffix(Ext);
  if (!Request.FileName.isEmpty())
    Dialog.selectFile(Request.FileName);
  // Request.FileName keeps its initial value when the dialog is cancelled.
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
    return false;
  Request.FileName = Dialog.selectedFiles().first();
  return true;
}

bool ShowFileDialog(TFileDialogRequest &Request) { return Runner().RunFileDialog(Request); }

bool TModalRunner::RunPrintDialog(QPrinter &Printer) {
  QPrintDialog Dialog(&Printer, QApplication::activeWindow());
  Dialog.setObjectName(QStringLiteral("PrintDialog"));
  return Dialog.exec() == QDialog::Accepted;
}

bool ShowPrintDialog(QPrinter &Printer) { return Runner().RunPrintDialog(Printer); }

int TModalRunner::RunDialog(QDialog &Dialog) { return Dialog.exec(); }

int ShowModalDialog(QDialog &Dialog) { return Runner().RunDialog(Dialog); }

int ShowModalBox(const TModalBox &Box) { return Runner().RunBox(Box); }

TModalResult ShowModalForm(TForm &Form) { return Runner().RunForm(Form); }

// The caller receives ownership of the former runner, null if the standard one was in use. Passing
// that value back restores the earlier state, which is how TModalRunnerScope undoes its
// installation, so nested scopes must end in reverse order.
std::shared_ptr<TModalRunner> SetModalRunner(std::shared_ptr<TModalRunner> Value) {
  return std::exchange(InstalledRunner(), std::move(Value));
}
