// Seeded mutation test of the ".sqb" reader: cuts, flipped bits, repeated
// ranges and deep nesting of the full statement's file either load or raise
// EReadError naming the file, with no crash, hang or huge allocation, and a
// failed load leaves the statement's object text as it was. Run under
// -DKELMO_SANITIZE=ON too (tools/sanitize-tests).

#include "AllocationWatch.h"
#include "MutateText.h"
#include "SQBTestSupport.h"

#include "framework/core/JObjectText.h"
#include "framework/data/JSQB.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/Exception.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

TEST(SQBFileFuzz, DamagedFilesLoadWholeOrNotAtAll) {
  const QString Seed = AnsiToWide(FileBytes(SQBFilesDir() + QStringLiteral("full.sqb")));
  ASSERT_FALSE(Seed.isEmpty());
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Path = Dir.filePath(QStringLiteral("zestawienie.sqb"));

  static const char *const Inserts[] = {
      "object ", "end\r\n", "item\r\n", "end>\r\n", "<", ">", "(", ")", "'", "''", "#0", "#65536", "#39", "+", "{",
      "}", "{0", "Tag = 99999999999\r\n", "SQBType = 7\r\n", "ViewDimPane = dvpX\r\n", "Composite = <\r\n",
      "FilterConteners = Owner\r\n", "FilterConteners = SQBParams\r\n", "Params = nil\r\n",
      "ExternalData = {00FF}\r\n", "SQL.Strings = (\r\n", "NestedFilters = <\r\n", "\x01", "\r", "=", "."};
  std::mt19937 Rng(0x5a1b0e57u);
  int Loaded = 0, Refused = 0;
  TAllocationWatch Watch;
  for (int I = 0, N = FuzzIterations(600); I < N; ++I) {
    // Every tenth text nests composites far deeper than any statement would.
    const QString Text =
        I % 10 == 9 ? QString(Seed).replace(u"Composite = <>"_qs,
                                            u"Composite = <\r\nitem\r\nComposite = <\r\n"_qs.repeated(300))
                    : MutateText(Seed, Rng, Inserts, u"        item\r\n        end\r\n"_qs, 100);
    SCOPED_TRACE(I);
    WriteFileBytes(Path, WideToAnsi(Text));
    TSQB S;
    S.SetName(QStringLiteral("SQB"));
    S.SetTitle(QStringLiteral("zostaje"));
    S.SetSQLText(QStringLiteral("SELECT 'zostaje'"));
    S.ViewDimCollection()->Add()->SetFieldName(QStringLiteral("k"));
    S.ExternalData().WriteBuffer("ab", 2);
    const QString Before = ComponentToObjectText(&S, true);
    try {
      S.LoadFromFile(Path);
      ++Loaded;
    } catch (const EReadError &E) {
      ++Refused;
      EXPECT_TRUE(E.Message().contains(Path));
      EXPECT_EQ(ComponentToObjectText(&S, true), Before);
      EXPECT_EQ(S.ExternalData().ToBytes(), QByteArray("ab"));
    }
  }
  EXPECT_GT(Loaded, 0);
  EXPECT_GT(Refused, 0);
  // The largest text holds under 100,000 characters: nothing needs more than a few megabytes.
  if (Watch.Active()) {
    EXPECT_LT(Watch.Largest(), size_t(64) << 20);
  }
}

} // namespace
