#pragma once
// Line breaking of memo texts: preparation measures with it and the renderer draws the
// lines it gives, so a page shows the lines its height was made for.

#include <QString>
#include <vector>

class TFont;

// The lines of Text in Font: broken at line ends, and with WordWrap between words to
// fit Width pixels (a word wider than Width is broken between characters).
std::vector<QString> ReportTextLines(const TFont &Font, const QString &Text, double Width, bool WordWrap);
