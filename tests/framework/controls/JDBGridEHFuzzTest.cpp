// Seeded mutation test of a data grid's object text with customized columns: the text
// is cut, flipped, repeated and salted with unknown names, out-of-range numbers and
// broken collections. A read either succeeds (and what it read can be written and read
// again) or is refused and leaves the grid's columns as they were; it never crashes.
// Run it under -DKELMO_SANITIZE=ON as well.

#include "AllocationWatch.h"
#include "DBGridTestSupport.h"
#include "MutateText.h"

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"

#include <random>

namespace {

class DBGridFuzz : public DBGridFixture {
protected:
  // The columns as text: what a refused read must leave alone.
  static QString ColumnsText(TDBGridEH &G) {
    QString T;
    for (int I = 0; I < G.Columns()->Count(); ++I) {
      TColumnEH *C = G.Columns()->Items(I);
      T += QStringLiteral("%1|%2|%3|%4|%5|%6|%7;")
               .arg(C->FieldName(), C->Title()->Caption())
               .arg(C->Width())
               .arg(int(C->Alignment()))
               .arg(C->Color())
               .arg(C->PickList().join(QLatin1Char(',')))
               .arg(int(C->AssignedValues()));
    }
    return T + QString::number(G.FooterRowCount());
  }
};

TEST_F(DBGridFuzz, DamagedTextsReadWholeOrLeaveTheColumns) {
  MakeData(3);
  MakeGrid();
  Grid->Columns()->Clear();
  const char *const Names[] = {"NAME", "ID", "GONE", "DAY"};
  for (int I = 0; I < 4; ++I) {
    TColumnEH *C = Grid->Columns()->Add();
    C->SetFieldName(QString::fromLatin1(Names[I]));
    C->Title()->SetCaption(QStringLiteral("Tytuł %1|ąę").arg(I));
    C->SetWidth(40 + 10 * I);
    C->SetAlignment(I % 2 ? taRightJustify : taCenter);
    C->SetColor(I % 2 ? clYellow : clAqua);
    C->SetPickList({QStringLiteral("a%1").arg(I), QStringLiteral("b")});
    C->Title()->SetTitleButton(I == 1);
    C->SetDropDownRows(3 + I);
  }
  Grid->SetFooterRowCount(2);
  Grid->SetUseMultiTitle(true);
  Grid->SetFrozenCols(1);
  const QString Original = ComponentToText(Grid->Component());
  ASSERT_TRUE(Original.contains(QStringLiteral("Columns = <")));

  static const char *const Inserts[] = {
      "    item\r\n", "    end>\r\n", "    end\r\n", "end\r\n", "  Columns = <>\r\n", "  Columns = <\r\n",
      "      Width = 2147483647\r\n", "      Width = -99999\r\n", "      DropDownRows = -5\r\n",
      "      DropDownWidth = -2147483648\r\n", "      Alignment = taNowhere\r\n", "      Alignment = 9\r\n",
      "      ButtonStyle = cbsBogus\r\n", "      Title.SortMarker = smSideways\r\n", "      Color = clNoSuch\r\n",
      "      PickList.Strings = (\r\n'x')\r\n", "  FooterRowCount = 2147483647\r\n", "  FooterRowCount = -1\r\n",
      "  FrozenCols = 99999\r\n", "  TitleLines = 100000\r\n", "  RowLines = 2147483647\r\n",
      "  RowsHeight = 99999999\r\n", "  Options = [dgNothing]\r\n", "  DataSource = NoSuchSource\r\n",
      "'", "#0", "#65536", "<", "(", "|||||",
  };
  const int Iterations = qEnvironmentVariableIntValue("KELMO_FUZZ_ITERATIONS") > 0
                             ? qEnvironmentVariableIntValue("KELMO_FUZZ_ITERATIONS")
                             : 600;
  std::mt19937 Rng(0x6d1d36u); // fixed: every run reads the same texts
  TAllocationWatch Watch;
  int Read = 0, Refused = 0;
  for (int I = 0; I < Iterations; ++I) {
    const QString Text = MutateText(Original, Rng, Inserts, QStringLiteral("    item\r\n      Width = 9\r\n    end\r\n"), 60);
    TDBGridEH Target(&Window);
    Target.setObjectName(QStringLiteral("Grid1"));
    Target.setGeometry(0, 0, 300, 200);
    Target.SetDataSource(Source);
    Target.Columns()->Clear();
    TColumnEH *Kept = Target.Columns()->Add();
    Kept->SetFieldName(QStringLiteral("NAME"));
    Kept->Title()->SetCaption(QStringLiteral("Zostaje"));
    Kept->SetWidth(77);
    const QString Before = ColumnsText(Target);
    try {
      TextToComponent(Text, Target.Component());
      ++Read;
      // What was read writes and reads again, and the grid can be painted.
      const QString After = ComponentToText(Target.Component());
      TDBGridEH Again(&Window);
      Again.setObjectName(QStringLiteral("Grid1"));
      TextToComponent(After, Again.Component());
      EXPECT_EQ(Again.Columns()->Count(), Target.Columns()->Count()) << "iteration " << I;
      Target.show();
      (void)Target.grab();
    } catch (const std::exception &) {
      ++Refused;
      ASSERT_EQ(ColumnsText(Target), Before) << "iteration " << I << "\n" << Text.toStdString();
    }
  }
  EXPECT_GT(Read, Iterations / 20);
  EXPECT_GT(Refused, Iterations / 20);
  if (Watch.Active()) {
    EXPECT_LT(Watch.Largest(), size_t(64) << 20);
  }
}

} // namespace
