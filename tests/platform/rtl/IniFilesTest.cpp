/*
 * Checks the in-memory ini store: the exact text it writes, how it reads loosely written text, and
 * whether values with line breaks survive a round trip. Names of sections and keys match without
 * regard to case, while their order and first spelling are kept. The last test passes the written
 * text, encoded as cp1250, to a separate python3 process and compares what that parser finds with
 * the store's own answers. It therefore needs python3 on the path.
 */
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/AnsiCodePage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

TEST(MemIniFile, WrittenForm) {
  TMemIniFile Ini;
  Ini.WriteString(QStringLiteral("StoredSection"), QStringLiteral("Grid1_Tag"), QStringLiteral("5"));
  Ini.WriteString(QStringLiteral("StoredSection.Grid1_Lines"), QStringLiteral("Count"), QStringLiteral("1"));
  // An empty value is still stored and written as "Grid1_Name=", so it differs from a key that is
  // absent.
  Ini.WriteString(QStringLiteral("StoredSection"), QStringLiteral("Grid1_Name"), QString());
  // Both names differ in case from the earlier ones, so this replaces the value 5 in place and
  // keeps the original spelling and position.
  Ini.WriteString(QStringLiteral("storedsection"), QStringLiteral("GRID1_TAG"), QStringLiteral("6"));
  EXPECT_EQ(Ini.GetText(), QStringLiteral("[StoredSection]\r\nGrid1_Tag=6\r\nGrid1_Name=\r\n\r\n"
                                          "[StoredSection.Grid1_Lines]\r\nCount=1\r\n\r\n"));
  EXPECT_EQ(Ini.ReadString(QStringLiteral("STOREDSECTION"), QStringLiteral("grid1_tag"), QString()), "6");
  EXPECT_EQ(Ini.ReadString(QStringLiteral("StoredSection"), QStringLiteral("Missing"), QStringLiteral("d")), "d");
  Ini.EraseSection(QStringLiteral("StoredSection"));
  Ini.WriteString(QStringLiteral("StoredSection"), QStringLiteral("A"), QStringLiteral("1"));
  // An erased section loses its place, so writing to it again puts it at the end.
  EXPECT_EQ(Ini.Sections(), QStringList({"StoredSection.Grid1_Lines", "StoredSection"}));
  EXPECT_EQ(TMemIniFile().GetText(), QString());
}

TEST(MemIniFile, ReadForm) {
  TMemIniFile Ini;
  // The input mixes the three line endings LF, CR LF and CR, and puts blanks around the header,
  // the key and the value.
  Ini.SetText(QStringLiteral("Stray=1\n"
                             "  [ Main ]  \r\n"
                             "; comment=1\r\n"
                             "\r\n"
                             "  Key  =  a = b  \r\n"
                             "Bare\r"
                             "Key=second\n"
                             "[Other]\r\n"
                             "X=1\r\n"
                             "[main]\r\n"
                             "Late=2"));
  // The later [main] continues Main instead of opening a third section, which is why Late is found
  // there.
  EXPECT_EQ(Ini.Sections(), QStringList({"Main", "Other"}));
  EXPECT_EQ(Ini.ReadString(QStringLiteral("Main"), QStringLiteral("Key"), QString()), "a = b")
      << "the first of two equal keys";
  EXPECT_EQ(Ini.ReadString(QStringLiteral("Main"), QStringLiteral("Late"), QString()), "2");
  // A line without "=" stays in the section and counts as a key, but has no value to return, so
  // the default is used.
  EXPECT_EQ(Ini.ReadString(QStringLiteral("Main"), QStringLiteral("Bare"), QStringLiteral("d")), "d");
  // Lines before the first header belong to no section and are dropped.
  EXPECT_EQ(Ini.ReadString(QStringLiteral("Main"), QStringLiteral("Stray"), QStringLiteral("d")), "d");
  // The four are Key, Bare, the second Key and Late; duplicates are counted even though only the
  // first can be read.
  EXPECT_EQ(Ini.KeyCount(QStringLiteral("Main")), 4);
  // Comments and blank input lines are not written back, and every line ending becomes CR LF.
  EXPECT_EQ(Ini.GetText(), QStringLiteral("[Main]\r\nKey=a = b\r\nBare\r\nKey=second\r\nLate=2\r\n\r\n"
                                          "[Other]\r\nX=1\r\n\r\n"));
}

TEST(MemIniFile, ValuesWithLineBreaksReadBackWhole) {
  // Some values contain lines that look like a header, a key or a comment, and others begin or end
  // with a break or with blanks that trimming would remove.
  const QString Values[] = {
      QStringLiteral("a\r\nb"),
      QStringLiteral("a\nb\rc"),
      QStringLiteral("line\r\n[Section]\r\nKey=1\r\n; not a comment"),
      QStringLiteral("\r\nstarts with a break"),
      QStringLiteral("ends with a break\r\n"),
      QStringLiteral("\r\n"),
      QStringLiteral("kept  \r\n  indented\r\n\r\n"),
  };
  for (const QString &V : Values) {
    SCOPED_TRACE(V.toStdString());
    TMemIniFile Ini;
    Ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), V);
    // A key after the value under test shows whether the reader stops at the right place; an
    // overrun would swallow it.
    Ini.WriteString(QStringLiteral("S"), QStringLiteral("After"), QStringLiteral("x"));
    TMemIniFile Back;
    Back.SetText(Ini.GetText());
    EXPECT_EQ(Back.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), V);
    EXPECT_EQ(Back.Sections(), QStringList({"S"}));
    // Together with the section list this proves that no line of the value was taken for a key or
    // a header.
    EXPECT_EQ(Back.KeyCount(QStringLiteral("S")), 2);
    EXPECT_EQ(Back.GetText(), Ini.GetText());
  }
}

// python3's configparser, raw and keeping the case of keys, reads our text
// (saved as cp1250) into the same sections, keys and values; a line break in a
// value is one "\n" there.
TEST(MemIniFile, ConfigParserReadsTheText) {
  TMemIniFile Ini;
  const QString S = QStringLiteral("StoredSection");
  Ini.WriteString(S, QStringLiteral("Grid1_Caption"), QStringLiteral("Zażółć gęślą jaźń"));
  Ini.WriteString(S, QStringLiteral("Grid1_Empty"), QString());
  Ini.WriteString(S, QStringLiteral("Grid1_Set"), QStringLiteral("[a,b]"));
  Ini.WriteString(S, QStringLiteral("Grid1_Eq"), QStringLiteral("x=y; z"));
  Ini.WriteString(S, QStringLiteral("Grid1_Memo"), QStringLiteral("first\r\n[Other]\r\nsecond\r\n\r\nthird"));
  Ini.WriteString(S, QStringLiteral("Grid1_Items.Count"), QStringLiteral("2"));
  Ini.WriteString(S + QStringLiteral(".Grid1_Items"), QStringLiteral("Item0_Title"), QStringLiteral("€ 5%"));
  Ini.WriteString(S + QStringLiteral(".Grid1_Items"), QStringLiteral("Item1_Title"), QStringLiteral("%(x)s"));
  bool Ok = false;
  const QByteArray Bytes = WideToAnsi(Ini.GetText(), &Ok);
  // The text must fit the code page completely, since a replaced character would make the
  // comparison below meaningless.
  ASSERT_TRUE(Ok);

  QProcess Python;
  // -I and -S keep the user's environment and site packages out of the run. The delimiter is
  // narrowed to "=" because configparser would otherwise split at ":" as well.
  Python.start(QStringLiteral("python3"),
               {QStringLiteral("-I"), QStringLiteral("-S"), QStringLiteral("-c"),
                QStringLiteral("import configparser,json,sys\n"
                               "p=configparser.RawConfigParser(delimiters=('=',),interpolation=None)\n"
                               "p.optionxform=str\n"
                               "p.read_string(sys.stdin.buffer.read().decode('cp1250'))\n"
                               "print(json.dumps([[s,[[k,v] for k,v in p.items(s)]] for s in p.sections()]))\n")});
  ASSERT_TRUE(Python.waitForStarted(10000)) << "python3 did not start";
  Python.write(Bytes);
  // The script reads its input to the end before parsing, so without this it would keep waiting
  // until the timeout below.
  Python.closeWriteChannel();
  ASSERT_TRUE(Python.waitForFinished(60000));
  ASSERT_EQ(Python.exitCode(), 0) << Python.readAllStandardError().toStdString();
  const QJsonArray Sections = QJsonDocument::fromJson(Python.readAllStandardOutput()).array();
  // Must stop the test on a mismatch, because the loop uses the same index for both lists.
  ASSERT_EQ(Sections.size(), Ini.Sections().size());
  for (int I = 0; I < Sections.size(); ++I) {
    const QString Name = Sections[I].toArray()[0].toString();
    EXPECT_EQ(Name, Ini.Sections()[I]);
    const QJsonArray Keys = Sections[I].toArray()[1].toArray();
    // Equal counts catch keys that only our side has; the loop below catches those that only the
    // parser has.
    EXPECT_EQ(Keys.size(), Ini.KeyCount(Name));
    for (const QJsonValue &Pair : Keys) {
      const QString Key = Pair.toArray()[0].toString();
      SCOPED_TRACE(Key.toStdString());
      // The default is a text that no stored value uses, so a key we cannot find shows up as a
      // difference.
      QString Ours = Ini.ReadString(Name, Key, QStringLiteral("<missing>"));
      EXPECT_EQ(Pair.toArray()[1].toString(), Ours.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
  }
}
