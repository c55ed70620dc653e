#pragma once
// Numbers through display masks ("#,##0.00", "0.0\"%\"", "0.00E+00",
// "#,##0;(#,##0);\"\""), as data cells, exports and edit fields show them.
//
// Mask language: up to three sections separated by ';' for positive, negative and
// zero values (an empty or missing section falls back to the first; the negative
// section prints no minus sign of its own). In a section: '0' a digit always
// shown, '#' a digit shown when significant, '.' the decimal separator, ',' (once
// or more, anywhere) groups the integer digits by thousands, "E+00" / "E-00" /
// "e+00" scientific notation with at least as many exponent digits as zeros,
// "..." and '...' literal text; every other character is copied. The value is
// rounded half away from zero at the mask's last digit. Values of 1E18 and more
// in fixed masks, and an empty mask, give FloatToStr's general format.

#include "platform/rtl/FormatSettings.h"

#include <QString>

QString FormatFloat(const QString &Mask, double Value);
QString FormatFloat(const QString &Mask, double Value, const TFormatSettings &Settings);

// Currency values: first rounded to the currency's four decimals, then as FormatFloat.
QString FormatCurr(const QString &Mask, double Value);
QString FormatCurr(const QString &Mask, double Value, const TFormatSettings &Settings);
// General format of a currency value (up to four decimals, never scientific).
QString CurrToStr(double Value);
QString CurrToStr(double Value, const TFormatSettings &Settings);
