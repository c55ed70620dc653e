// Uses of report files recorded in system_files through the SQL work service, on the
// private server of the data-set tests with the framework's schema loaded.

#include "TestServer.h"
#include "framework/data/db/ServerTestSupport.h"
#include "framework/core/CoreTestSupport.h"
#include "framework/ui/ReportFilesTestSupport.h"

#include "framework/data/JSqlExecutor.h"
#include "framework/data/JSqlItems.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/JReportFiles.h"
#include "platform/data/Fields.h"

#include <QFile>

namespace {


// Checks what LocateReportFile leaves in system_files, next to the path it returns. SetUp empties
// the table and hands the connection to Work, which Scope installs as the ConnectSupport service,
// so the code under test and the checks share one connection. Program holds the files to be found,
// Recorded reads a file's row back as one joined text, and Gui collects the calls that would have
// reached the user.
class ReportFilesOnMariaDB : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    LoadFrameworkSchema(Conn);
    Conn->ExecSQL(QStringLiteral("DELETE FROM system_files"));
    Work->SetConnection(Conn);
  }

  // The row of Name: GUID|FileName|Type|whether Last_Use is within a minute of now.
  QStringList Recorded(const QString &Name) {
    return Rows(Conn, QStringLiteral("SELECT GUID, FileName, Type, IF(Last_Use IS NULL, 'never', "
                                     "IF(ABS(TIMESTAMPDIFF(SECOND, Last_Use, NOW())) < 60, 'now', Last_Use)) "
                                     "FROM system_files WHERE FileName = %1")
                          .arg(QuoteSQLString(Name)));
  }

  // Declared first, so destroyed last: the connection made under this owner outlasts Work and the
  // scopes that use it.
  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  TReportProgramFolder Program;
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  TServiceScope<IConnectSupport> Scope{ConnectSupport, Work};
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  TServiceScope<IGuiSupport> GuiScope{GuiSupport, Gui};
};

} // namespace

TEST_F(ReportFilesOnMariaDB, FirstUseInsertsLaterUsesSetLastUse) {
  struct TCase {
    QString Name;
    const char *Kind;
  };
  // The expected Type is not simply the extension: .fr3 is recorded as PRN, and .JPG as lower-case
  // jpg. The second name carries quotes and SQL text that must be stored as plain characters.
  const TCase Cases[] = {{u"a.xml"_qs, "XML"},
                         {u"O'Brien's raport'; DROP TABLE system_files; --.fr3"_qs, "PRN"},
                         {u"Zażółć.JPG"_qs, "jpg"}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name.toStdString());
    Program.Put(C.Name);
    QString Path;
    // The leading folder plays no part: "some/folder/a.xml" finds a.xml in the program's folder
    // and is recorded as a.xml.
    LocateReportFile(u"some/folder/"_qs + C.Name, true, true, Path);
    EXPECT_EQ(Path, Program.Path(C.Name));
    const QString Kind = QString::fromUtf8(C.Kind);
    EXPECT_EQ(Recorded(C.Name), QStringList{C.Name + u'|' + C.Name + u'|' + Kind + u"|never"_qs});
    LocateReportFile(C.Name, true, true, Path);
    // The same single row is expected, with only Last_Use changed from NULL to the current time.
    EXPECT_EQ(Recorded(C.Name), QStringList{C.Name + u'|' + C.Name + u'|' + Kind + u"|now"_qs});
  }
  EXPECT_EQ(Rows(Conn, u"SELECT COUNT(*) FROM system_files"_qs), QStringList{u"3"_qs});
  EXPECT_TRUE(Gui->Calls.isEmpty());
}

TEST_F(ReportFilesOnMariaDB, AFailingRecordStillFindsTheFile) {
  Program.Put(u"Reports/PL/r.fr3"_qs);
  Conn->ExecSQL(u"RENAME TABLE system_files TO system_files_away"_qs);
  // Declared after the rename and destroyed at the end of the test body, while the fixture's
  // connection is still open, so the table gets its name back however the body is left.
  struct TRestore {
    TMySQLConnection *C;
    ~TRestore() { C->ExecSQL(u"RENAME TABLE system_files_away TO system_files"_qs); }
  } Restore{Conn};
  QString Path;
  LocateReportFile(u"r.fr3"_qs, true, true, Path);
  EXPECT_EQ(Path, Program.Path(u"Reports/PL/r.fr3"_qs));
  EXPECT_TRUE(Gui->Calls.isEmpty());
  EXPECT_TRUE(Gui->Messages.isEmpty());
}
