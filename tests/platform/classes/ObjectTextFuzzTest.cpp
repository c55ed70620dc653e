// Seeded mutation test of the object-text parser and reader: valid texts are
// damaged (cuts, flips, repeated and removed ranges, deep nesting, huge numbers
// and codes) and every read must either succeed or raise EFilerError, never
// crash, loop or allocate beyond the text, and a failed read must leave the
// component exactly as it was.

#include "AllocationWatch.h"
#include "TextClasses.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Gives a number from 0 to N - 1, and 0 when N is 0 or less, which spares the callers a division
// by zero once a text has been cut to nothing.
uint32_t Below(std::mt19937 &Rng, qsizetype N) { return N > 0 ? uint32_t(Rng() % uint32_t(N)) : 0; }

// Builds the valid text all mutations start from. It fills properties of many kinds, so that
// damage can land in each form of value: an integer beyond 32 bits, a scaled currency, non-ASCII
// letters, quotes, an empty line and nested collections.
QString Seed() {
  TTextAll All;
  All.SetName(QStringLiteral("All1"));
  All.Count = 5;
  All.Big = int64_t(1) << 40;
  All.Ratio = 0.5f;
  All.Price = Currency::FromScaled(-15);
  All.Stamp = 45000.25;
  All.Caption = QStringLiteral("Zażółć 'gęślą' jaźń\r\n") + QString(70, u'x');
  All.Options = TTextAll::opSecond;
  All.Value = QVariant(QVariantList{1, QStringLiteral("a")});
  All.Lines = {QStringLiteral("one"), QString(), QStringLiteral("it's")};
  All.Font.Color = 0xFF;
  All.Font.Style = TTextFont::fsItalic;
  for (int I = 0; I < 3; ++I) {
    auto *C = static_cast<TTextColumn *>(All.Columns.Add());
    C->Title = QStringLiteral("Col%1").arg(I);
    C->Width = I * 10;
    static_cast<TTextCell *>(C->Cells.Add())->Text = QStringLiteral("cell");
  }
  auto *Link = new TComponent(&All);
  Link->SetName(QStringLiteral("Link1"));
  All.Link = Link;
  All.Computed = QStringLiteral("computed");
  // 40 bytes are more than the 32 that fit on one line of binary data, so the block is written
  // over two lines.
  All.Blob = QByteArray(40, '\x5A');
  QString Text = ComponentToText(&All);
  // A child block and hand-written forms the writer does not make.
  Text.insert(Text.lastIndexOf(QLatin1String("end")),
              QStringLiteral("  Hex = $7F\r\n  object Panel1: TTextControl [0]\r\n    Left = 3\r\n"
                             "    inherited Label1: TTextControl\r\n    end\r\n  end\r\n"));
  return Text;
}

QString Mutate(QString T, std::mt19937 &Rng) {
  static const char16_t Interesting[] = {u'\'', u'#', u'(', u')',  u'<',  u'>', u'{',      u'}',
                                         u'[',  u']', u'=', u'.',  u'+',  u'$', u'0',      u'9',
                                         u'-',  u'E', u's', u'\r', u'\n', u' ', u'\u00F3', u'\0'};
  static const char *Huge[] = {"99999999999999999999", "#4294967296", "#65536",
                               "$FFFFFFFFFFFFFFFFF",   "1E99999",     "2147483648",
                               "-9223372036854775809", "1E39s",       "922337203685477.5808c"};
  static const char *Openers[] = {"(", "<item ", "object A: TTextControl\r\n", "[", "{", "A.B."};
  // Each text gets one to three damages, each applied to the result of the one before.
  for (uint32_t Count = 1 + Below(Rng, 3); Count > 0; --Count) {
    const qsizetype At = Below(Rng, T.size());
    switch (Below(Rng, 8)) {
    case 0:
      // A cut may have left the text empty, and then there is no character at At to change.
      if (!T.isEmpty())
        T[At] = QChar(char16_t(T[At].unicode() ^ (1u << Below(Rng, 8))));
      break;
    case 1:
      if (!T.isEmpty())
        T[At] = QChar(Interesting[Below(Rng, std::size(Interesting))]);
      break;
    // The + 1 lets the cut fall anywhere from an empty text to the full length.
    case 2: T.truncate(Below(Rng, T.size() + 1)); break;
    case 3: T.insert(At, T.mid(Below(Rng, T.size()), 1 + Below(Rng, 200))); break;
    case 4: T.remove(At, 1 + Below(Rng, 40)); break;
    case 5: {
      const QString Opener = QString::fromLatin1(Openers[Below(Rng, std::size(Openers))]);
      // Up to 2000 openers in a row go far past the parser's nesting limit of 256, so unbounded
      // recursion would show here.
      T.insert(At, Opener.repeated(1 + Below(Rng, 2000)));
      break;
    }
    case 6: T.insert(At, QString::fromLatin1(Huge[Below(Rng, std::size(Huge))])); break;
    case 7: {
      // A line moved elsewhere: wrong nesting.
      const qsizetype Start = T.lastIndexOf(QLatin1Char('\n'), At) + 1;
      const qsizetype End = T.indexOf(QLatin1Char('\n'), At);
      const QString Line = T.mid(Start, End < 0 ? -1 : End - Start + 1);
      T.remove(Start, Line.size());
      T.insert(Below(Rng, T.size()), Line);
      break;
    }
    }
  }
  return T;
}

// A component that already has a caption, a column and an owned control, so that a read which
// failed halfway would leave a visible difference.
struct TFreshRoot {
  TTextAll All;
  TFreshRoot() {
    All.SetName(QStringLiteral("All1"));
    All.Caption = QStringLiteral("before");
    All.Columns.Add();
    auto *Kept = new TTextControl(&All);
    Kept->SetName(QStringLiteral("Kept"));
  }
};

} // namespace

TEST(ObjectTextFuzz, SeedReads) {
  RegisterTextClasses();
  TFreshRoot Root;
  TextToComponent(Seed(), &Root.All);
  // The root held one column before the read; three afterwards means that reading replaces the
  // items and does not append to them.
  EXPECT_EQ(Root.All.Columns.Count(), 3);
  EXPECT_EQ(Root.All.ComponentCount(), 3);
  EXPECT_NE(Root.All.FindComponent(QStringLiteral("Label1")), nullptr);
}

TEST(ObjectTextFuzz, DamagedTextsAreReadOrRejectedWhole) {
  RegisterTextClasses();
  const QString Original = Seed();
  std::mt19937 Rng(0x0b7e7e57u); // fixed: every run reads the same texts
  constexpr int Mutations = 3000;
  int Read = 0, Rejected = 0;
  TAllocationWatch Watch;
  for (int I = 0; I < Mutations; ++I) {
    const QString Text = Mutate(Original, Rng);
    // A new root for each text, because a successful read changes it.
    TFreshRoot Root;
    const QString Before = ComponentToText(&Root.All);
    try {
      TextToComponent(Text, &Root.All);
      ++Read;
    } catch (const EFilerError &) {
      ++Rejected;
      // The text shows changed properties and items; the count is checked as well, since Kept must
      // remain the only owned component.
      if (ComponentToText(&Root.All) != Before || Root.All.ComponentCount() != 1) {
        ADD_FAILURE() << "mutation " << I << " changed the component:\n" << Text.toStdString();
        // Stops at the first failure, so the output holds one damaged text. The fixed seed brings
        // it back under the same number.
        return;
      }
    } catch (const std::exception &E) {
      // Any exception other than EFilerError fails the test: callers are to handle bad text
      // through that one class.
      ADD_FAILURE() << "mutation " << I << ": " << E.what() << "\n" << Text.toStdString();
      return;
    }
  }
  // Both outcomes must occur, or the damage missed the reader.
  EXPECT_GT(Read, 100);
  EXPECT_GT(Rejected, 1000);
  // The limit is 4 MiB for a single allocation, checked only where the watch can measure.
  if (Watch.Active()) {
    EXPECT_LT(Watch.Largest(), size_t(4) << 20) << "a read allocated far beyond its text";
  }
}
