#pragma once
// The look-and-feel settings of the pivot grid control, published as one nested group
// of properties. Every setter stores its value and passes it on at once to the part
// that uses it: the inner grid, the view model, the pivot panels and the toolbar
// panel. What belongs to the control itself (its sizes, the toggle button, the top
// strip, rebuilding the dimension buttons) it does from OnChanged, which names the
// setting after the parts took it: DimPanelLines, ShowPivotControlButton, PivotVisible
// and PivotWidth need the control. The settings draw nothing.
//
// The four fonts are the settings' own: assigning one copies its attributes. The inner
// grid draws with the caption, label and data fonts themselves, so their changes
// repaint it; a change of the panel font is applied to the panels again.
//
// Colours, ColorSchema, VisualStyle and the Booleans with a default are stored only
// when they differ from it; ShowMoreIconsButton, which is the toolbar button's
// visibility and not kept here, is always stored.

#include "cube/engine/xhConsts.h"
#include "platform/classes/Persistent.h"
#include "platform/gui/Color.h"
#include "platform/gui/Font.h"

#include <functional>
#include <memory>

class TAggPanel;
class TCustomControl;
class TGridInfo;
class TInternalGrid;
class TPivotPanel;

enum class TVisualSetting : uint8_t {
  BackgroundColor, CaptionColor, CaptionFont, DimPanelColor, DimPanelFont, DimPanelLines, LabelColor, LabelFont,
  LabelSumColor, DataColor, DataFont, GridLineColor, ColorSchema, VisualStyle, WordWrap, LowestSubLevelNode,
  FormatNulls, ShowColorHint, ShowPivotControlButton, PivotVisible, PivotWidth, ShowPopups, ShowExtraAttributes,
  ShowSummarySettings, ShowDimensionSettings, ShowMoreIconsButton, EditOnDoubleClick, ShowIcons, ShowAbsentTuples
};

class TVisualSettings : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
  Q_CLASSINFO("type:BackgroundColor", "TColor")
  Q_CLASSINFO("default:BackgroundColor", "-2147483633")
  Q_PROPERTY(int CaptionColor READ CaptionColor WRITE SetCaptionColor)
  Q_CLASSINFO("type:CaptionColor", "TColor")
  Q_CLASSINFO("default:CaptionColor", "-2147483633")
  Q_PROPERTY(TFont *CaptionFont READ CaptionFont WRITE SetCaptionFont)
  Q_PROPERTY(int DimPanelColor READ DimPanelColor WRITE SetDimPanelColor)
  Q_CLASSINFO("type:DimPanelColor", "TColor")
  Q_CLASSINFO("default:DimPanelColor", "-2147483633")
  Q_PROPERTY(TFont *DimPanelFont READ DimPanelFont WRITE SetDimPanelFont)
  Q_PROPERTY(int DimPanelLines READ DimPanelLines WRITE SetDimPanelLines)
  Q_CLASSINFO("default:DimPanelLines", "1")
  Q_PROPERTY(int LabelColor READ LabelColor WRITE SetLabelColor)
  Q_CLASSINFO("type:LabelColor", "TColor")
  Q_CLASSINFO("default:LabelColor", "-2147483633")
  Q_PROPERTY(TFont *LabelFont READ LabelFont WRITE SetLabelFont)
  Q_PROPERTY(int LabelSumColor READ LabelSumColor WRITE SetLabelSumColor)
  Q_CLASSINFO("type:LabelSumColor", "TColor")
  Q_CLASSINFO("default:LabelSumColor", "-2147483633")
  Q_PROPERTY(int DataColor READ DataColor WRITE SetDataColor)
  Q_CLASSINFO("type:DataColor", "TColor")
  Q_CLASSINFO("default:DataColor", "-2147483624")
  Q_PROPERTY(TFont *DataFont READ DataFont WRITE SetDataFont)
  Q_PROPERTY(int GridLineColor READ GridLineColor WRITE SetGridLineColor)
  Q_CLASSINFO("type:GridLineColor", "TColor")
  Q_CLASSINFO("default:GridLineColor", "-2147483633")
  Q_PROPERTY(XhEnums::TxhcColorSchema ColorSchema READ ColorSchema WRITE SetColorSchema)
  Q_CLASSINFO("default:ColorSchema", "xhcHighestIsHot")
  Q_PROPERTY(XhEnums::TxhVisualStyle VisualStyle READ VisualStyle WRITE SetVisualStyle)
  Q_CLASSINFO("default:VisualStyle", "vsNormal")
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_CLASSINFO("default:WordWrap", "false")
  Q_PROPERTY(XhEnums::TSubLevelNodeType LowestSubLevelNode READ LowestSubLevelNode WRITE SetLowestSubLevelNode)
  Q_CLASSINFO("default:LowestSubLevelNode", "ltSubFunction")
  Q_PROPERTY(bool FormatNulls READ FormatNulls WRITE SetFormatNulls)
  Q_CLASSINFO("default:FormatNulls", "false")
  Q_PROPERTY(bool ShowColorHint READ ShowColorHint WRITE SetShowColorHint)
  Q_CLASSINFO("default:ShowColorHint", "true")
  Q_PROPERTY(bool ShowPivotControlButton READ ShowPivotControlButton WRITE SetShowPivotControlButton)
  Q_CLASSINFO("default:ShowPivotControlButton", "true")
  Q_PROPERTY(bool PivotVisible READ PivotVisible WRITE SetPivotVisible)
  Q_CLASSINFO("default:PivotVisible", "true")
  Q_PROPERTY(int PivotWidth READ PivotWidth WRITE SetPivotWidth)
  Q_CLASSINFO("default:PivotWidth", "150")
  Q_PROPERTY(bool ShowPopups READ ShowPopups WRITE SetShowPopups)
  Q_CLASSINFO("default:ShowPopups", "true")
  Q_PROPERTY(bool ShowExtraAttributes READ ShowExtraAttributes WRITE SetShowExtraAttributes)
  Q_CLASSINFO("default:ShowExtraAttributes", "true")
  Q_PROPERTY(bool ShowSummarySettings READ ShowSummarySettings WRITE SetShowSummarySettings)
  Q_CLASSINFO("default:ShowSummarySettings", "true")
  Q_PROPERTY(bool ShowDimensionSettings READ ShowDimensionSettings WRITE SetShowDimensionSettings)
  Q_CLASSINFO("default:ShowDimensionSettings", "true")
  Q_PROPERTY(bool ShowMoreIconsButton READ ShowMoreIconsButton WRITE SetShowMoreIconsButton)
  Q_PROPERTY(bool EditOnDoubleClick READ EditOnDoubleClick WRITE SetEditOnDoubleClick)
  Q_CLASSINFO("default:EditOnDoubleClick", "false")
  Q_PROPERTY(bool ShowIcons READ ShowIcons WRITE SetShowIcons)
  Q_CLASSINFO("default:ShowIcons", "true")
  Q_PROPERTY(bool ShowAbsentTuples READ ShowAbsentTuples WRITE SetShowAbsentTuples)
  Q_CLASSINFO("default:ShowAbsentTuples", "false")

public:
  // The parts the settings act on; none is owned, a missing panel is skipped.
  struct TParts {
    TCustomControl *Control = nullptr;
    TInternalGrid *InnerGrid = nullptr;
    TPivotPanel *Panels[3] = {};
    TAggPanel *AggPanel = nullptr;
  };

  // The defaults; BackgroundColor and DimPanelColor applied through their setters,
  // the grid's colours, fonts, colour schema and style handed to the inner grid. The
  // view model's switches keep their own values until a setter runs.
  explicit TVisualSettings(const TParts &Parts, QObject *Parent = nullptr);
  ~TVisualSettings() override;

  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor Value);
  TColor CaptionColor() const { return FCaptionColor; }
  void SetCaptionColor(TColor Value);
  TFont *CaptionFont() const { return FCaptionFont.get(); }
  void SetCaptionFont(TFont *Value);
  TColor DimPanelColor() const { return FDimPanelColor; }
  void SetDimPanelColor(TColor Value);
  TFont *DimPanelFont() const { return FDimPanelFont.get(); }
  void SetDimPanelFont(TFont *Value);
  int DimPanelLines() const { return FDimPanelLines; }
  // Below 1 ignored.
  void SetDimPanelLines(int Value);
  TColor LabelColor() const { return FLabelColor; }
  void SetLabelColor(TColor Value);
  TFont *LabelFont() const { return FLabelFont.get(); }
  void SetLabelFont(TFont *Value);
  TColor LabelSumColor() const { return FLabelSumColor; }
  void SetLabelSumColor(TColor Value);
  TColor DataColor() const { return FDataColor; }
  void SetDataColor(TColor Value);
  TFont *DataFont() const { return FDataFont.get(); }
  void SetDataFont(TFont *Value);
  TColor GridLineColor() const { return FGridLineColor; }
  void SetGridLineColor(TColor Value);
  TxhcColorSchema ColorSchema() const { return FColorSchema; }
  void SetColorSchema(TxhcColorSchema Value);
  TxhVisualStyle VisualStyle() const { return FVisualStyle; }
  void SetVisualStyle(TxhVisualStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TSubLevelNodeType LowestSubLevelNode() const { return FLowestSubLevelNode; }
  void SetLowestSubLevelNode(TSubLevelNodeType Value);
  bool FormatNulls() const { return FFormatNulls; }
  void SetFormatNulls(bool Value);
  bool ShowColorHint() const { return FShowColorHint; }
  void SetShowColorHint(bool Value);
  bool ShowPivotControlButton() const { return FShowPivotControlButton; }
  void SetShowPivotControlButton(bool Value);
  bool PivotVisible() const { return FPivotVisible; }
  // Also at the present value: the control refreshes its toggle button (and rebuilds
  // the buttons for True).
  void SetPivotVisible(bool Value);
  int PivotWidth() const { return FPivotWidth; }
  void SetPivotWidth(int Value);
  bool ShowPopups() const { return FShowPopups; }
  void SetShowPopups(bool Value);
  bool ShowExtraAttributes() const { return FShowExtraAttributes; }
  void SetShowExtraAttributes(bool Value);
  bool ShowSummarySettings() const { return FShowSummarySettings; }
  void SetShowSummarySettings(bool Value);
  bool ShowDimensionSettings() const { return FShowDimensionSettings; }
  void SetShowDimensionSettings(bool Value);
  // The visibility of the toolbar's pivot-states button.
  bool ShowMoreIconsButton() const;
  void SetShowMoreIconsButton(bool Value);
  bool EditOnDoubleClick() const { return FEditOnDoubleClick; }
  void SetEditOnDoubleClick(bool Value);
  bool ShowIcons() const { return FShowIcons; }
  void SetShowIcons(bool Value);
  bool ShowAbsentTuples() const { return FShowAbsentTuples; }
  void SetShowAbsentTuples(bool Value);

  // The control's part of a setting's effect, after the parts took the value.
  std::function<void(TVisualSettings *Sender, TVisualSetting Setting)> OnChanged;

private:
  void Changed(TVisualSetting Setting);
  TGridInfo *ViewModel() const;
  template <class F> void ForPanels(F Fn) const;
  void ApplyDimPanelFont();

  TParts FParts;
  std::unique_ptr<TFont> FCaptionFont;
  std::unique_ptr<TFont> FDimPanelFont;
  std::unique_ptr<TFont> FLabelFont;
  std::unique_ptr<TFont> FDataFont;
  TColor FBackgroundColor = clBtnFace;
  TColor FCaptionColor = clBtnFace;
  TColor FDimPanelColor = clBtnFace;
  TColor FLabelColor = clBtnFace;
  TColor FLabelSumColor = clBtnFace;
  TColor FDataColor = clInfoBk;
  TColor FGridLineColor = clBtnFace;
  int FDimPanelLines = 1;
  int FPivotWidth = 150;
  TxhcColorSchema FColorSchema = xhcHighestIsHot;
  TxhVisualStyle FVisualStyle = vsNormal;
  TSubLevelNodeType FLowestSubLevelNode = ltSubFunction;
  bool FWordWrap = false;
  bool FFormatNulls = false;
  bool FShowColorHint = true;
  bool FShowPivotControlButton = true;
  bool FPivotVisible = true;
  bool FShowPopups = true;
  bool FShowExtraAttributes = true;
  bool FShowSummarySettings = true;
  bool FShowDimensionSettings = true;
  bool FShowMoreIconsButton = true;
  bool FEditOnDoubleClick = false;
  bool FShowIcons = true;
  bool FShowAbsentTuples = false;
};
