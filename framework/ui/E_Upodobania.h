#pragma once
// The preferences list's values as the preferences editor shows them and as it stores
// what the user types, by the row's value type.

#include "platform/rtl/Variant.h"

#include <QString>

// The value types of a preferences row.
enum class TPreferenceType : int {
  Choice = 3,        // an index into the row's list
  Date = 7,          // a date stored as a number text, edited with a calendar
  DateText = 277,    // the same, typed only
  YesNo = 11,        // 1 or 0
  Suggested = 256,   // a text with suggestions from the list
  LongText = 266,    // in ValueMemo
  Binary = 267,      // in ValueBlob
  Colour = 279,      // a colour number
  Object = 367,
  Font = 468,        // the font's text in ValueMemo
  Graphic = 472,
  Icon = 473,
  Bitmap = 474,
  Metafile = 475,
};

// The text the value column shows for a row of type Type holding Value, with the row's
// list (one entry per line).
QString PreferenceDisplayText(int Type, const Variant &Value, const QString &ValueList);
// The value stored for text typed into a row of type Type: a choice's typed entry
// becomes its index, "tak" in any case 1 (else 0), a date its number with '.' decimals;
// other types store the text.
QString PreferenceInputValue(int Type, const QString &Typed, const QString &ValueList);
