#include "app/GridHelper.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

TfmGridHelper::TfmGridHelper(QWidget *Owner) : TForm(Owner) {
  setObjectName(QStringLiteral("fmGridHelper"));
  setWindowTitle(QStringLiteral("Monitor wartości celek"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(Memo);
  resize(300, 220);
}

void TfmGridHelper::SetAlphaBlendValue(int Value) {
  FAlphaBlendValue = qBound(0, Value, 255);
  setWindowOpacity(FAlphaBlendValue / 255.0);
}

void TfmGridHelper::ShowPrompt() { Memo->setPlainText(QStringLiteral("Przesuń kursor myszy na tabelę przestawną ...")); }

void TfmGridHelper::showEvent(QShowEvent *Event) {
  ShowPrompt();
  SetAlphaBlendValue(200);
  TForm::showEvent(Event);
}

int TfmGridHelper::SetLines(const QStringList &Lines) {
  QTextDocument *Doc = Memo->document();
  int Written = 0;
  // An empty document still has one (empty) block: it counts as a line only when
  // something is written into it.
  int Existing = Doc->isEmpty() ? 0 : Doc->blockCount();
  for (int I = 0; I < Lines.size(); ++I) {
    if (I < Existing) {
      QTextBlock Block = Doc->findBlockByNumber(I);
      if (Block.text() == Lines[I])
        continue;
      QTextCursor C(Block);
      C.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      C.insertText(Lines[I]);
    } else {
      QTextCursor C(Doc);
      C.movePosition(QTextCursor::End);
      if (I > 0)
        C.insertBlock();
      C.insertText(Lines[I]);
    }
    ++Written;
  }
  Existing = Doc->blockCount();
  if (Existing > Lines.size() && !Lines.isEmpty()) {
    // Lines of a cell with more dimensions than this one would describe another cell.
    QTextCursor C(Doc->findBlockByNumber(int(Lines.size()) - 1));
    C.movePosition(QTextCursor::EndOfBlock);
    C.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    C.removeSelectedText();
  }
  return Written;
}

QStringList TfmGridHelper::Lines() const {
  if (Memo->document()->isEmpty())
    return {};
  // The blocks' own texts: the plain text turns a no-break space (a formatted value's
  // thousands separator) into a space, and the lines would not read back as written.
  QStringList Lines;
  for (QTextBlock Block = Memo->document()->begin(); Block.isValid(); Block = Block.next())
    Lines << Block.text();
  return Lines;
}
