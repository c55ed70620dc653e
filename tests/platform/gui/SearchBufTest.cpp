// The buffer search: whole words, letter case and the two directions as a table, and
// the plain searches checked against QString's own indexOf and lastIndexOf on random
// texts.

#include "platform/gui/SearchBuf.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// The positions follow from the text: "kot" starts at 7 (inside "kota"), 13, 25 (as "KOT") and 29
// (inside "kotek"). A downward search starts behind the selection, so with 7 and 3 selected it
// starts at 10 and finds 13. An upward match has to end at or before SelStart: in "kotkot" with
// the start at 4, the match at 3 would end at 6, so 0 is expected.
TEST(SearchBuf, Cases) {
  const QString Text = u"Ala ma kota, kot ma Alę; KOT kotek"_qs;
  struct Case {
    const char *Name;
    QString Buf;
    qsizetype SelStart, SelLength;
    QString Search;
    TStringSearchOptions Options;
    qsizetype Expected;
  } Cases[] = {
      {"down from the start", Text, 0, 0, u"kot"_qs, soDown, 7},
      {"down after the selection", Text, 7, 3, u"kot"_qs, soDown, 13},
      {"down, case ignored", Text, 14, 0, u"kot"_qs, soDown, 25},
      {"down, case matched", Text, 14, 0, u"kot"_qs, soDown | soMatchCase, 29},
      {"down, whole word", Text, 0, 0, u"kot"_qs, soDown | soWholeWord, 13},
      {"whole word, case matched", Text, 0, 0, u"KOT"_qs, soDown | soWholeWord | soMatchCase, 25},
      {"whole word next to a Polish letter", u"ąkotę kot"_qs, 0, 0, u"kot"_qs, soDown | soWholeWord, 6},
      {"whole word at both ends", u"kot"_qs, 0, 0, u"kot"_qs, soDown | soWholeWord, 0},
      {"up from the end", Text, Text.size(), 0, u"kot"_qs, {}, 29},
      {"up before the selection", Text, 29, 3, u"kot"_qs, {}, 25},
      {"up, case matched", Text, 29, 0, u"kot"_qs, soMatchCase, 13},
      {"up ends at the selection", u"kotkot"_qs, 4, 0, u"kot"_qs, {}, 0},
      {"up from the start finds nothing", Text, 0, 0, u"kot"_qs, {}, -1},
      {"not there", Text, 0, 0, u"pies"_qs, soDown, -1},
      {"empty search text", Text, 0, 0, u""_qs, soDown, -1},
      {"selection beyond the text", u"abc"_qs, 2, 5, u"a"_qs, soDown, -1},
      {"negative start", u"abc"_qs, -1, 0, u"a"_qs, soDown, -1},
      {"longer than the text", u"ab"_qs, 0, 0, u"abc"_qs, soDown, -1},
      {"at the very end", u"xxab"_qs, 0, 0, u"ab"_qs, soDown, 2},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(SearchBuf(C.Buf, C.SelStart, C.SelLength, C.Search, C.Options), C.Expected);
  }
}

TEST(SearchBuf, AgreesWithQStringOnRandomTexts) {
  // The fixed seed gives the same texts on every run, so a failing round can be repeated.
  QRandomGenerator Random(38);
  const QString Alphabet = u"abAB ą"_qs;
  auto RandomText = [&](int Length) {
    QString S;
    for (int I = 0; I < Length; ++I)
      S += Alphabet[int(Random.bounded(Alphabet.size()))];
    return S;
  };
  for (int Round = 0; Round < 2000; ++Round) {
    const QString Buf = RandomText(int(Random.bounded(30)));
    // At least one character, because QString finds an empty text where SearchBuf answers -1.
    const QString Search = RandomText(1 + int(Random.bounded(3)));
    // The upper bound is exclusive: the + 1 lets the start reach the end of the text and keeps the
    // bound above zero for an empty one.
    const qsizetype Start = Random.bounded(int(Buf.size()) + 1);
    const qsizetype Length = Random.bounded(int(Buf.size() - Start) + 1);
    const bool MatchCase = Random.bounded(2);
    const Qt::CaseSensitivity Case = MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const TStringSearchOptions CaseOption = MatchCase ? TStringSearchOptions(soMatchCase) : TStringSearchOptions();
    SCOPED_TRACE(QStringLiteral("\"%1\" in \"%2\" at %3+%4").arg(Search, Buf).arg(Start).arg(Length).toStdString());
    EXPECT_EQ(SearchBuf(Buf, Start, Length, Search, soDown | CaseOption), Buf.indexOf(Search, Start + Length, Case));
    // lastIndexOf limits where a match starts, SearchBuf where it ends: start 4 and three
    // characters give 1. Below zero nothing fits, and lastIndexOf would count a negative position
    // from the end, hence the -1 without asking it.
    const qsizetype Up = Start - Search.size();
    EXPECT_EQ(SearchBuf(Buf, Start, Length, Search, CaseOption), Up < 0 ? -1 : Buf.lastIndexOf(Search, Up, Case));
  }
}

} // namespace
