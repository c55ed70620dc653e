#include "app/MyFactTableEditorForm.h"

#include "framework/controls/JDBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// The fields' display sized to what they show, read from the first rows (a drill may hold
// hundreds of thousands): a text column as wide as its longest text or caption, not as
// its field's size; an amount with its decimals ("12,50", not "12,5") and grouped
// thousands, whole numbers without decimals.
void FitFields(TDataSet &DataSet) {
  constexpr int Sampled = 2000, Widest = 60; // characters
  const int Count = DataSet.Fields().Count();
  std::vector<int> Longest(size_t(Count), 0);
  std::vector<bool> Whole(size_t(Count), true);
  const TControlsScope Quiet(DataSet);
  DataSet.First();
  for (int Row = 0; Row < Sampled && !DataSet.Eof(); ++Row, DataSet.Next())
    for (int I = 0; I < Count; ++I) {
      TField *F = DataSet.Fields()[I];
      if (auto *Float = qobject_cast<TFloatField *>(F); Float && !F->IsNull()) {
        const double V = F->AsFloat();
        Whole[size_t(I)] = Whole[size_t(I)] && V == std::trunc(V);
      }
      Longest[size_t(I)] = std::max(Longest[size_t(I)], int(F->DisplayText().size()));
    }
  DataSet.First();
  for (int I = 0; I < Count; ++I) {
    TField *F = DataSet.Fields()[I];
    if (auto *Float = qobject_cast<TFloatField *>(F); Float && Float->DisplayFormat().isEmpty()) {
      Float->SetDisplayFormat(Whole[size_t(I)] ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00##"));
      // Grouping and the decimals make the text longer than it was read.
      Longest[size_t(I)] += Longest[size_t(I)] / 3 + 3;
    }
    F->SetDisplayWidth(std::clamp(std::max(Longest[size_t(I)], int(F->DisplayName().size())), 4, Widest));
  }
}

} // namespace

void TMyFactTableEditor::SetDataSet(TDataSet *Value) {
  if (Value && Value->Active())
    FitFields(*Value);
  DataSource1->SetDataSet(Value);
}

void TMyFactTableEditor::showEvent(QShowEvent *Event) {
  const TDataSet *DS = GetDataSet();
  const int Count = DS && DS->Active() ? DS->RecordCount() : 0;
  lbRecordCount->setText(QStringLiteral("Liczba pozycji = %1").arg(Count < 0 ? 0 : Count));
  TForm::showEvent(Event);
}
