// The stored folder history read under seeded damage, against a reference written with the
// standard library, and read back unchanged after the list is written.

#include "MutateText.h"

#include "framework/ui/JReportFiles.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Lines end at CR, LF or CR LF; empty lines and lines with a character below 32 or DEL go.
std::vector<std::u16string> ReferenceLines(const std::u16string &Text) {
  std::vector<std::u16string> Lines{{}};
  for (size_t I = 0; I < Text.size(); ++I) {
    const char16_t C = Text[I];
    if (C == u'\r' || C == u'\n') {
      if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
        ++I;
      Lines.emplace_back();
    } else {
      Lines.back() += C;
    }
  }
  std::vector<std::u16string> Kept;
  for (const std::u16string &L : Lines) {
    bool Control = false;
    for (const char16_t C : L)
      Control = Control || C < 32 || C == 127;
    if (!L.empty() && !Control)
      Kept.push_back(L);
  }
  return Kept;
}

} // namespace

TEST(FolderHistoryFuzz, StoredHistoryText) {
  const char *const Seeds[] = {"/\r\n/home/\r\n", "/data/Raporty 2024/\r\n/mnt/ł ó/\n/srv\r", "\r\n\r\n/x"};
  const char *const Inserts[] = {"\r", "\n", "\r\n", "\t", "/", "\x01", "\x7f", " ", ".."};
  std::mt19937 Rng(7115);
  for (int Round = 0; Round < 3000; ++Round) {
    const QString Text = MutateText(QString::fromUtf8(Seeds[Round % std::size(Seeds)]), Rng, Inserts, u"\r\n"_qs, 50);
    SCOPED_TRACE(Text.toStdString());
    const QStringList Lines = FolderHistoryLines(Text);
    std::vector<std::u16string> Read;
    for (const QString &L : Lines)
      Read.push_back(L.toStdU16String());
    ASSERT_EQ(Read, ReferenceLines(Text.toStdU16String()));
    // What is written (the list's text) reads back as the same lines.
    TStringList List;
    for (const QString &L : Lines)
      List.Add(L);
    EXPECT_EQ(FolderHistoryLines(List.Text()), Lines);
  }
}
