/*
 * Keeps the appearance values of the pivot grid and forwards each change to the parts it affects.
 * A setter stores the value, passes it to the parts that are present and then calls Changed, so a
 * handler already reads the new value and finds the parts updated. Some setters return early when
 * the value is the same, while others forward and notify every time. The view model is looked up
 * through the inner grid at each use, and without one the value is only stored. No handler is
 * attached yet during construction, so the initial values notify nobody.
 */
#include "cube/grid/xhVisualSettings.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/grid/xhInternalGridCube.h"
#include "cube/grid/xhPivotPanel.h"
#include "platform/gui/CustomControl.h"

TVisualSettings::TVisualSettings(const TParts &Parts, QObject *Parent)
    : TPersistent(Parent), FParts(Parts), FCaptionFont(std::make_unique<TFont>()),
      FDimPanelFont(std::make_unique<TFont>()), FLabelFont(std::make_unique<TFont>()),
      FDataFont(std::make_unique<TFont>()) {
  FCaptionFont->SetStyle(fsBold);
  // Connected to the font object itself, so a change made directly through DimPanelFont() reaches
  // the panels just as one made through SetDimPanelFont does.
  connect(FDimPanelFont.get(), &TFont::Changed, this, [this] { ApplyDimPanelFont(); });
  // Applied whatever the field holds: the parts start from their own values.
  FBackgroundColor = FDimPanelColor = clDefault;
  SetBackgroundColor(clBtnFace);
  SetDimPanelColor(clBtnFace);
  // The starting values go straight to the grid and not through the setters: SetColorSchema and
  // SetVisualStyle would return early, as the fields already hold these values. The grid receives
  // the font pointers only here, so the font objects must stay the same for as long as the grid
  // uses them.
  if (TInternalGrid *G = FParts.InnerGrid) {
    G->SetCaptionColor(FCaptionColor);
    G->SetCaptionFont(FCaptionFont.get());
    G->SetLabelColor(FLabelColor);
    G->SetLabelFont(FLabelFont.get());
    G->SetLabelSumColor(FLabelSumColor);
    G->SetDataColor(FDataColor);
    G->SetDataFont(FDataFont.get());
    G->SetGridLineColor(FGridLineColor);
    G->SetColorSchema(FColorSchema);
    G->SetVisualStyle(FVisualStyle);
  }
}

TVisualSettings::~TVisualSettings() = default;

void TVisualSettings::Changed(TVisualSetting Setting) {
  if (OnChanged)
    OnChanged(this, Setting);
}

TGridInfo *TVisualSettings::ViewModel() const { return FParts.InnerGrid ? FParts.InnerGrid->ViewModel() : nullptr; }

template <class F> void TVisualSettings::ForPanels(F Fn) const {
  for (TPivotPanel *P : FParts.Panels)
    if (P)
      Fn(P);
}

// The toolbar panel is only repainted here, because its own colour comes from SetDimPanelColor.
void TVisualSettings::SetBackgroundColor(TColor Value) {
  FBackgroundColor = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetColor(Value);
  if (FParts.Control)
    FParts.Control->SetColor(Value);
  ForPanels([Value](TPivotPanel *P) { P->SetPanelColor(Value); });
  if (FParts.AggPanel)
    FParts.AggPanel->Invalidate();
  Changed(TVisualSetting::BackgroundColor);
}

void TVisualSettings::SetCaptionColor(TColor Value) {
  FCaptionColor = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetCaptionColor(Value);
  Changed(TVisualSetting::CaptionColor);
}

// Copies into the existing font, which the grid already holds, so no call to the grid is needed.
// Null or the settings' own font copies nothing but still notifies; the other font setters do the
// same.
void TVisualSettings::SetCaptionFont(TFont *Value) {
  if (Value && Value != FCaptionFont.get())
    FCaptionFont->Assign(*Value);
  Changed(TVisualSetting::CaptionFont);
}

void TVisualSettings::SetDimPanelColor(TColor Value) {
  FDimPanelColor = Value;
  if (FParts.AggPanel)
    FParts.AggPanel->SetColor(Value);
  ForPanels([Value](TPivotPanel *P) { P->SetButtonColor(Value); });
  Changed(TVisualSetting::DimPanelColor);
}

// Assigning makes the font report a change, which runs ApplyDimPanelFont; the panels are therefore
// not addressed here.
void TVisualSettings::SetDimPanelFont(TFont *Value) {
  if (Value && Value != FDimPanelFont.get())
    FDimPanelFont->Assign(*Value);
  Changed(TVisualSetting::DimPanelFont);
}

// Copies the font into the toolbar panel and each pivot panel, then repaints the dimension buttons
// one by one.
void TVisualSettings::ApplyDimPanelFont() {
  if (FParts.AggPanel)
    FParts.AggPanel->Font().Assign(*FDimPanelFont);
  ForPanels([this](TPivotPanel *P) {
    P->Font().Assign(*FDimPanelFont);
    for (TDimPivotPanel *B : P->Buttons())
      B->Invalidate();
  });
}

// A rejected value, such as 0, leaves the old count in place and sends no notification. An
// accepted one is only stored here, and the notification lets the control act on it.
void TVisualSettings::SetDimPanelLines(int Value) {
  if (Value < 1)
    return;
  FDimPanelLines = Value;
  Changed(TVisualSetting::DimPanelLines);
}

void TVisualSettings::SetLabelColor(TColor Value) {
  FLabelColor = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetLabelColor(Value);
  Changed(TVisualSetting::LabelColor);
}

void TVisualSettings::SetLabelFont(TFont *Value) {
  if (Value && Value != FLabelFont.get())
    FLabelFont->Assign(*Value);
  Changed(TVisualSetting::LabelFont);
}

void TVisualSettings::SetLabelSumColor(TColor Value) {
  FLabelSumColor = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetLabelSumColor(Value);
  Changed(TVisualSetting::LabelSumColor);
}

void TVisualSettings::SetDataColor(TColor Value) {
  FDataColor = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetDataColor(Value);
  Changed(TVisualSetting::DataColor);
}

void TVisualSettings::SetDataFont(TFont *Value) {
  if (Value && Value != FDataFont.get())
    FDataFont->Assign(*Value);
  Changed(TVisualSetting::DataFont);
}

void TVisualSettings::SetGridLineColor(TColor Value) {
  FGridLineColor = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetGridLineColor(Value);
  Changed(TVisualSetting::GridLineColor);
}

void TVisualSettings::SetColorSchema(TxhcColorSchema Value) {
  if (Value == FColorSchema)
    return;
  FColorSchema = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetColorSchema(Value);
  Changed(TVisualSetting::ColorSchema);
}

// The panel buttons know only XP style on or off, so every style other than vsXP turns it off for
// them, while the grid gets the full value.
void TVisualSettings::SetVisualStyle(TxhVisualStyle Value) {
  if (Value == FVisualStyle)
    return;
  FVisualStyle = Value;
  ForPanels([Value](TPivotPanel *P) { P->SetButtonsXPStyle(Value == vsXP); });
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetVisualStyle(Value);
  Changed(TVisualSetting::VisualStyle);
}

void TVisualSettings::SetWordWrap(bool Value) {
  if (Value == FWordWrap)
    return;
  FWordWrap = Value;
  if (TGridInfo *V = ViewModel())
    V->SetWordWrap(Value);
  Changed(TVisualSetting::WordWrap);
}

// The enumerator's numeric value is passed as the depth, so the order of TSubLevelNodeType matters
// to the view model. There is no test for an equal value: setting the same one again hands it to
// the model again.
void TVisualSettings::SetLowestSubLevelNode(TSubLevelNodeType Value) {
  FLowestSubLevelNode = Value;
  if (TGridInfo *V = ViewModel())
    V->SetSubLevelDepth(int(Value));
  Changed(TVisualSetting::LowestSubLevelNode);
}

// Both the grid and the view model keep this switch, so both have to be told.
void TVisualSettings::SetFormatNulls(bool Value) {
  if (Value == FFormatNulls)
    return;
  FFormatNulls = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetFormatNulls(Value);
  if (TGridInfo *V = ViewModel())
    V->SetFormatNulls(Value);
  Changed(TVisualSetting::FormatNulls);
}

void TVisualSettings::SetShowColorHint(bool Value) {
  if (Value == FShowColorHint)
    return;
  FShowColorHint = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetShowColorHint(Value);
  Changed(TVisualSetting::ShowColorHint);
}

void TVisualSettings::SetShowPivotControlButton(bool Value) {
  if (Value == FShowPivotControlButton)
    return;
  FShowPivotControlButton = Value;
  Changed(TVisualSetting::ShowPivotControlButton);
}

void TVisualSettings::SetPivotVisible(bool Value) {
  // Only the work on the panels depends on a real change; the notification below is sent in either
  // case.
  if (Value != FPivotVisible) {
    FPivotVisible = Value;
    // Panels is indexed by TDimGroup, so whoever fills TParts must keep that order. The column
    // panel is left as it is.
    for (TPivotPanel *P : {FParts.Panels[dgRow], FParts.Panels[dgPage]})
      if (P)
        P->setVisible(Value);
    // The inactive panel goes back above the top strip.
    if (TPivotPanel *P = FParts.Panels[dgPage])
      SetAlign(P, AlignOf(P));
  }
  Changed(TVisualSetting::PivotVisible);
}

// The buttons and the toolbar panel share one width: going from 150 to 200 sets the buttons to 200
// and resizes the toolbar panel to 200 at its present height.
void TVisualSettings::SetPivotWidth(int Value) {
  if (Value == FPivotWidth)
    return;
  FPivotWidth = Value;
  ForPanels([Value](TPivotPanel *P) { P->SetButtonsWidth(Value); });
  if (FParts.AggPanel)
    FParts.AggPanel->resize(Value, FParts.AggPanel->height());
  Changed(TVisualSetting::PivotWidth);
}

void TVisualSettings::SetShowPopups(bool Value) {
  FShowPopups = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetShowPopups(Value);
  Changed(TVisualSetting::ShowPopups);
}

void TVisualSettings::SetShowExtraAttributes(bool Value) {
  FShowExtraAttributes = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetShowExtraAttributes(Value);
  Changed(TVisualSetting::ShowExtraAttributes);
}

void TVisualSettings::SetShowSummarySettings(bool Value) {
  if (Value == FShowSummarySettings)
    return;
  FShowSummarySettings = Value;
  if (FParts.AggPanel) {
    // Visibility has to change before PlaceButtons runs, since that lays out only the visible
    // buttons.
    FParts.AggPanel->SummaryButton()->setVisible(Value);
    FParts.AggPanel->PlaceButtons();
  }
  Changed(TVisualSetting::ShowSummarySettings);
}

void TVisualSettings::SetShowDimensionSettings(bool Value) {
  if (Value == FShowDimensionSettings)
    return;
  FShowDimensionSettings = Value;
  if (FParts.AggPanel) {
    FParts.AggPanel->DimMapButton()->setVisible(Value);
    FParts.AggPanel->PlaceButtons();
  }
  Changed(TVisualSetting::ShowDimensionSettings);
}

bool TVisualSettings::ShowMoreIconsButton() const {
  // Asks isHidden and not isVisible, because a Qt widget also counts as not visible while a parent
  // is hidden. The button's own setting is thus reported even before the control is shown. The
  // stored field answers only when there is no toolbar panel.
  return FParts.AggPanel ? !FParts.AggPanel->PivotStatesButton()->isHidden() : FShowMoreIconsButton;
}

void TVisualSettings::SetShowMoreIconsButton(bool Value) {
  FShowMoreIconsButton = Value;
  if (FParts.AggPanel)
    FParts.AggPanel->PivotStatesButton()->setVisible(Value);
  Changed(TVisualSetting::ShowMoreIconsButton);
}

// Passed on and notified even when the value is unchanged, as in SetShowIcons and SetShowPopups.
void TVisualSettings::SetEditOnDoubleClick(bool Value) {
  FEditOnDoubleClick = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetEditOnDoubleClick(Value);
  Changed(TVisualSetting::EditOnDoubleClick);
}

void TVisualSettings::SetShowIcons(bool Value) {
  FShowIcons = Value;
  if (FParts.InnerGrid)
    FParts.InnerGrid->SetShowIcons(Value);
  Changed(TVisualSetting::ShowIcons);
}

// Concerns the view model alone; the inner grid is used only to reach it.
void TVisualSettings::SetShowAbsentTuples(bool Value) {
  FShowAbsentTuples = Value;
  if (TGridInfo *V = ViewModel())
    V->SetShowAbsentTuples(Value);
  Changed(TVisualSetting::ShowAbsentTuples);
}
