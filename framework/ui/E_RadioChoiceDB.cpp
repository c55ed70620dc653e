/*
 * Lets the user accept one row of a data set supplied by the caller. The chosen row is not copied
 * anywhere: moving in the grid moves the data set's own cursor, and the functions here report only
 * whether the dialog was accepted. The constructor ties the grid to the Source member, and Setup
 * then points Source at the data set and adds the columns.
 */
#include "framework/ui/E_RadioChoiceDB.h"

#include "framework/controls/E_OkCancelDlg.h"
#include "framework/controls/JDBGrid.h"
#include "platform/gui/Button.h"
#include "platform/gui/ModalRunner.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TERadioChoiceDB::TERadioChoiceDB(QWidget *AOwner) : TForm(AOwner) {
  setObjectName(QStringLiteral("ERadioChoiceDB"));
  UseDialogFont(this);
  SetPosition(poScreenCenter);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(2, 2, 2, 2);
  Layout->setSpacing(2);
  lblCaption = new QLabel(this);
  lblCaption->setObjectName(QStringLiteral("lblCaption"));
  QFont Bold(QStringLiteral("MS Sans Serif"));
  Bold.setPointSize(font().pointSize());
  Bold.setBold(true);
  lblCaption->setFont(Bold);
  Layout->addWidget(lblCaption);
  Grid = new TGridList(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  // Row selection is added and titles and editing are taken out, while the grid's other default
  // options stay.
  Grid->SetOptions((Grid->Options() | dgRowSelect) & ~TDBGridOptions(dgTitles | dgEditing));
  Grid->SetAllowDelete(false);
  Grid->SetReadOnly(true);
  Grid->SetAutoFitColWidths(true);
  Grid->SetDataSource(&Source);
  Grid->OnDblClick = [this](TObject *) { SetModalResult(mrOk); };
  Grid->installEventFilter(this);
  Layout->addWidget(Grid, 1);
  auto *Bar = new QWidget(this);
  Bar->setObjectName(QStringLiteral("pnlButtons"));
  auto *Row = new QHBoxLayout(Bar);
  Row->setContentsMargins(4, 4, 4, 4);
  btnHelp = new TButton(QStringLiteral("Pomoc"), Bar);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnHelp->hide();
  Row->addWidget(btnHelp);
  Row->addStretch(1);
  const TOkCancelButtons Buttons = AddOkCancelButtons(Row);
  btnOK = Buttons.OK;
  btnCancel = Buttons.Cancel;
  Layout->addWidget(Bar);
  resize(563, 466);
}

// Source is a member and is destroyed before the base class deletes the child grid, so the grid
// has to be detached while Source still exists.
TERadioChoiceDB::~TERadioChoiceDB() { Grid->SetDataSource(nullptr); }

void TERadioChoiceDB::Setup(const QString &Caption, TDataSet *DataSet, const QString &Fields) {
  Source.SetDataSet(DataSet);
  if (!Fields.isEmpty()) {
    // A name without ";" becomes a list of one. "ID;;Nazwa" splits into three parts, and the empty
    // middle one is skipped below, which leaves two columns.
    const QStringList Lines = Fields.contains(u';') ? Fields.split(u';') : QStringList{Fields};
    for (const QString &Line : Lines) {
      if (Line.isEmpty() || Line == QLatin1String(";") || Line == QLatin1String(" "))
        continue;
      // Columns are added to those already defined, so a second Setup with fields would extend the
      // list rather than replace it.
      Grid->Columns()->Add()->SetFieldName(Line);
    }
  }
  lblCaption->setText(QLatin1Char(' ') + Caption + QLatin1Char(' '));
  Grid->setFocus();
}

bool TERadioChoiceDB::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == Grid && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
    SetModalResult(mrCancel);
    // Returning true ends the handling of the key here, so the grid does not see it.
    return true;
  }
  return TForm::eventFilter(Watched, Event);
}

// The form only borrows DataSet, which must stay valid until the dialog has closed.
bool ChooseOneOfRecordsDialog(const QString &Caption, TDataSet *DataSet, const QString &Fields) {
  TERadioChoiceDB Form;
  Form.Setup(Caption, DataSet, Fields);
  return ShowModalForm(Form) == mrOk;
}
