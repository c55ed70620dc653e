#pragma once
// The field-properties dialog ("Edycja pól..."): the presentation properties of a data
// set's fields (label, width, position, visibility, alignment, display format) and the
// display format of the aggregates linked to them, edited on a copy, one row per field;
// only OK writes the rows back into the fields.

#include "framework/controls/E_FormatField.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Form.h"

#include <QFlags>
#include <memory>

class QGroupBox;
class QLabel;
class QToolButton;
class TActionCore;
class TAggCollection;
class TButton;
class TClientDataSetBrowseShell;
class TDBCheckBox;
class TDBEdit;
class TFRecord;
class TGridList;
class TJClientDataSet;
class TXEditFind;
class TXEditFindNext;

enum TFieldPropsOption : unsigned {
  fpoVisibility = 0x1,
  fpoPosition = 0x2,
  fpoLabel = 0x4,
  fpoFormat = 0x8,
  fpoNoSettings = 0x1000,
};
Q_DECLARE_FLAGS(TFieldPropsOptions, TFieldPropsOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFieldPropsOptions)

class TEPropFields : public TForm {
  Q_OBJECT

public:
  // The shortest the text columns of the field list are.
  static constexpr int MinTextSize = 50;

  explicit TEPropFields(QWidget *AOwner = nullptr);
  ~TEPropFields() override;

  // Fills the field list from DataSet and its aggregate fields and applies Options.
  void Prepare(TDataSet *DataSet, TAggCollection *Aggregates, TFieldPropsOptions Options);
  // Writes every row into its field.
  void WriteBack();
  // Swaps the current row's position with its neighbour's (-1 up, 1 down).
  void MoveRow(int Step);
  // Every row's visibility: 1, 0, or inverted (-1), tagged through the shell from the
  // first row, the shell's position kept.
  void SetAllVisible(int Value);
  void ToggleVisible();

  TJClientDataSet *cdsFields;
  TClientDataSet *cdsFieldsAgg;
  TDataSource SourceFields, SourceAgg;
  TGridList *GL;
  QGroupBox *SettingsBox, *FormatBox;
  TDBEdit *EIndex, *EDisplayLabel, *EDisplayWidth, *EFormat, *EFormatAgg;
  TDBCheckBox *CBVisible;
  QLabel *LabelFormatAgg, *LabelCurrent;
  QToolButton *BtnLeft, *BtnCenter, *BtnRight;
  TButton *BtnAdvanced, *BtnInfo, *BtnOK, *BtnCancel, *BtnHelp;
  TActionCore *ActionwGore, *ActionwDol, *ActionDisplayFormat, *ActionPrior, *ActionNext, *ActionFocusGL, *ActionInfo,
      *ActionCheckAll, *ActionUnCheckAll, *ActionToggleAll;
  // Find and find next in the list.
  TXEditFind *XEditFind1;
  TXEditFindNext *XEditFindNext1;
  TFRecord *RecordWindow;
  // The browse shell over the list; its tag field is "Visible", so tagging a row shows
  // its field.
  TClientDataSetBrowseShell *Shell;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void showEvent(QShowEvent *Event) override;

private:
  void CreateList(TDataSet *DataSet);
  void AfterScroll();
  void DataChanged();
  void PostBoth();
  void SetAlignment(int Value);

  TDataSet *FDataSet = nullptr;
  TFieldPropsOptions FOptions;
  bool FMoving = false;
};

// Runs the dialog over DataSet; the field-properties collection is not used. True on OK
// (the fields were updated).
bool ExecuteFieldPropsDialog(TDataSet *DataSet, QObject *FieldProps, TAggCollection *Aggregates, int Options);
