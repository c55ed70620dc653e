// The memo dialog: plain text with the editing commands on a toolbar and a popup menu,
// text and RTF files opened, Windows-1250 text saved.

#include "framework/controls/E_EditValues.h"

#include "platform/gui/Button.h"
#include "platform/gui/ModalRunner.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFileStream.h"
#include "platform/rtl/RtfText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextFile.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// Captions and masks alternate between the bars; the value list editor uses the same filter. The
// last pair admits any file, so LoadTextOrRtf() cannot rely on the extension alone.
const QString TextFileFilter = QStringLiteral("Pliki tekstowe|*.TXT|Pliki formatu RTF|*.RTF|Wszystkie pliki|*.*");

// Reads the whole file into memory and returns it as plain text. Errors leave as exceptions, which
// the callers here catch and report.
QString LoadTextOrRtf(const QString &FileName) {
  TFileStream Stream(FileName, fmOpenRead);
  // The bytes may stay uninitialised because ReadBuffer() is asked for exactly as many as the
  // array holds.
  QByteArray Bytes(qsizetype(Stream.Size()), Qt::Uninitialized);
  Stream.ReadBuffer(Bytes.data(), Bytes.size());
  // Either sign is enough: RTF stored under a .txt name is converted too, and a file named .rtf
  // goes through RtfToText() whatever it contains.
  if (FileName.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive) || LooksLikeRtf(Bytes))
    return RtfToText(Bytes);
  return DecodeTextBytes(Bytes, true, TTextEncoding::Ansi);
}

void SaveAnsiText(const QString &FileName, const QString &Text) {
  TStringList Lines;
  // The list splits the text into lines and joins them again with the platform's line ends, which
  // the memo's bare "\n" lines need before they go to a file.
  Lines.SetText(Text);
  const QByteArray Bytes = EncodeText(Lines.Text(), TTextEncoding::Ansi, false);
  TReplacingFileStream::SaveBytes(FileName, Bytes.constData(), Bytes.size());
}

namespace {

void ReportFileError(const QString &What, const Exception &E) {
  TModalBox Box = MessageBoxOf(QApplication::applicationName(), What + QStringLiteral("\n") + E.Message(), 0x10);
  ShowModalBox(Box);
}

} // namespace

TEEditMemo::TEEditMemo(QWidget *AOwner) : TForm(AOwner ? AOwner : QApplication::activeWindow()) {
  setObjectName(QStringLiteral("EEditMemo"));
  setWindowTitle(QStringLiteral("Edytuj"));
  UseDialogFont(this, QStringLiteral("MS Sans Serif"));
  SetBorderStyle(bsSingle);
  SetPosition(poScreenCenter);
  resize(632, 486);
  auto *Layout = new QVBoxLayout(this);
  auto *Tools = new QToolBar(this);
  Tools->setObjectName(QStringLiteral("ToolBar"));
  reMemo = new QPlainTextEdit(this);
  reMemo->setObjectName(QStringLiteral("reMemo"));
  // Without this policy the memo would open its built-in menu and not emit
  // customContextMenuRequested, on which Popup depends.
  reMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  auto *Popup = new QMenu(this);
  Popup->setObjectName(QStringLiteral("PopupMenu"));
  struct TCommand {
    const char *Name;
    QString Caption;
    QKeySequence Keys;
    std::function<void()> Run;
  };
  // Delete removes the selection or, without one, the character after the cursor. textCursor()
  // returns a copy, yet edits made through it reach the document.
  const TCommand Commands[] = {
      {"actCut", QStringLiteral("Wytnij"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { reMemo->cut(); }},
      {"actCopy", QStringLiteral("Kopiuj"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { reMemo->copy(); }},
      {"actPaste", QStringLiteral("Wlej"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] { reMemo->paste(); }},
      {"actDelete", QStringLiteral("Usuń"), QKeySequence(Qt::Key_Delete),
       [this] { reMemo->textCursor().hasSelection() ? reMemo->textCursor().removeSelectedText()
                                                    : reMemo->textCursor().deleteChar(); }},
      {"actSelectAll", QStringLiteral("Zaznacz wszystko"), QKeySequence(Qt::CTRL | Qt::Key_A),
       [this] { reMemo->selectAll(); }},
      {"actUndo", QStringLiteral("Cofnij"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { reMemo->undo(); }},
  };
  for (const TCommand &C : Commands) {
    auto *Action = new QAction(C.Caption, this);
    Action->setObjectName(QLatin1String(C.Name));
    Action->setShortcut(C.Keys);
    // The memo handles these keys itself; the actions serve the toolbar and the menu.
    Action->setShortcutContext(Qt::WidgetShortcut);
    // connect() keeps its own copy of Run, so the commands still work after this local table is
    // gone. One action serves both the toolbar and the menu.
    connect(Action, &QAction::triggered, this, C.Run);
    Tools->addAction(Action);
    Popup->addAction(Action);
  }
  connect(reMemo, &QWidget::customContextMenuRequested, this,
          [this, Popup](const QPoint &P) { Popup->popup(reMemo->viewport()->mapToGlobal(P)); });
  auto *Row = new QHBoxLayout;
  btOpen = new QPushButton(QStringLiteral("&Otwórz"), this);
  btOpen->setObjectName(QStringLiteral("btOpen"));
  btSave = new QPushButton(QStringLiteral("&Zachowaj"), this);
  btSave->setObjectName(QStringLiteral("btSave"));
  auto *Ok = new TButton(QStringLiteral("Ok"), this);
  Ok->setObjectName(QStringLiteral("btOk"));
  Ok->SetModalResult(mrOk);
  auto *Cancel = new TButton(QStringLiteral("&Anuluj"), this);
  Cancel->setObjectName(QStringLiteral("btCancel"));
  Cancel->SetModalResult(mrCancel);
  btOk = Ok;
  btCancel = Cancel;
  for (QPushButton *B : {btOpen, btSave, btOk, btCancel})
    B->setAutoDefault(false);
  // Enter belongs to the memo; Ctrl+F2 is OK.
  auto *OkKey = new QAction(this);
  OkKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
  OkKey->setShortcutContext(Qt::WindowShortcut);
  // A shortcut works only while its action belongs to a widget; created but not added, Ctrl+F2
  // would do nothing.
  addAction(OkKey);
  // Going through click() gives the key the same path as the button, modal result included.
  connect(OkKey, &QAction::triggered, Ok, &QPushButton::click);
  Row->addWidget(btOpen);
  Row->addWidget(btSave);
  Row->addStretch(1);
  Row->addWidget(btOk);
  Row->addWidget(btCancel);
  Layout->addWidget(Tools);
  Layout->addWidget(reMemo, 1);
  Layout->addLayout(Row);
  connect(btOpen, &QPushButton::clicked, this, [this] { OpenFile(); });
  connect(btSave, &QPushButton::clicked, this, [this] { SaveFile(); });
}

void TEEditMemo::showEvent(QShowEvent *Event) {
  TForm::showEvent(Event);
  // The zero timer runs once control is back in the event loop, after the form is shown; reMemo as
  // context drops the call if the memo is destroyed before that.
  QTimer::singleShot(0, reMemo, [this] { reMemo->setFocus(); });
}

// Opening and saving hand each other their names: this dialog gets the last saved name and
// SaveFile() the last opened one, so a file opened and then saved is offered under its own name.
void TEEditMemo::OpenFile() {
  // The button's caption without its accelerator mark is the title, "&Otwórz" giving "Otwórz".
  TFileDialogRequest Request{false, btOpen->text().remove(QLatin1Char('&')), TextFileFilter, QStringLiteral("*.TXT"),
                             FSaveName};
  if (!ShowFileDialog(Request))
    return;
  FOpenName = Request.FileName;
  try {
    // When loading throws, setPlainText() is not reached and the memo keeps its text.
    reMemo->setPlainText(LoadTextOrRtf(Request.FileName));
  } catch (const Exception &E) {
    ReportFileError(QStringLiteral("Nie można otworzyć pliku %1.").arg(Request.FileName), E);
  }
}

void TEEditMemo::SaveFile() {
  TFileDialogRequest Request{true, btSave->text().remove(QLatin1Char('&')), TextFileFilter, QStringLiteral("*.TXT"),
                             FOpenName};
  if (!ShowFileDialog(Request))
    return;
  FSaveName = Request.FileName;
  try {
    SaveAnsiText(Request.FileName, reMemo->toPlainText());
  } catch (const Exception &E) {
    ReportFileError(QStringLiteral("Nie można zapisać pliku %1.").arg(Request.FileName), E);
  }
}

// Text changes only after OK. Its line ends then come back as CR LF whatever they were, so even an
// unedited text with bare "\n" lines may differ.
bool EditMemoDialog(QString &Text, const QString &Caption) {
  TEEditMemo Form;
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  // The memo holds "\n" lines; the text handed back keeps the platform's CR LF.
  QString Shown = Text;
  // The pair must go first: "a\r\nb" becomes "a\nb", whereas replacing the single "\r" first would
  // give "a\n\nb", an extra empty line.
  Shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  Form.reMemo->setPlainText(Shown);
  if (ShowModalForm(Form) != mrOk)
    return false;
  Text = Form.reMemo->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return true;
}

// A null list returns false without showing the dialog; otherwise the list is replaced as a whole
// after OK and left alone on cancel.
bool EditStringsDialog(TStrings *Strings, const QString &Caption) {
  if (!Strings)
    return false;
  QString Text = Strings->Text();
  // The list's text ends its last line with CR LF too, which the memo would show as an extra empty
  // line. Just one is cut, so a real empty last line stays: "a\r\n\r\n" becomes "a\r\n".
  if (Text.endsWith(QLatin1String("\r\n")))
    Text.chop(2);
  if (!EditMemoDialog(Text, Caption))
    return false;
  Strings->SetText(Text);
  return true;
}
