#pragma once
// The quick field filter: restricts a client data set to the rows whose value in
// one chosen field equals a value picked from that field's distinct values.
//
// TAutoFieldFilter keeps the value list (the field's distinct values, each with
// its display text in "DisplayValue") and the selection (one record whose "Value"
// is Null while nothing is chosen). The combos bound to it show the selection
// and list the values. The condition is written in the data sets' filter
// grammar, so every value reads back exactly: texts quoted with doubled quotes,
// numbers with "." whatever the locale, dates as yyyy-mm-dd, NULL as IS NULL.

#include "framework/controls/JDBGrid.h"
#include "platform/classes/Component.h"
#include "platform/data/ClientDataSet.h"
#include "platform/dbgui/LookupComboBox.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <vector>

class TColumnEH;
class TDataSet;
class TDataSource;
class TField;
class TAutoFieldFilterCombo;

// Rebuilds Target, when it is not already the list of FieldName's distinct values,
// from an unfiltered sorted clone of Source: one record per distinct value, with
// the value's display text in DisplayField when one is named. An empty FieldName
// means Source's IndexFieldNames. False when Source has no such field. Source's
// filter is switched off and emptied when the list is rebuilt.
bool BuildDistinctValues(TClientDataSet *Source, TClientDataSet *Target, const QString &FieldName,
                         const QString &DisplayField);

// The filter-grammar condition "[Field] = literal" for Value ("[Field] IS NULL"
// for Null); the literal is what the field's type reads back as Value.
QString QuickFilterCondition(const TField *Field, const Variant &Value);

class TAutoFieldFilter : public TComponent {
  Q_OBJECT

public:
  static inline const QString NoFilterText = QStringLiteral("  <brak filtrowania>");
  static inline const QString DisplayFieldName = QStringLiteral("DisplayValue");
  static inline const QString ValueFieldName = QStringLiteral("Value");

  Q_INVOKABLE explicit TAutoFieldFilter(TComponent *AOwner = nullptr);
  ~TAutoFieldFilter() override;

  TClientDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TClientDataSet *Value);
  const QString &FieldName() const { return FFieldName; }
  // A different name is stored and the value list rebuilt.
  void SetFieldName(const QString &Value);
  // Refills the value list and binds every combo to it again; a field the data set
  // lacks empties FieldName.
  void Rebuild();
  // Active filters by the value list's current record while a value is selected;
  // otherwise (or not Active) the selection becomes Null and the filter goes.
  void Apply(bool Active);
  // Pixels for the drop-down: the field's DisplayWidth x 8, 0 without the field.
  int DropDownWidth() const;

  void AddCombo(TAutoFieldFilterCombo *Combo);
  void RemoveCombo(TAutoFieldFilterCombo *Combo);

  TClientDataSet *Values() const { return FValues; }
  TDataSource *ValuesSource() const { return FValuesSource; }
  TClientDataSet *Selection() const { return FSelection; }
  TDataSource *SelectionSource() const { return FSelectionSource; }
  // Chooses the value list's record holding Value (Null: the NULL row) and applies
  // the filter; False when the list has no such value.
  bool SelectValue(const Variant &Value);
  // Empties the selection (Null) without touching the filter.
  void ClearSelection();

private:
  friend class TAutoFieldFilterCombo;
  void SetSelectionValue(const Variant &Value);
  void BindCombos();

  QPointer<TClientDataSet> FDataSet;
  TDataSource *FSource;
  QString FFieldName;
  TClientDataSet *FValues;
  TDataSource *FValuesSource;
  TClientDataSet *FSelection;
  TDataSource *FSelectionSource;
  std::vector<TAutoFieldFilterCombo *> FCombos;
};

// A lookup combo over one filter's value list, showing its selection; closing the
// list with a choice applies the filter.
class TAutoFieldFilterCombo : public TLookupComboBox {
  Q_OBJECT

public:
  static constexpr int MaxDropDownRows = 25;
  static constexpr int MaxDropDownWidth = 600;

  explicit TAutoFieldFilterCombo(QWidget *AOwner = nullptr);
  ~TAutoFieldFilterCombo() override;

  TAutoFieldFilter *Filter() const { return FFilter; }
  void SetFilter(TAutoFieldFilter *Value);
  // Makes FieldName (when given) the filter's field, sizes the drop-down to the
  // values and drops it down.
  void DropDownFor(const QString &FieldName);
  // Raised after a choice was applied or the list closed.
  TNotifyEvent OnFilterCloseUp;

private:
  friend class TAutoFieldFilter;
  void Bind();
  void Unbind();
  void CloseUpHandler(bool Accepted);

  TAutoFieldFilter *FFilter = nullptr;
};

// A hidden filter combo shown over a list grid's title cell.
class TGridHeaderFilterCombo : public TAutoFieldFilterCombo {
  Q_OBJECT

public:
  explicit TGridHeaderFilterCombo(QWidget *AOwner = nullptr);

  TGridList *Grid() const { return FGrid; }
  void SetGrid(TGridList *Value) { FGrid = Value; }
  // Over the title cell Rect (one pixel higher and one wider), for Column's field.
  void ShowAt(TColumnEH *Column, const QRect &Rect);

protected:
  void DoExit(QWidget *NewFocus) override;

private:
  QPointer<TGridList> FGrid;
};
