/*
 * Builds the chart window with its two axes and single line series, and manages its opacity and
 * its hiding on lost activation; callers fill Series1 and step the fade themselves.
 */
#include "app/ChartForm.h"

#include "platform/gui/Chart.h"
#include "platform/gui/ChartSeries.h"

#include <QEvent>
#include <QVBoxLayout>

TChartFRM::TChartFRM(QWidget *Owner) : TForm(Owner) {
  setObjectName(QStringLiteral("ChartFRM"));
  setWindowTitle(QStringLiteral("Wykres podręczny"));
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  CellsChart = new TChart(this);
  CellsChart->setObjectName(QStringLiteral("CellsChart"));
  CellsChart->BottomAxis().Title.Caption = QStringLiteral("Zakres");
  CellsChart->LeftAxis().Title.Caption = QStringLiteral("Liczba wystąpień");
  CellsChart->Legend().Visible = false;
  Series1 = new TLineSeries(this);
  Series1->setObjectName(QStringLiteral("Series1"));
  Series1->SetParentChart(CellsChart);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(CellsChart);
  resize(325, 180);
}

void TChartFRM::SetAlphaBlendValue(int Value) {
  // Clamped before use, so the stored value and the opacity agree: 300 is kept as 255 and gives
  // 1.0.
  FAlphaBlendValue = qBound(0, Value, 255);
  setWindowOpacity(FAlphaBlendValue / 255.0);
}

void TChartFRM::changeEvent(QEvent *Event) {
  TForm::changeEvent(Event);
  // Qt sends this event on gaining activation too, so the window state decides.
  if (Event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
    hide();
}
