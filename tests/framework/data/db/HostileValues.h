#pragma once
// Texts that try to break out of an SQL literal, a comment or a statement,
// for the tests that send values to the server in every way the framework
// writes them.

#include <QString>
#include <QStringList>

// Values meant to break out of a literal, a comment or a statement.
inline QStringList HostileValues() {
  return {u"'"_qs,
          u"\""_qs,
          u"\\"_qs,
          u"abc\\"_qs,
          u"\\'"_qs,
          u"\\\\'"_qs,
          u"a''b"_qs,
          u"'; DROP TABLE canary; --"_qs,
          u"\\'; DROP TABLE canary; #"_qs,
          u"'; DROP TABLE canary; /*"_qs,
          u"' OR '1'='1"_qs,
          u"#B#"_qs,
          u"x #B# y"_qs,
          QChar(0) + u"nul"_qs + QChar(0),
          u"line1\r\nline2\nline3\r"_qs,
          u"zażółć gęślą jaźń ŻÓŁĆ"_qs,
          u"€ – „cytat” ‰ Ś"_qs,
          u"-- "_qs,
          u"/* "_qs,
          u"*/"_qs,
          u"`"_qs,
          QChar(26) + u"z"_qs,
          u"%_?:p;"_qs,
          u"\t\v\f"_qs};
}
