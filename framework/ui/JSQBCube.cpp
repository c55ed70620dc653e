/*
 * Translates the view dimensions of a query statement into a cube's dimension map and binds a grid
 * to that cube. The map is first rebuilt from the data set's fields, then each view item is added
 * as a summary, a plain dimension or a composite one, and the structure change is announced once
 * at the end. Captions for the grid's functions are applied last, through the grid that was bound
 * on the way.
 */
#include "framework/ui/JSQBCube.h"

#include "cube/engine/xhDimMap.h"
#include "cube/engine/xhFunctionDefs.h"
#include "cube/engine/xhVorantis.h"
#include "cube/grid/xhVorantisGrid.h"
#include "framework/data/JCube.h"
#include "framework/data/JSQB.h"
#include "platform/data/ClientDataSet.h"

using namespace XhEnums;

// Inclusion is tested before the pane, so an item that is not included goes to the page area even
// if its pane is the summary one.
XhEnums::TDimGroup ViewDimGroup(const TViewDimItem *Item) {
  if (!Item->Include())
    return dgPage;
  switch (Item->ViewDimPane()) {
  case dvpRow:
    return dgRow;
  case dvpCol:
    return dgCol;
  case dvpSum:
    break;
  }
  return dgNone;
}

namespace {

void AddSummary(TVorantis *Cube, const TViewDimItem *Item, TDimGroup Group) {
  // When the cube returns no summary for the field, the item is skipped without an error.
  if (TDimSum *Sum = Cube->SetFieldAsSummary(Item->FieldName())) {
    Sum->SetDisplayName(Item->StoredDisplayName());
    Sum->SetDimGroup(Group);
    // The column's display format is the summary's: its values show as the statement
    // declares them.
    if (!Item->DisplayFormat().isEmpty())
      Sum->SetDefaultFormat(Item->DisplayFormat());
  }
}

void AddPlainDimension(TVorantis *Cube, TViewDimItem *Item, TDimGroup Group) {
  TDimSum *Dim = Cube->AddLookupDimension(Item->FieldName(), Item->StoredDisplayName(), Group, Item->ID_Field(),
                                          Item->ParentID_Field(), Item->Name_Field(), Item->DataSet());
  if (!Dim)
    return;
  Dim->SetSortType(dsNameAsc);
  if (!Item->AttributeFields().isEmpty())
    Dim->SetAttributes(Item->AttributeFields());
}

void AddCompositeDimension(TVorantis *Cube, TViewDimItem *Item, TDimGroup Group) {
  // The display name doubles as the key that ties the parts to their composite, so the same text
  // must be passed to both calls.
  const QString Key = Item->StoredDisplayName();
  Cube->AddCompositeDimension(Key, Group)->SetSortType(dsNameAsc);
  for (int I = 0; I < Item->Composite()->Count(); ++I) {
    TViewDimItem *Part = Item->Composite()->Items(I);
    Part->OpenDimensionTable();
    // A part with blank SQL text has no table of its own and is added without a lookup data set.
    TDataSet *Lookup = Part->GetSQLText().trimmed().isEmpty() ? nullptr : Part->DataSet();
    Cube->AddCompositeLookupField(Key, Part->FieldName(), Lookup,
                                  Part->ID_Field(), Part->Name_Field());
  }
}

} // namespace

void BuildCubeFromSQB(TSQB *Statement, TVorantis *Cube, TVorantisGrid *Grid) {
  if (!Statement)
    return;
  // The cube is switched off before its data set and map are replaced, and nothing here switches
  // it on again; that is left to the caller.
  Cube->SetActive(false);
  Cube->SetDataSet(Statement->DataSet());
  // The statement's rows are the cube's: a client data set hands them to the
  // cube as they come instead of holding a second copy, and fetches them again
  // should anything else read them (drill-through and editing read the cube's).
  if (auto *Rows = dynamic_cast<TClientDataSet *>(Statement->DataSet()))
    Rows->SetHandsFillToSink(true);
  // Clearing first keeps map items of an earlier statement from surviving into this one.
  Cube->DimensionMap()->Clear();
  Cube->SyncDimensionMap();
  Grid->SetVorantis(Cube);
  TViewDimCollection *Items = Statement->ViewDimCollection();
  for (int I = 0; I < Items->Count(); ++I) {
    TViewDimItem *Item = Items->Items(I);
    const TDimGroup Group = ViewDimGroup(Item);
    // Summaries leave the loop early because they need no dimension table opened.
    if (Item->IsSummary()) {
      AddSummary(Cube, Item, Group);
      continue;
    }
    Item->OpenDimensionTable();
    if (Item->Composite()->Count() == 0)
      AddPlainDimension(Cube, Item, Group);
    else
      AddCompositeDimension(Cube, Item, Group);
  }
  Cube->NotifyStructureChanged();
  SetCubeGridFunctionNames(Grid);
}

void SetCubeGridFunctionNames(TVorantisGrid *Grid) {
  // Counts through the enumerators, both ends included, so the standard functions must stay
  // consecutive.
  for (int F = stSum; F <= stMedian; ++F)
    SetCubeGridFunctionName(F, QString::fromUtf16(SummaryTypeKeyedCaption(TFunction(F)).Text), Grid);
}

void SetCubeGridFunctionName(int Function, const QString &Name, TVorantisGrid *Grid) {
  if (Function < 0 || Function > stCustom5)
    return;
  TFunctionDef *Def = Grid->FunctionDefs()->FindByFunction(TFunction(Function));
  if (!Def)
    return;
  Def->SetDisplayName(Name);
  TSubFunctionDefs *Variants = Grid->SubFunctionDefs();
  for (int I = 0; I < Variants->Count(); ++I) {
    TSubFunctionDef *Variant = Variants->Items(I);
    // Only the low seven bits select the caption, so the values 0x03 and 0x83 get the same one.
    // Values above the last standard variant keep their names.
    const int Value = int(Variant->SubFunction()) & 0x7F;
    if (Value <= sstCumulativeSumByCol)
      Variant->SetDisplayName(QString::fromUtf16(SecondarySummaryTypeKeyedCaption(TSubFunction(Value)).Text));
  }
}
