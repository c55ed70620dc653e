// Entered values and the SQL holder helpers.

#include "framework/data/JEditVariants.h"
#include "framework/data/JSqlHolder.h"

#include "platform/classes/PublishedProperty.h"

namespace {

// Every value is read before anything is set, so the first checks pin what a new item starts with.
// The loop then shows that a property still at its starting value is left out of what is stored.
TEST(TEditVariants, NewItemsAndStarNames) {
  TEditVariants V;
  TEditVarItem *Item = V.Add();
  EXPECT_EQ(Item->VarEditItemType(), eitValue);
  EXPECT_EQ(Item->EditDataType(), edtSimpleEdit);
  EXPECT_TRUE(Item->Visible());
  EXPECT_EQ(Item->Position(), 0);
  EXPECT_EQ(Item->VarPageType(), eipPageInspector);
  for (const char *P : {"VarEditItemType", "EditDataType", "Visible", "Position", "VarPageType", "VarId"})
    EXPECT_FALSE(IsStoredProperty(Item, P)) << P;
  // VarId reads as the label and is stored only when it differs.
  Item->SetVarLabel(u"Kwota"_qs);
  EXPECT_EQ(Item->VarId(), u"Kwota"_qs);
  EXPECT_FALSE(IsStoredProperty(Item, "VarId"));
  // The comparison is by content, not by whether the setter ran: an id equal to the label still
  // counts as unset.
  Item->SetVarId(u"Kwota"_qs);
  EXPECT_FALSE(IsStoredProperty(Item, "VarId"));
  Item->SetVarId(u"amount"_qs);
  EXPECT_TRUE(IsStoredProperty(Item, "VarId"));

  // Both names are empty, so both become "*", and the page that the section needs is created with
  // it. That makes the count 3 below: the value item, the page and the section.
  TEditVarItem *Section = V.AddSection(QString(), QString());
  EXPECT_EQ(Section->VarEditItemType(), eitSection);
  EXPECT_EQ(Section->SectionName(), u"*"_qs);
  EXPECT_EQ(Section->PageName(), u"*"_qs);
  ASSERT_NE(Section->PageItem(), nullptr);
  EXPECT_EQ(Section->PageItem()->VarEditItemType(), eitPage);
  EXPECT_EQ(V.FindPage(u"*"_qs), Section->PageItem());
  EXPECT_EQ(V.GetOrAddSection(nullptr, u"*"_qs), Section); // found again, on any page
  EXPECT_EQ(V.Count(), 3);
}

TEST(TEditVariants, LookupsFindTheLaterOfTwo) {
  TEditVariants V;
  TEditVarItem *First = V.Add();
  First->SetVarEditItemType(eitPage);
  First->SetPageName(u"Dane"_qs);
  TEditVarItem *Second = V.Add();
  Second->SetVarEditItemType(eitPage);
  Second->SetPageName(u"Dane"_qs);
  // Both pages match, at indexes 0 and 1, and the answer is 1. GetOrAddPage follows the same rule,
  // so it returns Second and adds nothing.
  EXPECT_EQ(V.IndexOfPage(u"Dane"_qs), 1);
  EXPECT_EQ(V.IndexOfPage(u"dane"_qs), -1); // with case
  EXPECT_EQ(V.GetOrAddPage(u"Dane"_qs), Second);
  EXPECT_EQ(V.FindPage(u"Inne"_qs), nullptr);
  EXPECT_EQ(V.IndexOfSection(u"Dane"_qs), -1);
}

TEST(TEditVariants, ValueItemsAndCopies) {
  TEditVariants V;
  // The last argument steers the field type: for the same value 5, a 0 here gives ftInteger and
  // -256 on the next item gives ftMemo.
  TEditVarItem *A = V.AddValueItem(5, u"Ile"_qs, QString(), QString(), 0);
  TEditVarItem *B = V.AddValueItem(5, u"Ile znowu"_qs, QString(), QString(), -256);
  ASSERT_NE(A, nullptr);
  ASSERT_NE(B, nullptr); // duplicates allowed
  // A Null value adds no item, so callers must be ready for a null pointer.
  EXPECT_EQ(V.AddValueItem(Null(), u"x"_qs, QString(), QString(), 0), nullptr);
  EXPECT_EQ(A->SectionName(), u"*"_qs);
  EXPECT_EQ(A->PageName(), u"*"_qs);
  ASSERT_NE(A->SectionItem(), nullptr);
  EXPECT_EQ(A->SectionItem()->VarEditItemType(), eitSection);
  EXPECT_EQ(TEditVariants::GetVarItemFieldType(A), ftInteger);
  EXPECT_EQ(TEditVariants::GetVarItemFieldType(B), ftMemo);
  // The value stays 5 throughout; the type set here decides the result, not the value.
  B->SetVarType(-7);
  EXPECT_EQ(TEditVariants::GetVarItemFieldType(B), ftString);
  B->SetVarType(int(varDate));
  EXPECT_EQ(TEditVariants::GetVarItemFieldType(B), ftDateTime);

  V.AddSection(u"Druga"_qs, u"S2"_qs);
  TEditVariants Copy;
  // An empty page name selects the page "*". The section alone is copied, without its page item or
  // the two value items, so the count is 1.
  Copy.CopySections(V, QString());
  ASSERT_EQ(Copy.Count(), 1);
  EXPECT_EQ(Copy.GetItem(0)->SectionName(), u"*"_qs);
  EXPECT_EQ(Copy.GetItem(0)->VarEditItemType(), eitSection);
  // The copy replaces what was there: the count stays 1 and "S2" has taken the place of "*".
  Copy.CopySections(V, u"Druga"_qs);
  ASSERT_EQ(Copy.Count(), 1);
  EXPECT_EQ(Copy.GetItem(0)->SectionName(), u"S2"_qs);
  EXPECT_EQ(Copy.GetItem(0)->PageName(), u"Druga"_qs);

  // These three differ from a new item's values, so C can show them only if Assign really copied
  // them.
  A->SetPosition(3);
  A->SetVisible(false);
  A->SetEditDataType(edtCombo);
  TEditVarItem *C = V.Add();
  C->Assign(A);
  EXPECT_EQ(C->Value(), Variant(5));
  EXPECT_EQ(C->VarLabel(), u"Ile"_qs);
  EXPECT_EQ(C->Position(), 3);
  EXPECT_FALSE(C->Visible());
  EXPECT_EQ(C->EditDataType(), edtCombo);
  EXPECT_EQ(C->SectionName(), u"*"_qs);
}

TEST(SQLDocument, FileExtensionsWithoutRegardToCase) {
  EXPECT_TRUE(SQLDocumentFileMatches(u"/a/b/Raport.SQB"_qs, u".SQB"_qs));
  EXPECT_TRUE(SQLDocumentFileMatches(u"raport.sQb"_qs, u".SQB"_qs));
  EXPECT_TRUE(SQLDocumentFileMatches(u"x.y.sqb"_qs, u".sqb"_qs));
  EXPECT_FALSE(SQLDocumentFileMatches(u"raport.SQD"_qs, u".SQB"_qs));
  EXPECT_FALSE(SQLDocumentFileMatches(u"raport"_qs, u".SQB"_qs));
  // The extension has to end the name; finding it inside a longer one is not enough.
  EXPECT_FALSE(SQLDocumentFileMatches(u"raport.sqbx"_qs, u".SQB"_qs));
  // Just 1 and 2 select a text of their own. Other numbers tried here, -1 and 3 included, fall
  // back to the main text.
  EXPECT_EQ(SQLTextKindOf(0), sqkMain);
  EXPECT_EQ(SQLTextKindOf(3), sqkMain);
  EXPECT_EQ(SQLTextKindOf(-1), sqkMain);
  EXPECT_EQ(SQLTextKindOf(1), sqkInit);
  EXPECT_EQ(SQLTextKindOf(2), sqkFinal);
}

} // namespace
