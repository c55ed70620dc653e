#include "framework/ui/JFormUtils.h"

#include "framework/ui/JSyntaxHighlighter.h"
#include "platform/gui/Button.h"
#include "platform/gui/Color.h"
#include "platform/gui/ModalRunner.h"
#include "platform/rtl/RtfText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

TShowStringsDlg::TShowStringsDlg(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("ShowStringsDlg"));
  btHelp()->hide();
  btCancel()->hide();
  btOK()->setFixedHeight(23);
  pnlButtons()->setFixedHeight(35);
  pnlClient = new QWidget(ClientArea());
  pnlClient->setObjectName(QStringLiteral("pnlClient"));
  auto *PanelLayout = new QVBoxLayout(pnlClient);
  PanelLayout->setContentsMargins(8, 8, 8, 8);
  Memo = new QPlainTextEdit(pnlClient);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  QPalette P = Memo->palette();
  P.setColor(QPalette::Base, P.color(QPalette::ToolTipBase));
  P.setColor(QPalette::Text, P.color(QPalette::ToolTipText));
  Memo->setPalette(P);
  QFont Mono(QStringLiteral("Courier New"));
  Mono.setStyleHint(QFont::Monospace);
  Mono.setPointSize(9);
  Memo->setFont(Mono);
  PanelLayout->addWidget(Memo);
  ClientLayout()->setContentsMargins(0, 0, 0, 0);
  ClientLayout()->addWidget(pnlClient);
  btPrint = new QPushButton(QStringLiteral("&Drukuj"), pnlButtons());
  btPrint->setObjectName(QStringLiteral("btPrint"));
  btPrint->setAutoDefault(false);
  btPrint->setFixedHeight(23);
  static_cast<QBoxLayout *>(pnlButtons()->layout())->insertWidget(1, btPrint);
  connect(btPrint, &QPushButton::clicked, this, [this] { Print(); });
}

void TShowStringsDlg::SetText(const QString &Text, const QString &Kind) {
  static const struct {
    const char *Kind;
    TSyntaxKind Syntax;
  } Kinds[] = {{"SQL", TSyntaxKind::Sql},   {"PAS", TSyntaxKind::Pascal}, {"HTML", TSyntaxKind::Html},
               {"INI", TSyntaxKind::Ini},   {"JAVA", TSyntaxKind::Java}};
  const QString K = Kind.toUpper();
  for (const auto &Known : Kinds)
    if (K == QLatin1String(Known.Kind)) {
      Memo->hide();
      Editor = new QPlainTextEdit(pnlClient);
      Editor->setObjectName(QStringLiteral("Editor"));
      Editor->setReadOnly(true);
      Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
      Editor->setFont(Memo->font());
      Highlighter = new TJSyntaxHighlighter(Known.Syntax, Editor->document());
      Editor->setPlainText(Text);
      pnlClient->layout()->addWidget(Editor);
      return;
    }
  Memo->setPlainText(K == QLatin1String("RTF") && LooksLikeRtf(Text.toLatin1()) ? RtfToText(Text.toLatin1()) : Text);
}

QStringList TShowStringsDlg::Lines() const {
  const QPlainTextEdit *Shown = Memo->isHidden() && Editor ? Editor : Memo;
  QStringList R;
  for (QTextBlock B = Shown->document()->begin(); B.isValid(); B = B.next())
    R << B.text();
  return R;
}

void TShowStringsDlg::Print() {
  QPrinter Printer(QPrinter::HighResolution);
  Printer.setDocName(windowTitle());
  if (ShowPrintDialog(Printer))
    PrintTextLines(Printer, windowTitle(), Lines());
}

void PrintTextLines(QPrinter &Printer, const QString &Title, const QStringList &Lines) {
  QPainter Painter;
  if (!Painter.begin(&Printer))
    return;
  QFont Normal(QStringLiteral("Courier New"));
  Normal.setStyleHint(QFont::Monospace);
  Normal.setPointSize(10);
  QFont Bold = Normal;
  Bold.setBold(true);
  const QRect Page = Painter.viewport();
  int Y = 0;
  const auto Put = [&](const QString &Text, const QFont &Font) {
    Painter.setFont(Font);
    const QRect Need = Painter.boundingRect(QRect(0, 0, Page.width(), INT_MAX / 2), Qt::TextWordWrap | Qt::TextExpandTabs,
                                            Text.isEmpty() ? QStringLiteral(" ") : Text);
    if (Y > 0 && Y + Need.height() > Page.height()) {
      Printer.newPage();
      Y = 0;
    }
    Painter.drawText(QRect(0, Y, Page.width(), Need.height()), Qt::TextWordWrap | Qt::TextExpandTabs, Text);
    Y += Need.height();
  };
  Put(Title, Bold);
  Put(QString(), Normal);
  for (const QString &Line : Lines)
    Put(Line, Normal);
  Painter.end();
}

void ShowStringsDialog(const QString &Caption, const QStringList &Lines) {
  ShowTextAsDialog(Caption, Lines.join(QLatin1Char('\n')), QStringLiteral("TXT"));
}

void ShowTextAsDialog(const QString &Caption, const QString &Text, const QString &Kind) {
  TShowStringsDlg Form;
  Form.setWindowTitle(Caption);
  Form.SetText(Text, Kind);
  Form.Execute();
}
