#pragma once
// The pivot panels of the pivot grid control: one TPivotPanel per area (rows, columns,
// inactive dimensions) holding a TDimPivotPanel button per dimension, and the toolbar
// panel TAggPanel. The panels keep no state of the view: the control rebuilds their
// buttons from the view model after every change.
//
// Dragging a dimension button onto a panel moves the dimension: the drop point counts
// in the button host's coordinates, scroll offset included, so a drop in a scrolled
// panel lands where the mouse is; indexes round to the nearest button boundary,
// halves to even. While a button is dragged the control disables the children of its
// panels, so the drop target found under the mouse is always a pivot panel.
//
// The panels reach the control only through IPivotPanelGrid, which the control
// implements; they include nothing of it.

#include "cube/engine/xhConsts.h"
#include "cube/engine/xhDimensionStates.h"
#include "platform/gui/ControlDrag.h"
#include "platform/gui/PageScroller.h"
#include "platform/gui/Panel.h"
#include "platform/gui/SpeedButton.h"

#include <QPointer>
#include <memory>
#include <vector>

class TDimPivotPanel;
class TGridInfo;
class TPivotPanel;
class TVisualSettings;

inline constexpr TKeyedText xhDimMapEditor{u"xhDimMapEditor", u"Dimension Map Editor"};
inline constexpr TKeyedText xhSumSettings{u"xhSumSettings", u"Summary settings"};
inline constexpr TKeyedText xhManagePivotStates{u"xhManagePivotStates", u"Save and restore pivot states"};

// What the panels need of the pivot grid control that owns them.
class IPivotPanelGrid {
public:
  virtual ~IPivotPanelGrid() = default;
  virtual TGridInfo *ViewModel() const = 0;
  // Nullptr while the control is being built.
  virtual TVisualSettings *VisualSettings() const = 0;
  virtual int ButtonHeight() const = 0;
  virtual int PivotWidth() const = 0;
  // A cube is linked and active.
  virtual bool CubeActive() const = 0;
  // Every control of the three pivot panels and of their button hosts takes Value.
  virtual void SetPanelsEnabled(bool Value) = 0;
  // The view model's MoveDimAt with these arguments.
  virtual void MoveDimension(TDimGroup FromGroup, TDimGroup ToGroup, int FromIndex, int ToIndex) = 0;
  // The dimension members dialog at a screen point; returns when it is closed.
  virtual int ShowDimensionMembersAt(TDimensionState *DimState, QPoint ScreenPoint) = 0;
  virtual void ShowDimMapEditor() = 0;
  virtual bool ShowSummariesDialog() = 0;
  // The pivot-state toolbar with its top left corner at a screen point.
  virtual void ShowPivotStatesAt(QPoint ScreenPoint) = 0;
};

// The first line of Text that fits Width in Font: the trimmed text when it fits whole
// (Text becomes empty); else the longest leading part that fits (at least one
// character), ended at its last blank after the first character when there is one.
// Text keeps the trimmed remainder.
QString SplitFirstLine(QString &Text, int Width, const TFont &Font);

// The glyph of a dimension button: by area (active or inactive) and filter.
QString DimButtonGlyphName(TDimGroup Kind, bool Filtered);

// The index a drop at Offset (pixels along the area's axis) gives among buttons of
// Extent pixels: the nearest boundary, halves to even.
int DropIndex(int Offset, int Extent);

class TPivotPanel : public TPanel, public IDragTarget {
  Q_OBJECT

public:
  // Owner: where the panel lies (the control or its top panel). Grid may be nullptr.
  TPivotPanel(QWidget *Owner, IPivotPanelGrid *Grid, TDimGroup Kind);
  ~TPivotPanel() override;

  IPivotPanelGrid *Grid() const { return FGrid; }
  TDimGroup GetKind() const { return FKind <= dgPage ? TDimGroup(FKind) : dgNone; }
  TPanel *ButtonHost() const { return FButtonHost; }
  TPageScroller *Scroller() const { return FScroller; }
  TColor ButtonColor() const { return FButtonColor; }
  // The dimension buttons in their visual order.
  std::vector<TDimPivotPanel *> Buttons() const;

  // Frees every dimension button (other controls of the host stay).
  void ClearButtons();
  void SetPanelColor(TColor Value);
  void SetButtonColor(TColor Value);
  void SetButtonsWidth(int Width);
  void SetButtonsXPStyle(bool On);
  // Buttons whose caption differs from their state's display name take it.
  void RefreshCaptions();
  // The panel and every control of the button host.
  void SetEnabled(bool Value);

  void DragOver(TDragObject *Source, int X, int Y, TDragState State, bool &Accept) override;
  void DragDrop(TDragObject *Source, int X, int Y) override;

private:
  IPivotPanelGrid *FGrid;
  uint8_t FKind;
  TPageScroller *FScroller;
  TPanel *FButtonHost;
  TColor FButtonColor = clBtnFace;
};

class TDimPivotPanel : public TxhPanel, public IDragSource {
  Q_OBJECT

public:
  // A button of Owner's area, on Owner's button host.
  explicit TDimPivotPanel(TPivotPanel *Owner);
  ~TDimPivotPanel() override;

  TPivotPanel *OwnerPanel() const { return FOwnerPanel; }
  int DimIndex() const { return FDimIndex; }
  TDimensionState *DimState() const { return FDimState.data(); }
  QString DimCaption() const { return FDimCaption; }
  void SetDimCaption(const QString &Value);
  TxhSpeedButton *DimButton() const { return FDimButton; }
  // Stores both; with a state, takes the glyph of its area and filter and its display name.
  void SetDimension(int DimIndex, TDimensionState *DimState);
  // The name of the glyph shown now (empty before a state was given).
  QString GlyphName() const { return FGlyphName; }
  void DimButtonClick();

  TDragObject *DoStartDrag() override;
  TDragImageList *GetDragImages() override { return FDragImages.get(); }
  void DoEndDrag(QWidget *Target, int X, int Y) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void PaintGlassFace(const TRect &Inside) override;

private:
  TPivotPanel *FOwnerPanel;
  std::unique_ptr<TDragImageList> FDragImages;
  std::unique_ptr<TDragControlObject> FDragObject;
  int FDimIndex = -1;
  // Guarded: the view's states go with its cube data while a dialog of the button runs.
  QPointer<TDimensionState> FDimState;
  QString FDimCaption;
  QString FGlyphName;
  TxhSpeedButton *FDimButton;
};

class TAggPanel : public TPanel {
  Q_OBJECT

public:
  TAggPanel(QWidget *Owner, IPivotPanelGrid *Grid);

  TxhSpeedButton *DimMapButton() const { return FDimMapButton; }
  TxhSpeedButton *SummaryButton() const { return FSummaryButton; }
  TxhSpeedButton *PivotStatesButton() const { return FPivotStatesButton; }
  // Places the visible buttons side by side after a change of visibility.
  void PlaceButtons();

  void DimMapButtonClick();
  void SummaryButtonClick();
  void PivotStatesButtonClick();

private:
  IPivotPanelGrid *FGrid;
  TxhSpeedButton *FDimMapButton;
  TxhSpeedButton *FSummaryButton;
  TxhSpeedButton *FPivotStatesButton;
};

// Registers the pictures of the panels ("DIMACTIVE", "DIMDRILL", "DIMINACTIVE",
// "DIMINDRILL", "GRIDTOOL", "SUMTOOL", "MOREICONS"); the panels do it themselves.
void RegisterPivotPanelBitmaps();
