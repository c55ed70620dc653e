/*
 * Checks the string list through its text forms and its behaviour as a container: comma text, line
 * text, name=value pairs, sorted adding, index errors and change events. The tests build a small
 * list, act on it and compare the whole content at once, mostly through Joined, so a wrong order
 * or a stray item shows as well as a wrong text.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace {
// An empty item at the end stays visible as a trailing bar.
QString Joined(const TStrings &L) { return L.ToStringList().join(QLatin1Char('|')); }
} // namespace

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
  // A quote inside an item is doubled. A single empty item is written as two quotes to tell it
  // from an empty list, while after a comma an empty item needs none.
  struct Case { QStringList Items; const char *Text; };
  const Case Cases[] = {
      {{"a", "b"}, "a,b"},
      {{"a b", "c"}, "\"a b\",c"},
      {{"x,y", "q\"t"}, "\"x,y\",\"q\"\"t\""},
      {{""}, "\"\""},
      {{"a", ""}, "a,"},
      {{}, ""},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Text);
    TStringList L(C.Items);
    EXPECT_EQ(L.CommaText(), QString::fromUtf8(C.Text));
    TStringList Back;
    Back.SetCommaText(L.CommaText());
    EXPECT_EQ(Back.ToStringList(), C.Items);
  }
}

TEST(StringList, SetCommaTextSplitsAtBlanksOutsideQuotes) {
  TStringList L;
  // Blanks around a comma add no items, but the comma at the end does add an empty one.
  L.SetCommaText(QStringLiteral("  one two,\"three four\" , five,"));
  EXPECT_EQ(Joined(L), QStringLiteral("one|two|three four|five|"));
}

TEST(StringList, TextSplitsAtAnyLineBreak) {
  TStringList L;
  L.SetText(QStringLiteral("a\r\nb\nc\rd\r\n"));
  EXPECT_EQ(Joined(L), QStringLiteral("a|b|c|d"));
  // The last item gets a line break too, and reading that final break back adds no empty item.
  EXPECT_EQ(L.Text(), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
}

TEST(StringList, NamesAndValues) {
  TStringList L;
  L.SetValues(QStringLiteral("Host"), QStringLiteral("localhost"));
  L.SetValues(QStringLiteral("Port"), QStringLiteral("3306"));
  L.Add(QStringLiteral("novalue"));
  EXPECT_EQ(L.Values(QStringLiteral("host")), QStringLiteral("localhost"));
  EXPECT_EQ(L.IndexOfName(QStringLiteral("PORT")), 1);
  EXPECT_EQ(L.Names(2), QString());
  // Only the first equals sign separates, so the value may contain others.
  L.SetValues(QStringLiteral("Host"), QStringLiteral("db=1"));
  EXPECT_EQ(L.Strings(0), QStringLiteral("Host=db=1"));
  EXPECT_EQ(L.ValueFromIndex(0), QStringLiteral("db=1"));
  // Setting a null value removes the line, and Port moves up to index 0.
  L.SetValues(QStringLiteral("Host"), QString());
  EXPECT_EQ(Joined(L), QStringLiteral("Port=3306|novalue"));
}

TEST(StringList, SortedAddFollowsTheDuplicatesPolicy) {
  TStringList L;
  L.SetSorted(true);
  for (const char *S : {"żaba", "Ala", "ala", "zebra", "Łukasz"})
    L.Add(QString::fromUtf8(S));
  EXPECT_EQ(Joined(L), QStringLiteral("Ala|Łukasz|zebra|żaba")); // "ala" ignored, Polish order
  int Index = -1;
  EXPECT_TRUE(L.Find(QStringLiteral("ŁUKASZ"), Index));
  EXPECT_EQ(Index, 1);
  // On a miss Index tells where the text would go: "b" belongs after "Ala" and before "Łukasz", so
  // 1 again.
  EXPECT_FALSE(L.Find(QStringLiteral("b"), Index));
  EXPECT_EQ(Index, 1);
  L.SetDuplicates(dupError);
  EXPECT_THROW(L.Add(QStringLiteral("ALA")), EListError);
  L.SetDuplicates(dupAccept);
  EXPECT_EQ(L.Add(QStringLiteral("ALA")), 0); // goes before its equals
  // A sorted list decides positions itself, so inserting at a given index is refused.
  EXPECT_THROW(L.Insert(0, QStringLiteral("x")), EListError);
}

TEST(StringList, IndexErrorsAndChangeEvents) {
  TStringList L({"a", "b"});
  int Changes = 0;
  L.OnChange = [&](TStrings *) { ++Changes; };
  L.BeginUpdate();
  L.Add(QStringLiteral("c"));
  L.Delete(0);
  EXPECT_EQ(Changes, 0);
  L.EndUpdate();
  L.Exchange(0, 1);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Joined(L), QStringLiteral("c|b"));
  try {
    // With two items left, 2 is the first index past the end.
    L.Strings(2);
    FAIL();
  } catch (const EListError &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("List index out of bounds (2)"));
  }
  L.Move(0, 1);
  EXPECT_EQ(Joined(L), QStringLiteral("b|c"));
}
