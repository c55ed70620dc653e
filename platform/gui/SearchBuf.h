#pragma once
// The search an edit control's find runs over its text: from the end of the selection
// downwards, or from before its start upwards, for SearchString, optionally matching
// letter case and only whole words (no letter or digit on either side).

#include <QFlags>
#include <QString>

enum TStringSearchOption { soDown = 0x1, soMatchCase = 0x2, soWholeWord = 0x4 };
Q_DECLARE_FLAGS(TStringSearchOptions, TStringSearchOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TStringSearchOptions)

// The position of the match nearest the selection in the search's direction, -1 when
// there is none (also for an empty search text or a selection outside Buf). Downwards
// a match starts at or after SelStart + SelLength; upwards it ends at or before
// SelStart.
qsizetype SearchBuf(const QString &Buf, qsizetype SelStart, qsizetype SelLength, const QString &SearchString,
                    TStringSearchOptions Options);
