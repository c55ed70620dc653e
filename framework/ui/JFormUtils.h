#pragma once
// The read-only text viewer with printing: plain text in a memo, or program text in a
// highlighting editor chosen by kind ("SQL", "PAS", "HTML", "INI", "JAVA").

#include "framework/controls/E_OkCancelDlg.h"

#include <QStringList>

class QPlainTextEdit;
class QPrinter;
class QPushButton;
class TJSyntaxHighlighter;

class TShowStringsDlg : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TShowStringsDlg(QWidget *AOwner = nullptr);
  // Text in the memo for "TXT", in the highlighting editor for the known program kinds;
  // any other kind shows the plain text in the memo (an RTF text read as its text).
  void SetText(const QString &Text, const QString &Kind);
  // The lines printed: those of the visible viewer.
  QStringList Lines() const;
  void Print();

  QWidget *pnlClient;
  QPlainTextEdit *Memo;
  QPlainTextEdit *Editor = nullptr;
  TJSyntaxHighlighter *Highlighter = nullptr;
  QPushButton *btPrint;
};

void ShowStringsDialog(const QString &Caption, const QStringList &Lines);
void ShowTextAsDialog(const QString &Caption, const QString &Text, const QString &Kind);

// Prints Title in bold, an empty line, then Lines (long lines wrapped), page by page.
void PrintTextLines(QPrinter &Printer, const QString &Title, const QStringList &Lines);
