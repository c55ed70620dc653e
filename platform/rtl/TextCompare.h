#pragma once
// The program's one locale-aware text comparison. Polish collation (ICU through
// QCollator): case-insensitive but accent-sensitive ("a" == "A", "a" < "ą"),
// punctuation significant (". NULL" before letters). Strings the collator calls
// equal but that differ after case folding are ordered by code unit, so the
// order is total and equality means "equal ignoring case". Sorted arrays,
// member ordering and Locate all compare through these.

#include <QString>
#include <cstdint>
#include <vector>

// <0, 0, >0. Case-insensitive, locale-aware.
int WideCompareText(const QString &A, const QString &B);
// Case-sensitive, locale-aware (lower before upper at the first case difference).
int WideCompareStr(const QString &A, const QString &B);
bool WideSameText(const QString &A, const QString &B);

// For sorting many texts: appends Text's collation weights to Weights when the
// quick table covers every character of it (ASCII and the Polish letters);
// false, Weights unchanged, otherwise. Two covered texts whose weights differ
// (a different weight, or one a prefix of the other) order as their weights
// do under both comparisons above; equal weights leave the order to them.
bool AppendCollationWeights(const QString &Text, std::vector<uint16_t> &Weights);

// The ANSI variants compare the same texts (the program's strings are UTF-16;
// "ANSI" only matters at the byte boundary), so both orders agree.
inline int AnsiCompareText(const QString &A, const QString &B) { return WideCompareText(A, B); }
inline int AnsiCompareStr(const QString &A, const QString &B) { return WideCompareStr(A, B); }
inline bool AnsiSameText(const QString &A, const QString &B) { return WideSameText(A, B); }

// ASCII-only case folding, code-unit order (the platform's CompareText/SameText).
int CompareText(const QString &A, const QString &B);
bool SameText(const QString &A, const QString &B);
int CompareStr(const QString &A, const QString &B);
