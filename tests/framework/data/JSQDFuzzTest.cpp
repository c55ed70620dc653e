// Seeded mutation test of the ".sqd" reader: cuts, flipped bits, repeated
// ranges, stray markup and deep nesting of a full document's file either load
// or raise EReadError naming the file, with no crash, hang or huge
// allocation, and a failed load leaves the document as it was. Run under
// -DKELMO_SANITIZE=ON too (tools/sanitize-tests).

#include "AllocationWatch.h"
#include "MutateText.h"
#include "SQBTestSupport.h"

#include "framework/core/JmStoreUtils.h"
#include "framework/data/JSQD.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/Exception.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

TEST(SQDFileFuzz, DamagedFilesLoadWholeOrNotAtAll) {
  JmStoreUtilsInitialization();
  struct TEnd {
    ~TEnd() { JmStoreUtilsFinalization(); }
  } End;
  TSQB Full;
  FillFullStatement(Full);
  TSQD Seed;
  Seed.AssignFromSQB(&Full);
  Seed.InitFinalSQL()->Add()->SetSQLText(QStringLiteral("SET @a = 1"));
  Seed.TempTables()->Add()->TableName = QStringLiteral("tmp");
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Path = Dir.filePath(QStringLiteral("zestawienie.sqd"));
  Seed.SaveToFile(Path);
  const QString Text = AnsiToWide(FileBytes(Path));
  ASSERT_FALSE(Text.isEmpty());

  static const char *const Inserts[] = {
      "<", ">", "</", "&", "&#0;", "&#xFFFF;", "&#65;", "&lt;", "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>", "&a;",
      "<TSQD>", "</TSQD>", "<CollectionItems.>", "</CollectionItems.>", "<TViewDimItem>", "<Tag>99999999999</Tag>",
      "<SQBType>sqtNone</SQBType>", "<ViewDimPane>dvpX</ViewDimPane>", "<DataType>ftNope</DataType>",
      "<SQL>\"a,b</SQL>", "<![CDATA[", "]]>", "\x01", "\r", "$32", "<?xml version=\"1.0\"?>"};
  std::mt19937 Rng(0x5d0f11e5u);
  int Loaded = 0, Refused = 0;
  TAllocationWatch Watch;
  for (int I = 0, N = FuzzIterations(400); I < N; ++I) {
    // Every tenth text nests composites far deeper than any document would.
    const QString Mutated =
        I % 10 == 9 ? QString(Text).replace(u"<Composite>"_qs,
                                            u"<Composite><CollectionItems.><TViewDimItem><Composite>"_qs.repeated(300))
                    : MutateText(Text, Rng, Inserts, u"<TViewDimItem><FieldName>x</FieldName></TViewDimItem>"_qs, 100);
    SCOPED_TRACE(I);
    WriteFileBytes(Path, WideToAnsi(Mutated));
    TSQD Doc;
    Doc.Properties()->Title = QStringLiteral("zostaje");
    Doc.SetSQLText(QStringLiteral("SELECT 'zostaje'"));
    Doc.ViewDimCollection()->Add()->SetFieldName(QStringLiteral("k"));
    Doc.TempTables()->Add()->TableName = QStringLiteral("zostaje");
    const QString Before = Doc.GetStoredText();
    try {
      Doc.LoadFromFile(Path);
      ++Loaded;
    } catch (const EReadError &E) {
      ++Refused;
      EXPECT_TRUE(E.Message().contains(Path));
      EXPECT_EQ(Doc.GetStoredText(), Before);
    }
    EXPECT_FALSE(Doc.ComponentState().testAnyFlags(csLoading | csReading));
  }
  EXPECT_GT(Loaded, 0);
  EXPECT_GT(Refused, 0);
  if (Watch.Active()) {
    EXPECT_LT(Watch.Largest(), size_t(64) << 20);
  }
}

} // namespace
