// The parsers of user text in the choice dialogs under seeded damage, each against a
// reference written with the standard library: the report-choice items and the category
// check list's items and marks.

#include "MutateText.h"
#include "UiTestSupport.h"

#include "framework/ui/E_CheckList.h"
#include "framework/ui/E_ChoicePrintReport.h"
#include "platform/gui/CheckListBox.h"
#include "platform/gui/PopupMenu.h"

#include <QTreeWidget>
#include <random>
#include <set>
#include <sstream>

namespace {

struct TRefItem {
  std::string Caption;
  int Tag, Image;
  bool operator==(const TRefItem &) const = default;
};

// "Caption=ImageIndex" lines; ";" ends a line too; CR, LF or CR LF end lines; empty lines
// make no item but count; the image is the number after the first "=", 0 when it is none.
std::vector<TRefItem> ReferenceItems(const std::u16string &Text) {
  std::vector<std::u16string> Lines{{}};
  for (size_t I = 0; I < Text.size(); ++I) {
    const char16_t C = Text[I];
    if (C == u';' || C == u'\n' || C == u'\r') {
      if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
        ++I;
      Lines.emplace_back();
    } else {
      Lines.back() += C;
    }
  }
  if (Lines.back().empty())
    Lines.pop_back();
  std::vector<TRefItem> R;
  for (size_t I = 0; I < Lines.size(); ++I) {
    const std::u16string &L = Lines[I];
    if (L.empty())
      continue;
    const size_t Eq = L.find(u'=');
    const QString Caption = QString::fromStdU16String(Eq == std::u16string::npos ? L : L.substr(0, Eq));
    int Image = 0;
    if (Eq != std::u16string::npos) {
      const std::string Number = QString::fromStdU16String(L.substr(Eq + 1)).trimmed().toStdString();
      std::istringstream In(Number);
      long long V = 0;
      if (!Number.empty() && (In >> V) && In.eof() && V >= INT_MIN && V <= INT_MAX)
        Image = int(V);
    }
    R.push_back({Caption.toStdString(), int(I), Image});
  }
  return R;
}

} // namespace

TEST(UiDialogsFuzz, ReportChoiceItems) {
  GuiTest::App();
  const char *const Seeds[] = {"Pierwszy=0;Drugi=x;Trzeci=4", "Raport=12\r\nInny=-3\n\nBez", "=;=1;a=b=2"};
  const char *const Inserts[] = {"=", ";", "\r\n", "\n", "-", "+", "99999999999", " ", "0x10", "1e3"};
  std::mt19937 Rng(7118);
  for (int Round = 0; Round < 1500; ++Round) {
    const QString Text = MutateText(QString::fromUtf8(Seeds[Round % std::size(Seeds)]), Rng, Inserts, u";"_qs, 40);
    SCOPED_TRACE(Text.toStdString());
    TEChoicePrintReport Form;
    Form.SetItemsText(Text);
    std::vector<TRefItem> Made;
    TMenuItem *Root = Form.OwnMenu()->Items();
    for (int I = 0; I < Root->Count(); ++I)
      Made.push_back({Root->Items(I)->Caption().toStdString(), Root->Items(I)->Tag(), Root->Items(I)->ImageIndex()});
    ASSERT_EQ(Made, ReferenceItems(Text.toStdU16String()));
    // Items that are separators ("-") are not listed; every other one is.
    int Listed = 0;
    for (const TRefItem &I : Made)
      Listed += I.Caption != "-" ? 1 : 0;
    EXPECT_EQ(Form.lvReports->topLevelItemCount(), Listed);
  }
}

TEST(UiDialogsFuzz, CheckListTexts) {
  GuiTest::App();
  const char *const Seeds[] = {"a|b|c", "Zażółć|gęślą||jaźń|", "x"};
  const char *const CheckedSeeds[] = {"b,x", ",,a,", "jaźń,Zażółć"};
  const char *const Inserts[] = {"|", ",", "||", ",,", " ", "a", "b"};
  std::mt19937 Rng(7119);
  for (int Round = 0; Round < 1500; ++Round) {
    const QString Items = MutateText(QString::fromUtf8(Seeds[Round % 3]), Rng, Inserts, u"|"_qs, 20);
    const QString Checked = MutateText(QString::fromUtf8(CheckedSeeds[Round % 3]), Rng, Inserts, u","_qs, 20);
    SCOPED_TRACE(Items.toStdString() + " / " + Checked.toStdString());
    TECheckList Form;
    Form.Setup(Checked, Items, QStringLiteral(","), QStringLiteral("|"), false, false);
    // The reference: the non-empty parts; the marked ones are those among the checked parts.
    std::vector<QString> Parts;
    for (const QString &P : Items.split(QLatin1Char('|')))
      if (!P.isEmpty())
        Parts.push_back(P);
    std::set<QString> Marked;
    for (const QString &P : Checked.split(QLatin1Char(',')))
      Marked.insert(P);
    ASSERT_EQ(Form.clbItems->Count(), int(Parts.size()));
    QStringList Expected;
    for (size_t I = 0; I < Parts.size(); ++I) {
      EXPECT_EQ(Form.clbItems->Text(int(I)), Parts[I]);
      EXPECT_EQ(Form.clbItems->Checked(int(I)), Marked.count(Parts[I]) > 0);
      if (Marked.count(Parts[I]))
        Expected << Parts[I];
    }
    EXPECT_EQ(Form.CheckedItems(QStringLiteral(",")), Expected.join(QLatin1Char(',')));
  }
}
