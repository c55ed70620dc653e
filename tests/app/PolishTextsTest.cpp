// The program speaks Polish: a statement that cannot be read is reported in Polish naming
// its file, and the toolkit's own dialogs take Qt's Polish translations when they are
// installed (without them the program starts all the same).

#include "platform/gui/GuiTestSupport.h"

#include "app/ProgramStart.h"
#include "framework/data/JSQB.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

namespace {

class PolishTexts : public GuiTest::Fixture {};

} // namespace

TEST_F(PolishTexts, StatementReadErrorsNameTheFile) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  struct {
    const char *Name;
    QByteArray Bytes;
    const char *Reason; // the end of the message
  } const Cases[] = {
      {"empty", QByteArray(), "plik nie zawiera tekstu zestawienia"},
      {"unterminated string", "object SQB: TSQB\r\n  SQLText.Strings = (\r\n    'SELECT 1\r\n", nullptr},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Path = Dir.filePath(QString::fromLatin1(C.Name) + u".sqb"_qs);
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(C.Bytes);
    F.close();
    TSQB Statement;
    try {
      Statement.LoadFromFile(Path);
      ADD_FAILURE() << "no error";
    } catch (const EReadError &E) {
      const QString Message = E.Message();
      EXPECT_TRUE(Message.startsWith(u"Nie można odczytać zestawienia \""_qs + Path + u"\": "_qs))
          << Message.toStdString();
      if (C.Reason) {
        EXPECT_TRUE(Message.endsWith(QString::fromUtf8(C.Reason))) << Message.toStdString();
      }
    }
  }
}

TEST_F(PolishTexts, ToolkitDialogsTakeQtsPolishTexts) {
  // No translations where none are: the program goes on in English.
  QTemporaryDir Empty;
  EXPECT_EQ(ToolkitTranslations(Empty.path()), nullptr);
  EXPECT_EQ(ToolkitTranslations(Empty.filePath(u"brak"_qs)), nullptr);

  const QString Folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFile::exists(Folder + u"/qtbase_pl.qm"_qs))
    GTEST_SKIP() << "Qt's Polish translations (qt6-translations-l10n) are not installed in " << Folder.toStdString();
  const std::unique_ptr<QTranslator> Translations = ToolkitTranslations();
  ASSERT_NE(Translations, nullptr);
  struct {
    const char *Context;
    const char *Text;
  } const Texts[] = {{"QFileDialog", "Save As"},
                     {"QFileDialog", "Look in:"},
                     {"QPrintDialog", "Print to File (PDF)"},
                     {"QPrintPreviewDialog", "Print Preview"}};
  for (const auto &T : Texts)
    EXPECT_EQ(QCoreApplication::translate(T.Context, T.Text), QString::fromLatin1(T.Text));
  QCoreApplication::installTranslator(Translations.get());
  for (const auto &T : Texts) {
    SCOPED_TRACE(T.Text);
    const QString Shown = QCoreApplication::translate(T.Context, T.Text);
    EXPECT_FALSE(Shown.isEmpty());
    EXPECT_NE(Shown, QString::fromLatin1(T.Text));
  }
  QCoreApplication::removeTranslator(Translations.get());
}
