/*
 * Loads 400 seeded mutations of one small image table, each into a new module, and checks that a
 * load either throws and leaves the 16-pixel list empty or yields indexes in range. An allocation
 * watch, where active, bounds the largest block asked for during the loop. A separate test runs
 * the JAppModule startup entry by hand and follows the global AppModule from creation to release.
 */
#include "AppModuleSupport.h"

#include "AllocationWatch.h"
#include "MutateText.h"
#include "framework/core/JStartup.h"
#include "platform/rtl/Scope.h"

#include <QFile>
#include <QTemporaryDir>
#include <random>

using namespace AppModuleTest;

namespace {

class AppImagesFuzz : public Fixture {};

QByteArray BitmapBytes(int Size) {
  QImage Image(Size, Size, QImage::Format_RGB32);
  Image.fill(Qt::darkCyan);
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  Image.save(&Buffer, "BMP");
  return Bytes;
}

} // namespace

// Seeded damage to an image table: a table is refused whole (the module keeps
// what it had) or loads, skipping pictures it cannot decode; nothing crashes,
// reads past its bytes or allocates what a damaged size claims.
TEST_F(AppImagesFuzz, DamagedImageTablesAreRefusedOrSkipped) {
  const QString Packet = ImagesPacket({{"A", "ICO", {IconBytes(16, Qt::red), IconBytes(24, Qt::green), {}, {}}},
                                       {"B", "BMP", {BitmapBytes(16), {}, BitmapBytes(32), BitmapBytes(48)}}});
  const char *const Inserts[] = {"<V>", "</V>", "<N/>", "AAAA", "Qk0", "AAABAA", "&#0;", "<ROW>", "99999999"};
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("Images.xml"));
  const QtMessageHandler Previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  // Restores the handler on every way out of the test, including the early return of a failed
  // ASSERT.
  TScopeExit Restore([Previous] { qInstallMessageHandler(Previous); });
  // The fixed seed starts each run from the same generator state, so a failure can be repeated.
  std::mt19937 Rng(4141);
  int Refused = 0, Loaded = 0;
  TAllocationWatch Watch;
  for (int I = 0; I < 400; ++I) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(MutateText(Packet, Rng, Inserts, QStringLiteral("QUFB"), 50).toUtf8());
    File.close();
    TDAppModule Module;
    try {
      Module.LoadImages(Path);
      ++Loaded;
      // Two keys can take indexes 0 and 1 at most; -1, for a key without a picture of that size,
      // passes too.
      for (int S = 0; S < 4; ++S)
        EXPECT_LE(Module.GetImageIndex(S, QStringLiteral("BMP")), 1);
    } catch (const Exception &) {
      ++Refused;
      // The module is new in this round, so what a refusal leaves in place is an empty list.
      EXPECT_EQ(Module.GetImageList16()->Count(), 0);
    }
  }
  // Both counts must be above zero, or the damage was too heavy or too light to try both outcomes.
  EXPECT_GT(Refused, 0);
  EXPECT_GT(Loaded, 0);
  if (Watch.Active()) {
    EXPECT_LT(Watch.Largest(), size_t(64) << 20);
  }
}

TEST_F(AppImagesFuzz, TheStartupEntryMakesAndReleasesTheModule) {
  InstallAppModuleStartupUnit();
  TScopeExit Clear([] { ClearStartupSlot(QStringLiteral("UIServices")); });
  const TStartupEntry *Entry = nullptr;
  // Both loops bind by reference because Entry keeps an address; a copied unit or entry would
  // leave it dangling.
  for (const TStartupUnit &Unit : StartupUnits())
    if (Unit.Name == QLatin1String("UIServices"))
      for (const TStartupEntry &E : Unit.Entries)
        if (E.Name == QLatin1String("JAppModule"))
          Entry = &E;
  ASSERT_NE(Entry, nullptr);
  Entry->Initialization();
  ASSERT_NE(AppModule, nullptr);
  // A QPointer holds no ownership and turns null when its object is destroyed, so it can show
  // below that Finalization really deletes the module.
  QPointer<TDAppModule> Module = dynamic_cast<TDAppModule *>(AppModule.get());
  ASSERT_TRUE(Module);
  EXPECT_EQ(Module->Owner(), nullptr);
  QString Current;
  AppModule->GetCurrentCore(Current);
  EXPECT_EQ(Current, QStringLiteral("-999"));
  Entry->Finalization();
  EXPECT_EQ(AppModule, nullptr);
  EXPECT_TRUE(Module.isNull()) << "the last reference went with AppModule";
}
