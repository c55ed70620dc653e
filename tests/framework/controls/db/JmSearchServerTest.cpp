// The similar search on a MariaDB table, through the program's connection (the SQL work
// service), with real keys offscreen. The statements are counted and read on the server
// (its general log, on the server of these cases' own, which they may reconfigure):
// nothing below the minimum length, one query a pause after the last key, the rows it
// gives in the drop-down, a choice positioning the target, and hostile texts that the
// server reads back exactly as typed, inside the template's one literal.

#include "TestServer.h"
#include "framework/data/db/ServerTestSupport.h"
#include "framework/controls/StatementTokens.h"
#include "platform/gui/GuiTestSupport.h"

#include "framework/controls/JmSearch.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DB.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/dbgui/DBLookupList.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

const QString Template = u"SELECT id, name FROM birds WHERE name LIKE '%s%%' ORDER BY name"_qs;

class OwnServerSimilarSearch : public GuiTest::Fixture {
protected:
  void SetUp() override {
    REQUIRE_OWN_TEST_SERVER();
    Conn = TTestServer::Own().NewConnection(&Owner);
    Conn->Open();
    Conn->ExecSQL(u"CREATE DATABASE IF NOT EXISTS similar_search CHARACTER SET utf8mb4"_qs);
    Conn->ExecSQL(u"USE similar_search"_qs);
    Conn->ExecSQL(u"DROP TABLE IF EXISTS birds"_qs);
    Conn->ExecSQL(u"CREATE TABLE birds (id INT PRIMARY KEY, name VARCHAR(60) NOT NULL) CHARACTER SET utf8mb4"_qs);
    // 7 names starting "kaw", 50 starting "sik", and a few others.
    QStringList Values;
    int Id = 0;
    for (int I = 1; I <= 7; ++I)
      Values << QStringLiteral("(%1, 'kawka %2')").arg(++Id).arg(I);
    for (int I = 1; I <= 50; ++I)
      Values << QStringLiteral("(%1, 'sikora %2')").arg(++Id).arg(I, 2, 10, QLatin1Char('0'));
    Values << QStringLiteral("(%1, 'żuraw')").arg(++Id);
    Values << QStringLiteral("(%1, 'O''Hara')").arg(++Id);
    Conn->ExecSQL(u"INSERT INTO birds VALUES "_qs + Values.join(u", "_qs));
    Log = TTestServer::Own().NewConnection(&Owner);
    Log->Open();
    Log->ExecSQL(u"SET GLOBAL log_output = 'TABLE'"_qs);
    Log->ExecSQL(u"SET GLOBAL general_log = 1"_qs);
    Thread = ServerValue(Conn, u"SELECT CONNECTION_ID()"_qs).toLongLong();
    Work = std::make_shared<TSqlWork>();
    Work->SetConnection(Conn);
    Saved = ConnectSupport;
    ConnectSupport = Work;
    // The target: the same birds in a client data set of the program's.
    Target = new TClientDataSet(&Owner);
    Target->FieldDefs().Add(u"id"_qs, ftInteger);
    Target->FieldDefs().Add(u"name"_qs, ftString, 60);
    Target->CreateDataSet();
    for (int I = 1; I <= Id; ++I)
      Target->AppendRecord({Variant(I), Variant(QString())});
    Target->First();
    Window.resize(600, 500);
    Box = CreateSearchBox(&Window, &Window, true, 3, 200, true);
    Box->Params()->SQLTemplate = Template;
    Box->Params()->SimilarKeyField = u"id"_qs;
    Box->Params()->SimilarListFields = u"name"_qs;
    Box->Params()->SetTarget(u"id"_qs, Target);
    Box->Params()->Timer().setInterval(Pause);
    Box->Rebind();
    Box->OnChoice = [this](TObject *, bool Found, TDataSet *, const QString &Text) {
      Choices << QStringLiteral("%1 %2").arg(int(Found)).arg(Text);
    };
    Window.show();
    Window.activateWindow();
    QApplication::processEvents();
    Box->ShowBox(QString(), &Window, 300, 10, 10, 0, alNone);
  }
  void TearDown() override {
    if (Log) {
      Log->ExecSQL(u"SET GLOBAL general_log = 0"_qs);
      Log->ExecSQL(u"TRUNCATE TABLE mysql.general_log"_qs);
    }
    if (Work)
      ConnectSupport = Saved;
  }
  // The statements the server took from the search's connection so far.
  QStringList Statements() {
    TMySQLQuery *Q = NewQuery(Log, Log, QString(),
                              QStringLiteral("SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE "
                                             "thread_id = %1 AND command_type IN ('Query', 'Execute') "
                                             "AND argument LIKE 'SELECT id%%' ORDER BY event_time")
                                  .arg(Thread));
    Q->Open();
    QStringList L;
    for (; !Q->Eof(); Q->Next())
      L << Q->Fields()[0]->AsString();
    delete Q;
    return L;
  }
  void Type(const QString &Text, int GapMs = 0) {
    for (QChar C : Text) {
      GuiTest::PressKey(Box->InnerEdit(), 0, Qt::NoModifier, QString(C));
      Wait(GapMs);
    }
  }
  static void Wait(int Ms) {
    QElapsedTimer T;
    T.start();
    do
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    while (T.elapsed() < Ms);
  }
  // Waits for the pause to run out (twice over), so a pending search runs.
  void Settle() { Wait(Pause * 3); }

  static constexpr int Pause = 60;
  TComponent Owner;
  QWidget Window;
  TMySQLConnection *Conn = nullptr;
  TMySQLConnection *Log = nullptr;
  qlonglong Thread = 0;
  std::shared_ptr<TSqlWork> Work;
  std::shared_ptr<IConnectSupport> Saved;
  TClientDataSet *Target = nullptr;
  TJcxLookupComboBox *Box = nullptr;
  QStringList Choices;
};

TEST_F(OwnServerSimilarSearch, MinimumLengthPauseAndRows) {
  Type(u"ka"_qs);
  Settle();
  EXPECT_EQ(Statements().size(), 0) << "two letters under a minimum of three";
  Type(u"w"_qs);
  EXPECT_EQ(Statements().size(), 0) << "nothing before the pause";
  Settle();
  EXPECT_EQ(Statements(), QStringList{u"SELECT id, name FROM birds WHERE name LIKE 'kaw%' ESCAPE '!' ORDER BY name"_qs});
  EXPECT_EQ(Box->ListRowCount(), 7);
  EXPECT_EQ(Box->DropDownRows(), 7);
  EXPECT_EQ(Box->List()->VisibleRows(), 7);
  EXPECT_TRUE(Box->DroppedDown());
  EXPECT_EQ(Box->Text(), u"kawka 1"_qs) << "the typed text completed from the first row";
  EXPECT_EQ(Box->InnerEdit()->selectedText(), u"ka 1"_qs);

  // Fast typing, each key sooner than the pause: one query for the last text.
  Box->SetText(QString());
  Type(u"sikor"_qs, Pause / 3);
  Settle();
  const QStringList After = Statements();
  ASSERT_EQ(After.size(), 2);
  EXPECT_EQ(After.back(), u"SELECT id, name FROM birds WHERE name LIKE 'sikor%' ESCAPE '!' ORDER BY name"_qs);
  EXPECT_EQ(Box->ListRowCount(), 50);
  EXPECT_EQ(Box->DropDownRows(), 20);
  EXPECT_EQ(Box->List()->VisibleRows(), 20);

  // Backspace on two characters changes nothing, on three it searches again.
  Box->SetText(QString());
  Type(u"ka"_qs);
  GuiTest::PressKey(Box->InnerEdit(), Qt::Key_Backspace, Qt::NoModifier, QString(QChar(0x08)));
  Settle();
  EXPECT_EQ(Box->Text(), u"ka"_qs);
  EXPECT_EQ(Box->Params()->SearchText(), u"ka"_qs);
  EXPECT_EQ(Statements().size(), 2);
}

TEST_F(OwnServerSimilarSearch, ChoicePositionsTheTarget) {
  Type(u"kaw"_qs);
  Settle();
  ASSERT_TRUE(Box->DroppedDown());
  // The completed first row is the focused one; Down goes to the second.
  GuiTest::PressKey(Box->InnerEdit(), Qt::Key_Down);
  EXPECT_EQ(Box->Text(), u"kawka 2"_qs);
  GuiTest::PressKey(Box->InnerEdit(), Qt::Key_Return, Qt::NoModifier, u"\r"_qs);
  const int Expected = ServerValue(Conn, u"SELECT id FROM birds WHERE name = 'kawka 2'"_qs).toInt();
  EXPECT_EQ(Target->FieldByName(u"id"_qs)->AsInteger(), Expected);
  EXPECT_TRUE(Box->ChoiceFound());
  EXPECT_TRUE(Choices.isEmpty()) << "found with clear-on-no-match: no event";
  EXPECT_FALSE(Box->isVisible()) << "the grid's box hides after a choice";
  EXPECT_TRUE(VarIsNull(Box->EditValue()));
}

// Token kinds and texts as the statement walker reads them, literals masked.
QStringList Tokens(const QString &SQL) {
  QStringList L;
  for (const auto &[Kind, Token] : StatementTokens(SQL))
    L << QStringLiteral("%1:%2").arg(Kind).arg(Kind == stkValue ? u"<literal>"_qs : Token);
  return L;
}

TEST_F(OwnServerSimilarSearch, HostileTextsStayInTheirLiteral) {
  // The server writes back what it read from the literal, in hexadecimal (a string field
  // of the data layer ends at a NUL).
  const QString Echo = u"SELECT id, name, HEX(CONVERT('%s' USING utf8mb4)) AS typed FROM birds WHERE id = 1"_qs;
  Box->Params()->SQLTemplate = Echo;
  Box->Params()->DelayedSearch = false;
  Box->Params()->MinLength = 1;
  const QStringList Shape = Tokens(Echo);
  const QString Texts[] = {u"O'Hara"_qs,        u"back\\slash"_qs, u"%"_qs,  u"_"_qs, u"' OR 1=1 -- "_qs,
                           u"a"_qs + QChar(0) + u"b"_qs, u"Zażółć gęślą jaźń"_qs, u"\\"_qs};
  int Sent = 0;
  for (const QString &Text : Texts) {
    SCOPED_TRACE(Text.toStdString());
    Box->SetSearchText(Text);
    const QStringList Now = Statements();
    ASSERT_EQ(Now.size(), ++Sent) << "one statement per text";
    EXPECT_EQ(Tokens(Now.back()), Shape);
    EXPECT_EQ(Now.back().count(u"typed"_qs), 1);
    // The server's own reading of the literal is the text.
    TClientDataSet *Q = Box->Params()->GetQuery();
    ASSERT_EQ(Q->RecordCount(), 1);
    EXPECT_EQ(Q->FieldByName(u"typed"_qs)->AsString(), QString::fromLatin1(Text.toUtf8().toHex().toUpper()));
  }
  // Templates that could let the text out are refused before anything is sent.
  const QString Refused[] = {u"SELECT id, name FROM birds WHERE name = %s"_qs,
                             u"SELECT id, name FROM birds WHERE id = '%d'"_qs};
  for (const QString &Bad : Refused) {
    SCOPED_TRACE(Bad.toStdString());
    Box->Params()->SQLTemplate = Bad;
    try {
      Box->SetSearchText(u"abc"_qs + Bad.right(2));
      ADD_FAILURE() << "no refusal";
    } catch (const EDatabaseError &E) {
      EXPECT_TRUE(E.Message().contains(Bad));
    }
    EXPECT_EQ(Statements().size(), Sent);
  }
  // Through the pause, the refusal is shown, not raised into the event loop.
  QStringList Shown;
  const TExceptionHandler Old =
      SetApplicationExceptionHandler([&](const std::exception &E) { Shown << QString::fromUtf8(E.what()); });
  Box->Params()->DelayedSearch = true;
  Box->SetText(QString());
  Type(u"xyz"_qs);
  Settle();
  SetApplicationExceptionHandler(Old);
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_TRUE(Shown.front().contains(Refused[1]));
  EXPECT_EQ(Statements().size(), Sent);
}

} // namespace
