#pragma once
// The data-set properties container: a stored component that captures how
// one data set is presented (its fields' and aggregate fields' properties,
// its index definitions and sort, four grid settings), keeps that as one
// object text and applies it to the data set again. Reading its state text
// (GetPropsText, SaveToStream, SaveToFile) snapshots the data set first;
// setting one applies it. Statements and stored layouts derive from it, and
// the framework's client data sets keep one.
//
// Written, in this order: the stored identity, Stored_Type 201, Descryption,
// Fields, AggFields, IndexName and IndexFieldNames (when set), IndexInfo (the
// sort, "NAME=0;CREATED=1;", when there is one) and the four Visual_ values
// (always). IndexDefs is never written.

#include "framework/core/JProps.h"
#include "framework/data/JmFieldPropsCollection.h"
#include "platform/data/IndexDefs.h"

#include <QPointer>

class TDataSetPropsContainer : public TStoredComponent {
  Q_OBJECT
  Q_PROPERTY(TFieldPropsCollection *Fields READ Fields WRITE SetFields)
  Q_PROPERTY(TAggFieldPropsCollection *AggFields READ AggFields WRITE SetAggFields)
  Q_PROPERTY(TIndexDefs *IndexDefs READ IndexDefs WRITE SetIndexDefs STORED false)
  Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
  Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
  Q_PROPERTY(QString IndexInfo READ IndexInfo WRITE SetIndexInfo)
  Q_PROPERTY(bool Visual_LineHorizontal READ Visual_LineHorizontal WRITE SetVisual_LineHorizontal)
  Q_PROPERTY(bool Visual_LineVertical READ Visual_LineVertical WRITE SetVisual_LineVertical)
  Q_PROPERTY(int Visual_Color READ Visual_Color WRITE SetVisual_Color)
  Q_PROPERTY(int Visual_ColorTag READ Visual_ColorTag WRITE SetVisual_ColorTag)

public:
  Q_INVOKABLE explicit TDataSetPropsContainer(TComponent *AOwner = nullptr);
  ~TDataSetPropsContainer() override;

  TFieldPropsCollection *Fields() const { return FFields; }
  void SetFields(TFieldPropsCollection *Value);
  TAggFieldPropsCollection *AggFields() const { return FAggFields; }
  void SetAggFields(TAggFieldPropsCollection *Value);
  // Bound to no data set; only kept.
  TIndexDefs *IndexDefs() const { return FIndexDefs; }
  void SetIndexDefs(TIndexDefs *Value);
  const QString &IndexName() const { return FIndexName; }
  void SetIndexName(const QString &Value) { FIndexName = Value; }
  const QString &IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const QString &Value) { FIndexFieldNames = Value; }
  const QString &IndexInfo() const { return FIndexInfo; }
  void SetIndexInfo(const QString &Value) { FIndexInfo = Value; }
  bool Visual_LineHorizontal() const { return FVisual_LineHorizontal; }
  void SetVisual_LineHorizontal(bool Value) { FVisual_LineHorizontal = Value; }
  bool Visual_LineVertical() const { return FVisual_LineVertical; }
  void SetVisual_LineVertical(bool Value) { FVisual_LineVertical = Value; }
  int Visual_Color() const { return FVisual_Color; }
  void SetVisual_Color(int Value) { FVisual_Color = Value; }
  int Visual_ColorTag() const { return FVisual_ColorTag; }
  void SetVisual_ColorTag(int Value) { FVisual_ColorTag = Value; }

  // The data set (nil: none); a freed data set reads as none.
  TDataSetPropsContainer *AttachDataSet(TDataSet *DataSet);
  TDataSet *DataSet() const { return FDataSet; }
  // The properties from the attached data set: fields, aggregate fields,
  // index definitions, IndexName, IndexFieldNames and the sort as IndexInfo.
  void ReadFromDataSet();
  // The properties to the attached data set; the sort is restored from
  // IndexInfo, else IndexFieldNames, else IndexName (an index of that name,
  // or a field of that name sorted ascending). A client data set's
  // FetchOnDemand is off meanwhile.
  void ApplyToDataSet();

  // ReadFromDataSet, then the container as object text into the raw text.
  void StoreProps() override;
  // Empties IndexName and IndexFieldNames, reads the raw text (its first line
  // made this container's header) and applies it. An empty text holds
  // nothing: the container is applied as it stands.
  void LoadProps() override;
  // From another container only; any other source changes nothing.
  void Assign(TPersistent *Source) override;

private:
  QPointer<TDataSet> FDataSet;
  TFieldPropsCollection *FFields;
  TAggFieldPropsCollection *FAggFields;
  TIndexDefs *FIndexDefs;
  QString FIndexName;
  QString FIndexFieldNames;
  QString FIndexInfo;
  bool FVisual_LineHorizontal = false;
  bool FVisual_LineVertical = false;
  int FVisual_Color = 0;
  int FVisual_ColorTag = 0;
};
