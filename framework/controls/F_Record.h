#pragma once
// The record window ("Podgląd rekordów"): a small tool window around a record view, with
// a navigator, copying to the clipboard and a few view switches. In viewer mode (after
// creation) it is a sizeable tool window with a status bar; in dialog mode it shows
// "OK" and "&Edytuj" (result 2) instead.

#include "framework/controls/JDBGridV.h"
#include "platform/gui/Form.h"

#include <QPointer>
#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class TActionCore;
class TButton;
class TDBNavigator;
class TPanel;

class TFRecord : public TForm, public IRecordView {
  Q_OBJECT

public:
  explicit TFRecord(QWidget *AOwner = nullptr);
  ~TFRecord() override;

  TDBGridV *Grid() const { return FGrid; }
  TDataSource *DataSource() const { return FGrid->DataSource(); }
  // Binds the grid, the navigator and the record-number labels to the data source.
  void SetDataSource(TDataSource *Value);
  bool ViewerMode() const { return FViewerMode; }
  // Switches the mode and lays the window out for it.
  void SetViewerMode(bool Value);
  bool StayOnTop() const { return FStayOnTop; }
  void SetStayOnTop(bool Value);
  bool ShowOnlyGrid() const { return FShowOnlyGrid; }
  void SetShowOnlyGrid(bool Value);

  // The window's controls and actions, by the names the menus and tests use.
  QWidget *StatusBar() const { return FStatusBar; }
  QLabel *StatusPanel(int Index) const { return FPanels[Index]; }
  QCheckBox *StayOnTopBox() const { return FStayOnTopBox; }
  TDBNavigator *Navigator() const { return FNavigator; }
  TPanel *PanelInfo() const { return FPanelInfo; }
  QWidget *ButtonPanel() const { return FButtonPanel; }
  TButton *OKButton() const { return FOK; }
  TButton *EditButton() const { return FEdit; }
  QMenu *Menu() const { return FMenu; }
  // The hidden labels that follow the record number and the record count of the bound
  // data set; the caption and the position panel are made from them.
  QLabel *RecNoLabel() const { return FRecNoLabel; }
  QLabel *RecordCountLabel() const { return FRecordCountLabel; }
  TActionCore *ActionStayOnTop, *ActionShowOnlyGrid, *ActionHideUnvisible, *ActionEdit, *ActionUseDisplayText,
      *ActionNotUseDisplayText, *ActionCopyToClipboard, *ActionCopyToClipboardSelectedValue, *ActionClose;

  // IRecordView: the shell and the display-text switch are the grid's; the dialog mode is
  // the opposite of the viewer mode (setting it does not lay the window out again).
  TPersistentDataSetShell *GetShell() override { return FGrid->GetShell(); }
  void SetShell(TPersistentDataSetShell *Value) override { FGrid->SetShell(Value); }
  bool GetUseDisplayText() override { return FGrid->GetUseDisplayText(); }
  void SetUseDisplayText(bool Value) override;
  bool GetDialogMode() override { return !FViewerMode; }
  void SetDialogMode(bool Value) override { FViewerMode = !Value; }

  // Caption, grid hint and position panel of the current record.
  void UpdateCaption();

private:
  class TRecordLink;
  TActionCore *MakeAction(const QString &Name, const QString &Caption);
  void UpdateLayout();
  void UpdateDisplayTextChecks();

  std::unique_ptr<TRecordLink> FLink;
  TDBGridV *FGrid;
  QWidget *FStatusBar;
  QLabel *FPanels[3];
  QLabel *FRecNoLabel, *FRecordCountLabel;
  QCheckBox *FStayOnTopBox;
  TDBNavigator *FNavigator;
  TPanel *FPanelInfo;
  QWidget *FButtonPanel;
  TButton *FOK, *FEdit;
  QMenu *FMenu;
  bool FViewerMode = true;
  bool FStayOnTop = false;
  bool FShowOnlyGrid = false;
};

// Creates the window into Window unless it already holds one (a window its owner freed
// reads nil and is made again): viewer mode, bound to Source, on top; not shown.
void ShowRecordView(TDataSource *Source, QWidget *Owner, QPointer<TFRecord> &Window);
// A new window in viewer mode bound to Source, not shown; without an owner the caller
// frees it.
TFRecord *CreateRecordWindow(TDataSource *Source, QWidget *Owner = nullptr);
