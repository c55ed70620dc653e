#pragma once
// The cell value monitor: a small tool window above the program that lists what the cell
// under the mouse is (its members, summary, function, variant and value).

#include "platform/gui/Form.h"

#include <QStringList>

class QPlainTextEdit;

class TfmGridHelper : public TForm {
  Q_OBJECT

public:
  explicit TfmGridHelper(QWidget *Owner = nullptr);

  QPlainTextEdit *Memo;

  // The opacity the window fades to, 0-255.
  int AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(int Value);

  // Makes the memo's lines equal Lines: a line is rewritten only when it differs, the
  // missing ones are appended and lines past the end are removed. Returns the number of
  // lines written (appended or replaced).
  int SetLines(const QStringList &Lines);
  QStringList Lines() const;
  // The text shown before the mouse reaches a cell (and after the cube closed).
  void ShowPrompt();

protected:
  void showEvent(QShowEvent *Event) override;

private:
  int FAlphaBlendValue = 255;
};
