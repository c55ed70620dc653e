// The published settings of a table report.

#include "framework/core/JObjectText.h"
#include "framework/ui/JDBFReport.h"

// The getters and setters below keep no values of their own. They read and write ColumnList or
// Page directly, so without the one it needs a getter answers a default and a setter does nothing.
TSavedRepParams::TSavedRepParams(TComponent *AOwner) : TStoredComponent(AOwner) {
  setObjectName(QStringLiteral("SavedRepParams"));
  SetDescryption(QStringLiteral("SavedRepParams"));
  SetStored_Type(144);
  CustomTextMode = true;
}

QString TSavedRepParams::GetCustomText() { return ComponentToObjectText(this, true); }

// A blank text is skipped, so the settings in force stay as they are instead of being cleared.
void TSavedRepParams::SetCustomText(const QString &Text) {
  if (!Text.trimmed().isEmpty())
    ObjectTextToComponent(this, FixObjectHeader(Text, this));
}

// Settings of the column list (defaults when there is none).
#define KELMO_LIST_PARAM(Type, Name)                                                                               \
  Type TSavedRepParams::Get##Name() const { return ColumnList ? ColumnList->Name : Type{}; }                       \
  void TSavedRepParams::Set##Name(Type Value) {                                                                    \
    if (ColumnList)                                                                                                \
      ColumnList->Name = Value;                                                                                    \
  }
// The macro pastes Name into the accessors and into the list access alike, so a setting listed
// here needs a ColumnList member of exactly that name and type. Without a list, Type{} gives an
// empty string or False.
KELMO_LIST_PARAM(QString, Title)
KELMO_LIST_PARAM(bool, WordWrapTitle)
KELMO_LIST_PARAM(bool, ShowLP)
KELMO_LIST_PARAM(bool, LocalLP)
KELMO_LIST_PARAM(bool, SumAgg_Active)
KELMO_LIST_PARAM(bool, SumFolio_Active)
KELMO_LIST_PARAM(bool, Group_Active)
KELMO_LIST_PARAM(QString, Group_Expr)
KELMO_LIST_PARAM(bool, FitLastColumn)
KELMO_LIST_PARAM(bool, PrintDateStamp)
KELMO_LIST_PARAM(bool, PrintPageNo)
KELMO_LIST_PARAM(bool, PrintNumericFieldAsSummary)
#undef KELMO_LIST_PARAM

// The grouping options read true only while grouping is on.
#define KELMO_GROUP_PARAM(Name)                                                                                    \
  bool TSavedRepParams::Get##Name() const { return ColumnList && ColumnList->Group_Active && ColumnList->Name; }  \
  void TSavedRepParams::Set##Name(bool Value) {                                                                    \
    if (ColumnList)                                                                                                \
      ColumnList->Name = Value;                                                                                    \
  }
KELMO_GROUP_PARAM(Group_ShowFooter)
KELMO_GROUP_PARAM(Group_BreakPage)
KELMO_GROUP_PARAM(Group_ShowFieldInHeader)
KELMO_GROUP_PARAM(Group_ShowFieldLabelInHeader)
#undef KELMO_GROUP_PARAM

int TSavedRepParams::GetWordWrapMemoType() const { return ColumnList ? int(ColumnList->WordWrapMemoType) : 0; }
void TSavedRepParams::SetWordWrapMemoType(int Value) {
  // The value arrives as a plain int, so it is checked before the cast: -1 or anything above
  // wwmtRow leaves the present wrapping alone. A wrap type added after wwmtRow would be refused
  // until this limit moves too.
  if (ColumnList && Value >= 0 && Value <= int(TWordWrapMemoType::wwmtRow))
    ColumnList->WordWrapMemoType = TWordWrapMemoType(Value);
}

// Written out by hand because the list offers the group field through a method pair, not as a
// plain member that the macro could assign.
QString TSavedRepParams::GetGroup_Field() const { return ColumnList ? ColumnList->Group_Field() : QString(); }
void TSavedRepParams::SetGroup_Field(QString Value) {
  if (ColumnList)
    ColumnList->SetGroup_Field(Value);
}

// Settings of the page; a value out of range (a damaged stored text) is ignored.
#define KELMO_PAGE_PARAM(Type, Name, Min, Max)                                                                     \
  Type TSavedRepParams::Get##Name() const { return Page ? Page->Name : TReportPage().Name; }                      \
  void TSavedRepParams::Set##Name(Type Value) {                                                                    \
    if (Page && Value >= Min && Value <= Max)                                                                      \
      Page->Name = Value;                                                                                          \
  }
// Both limits are inclusive: a PaperWidth of 1 or 5000 is taken, while 0.5 or 5001 leaves the old
// width. Margins may be 0, paper sizes may not. Without a page the getter reads a freshly made
// TReportPage, so the defaults are kept in that type alone.
KELMO_PAGE_PARAM(TPrinterOrientation, Orientation, poPortrait, poLandscape)
KELMO_PAGE_PARAM(double, PaperWidth, 1, 5000)
KELMO_PAGE_PARAM(double, PaperHeight, 1, 5000)
KELMO_PAGE_PARAM(int, PaperSize, 1, 0x7FFF)
KELMO_PAGE_PARAM(double, LeftMargin, 0, 5000)
KELMO_PAGE_PARAM(double, RightMargin, 0, 5000)
KELMO_PAGE_PARAM(double, TopMargin, 0, 5000)
KELMO_PAGE_PARAM(double, BottomMargin, 0, 5000)
#undef KELMO_PAGE_PARAM
