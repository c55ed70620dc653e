/*
 * Points the settings store at a file in a temporary folder, then writes, reads and deletes values
 * there and checks that special files are refused. The file name is state shared by the whole
 * process, so both tests set it before using the store and reset it with a null name at the end.
 */
#include "platform/rtl/SettingsStore.h"

#include "SpecialFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SettingsStore, KeyPathsAreGroupsAndValuesTexts) {
  QTemporaryDir Dir;
  SetSettingsStoreFileName(Dir.filePath(QStringLiteral("s.ini")));
  QString Value = QStringLiteral("untouched");
  // A failed read leaves Value alone, so a caller can fill in its default beforehand.
  EXPECT_FALSE(ReadSettingsText(QStringLiteral("Programy Quistra\\kelmo"), QStringLiteral("Folder"), Value));
  EXPECT_EQ(Value, QStringLiteral("untouched"));
  WriteSettingsText(QStringLiteral("Programy Quistra\\kelmo\\Raporty"), QStringLiteral("Ostatni folder"),
                    QStringLiteral("/tmp/zażółć"));
  // Slashes and a trailing separator must reach the key written above with backslashes.
  ASSERT_TRUE(ReadSettingsText(QStringLiteral("Programy Quistra/kelmo/Raporty/"), QStringLiteral("Ostatni folder"),
                               Value));
  EXPECT_EQ(Value, QStringLiteral("/tmp/zażółć"));
  DeleteSettingsValue(QStringLiteral("Programy Quistra\\kelmo\\Raporty"), QStringLiteral("Ostatni folder"));
  EXPECT_FALSE(ReadSettingsText(QStringLiteral("Programy Quistra\\kelmo\\Raporty"), QStringLiteral("Ostatni folder"),
                                Value));
  SetSettingsStoreFileName(QString());
  EXPECT_TRUE(SettingsStoreFileName().endsWith(QStringLiteral("/Quistra/settings.ini")));
}

// QSettings waited for ever on a named pipe as the store's file.
TEST(SettingsStore, SpecialFilesAreRefusedAtOnce) {
  QTemporaryDir Dir;
  // The read's own result is dropped; the test passes when CheckRefused returns an empty text.
  EXPECT_EQ(SpecialFiles::CheckRefused(
                [](const QString &Path) {
                  SetSettingsStoreFileName(Path);
                  QString Value;
                  ReadSettingsText(QStringLiteral("Programy Quistra"), QStringLiteral("Folder"), Value);
                },
                Dir.filePath(QStringLiteral("s.ini"))),
            QString());
  SetSettingsStoreFileName(QString());
}
