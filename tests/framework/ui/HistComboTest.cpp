// The history combo over an in-memory history table: typed values join their
// (SysId, SubId) record's history once, oldest first, empty ones never; Ctrl+D removes
// the selected entry; another pair has its own list. Checked against the table's rows.

#include "UiTestSupport.h"

#include "framework/ui/JDBHistComboBox.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace HistComboTest {

struct THistory {
  TComponent Owner;
  TClientDataSet *H = new TClientDataSet(&Owner);
  TDataSource *HS = new TDataSource(&Owner);
  TClientDataSet *D = new TClientDataSet(&Owner);
  TDataSource *DS = new TDataSource(&Owner);
  THistory() {
    H->FieldDefs().Add(QStringLiteral("SysId"), ftInteger);
    H->FieldDefs().Add(QStringLiteral("SubId"), ftInteger);
    H->FieldDefs().Add(QStringLiteral("History"), ftMemo);
    H->CreateDataSet();
    HS->SetDataSet(H);
    D->FieldDefs().Add(QStringLiteral("TITLE"), ftString, 60);
    D->CreateDataSet();
    D->AppendRecord({Variant(QString())});
    DS->SetDataSet(D);
  }
  // The stored text of a pair, read from the table itself; "-" when it has no record.
  QString Stored(int Sys, int Sub) {
    for (H->First(); !H->Eof(); H->Next())
      if (H->FieldByName(QStringLiteral("SysId"))->AsInteger() == Sys &&
          H->FieldByName(QStringLiteral("SubId"))->AsInteger() == Sub)
        return H->FieldByName(QStringLiteral("History"))->AsString();
    return QStringLiteral("-");
  }
};

void Type(TDBHistComboBox &Box, const QString &Text) {
  Box.lineEdit()->selectAll();
  GuiTest::PressKey(Box.lineEdit(), Qt::Key_Delete);
  for (QChar C : Text)
    GuiTest::PressKey(Box.lineEdit(), Qt::Key_A, Qt::NoModifier, QString(C));
  GuiTest::PressKey(Box.lineEdit(), Qt::Key_Return);
}

using HistCombo = UiFixture;

TEST_F(HistCombo, TypedValuesJoinTheirPairsHistoryOnce) {
  THistory T;
  TDBHistComboBox Box;
  Box.SetDataSource(T.DS);
  Box.SetDataField(QStringLiteral("TITLE"));
  Box.SetHistSource(T.HS);
  Box.SetHistSysId(7);
  Box.SetHistSubId(1001);
  Box.show();
  struct TStep {
    const char *Typed;
    const char *Stored;
  } const Steps[] = {
      {"Kowalski", "Kowalski"},
      {"Nowak", "Kowalski\rNowak"},
      {"Kowalski", "Kowalski\rNowak"},
      {"", "Kowalski\rNowak"},
      {"O'Hara \\ 1,5", "Kowalski\rNowak\rO'Hara \\ 1,5"},
  };
  for (const TStep &S : Steps) {
    SCOPED_TRACE(S.Typed);
    Type(Box, QString::fromUtf8(S.Typed));
    EXPECT_EQ(T.D->FieldByName(QStringLiteral("TITLE"))->AsString(), QString::fromUtf8(S.Typed));
    EXPECT_EQ(T.Stored(7, 1001), QString::fromUtf8(S.Stored));
    EXPECT_EQ(Box.History(), QString::fromUtf8(S.Stored).split(u'\r'));
  }
  EXPECT_EQ(T.H->RecordCount(), 1);

  // Ctrl+D removes the selected entry.
  Box.setCurrentIndex(0);
  GuiTest::PressKey(&Box, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(T.Stored(7, 1001), QStringLiteral("Nowak\rO'Hara \\ 1,5"));
  EXPECT_EQ(Box.History(), (QStringList{QStringLiteral("Nowak"), QStringLiteral("O'Hara \\ 1,5")}));

  // Another pair has its own list; coming back reloads the first.
  Box.SetHistSubId(1002);
  EXPECT_TRUE(Box.History().isEmpty());
  Type(Box, QStringLiteral("Zieliński"));
  EXPECT_EQ(T.Stored(7, 1002), QStringLiteral("Zieliński"));
  EXPECT_EQ(T.Stored(7, 1001), QStringLiteral("Nowak\rO'Hara \\ 1,5"));
  Box.SetHistSysId(8);
  EXPECT_TRUE(Box.History().isEmpty());
  Box.SetHistSysId(7);
  Box.SetHistSubId(1001);
  EXPECT_EQ(Box.History().size(), 2);
  EXPECT_EQ(T.H->RecordCount(), 2);
  // A value the history's code page cannot hold is refused and leaves the record as it was.
  EXPECT_ANY_THROW(Box.StoreValue(QString(QChar(0x4E2D))));
  EXPECT_EQ(T.H->State(), dsBrowse);
  EXPECT_EQ(T.Stored(7, 1001), QStringLiteral("Nowak\rO'Hara \\ 1,5"));
}

TEST_F(HistCombo, WithoutAnOpenHistoryNothingIsKept) {
  THistory T;
  T.H->Close();
  TDBHistComboBox Box;
  Box.SetDataSource(T.DS);
  Box.SetDataField(QStringLiteral("TITLE"));
  Box.SetHistSource(T.HS);
  Box.show();
  Type(Box, QStringLiteral("Kowalski"));
  EXPECT_EQ(T.D->FieldByName(QStringLiteral("TITLE"))->AsString(), QStringLiteral("Kowalski"));
  EXPECT_TRUE(Box.History().isEmpty());
  GuiTest::PressKey(&Box, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Box.HistSysIdFieldName(), QStringLiteral("SysId"));
  EXPECT_EQ(Box.HistSubIdFieldName(), QStringLiteral("SubId"));
  EXPECT_EQ(Box.HistHistoryFieldName(), QStringLiteral("History"));
  EXPECT_EQ(HistoryDataSource, nullptr);
}

} // namespace HistComboTest
