#pragma once
// The framework's list view: a frame showing one data set in the list grid,
// optionally driven by a data-set shell. Around the grid: the hidden desk with the
// quick field filter and the view buttons, check mode (rows ticked through the
// shell), the stored appearance (GridListLayout in StoredContainer1) and column
// layout (GLLayout) through the profile service, the data-view commands, the
// record window, the aggregates window and printing through the report service.
// The profile service and the data-set GUI service are called only while set.

#include "framework/controls/F_Record.h"
#include "framework/controls/JDBGrid.h"
#include "framework/core/JProps.h"
#include "framework/data/JLayout.h"
#include "framework/ui/FR_Aggregates.h"
#include "framework/ui/JDBAutoField.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

class QMenu;
class QToolButton;
class TAction;
class TDataSource;
class TFGridList;
class TPersistentDataSetShell;

// A shell whose tag field exists in its data set.
bool ShellHasCheckField(const TPersistentDataSetShell *Shell);

// The frame's appearance as published properties; each reads and writes the
// linked frame and has a fixed value without one.
class TGridListLayout : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int ColorTag READ ColorTag WRITE SetColorTag)
  Q_PROPERTY(int ColorStatus1 READ ColorStatus1 WRITE SetColorStatus1)
  Q_PROPERTY(int ColorStatus2 READ ColorStatus2 WRITE SetColorStatus2)
  Q_PROPERTY(bool HLines READ HLines WRITE SetHLines)
  Q_PROPERTY(bool VLines READ VLines WRITE SetVLines)
  Q_PROPERTY(bool ShowGraphics READ ShowGraphics WRITE SetShowGraphics)
  Q_PROPERTY(bool ShowLP READ ShowLP WRITE SetShowLP)
  Q_PROPERTY(bool PanelPulpitVisible READ PanelPulpitVisible WRITE SetPanelPulpitVisible)
  Q_PROPERTY(int GridSearchMode READ GridSearchMode WRITE SetGridSearchMode)

public:
  Q_INVOKABLE explicit TGridListLayout(TComponent *AOwner = nullptr);

  TFGridList *Frame() const { return FFrame; }
  void SetFrame(TFGridList *Value) { FFrame = Value; }

  TFont *Font() const;
  void SetFont(TFont *Value);
  int Color() const;
  void SetColor(int Value);
  int ColorTag() const;
  void SetColorTag(int Value);
  int ColorStatus1() const;
  void SetColorStatus1(int Value);
  int ColorStatus2() const;
  void SetColorStatus2(int Value);
  bool HLines() const;
  void SetHLines(bool Value);
  bool VLines() const;
  void SetVLines(bool Value);
  bool ShowGraphics() const;
  void SetShowGraphics(bool Value);
  bool ShowLP() const;
  void SetShowLP(bool Value);
  bool PanelPulpitVisible() const;
  void SetPanelPulpitVisible(bool Value);
  int GridSearchMode() const;
  void SetGridSearchMode(int Value);

private:
  QPointer<TFGridList> FFrame;
};

// The stored column layout that also keeps the grid's lines and colour.
class TGLLayout : public TPersistLayout {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TGLLayout(TComponent *AOwner = nullptr);

  TFGridList *Frame() const { return FFrame; }
  void SetFrame(TFGridList *Value) { FFrame = Value; }
  void StoreProps() override;
  void LoadProps() override;

private:
  QPointer<TFGridList> FFrame;
};

// The frame answers the list-grid interface itself; this one's operation does nothing.
class IGridListFrame : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{6E2B8C1D-5A4F-4E37-9B0C-3D1F2A7E8C64}")
  virtual void GridListFrameNotify() = 0;
};

class TFGridList : public QWidget, public IGridList, public IGridListFrame {
  Q_OBJECT

public:
  static constexpr int QuickFilterWideWidth = 185;
  static constexpr int QuickFilterNarrowWidth = 40;
  static constexpr TColor DefaultColorTag = 0xE2E2E2;

  explicit TFGridList(QWidget *AOwner = nullptr);
  ~TFGridList() override;

  // --- Components
  TGridList *GL() const { return FGL; }
  TDataSource *DS() const { return FDS; }
  QWidget *PanelPulpit() const { return FPanelPulpit; }
  QWidget *CBAutoField() const { return FCBAutoField; }
  QToolButton *SBtnAutoField() const { return FSBtnAutoField; }
  TAutoFieldFilter *AutoFilter() const { return FAutoFilter; }
  TAutoFieldFilterCombo *AutoFilterCombo() const { return FAutoCombo; }
  TGridHeaderFilterCombo *HeaderFilterCombo() const { return FHeaderCombo; }
  QMenu *PopupMenuGrid() const { return FPopupMenuGrid; }
  QMenu *PopupMenuGL() const { return FPopupMenuGL; }
  QMenu *PopupMenuAutoFields() const { return FPopupMenuAutoFields; }
  TStoredContainer *StoredContainer1() const { return FStoredContainer1; }
  TGridListLayout *GridListLayout() const { return FGridListLayout; }
  TGLLayout *GLLayout() const { return FGLLayout; }
  TFRecord *RecordWindow() const { return FRecordWindow; }
  TAggregatesDlg *AggregatesWindow() const { return FAggregatesWindow; }

  // --- Actions
  TAction *ActionShowIdnicatLP, *ActionShowIdnicatIndicator, *ActionShowIdnicatPushPins, *ActionShowIdnicatCheck,
      *ActionShowGraphic, *ActionVLines, *ActionHLInes, *ActionShowIndicators, *ActionDSLayout,
      *ActionDSLayoutChoiceWzorzec, *ActionDSLayoutWriteAs, *ActionRestoreInitialProps, *ActionShowAggregates,
      *ActionDostosuj;

  // --- State
  TPersistentDataSetShell *Shell() const { return FShell; }
  void SetShell(TPersistentDataSetShell *Value);
  TDataSet *DataSet() const;
  void SetDataSet(TDataSet *Value);
  bool CheckMode = false;
  const QSet<int> &AllowedIndicators() const { return FAllowedIndicators; }
  void SetAllowedIndicators(const QSet<int> &Value);
  void ShowIndicator(int Kind, bool Show);
  TColor ColorTag = DefaultColorTag;
  TColor ColorStatus1 = 0x808080;
  TColor ColorStatus2 = 0x800000;
  QString ReportName;
  QPointer<TComponent> ReportOwner;
  bool AutoOpen = false;
  TNotifyEvent OnLayoutChanged;
  TNotifyEvent OnRefresh;

  // --- Stored view
  virtual void SetStoredNames(const QString &Name);
  virtual void LoadView();
  virtual void SaveView();
  void LoadAppearance();
  void SaveAppearance();
  virtual void DoLayoutChanged();
  virtual void AppearanceChanged() {}
  void SyncAggregateLinks();
  // Kind 1 prints, 2 previews.
  void PrintReport(const QString &Title, int Kind);

  // --- Quick filter
  void StartQuickFilter();
  void StopQuickFilter();
  // The desk's quick-filter panel follows the combo's visibility.
  void UpdateQuickFilterWidth();
  void RebuildAutoFieldsMenu();

  // The check actions may run: a data set not editing, check mode, a shell with a check field.
  bool CheckActionsAvailable() const;
  // Whether the aggregates action is offered.
  bool AggregatesAvailable() const;
  void ShowAggregates();
  // Later: freed by the event loop (from inside the data set's own notification, which
  // must not lose a listener while it walks them).
  void CloseAggregatesWindow(bool Later = false);

  // --- IGridList
  void SelectAll() override { FGL->SelectAll(); }
  void CopySelectedRecords() override { FGL->CopySelectedRecords(); }
  QWidget *GetControl() override { return FGL; }
  void PasteRecords() override { FGL->PasteRecords(); }
  QObject *GetHost() override { return this; }
  int GetSelectedCount() override { return FGL->GetSelectedCount(); }
  bool HandlesGUIType(TDBGUIType Type) override;
  void ExecuteGUIType(TAction *Action, TDBGUIType Type, bool Execute) override;
  void DoGUIType(TDBGUIType Type) override;
  bool HasData() override { return FGL->HasData(); }
  bool Focused() override { return FGL->Focused(); }
  QWidget *GetGrid() override { return FGL; }
  TDataSet *GetDataSet() override { return FGL->GetDataSet(); }
  void GetFindRec(TDataSetFindRec &Rec) override { FGL->GetFindRec(Rec); }
  void SetFindRec(const TDataSetFindRec &) override {}
  void GridListFrameNotify() override {}

protected:
  void showEvent(QShowEvent *Event) override;
  void hideEvent(QHideEvent *Event) override;

private:
  TAction *MakeAction(const QString &Caption, int Tag = 0);
  void IndicatorExecute(TAction *Action);
  void IndicatorUpdate(TAction *Action);
  void GridOptionToggle(int Option);
  void GridCellParams(TColumnEH *Column, TFont *Font, TColor &Background);
  void GridGraphic(int Col, QPixmap &Graphic);
  void GridIndicatorClick(int Col);
  void GridTitleClick(int Col, TMouseButton Button, const TRect &Rect, TColumnEH *Column);
  void GridKeyPress(QChar &Key);
  void StateChanged();
  void BindQuickFilter();
  void VisibilityChanged();
  void LayoutLoadStep();

  TGridList *FGL;
  TDataSource *FDS;
  QWidget *FPanelPulpit;
  QWidget *FCBAutoField;
  QToolButton *FSBtnAutoField;
  QMenu *FPopupMenuGrid, *FPopupMenuGL, *FPopupMenuAutoFields;
  TStoredContainer *FStoredContainer1;
  TGridListLayout *FGridListLayout;
  TGLLayout *FGLLayout;
  TAutoFieldFilter *FAutoFilter;
  TAutoFieldFilterCombo *FAutoCombo;
  TGridHeaderFilterCombo *FHeaderCombo;
  QPointer<TPersistentDataSetShell> FShell;
  QSet<int> FAllowedIndicators{1};
  QPointer<TFRecord> FRecordWindow;
  QPointer<TAggregatesDlg> FAggregatesWindow;
  // Set once the quick filter was reset after the data source became inactive.
  bool FQuickFilterReset = false;
  TDataSetState FLastState = dsInactive;
};
