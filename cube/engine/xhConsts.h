#pragma once
// Shared vocabulary of the cube library: keyed texts and the enumerations that
// describe dimensions, summaries, aggregate functions and display variants, the
// captions of the main enumerations, a few list and hash helpers, and the base
// of every event-argument object.

#include "platform/rtl/FieldType.h"

#include <QObject>
#include <QString>
#include <cstdint>

// Every user-visible text of the cube library is fetched by key; the built-in
// English Text is the fallback when no translation is installed.
QString GetLocalizedText(const QString &Key, const QString &Text);

class TWideStringArray;

// A host's translations of the keyed texts: Keys sorted case-insensitively,
// Texts parallel to them. Nil (the default) means the built-in English texts;
// the library never installs one itself.
struct TTranslationTable {
  TWideStringArray *Keys = nullptr;
  TWideStringArray *Texts = nullptr;
};
extern TTranslationTable *TranslationTable;

// A text key with its built-in English text. A null key stands for "no text".
struct TKeyedText {
  const char16_t *Key = nullptr;
  const char16_t *Text = nullptr;

  // The text through GetLocalizedText; empty for a null key.
  QString Localized() const;
};

// The enumerations live in their own namespace only so that Qt's meta-object
// system knows their value names (published properties store and show them);
// the using-directive below makes the values usable unqualified. Each value
// fits one byte, as files store it.
namespace XhEnums {
Q_NAMESPACE

// Aggregate function of a summary.
enum TFunction : uint8_t {
  stSum, stCount, stAverage, stMin, stMax, stVariance, stStdDev, stMeanAbsDev,
  stSkewness, stKurtosis, stMedian, stCustom1, stCustom2, stCustom3, stCustom4, stCustom5,
};
Q_ENUM_NS(TFunction)

// Display variant applied to an aggregate.
enum TSubFunction : uint8_t {
  sstValue, sstRankByRow, sstRankByCol, sstPercentByRow, sstPercentByCol,
  sstCompareWithPrevByRow, sstCompareWithPrevByCol, sstCumulativeSumByRow, sstCumulativeSumByCol,
  sstCustom1, sstCustom2, sstCustom3, sstCustom4, sstCustom5,
};
Q_ENUM_NS(TSubFunction)

// Where a dimension's total is shown: before its members, after them, not at all.
enum TTotalAppearance : uint8_t { taFirst, taLast, taInvisible };
Q_ENUM_NS(TTotalAppearance)

// Member order of a dimension.
enum TDimSortType : uint8_t { dsDatabase, dsNameAsc, dsNameDesc, dsCustom };
Q_ENUM_NS(TDimSortType)

// Area a dimension is placed in: rows, columns, page (filter) area, or none.
enum TDimGroup : uint8_t { dgRow, dgCol, dgPage, dgNone };
Q_ENUM_NS(TDimGroup)

// Kind of an item of the dimension map.
enum TDimSumType : uint8_t { dsUnknown, dsDimension, dsSummary };
Q_ENUM_NS(TDimSumType)

// Source of a dimension's member list.
enum TAvailableMembers : uint8_t { byFactTable, byDimension, byDBField };
Q_ENUM_NS(TAvailableMembers)

// Binning of a range-based dimension.
enum TTransformMethod : uint8_t { tmEqualDensity, tmEqualRange };
Q_ENUM_NS(TTransformMethod)

// Drawing style of the grid.
enum TxhVisualStyle : uint8_t { vsNormal, vsXP };
Q_ENUM_NS(TxhVisualStyle)

// Colour scale of value colouring.
enum TxhcColorSchema : uint8_t { xhcHighestIsHot, xhcHighestIsCold };
Q_ENUM_NS(TxhcColorSchema)

// Kind of a node above the data columns: summary, function or display variant.
enum TSubLevelNodeType : uint8_t { ltSummary, ltFunction, ltSubFunction };
Q_ENUM_NS(TSubLevelNodeType)
} // namespace XhEnums

using namespace XhEnums;

// Storage classes of cube values. They are the field-type ordinals of the
// classes the cube keeps, and saved files store them as such.
constexpr uint8_t cubeInteger = ftInteger;       // 3
constexpr uint8_t cubeBoolean = ftBoolean;       // 5
constexpr uint8_t cubeFloat = ftFloat;           // 6
constexpr uint8_t cubeCurrency = ftCurrency;     // 7
constexpr uint8_t cubeDateTime = ftDateTime;     // 11
constexpr uint8_t cubeWideString = ftWideString; // 24

// Captions of the main enumerations. Values past the last named function or
// sub-function are custom ones; other enumerations give no text outside their range.
TKeyedText SummaryTypeKeyedCaption(TFunction F);
TKeyedText SecondarySummaryTypeKeyedCaption(TSubFunction F);
TKeyedText TotalAppearanceKeyedCaption(TTotalAppearance T);
TKeyedText SortTypeKeyedCaption(TDimSortType T);
QString SummaryTypeCaption(TFunction F);
QString SecondarySummaryTypeCaption(TSubFunction F);
QString TotalAppearanceCaption(TTotalAppearance T);
QString SortTypeCaption(TDimSortType T);

// Captions the dialogs and the grid show for the other enumerations.
namespace CubeTexts {
inline constexpr TKeyedText xhEqualDensityMethod{u"xhEqualDensityMethod",
                                                 u"\"Equal density of distribution\" method"};
inline constexpr TKeyedText xhEqualRangeMethod{u"xhEqualRangeMethod", u"\"Equal range of distribution\" method"};
inline constexpr TKeyedText xhRowDimensionsNode{u"xhRowDimensionsNode", u"Row dimensions"};
inline constexpr TKeyedText xhColDimensionsNode{u"xhColDimensionsNode", u"Column dimensions"};
inline constexpr TKeyedText xhPageDimensionsNode{u"xhPageDimensionsNode", u"Page dimensions"};
// The function caption of a calculated summary.
inline constexpr TKeyedText xhstCalculated{u"xhstCalculated", u"Calculated"};
// Errors of the cell grid.
inline constexpr TKeyedText xhGridIndexOutOfRange{u"xhGridIndexOutOfRange", u"Grid index out of range"};
inline constexpr TKeyedText xhGridFixedColTooBig{u"xhGridFixedColTooBig",
                                                 u"Fixed column count must be less than column count"};
inline constexpr TKeyedText xhGridFixedRowTooBig{u"xhGridFixedRowTooBig",
                                                 u"Fixed row count must be less than row count"};
inline constexpr TKeyedText xhGridTooManyDeleted{u"xhGridTooManyDeleted", u"Too many rows or columns deleted"};
inline constexpr TKeyedText xhGridTooLarge{u"xhGridTooLarge", u"Grid too large for operation"};
// The pivot grid's context menus and its control.
inline constexpr TKeyedText xhExpandAllNodes{u"xhExpandAllNodes", u"Expand all nodes"};
inline constexpr TKeyedText xhCollapseAllNodes{u"xhCollapseAllNodes", u"Collapse all nodes"};
inline constexpr TKeyedText xhShowAllMembers{u"xhShowAllMembers", u"Show all members"};
inline constexpr TKeyedText xhCollapseDimValue{u"xhCollapseDimValue", u"Collapse node"};
inline constexpr TKeyedText xhExpandDimValue{u"xhExpandDimValue", u"Expand node"};
inline constexpr TKeyedText xhExpandHierValue{u"xhExpandHierValue", u"Show child nodes"};
inline constexpr TKeyedText xhGroupTo{u"xhGroupTo", u"Move to group"};
inline constexpr TKeyedText xhGroupMembersBelow{u"xhGroupMembersBelow", u"Group all members below"};
inline constexpr TKeyedText xhHideMembersBelow{u"xhHideMembersBelow", u"Hide all dimension members below"};
inline constexpr TKeyedText xhHideMembersExceptThis{u"xhHideMembersExceptThis",
                                                    u"Hide all dimension members excepting this"};
inline constexpr TKeyedText xhHideThisMember{u"xhHideThisMember", u"Hide this dimension member"};
inline constexpr TKeyedText xhSavePivotStateDialogCaption{u"xhSavePivotStateDialogCaption", u"Save pivot state"};
inline constexpr TKeyedText xhSavePivotStateDialogPrompt{u"xhSavePivotStateDialogPrompt",
                                                         u"Save current pivot state as"};
inline constexpr TKeyedText xhecBlankPivotStateName{u"xhecBlankPivotStateName",
                                                    u"A pivot state needs a name that is not blank"};
inline constexpr TKeyedText xhPivotControlButtonHintDown{u"xhPivotControlButtonHintDown", u"Hide pivot panels"};
inline constexpr TKeyedText xhPivotControlButtonHintUp{u"xhPivotControlButtonHintUp", u"Show pivot panels"};

// The view model and its aggregation.
inline constexpr TKeyedText xhecTooMuchDimensions{
    u"xhecTooMuchDimensions", u"Too much dimensions. There cannot be more than 32 active dimensions in the grid."};
inline constexpr TKeyedText xhecTooLargeActiveCapacity{
    u"xhecTooLargeActiveCapacity",
    u"Too large cube active capacity. Decrease the number of active dimensions or dimension capacity."};
inline constexpr TKeyedText xhInternalCalcError{u"xhInternalCalcError", u"Internal calculating error"};
inline constexpr TKeyedText xhDefaultGroupCaption{u"xhDefaultGroupCaption", u"Others"};
inline constexpr TKeyedText xhLayoutMembersNotToldApart{
    u"xhLayoutMembersNotToldApart",
    u"The layout names these members by a name hash that other members share, and the members of that hash are "
    u"not the ones it was saved with, so it cannot tell which is which. Their visibility and opened nodes were "
    u"left as they are:\r\n%s"};
// The header trees.
inline constexpr TKeyedText xhTotalCaption{u"xhTotalCaption", u"Total"};
inline constexpr TKeyedText xhUndefinedAttribute{u"xhUndefinedAttribute", u"Unknown"};
inline constexpr TKeyedText xhWrongColumnValue{u"xhWrongColumnValue", u"Wrong column value"};
} // namespace CubeTexts

// The cube type code (cubeInteger ... cubeWideString) that stores a field of this type.
uint8_t FieldTypeToCubeType(TFieldType FieldType);

// ELF hash over the low byte of each code unit; never negative. Saved files keep
// it, so it must not change.
int32_t WideStringHash(const QString &S);
// The same hash continued over S from the hash of a text before it (0 for none):
// WideStringHashFrom(WideStringHash(A), B) == WideStringHash(A + B).
int32_t WideStringHashFrom(int32_t Hash, QStringView S);

// 1..12 for a long month name of the current format settings (case-insensitive),
// else -1.
int MonthNumberFromName(const QString &Name);

// Reads the item of a ';'-separated list that starts at the 1-based Index,
// trimmed of blanks and control characters, and moves Index past its ';'.
void NextListItem(const QString &List, int &Index, QString &Item);
// The 1-based position at which the item equal to Item (case-sensitive) begins, or -1.
int ListItemPosition(const QString &Item, const QString &List);

// Hi * 2^32 + Lo, with Lo taken unsigned.
constexpr int64_t MakeInt64(int32_t Lo, int32_t Hi) { return int64_t(uint64_t(uint32_t(Hi)) << 32 | uint32_t(Lo)); }

// Base of every event-argument object of the library. An event fills a reset
// object; Assign copies the fields of another object of the same class.
class TEventArgs {
public:
  TEventArgs() = default;
  virtual ~TEventArgs();
  TEventArgs(const TEventArgs &) = delete;
  TEventArgs &operator=(const TEventArgs &) = delete;

  virtual void Reset();
  virtual void Assign(const TEventArgs &Source);
};
