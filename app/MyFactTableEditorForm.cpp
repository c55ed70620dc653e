#include "app/MyFactTableEditorForm.h"

#include "framework/controls/JDBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMyFactTableEditor::TMyFactTableEditor(QWidget *Owner) : TForm(Owner) {
  setObjectName(QStringLiteral("MyFactTableEditor"));
  setWindowTitle(QStringLiteral("Szczegóły skłądowych analizowanej celki"));
  DataSource1 = new TDataSource(nullptr);
  DataSource1->setParent(this);
  DataSource1->setObjectName(QStringLiteral("DataSource1"));
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setMaximumHeight(60);
  GL = new TGridList(this);
  GL->setObjectName(QStringLiteral("GL"));
  GL->SetDataSource(DataSource1);
  // The rows are shown, not edited: nothing writes a change back to the database.
  GL->SetReadOnly(true);
  lbRecordCount = new QLabel(this);
  lbRecordCount->setObjectName(QStringLiteral("lbRecordCount"));
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Anuluj"), this);
  connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
  auto *Bottom = new QHBoxLayout;
  Bottom->addWidget(lbRecordCount, 1);
  Bottom->addWidget(btnOK);
  Bottom->addWidget(btnCancel);
  auto *Layout = new QVBoxLayout(this);
  Layout->addWidget(Memo);
  Layout->addWidget(GL, 1);
  Layout->addLayout(Bottom);
  resize(700, 450);
}

TMyFactTableEditor::~TMyFactTableEditor() {
  // The grid lets go of the data set before the source goes.
  GL->SetDataSource(nullptr);
}

TDataSet *TMyFactTableEditor::GetDataSet() const { return DataSource1->DataSet(); }

void TMyFactTableEditor::SetDataSet(TDataSet *Value) { DataSource1->SetDataSet(Value); }

void TMyFactTableEditor::showEvent(QShowEvent *Event) {
  const TDataSet *DS = GetDataSet();
  const int Count = DS && DS->Active() ? DS->RecordCount() : 0;
  lbRecordCount->setText(QStringLiteral("Liczba pozycji = %1").arg(Count < 0 ? 0 : Count));
  TForm::showEvent(Event);
}
