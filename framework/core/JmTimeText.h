#pragma once
// Durations formatted and parsed by a format text with tags, for fields that
// carry their duration format as one text: "TM" (values in minutes, else
// hours) at the start, "#d" days, "#w" weeks, "#pd" 8-hour work days, "#pw"
// 5-day work weeks, "#v" the plain number, "#Fmt1"/"#Fmt2" the short styles,
// and a zero text in double quotes. Tags count from the third character on.

#include "framework/core/JmTimeUtils.h"

#include <QString>

// Style 0: "2 dni 4 godz.", style 1: "2d4 h ", style 2: "2.4".
QString FormatDurationByFormat(const QString &Format, bool NoValueTag, bool NoIntervals, TDurationValue Value);
// "2h 30m", "1d 4h", "2,30" (minutes mode: the comma parts hours from minutes),
// or a bare number; in hours ("TH") or minutes.
TDurationValue ParseDurationByFormat(const QString &Text, const QString &Format);
// Text without any Remove, with Suffix appended unless it holds it already.
QString ReplaceSuffixText(const QString &Text, const QString &Remove, const QString &Suffix);
