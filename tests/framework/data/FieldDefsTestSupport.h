#pragma once
// What the tests of field definitions, framework fields and data-set helpers
// share: a component that publishes a definition collection (as statements
// and client data sets will), a definition filled with a value in every
// property and option, a small data set over field definitions, and the text
// of a published property for tables of expected values.

#include "framework/core/JObjectText.h"
#include "framework/data/JmFieldDefs.h"
#include "platform/classes/TypInfo.h"
#include "platform/data/DataSource.h"
#include "platform/data/TestDataSet.h"

#include <memory>

// Publishes a collection of definitions, with a lookup data set and a source
// its definitions may refer to by name.
class TFieldDefsHolder : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TFieldDefsCollection *FieldDefs READ FieldDefs WRITE SetFieldDefs)

public:
  Q_INVOKABLE explicit TFieldDefsHolder(TComponent *AOwner = nullptr)
      : TComponent(AOwner), FDefs(std::make_unique<TFieldDefsCollection>(this)) {
    Lookup = new TTestDataSet(this);
    Lookup->SetName(QStringLiteral("Lookup1"));
    Source = new TDataSource(this);
    Source->SetName(QStringLiteral("Source1"));
    Source->SetDataSet(Lookup);
  }

  TFieldDefsCollection *FieldDefs() const { return FDefs.get(); }
  void SetFieldDefs(TFieldDefsCollection *Value) { FDefs->Assign(Value); }

  TTestDataSet *Lookup;
  TDataSource *Source;

private:
  std::unique_ptr<TFieldDefsCollection> FDefs;
};

// The object text of a holder (and so of its collection).
inline QString HolderText(TFieldDefsHolder &Holder) { return ComponentToObjectText(&Holder, true); }

// Every property and option of Item set to a value other than its default.
inline void FillEveryProperty(TFieldDefsItem *Item, TFieldDefsHolder &Holder, int Seed) {
  const QString N = QString::number(Seed);
  Item->SetDataType(ftFloat);
  Item->SetFieldName(QStringLiteral("CENA_") + N);
  Item->SetAlignment(taCenter);
  Item->SetDisplayLabel(QStringLiteral("Cena zł ") + N);
  Item->SetDisplayFormat(QStringLiteral("#,##0.00 'zł'"));
  Item->SetDisplayWidth(33 + Seed);
  Item->SetSize(7 + Seed);
  Item->SetReadOnly(true);
  Item->SetVisible(false);
  Item->SetTag(40 + Seed);
  Item->SetDescr(QStringLiteral("Opis\r\nz nową linią ") + N);
  Item->SetEditMask(QStringLiteral("!99;1;_"));
  Item->SetAutoGenerateValue(arDefault);
  Item->SetCustomConstraint(QStringLiteral("x > 0"));
  Item->SetConstraintErrorMessage(QStringLiteral("Za mało"));
  Item->SetDefaultExpression(QStringLiteral("1"));
  Item->SetFieldKind(fkCalculated);
  Item->SetImportedConstraint(QStringLiteral("x < 100"));
  Item->SetListSource(Holder.Source);
  Item->SetLookupDataSet(Holder.Lookup);
  Item->SetLookupKeyFields(QStringLiteral("ID"));
  Item->SetLookupResultField(QStringLiteral("NAZWA"));
  Item->SetKeyFields(QStringLiteral("ID_") + N);
  Item->SetLookupCache(true);
  Item->SetOrigin(QStringLiteral("towary.cena"));
  Item->SetProviderFlags(TProviderFlags(pfInKey) | pfHidden);
  Item->SetRequired(true);
  Item->SetVersion(QStringLiteral("6.") + N);
  Item->SetCheckUpr(true);
  TFieldDefsOptions *X = Item->ExtOptions();
  X->SetCustomizing(true);
  X->SetEditing(false);
  X->SetFooter(true);
  X->SetFocusing(false);
  X->SetIncSearch(false);
  X->SetMoving(false);
  X->SetShowEditButtons(true);
  X->SetSorting(false);
  X->SetGrouping(false);
  X->SetNeverVisible(Seed % 2 == 0);
  X->SetIsSystemField(Seed % 3 == 0);
  TFieldDefsEditorOptions *E = Item->EditorOptions();
  E->SetEditorProps(epLookUpComboBox);
  E->SetInitPropsList({QStringLiteral("Width=12"), QStringLiteral("Ratio=1,5")});
  E->SetAutoSelect(false);
  E->SetImmediatePost(true);
  E->SetDropDownListStyle(jlsFixedList);
  E->SetDropDownWidth(200 + Seed);
  E->SetDropDownRows(12);
  E->SetDropDownSizeable(true);
  E->SetDropDownAutoWidth(false);
  E->SetComboItemsList({QStringLiteral("Tak"), QStringLiteral("Nie")});
  E->SetComboValuesList({QStringLiteral("1"), QStringLiteral("0")});
  E->SetLookupKeyFields(QStringLiteral("ID"));
  E->SetLookupListFieldNames(QStringLiteral("NAZWA;KOD"));
  E->SetLookupDataSet(Holder.Lookup);
  E->SetLookupSource(Holder.Source);
  E->SetLookupImageIndexField(QStringLiteral("IKONA"));
  E->SetImageList(Holder.Lookup);
  TFieldDefsSummaryOptions *S = Item->SummaryOptions();
  S->SetAggActive(true);
  S->SetAggExpression(QStringLiteral("SUM(CENA_") + N + QLatin1Char(')'));
  S->SetFooterFormat(QStringLiteral("0.00"));
  S->SetFooterKind(jskSum);
  S->SetGroupFooterFormat(QStringLiteral("0.0"));
  S->SetGroupFooterKind(jskMax);
  S->SetGroupFormat(QStringLiteral("0"));
  S->SetGroupKind(jskCount);
  S->SetAlignHorz(taRightJustify);
  S->SetMultiLine(true);
  TTimeFieldController *T = Item->TimeOptions();
  T->SetTimeFormat(QStringLiteral("TM#d#w\"brak\""));
  T->SetActive(true);
  TNumericFieldCalculator *C = Item->NumericCalculator();
  C->SetMultiplyFormat(mfWeight);
  C->SetDefaultCalcUnit(QStringLiteral("kg"));
  C->SetDefaultCalcOutUnit(QStringLiteral("t"));
  C->SetDefaultCalcInUnit(QStringLiteral("g"));
  C->SetCalcShrink(false);
  C->SetDisplayFormatWithUnits(false);
}

// The text of a published property: enumeration and Boolean names, sets as
// "[a,b]", numbers and texts as they are; "<none>" when there is no such property.
inline QString PropText(const QObject *Object, const char *Name) {
  const TPropInfo *Info = GetPropInfo(Object, QString::fromLatin1(Name));
  if (!Info)
    return QStringLiteral("<none>");
  switch (Info->Kind) {
  case TTypeKind::Enumeration:
    return GetEnumProp(Object, *Info);
  case TTypeKind::Set:
    return GetSetProp(Object, *Info);
  case TTypeKind::Integer:
    return QString::number(GetOrdProp(Object, *Info));
  case TTypeKind::String:
    return GetStrProp(Object, *Info);
  case TTypeKind::Class: {
    const QObject *Value = GetObjectProp(Object, *Info);
    return Value ? Value->objectName() : QStringLiteral("nil");
  }
  default:
    return QStringLiteral("<kind>");
  }
}

// A closed data set with persistent fields made from definitions.
inline TTestDataSet *DataSetWithFields(TComponent *Owner,
                                       std::initializer_list<std::pair<const char *, TFieldType>> Defs,
                                       int StringSize = 20) {
  auto *D = new TTestDataSet(Owner);
  for (const auto &[Name, Type] : Defs)
    D->FieldDefs().Add(QLatin1String(Name), Type, Type == ftString || Type == ftWideString ? StringSize : 0);
  for (int I = 0; I < D->FieldDefs().Count(); ++I)
    D->FieldDefs()[I]->CreateField(D);
  return D;
}
