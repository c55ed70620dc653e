/*
 * Holds the column definitions of a data set and builds field objects from them. TFieldDefs owns
 * its definitions, numbers them by position, and has Add refuse a name already present in any
 * case. Update fills the list through the data set once, and Clear makes the next Update read
 * again. CreateField turns one definition into a field of the class the data set chooses.
 */
#include "platform/data/FieldDefs.h"

#include "platform/data/DataSet.h"

TFieldDef::TFieldDef(TFieldDefs *Owner, const QString &Name, TFieldType DataType, int Size, bool Required,
                     int FieldNo)
    : FOwner(Owner), FName(Name), FDataType(DataType), FSize(Size), FRequired(Required), FFieldNo(FieldNo) {}

bool TFieldDef::HasField() const {
  switch (FDataType) {
  case ftUnknown:
  case ftADT:
  case ftArray:
  case ftReference:
  case ftDataSet: return false;
  default: return !FHiddenCol || FOwner->HiddenFields();
  }
}

TField *TFieldDef::CreateField(TComponent *Owner) const {
  TDataSet *DataSet = FOwner->DataSet();
  TFieldFactory Factory = DataSet ? DataSet->GetFieldClass(FDataType) : DefaultFieldClass(FDataType);
  if (!Factory)
    DatabaseError(QString::fromLatin1(DBText::UnknownFieldType).arg(FName), DataSet);
  TField *Field = Factory(Owner);
  try {
    Field->SetDataTypeInternal(FDataType);
    // Only these types take their size from the definition; others keep what their field class
    // set.
    switch (FDataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftBytes:
    case ftVarBytes:
    case ftBCD:
    case ftFMTBcd:
      Field->SetSize(FSize);
      break;
    default:
      break;
    }
    if (auto *Bcd = qobject_cast<TBCDField *>(Field))
      Bcd->SetPrecision(FPrecision);
    Field->SetFieldName(FName);
    Field->SetRequired(FRequired);
    Field->SetReadOnly(FReadOnly);
    if (FInternalCalcField)
      Field->SetFieldKind(fkInternalCalc);
    // Bound last, when the name, type and size are already in place.
    Field->SetDataSet(DataSet);
  } catch (...) {
    // The caller never gets this pointer, so the half-made field is deleted before the error goes
    // on.
    delete Field;
    throw;
  }
  return Field;
}

TFieldDef *TFieldDefs::AddFieldDef() {
  // Count() is read before the item is added, so the first definition gets number 1.
  FItems.push_back(std::make_unique<TFieldDef>(this, QString(), ftUnknown, 0, false, Count() + 1));
  return FItems.back().get();
}

TFieldDef *TFieldDefs::Add(const QString &Name, TFieldType DataType, int Size, bool Required) {
  if (Name.isEmpty())
    DatabaseError(QStringLiteral("Field name missing"), FDataSet);
  if (IndexOf(Name) >= 0)
    DatabaseError(QString::fromLatin1(DBText::DuplicateFieldName).arg(Name), FDataSet);
  // Added only after both name checks, so a refused name leaves no blank item behind.
  TFieldDef *Def = AddFieldDef();
  Def->FName = Name;
  Def->FDataType = DataType;
  Def->FSize = Size;
  Def->FRequired = Required;
  return Def;
}

void TFieldDefs::Clear() {
  FItems.clear();
  FUpdated = false;
}

void TFieldDefs::Delete(int Index) {
  FItems.erase(FItems.begin() + Index);
  // Numbers follow positions: after deleting index 1 of four, the former third definition has
  // number 2.
  for (int I = 0; I < Count(); ++I)
    FItems[size_t(I)]->FFieldNo = I + 1;
}

int TFieldDefs::IndexOf(const QString &Name) const {
  for (int I = 0; I < Count(); ++I)
    if (FItems[size_t(I)]->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return I;
  return -1;
}

TFieldDef *TFieldDefs::Find(const QString &Name) const {
  const int I = IndexOf(Name);
  return I < 0 ? nullptr : FItems[size_t(I)].get();
}

void TFieldDefs::Update() {
  if (FUpdated || !FDataSet)
    return;
  FDataSet->InitFieldDefs();
  // Set after the read, so one that throws is tried again by the next Update.
  FUpdated = true;
}

void TFieldDefs::Assign(const TFieldDefs &Source) {
  // Clear resets FUpdated and the copy does not set it, so a later Update still asks the data set.
  Clear();
  for (int I = 0; I < Source.Count(); ++I) {
    const TFieldDef *S = Source[I];
    TFieldDef *D = Add(S->Name(), S->DataType(), S->Size(), S->Required());
    D->SetPrecision(S->Precision());
    D->SetReadOnly(S->ReadOnly());
    D->SetInternalCalcField(S->InternalCalcField());
    D->SetHiddenCol(S->HiddenCol());
  }
}
