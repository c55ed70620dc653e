// The framework client data sets without a server: the error log's blocks,
// the loss test by error number, negative keys, tree records, validation rules
// and their check constraints, the preferences data set's text.

#include "RecordingShell.h"
#include "TestConnectSupport.h"
#include "framework/core/CoreTestSupport.h"

#include "framework/data/JDBClient.h"
#include "framework/data/JDBErrorLog.h"
#include "framework/data/JTempTables.h"
#include "framework/data/JValidation.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Scope.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

namespace {

// A connection support that counts its reconnections.
class TRecordingReconnect : public TTestConnectSupport {
public:
  // Raised by one per call, so comparing it after each case catches a reconnection that is missing
  // as well as one made twice.
  int Reconnects = 0;
  void Reconnect() override { ++Reconnects; }
};

// Pins what would differ between runs and machines (clock, program path and date, host text), so
// that a block can be compared byte by byte. Only the file name is left to the test.
TErrorLogContext FixedContext(const QString &FileName) {
  TErrorLogContext C;
  // The last argument is milliseconds. The expected block shows the 89 padded to three digits, as
  // 14:05:07.089.
  C.Now = [] { return EncodeDateTime(2026, 3, 9, 14, 5, 7, 89); };
  C.ProgramPath = QStringLiteral("/opt/kelmo/kelmo");
  C.ProgramDate = QStringLiteral("2026-03-01 10:20:30");
  C.HostText = [] { return QStringLiteral("IP: [10.1.2.3], alias:\"stacja\""); };
  C.FileName = FileName;
  return C;
}

// A file that cannot be opened gives the text <missing>, so a failed comparison shows the
// difference between no file and an empty one.
QByteArray ReadFile(const QString &Name) {
  QFile F(Name);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

// Gives each test its own folder and a GUI that records calls instead of showing dialogs. The log
// itself is reached through free functions and is not a member, so SetUp has to point it at the
// folder and TearDown has to reset it.
class ErrorLog : public ::testing::Test {
protected:
  void SetUp() override {
    // Without a folder the file name below would lead nowhere useful, so the test stops here.
    ASSERT_TRUE(Dir.isValid());
    SetErrorLogContext(FixedContext(Dir.filePath(QStringLiteral("ErrLog_2026-03-09_14-05.sql"))));
  }
  // Runs before the members are destroyed, so the log is reset while the folder and the recording
  // GUI still exist. Without it, one test's context or held blocks could reach the next.
  void TearDown() override { ResetErrorLog(); }
  QTemporaryDir Dir;
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  // Initialised from Gui, so it must stay declared after it; members are built in the order of
  // declaration.
  TServiceScope<IGuiSupport> GuiScope{GuiSupport, Gui};
};

const char *const ExpectedBlock =
    "/* ***********************************************************************\n"
    "Timestamp: 2026-03-09 14:05:07.089\n"
    "/* ***********************************************************************\n"
    "App:/opt/kelmo/kelmo z dnia 2026-03-01 10:20:30\n"
    "App:/opt/kelmo/kelmo IP:IP: [10.1.2.3], alias:\"stacja\"\n"
    "SQL dataset = \"cdsOrders\":\n"
    "SELECT * FROM zamówienia WHERE a = 'x:y'\n"
    "------------------------------------------------------------------------ \n"
    " ERR:\n"
    "------------------------------------------------------------------------ \n"
    "Table 'kt.zamówienia' doesn't exist\n"
    "------------------------------------------------------------------------ \n"
    "*/\n";

} // namespace

// Logs the same failure twice with a fixed clock and file name. The second block must be appended
// to the first, neither replacing it nor being dropped as a repeat. The ó in the table name makes
// the comparison depend on UTF-8 output.
TEST_F(ErrorLog, BlockIsByteExactAndTwoFailuresMakeOneFile) {
  TComponent DataSet;
  DataSet.SetName(QStringLiteral("cdsOrders"));
  const QString SQL = QStringLiteral("SELECT * FROM zamówienia WHERE a = 'x:y'");
  const QString Message = QStringLiteral("Table 'kt.zamówienia' doesn't exist");
  EXPECT_EQ(ErrorLogBlock(SQL, Message, &DataSet).toUtf8(), QByteArray(ExpectedBlock));
  LogStatementError(SQL, Message, &DataSet);
  LogStatementError(SQL, Message, &DataSet);
  EXPECT_EQ(ReadFile(ErrorLogContext().FileName), QByteArray(ExpectedBlock) + QByteArray(ExpectedBlock));
  // A write that succeeds must not disturb the user; the recorded calls are printed if there are
  // any.
  EXPECT_TRUE(Gui->Calls.isEmpty()) << Gui->Calls.join(QLatin1Char('\n')).toStdString();
  // Without a name the block says "SQL:".
  EXPECT_TRUE(ErrorLogBlock(SQL, Message, nullptr).contains(QStringLiteral("\nSQL:\nSELECT")));
}

// Takes the log through a failure and its recovery: the first block cannot be written, so it is
// held and the user told. Once the folder exists, the second failure writes both blocks.
TEST_F(ErrorLog, UnwritableFileTellsTheUserAndKeepsTheBlockForTheNextWrite) {
  // A file where the folder should be: no one can write there, not even root.
  const QString Folder = Dir.filePath(QStringLiteral("blocked"));
  {
    // Opening for writing creates the file, and the end of the block closes it, so that it can be
    // removed later.
    QFile Blocker(Folder);
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
  }
  const QString FileName = Folder + QStringLiteral("/ErrLog.sql");
  // Replaces the context that SetUp installed, since that one points at a file which can be
  // written.
  SetErrorLogContext(FixedContext(FileName));
  LogStatementError(QStringLiteral("SELECT 1"), QStringLiteral("first"), nullptr);
  // Comparing the whole list also proves that the user was told exactly once.
  EXPECT_EQ(Gui->Calls, QStringList({QStringLiteral("MessageBoxKind(Problem z zapisem pliku loga: ") + FileName +
                                     QStringLiteral("|Proszę sprawdzić uprawnienia do zapisu w tym katalogu|4)")}));
  EXPECT_EQ(PendingErrorBlocks().size(), 1);
  // The blocking file has to go first: a folder cannot be made under a name that a file holds.
  ASSERT_TRUE(QFile::remove(Folder));
  ASSERT_TRUE(QDir().mkpath(Folder));
  LogStatementError(QStringLiteral("SELECT 2"), QStringLiteral("second"), nullptr);
  const QString Text = QString::fromUtf8(ReadFile(FileName));
  // One closing line for the block held since the first failure and one for the new block.
  EXPECT_EQ(Text.count(QStringLiteral("\n*/\n")), 2);
  // Held blocks are written before the new one, so the file stays in order of time.
  EXPECT_LT(Text.indexOf(QStringLiteral("first")), Text.indexOf(QStringLiteral("second")));
  EXPECT_TRUE(PendingErrorBlocks().isEmpty());
}

// A 64 KB statement failing once a minute for a day while the log's folder
// cannot be made (a file stands where it should be): the backlog stays within
// its limit, dropping the oldest blocks; the same failure is told once an
// hour, another failure at once. When the folder is back, the next write
// appends to what the file held: one line counting the dropped blocks, then
// the blocks kept, newest last.
TEST_F(ErrorLog, ADayOfFailuresKeepsABoundedBacklogAndTellsEachFailureOncePerHour) {
  // Two blocked places, because the test needs two log files that fail independently of each
  // other.
  const QString Folder = Dir.filePath(QStringLiteral("blocked")), Other = Dir.filePath(QStringLiteral("other"));
  for (const QString &Blocked : {Folder, Other}) {
    QFile Blocker(Blocked);
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
  }
  const TDateTime Start = EncodeDateTime(2026, 3, 9, 0, 0, 0, 0);
  TDateTime At = Start;
  TErrorLogContext C = FixedContext(Folder + QStringLiteral("/ErrLog.sql"));
  // Captures At by reference, so assigning At moves the log's clock without setting the context
  // again.
  C.Now = [&At] { return At; };
  SetErrorLogContext(C);
  // The statement is 8 + 65536 + 1 = 65545 characters, all of them one byte in UTF-8. A day of
  // 1440 failures would hold over 94 million bytes if nothing were dropped.
  const QString SQL = QStringLiteral("SELECT '") + QString(64 * 1024, QLatin1Char('x')) + QStringLiteral("'");
  qsizetype Largest = 0;
  int Minutes = 24 * 60;
  for (int Minute = 0; Minute < Minutes; ++Minute) {
    // A TDateTime counts in days, so a minute is 1/1440; minute 30 adds about 0.0208. The divisor
    // must be floating point, since an integer division would give 0 for the whole day.
    At = Start + Minute / (24.0 * 60.0);
    // Once, in the first hour, another log file fails too.
    ErrorLogContext().FileName = (Minute == 30 ? Other : Folder) + QStringLiteral("/ErrLog.sql");
    // The message differs every minute, yet the user is told only once an hour below. What counts
    // as the same failure therefore does not depend on the statement's error text.
    LogStatementError(SQL, QStringLiteral("failure %1").arg(Minute), nullptr);
    // Measured in UTF-8 bytes after each failure. Keeping the largest sum shows that the limit
    // holds all day and not just at the end.
    qsizetype Held = 0;
    for (const QString &Block : PendingErrorBlocks())
      Held += Block.toUtf8().size();
    Largest = std::max(Largest, Held);
  }
  EXPECT_LE(Largest, C.BacklogLimit);
  const QStringList Kept = PendingErrorBlocks();
  ASSERT_FALSE(Kept.isEmpty());
  // Every failure is either still held or counted as dropped; none disappears without a trace.
  EXPECT_EQ(Kept.size() + DroppedErrorBlocks(), Minutes);
  // Minutes 0, 60, 120 and so on up to 1380 give 24 messages for the first file, and minute 30
  // gives one for the other. Going back to the first file at minute 31 must not start its hour
  // again, or there would be a further call.
  EXPECT_EQ(Gui->Calls.size(), 24 + 1) << "once an hour, and the other file once";
  EXPECT_EQ(Gui->Calls.filter(Other).size(), 1);

  ASSERT_TRUE(QFile::remove(Folder));
  ASSERT_TRUE(QDir().mkpath(Folder));
  const QString FileName = Folder + QStringLiteral("/ErrLog.sql");
  {
    // Earlier content shows that the log appends and does not truncate. The inner block closes the
    // file, so the text is on disk before the log opens it.
    QFile Earlier(FileName);
    ASSERT_TRUE(Earlier.open(QIODevice::WriteOnly));
    Earlier.write("written before\n");
  }
  // Read before the write, because a write that succeeds sets the counter back to 0.
  const int Dropped = DroppedErrorBlocks() + 1; // the next block pushes out one more
  // A whole day after Start is minute 1440, which keeps the step of one minute from the last
  // failure.
  At = Start + 1.0;
  LogStatementError(SQL, QStringLiteral("failure %1").arg(Minutes), nullptr);
  const QString Text = QString::fromUtf8(ReadFile(FileName));
  EXPECT_TRUE(Text.startsWith(QStringLiteral("written before\n") + DroppedBlocksLine(Dropped, C.BacklogLimit)))
      << Text.left(300).toStdString();
  // The count equals that of the blocks held before: the new block pushes out the oldest and takes
  // its place. With ten held, nine of them and the new one are written.
  EXPECT_EQ(Text.count(QStringLiteral("\n*/\n")), Kept.size());
  // The newest failure closes the file: its message, the line of 72 dashes with its blank, then
  // the end of the block.
  EXPECT_TRUE(Text.endsWith(QStringLiteral("failure %1\n").arg(Minutes) +
                            QString(72, QLatin1Char('-')) + QStringLiteral(" \n*/\n")));
  // After the write both the backlog and the count of dropped blocks start afresh, so the next
  // write repeats neither.
  EXPECT_TRUE(PendingErrorBlocks().isEmpty());
  EXPECT_EQ(DroppedErrorBlocks(), 0);
}

// Each case is judged by number, and some texts are chosen to mislead. 1064 carries 10061 in its
// text and 1146 speaks of a lost connection, yet neither is a loss. A plain Exception has no error
// number, so it is not one either, whatever it says.
TEST(ConnectionLoss, IsTheErrorNumberNeverTheText) {
  auto Service = std::make_shared<TRecordingReconnect>();
  TServiceScope<IConnectSupport> Scope(ConnectSupport, Service);
  struct TCase {
    // Hands out a pointer to the base class, so IsConnectionLost gets an Exception and must find
    // out by itself whether there is a MySQL number behind it.
    std::function<std::unique_ptr<Exception>()> Make;
    bool Lost;
  };
  const TCase Cases[] = {
      {[] { return std::make_unique<EMySQLError>(QStringLiteral("Can't connect (111)"), 2002); }, true},
      {[] { return std::make_unique<EMySQLError>(QStringLiteral("Can't connect to server"), 2003); }, true},
      {[] { return std::make_unique<EMySQLError>(QStringLiteral("Server has gone away"), 2006); }, true},
      {[] { return std::make_unique<EMySQLError>(QStringLiteral("Lost connection during query"), 2013); }, true},
      {[] { return std::make_unique<EMySQLError>(QStringLiteral("near '10061' at line 1"), 1064); }, false},
      {[] { return std::make_unique<EMySQLError>(QStringLiteral("Lost connection to the ship"), 1146); }, false},
      {[] { return std::make_unique<Exception>(QStringLiteral("socket error 10061")); }, false},
  };
  int Expected = 0;
  for (const TCase &C : Cases) {
    std::unique_ptr<Exception> E = C.Make();
    SCOPED_TRACE(E->Message().toStdString());
    // Copied before the call, because a lost connection empties the exception's message.
    const QString Before = E->Message();
    EXPECT_EQ(IsConnectionLost(*E), C.Lost);
    // A running total: it reaches 4 after the fourth case and has to stay there, so a reconnection
    // for a case that is not a loss would show at once.
    Expected += C.Lost ? 1 : 0;
    EXPECT_EQ(Service->Reconnects, Expected);
    // The message is emptied only when the connection was lost; other errors keep their text for
    // whoever reports them.
    EXPECT_EQ(E->Message(), C.Lost ? QString() : Before);
  }
}

namespace {

// Returns the set before CreateDataSet, so the caller can still set options that must be in place
// when it opens. KeyFieldName is not set here: the test of negative keys relies on the data set
// taking IDN by itself.
TJClientDataSet *KeyedDataSet(TComponent *Owner) {
  auto *D = new TJClientDataSet(Owner);
  D->FieldDefs().Add(QStringLiteral("IDN"), ftInteger, 0, false);
  D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20, false);
  return D;
}

} // namespace

// Follows the counter over one opening, then over a second one, and last without a key field name.
TEST(JClientDataSet, AutoNegativeKeysCountDownAndRestartOnOpen) {
  TComponent Owner;
  TJClientDataSet *D = KeyedDataSet(&Owner);
  D->AutoNegativeKeys = true;
  D->CreateDataSet();
  std::vector<int> Keys;
  for (int I = 0; I < 3; ++I) {
    D->Append();
    // Read before Post: the key is already there when the record is appended, so code that fills
    // in the record can use it.
    Keys.push_back(D->FieldByName(QStringLiteral("IDN"))->AsInteger());
    D->Post();
  }
  EXPECT_EQ(Keys, (std::vector<int>{-1, -2, -3}));
  D->Close();
  D->Open();
  D->Append();
  // The count starts again at -1 after opening; without the restart this would be -4.
  EXPECT_EQ(D->FieldByName(QStringLiteral("IDN"))->AsInteger(), -1);
  // Gives up the unfinished record, so that the next Append starts from none.
  D->Cancel();
  // Off, or without a key field name: the key stays as the record made it.
  D->KeyFieldName.clear();
  D->Append();
  EXPECT_TRUE(D->FieldByName(QStringLiteral("IDN"))->IsNull());
  D->Cancel();
}

// The first EndUpdate has no BeginUpdate before it. Had it taken the counter to -1, the two begins
// and one end that follow would give 0 and not 1.
TEST(JClientDataSet, UpdateCounterNeverGoesBelowZero) {
  TJClientDataSet D;
  D.EndUpdate();
  EXPECT_EQ(D.UpdateCounter(), 0);
  D.BeginUpdate();
  D.BeginUpdate();
  D.EndUpdate();
  EXPECT_EQ(D.UpdateCounter(), 1);
}

// Builds a small tree through the controller: a root, a child of it, then a sibling of the child.
// Each insert starts from the current record, so the order of the steps decides which parent is
// written.
TEST(DBTreeController, SiblingChildGuidAndCopiedFields) {
  TComponent Owner;
  auto *D = new TJClientDataSet(&Owner);
  D->FieldDefs().Add(QStringLiteral("ID"), ftString, 38, false);
  D->FieldDefs().Add(QStringLiteral("PARENT"), ftString, 38, false);
  D->FieldDefs().Add(QStringLiteral("GRP"), ftString, 10, false);
  D->CreateDataSet();
  TDBTreeController *T = D->TreeController();
  T->IDField = QStringLiteral("ID");
  T->ParentIDField = QStringLiteral("PARENT");
  EXPECT_FALSE(T->Active()); // the flag alone is not enough
  T->SetActive(true);
  // Lets the controller fill in ID itself; the test never writes that field.
  T->SetID_is_AutoUniqueString(true);
  T->CopyingFields = QStringLiteral("GRP");
  ASSERT_TRUE(T->Active());
  ASSERT_TRUE(T->ID_is_AutoUniqueString());
  // Reads from the current record, so its answer changes with each insert.
  auto Field = [D](const char *Name) { return D->FieldByName(QString::fromLatin1(Name))->AsString(); };
  T->InsertSibling();
  const QString Root = Field("ID");
  // The pattern allows upper-case hex digits only. Its length is 1 + 8 + 1 + 15 + 12 + 1 = 38
  // characters, which just fits the size given to ID and PARENT.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-([0-9A-F]{4}-){3}[0-9A-F]{12}\\}$")).match(Root).hasMatch())
      << Root.toStdString();
  // The first record has no neighbour to take a parent from, so it becomes a root.
  EXPECT_EQ(Field("PARENT"), QString());
  EXPECT_EQ(T->LastIDValue.AsString(), Root);
  D->Edit();
  // Set on the root before the child is inserted, so that the copy made through CopyingFields can
  // be seen in the child.
  D->FieldByName(QStringLiteral("GRP"))->SetAsString(QStringLiteral("alfa"));
  D->Post();
  T->InsertChild();
  const QString Child = Field("ID");
  EXPECT_NE(Child, Root);
  // A child takes the ID of the record it was inserted from as its parent.
  EXPECT_EQ(Field("PARENT"), Root);
  EXPECT_EQ(Field("GRP"), QStringLiteral("alfa"));
  // From the child, a sibling shares its parent; the mode went back to sibling.
  T->InsertSibling();
  EXPECT_EQ(Field("PARENT"), Root);
  EXPECT_EQ(T->InsertMode(), TTreeInsertMode::Sibling);
  EXPECT_EQ(D->RecordCount(), 3);
}

namespace {

// Rules in a client data set; condition rule sets by GUID in others.
class TTableValidator : public TDataSetValidator {
public:
  TTableValidator() : Rules(NewRules()) {}
  // Rules and condition sets share this layout, so AddRule can fill either of them. The set comes
  // back open and empty.
  static std::unique_ptr<TClientDataSet> NewRules() {
    auto R = std::make_unique<TClientDataSet>();
    for (const char *Name : {"fieldname", "validation_rule_type", "validation_rule", "condition_ruleset_guid", "err_message"})
      R->FieldDefs().Add(QString::fromLatin1(Name), ftString, 100, false);
    for (const char *Name : {"rule_operator", "rule_mode", "level"})
      R->FieldDefs().Add(QString::fromLatin1(Name), ftInteger, 0, false);
    R->CreateDataSet();
    return R;
  }
  // The defaults describe a plain rule: level 0 makes a failure an error, and mode 1 is the mode
  // the tests validate with. Levels 1 and 2 warn and ask. Operator matters between the rows of a
  // condition set, where 1 joins a row to the answer so far by OR.
  static void AddRule(TClientDataSet *R, const QString &Field, const QString &Type, const QString &Rule, int Level = 0,
                      const QString &Message = QString(), const QString &Guid = QString(), int Mode = 1, int Operator = 0) {
    R->Append();
    R->FieldByName(QStringLiteral("fieldname"))->SetAsString(Field);
    R->FieldByName(QStringLiteral("validation_rule_type"))->SetAsString(Type);
    R->FieldByName(QStringLiteral("validation_rule"))->SetAsString(Rule);
    R->FieldByName(QStringLiteral("level"))->SetAsInteger(Level);
    R->FieldByName(QStringLiteral("err_message"))->SetAsString(Message);
    R->FieldByName(QStringLiteral("condition_ruleset_guid"))->SetAsString(Guid);
    R->FieldByName(QStringLiteral("rule_mode"))->SetAsInteger(Mode);
    R->FieldByName(QStringLiteral("rule_operator"))->SetAsInteger(Operator);
    R->Post();
  }
  // A borrowed pointer: the validator keeps the rules and must outlive its use.
  TDataSet *RulesDataSet() override { return Rules.get(); }
  // The table has been open since the constructor, so there is nothing to do but report it.
  bool OpenRules() override { return Rules->Active(); }
  // An unknown GUID gives null, which validation takes as a rule that does not apply. Otherwise
  // the caller owns a clone with its own cursor, so reading it does not move the stored set.
  std::unique_ptr<TDataSet> OpenConditionRuleSet(const QString &Guid) override {
    auto It = Sets.find(Guid);
    if (It == Sets.end())
      return nullptr;
    auto Copy = NewRules();
    Copy->CloneCursor(It->second.get(), true);
    return Copy;
  }
  QStringList RuleFieldNames() override { return {QStringLiteral("NAME")}; }
  std::unique_ptr<TClientDataSet> Rules;
  // Keyed by the same text that a rule carries in condition_ruleset_guid.
  std::map<QString, std::unique_ptr<TClientDataSet>> Sets;
};

// A record of each kind of field, for the rules to look at.
std::unique_ptr<TClientDataSet> Record(const Variant &Num, const Variant &Name, const Variant &Day) {
  auto D = std::make_unique<TClientDataSet>();
  D->FieldDefs().Add(QStringLiteral("NUM"), ftInteger, 0, false);
  D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20, false);
  D->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat, 0, false);
  D->FieldDefs().Add(QStringLiteral("DAY"), ftDate, 0, false);
  D->CreateDataSet();
  D->Append();
  D->FieldByName(QStringLiteral("NUM"))->SetValue(Num);
  D->FieldByName(QStringLiteral("NAME"))->SetValue(Name);
  // The same number goes into an integer and a float field, so a rule can be tried on both kinds
  // with one record.
  D->FieldByName(QStringLiteral("AMOUNT"))->SetValue(Num);
  D->FieldByName(QStringLiteral("DAY"))->SetValue(Day);
  D->Post();
  return D;
}

} // namespace

TEST(ValidationRules, EveryTypeOverEveryKindOfField) {
  // The two records are opposites: one has a number, a name and no day, the other a zero, an empty
  // name and a day. Most rules therefore pass on one and fail on the other.
  const std::unique_ptr<TClientDataSet> R = Record(Variant(12), Variant(QStringLiteral("abcd")), Variant::Null());
  const std::unique_ptr<TClientDataSet> Z = Record(Variant(0), Variant(QString()), Variant(EncodeDate(2026, 1, 5)));
  struct TCase {
    const char *Field;
    const char *Type;
    const char *Rule;
    bool OnR, OnZ;
  };
  // Some answers depend on the kind of field: 0 counts as empty in the integer NUM but not in the
  // float AMOUNT. Lengths may be listed with ; or |, so 3;4 accepts the four letters of abcd. An
  // empty IN list accepts everything, and not_null shows that the case of a type name does not
  // matter.
  const TCase Cases[] = {
      {"DAY", "not_null", "", false, true},     {"NUM", "EQ", "12", true, false},
      {"NUM", "NOT_EQ", "12", false, true},     {"NUM", "LESS", "12", false, true},
      {"NUM", "LESS_EQ", "12", true, true},     {"NUM", "GREATER", "11", true, false},
      {"AMOUNT", "GREATER_EQ", "12", true, false}, {"NAME", "EQ", "abcd", true, false},
      {"NAME", "LESS", "b", true, true},        {"NUM", "NOT_EMPTY", "", true, false},
      {"NAME", "NOT_EMPTY", "", true, false},   {"AMOUNT", "NOT_EMPTY", "", true, true},
      {"NAME", "LENGTH_EQ", "3;4", true, false}, {"NAME", "LENGTH_EQ", "0|7", false, true},
      {"NAME", "LENGTH_MAX", "4", true, true},  {"NAME", "LENGTH_MAX", "3", false, true},
      {"NAME", "LENGTH_MIN", "4", true, false}, {"NAME", "LENGTH_MIN", "5", false, false},
      {"NAME", "IN", "x|abcd|y", true, false},  {"NAME", "IN", "x|y", false, false},
      {"NUM", "IN", "12", true, false},         {"NAME", "IN", "", true, true},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " " + C.Type + " " + C.Rule);
    TValidationRuleType Type;
    // Type has no value until this call sets it, so a failure must stop the test before the rule
    // is evaluated.
    ASSERT_TRUE(ValidationRuleTypeOf(QString::fromLatin1(C.Type), Type));
    const QString Rule = QString::fromLatin1(C.Rule);
    EXPECT_EQ(EvaluateRule(R->FieldByName(QString::fromLatin1(C.Field)), Type, Rule, false), C.OnR);
    EXPECT_EQ(EvaluateRule(Z->FieldByName(QString::fromLatin1(C.Field)), Type, Rule, false), C.OnZ);
  }
  TValidationRuleType Type;
  // The beginning of a valid name is not enough.
  EXPECT_FALSE(ValidationRuleTypeOf(QStringLiteral("LENGTH"), Type));
  // A rule number that is no number is a conversion error, not a verdict.
  ASSERT_TRUE(ValidationRuleTypeOf(QStringLiteral("LENGTH_MAX"), Type));
  EXPECT_THROW(EvaluateRule(R->FieldByName(QStringLiteral("NAME")), Type, QStringLiteral("five"), false), EConvertError);
  // In a condition rule set a comparison with a "|" list asks for one of the values.
  ASSERT_TRUE(ValidationRuleTypeOf(QStringLiteral("GREATER"), Type));
  // As a plain comparison this would fail, since abcd is not greater than zz|abcd. It passes
  // because abcd is one of the two listed values.
  EXPECT_TRUE(EvaluateRule(R->FieldByName(QStringLiteral("NAME")), Type, QStringLiteral("zz|abcd"), true));
}

// Runs one table of rules against records that meet and miss its condition, first with the global
// switch off and then on. Messages, GUI calls and the result are checked together, since the level
// of a failed rule decides all three.
TEST(ValidationRules, LevelsConditionSetsAndTheSwitch) {
  auto Gui = std::make_shared<TRecordingGuiSupport>();
  TServiceScope<IGuiSupport> GuiScope(GuiSupport, Gui);
  TTableValidator V;
  TClientDataSet *Rules = V.Rules.get();
  // Fails for both names used below, as abcd has 4 characters and ab has 2, but at level 1 it only
  // warns.
  TTableValidator::AddRule(Rules, QStringLiteral("NAME"), QStringLiteral("LENGTH_MIN"), QStringLiteral("10"), 1,
                           QStringLiteral("krótka nazwa"));
  // 12 is not less than 10, so this fails at level 0, though only for a record that meets {C1}.
  TTableValidator::AddRule(Rules, QStringLiteral("NUM"), QStringLiteral("LESS"), QStringLiteral("10"), 0,
                           QStringLiteral("za duże"), QStringLiteral("{C1}"));
  // Would fail for NUM = 12, but it belongs to mode 2 while the calls below ask for mode 1.
  TTableValidator::AddRule(Rules, QStringLiteral("NUM"), QStringLiteral("EQ"), QStringLiteral("0"), 0,
                           QStringLiteral("inny tryb"), QString(), 2);
  // A field the record lacks, and below it an unknown rule type: both rows are passed over, so
  // neither x nor y turns up among the messages.
  TTableValidator::AddRule(Rules, QStringLiteral("NOSUCH"), QStringLiteral("NOT_NULL"), QString(), 0, QStringLiteral("x"));
  TTableValidator::AddRule(Rules, QStringLiteral("NAME"), QStringLiteral("BOGUS"), QString(), 0, QStringLiteral("y"));
  // {C1}: NAME is "abcd" OR NUM > 100 (the first row sets the answer, the second is ORed).
  V.Sets[QStringLiteral("{C1}")] = TTableValidator::NewRules();
  TTableValidator::AddRule(V.Sets[QStringLiteral("{C1}")].get(), QStringLiteral("NAME"), QStringLiteral("EQ"),
                           QStringLiteral("abcd"));
  TTableValidator::AddRule(V.Sets[QStringLiteral("{C1}")].get(), QStringLiteral("NUM"), QStringLiteral("GREATER"),
                           QStringLiteral("100"), 0, QString(), QString(), 1, 1);
  // Meets {C1}: the name is abcd, which is enough although 12 is not above 100.
  const std::unique_ptr<TClientDataSet> R = Record(Variant(12), Variant(QStringLiteral("abcd")), Variant::Null());
  QStringList Messages;
  // Off (as at start): everything passes, nothing is said.
  ASSERT_FALSE(ValidationActive);
  EXPECT_TRUE(ValidateRecord(&V, R.get(), 1, true, Messages));
  EXPECT_TRUE(Messages.isEmpty());
  ValidationActive = true;
  // Turns the switch off however the test ends. It is global, and the check above expects it to be
  // off at the start.
  TScopeExit Off([] { ValidationActive = false; });
  EXPECT_FALSE(ValidateRecord(&V, R.get(), 1, true, Messages));
  // Both failed rules are listed in the order of the table. The GUI gets them joined in a single
  // error call, so the warning has no dialog of its own.
  EXPECT_EQ(Messages, QStringList({QStringLiteral("krótka nazwa"), QStringLiteral("za duże")}));
  EXPECT_EQ(Gui->Calls, QStringList({QStringLiteral("ShowErrorHelp(krótka nazwa\nza duże|)")}));
  // Validation leaves the rules filtered but with an empty filter text.
  EXPECT_TRUE(Rules->Filtered());
  EXPECT_EQ(Rules->Filter(), QString());
  // The condition no longer holds: only the warning is left, and it passes.
  const std::unique_ptr<TClientDataSet> Other = Record(Variant(12), Variant(QStringLiteral("ab")), Variant::Null());
  Gui->Calls.clear();
  EXPECT_TRUE(ValidateRecord(&V, Other.get(), 1, true, Messages));
  // The list holds this run's message alone, so ValidateRecord replaces what an earlier call left
  // in it.
  EXPECT_EQ(Messages, QStringList({QStringLiteral("krótka nazwa")}));
  EXPECT_EQ(Gui->Calls, QStringList({QStringLiteral("ShowWarningHelp(krótka nazwa|)")}));
  // Level 2 asks; the answer decides and no message is added.
  TTableValidator Ask;
  // 12 is not 1, so both rules of this table fail. The first asks the user; the second has a level
  // with no dialog and no message.
  TTableValidator::AddRule(Ask.Rules.get(), QStringLiteral("NUM"), QStringLiteral("EQ"), QStringLiteral("1"), 2,
                           QStringLiteral("Nietypowa liczba"));
  TTableValidator::AddRule(Ask.Rules.get(), QStringLiteral("NUM"), QStringLiteral("EQ"), QStringLiteral("1"), 5);
  for (bool Answer : {true, false}) {
    Gui->Calls.clear();
    // The level 5 rule makes the result false for either answer, so this loop checks the question
    // and the empty list, not the effect of the answer.
    Gui->ConfirmAnswer = Answer;
    EXPECT_FALSE(ValidateRecord(&Ask, R.get(), 1, true, Messages)); // level 5 fails silently
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(Gui->Calls, QStringList({QStringLiteral("Confirm(Nietypowa liczba\rCzy mimo to kontynuować?|no)")}));
  }
  // A missing condition set means the rule does not apply.
  V.Sets.clear();
  // The NUM rule made this very record fail before. With its condition set gone it is left out,
  // and the warning that remains does not stop the record.
  EXPECT_TRUE(ValidateRecord(&V, R.get(), 1, false, Messages));
}

// Each kind number becomes one form of SQL text. A condition C turns a check X into NOT (C) OR
// (X), so the check binds only where the condition holds; the condition text false counts as none.
TEST(ValidationRules, CheckConstraintTexts) {
  TTableValidator V;
  const std::unique_ptr<TClientDataSet> R = Record(Variant(1), Variant(QStringLiteral("a")), Variant::Null());
  struct TCase {
    const char *Field;
    int Kind;
    const char *Condition, *Value, *Expected;
  };
  // Kind 7 depends on the field: a date becomes IS NOT NULL, a string is compared with an empty
  // literal, and a field the data set lacks gets a star. Kind 9 is unknown and leaves the text as
  // it was.
  const TCase Cases[] = {
      {"NUM", 0, "", "", "NUM IS NOT NULL"},
      {"NUM", 1, "", "5", "NUM = 5"},
      {"NUM", 2, "false", "5", "NUM <> 5"},
      {"NUM", 3, "", "5", "NUM < 5"},
      {"NUM", 4, "", "5", "NUM <= 5"},
      {"NUM", 5, "", "5", "NUM > 5"},
      {"NUM", 6, "TYPE = 1", "5", "NOT (TYPE = 1) OR (NUM >= 5)"},
      {"DAY", 7, "", "", "DAY IS NOT NULL"},
      {"NAME", 7, "", "", "NAME <> ''"},
      {"MISSING", 7, "", "", "MISSING <> *"},
      {"NUM", 9, "", "", "kept"},
  };
  // All start with the text kept, so a constraint that was rewritten can be told from one left
  // alone.
  for (const TCase &C : Cases)
    V.CheckConstraints.push_back({QString::fromLatin1(C.Field), C.Kind, QString::fromLatin1(C.Condition),
                                  QString::fromLatin1(C.Value), QStringLiteral("kept")});
  // Rewrites CustomConstraint in place and remembers the data set it was given.
  PrepareValidation(&V, R.get());
  EXPECT_EQ(V.ValidatedDataSet, R.get());
  for (size_t I = 0; I < std::size(Cases); ++I)
    EXPECT_EQ(V.CheckConstraints[I].CustomConstraint, QString::fromLatin1(Cases[I].Expected)) << I;
}

// Fills one store, passes its text to a second one and compares them, so writing and reading are
// checked together.
TEST(UpodobaniaCDS, TextRoundTripsThroughAnotherStore) {
  TUpodobaniaCDS A;
  EXPECT_EQ(A.DataSet()->FieldCount(), 9);
  QStringList Names;
  for (int I = 0; I < A.DataSet()->FieldCount(); ++I)
    Names << A.DataSet()->Fields()[I]->FieldName();
  EXPECT_EQ(Names.join(QLatin1Char(',')), QStringLiteral("Name,Value,Type,ValueList,ValueList2,EditType,ValueMemo,ValueBlob,Adres"));
  A.SetValue(QStringLiteral("Szerokość"), QStringLiteral("120"));
  A.SetValue(QStringLiteral("Kolor"), QStringLiteral("zielony <&> \"x\""));
  // Setting a name again replaces its value and adds no record.
  A.SetValue(QStringLiteral("Kolor"), QStringLiteral("żółty"));
  A.SetValue(QStringLiteral("Usunięta"), QStringLiteral("1"));
  // An empty value removes the entry, which is why only two records reach the second store.
  A.SetValue(QStringLiteral("Usunięta"), QString());
  // A name containing an equals sign is refused with an exception, and the records set so far
  // stay.
  EXPECT_THROW(A.SetValue(QStringLiteral("a=b"), QStringLiteral("1")), EConvertError);
  TUpodobaniaCDS B;
  B.SetStoredText(A.GetStoredText());
  // Looked up in lower case although it was stored as Kolor: names are found without regard to
  // case.
  EXPECT_EQ(B.GetValue(QStringLiteral("kolor")), QStringLiteral("żółty"));
  EXPECT_EQ(B.GetValue(QStringLiteral("Szerokość")), QStringLiteral("120"));
  EXPECT_EQ(B.DataSet()->RecordCount(), 2);
  // The second store writes the very text it was given, so repeated saving and loading does not
  // alter it.
  EXPECT_EQ(B.GetStoredText(), A.GetStoredText());
  // A damaged text changes nothing.
  B.SetStoredText(QStringLiteral("<DATAPACKET"));
  EXPECT_EQ(B.GetValue(QStringLiteral("Kolor")), QStringLiteral("żółty"));
}

// Gives one item values of its own and checks that Assign carries each of them over, then checks
// the text of the drop statement.
TEST(TempTables, ItemsCopyAndDropText) {
  TTempTables Tables;
  TTempTableItem *A = Tables.Add();
  A->TableName = QStringLiteral("tmp_a");
  A->SetSQLText(QStringLiteral("CREATE TEMPORARY TABLE tmp_a (x INT)"));
  A->TypeItem = ttiAfterSQL;
  // Set to false so that the copy can be told from an item that was never assigned, provided new
  // items start active.
  A->Active = false;
  TTempTableItem *B = Tables.Add();
  B->Assign(A);
  EXPECT_EQ(B->TableName, QStringLiteral("tmp_a"));
  EXPECT_EQ(B->GetSQLTextByKind(2), A->GetSQLText());
  EXPECT_EQ(B->TypeItem, ttiAfterSQL);
  EXPECT_FALSE(B->Active);
  // The name is an identifier: blanks and backquotes cannot end it.
  EXPECT_EQ(TTempTablesPersist::DropStatement(QStringLiteral("tmp_a")), QStringLiteral("DROP TEMPORARY TABLE IF EXISTS `tmp_a`"));
  // The backquote inside the name is doubled, so a` becomes a`` and all that follows, semicolons
  // included, stays part of one quoted name.
  EXPECT_EQ(TTempTablesPersist::DropStatement(QStringLiteral("a`; DROP TABLE t; -- b")),
            QStringLiteral("DROP TEMPORARY TABLE IF EXISTS `a``; DROP TABLE t; -- b`"));
}

TEST(JClientDataSet, IndexIsKeptAcrossAnOpen) {
  TComponent Owner;
  TJClientDataSet *D = KeyedDataSet(&Owner);
  D->CreateDataSet();
  D->AppendRecord({Variant(1), Variant(QStringLiteral("b"))});
  D->AppendRecord({Variant(2), Variant(QStringLiteral("a"))});
  // Taken before any index is set, so the order seen after loading cannot come from the packet.
  const QString Packet = D->XMLData();
  D->SetIndexFieldNames(QStringLiteral("NAME"));
  D->Close();
  D->SetXMLData(Packet);
  EXPECT_EQ(D->IndexFieldNames(), QStringLiteral("NAME"));
  D->First();
  // The row with a was added second; finding it first shows that the restored index really sorts
  // the records and is not just remembered by name.
  EXPECT_EQ(D->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("a"));
  // A named index comes back while it is still defined.
  D->AddIndex(QStringLiteral("ByKeyDesc"), QStringLiteral("IDN"), {ixDescending});
  D->SetIndexName(QStringLiteral("ByKeyDesc"));
  D->Close();
  D->Open();
  // An index is chosen either by name or by its fields: choosing ByKeyDesc cleared the NAME order
  // set earlier, and reopening does not bring that back.
  EXPECT_EQ(D->IndexName(), QStringLiteral("ByKeyDesc"));
  EXPECT_EQ(D->IndexFieldNames(), QString());
}

// Fields are made by hand here because one is calculated. Appending a record must run both the
// handler and the shell, while between BeginUpdate and EndUpdate neither may be called.
TEST(JClientDataSet, CalculatedFieldsReachTheShellUnlessUpdating) {
  TComponent Owner;
  auto *D = new TJClientDataSet(&Owner);
  auto *Key = new TIntegerField(&Owner);
  Key->SetFieldName(QStringLiteral("IDN"));
  Key->SetDataSet(D);
  auto *Twice = new TIntegerField(&Owner);
  Twice->SetFieldName(QStringLiteral("TWICE"));
  // A calculated field is not stored, so the records below are appended with a value for the key
  // alone.
  Twice->SetFieldKind(fkCalculated);
  Twice->SetDataSet(D);
  int Handled = 0;
  D->OnCalcFields = [&](TDataSet *) {
    ++Handled;
    Twice->SetAsInteger(2 * Key->AsInteger());
  };
  TRecordingShell Shell;
  D->SetShell(&Shell);
  D->CreateDataSet();
  D->AppendRecord({Variant(21)});
  EXPECT_EQ(Twice->AsInteger(), 42);
  EXPECT_TRUE(Shell.Calls.contains(QStringLiteral("139")));
  Shell.Calls.clear();
  // Appending may calculate more than once, so the count is compared with its value before the
  // update and not with a fixed number.
  const int Before = Handled;
  D->BeginUpdate();
  D->AppendRecord({Variant(5)});
  EXPECT_FALSE(Shell.Calls.contains(QStringLiteral("139")));
  EXPECT_EQ(Handled, Before);
  D->EndUpdate();
}
