/*
 * Maps a field type's ordinal to its name through a constant table.
 */
#include "platform/rtl/FieldType.h"

const char *FieldTypeName(TFieldType Type) {
  // Entries must follow the enum's order, since the ordinal is the index; a forgotten one would
  // leave a null pointer at the end.
  static const char *const Names[FieldTypeCount] = {
      "ftUnknown",   "ftString",      "ftSmallint", "ftInteger",  "ftWord",       "ftBoolean",   "ftFloat",
      "ftCurrency",  "ftBCD",         "ftDate",     "ftTime",     "ftDateTime",   "ftBytes",     "ftVarBytes",
      "ftAutoInc",   "ftBlob",        "ftMemo",     "ftGraphic",  "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle",
      "ftTypedBinary", "ftCursor",    "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",      "ftArray",
      "ftReference", "ftDataSet",     "ftOraBlob",  "ftOraClob",  "ftVariant",    "ftInterface", "ftIDispatch",
      "ftGuid",      "ftTimeStamp",   "ftFMTBcd",   "ftWideMemo"};
  return Type < FieldTypeCount ? Names[Type] : "";
}
