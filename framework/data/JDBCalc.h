#pragma once
// Running totals over the rows of a data set for grid footers and the
// aggregates panel. Each item takes one value per row (a compiled expression
// over the row's fields, or one field) and totals it with a summary function,
// once over all rows and once over the checked rows. A recalculation walks the
// data set once; the tag tool's codes then move single rows in and out of the
// checked totals without another walk.

#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/Component.h"
#include "platform/data/DB.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/FieldType.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <set>
#include <memory>
#include <vector>

class TDataSet;
class TField;
class TFieldReader;
class TJParser;
class TPersistentDataSetShell;
struct TParserNumber;

namespace JDBCalcTypes {
Q_NAMESPACE
enum TSumFunction { sfSUM, sfMul, sfAvg, sfMin, sfMax };
Q_ENUM_NS(TSumFunction)
} // namespace JDBCalcTypes
using JDBCalcTypes::TSumFunction;
using enum JDBCalcTypes::TSumFunction;

class TAggCollection;
class TAggConteners;
using TAggNotifyEvent = std::function<void(TDataSet *DataSet)>;

class TAggItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(int FooterLevel READ FooterLevel WRITE SetFooterLevel)
  Q_PROPERTY(QString AssociateField READ AssociateField WRITE SetAssociateField)
  Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(QString RowExpr READ RowExpr WRITE SetRowExpr)
  Q_PROPERTY(JDBCalcTypes::TSumFunction SumFunction READ SumFunction WRITE SetSumFunction)
  Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)

public:
  Q_INVOKABLE explicit TAggItem(TCollection *Collection);
  ~TAggItem() override;

  TAggCollection *AggCollection() const;

  // The total (divided by the row count for sfAvg when it is not 0), and the
  // same over the checked rows. Null until the first recalculation.
  Variant VarResult() const;
  Variant VarCheckedResult() const;
  // Formatted with DisplayFormat while the collection has a data set and the
  // result has a value; else ''.
  QString DisplayResult() const;
  QString DisplayCheckedResult() const;

  int FooterLevel() const { return FFooterLevel; }
  void SetFooterLevel(int Value) { FFooterLevel = Value; }
  const QString &AssociateField() const { return FAssociateField; }
  void SetAssociateField(const QString &Value) { FAssociateField = Value; }
  const QString &DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }
  const QString &RowExpr() const { return FRowExpr; }
  // A text beginning with "AVG" (any case) also makes the function sfAvg.
  void SetRowExpr(const QString &Value);
  TSumFunction SumFunction() const { return FSumFunction; }
  void SetSumFunction(TSumFunction Value);
  const QString &DisplayLabel() const { return FDisplayLabel; }
  void SetDisplayLabel(const QString &Value) { FDisplayLabel = Value; }

  int FieldIndex = -1;
  bool FieldVisible = true;
  // Non-numeric row values count as 0.
  bool NumericOnly = false;
  int RowCount() const { return FAll.Count; }
  int CheckedRowCount() const { return FChecked.Count; }

  // The results (as read), RowExpr and SumFunction.
  void Assign(TPersistent *Source) override;

protected:
  QString GetDisplayName() const override;
  void SetDisplayName(const QString &Value) override;

private:
  friend class TAggCollection;
  // One total: a sum (integer while every value was one), a product kept as
  // the product of the values other than 0 beside the count of zeros, and for
  // sfMin and sfMax every value counted, so that taking a row out gives the
  // total over the rows still counted.
  struct TTotal {
    int Count = 0;
      bool IsInt = true;
    int64_t IntSum = 0;
    double Sum = 0;
    int Zeros = 0;
    int Values = 0; // rows with a value
    struct TLess {
      bool operator()(const Variant &A, const Variant &B) const;
    };
    std::multiset<Variant, TLess> Ordered;
    void Take(TSumFunction F, const Variant &Value, bool Remove);
    void TakeNumber(TSumFunction F, const TParserNumber &Value, bool Remove);
    void TakeOrdered(const Variant &Value, bool Remove);
    Variant Result(TSumFunction F) const;
  };
  // Reads the fields of a numeric expression, or the associated field, as
  // plain numbers.
  struct TNumberRows;
  void ClearResults();
  // The current row into the totals, its fields read as plain numbers where
  // their classes allow it, else as variants.
  void TakeCurrentRow(TDataSet *DataSet, bool FieldValues, bool Checked, bool Remove);
  void TakeRow(const Variant &Value, bool Checked, bool Remove);
  void TakeNumber(const TParserNumber *Value, bool Checked, bool Remove);
  void CountRow(bool Checked, bool Remove);
  QString Display(const Variant &Value) const;
  // Compiles RowExpr when it changed and looks its variables' fields up when
  // they were cleared (raising for a missing one).
  void PrepareExpression(TDataSet *DataSet);
  // The row's value of RowExpr, through variants.
  Variant Evaluate(TDataSet *DataSet);
  // How the rows are read; settled on the first row after the fields were
  // looked up, or after the expression, the function or the switch changed.
  void SettleRows(TDataSet *DataSet, bool FieldValues);

  TTotal FAll, FChecked;
  bool FCleared = false;
  int FFooterLevel = -1;
  QString FAssociateField;
  QString FDisplayFormat = QStringLiteral("###,##0.00");
  QString FRowExpr;
  TSumFunction FSumFunction = sfSUM;
  QString FDisplayLabel;
  QString FName;
  // The compiled RowExpr and, per parser variable, the field read for it.
  std::unique_ptr<TJParser> FParser;
  std::vector<TField *> FVarFields;
  TField *FValueField = nullptr;
  enum class TRowRead : unsigned char { Unsettled, Variants, Numbers };
  TRowRead FRowRead = TRowRead::Unsettled;
  bool FSettledFieldValues = false;
  std::unique_ptr<TNumberRows> FNumberRows;
};

class TAggCollection : public TCollection {
  Q_OBJECT

public:
  explicit TAggCollection(TAggConteners *Owner);
  ~TAggCollection() override;

  TAggItem *Items(int Index) const;
  TAggItem *Add();
  TPersistent *GetOwner() const override;

  // Nil once the data set is destroyed.
  TDataSet *DataSet() const { return FDataSetGuard ? FDataSet : nullptr; }
  void SetDataSet(TDataSet *Value);
  bool IsDataSet(const QObject *Object) const { return Object && FDataSetGuard.data() == Object; }
  // On: each item takes its row value from the field named by AssociateField
  // instead of evaluating RowExpr.
  bool UseFieldValues = false;
  bool AutoRecalc = false;
  TAggNotifyEvent OnCalcEvent;
  // The shell whose tag field marks the checked rows.
  QPointer<TPersistentDataSetShell> Shell;
  bool OnlyChecked = false;
  // The tag field the last recalculation counted checked rows by ('' while none).
  const QString &CheckField() const { return FCheckField; }

  void ClearResults();
  // Every row of an open data set into the totals; the position and the open
  // details come back in every case.
  void Recalculate(TDataSet *DataSet);
  // The current row into (or, with Remove, out of) every item; with
  // TestChecked it also counts as checked when the check field is not 0.
  void CalculateAndNotify(TDataSet *DataSet, bool Remove, bool TestChecked);
  // The tag tool's codes: before tagging and untagging one row take it out,
  // after them put it back; after tagging all, every checked total becomes the
  // total; after untagging all, 0. Other codes do nothing.
  void HandleDataEvent(TDataSet *DataSet, int Code);
  // One item per "field;aggregate field" entry whose two fields exist.
  void LoadFromAggregateFields(const TStringList &List);

private:
  friend class TAggConteners;
  void Resolve(TDataSet *DataSet);
  void Calculate(TDataSet *DataSet, bool Remove, bool TestChecked);
  TAggConteners *FOwner;
  TField *FCheck = nullptr;
  // Reads a numeric check field without its variant (nil for other classes).
  std::unique_ptr<TFieldReader> FCheckReader;
  // A guard of the object, not of the data set, so that it is never cast
  // down while the data set is being destroyed.
  TDataSet *FDataSet = nullptr;
  QPointer<QObject> FDataSetGuard;
  QString FCheckField;
  // Between a tag tool's "before" and "after" codes: the tag field's own
  // change must not recalculate, or the "after" code would count the row twice.
  bool FInTagOperation = false;
};

class TAggConteners : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TAggCollection *AggCollection READ AggCollection WRITE SetAggCollection)
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_PROPERTY(bool AutoRecalc READ AutoRecalc WRITE SetAutoRecalc)
  Q_PROPERTY(bool OnlyChecked READ OnlyChecked WRITE SetOnlyChecked)
  Q_CLASSINFO("default:OnlyChecked", "false")

public:
  Q_INVOKABLE explicit TAggConteners(TComponent *AOwner = nullptr);
  ~TAggConteners() override;

  TAggCollection *AggCollection() const { return FAggCollection.get(); }
  void SetAggCollection(TAggCollection *Value);
  TDataSource *DataSource() const;
  void SetDataSource(TDataSource *Value);
  // The flag and at least one item.
  bool Active() const;
  // Recalculates; on with no item stays off.
  void SetActive(bool Value);
  bool AutoRecalc() const { return FAggCollection->AutoRecalc; }
  void SetAutoRecalc(bool Value) { FAggCollection->AutoRecalc = Value; }
  const TAggNotifyEvent &OnCalcEvent() const { return FAggCollection->OnCalcEvent; }
  void SetOnCalcEvent(TAggNotifyEvent Value) { FAggCollection->OnCalcEvent = std::move(Value); }
  bool OnlyChecked() const { return FOnlyChecked; }
  void SetOnlyChecked(bool Value);

  // The collection's recalculation over the data source's data set, when active.
  void Recalculate();

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  class TAggDataLink;
  std::unique_ptr<TAggCollection> FAggCollection;
  std::unique_ptr<TAggDataLink> FDataLink;
  bool FActive = false;
  bool FOnlyChecked = false;
};

// Entries "field;aggregate field" of the fields whose footers show an aggregate.
class TAggLinkFieldList : public TStringList {
public:
  // Adds the entry, sets the aggregate field's Tag to the field's index + 1
  // and copies the field's label and formats to the aggregate field. The data
  // field's Tag is left alone: Tag 1 on a data field keeps it out of updates.
  void LinkFields(TField *Field, TField *AggregateField);
  // The text after ";" of the last entry for the field ('' when none).
  QString GetLinkedFieldName(const TField *Field) const;
  // That field of the same data set; nil when none.
  TField *FindLinkedField(const TField *Field) const;
};

void ListFieldTypeNames(TStringList &List);
void ListFieldKindNames(TStringList &List);
bool IsNumericOrDateFieldType(TFieldType Type);
// The footer text of Field shown in the format of NumericField; '' unless the
// numeric field's data set is open.
QString GetFieldFooterText(TField *Field, TField *NumericField);
