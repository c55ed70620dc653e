#pragma once
// The floating distribution chart: a borderless window beside the mouse with a line of
// how often the values of a cell's fact rows fall into each of nine ranges. It hides
// itself when it loses the focus.

#include "platform/gui/Form.h"

class TChart;
class TLineSeries;

class TChartFRM : public TForm {
  Q_OBJECT

public:
  explicit TChartFRM(QWidget *Owner = nullptr);

  TChart *CellsChart;
  TLineSeries *Series1;

  // The window's opacity, 0-255 (the fade-in raises it).
  int AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(int Value);

protected:
  void changeEvent(QEvent *Event) override;

private:
  int FAlphaBlendValue = 255;
};
