// Seeded mutation tests of the two readers of stored layouts and histories.
// A damaged layout text applies without a crash, keeps every field, and the
// layout it leaves reads back unchanged through a fresh data set. A damaged
// ".sqh" file either loads or raises EReadError and leaves the history as it
// was. Run under -DKELMO_SANITIZE=ON too (tools/sanitize-tests).

#include "LayoutTestSupport.h"
#include "MutateText.h"

#include "framework/data/JLayout.h"
#include "framework/data/JSQLTextHistory.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

// The names come back sorted, so the position a layout gives a field plays no part in the
// comparison. Only a field that was lost, added or renamed makes two results differ.
QString SortedFieldNames(TDataSet *D) {
  QStringList Names = LayoutFieldOrder(D).split(u',');
  Names.sort();
  return Names.join(u',');
}

TEST(LayoutTextFuzz, DamagedTextsApplyAndReadBack) {
  auto Source = LayoutOrders();
  Source->FieldByName(u"NAME"_qs)->SetDisplayLabel(u"Klient | nazwa\\ziemia\r\nb"_qs);
  Source->FieldByName(u"CREATED"_qs)->SetDisplayLabel(u"_"_qs);
  static_cast<TNumericField *>(Source->FieldByName(u"AMOUNT"_qs))->SetDisplayFormat(u"#,##0.00;-#,##0.00"_qs);
  // With AMOUNT in front, the positions in the seed differ from those of a new LayoutOrders set,
  // so applying it has fields to move.
  Source->FieldByName(u"AMOUNT"_qs)->SetIndex(0);
  // The seed mixes three kinds of line: the current form with its escaped labels, a second line
  // for ID in the older form split by semicolons, and one for GHOST, a field the data set does not
  // have.
  const QString Seed = GetLayoutText(Source.get()) +
                       u"ID=ID;1;Nr;###,##0.00;-###,##0.00;\"\";15;1;1;1;4\r\nGHOST=GHOST|0|Duch|_|1|1|0|2|5\r\n"_qs;
  static const char *const Inserts[] = {
      "|", "||", "\\", "\\|", "\\n", "\\_", "\\=", "_", "=", "\r\n", "\n", "\r", ";", "\"", "0|\"", "|###", "#",
      "-1", "7", "99999999999", "$7FFFFFFF", "0x10", "\x01", "ID=", "amount=", "NAME", "AMOUNT=AMOUNT;3;",
      "CREATED=CREATED|-5|"};
  std::mt19937 Rng(20261213);
  const QString Names = SortedFieldNames(Source.get());
  for (int I = 0, N = FuzzIterations(3000); I < N; ++I) {
    const QString Text = MutateText(Seed, Rng, Inserts, u"|0"_qs, 40);
    SCOPED_TRACE(Text.toStdString());
    // A new data set each round keeps the effects of one damaged text out of the next.
    auto D = LayoutOrders();
    ASSERT_NO_THROW(ApplyLayoutText(D.get(), Text));
    ASSERT_EQ(SortedFieldNames(D.get()), Names);
    ASSERT_FALSE(D->ControlsDisabled());
    // The comparison starts from what the data set writes, not from the damaged text, because
    // parts the reader passed over, such as a line for a missing field, are not written back.
    const QString Written = GetLayoutText(D.get());
    auto Fresh = LayoutOrders();
    ApplyLayoutText(Fresh.get(), Written);
    ASSERT_EQ(GetLayoutText(Fresh.get()), Written);
  }
}

TEST(SQLTextHistoryFuzz, DamagedFilesLoadWholeOrNotAtAll) {
  TSQLTextHistory Source;
  // The statements hold a semicolon inside a quoted string, a doubled quote, a trailing comment
  // and line breaks of both kinds, so the saved file has quoting and splitting for the mutations
  // to upset.
  Source.LoadFromText(u"SELECT 'Łódź;' AS \"miasto\" FROM t -- uwaga\n;\r\nUPDATE t\nSET a = 'ż''x'\nWHERE id = 5;\n"
                      "SHOW TABLES;\nCALL p(1)"_qs);
  Source.SetCurrent(2);
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Path = Dir.filePath(u"historia.sqh"_qs);
  Source.SaveToFile(Path);
  QFile Saved(Path);
  ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
  // The file holds ANSI bytes. They are decoded here so that the mutations work on characters, and
  // encoded again before each write.
  const QString Seed = AnsiToWide(Saved.readAll());
  Saved.close();

  static const char *const Inserts[] = {"object ", "end\r\n", "item\r\n", "end>\r\n", "<", ">", "(", ")", "'", "''",
                                        "#0",      "#65536", "#39",      "+",       "Current = 99999999999\r\n",
                                        "Current = -5\r\n",  "SQLType = sqlNothing\r\n", "SQLType = 7\r\n",
                                        "Sql.Strings = (\r\n", "SQLTextCollection = <\r\n", "\x01", "\r", "="};
  std::mt19937 Rng(0x5eed5a11u);
  int Loaded = 0, Refused = 0;
  for (int I = 0, N = FuzzIterations(1000); I < N; ++I) {
    const QString Text = MutateText(Seed, Rng, Inserts, u"    item\r\n    end\r\n"_qs, 100);
    SCOPED_TRACE(Text.toStdString());
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(WideToAnsi(Text));
    F.close();
    TSQLTextHistory H;
    // The history starts with known statements and a current index other than 0, so a refused load
    // that had cleared or half filled it would show up against Before.
    H.LoadFromText(u"SELECT 'zostaje'; SELECT 2"_qs);
    H.SetCurrent(1);
    const QString Before = H.GetStoredText();
    try {
      H.LoadFromFile(Path);
      ++Loaded;
      // The text has no expected value after a mutation; the call checks that the current entry
      // can be read. The two range checks below also require at least one entry, since an empty
      // collection has no index that is at least 0 and below 0.
      H.GetSQLText();
      EXPECT_GE(H.Current(), 0);
      EXPECT_LT(H.Current(), H.SQLTextCollection()->Count());
    } catch (const EReadError &E) {
      // Just EReadError is caught, so a load that raises another kind of exception fails the test.
      ++Refused;
      EXPECT_TRUE(E.Message().contains(Path));
      EXPECT_EQ(H.GetStoredText(), Before);
    }
  }
  // Both counts must be above zero, otherwise the checks of one branch would never have run and
  // the test would pass without them.
  EXPECT_GT(Loaded, 0);
  EXPECT_GT(Refused, 0);
}

} // namespace
