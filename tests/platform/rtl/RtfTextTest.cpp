// The RTF text reader: documents whose text is known, the same documents read by
// LibreOffice, and damaged documents read without a crash, a hang or a text longer than
// the document.

#include "platform/rtl/RtfText.h"

#include "MutateText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <random>

namespace {

// Name is more than a label: the LibreOffice test picks its documents by it.
struct TRtfCase {
  const char *Name;
  const char *Rtf;
  const char *Text; // UTF-8
};

const TRtfCase RtfCases[] = {
    {"plain", "{\\rtf1\\ansi Hello\\par World}", "Hello\nWorld"},
    {"code page 1250",
     "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
     "\\f0\\fs20 Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 ja\\'9f\\'f1\\par}",
     "Zażółć gęślą jaźń\n"},
    {"unicode with fallback", "{\\rtf1\\ansi\\uc1 \\u321?\\u243?d\\u378?\\par}", "Łódź\n"},
    {"unicode with two fallback bytes", "{\\rtf1\\ansi\\uc2 a\\u8364\\'80\\'80b}", "a€b"},
    {"negative unicode", "{\\rtf1\\ansi \\u-3913?x}", "\xef\x82\xb7x"},
    {"escapes and symbols", "{\\rtf1\\ansi a\\\\b\\{c\\}\\tab d\\~e\\_f}", "a\\b{c}\td\xc2\xa0" "e-f"},
    {"skipped destinations",
     "{\\rtf1\\ansi{\\info{\\title Tytul}{\\author Ktos}}{\\*\\generator Gen;}{\\stylesheet{\\s0 Normal;}}"
     "Tekst{\\*\\bkmkstart b}{\\pict\\pngblip 89504e47}\\par}",
     "Tekst\n"},
    {"binary skipped", "{\\rtf1\\ansi A{\\*\\blob\\bin4 \x01}{}}B}", "AB"},
    {"field result kept, instruction left out",
     "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}\\par}", "link\n"},
    {"line and page", "{\\rtf1\\ansi a\\line b\\page c}", "a\nb\nc"},
    {"groups keep formatting scoped", "{\\rtf1\\ansi {\\b bold} {\\i it}\\par}", "bold it\n"},
};

class RtfText : public ::testing::Test {};

} // namespace

TEST_F(RtfText, KnownDocuments) {
  for (const TRtfCase &C : RtfCases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(RtfToText(QByteArray(C.Rtf)), QString::fromUtf8(C.Text));
    EXPECT_TRUE(LooksLikeRtf(QByteArray(C.Rtf)));
  }
  // The signature counts only at the start of the bytes, not further on.
  EXPECT_FALSE(LooksLikeRtf(QByteArray("plain {\\rtf1")));
}

// LibreOffice reads the documents that carry ordinary text as we do (line by line,
// blanks at the ends aside).
TEST_F(RtfText, AsLibreOfficeReadsThem) {
  const QString Office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (Office.isEmpty())
    GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  QTemporaryDir Dir;
  // These must be spelt exactly as the names in RtfCases, since a name that matches no case adds
  // no file.
  const char *const Picked[] = {"plain", "code page 1250", "unicode with fallback", "field result kept, instruction left out",
                                "groups keep formatting scoped", "line and page"};
  QStringList Files;
  for (const TRtfCase &C : RtfCases)
    for (const char *P : Picked)
      if (std::string(P) == C.Name) {
        // The running count makes the names 0.rtf, 1.rtf and so on, which stay unique and lead to
        // the converted file later. F closes at the end of this block, so the bytes are on disk
        // before the converter starts.
        QFile F(Dir.filePath(QString::number(Files.size()) + QStringLiteral(".rtf")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(C.Rtf);
        Files << F.fileName();
      }
  QProcess P;
  // A profile of its own inside the temporary folder keeps the run apart from the user's settings
  // and from an office already running.
  P.start(Office, QStringList{QStringLiteral("-env:UserInstallation=file://") + Dir.filePath(QStringLiteral("profile")),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                              QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"),
                              Dir.filePath(QStringLiteral("out"))} + Files);
  // The limit is three minutes, as the first start has to build the new profile.
  ASSERT_TRUE(P.waitForFinished(180000));
  // Brings both texts to one form: line ends become LF, a byte-order mark goes, lines are trimmed
  // and empty lines at the end are dropped. "link\n" and "link" thus both become the single line
  // "link".
  const auto Lines = [](QString T) {
    T.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QChar(0xFEFF), QString());
    QStringList L = T.split(QLatin1Char('\n'));
    for (QString &S : L)
      S = S.trimmed();
    while (!L.isEmpty() && L.last().isEmpty())
      L.removeLast();
    return L;
  };
  for (const QString &Name : Files) {
    SCOPED_TRACE(Name.toStdString());
    QFile Rtf(Name), Txt(Dir.filePath(QStringLiteral("out/") + QFileInfo(Name).completeBaseName() + QStringLiteral(".txt")));
    ASSERT_TRUE(Rtf.open(QIODevice::ReadOnly));
    // If the converter wrote no file, its error output explains the failure.
    ASSERT_TRUE(Txt.open(QIODevice::ReadOnly)) << P.readAllStandardError().toStdString();
    EXPECT_EQ(Lines(RtfToText(Rtf.readAll())), Lines(QString::fromUtf8(Txt.readAll())));
  }
}

TEST_F(RtfText, DamagedDocuments) {
  // Fragments that break the syntax in different ways: unbalanced braces, control words cut short,
  // a binary length far beyond the document, bad hex digits and a number too long for an int.
  const char *const Inserts[] = {"{", "}", "\\", "\\'", "\\u", "\\u-", "\\uc9", "\\bin999999999 ", "\\*", "\\ansicpg",
                                 "\\ansicpg65001", "\\par", "\\'zz", "99999999999999", "{\\fonttbl "};
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 Rng(20261213);
  for (int Round = 0; Round < 6000; ++Round) {
    const TRtfCase &Seed = RtfCases[size_t(Round) % std::size(RtfCases)];
    // Latin-1 maps each byte to one character and back, so the size of Bytes is a fair bound for
    // the text.
    const QString Damaged = MutateText(QString::fromLatin1(Seed.Rtf), Rng, Inserts, QStringLiteral("{"), 5000);
    const QByteArray Bytes = Damaged.toLatin1();
    SCOPED_TRACE(Bytes.left(300).toStdString());
    const QString Text = RtfToText(Bytes);
    // Every character of the text stands for at least one byte of the document.
    ASSERT_LE(Text.size(), Bytes.size());
  }
}
