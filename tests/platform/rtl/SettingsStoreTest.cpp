#include "platform/rtl/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SettingsStore, KeyPathsAreGroupsAndValuesTexts) {
  QTemporaryDir Dir;
  SetSettingsStoreFileName(Dir.filePath(QStringLiteral("s.ini")));
  QString Value = QStringLiteral("untouched");
  EXPECT_FALSE(ReadSettingsText(QStringLiteral("Programy Quistra\\kelmo"), QStringLiteral("Folder"), Value));
  EXPECT_EQ(Value, QStringLiteral("untouched"));
  WriteSettingsText(QStringLiteral("Programy Quistra\\kelmo\\Raporty"), QStringLiteral("Ostatni folder"),
                    QStringLiteral("/tmp/zażółć"));
  ASSERT_TRUE(ReadSettingsText(QStringLiteral("Programy Quistra/kelmo/Raporty/"), QStringLiteral("Ostatni folder"),
                               Value));
  EXPECT_EQ(Value, QStringLiteral("/tmp/zażółć"));
  DeleteSettingsValue(QStringLiteral("Programy Quistra\\kelmo\\Raporty"), QStringLiteral("Ostatni folder"));
  EXPECT_FALSE(ReadSettingsText(QStringLiteral("Programy Quistra\\kelmo\\Raporty"), QStringLiteral("Ostatni folder"),
                                Value));
  SetSettingsStoreFileName(QString());
  EXPECT_TRUE(SettingsStoreFileName().endsWith(QStringLiteral("/Quistra/settings.ini")));
}
