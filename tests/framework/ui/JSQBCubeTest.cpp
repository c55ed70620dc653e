// The statement-to-cube builder: the placement rule, a table of view items
// and the map items they become (group, sort, attributes, composite fields,
// summaries on the page), the edge cases (no statement, no data set, a
// summary of a missing field), a cube built so activating over rows, and the
// display names of the grid's functions and variants.

#include "ErrorOf.h"
#include "UiTestSupport.h"

#include "cube/engine/xhConsts.h"
#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhDimMap.h"
#include "cube/engine/xhFunctionDefs.h"
#include "cube/engine/xhVorantis.h"
#include "cube/grid/xhVorantisGrid.h"
#include "framework/data/JSQB.h"
#include "framework/ui/JSQBCube.h"

#include <gtest/gtest.h>
#include <memory>

using namespace XhEnums;

namespace {

// Describes view items on a statement, builds a cube from it and reads the cube's dimension map
// back. AddView fills the statement's collection, the Orders struct holds the statement with its
// open, empty data set, cube and grid, and MapItem finds a result by name. The view items have to
// be there before the build; rows may follow, as long as they come before the cube is activated.
// The last test works on a grid alone and checks the names given to its functions and variants.
TViewDimItem *AddView(TViewDimCollection *Items, const char *Field, const char *Name, TViewDimPane Pane,
                      bool Include) {
  TViewDimItem *Item = Items->Add();
  Item->SetFieldName(QString::fromLatin1(Field));
  Item->SetDisplayName(QString::fromUtf8(Name));
  Item->SetViewDimPane(Pane);
  Item->SetInclude(Include);
  return Item;
}

// A fact table of order lines with no rows, and a statement attached to it.
struct Orders {
  Orders() {
    // Owned by the Owner member, so nothing here deletes it.
    Fact = new TxhMemoDataSet(&Owner);
    const struct {
      const char *Name;
      TFieldType Type;
    } Fields[] = {{"region", ftInteger}, {"rok", ftInteger},  {"klient", ftString}, {"produkt", ftInteger},
                  {"kategoria", ftString}, {"kwota", ftFloat}, {"ilosc", ftInteger}, {"uwagi", ftString}};
    // Only strings need a size, 40 characters here; the other types pass 0.
    for (const auto &F : Fields)
      Fact->FieldDefs().Add(QString::fromLatin1(F.Name), F.Type, F.Type == ftString ? 40 : 0);
    Fact->SetIncCapacity(64);
    // Opened without rows, so that the fields exist when the cube is built and FieldCount can be
    // compared.
    Fact->Open();
    Statement.AttachDataSet(Fact);
  }
  // Declared first and so destroyed last: the grid, the cube and the statement go while the data
  // set they refer to still exists.
  TComponent Owner;
  TxhMemoDataSet *Fact;
  TSQB Statement;
  TVorantis Cube;
  std::unique_ptr<TVorantisGrid> Grid = std::make_unique<TVorantisGrid>();
};

class SQBCube : public UiFixture {};

// Returns the first match, or nullptr. The item belongs to the cube's map, so the pointer must not
// be used after another build, which clears the map.
TDimSum *MapItem(TVorantis &Cube, const QString &Name) {
  for (int I = 0; I < Cube.DimensionMap()->Count(); ++I) {
    TDimSum *Item = Cube.DimensionMap()->Items(I);
    // The field name counts only where the display name is empty, as for a result field that no
    // view item describes.
    if (Item->DisplayName() == Name || (Item->DisplayName().isEmpty() && Item->BaseFieldName() == Name))
      return Item;
  }
  return nullptr;
}

TEST_F(SQBCube, ViewDimGroupPlacesByIncludeThenPane) {
  // Include is decided first: without it each pane ends in dgPage. With it, rows and columns keep
  // their place and a summary belongs to no group.
  struct Case {
    bool Include;
    TViewDimPane Pane;
    TDimGroup Group;
  } Cases[] = {{true, dvpRow, dgRow},    {true, dvpCol, dgCol},    {true, dvpSum, dgNone},
               {false, dvpRow, dgPage},  {false, dvpCol, dgPage},  {false, dvpSum, dgPage}};
  TViewDimCollection Items;
  for (const Case &C : Cases) {
    // One number for each row: a pane of value p gives 2p when left out and 2p + 1 when included.
    SCOPED_TRACE(int(C.Pane) * 2 + C.Include);
    TViewDimItem *Item = AddView(&Items, "f", "F", C.Pane, C.Include);
    EXPECT_EQ(ViewDimGroup(Item), C.Group);
  }
}

TEST_F(SQBCube, ViewItemsBecomeMapItems) {
  Orders O;
  TViewDimCollection *Items = O.Statement.ViewDimCollection();
  AddView(Items, "region", "Region", dvpRow, true)->SetAttributeFields(QStringLiteral("kod; opis"));
  AddView(Items, "rok", "Rok", dvpCol, true);
  AddView(Items, "klient", "Klient", dvpRow, false);
  AddView(Items, "kwota", "Kwota zł", dvpSum, true)->SetDisplayFormat(QStringLiteral("0.00"));
  AddView(Items, "ilosc", "Ilość", dvpSum, false);
  // Orders has no field "brak", so this summary has nothing to add up.
  AddView(Items, "brak", "Brak", dvpSum, true);
  // A composite has no field name of its own; its parts are joined in the order added, here to
  // "produkt; kategoria".
  TViewDimItem *Composite = AddView(Items, "", "Produkt i kategoria", dvpCol, true);
  Composite->Composite()->Add()->SetFieldName(QStringLiteral("produkt"));
  Composite->Composite()->Add()->SetFieldName(QStringLiteral("kategoria"));

  BuildCubeFromSQB(&O.Statement, &O.Cube, O.Grid.get());
  // Building only prepares the cube; activating it is left to the caller.
  EXPECT_FALSE(O.Cube.Active());
  EXPECT_EQ(O.Cube.DataSet(), O.Fact);
  EXPECT_EQ(O.Grid->Vorantis(), &O.Cube);

  struct Expected {
    const char *Name;
    TDimSumType Kind;
    TDimGroup Group;
    // Left empty for summaries, where it is not compared.
    TDimSortType Sort;
    const char *Attributes;
    const char *Composed;
  } Rows[] = {
      {"Region", dsDimension, dgRow, dsNameAsc, "kod; opis", ""},
      {"Rok", dsDimension, dgCol, dsNameAsc, "", ""},
      {"Klient", dsDimension, dgPage, dsNameAsc, "", ""},
      {"Kwota zł", dsSummary, dgNone, {}, "", ""},
      {"Ilość", dsSummary, dgPage, {}, "", ""},
      {"Produkt i kategoria", dsDimension, dgCol, dsNameAsc, "", "produkt; kategoria"},
  };
  for (const Expected &E : Rows) {
    SCOPED_TRACE(E.Name);
    TDimSum *Item = MapItem(O.Cube, QString::fromUtf8(E.Name));
    // Ends the test when the item is missing, as the checks below use the pointer.
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(Item->DimSumType(), E.Kind);
    EXPECT_EQ(Item->DimGroup(), E.Group);
    if (E.Kind == dsDimension) { // a summary keeps the sort the cube gave it
      EXPECT_EQ(Item->SortType(), E.Sort);
    }
    EXPECT_EQ(Item->Attributes(), QString::fromLatin1(E.Attributes));
    // A row with composed fields is expected to be a composite, one with an empty text is not.
    EXPECT_EQ(Item->Composite(), *E.Composed != 0);
    EXPECT_EQ(Item->ComposedFields(), QString::fromLatin1(E.Composed));
  }
  // One item per result field plus the composite; the summary of a missing field is skipped.
  EXPECT_EQ(O.Cube.DimensionMap()->Count(), O.Fact->FieldCount() + 1);
  // The eight fields and the composite already account for the nine items, and the name must not
  // turn up on any of them.
  EXPECT_EQ(MapItem(O.Cube, u"Brak"_qs), nullptr);
  // No view item names this field, yet the map has an item for it: without a display name, found
  // by its field name, and of unknown kind.
  ASSERT_NE(MapItem(O.Cube, u"uwagi"_qs), nullptr);
  EXPECT_EQ(MapItem(O.Cube, u"uwagi"_qs)->DimSumType(), dsUnknown);

  // Built again, the map is the same: it is cleared first.
  const int Count = O.Cube.DimensionMap()->Count();
  BuildCubeFromSQB(&O.Statement, &O.Cube, O.Grid.get());
  EXPECT_EQ(O.Cube.DimensionMap()->Count(), Count);
}

TEST_F(SQBCube, BuiltCubeActivatesOverTheRows) {
  Orders O;
  AddView(O.Statement.ViewDimCollection(), "rok", "Rok", dvpRow, true);
  AddView(O.Statement.ViewDimCollection(), "klient", "Klient", dvpCol, true);
  AddView(O.Statement.ViewDimCollection(), "kwota", "Kwota", dvpSum, true);
  BuildCubeFromSQB(&O.Statement, &O.Cube, O.Grid.get());
  // The values follow the field order of Orders: region, rok, klient, produkt, kategoria, kwota,
  // ilosc, uwagi. The last one is left null.
  O.Fact->AppendRecord({Variant(1), Variant(2024), Variant(u"A"_qs), Variant(1), Variant(u"k"_qs), Variant(10.5),
                        Variant(1), Variant()});
  O.Fact->AppendRecord({Variant(1), Variant(2025), Variant(u"B"_qs), Variant(1), Variant(u"k"_qs), Variant(4.5),
                        Variant(2), Variant()});
  // The rows were added after the build, so the cube has to read the data set now and not from an
  // earlier state.
  O.Cube.SetActive(true);
  EXPECT_TRUE(O.Cube.Active());
  // The grid was never activated by itself; it follows the cube it was joined to.
  EXPECT_TRUE(O.Grid->IsActive());
}

TEST_F(SQBCube, EdgeCases) {
  Orders O;
  AddView(O.Statement.ViewDimCollection(), "rok", "Rok", dvpRow, true);
  // No statement: nothing at all.
  O.Cube.DimensionMap()->Add()->SetDisplayName(u"zostaje"_qs);
  // The one item put in beforehand would be lost if the map were cleared before the statement is
  // checked.
  BuildCubeFromSQB(nullptr, &O.Cube, O.Grid.get());
  EXPECT_EQ(O.Cube.DimensionMap()->Count(), 1);
  EXPECT_EQ(O.Grid->Vorantis(), nullptr);
  // A statement attached to no data set: the cube's own error passes.
  TSQB Detached;
  // ErrorOf gives "<no error>" when nothing is raised. The test asks only for some error, as the
  // wording is the cube's.
  EXPECT_NE(ErrorOf([&] { BuildCubeFromSQB(&Detached, &O.Cube, O.Grid.get()); }), u"<no error>"_qs);
}

TEST_F(SQBCube, FunctionAndVariantNames) {
  TVorantisGrid Grid;
  TFunctionDefs *Functions = Grid.FunctionDefs();
  TSubFunctionDefs *Variants = Grid.SubFunctionDefs();
  // The function items have to exist before they can be renamed.
  Functions->EnsureItems();
  // Placeholder names, so that the names checked later can only come from the calls under test.
  for (int I = 0; I < Functions->Count(); ++I)
    Functions->Items(I)->SetDisplayName(u"x"_qs);
  // One variant more than the standard ones, standing for a custom variant that must keep its
  // name.
  while (Variants->Count() < TSubFunctionDefs::StandardCount + 1)
    Variants->Add();
  for (int I = 0; I < Variants->Count(); ++I)
    Variants->Items(I)->SetDisplayName(u"y"_qs);

  // A function the grid has no item for changes nothing.
  SetCubeGridFunctionName(stCustom5, u"z"_qs, &Grid);
  EXPECT_EQ(Variants->Items(0)->DisplayName(), u"y"_qs);

  SetCubeGridFunctionNames(&Grid);
  const char *const FunctionNames[] = {"Sum",      "Count",    "Average", "Min",      "Max",   "Variance",
                                       "Standard deviation", "Average deviation", "Skewness", "Kurtosis", "Median"};
  // FunctionNames is indexed by the enum value, so its order must be that of TFunction from stSum
  // to stMedian.
  for (int F = stSum; F <= stMedian; ++F) {
    SCOPED_TRACE(F);
    EXPECT_EQ(Functions->FindByFunction(TFunction(F))->DisplayName(), QString::fromLatin1(FunctionNames[F]));
  }
  const char *const VariantNames[] = {"Agg. value",        "Row rank",          "Col rank",
                                      "% ROW",             "% COL",             "Prev. row compare",
                                      "Prev. col compare", "Row cumul. Sum",    "Col cumul. Sum"};
  // Variants are matched by position, so the nine names must follow the grid's standard order and
  // be no fewer than StandardCount.
  for (int V = 0; V < TSubFunctionDefs::StandardCount; ++V) {
    SCOPED_TRACE(V);
    EXPECT_EQ(Variants->Items(V)->DisplayName(), QString::fromLatin1(VariantNames[V]));
  }
  EXPECT_EQ(Variants->Items(TSubFunctionDefs::StandardCount)->DisplayName(), u"y"_qs) << "custom variants keep theirs";

  // A single name can still be changed after the whole set was given.
  SetCubeGridFunctionName(stCount, u"Liczba"_qs, &Grid);
  EXPECT_EQ(Functions->FindByFunction(stCount)->DisplayName(), u"Liczba"_qs);
}

} // namespace
