/*
 * Pairs fixed keys with their English texts as compile-time constants and declares the two
 * functions that turn such a pair into a filled string or a raised error. A caller names a
 * constant and passes its arguments; the placeholders take them in order of appearance. The order
 * and kind of the placeholders in a text are therefore a contract with the calls that use it:
 * swapping two, or turning a %s into a %d, means changing those calls as well.
 */
#pragma once
// The cube library's exception and the keyed texts of the cube component, its
// opening and its saved files, in one catalogue so messages stay consistent.

#include "cube/engine/xhConsts.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

KELMO_EXCEPTION(ECubeError, Exception)

namespace CubeTexts {
// Each key repeats the name of its constant, so a renamed constant needs its key changed too.
// Being inline, a constant is one object shared by all source files that include this header.
inline constexpr TKeyedText xhecDimMapIsntDefined{u"xhecDimMapIsntDefined", u"Dimension map isn't defined"};
inline constexpr TKeyedText xhecNoDimensionsDefined{u"xhecNoDimensionsDefined", u"No dimension defined"};
inline constexpr TKeyedText xhecNoSummariesDefined{u"xhecNoSummariesDefined", u"No summary defined"};
inline constexpr TKeyedText xhecDataSetNotAssigned{u"xhecDataSetNotAssigned",
                                                   u"No Cube data defined.\r\nSet DataSet property"};
// Has no placeholder and ends in a line break: the details of the failure have to be appended by
// the caller.
inline constexpr TKeyedText xhSourceOpenError{u"xhSourceOpenError", u"Data source open error: \r\n"};
inline constexpr TKeyedText xhecUnableSetLookupForNotDimension{
    u"xhecUnableSetLookupForNotDimension", u"Unable set dimension table because the field is not a dimension"};
// Takes the dimension's name first and the member count, an integer, second.
inline constexpr TKeyedText xhTooLongDimensionError{
    u"xhTooLongDimensionError", u"The dimension \"%s\" has too many members (%d).\r\nDecrease member count"};
inline constexpr TKeyedText xhUserCanceledError{u"xhUserCanceledError", u"Process terminated by user"};
inline constexpr TKeyedText xhBuildingCube{u"xhBuildingCube", u"Building Cube Data..."};
// %.0n writes a number with thousands separators and no decimals: 1234567 becomes 1,234,567 where
// the comma is the separator.
inline constexpr TKeyedText xhRowsReadFormatStr{u"xhRowsReadFormatStr", u"Rows read: %.0n"};
inline constexpr TKeyedText xhReadingLookupSource{u"xhReadingLookupSource", u"Reading Lookup table... (%s)"};
inline constexpr TKeyedText xhReadingFactTable{u"xhReadingFactTable", u"Reading fact table..."};

inline constexpr TKeyedText xhecEmptyLookupTable{u"xhecEmptyLookupTable", u"Empty dimension table\r\nDimension table: %s"};
inline constexpr TKeyedText xhecWrongLookupField{u"xhecWrongLookupField",
                                                 u"Wrong lookup field\r\nDataset: %s\r\nField: %s"};
inline constexpr TKeyedText xhecWrongDatasetField{u"xhecWrongDatasetField",
                                                  u"Wrong dataset field\r\nDataset: %s\r\nField: %s"};
// The three arguments are quoted in the text, so an empty key or one with blanks at its ends can
// still be seen in the message.
inline constexpr TKeyedText xhecDupDimensionKey{
    u"xhecDupDimensionKey",
    u"Duplicating key value in the dimension table. \r\nDimension: \"%s\", Key field: \"%s\", Dup key value: \"%s\""};
inline constexpr TKeyedText xhDimMemberIsNullError{u"xhDimMemberIsNullError",
                                                   u"The dimension member is null.\r\nDimension: %s"};
inline constexpr TKeyedText xhLookupHasntTheValueError{
    u"xhLookupHasntTheValueError",
    u"The dimension table hasn't the value from the fact table. \r\nDimension: %s\r\nDimension value: %s"};
inline constexpr TKeyedText xhecEmptyLookupDataset{u"xhecEmptyLookupDataset",
                                                   u"Empty lookup dataset\r\nLookup dataset: %s"};
inline constexpr TKeyedText xhecNotConnectedToDB{u"xhecNotConnectedToDB",
                                                 u"There's no database connection.\r\nOriginal exception:\r\n%s"};
inline constexpr TKeyedText xhEmptyDimensionMemberCaption{u"xhEmptyDimensionMemberCaption", u"--- Null ---"};
inline constexpr TKeyedText xhDefaultAttributeName{u"xhDefaultAttributeName", u"Default attribute"};
// Both ends belong to this range, while the inner form below leaves out its lower end. With bounds
// 0, 10 and 20 the texts read 0 <= X <= 10 and 10 < X <= 20, so the value 10 belongs to one range
// and not to two.
inline constexpr TKeyedText xhRangeBasedDimensionMemberOuter{u"xhRangeBasedDimensionMemberOuter", u"%n <= X <= %n"};
inline constexpr TKeyedText xhRangeBasedDimensionMemberInner{u"xhRangeBasedDimensionMemberInner", u"%n < X <= %n"};

inline constexpr TKeyedText xhCantSaveInactiveCube{u"xhCantSaveInactiveCube", u"Cannot save inactive cube"};
inline constexpr TKeyedText xhStreamVersionError{u"xhStreamVersionError",
                                                 u"Cannot read from the stream of an early version"};
// Not keyed texts of the original catalogue: mended faults get their own keys.
inline constexpr TKeyedText xhecNoFactDataSet{u"xhecNoFactDataSet",
                                              u"The cube has no fact data set to read.\r\nSet DataSet property"};
inline constexpr TKeyedText xhecKeyNotInteger{
    u"xhecKeyNotInteger",
    u"The key value is not a 32-bit integer.\r\nDimension: %s\r\nField: %s\r\nValue: %s"};
// Both sizes are %s, so the caller passes them as finished text, not as numbers.
inline constexpr TKeyedText xhCubeTooLargeToSave{
    u"xhCubeTooLargeToSave",
    u"The cube is too large to save: its data take %s bytes, a saved cube holds at most %s bytes"};
// Rows and bytes per row are integers, but the total in brackets is text and must be formatted by
// the caller.
inline constexpr TKeyedText xhCubeTooLarge{
    u"xhCubeTooLarge",
    u"The cube is too large: its fact table holds at most %d rows of %d bytes (%s bytes in all)"};
inline constexpr TKeyedText xhecKeyNotNumber{
    u"xhecKeyNotNumber",
    u"An integer dimension cannot take keys of this type.\r\nDimension: %s\r\nField: %s\r\nType: %s\r\nValue: %s"};
// The levels found come before the levels supported; both are integers, so a swap would go
// unnoticed by the format.
inline constexpr TKeyedText xhecHierarchyTooDeep{
    u"xhecHierarchyTooDeep",
    u"The hierarchy of the dimension is too deep.\r\nDimension: %s\r\nLevels: %d\r\nAt most %d levels are supported"};
inline constexpr TKeyedText xhecSummariesChanged{
    u"xhecSummariesChanged",
    u"The summaries changed while they were edited (the cube was closed or opened again); nothing was applied"};
// Saved grid files.
inline constexpr TKeyedText xhecCantSaveInactiveGrid{u"xhecCantSaveInactiveGrid",
                                                     u"Cannot save inactive grid to the stream"};
inline constexpr TKeyedText xhCantRestoreInactiveGrid{u"xhCantRestoreInactiveGrid",
                                                      u"Cannot restore pivot state for inactive grid"};
inline constexpr TKeyedText xhCantRestoreCubeWithoutCube{
    u"xhCantRestoreCubeWithoutCube", u"The stream holds a cube, but the grid has no cube to load it into"};
// The fact-table editor.
inline constexpr TKeyedText xhFactTableEditorCaption{u"xhFactTableEditorCaption", u"Fact Table Editor"};
// The & marks the letter that follows as the button's keyboard shortcut and is not shown itself.
inline constexpr TKeyedText xhFactTableEditorOk{u"xhFactTableEditorOk", u"&Ok"};
inline constexpr TKeyedText xhFactTableEditorCancel{u"xhFactTableEditorCancel", u"&Cancel"};
} // namespace CubeTexts

// The keyed text with its placeholders filled in order (Delphi-style Format).
QString CubeText(const TKeyedText &Text, std::initializer_list<TFormatArg> Args = {});
// Does not return, so a function may end in this call without a return value, and statements after
// it are not reached. The argument list lives only as long as the call.
[[noreturn]] void RaiseCubeError(const TKeyedText &Text, std::initializer_list<TFormatArg> Args = {});
