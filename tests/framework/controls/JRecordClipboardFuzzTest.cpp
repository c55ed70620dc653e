// Seeded mutation test of pasting records: valid clipboard blocks with bytes cut,
// flipped and repeated, runs of TAB and NUL, the terminator gone, and a 10 MB line.
// A paste either appends one record per line or stops at a line with an error naming
// it, the lines before it appended and the data set browsing; never a crash or a hang.
// Runs under the sanitizers too (tools/sanitize-tests).

#include "ControlsTestSupport.h"
#include "MutateText.h"
#include "RecordClipboardTestSupport.h"

#include "framework/controls/JRecordClipboard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <QRegularExpression>
#include <random>

namespace {

// The lines a text splits into at CR, LF or CR LF (a line break at the end starts no line).
int LineCount(const QString &Text) {
  if (Text.isEmpty())
    return 0;
  const int Parts = int(Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).size());
  return Text.endsWith(u'\r') || Text.endsWith(u'\n') ? Parts - 1 : Parts;
}


QByteArray Mutate(QByteArray B, std::mt19937 &Rng) {
  for (uint32_t Count = 1 + RandomBelow(Rng, 3); Count > 0; --Count) {
    const qsizetype At = RandomBelow(Rng, B.size());
    switch (RandomBelow(Rng, 7)) {
    case 0:
      if (!B.isEmpty())
        B[At] = char(uint8_t(B[At]) ^ (1u << RandomBelow(Rng, 8)));
      break;
    case 1: B.truncate(RandomBelow(Rng, B.size() + 1)); break;
    case 2: B.insert(At, B.mid(RandomBelow(Rng, B.size()), 1 + RandomBelow(Rng, 200))); break;
    case 3: B.remove(At, 1 + RandomBelow(Rng, 30)); break;
    case 4: B.insert(At, QByteArray(1 + RandomBelow(Rng, 40), '\t')); break;
    case 5: B.insert(At, QByteArray(1 + RandomBelow(Rng, 5), '\0')); break;
    case 6: B.insert(At, QByteArray("\\\\\\\r\n\x80\xc4").mid(RandomBelow(Rng, 8), 1 + RandomBelow(Rng, 3))); break;
    }
  }
  return B;
}

class RecordClipboardFuzz : public ControlsFixture {
protected:
  RecordClipboardFuzz() {
    D.FieldDefs().Add(u"ID"_qs, ftAutoInc);
    D.FieldDefs().Add(u"N"_qs, ftInteger);
    D.FieldDefs().Add(u"S"_qs, ftString, 20, true);
    D.FieldDefs().Add(u"M"_qs, ftMemo);
    D.FieldDefs().Add(u"B"_qs, ftBlob);
    D.FieldDefs().Add(u"DAY"_qs, ftDate);
    D.FieldDefs().Add(u"W"_qs, ftWideString, 10);
    D.CreateDataSet();
  }

  // Pastes Block; checks that the records appended are the lines before the failing one
  // (all lines without a failure) and that nothing stays in insert state.
  void PasteAndCheck(const QByteArray &Block) {
    PutOnClipboard(RecordMime, Block);
    const int Before = D.RecordCount();
    const qsizetype End = Block.indexOf('\0');
    const int Lines = LineCount(QString::fromUtf8(Block.constData(), End < 0 ? Block.size() : End));
    try {
      PasteRecordsFromClipboard(&D);
      ++Pasted;
      EXPECT_EQ(D.RecordCount() - Before, Lines);
    } catch (const Exception &E) {
      ++Refused;
      static const QRegularExpression Prefix(QStringLiteral("^Pasted record (\\d+): ."));
      const QRegularExpressionMatch M = Prefix.match(E.Message());
      ASSERT_TRUE(M.hasMatch()) << E.Message().left(200).toStdString();
      const int Failed = M.captured(1).toInt();
      EXPECT_LE(Failed, Lines);
      EXPECT_EQ(D.RecordCount() - Before, Failed - 1);
    }
    ASSERT_EQ(D.State(), dsBrowse);
    if (D.RecordCount() > 500)
      D.EmptyDataSet();
  }

  TClientDataSet D;
  int Pasted = 0, Refused = 0;
};

TEST_F(RecordClipboardFuzz, DamagedBlocksAppendWholeRecordsOrStopAtTheFailingLine) {
  const QByteArray Seeds[] = {
      QByteArray("1\t12\tanna\tmemo \\r\\n line\t00ff10\t2024-02-29\tza\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87\t\r\n"
                 "2\t-7\tbea\\tx\t\t\t\t\xe2\x82\xac\\\\\t\r\n3\t\tc\\0d\t\t\t\t\t\r\n") +
          QByteArray(1, '\0'),
      QByteArray("\t1\tx\t\t\t\t\t\r\n\t2\ty\t\t\t\t\t\r\n") + QByteArray(1, '\0'),
  };
  std::mt19937 Rng(20261213);
  for (int Round = 0; Round < 3000; ++Round) {
    const QByteArray Block = Mutate(Seeds[Round % 2], Rng);
    SCOPED_TRACE(Block.toHex().left(400).toStdString());
    PasteAndCheck(Block);
    if (HasFatalFailure())
      return;
  }
  EXPECT_GT(Pasted, 100);
  EXPECT_GT(Refused, 100);
}

TEST_F(RecordClipboardFuzz, LongLinesAndMissingTerminator) {
  const QByteArray Big(10 * 1024 * 1024, 'a');
  const QByteArray Tabs(10 * 1024 * 1024, '\t');
  struct TCase {
    const char *Name;
    QByteArray Block;
  } Cases[] = {
      {"10 MB memo", "1\t2\tx\t" + Big + "\t\t\t\t\r\n"},
      {"10 MB text field", "1\t2\t" + Big + "\t\t\t\t\t"},
      {"10 MB of TABs", Tabs},
      {"10 MB of NUL", QByteArray(10 * 1024 * 1024, '\0')},
      {"10 MB of backslashes", "1\t2\tx\t" + QByteArray(10 * 1024 * 1024, '\\') + "\t"},
      {"no terminator", "1\t2\tx\t\t\t\t\t\r\n1\t3\ty\t"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    PasteAndCheck(C.Block);
  }
  D.Last();
  EXPECT_EQ(D.FieldByName(u"S"_qs)->AsString(), u"y");
}

} // namespace
