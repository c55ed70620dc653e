#pragma once
// The record view: the current record of a data set shown transposed, one row per
// field with its display label on the left and its value on the right, following the
// data set as it scrolls and changes. The value column always takes the rest of the
// grid's width; only it can be selected.

#include "framework/data/JDBCalc.h"
#include "framework/data/JDataSetShell.h"
#include "platform/gui/StringGrid.h"

#include <QPointer>
#include <memory>

class TDataSet;
class TDataSource;
class TField;
class TGridVDataLink;

// What the record view and its window answer (the window forwards to its grid).
class IRecordView {
public:
  virtual ~IRecordView() = default;
  virtual TPersistentDataSetShell *GetShell() = 0;
  virtual void SetShell(TPersistentDataSetShell *Value) = 0;
  virtual bool GetUseDisplayText() = 0;
  virtual void SetUseDisplayText(bool Value) = 0;
  virtual bool GetDialogMode() = 0;
  virtual void SetDialogMode(bool Value) = 0;
};

class TDBGridV : public TStringGrid, public IRecordView {
  Q_OBJECT

public:
  // The title row's colours.
  static constexpr TColor TitleColor = 0x808000;
  static constexpr TColor TitleFontColor = 0xFFFFFF;
  // A memo field's row is this many default rows high.
  static constexpr int MemoRows = 3;

  explicit TDBGridV(QWidget *AOwner = nullptr);
  ~TDBGridV() override;

  TDataSource *DataSource() const;
  void SetDataSource(TDataSource *Value);
  TDataSet *DataSet() const;
  TAggCollection *AggCollection() const { return FAggCollection; }
  void SetAggCollection(TAggCollection *Value) { FAggCollection = Value; }
  bool UseDisplayText() const { return FUseDisplayText; }
  bool VisibleOnly() const { return FVisibleOnly; }
  // Lists only the visible fields (rebuilding the rows).
  void SetVisibleOnly(bool Value);
  // The row whose value is drawn bold (-1 none).
  int HighlightRow() const { return FHighlightRow; }
  // The field of a data row (nil for the title row and outside).
  TField *FieldOfRow(int ARow) const;
  int RowOfField(const TField *Field) const;

  // Every row as "label=value" (the label padded to 20 characters), joined by line breaks.
  QString RecordAsText() const;
  void CopyRecordAsText() const;
  // The value of the current row.
  void CopyCurrentValue() const;

  // IRecordView
  TPersistentDataSetShell *GetShell() override { return FShell; }
  void SetShell(TPersistentDataSetShell *Value) override;
  bool GetUseDisplayText() override { return FUseDisplayText; }
  void SetUseDisplayText(bool Value) override;
  bool GetDialogMode() override { return false; }
  void SetDialogMode(bool) override {}

  TNotifyEvent OnDblClick;

protected:
  friend class TGridVDataLink;

  bool SelectCell(int ACol, int ARow) override;
  void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
  void CellDblClick(int ACol, int ARow) override;
  void WidthsChanged() override;
  void Resize() override;
  void showEvent(QShowEvent *Event) override;

private:
  void Rebuild();
  void FillRow(int ARow, bool Labels);
  void FillAll(bool Labels);
  void FocusField(TField *Field);
  void SetHighlight(int ARow);
  void FitValueColumn();
  static QString ValueText(const TField *Field, bool UseDisplayText);

  std::unique_ptr<TGridVDataLink> FDataLink;
  QPointer<TPersistentDataSetShell> FShell;
  QPointer<TAggCollection> FAggCollection;
  bool FUseDisplayText = true;
  bool FVisibleOnly = false;
  bool FEmpty = true;
  bool FFitting = false;
  int FHighlightRow = -1;
};
