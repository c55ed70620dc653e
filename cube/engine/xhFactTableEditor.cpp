/*
 * Builds the dialog in code and ties the grid and the navigator to one data source, so that
 * setting the data set there switches both. The two buttons settle a pending edit and end the
 * dialog through its modal result. The data set is detached on destruction, not deleted.
 */
#include "cube/engine/xhFactTableEditor.h"

#include "cube/engine/xhCubeError.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/gui/DBGrid.h"
#include "platform/gui/DBNavigator.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

TFactTableEditor::TFactTableEditor(QWidget *Owner) : TForm(Owner), DataSource(new TDataSource) {
  setObjectName(QStringLiteral("FactTableEditor"));
  setWindowTitle(CubeText(CubeTexts::xhFactTableEditorCaption));
  resize(640, 400);
  auto *Layout = new QVBoxLayout(this);
  Navigator = new TDBNavigator(this);
  Navigator->setObjectName(QStringLiteral("Navigator"));
  Grid = new TDBGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Layout->addWidget(Navigator);
  Layout->addWidget(Grid, 1);
  auto *Bottom = new QHBoxLayout;
  Bottom->addStretch();
  // Speed buttons: they never take the focus from an open cell editor.
  auto MakeButton = [this, Bottom](const char *Name, const TKeyedText &Caption) {
    auto *B = new QToolButton(this);
    B->setObjectName(QString::fromLatin1(Name));
    B->setText(CubeText(Caption));
    B->setFocusPolicy(Qt::NoFocus);
    B->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B->setMinimumWidth(75);
    Bottom->addWidget(B);
    return B;
  };
  btnOk = MakeButton("btnOk", CubeTexts::xhFactTableEditorOk);
  btnCancel = MakeButton("btnCancel", CubeTexts::xhFactTableEditorCancel);
  Layout->addLayout(Bottom);
  connect(btnOk, &QToolButton::clicked, this, &TFactTableEditor::btnOkClick);
  connect(btnCancel, &QToolButton::clicked, this, &TFactTableEditor::btnCancelClick);
  Grid->SetDataSource(DataSource);
  Navigator->SetDataSource(DataSource);
}

TFactTableEditor::~TFactTableEditor() {
  // The grid and navigator are child widgets, destroyed only after this body has run. They must
  // let go of the data source before it is deleted here.
  Grid->SetDataSource(nullptr);
  Navigator->SetDataSource(nullptr);
  DataSource->SetDataSet(nullptr);
  delete DataSource;
}

TDataSet *TFactTableEditor::DataSet() const { return DataSource->DataSet(); }

void TFactTableEditor::SetDataSet(TDataSet *Value) { DataSource->SetDataSet(Value); }

void TFactTableEditor::btnOkClick() {
  // A failed post keeps the dialog open: accepting it would hand on edits
  // that never reached the data set.
  try {
    // The open cell is written first, so that the post below includes its content.
    Grid->CommitEditor();
    if (TDataSet *DS = DataSet(); DS && (DS->State() == dsEdit || DS->State() == dsInsert))
      DS->Post();
  } catch (const std::exception &) {
    ApplicationHandleException();
    return;
  }
  SetModalResult(mrOk);
}

void TFactTableEditor::btnCancelClick() {
  // Set before the cancel, so the dialog closes even when the data set raises. Ok does the reverse
  // and sets its result only after the post has succeeded.
  SetModalResult(mrCancel);
  try {
    if (TDataSet *DS = DataSet(); DS && (DS->State() == dsEdit || DS->State() == dsInsert))
      DS->Cancel();
  } catch (const std::exception &) {
    ApplicationHandleException();
  }
}
