#pragma once
// The translation editor's dialog and its entry. The dialog shows the editor
// frame in a mode ("New", "Browse" or "Keys"); in "New" mode it starts the
// wizard with its text as the source and the proposed translation, saves the
// dictionary when the user translates (closing only once the save went) and
// drops the changes when the user cancels.

#include "framework/controls/E_OkCancelDlg.h"

#include <memory>

class IAppLanguages;
class TFRTranslateEditor;

class TTranslateEditorForm : public TEOkCancelDlg {
  Q_OBJECT

public:
  TTranslateEditorForm(std::shared_ptr<IAppLanguages> Service, const QString &Mode, const QString &Text,
                       QWidget *AOwner = nullptr);

  TFRTranslateEditor *Frame() const { return FFrame; }
  const QString &Text() const { return FText; }

protected:
  void showEvent(QShowEvent *Event) override;

private:
  TFRTranslateEditor *FFrame;
  QString FText;
  bool FShown = false;
};

// Opens the editor in Mode over the dictionary of AppLanguages when that
// service gives both data sets, else over the database's tables on the
// current connection for the dialog's life. True when the dialog closed with
// OK. Without a connection or the tables it shows an error naming what is
// missing and answers False.
bool EditTranslationDialog(const QString &Mode, const QString &Text);
