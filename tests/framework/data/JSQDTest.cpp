// The statement document in its ".sqd" file: a document with every property
// and collection saved and loaded back equal property by property, the file
// read by xmllint and python3's xml.etree (its outline and decoded texts),
// hostile SQL texts exact, the edge cases of document files, and damaged or
// foreign files refused with the document left as it was.

#include "ErrorOf.h"
#include "PythonModule.h"
#include "SQBTestSupport.h"
#include "SaveRules.h"
#include "SpecialFiles.h"

#include "framework/core/JmStoreUtils.h"
#include "framework/data/JSQD.h"
#include "platform/classes/Collection.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/Exception.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test runs with the store service started by SetUp and stopped by TearDown, and gets a
// temporary directory of its own that goes away with the fixture. Path() without an argument gives
// the same file name each time, so a save and a later load in one test meet at one file. A test
// that stops the service itself has to start it again before it ends, to keep the pair in balance.
class SQDFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // Started before the ASSERT on purpose: gtest runs TearDown even after a fatal failure in
    // SetUp, so the finalization there has a start to match.
    JmStoreUtilsInitialization();
    ASSERT_TRUE(Dir.isValid());
  }
  void TearDown() override { JmStoreUtilsFinalization(); }
  QString Path(const QString &Name = QStringLiteral("zestawienie.sqd")) const { return Dir.filePath(Name); }

  QTemporaryDir Dir;
};

// Every published property of A and B equal, nested objects and collection
// items compared the same way, each difference reported with its path.
void ExpectSamePublished(const QObject *A, const QObject *B, const QString &Path) {
  // A failed ASSERT leaves only this call. The caller goes on with its next property or item, so
  // one run can report differences in several branches.
  ASSERT_NE(A, nullptr) << Path.toStdString();
  ASSERT_NE(B, nullptr) << Path.toStdString();
  // The same class on both sides is what allows one QMetaProperty, taken from A, to be read from B
  // further down.
  ASSERT_EQ(QString::fromLatin1(A->metaObject()->className()), QString::fromLatin1(B->metaObject()->className()))
      << Path.toStdString();
  const QMetaObject *Meta = A->metaObject();
  // Property indexes run from the base class up, so starting at QObject's own count skips
  // objectName but still covers properties declared in classes between QObject and the object's
  // own.
  for (int N = QObject::staticMetaObject.propertyCount(); N < Meta->propertyCount(); ++N) {
    const QMetaProperty Prop = Meta->property(N);
    const QString Where = Path + u'.' + QString::fromLatin1(Prop.name());
    const QVariant VA = Prop.read(A), VB = Prop.read(B);
    // Comparing these variants would compare addresses, which differ between two documents, so the
    // objects behind them are compared instead. The recursion has no stop for cycles and relies on
    // no property pointing back up the tree.
    if (Prop.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
      const QObject *OA = VA.value<QObject *>(), *OB = VB.value<QObject *>();
      // Null on both sides counts as equal; null on one side only is reported. Neither case can be
      // descended into.
      if (!OA || !OB) {
        EXPECT_EQ(OA == nullptr, OB == nullptr) << Where.toStdString();
        continue;
      }
      ExpectSamePublished(OA, OB, Where);
      continue;
    }
    EXPECT_TRUE(VA == VB) << Where.toStdString() << ": " << VA.toString().toStdString() << " / "
                          << VB.toString().toStdString();
  }
  // Items are reached by index, not as properties, so they need a walk of their own. The counts
  // are asserted first because Items(I) is read from both sides up to A's count. A path grows like
  // TSQD.ViewDimCollection[1].Composite[0].
  if (const auto *CA = qobject_cast<const TCollection *>(A)) {
    const auto *CB = qobject_cast<const TCollection *>(B);
    ASSERT_EQ(CA->Count(), CB->Count()) << Path.toStdString();
    for (int I = 0; I < CA->Count(); ++I)
      ExpectSamePublished(CA->Items(I), CB->Items(I), Path + QStringLiteral("[%1]").arg(I));
  }
}

// A document with a value in every part: the full statement's header,
// parameters with empty-value rules, filters with nested items, view
// dimensions with a composite and field definitions, plus init/final items
// of every kind, temporary tables and a tag.
void FillFullDocument(TSQD &Doc) {
  TSQB S;
  FillFullStatement(S);
  // Done before the settings below so that taking over the statement cannot undo them. S ends with
  // this function while callers go on using Doc.
  Doc.AssignFromSQB(&S);
  Doc.SetTag(7);
  TSQBInfo &I = *Doc.Properties();
  I.View_Grouping = true;
  I.View_Header = false;
  I.SQBType = sqtExecute;
  TInitFinalSQLItem *Before = Doc.InitFinalSQL()->Add();
  Before->SetSQLText(u"SET @od = '2024-01-01'"_qs);
  // Has to stay the second item: the round trip test looks for sqTempTable at index 1.
  TInitFinalSQLItem *Temp = Doc.InitFinalSQL()->Add();
  // The letter outside ASCII matters: the saved file is checked to hold only bytes below 128, so
  // this name has to be written in an escaped form.
  Temp->TableName = u"tmp_sprzedaż"_qs;
  Temp->SetTypeItem(sqTempTable);
  Temp->DropTableAfterSQD = false;
  TInitFinalSQLItem *After = Doc.InitFinalSQL()->Add();
  After->SetTypeItem(sgAfterSQL);
  After->Active = false;
  After->SetSQLText(u"DO 'koniec'"_qs);
  TTempTableItem *Table = Doc.TempTables()->Add();
  Table->TableName = u"tmp_regiony"_qs;
  // XML readers turn a raw CR LF into a single LF, so a line break inside a value shows whether
  // the writer protects it.
  Table->SetSQLText(u"CREATE TEMPORARY TABLE tmp_regiony (id INT)\r\nENGINE=MEMORY"_qs);
  TTempTableItem *Pre = Doc.TempTables()->Add();
  Pre->TypeItem = ttiBeforeSQL;
  Pre->Active = false;
  Pre->SetSQLText(u"SET @a = 1"_qs);
}

// A document of another look, to be overwritten by a load.
void FillOtherDocument(TSQD &Doc) {
  // Puts an item into most collections so that a load which adds instead of replacing is noticed:
  // the full document has one parameter, and a leftover "stary" would make two.
  Doc.Properties()->Title = u"inny"_qs;
  Doc.SetSQLText(u"SELECT 'inny'"_qs);
  Doc.Params()->AddParam()->SetName(u"stary"_qs);
  Doc.ViewDimCollection()->Add()->SetFieldName(u"stare"_qs);
  Doc.InitFinalSQL()->Add()->SetSQLText(u"DO 1"_qs);
  Doc.TempTables()->Add()->TableName = u"stara"_qs;
  Doc.FilterConteners()->Filters()->Add()->SetName(u"F"_qs);
  Doc.FieldDefsCollection()->Add()->SetFieldName(u"stare"_qs);
}

TEST_F(SQDFiles, EveryPropertyComesBackAndOutsideReadersAgree) {
  TSQD From;
  From.SetName(u"Dokument"_qs);
  FillFullDocument(From);
  // An event handler is set so that the outline check further down can prove it does not reach the
  // file.
  From.OnNeedParamsDialog = [](TObject *) {};
  From.SaveToFile(Path());

  // The file: the declaration, CR LF line ends only, ASCII only.
  const QByteArray Bytes = FileBytes(Path());
  EXPECT_TRUE(Bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n")) << Bytes.left(80).toStdString();
  EXPECT_TRUE(Bytes.endsWith("\r\n"));
  // If LF, CR and the CR LF pair all occur equally often, no CR or LF stands alone.
  EXPECT_EQ(Bytes.count('\n'), Bytes.count("\r\n"));
  EXPECT_EQ(Bytes.count('\r'), Bytes.count("\r\n"));
  // The cast is needed where char is signed: a byte such as 0xBF would be negative there and pass
  // the test for less than 128.
  EXPECT_TRUE(std::all_of(Bytes.begin(), Bytes.end(), [](char C) { return uint8_t(C) < 128; }));

  TSQD To;
  FillOtherDocument(To);
  To.LoadFromFile(Path());
  EXPECT_FALSE(To.ComponentState().testAnyFlags(csLoading | csReading));
  EXPECT_EQ(To.Tag(), 7);
  EXPECT_EQ(To.Name(), QString()) << "the name is not in the file";
  // Copied by hand, since the loaded document has no name and the comparison is meant to show only
  // what the file should have carried.
  To.SetName(From.Name());
  ExpectSamePublished(&From, &To, u"TSQD"_qs);
  // The comparison above would also pass if both documents lacked these parts, so fixed counts and
  // a type prove that the nested data was really there.
  EXPECT_EQ(To.ViewDimCollection()->Items(1)->Composite()->Count(), 2);
  EXPECT_EQ(To.FilterConteners()->Filters()->Items(0)->NestedFilters()->Count(), 2);
  EXPECT_EQ(To.InitFinalSQL()->Items(1)->TypeItem(), sqTempTable);
  // The same document writes the same file again.
  To.SaveToFile(Path(u"again.sqd"_qs));
  EXPECT_EQ(FileBytes(Path(u"again.sqd"_qs)), Bytes);

  const QString XmlLint = QStandardPaths::findExecutable(u"xmllint"_qs);
  if (XmlLint.isEmpty()) {
    // A missing xmllint fails the test but lets it go on to the python part, while a missing
    // python ends it.
    ADD_FAILURE() << "xmllint is not installed (.ci/install-deps installs libxml2-utils)";
  } else {
    QProcess Lint;
    Lint.start(XmlLint, {u"--noout"_qs, Path()});
    // Also false when the process could not start, so the exit code is read only after a real
    // finish.
    ASSERT_TRUE(Lint.waitForFinished(60000));
    EXPECT_EQ(Lint.exitCode(), 0) << Lint.readAllStandardError().toStdString();
  }

  const QString Python = PythonWithModule(u"xml.etree.ElementTree"_qs);
  ASSERT_FALSE(Python.isEmpty()) << "python3 is not installed";
  // The outline and the decoded texts as python's own reader sees them.
  const TPythonResult R = RunPython(Python, uR"(
import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
doc = root[0]
props = doc.find('Properties')
print(json.dumps({
  'root': root.tag, 'classes': [e.tag for e in root], 'children': [e.tag for e in doc],
  'banned': [e.tag for e in doc if e.tag in ('Name', 'OnNeedParamsDialog')],
  'title': props.find('Title').text, 'sql': props.find('SQL').text,
  'params': [p.tag for p in doc.find('Params').find('CollectionItems.')],
  'composite': len(doc.find('ViewDimCollection').find('CollectionItems.')[1].find('Composite').find('CollectionItems.')),
}))
)"_qs, {Path()});
  // The script has no checks of its own: if an element it looks for is missing, python raises an
  // error and exits with a code other than 0, which ends the test here.
  ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
  const QJsonObject Seen = QJsonDocument::fromJson(R.Out.toUtf8()).object();
  EXPECT_EQ(Seen[u"root"_qs].toString(), u"FORM"_qs);
  EXPECT_EQ(Seen[u"classes"_qs].toVariant().toStringList(), QStringList{u"TSQD"_qs});
  // An exact list in file order, so a new stored property of the document has to be added here
  // too.
  EXPECT_EQ(Seen[u"children"_qs].toVariant().toStringList(),
            (QStringList{u"Tag"_qs, u"Properties"_qs, u"FieldDefsCollection"_qs, u"Params"_qs, u"ParamsHash"_qs,
                         u"FilterConteners"_qs, u"ViewDimCollection"_qs, u"InitFinalSQL"_qs, u"TempTables"_qs}));
  EXPECT_EQ(Seen[u"banned"_qs].toVariant().toStringList(), QStringList());
  EXPECT_EQ(Seen[u"title"_qs].toString(), From.Properties()->Title);
  // The statement is stored as one comma text, not as plain lines, so python's decoded value is
  // compared with CommaText().
  EXPECT_EQ(Seen[u"sql"_qs].toString(), From.GetSQL()->CommaText());
  EXPECT_EQ(Seen[u"params"_qs].toVariant().toStringList(), QStringList{u"TSQBParamPersist"_qs});
  EXPECT_EQ(Seen[u"composite"_qs].toInt(), 2);
}

TEST_F(SQDFiles, HostileSQLTextsComeBackExact) {
  // The cases cover markup characters, the commas and quotes that comma text itself uses, runs of
  // spaces and outer blanks, texts that already look like escapes, and characters such as ∑ and 😀
  // that windows-1250 cannot hold.
  const QString Cases[] = {
      u"SELECT a FROM t WHERE x < 3 AND y > 2 AND z <> 'a&b' AND w = \"&amp;\""_qs,
      u"SELECT 'a,b', \"c,d\" , e,f FROM t"_qs,
      u"SELECT  a,  b   FROM t  WHERE  n = 'dwa  odstępy'"_qs,
      u"  SELECT 'zażółć gęślą jaźń' AS \"ŻÓŁW\" -- komentarz\r\n\r\n\tFROM \"t\"  "_qs,
      u"SELECT '$32', '&lt;', '&#38;', ']]>', '<![CDATA[x]]>' FROM t"_qs,
      u"SELECT 'O''Neil', \"\"\"\" FROM t WHERE a = ',' OR b = '\"'"_qs,
      u"SELECT '€ ∑ 😀 \u00a0 \u0085'"_qs,
  };
  for (const QString &SQL : Cases) {
    SCOPED_TRACE(SQL.toStdString());
    TSQD From;
    From.SetSQLTextByKind(SQL, sqkMain);
    // Each kind gets a slightly different text, so a mix-up between main, init and final SQL
    // cannot go unnoticed.
    From.SetSQLTextByKind(SQL + u"\r\n;"_qs, sqkInit);
    From.SetSQLTextByKind(u"-- "_qs + SQL, sqkFinal);
    From.Properties()->Title = SQL;
    From.Params()->AddParam()->SetName(u"p"_qs);
    From.Params()->Items(0)->SetParamValue(SQL);
    From.SaveToFile(Path());
    TSQD To;
    To.LoadFromFile(Path());
    // Compared with the source document's getter, not with SQL, because statement texts are given
    // back with line ends added: "DO 2" reads as "DO 2\r\n". Title and parameter value are plain
    // strings and must equal SQL itself.
    for (int Kind : {int(sqkMain), int(sqkInit), int(sqkFinal)})
      EXPECT_EQ(To.GetSQLTextByKind(Kind), From.GetSQLTextByKind(Kind)) << Kind;
    EXPECT_EQ(To.GetSQL()->ToStringList(), From.GetSQL()->ToStringList());
    ASSERT_EQ(To.Params()->Count(), 1);
    EXPECT_EQ(To.Properties()->Title, SQL);
    EXPECT_EQ(To.Params()->Items(0)->ParamValue(), SQL);
  }
}

TEST_F(SQDFiles, DocumentFilesNewDocumentAndHolder) {
  TSQD Doc;
  // The ending alone decides, in any letter case and with any directory before it; "sqd" without
  // the dot and "a.sqd.bak" are no documents.
  const struct {
    const char *Name;
    bool Document;
  } Names[] = {{"a.sqd", true}, {"A.SQD", true}, {"/x/y/raport.SqD", true}, {"a.sqb", false},
               {"a.sqd.bak", false}, {"sqd", false}, {"a.sq", false}, {"", false}};
  for (const auto &N : Names)
    EXPECT_EQ(Doc.IsDocumentFile(QString::fromUtf8(N.Name)), N.Document) << N.Name;
  EXPECT_EQ(Doc.GetDefaultExt(), u".SQD"_qs);

  FillFullDocument(Doc);
  Doc.NewDocument();
  EXPECT_EQ(Doc.Properties()->Title, u"Nowe zestawienie SQD"_qs);
  EXPECT_EQ(Doc.Properties()->Descryption, u"Zestawienie SQD"_qs);
  EXPECT_EQ(Doc.GetSQLText(), QString());
  const TCollection *Emptied[] = {Doc.Params(),       Doc.ParamsHash(),         Doc.FilterConteners()->Filters(),
                                  Doc.ViewDimCollection(), Doc.InitFinalSQL(), Doc.TempTables(),
                                  Doc.FieldDefsCollection()};
  for (const TCollection *C : Emptied)
    EXPECT_EQ(C->Count(), 0) << C->metaObject()->className();

  // Any holder of SQL finds the document's through the interface.
  QObject *Object = &Doc;
  // A cast across from QObject, which succeeds only because the object's real class also derives
  // from the interface.
  auto *Holder = dynamic_cast<ISQLHolder *>(Object);
  ASSERT_NE(Holder, nullptr);
  Holder->SetSQLTextByKind(u"DO 2"_qs, sqkFinal);
  EXPECT_EQ(Doc.Properties()->SQLFinalText(), u"DO 2\r\n"_qs);
  auto *Document = dynamic_cast<ISQLDocument *>(Object);
  ASSERT_NE(Document, nullptr);
  EXPECT_EQ(Document->GetSQLTextByKind(sqkFinal), u"DO 2\r\n"_qs);
  EXPECT_NE(Doc.List(), nullptr);
}

TEST_F(SQDFiles, ReadingStartsFromAClearedDocument) {
  // A file without collections leaves none of the old ones behind.
  TSQD Small;
  Small.Properties()->Title = u"mały"_qs;
  Small.Properties()->InternalId = u"{00000000-0000-0000-0000-000000000001}"_qs;
  Small.SaveToFile(Path());
  TSQD Doc;
  FillFullDocument(Doc);
  Doc.LoadFromFile(Path());
  // The yardstick is a new document loaded from the same text, so the only thing that could make
  // Doc differ is what it held before the load.
  TSQD Expected;
  Expected.SetStoredText(Small.GetStoredText());
  EXPECT_EQ(Doc.GetStoredText(), Expected.GetStoredText());
  EXPECT_EQ(Doc.ViewDimCollection()->Count(), 0);
  EXPECT_EQ(Doc.Properties()->Title, u"mały"_qs);
  // Empty collections are not written.
  const QByteArray Bytes = FileBytes(Path());
  // Tag is absent because it was never set here; the full document, with tag 7, does have the
  // element. The collection names lack the closing bracket so that an empty element would be found
  // as well.
  for (const char *Absent : {"<ViewDimCollection", "<InitFinalSQL", "<TempTables", "<Name>", "<Tag>"})
    EXPECT_EQ(Bytes.indexOf(Absent), -1) << Absent;
}

TEST_F(SQDFiles, RefusedFilesLeaveTheDocumentAsItWas) {
  TSQB2Persist Foreign;
  Foreign.Properties()->Title = u"obcy"_qs;
  TSQD Good;
  Good.Properties()->Title = u"dobry"_qs;
  const QString GoodText = Good.GetStoredText();
  // The damaged texts are made by replacing words in a good one. If the writer stopped producing
  // "</Title>" or "sqtQuery", the replacement would change nothing and the case would hold a valid
  // file.
  const QString Cases[][2] = {
      {u"foreign class"_qs, Foreign.GetStoredText()},
      {u"damaged XML"_qs, QString(GoodText).replace(u"</Title>"_qs, u"</Titl>"_qs)},
      {u"cut"_qs, GoodText.left(GoodText.size() / 2)},
      {u"value that does not fit"_qs, QString(GoodText).replace(u"sqtQuery"_qs, u"sqtNone"_qs)},
      {u"empty"_qs, QString()},
      {u"no XML"_qs, u"object SQB: TSQB\r\nend\r\n"_qs},
  };
  for (const auto &[What, Text] : Cases) {
    SCOPED_TRACE(What.toStdString());
    WriteFileBytes(Path(), WideToAnsi(Text));
    TSQD Doc;
    FillFullDocument(Doc);
    // Taken from a full document, so a load that clears or partly fills it before failing shows up
    // in the comparison.
    const QString Before = Doc.GetStoredText();
    const QString Error = ErrorOf<EReadError>([&] { Doc.LoadFromFile(Path()); });
    EXPECT_TRUE(Error.contains(Path())) << Error.toStdString();
    EXPECT_EQ(Doc.GetStoredText(), Before);
  }
  TSQD Doc;
  EXPECT_TRUE(ErrorOf<EReadError>([&] { Doc.LoadFromFile(Path(u"brak.sqd"_qs)); }).contains(u"brak.sqd"_qs));
}

TEST_F(SQDFiles, WithoutTheServiceNothingIsWrittenOrRead) {
  TSQD Doc;
  FillFullDocument(Doc);
  Doc.SaveToFile(Path());
  const QByteArray Bytes = FileBytes(Path());
  const QString Before = Doc.GetStoredText();
  JmStoreUtilsFinalization();
  // An empty document saved over the full one's file: had anything been written, the bytes would
  // differ.
  TSQD Other;
  EXPECT_TRUE(ErrorOf<EWriteError>([&] { Other.SaveToFile(Path()); }).contains(Path()));
  EXPECT_EQ(FileBytes(Path()), Bytes);
  EXPECT_TRUE(ErrorOf<EReadError>([&] { Doc.LoadFromFile(Path()); }).contains(Path()));
  // Restarted for the fixture's TearDown. The checks before it are EXPECT, not ASSERT, so a failed
  // one still reaches this line.
  JmStoreUtilsInitialization();
  EXPECT_EQ(Doc.GetStoredText(), Before);
}

TEST_F(SQDFiles, SpecialFilesAreRefusedAtOnce) {
  // A new document is made for each path the helper passes in, so no state carries over between
  // them.
  EXPECT_EQ(SpecialFiles::CheckRefused([](const QString &P) { TSQD().LoadFromFile(P); }, Path()), QString());
}

} // namespace

namespace {

// A statement document of noise text written to Path (Big: 80 KB more).
void SaveDocument(const QString &Path, bool Big) {
  JmStoreUtilsInitialization();
  // Stops the service on every way out, also when SaveToFile throws. It is declared before D, so D
  // is destroyed first, while the service is still running.
  struct TEnd {
    ~TEnd() { JmStoreUtilsFinalization(); }
  } End;
  TSQD D;
  D.SetSQLTextByKind(SaveRules::NoiseText(Big), sqkMain);
  D.SaveToFile(Path);
}

} // namespace

KELMO_SAVE_RULES_TESTS(StatementDocumentSaveRules, SaveDocument)
