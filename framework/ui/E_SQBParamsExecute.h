#pragma once
// The dialog that asks a statement's parameters before it runs: one labelled
// data-aware editor per parameter, over a one-record client data set, the values
// written back into the statement's two parameter lists on OK.
//
// Parameters tied to a filter get no row. A name in both lists has one field and
// one row, and its value reaches both. Cancel (or Escape) drops every edit and
// posts nothing; OK with a value a field refuses shows the field's error and keeps
// the dialog open.

#include "framework/data/JSqlParams.h"
#include "platform/gui/Form.h"

#include <QString>
#include <memory>

class QFrame;
class QLabel;
class QScrollArea;
class TButton;
class TClientDataSet;
class TComponent;
class TDataSource;
class TField;
class TSQBParams;

class TESQBParamsExecute : public TForm {
  Q_OBJECT

public:
  explicit TESQBParamsExecute(QWidget *AOwner = nullptr);
  ~TESQBParamsExecute() override;

  // Copies of the lists (the second when given), a field per parameter not tied
  // to a filter, one record holding the parameters' editor values, and the rows.
  void LoadParams(TSQBParams *Params, TSQBParams *Params2);
  // Posts the record, gives every parameter with a field the field's value and
  // assigns the lists from the copies (the second when given).
  void StoreParams(TSQBParams *Params, TSQBParams *Params2);

  // The editor class of a category and its width; none for pvkNone.
  static int EditorWidth(TParamValueKind Kind);
  // The label of a row: the text with ":" appended when it has none.
  static QString RowLabel(const QString &DisplayLabel);

  // The last editor created or entered (nil before the first).
  QWidget *LastEditor() const { return FLastEditor; }

  QWidget *CBBottom;
  TButton *btCancel;
  TButton *btOK;
  QFrame *pnlMain;
  QLabel *lblCaption;
  QScrollArea *SB;
  TClientDataSet *cdsParams;
  TDataSource *dsParams;

  void reject() override;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void AddRow(TField *Field);
  void OkClick();
  // The editor's kind: the category of the field made for the parameter.
  static TParamValueKind FieldKind(const TField *Field);

  std::unique_ptr<TComponent> FComponents; // owns the data set and its source
  std::unique_ptr<TSQBParams> FParams;
  std::unique_ptr<TSQBParams> FParams2;
  QWidget *FRows;
  QWidget *FLastEditor = nullptr;
};

// Asks the parameters: OK at once, without a dialog, when the first list is
// empty and the second has no parameter free of a filter; otherwise the dialog,
// the values stored back on OK. Returns the modal result.
int ShowSQBParamsDialog(TSQBParams *Params, TSQBParams *Params2);
