#pragma once
// The visual settings dialog of the pivot grid: options, style, colour scheme, colours
// and fonts, and what the grid shows. The values travel as one TGridVisualValues, read
// whole from the grid or the dialog before anything is written.

#include "cube/engine/xhConsts.h"
#include "platform/gui/Color.h"
#include "platform/gui/Font.h"
#include "platform/gui/Form.h"

#include <QFrame>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TCustomVorantisGrid;
class TUpDown;
class TVisualSettings;

struct TGridVisualValues {
  TxhVisualStyle VisualStyle = vsNormal;
  TxhcColorSchema ColorSchema = xhcHighestIsHot;
  bool ShowColorHint = false;
  bool PivotVisible = false;
  bool ShowPopups = false;
  bool ShowPivotControlButton = false;
  bool ShowDimensionSettings = false;
  bool ShowSummarySettings = false;
  bool ShowMoreIconsButton = false;
  TSubLevelNodeType LowestSubLevelNode = ltSummary;
  TColor BackgroundColor = 0, DimPanelColor = 0, CaptionColor = 0, LabelColor = 0, DataColor = 0,
         LabelSumColor = 0, GridLineColor = 0;
  std::shared_ptr<TFont> CaptionFont = std::make_shared<TFont>();
  std::shared_ptr<TFont> LabelFont = std::make_shared<TFont>();
  std::shared_ptr<TFont> DataFont = std::make_shared<TFont>();
  std::shared_ptr<TFont> DimPanelFont = std::make_shared<TFont>();
  bool WordWrap = false;
  int PivotWidth = 0;
  int DimPanelLines = 0;
  bool ChartFollowsMouse = false;

  static TGridVisualValues Read(const TVisualSettings &Settings, bool ChartFollowsMouse);
  void WriteTo(TVisualSettings &Settings) const;
};

// A colour panel: clicking it picks its colour; a panel with a font label ("Text")
// picks the label's font when the label is clicked.
class TColorPanel : public QFrame {
  Q_OBJECT

public:
  TColorPanel(const QString &Name, bool WithFont, QWidget *Parent);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Nil for a panel without a font label.
  TFont *LabelFont() const { return FFont.get(); }
  void SetLabelFont(const TFont &Value);
  QLabel *FontLabel() const { return FFontLabel; }

protected:
  void mouseReleaseEvent(QMouseEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void ShowColor();
  TColor FColor = 0;
  std::unique_ptr<TFont> FFont;
  QLabel *FFontLabel = nullptr;
};

class TSettingsFRM : public TForm {
  Q_OBJECT

public:
  explicit TSettingsFRM(QWidget *Owner = nullptr);

  // The grid whose PivotWidth and DimPanelLines the dialog shows when it is activated.
  void SetGrid(TCustomVorantisGrid *Grid) { FGrid = Grid; }

  void SetValues(const TGridVisualValues &Values);
  // Every control read; EConvertError when a number field holds no number.
  TGridVisualValues Values() const;

  QComboBox *cbLowestNode;
  QLineEdit *nPivotWidth;
  QLineEdit *nPivotLines;
  TUpDown *udPivotWidth;
  TUpDown *udPivotLines;
  QRadioButton *rbNormal;
  QRadioButton *rbXP;
  QRadioButton *rbHighestIsHot;
  QRadioButton *rbHighestIsCold;
  QCheckBox *cbShowColorHint;
  QCheckBox *WordWrapCB;
  TColorPanel *CaptionColorPanel;
  TColorPanel *LabelColorPanel;
  TColorPanel *DataColorPanel;
  TColorPanel *DimPanelColorPanel;
  TColorPanel *BackgroundColorPanel;
  TColorPanel *LabelSumColorPanel;
  TColorPanel *GridLineColorPanel;
  QCheckBox *cbShowPivot;
  QCheckBox *cbShowPopups;
  QCheckBox *cbShowPivotBtn;
  QCheckBox *cbShowDimension;
  QCheckBox *cbShowSummary;
  QCheckBox *cbShowSavePivot;
  QCheckBox *cbChartVisible;
  QPushButton *btnOK;
  QPushButton *btnCancel;

protected:
  void showEvent(QShowEvent *Event) override;

private:
  TCustomVorantisGrid *FGrid = nullptr;
};
