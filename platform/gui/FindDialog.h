#pragma once
// The find dialog: the text to find, the direction, letter case and whole words, and a
// "find next" button that hands the request to OnFind while the dialog stays open; it
// closes with Cancel, Escape or its window's close button. It runs through the modal
// runner, so tests drive it like every other dialog.

#include "platform/classes/Object.h"

#include <QFlags>
#include <QObject>
#include <QString>

class TForm;

// A dialog the program runs on request; true when the user accepted it.
class TCommonDialog : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  virtual bool Execute() = 0;
};

// The dialog sets frFindNext when the user asks to find.
enum TFindOption { frDown = 0x1, frFindNext = 0x2, frMatchCase = 0x4, frWholeWord = 0x8 };
Q_DECLARE_FLAGS(TFindOptions, TFindOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFindOptions)

class TFindDialog : public TCommonDialog {
  Q_OBJECT

public:
  explicit TFindDialog(QObject *AOwner = nullptr);

  QString FindText() const { return FFindText; }
  void SetFindText(const QString &Value) { FFindText = Value; }
  // frDown after construction.
  TFindOptions Options() const { return FOptions; }
  void SetOptions(TFindOptions Value) { FOptions = Value; }

  // Shows the dialog with FindText and Options until the user closes it; true when
  // the user asked to find at least once (the text and options then hold the last
  // request).
  bool Execute() override;

  // The request of the "find next" button; FindText and Options hold it.
  TNotifyEvent OnFind;

private:
  QString FFindText;
  TFindOptions FOptions = frDown;
};
