/*
 * Wraps the translation editor frame in a modal dialog and chooses the dictionary service behind
 * it. EditTranslationDialog settles the service first and passes it to the form, whose constructor
 * hands it to the frame and wires the callbacks. What depends on the mode, such as the size and
 * the start of the wizard, waits for the first showEvent. In "New" mode the button panel is
 * hidden, so the frame's own translate and cancel callbacks set the modal result.
 */
#include "framework/ui/F_TranslateEditor.h"

#include "framework/core/JClasses.h"
#include "framework/ui/FR_TranslateEditor.h"
#include "framework/ui/JAppLanguagesDB.h"
#include "platform/data/ClientDataSet.h"

#include <QVBoxLayout>

TTranslateEditorForm::TTranslateEditorForm(std::shared_ptr<IAppLanguages> Service, const QString &Mode,
                                           const QString &Text, QWidget *AOwner)
    : TEOkCancelDlg(AOwner), FText(Text) {
  setObjectName(QStringLiteral("TranslateEditorForm"));
  setWindowTitle(QStringLiteral("Tłumaczenie ..."));
  SetPosition(poScreenCenter);
  FFrame = new TFRTranslateEditor(std::move(Service), ClientArea());
  ClientLayout()->addWidget(FFrame, 1);
  FFrame->SetMode(Mode);
  FFrame->SetBottomBox(pnlButtons());
  FFrame->OnTranslate = [this](TObject *) {
    if (FFrame->Mode() == QLatin1String("New") && FFrame->SaveChanges())
      SetModalResult(mrOk);
  };
  FFrame->OnCancel = [this](TObject *) {
    if (FFrame->Mode() != QLatin1String("New"))
      return;
    FFrame->CancelChanges();
    SetModalResult(mrCancel);
  };
}

void TTranslateEditorForm::showEvent(QShowEvent *Event) {
  TEOkCancelDlg::showEvent(Event);
  // Showing the form again skips the set-up, so a running wizard is not restarted with FText.
  if (FShown)
    return;
  FShown = true;
  FFrame->RefreshEditor();
  if (FFrame->Mode() == QLatin1String("New")) {
    pnlButtons()->hide();
    resize(410, 245);
    FFrame->StartWork(FText, FText);
  } else {
    resize(610, 405);
  }
  // Positioning comes after resize because centring depends on the final size.
  ApplyPosition();
}

namespace {

bool ServiceHasDictionary(IAppLanguages *Service) {
  // A translations data set of another class makes the cast null, and the caller then turns to the
  // database.
  return Service && qobject_cast<TClientDataSet *>(Service->GetTranslationsDataSet()) &&
         Service->GetLanguagesDataSet();
}

} // namespace

bool EditTranslationDialog(const QString &Mode, const QString &Text) {
  std::shared_ptr<IAppLanguages> Service = AppLanguages;
  if (!ServiceHasDictionary(Service.get())) {
    auto Database = std::make_shared<TAppLanguagesDB>();
    if (!Database->HasTranslationDataSet()) {
      ShowDictionaryError(Database->LastError());
      return false;
    }
    Service = Database;
  }
  TTranslateEditorForm Form(Service, Mode, Text);
  return Form.Execute();
}
