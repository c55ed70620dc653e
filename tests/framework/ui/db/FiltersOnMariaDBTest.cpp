// The filter editors over a MariaDB table: the choice dialog opens the lookup
// statement itself and writes what the user picked; the lookup list stands on
// the bounds; and every condition the item editor can produce, with hostile
// texts typed into every bound editor, runs on the server and matches exactly
// the rows of the intended condition, built here with the typed value as a
// hexadecimal literal (so no quoting of ours is trusted).

#include "TestServer.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/ModalDriver.h"

#include "framework/controls/JDBGrid.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSqlItems.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/E_ChoiceDataSetForFilter.h"
#include "framework/ui/E_Filters.h"
#include "framework/ui/FR_Filters.h"
#include "framework/ui/FR_FiltersFilterItem.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/dbgui/LookupComboBox.h"
#include "platform/gui/Button.h"
#include "platform/gui/DateEdit.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FormatSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <random>
#include <set>

namespace {

using namespace GuiTest;
using namespace FieldTypes;

// The same texts fill the tables and are typed into the editors, so a typed text can also meet
// rows that hold it. Rows take them by index modulo the list's size of 20, which is why the tests
// can name an expected text by the row's id.
const QStringList HostileTexts = {
    u"O'Brien"_qs,  u"a\\'b"_qs,         u"'; DROP TABLE faktura; --"_qs, u"\" OR \"1\"=\"1"_qs,
    u"' OR '1'='1"_qs, u"%"_qs,          u"_"_qs,                          u"\\"_qs,
    u"a%b_c"_qs,    u"Łódź"_qs,          u"))"_qs,                         u"1 OR 1=1"_qs,
    u"-5"_qs,       u"1-2"_qs,           u"CHAR(65)"_qs,                   u"x;y;;z"_qs,
    u"\\%"_qs,      u"0x41"_qs,          u"2024-03-05"_qs,                 u""_qs,
};

// The value as the server reads it, written without any quoting of ours.
QString HexValue(const QString &Text) {
  // Hexadecimal digits can't end the literal, whatever Text holds: "O'Brien" goes in as
  // X'4f27427269656e'. The result has no percent sign either, so it can pass through chained arg()
  // calls. The collation is named to equal that of the tables' columns.
  return QStringLiteral("CONVERT(X'%1' USING utf8mb4) COLLATE utf8mb4_general_ci")
      .arg(QString::fromLatin1(Text.toUtf8().toHex()));
}

// A locate over the data set's own search, as the data-set GUI services give one.
class TSearchLocate : public TDBLocateObjectPersist {
public:
  // The data set is borrowed: the locate keeps the pointer and doesn't delete it.
  TDataSet *GetDataSet() override { return FDataSet; }
  void SetDataSet(TDataSet *DataSet) override { FDataSet = DataSet; }
  // Both flags are ignored and the search runs with no options. A missing or closed data set
  // answers false instead of being searched.
  bool Locate(const QString &FieldName, const Variant &Value, bool, bool) override {
    return FDataSet && FDataSet->Active() && FDataSet->Locate(FieldName, Value, {});
  }

private:
  TDataSet *FDataSet = nullptr;
};

// Each test gets freshly built tables, a connection and the framework's data services. Checks
// compare the number of rows the server finds for the item's condition with the number for a
// reference condition.
class FiltersOnMariaDB : public Fixture {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    // Tables left by an earlier test on the same server would make the CREATE statements fail.
    Conn->ExecSQL(u"DROP TABLE IF EXISTS faktura, kontrahent"_qs);
    Conn->ExecSQL(u"CREATE TABLE kontrahent (id INT PRIMARY KEY, nazwa VARCHAR(40)) "
                  "CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"_qs);
    Conn->ExecSQL(u"CREATE TABLE faktura (id INT PRIMARY KEY, kontr INT, opis VARCHAR(60), kwota INT, data DATE) "
                  "CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"_qs);
    QStringList Rows;
    // Ids 1 to 20: odd ones get a hostile name, even ones a plain one, so id 7 is a lone backslash
    // and id 8 is "K8".
    for (int I = 1; I <= 20; ++I)
      Rows << QStringLiteral("(%1, %2)").arg(I).arg(HexValue(I % 2 ? HostileTexts[I % HostileTexts.size()] : QStringLiteral("K%1").arg(I)));
    Conn->ExecSQL(u"INSERT INTO kontrahent VALUES "_qs + Rows.join(u", "_qs));
    Rows.clear();
    // The remainders spread the values. Every third row gets an "x" after its text, so each
    // hostile text stands in four rows as it is and in two with the suffix. Odd rows hold zero or
    // negative amounts (row 9 has -2), even rows 0 to 12. Days run from 01 to 28, valid in March.
    for (int I = 1; I <= 120; ++I)
      Rows << QStringLiteral("(%1, %2, %3, %4, '2024-03-%5')")
                  .arg(I)
                  .arg(I % 21) // 0 and 21.. have no customer
                  .arg(HexValue(HostileTexts[I % HostileTexts.size()] + (I % 3 ? QString() : QStringLiteral("x"))))
                  .arg(I % 2 ? -(I % 7) : I % 13)
                  .arg(I % 28 + 1, 2, 10, QChar(u'0'));
    Conn->ExecSQL(u"INSERT INTO faktura VALUES "_qs + Rows.join(u", "_qs));
    // The work object gets its connection and is published as ConnectSupport before the
    // framework's initialization is called; TearDown undoes the two steps in reverse.
    Work->SetConnection(Conn);
    ConnectSupport = Work;
    JDBIntfInitialization();
  }
  void TearDown() override {
    JDBIntfFinalization();
    ConnectSupport = nullptr;
  }

  // An empty Where counts the whole table, because an item without a condition gives an empty text
  // and "WHERE" needs something after it.
  int64_t Count(const QString &Where) {
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(u"SELECT COUNT(*) FROM faktura WHERE "_qs + (Where.isEmpty() ? u"1"_qs : Where));
    Q.Open();
    return Q.Fields()[0]->AsLargeInt();
  }

  // The parameter hides the fixture's member of the same name: the item is added to the given
  // collection. The lookup's id is the value that goes into the condition, and nazwa is the text
  // shown for it.
  TFilterItem *Kontr(TFilterCollection &Owner) {
    TFilterItem *K = Owner.Add();
    K->SetFieldName(u"kontr"_qs);
    K->SetFieldType(ftInteger);
    K->SetAvaibleFlags({ffEqu, ffLess, ffGreater, ffBetween, ffIN, ffLike});
    K->SetLookUpFieldName(u"id"_qs);
    K->SetLookUpResultFieldName(u"nazwa"_qs);
    K->SetLookUpSQL(u"SELECT id, nazwa FROM kontrahent ORDER BY id"_qs);
    K->SetActive(true);
    return K;
  }

  // Declared first, so it is destroyed after the other members; the connection is made with it as
  // owner and is still there when Work lets go.
  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  // Polish settings hold for the whole test: the decimal mark typed into editors is a comma.
  TFormatSettingsScope Settings{TFormatSettings::Polish()};
};

TEST_F(FiltersOnMariaDB, TheChoiceDialogOpensTheLookupAndWritesThePick) {
  TModalDriver Driver;
  // The driver lives on the stack, so the shared pointer gets a deleter that does nothing.
  auto Runner = std::shared_ptr<TModalRunner>(&Driver, [](TModalRunner *) {});
  TModalRunnerScope Scope(Runner);
  TFilterCollection Filters;
  TFilterItem *K = Kontr(Filters);
  K->SetFlag(ffEqu);
  K->SetValueDown(Variant(5));
  int Preselected = 0;
  // The script runs while the dialog is open. It notes the starting record before moving to 7,
  // which shows that the dialog stood on the item's value 5 by itself.
  Driver.Script = [&](TForm &Form) {
    auto &D = static_cast<TEChoiceDataSetForFilter &>(Form);
    ASSERT_NE(D.DS.DataSet(), nullptr);
    EXPECT_EQ(D.DS.DataSet()->RecordCount(), 20);
    Preselected = D.DS.DataSet()->FieldByName(u"id"_qs)->AsInteger();
    D.DS.DataSet()->Locate(u"id"_qs, Variant(7), {});
    Click(D.btOK(), QPoint(3, 3));
  };
  EXPECT_EQ(ShowChoiceDataSetForFilter(K, nullptr), mrOk);
  EXPECT_EQ(Preselected, 5);
  EXPECT_EQ(VarToStr(K->ValueDown()), u"7"_qs);
  EXPECT_EQ(K->ValueDownText(), HostileTexts[7 % HostileTexts.size()]);
  // Customer 7 has six invoices (7, 28, 49, 70, 91 and 112), so equal counts here are not merely
  // two zeros.
  EXPECT_EQ(Count(K->GetSQLCondition()), Count(u"kontr = 7"_qs));

  // The list operator with several rows picked, the marked ones kept.
  K->SetFlag(ffIN);
  // One value, 3, is in the list before the dialog opens; it should come up as a marked row.
  K->ValueArrayIN()->Clear();
  K->ValueArrayIN()->AddValue(Variant(3));
  int Marked = 0;
  Driver.Script = [&](TForm &Form) {
    auto &D = static_cast<TEChoiceDataSetForFilter &>(Form);
    // Read before the script marks anything, so it counts just the rows the dialog marked from the
    // item's list.
    Marked = D.GL->SelectedRows().Count();
    for (int Id : {4, 9, 12}) {
      D.DS.DataSet()->Locate(u"id"_qs, Variant(Id), {});
      D.GL->SelectedRows().SetCurrentRowSelected(true);
    }
    // Row 15 is made current but not marked. It is still expected among the chosen values: OK
    // takes the current row along with the marked ones.
    D.DS.DataSet()->Locate(u"id"_qs, Variant(15), {});
    Click(D.btOK(), QPoint(3, 3));
  };
  EXPECT_EQ(ShowChoiceDataSetForFilter(K, nullptr), mrOk);
  EXPECT_EQ(Marked, 1);
  // A set, so the order in which the dialog adds the values doesn't matter.
  std::set<int> Chosen;
  for (int I = 0; I < K->ValueArrayIN()->Count(); ++I)
    Chosen.insert(int(K->ValueArrayIN()->GetValue(I).AsInt64()));
  EXPECT_EQ(Chosen, (std::set<int>{3, 4, 9, 12, 15}));
  EXPECT_EQ(Count(K->GetSQLCondition()), Count(u"kontr IN (3, 4, 9, 12, 15)"_qs));

  // Cancel after switching the operator changes nothing.
  const QString Before = K->GetSQLCondition();
  Driver.Script = [&](TForm &Form) {
    auto &D = static_cast<TEChoiceDataSetForFilter &>(Form);
    // The operator is switched inside the dialog and its handler called directly, so there is a
    // real change for Cancel to discard.
    D.EFilterFlag->setCurrentIndex(0);
    D.FlagChanged();
    Click(D.btCancel(), QPoint(3, 3));
  };
  EXPECT_EQ(ShowChoiceDataSetForFilter(K, nullptr), mrCancel);
  EXPECT_EQ(K->Flag(), ffIN);
  EXPECT_EQ(K->GetSQLCondition(), Before);
}

TEST_F(FiltersOnMariaDB, TheLookupListStandsOnTheBounds) {
  // Installs the factory for locates; each call makes a new one, so no two share a data set
  // pointer.
  CreateDBLocate = [] { return std::make_shared<TSearchLocate>(); };
  TFilterCollection Filters;
  TFilterItem *K = Kontr(Filters);
  struct TCase {
    TFilterFlag Flag;
    int Down, Up;
    TFilterPageMode Mode;
    int Current; // the lookup's record after loading
  };
  // With a range the lookup is expected to end on the upper bound, 9, while the two edits show 3
  // and 9. Up is 0 where the operator has one bound, and isn't checked there.
  const TCase Cases[] = {
      {ffEqu, 12, 0, TFilterPageMode::LookupList, 12},
      {ffBetween, 3, 9, TFilterPageMode::LookupEditRange, 9},
      {ffLess, 6, 0, TFilterPageMode::LookupEdit, 6},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(int(C.Flag));
    K->SetFlag(C.Flag);
    K->SetValueDown(Variant(C.Down));
    K->SetValueUp(Variant(C.Up));
    // A new editor for each case, so no page or lookup position is carried over from the case
    // before.
    TFRFiltersFilterItem E;
    E.SetItem(K);
    EXPECT_EQ(E.PageMode(), C.Mode);
    ASSERT_NE(E.DSLookup.DataSet(), nullptr);
    EXPECT_EQ(E.DSLookup.DataSet()->FieldByName(u"id"_qs)->AsInteger(), C.Current);
    // Loading moves the lookup's record, and in list mode a move chooses a value. The item must
    // still hold its own bound afterwards.
    EXPECT_EQ(VarToStr(K->ValueDown()), QString::number(C.Down));
    if (C.Flag == ffBetween) {
      EXPECT_EQ(VarToStr(E.E_S1L->EditValue()), QString::number(C.Down));
      EXPECT_EQ(VarToStr(E.E_S2L->EditValue()), QString::number(C.Up));
    }
  }
}

TEST_F(FiltersOnMariaDB, TheDialogOverALookupItemChoosesAndCloses) {
  TModalDriver Driver;
  auto Runner = std::shared_ptr<TModalRunner>(&Driver, [](TModalRunner *) {});
  TModalRunnerScope Scope(Runner);
  TFilterConteners Container;
  TFilterItem *Text = Container.Filters()->Add();
  Text->SetFieldName(u"opis"_qs);
  TFilterItem *K = Kontr(*Container.Filters());
  // The item starts inactive, so its active state after OK comes from the space key pressed on the
  // grid.
  K->SetActive(false);
  K->SetFlag(ffEqu);
  Driver.Script = [&](TForm &Form) {
    auto &D = static_cast<TEFilters &>(Form);
    TFRFilters *F = D.FRFilters;
    ASSERT_TRUE(F->cdsItems->Locate(u"Name"_qs, K->Name(), {}));
    // Called after the locate so that the item editor shows the item the grid's data set now
    // stands on.
    F->ShowCurrentItem();
    F->GL->setFocus();
    PressKey(F->GL, Qt::Key_Space, Qt::NoModifier, u" "_qs);
    TFRFiltersFilterItem *E = F->ItemEditor();
    EXPECT_EQ(E->PageMode(), TFilterPageMode::LookupList);
    // The list's current record is the value: moving it chooses.
    ASSERT_NE(E->DSLookup.DataSet(), nullptr);
    E->DSLookup.DataSet()->Locate(u"id"_qs, Variant(11), {});
    // The text item shows no lookup of the other's.
    ASSERT_TRUE(F->cdsItems->Locate(u"Name"_qs, Text->Name(), {}));
    F->ShowCurrentItem();
    // The one editor serves both items, so the lookup must go when an item without one is shown,
    // yet the 11 chosen before must survive the switch.
    EXPECT_EQ(E->DSLookup.DataSet(), nullptr);
    Click(D.btOK(), QPoint(3, 3));
  };
  // Copied before the dialog opens, because K must not be read once OK has replaced the items.
  const QString Name = K->Name();
  EXPECT_TRUE(EditFiltersDialog(&Container));
  // OK gave the container new items: look the item up again.
  K = Container.Filters()->FindByName(Name);
  ASSERT_NE(K, nullptr);
  EXPECT_TRUE(K->Active());
  EXPECT_EQ(VarToStr(K->ValueDown()), u"11"_qs);
  EXPECT_EQ(Count(K->GetSQLCondition()), Count(u"kontr = 11"_qs));
}

// Typed into Edit as keys, after clearing it.
void TypeInto(QLineEdit *Edit, const QString &Text) {
  // Clearing first means an empty Text leaves the edit empty, which is the case of a missing
  // value.
  Edit->clear();
  Edit->setFocus();
  for (QChar C : Text) {
    // The key code is 0 and the character travels as the event's text, so letters without a key of
    // their own, such as "Ł", can be typed too. Going one character at a time lets the editor
    // refuse or complete as it does for a user.
    QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(C));
    QApplication::sendEvent(Edit, &Press);
  }
  QApplication::processEvents();
}

// The intended condition: the item's operator over the values it holds,
// written with hexadecimal literals.
QString Intended(TFilterItem *Item) {
  // Built from what the item holds after the typing, not from the typed text: an editor may
  // complete or drop characters, and the question is whether the SQL says the same as the stored
  // values.
  const QString Field = Item->FieldName();
  auto Value = [Item](const Variant &V) {
    if (Item->FieldType() == ftDate) {
      // A date without a value stands for the server's current day; below, a missing text is the
      // empty string and any other missing value is NULL, which no comparison matches.
      if (!TArrayIN::HasValue(V))
        return u"CURDATE()"_qs;
      return QStringLiteral("'%1'").arg(FormatDateTime(u"yyyy-mm-dd"_qs, VarToDateTime(V)));
    }
    if (!TArrayIN::HasValue(V))
      return Item->FieldType() == ftString ? HexValue(QString()) : u"NULL"_qs;
    // Numbers go in as text as well; the server compares a numeric column with a text as numbers,
    // so '-5' matches -5.
    return HexValue(V.AsString());
  };
  const QString Down = Value(Item->ValueDown());
  QString W;
  const QString Raw = TArrayIN::HasValue(Item->ValueDown()) ? Item->ValueDown().AsString() : QString();
  // LIKE takes a backslash as its escape sign, so the server doubles each one. The C++ literal
  // halves twice: four backslashes here are two in the statement and one in the value. Percent and
  // underscore stay wildcards.
  const QString Pattern = QStringLiteral("REPLACE(%1, '\\\\', '\\\\\\\\')").arg(HexValue(Raw));
  switch (Item->Flag()) {
  case ffEqu: W = Field + u" = "_qs + Down; break;
  // Both one-sided operators include the bound itself.
  case ffLess: W = Field + u" <= "_qs + Down; break;
  case ffGreater: W = Field + u" >= "_qs + Down; break;
  case ffBetween: W = QStringLiteral("%1 BETWEEN %2 AND %3").arg(Field, Down, Value(Item->ValueUp())); break;
  case ffLikeBegin: W = QStringLiteral("%1 LIKE CONCAT(%2, '%')").arg(Field, Pattern); break;
  case ffLike:
    // A text with a wildcard is the whole pattern; one without is looked for anywhere. "a%b_c"
    // must fit the full field, while "O'Brien" may stand in the middle of it.
    W = Raw.contains(u'%') || Raw.contains(u'_') ? QStringLiteral("%1 LIKE %2").arg(Field, Pattern)
                                                 : QStringLiteral("%1 LIKE CONCAT('%', %2, '%')").arg(Field, Pattern);
    break;
  case ffAND: {
    QStringList Parts;
    // Each part must be a whole element of the field's semicolon list. For "x;y;;z" the parts are
    // x, y and z: row 35 holds that text and matches, row 15 holds "x;y;;zx" and fails on ";z;".
    for (const QString &P : Raw.split(u';', Qt::SkipEmptyParts))
      Parts << QStringLiteral("LOCATE(%1, CONCAT(';', %2, ';')) > 0").arg(HexValue(u';' + P + u';'), Field);
    // No parts means no condition at all, so negation isn't applied either.
    if (Parts.isEmpty())
      return QString();
    W = Parts.join(u" AND "_qs);
    break;
  }
  default: return QString();
  }
  // NOT over a NULL comparison is still NULL, so a missing number matches no row with or without
  // negation.
  return Item->Neg() ? QStringLiteral("NOT (%1)").arg(W) : QStringLiteral("(%1)").arg(W);
}

TEST_F(FiltersOnMariaDB, HostileTextsInEveryBoundEditorMatchOnlyTheIntendedRows) {
  // Taken before any hostile text runs, to be compared with the count at the end.
  const int64_t Total = Count(QString());
  TFilterCollection Filters;
  struct TCaseField {
    const char *Name;
    TFieldType Type;
    TSetFilterFlag Flags;
  };
  const TCaseField Fields[] = {
      {"opis", ftString, {ffEqu, ffLess, ffGreater, ffBetween, ffAND, ffLike, ffLikeBegin}},
      {"kwota", ftInteger, {ffEqu, ffLess, ffGreater, ffBetween, ffLike, ffLikeBegin}},
      {"data", ftDate, {ffEqu, ffLess, ffGreater, ffBetween}},
  };
  int Checked = 0;
  for (const TCaseField &F : Fields) {
    TFilterItem *Item = Filters.Add();
    Item->SetFieldName(QLatin1String(F.Name));
    Item->SetFieldType(F.Type);
    Item->SetAvaibleFlags(F.Flags);
    Item->SetActive(true);
    TFRFiltersFilterItem E;
    E.resize(500, 400);
    E.show();
    E.SetItem(Item);
    // Walks the operators by number, so it relies on their values running without gaps from ffEqu
    // to ffLikeBegin; those the field doesn't offer are skipped.
    for (int Code = ffEqu; Code <= ffLikeBegin; ++Code) {
      if (!F.Flags.Contains(TFilterFlag(Code)))
        continue;
      E.SetFlag(TFilterFlag(Code));
      for (int H = 0; H < HostileTexts.size(); ++H) {
        const QString &Text = HostileTexts[H];
        SCOPED_TRACE(QStringLiteral("%1 %2 [%3]").arg(QLatin1String(F.Name)).arg(Code).arg(Text).toStdString());
        // Seven of the twenty texts run negated, those at index 0, 3, 6 and so on.
        Item->SetNeg(H % 3 == 0);
        if (F.Type == ftDate) {
          TypeInto(E.E_D1, Text);
          // The second bound is the text five places on, wrapping round: index 17 is paired with
          // index 2. The lower bound may exceed the upper; both conditions then describe the same
          // empty range.
          if (Code == ffBetween)
            TypeInto(E.E_D2, HostileTexts[(H + 5) % HostileTexts.size()]);
        } else {
          TypeInto(E.E_S1, Text);
          if (Code == ffBetween)
            TypeInto(E.E_S2, HostileTexts[(H + 5) % HostileTexts.size()]);
        }
        const QString Condition = Item->GetSQLCondition();
        const QString Reference = Intended(Item);
        // Happens for the semicolon operator with an empty text. The item must then give no
        // condition either, and the case isn't counted.
        if (Reference.isEmpty()) {
          EXPECT_TRUE(Condition.isEmpty()) << Condition.toStdString();
          continue;
        }
        const int64_t Got = Count(Condition);
        EXPECT_EQ(Got, Count(Reference)) << Condition.toStdString() << "\n" << Reference.toStdString();
        EXPECT_LE(Got, Total);
        ++Checked;
      }
    }
  }
  // The lookup edits: a text typed into them completes to a key or to none.
  TFilterItem *K = Kontr(Filters);
  TFRFiltersFilterItem E;
  E.resize(500, 400);
  E.show();
  E.SetItem(K);
  for (TFilterFlag Flag : {ffLess, ffGreater, ffBetween, ffLike}) {
    E.SetFlag(Flag);
    for (const QString &Text : HostileTexts) {
      SCOPED_TRACE(QStringLiteral("kontr %1 [%2]").arg(int(Flag)).arg(Text).toStdString());
      TypeInto(E.E_S1L->InnerEdit(), Text);
      if (Flag == ffBetween)
        TypeInto(E.E_S2L->InnerEdit(), Text);
      const QString Condition = K->GetSQLCondition();
      const QString Reference = Intended(K);
      // None of these four operators has an empty intended condition: a missing key becomes NULL
      // or an empty pattern.
      ASSERT_FALSE(Reference.isEmpty());
      EXPECT_EQ(Count(Condition), Count(Reference)) << Condition.toStdString() << "\n" << Reference.toStdString();
      ++Checked;
    }
  }
  // Guards against loops that quietly skip their work. A full run makes 139 checks for opis, 120
  // for kwota, 80 for data and 80 for the lookup, 419 in all.
  EXPECT_GT(Checked, 300);
  // The table is whole.
  EXPECT_EQ(Count(QString()), Total);
  EXPECT_EQ(Total, 120);
}

} // namespace

namespace {

// Decimal and date-time bounds against the server's own WHERE over the same rows: a
// decimal typed with a comma, a dot, blanks or both marks is the number it reads as
// (never a text the server cuts at the comma), and a date-time bound made from a row's
// value keeps its seconds, so it finds that row.
class NumberAndTimeBounds : public FiltersOnMariaDB {
protected:
  void SetUp() override {
    FiltersOnMariaDB::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be asked for here
    // before Conn is used.
    if (IsSkipped())
      return;
    Conn->ExecSQL(u"DROP TABLE IF EXISTS pomiar"_qs);
    Conn->ExecSQL(u"CREATE TABLE pomiar (id INT PRIMARY KEY, d DECIMAL(12,2), f DOUBLE, ts DATETIME, big DECIMAL(38,10))"_qs);
    // The fixed seed and plain remainders give the same rows in every run.
    std::mt19937 Rng(0x7409u);
    QStringList Rows;
    // Values of f are eighths, such as 1543.125, which a double holds exactly, so their text and
    // the stored number agree. Days stop at 28 to be valid in any month. The last digits of big
    // repeat every 100 rows, so each of its values is in four rows.
    for (int I = 1; I <= 400; ++I)
      // big: 27 digits and more, beyond a double's 17, its neighbours one unit of the last digit away.
      Rows << QStringLiteral("(%1, %2.%3, %4, '20%5-%6-%7 %8:%9:%10', 1234567890123456789.12345678%11)")
                  .arg(I)
                  .arg(int(Rng() % 2000001) - 1000000)
                  .arg(Rng() % 100, 2, 10, QChar(u'0'))
                  .arg(QString::number((double(Rng() % 200001) - 100000) / 8, 'g', 17))
                  .arg(10 + Rng() % 15)
                  .arg(1 + Rng() % 12)
                  .arg(1 + Rng() % 28)
                  .arg(Rng() % 24)
                  .arg(Rng() % 60, 2, 10, QChar(u'0'))
                  .arg(Rng() % 60, 2, 10, QChar(u'0'))
                  .arg(I % 100, 2, 10, QChar(u'0'));
    Conn->ExecSQL(u"INSERT INTO pomiar VALUES "_qs + Rows.join(u", "_qs));
  }

  // Where must not be empty here: unlike Count, nothing is put in its place, and the server would
  // refuse the statement.
  int64_t CountPomiar(const QString &Where) {
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(u"SELECT COUNT(*) FROM pomiar WHERE "_qs + Where);
    Q.Open();
    return Q.Fields()[0]->AsLargeInt();
  }

  // Column Field of the row Id, as the server holds it; with Text, as its field's text
  // (a decimal's every digit).
  Variant RowValue(const char *Field, int Id, bool Text = false) {
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(QStringLiteral("SELECT %1 FROM pomiar WHERE id = %2").arg(QLatin1String(Field)).arg(Id));
    Q.Open();
    return Text ? Variant(Q.Fields()[0]->AsString()) : Q.Fields()[0]->AsVariant();
  }
};

// In the order of ffEqu, ffLess and ffGreater: the tests use one index for both the text here and
// ffEqu plus that index.
const char *const Operators[] = {"=", "<=", ">="};

TEST_F(NumberAndTimeBounds, DecimalBoundsTypedWithAnySeparatorAreNumbers) {
  TFilterCollection Filters;
  int Checked = 0;
  for (const auto &[Field, Type] : {std::pair{"d", ftFMTBcd}, std::pair{"f", ftFloat}, std::pair{"big", ftFMTBcd}}) {
    TFilterItem *Item = Filters.Add();
    Item->SetFieldName(QLatin1String(Field));
    Item->SetFieldType(Type);
    Item->SetAvaibleFlags({ffEqu, ffLess, ffGreater, ffBetween, ffLike});
    Item->SetActive(true);
    TFRFiltersFilterItem E;
    E.resize(500, 400);
    E.show();
    E.SetItem(Item);
    // Takes 11 rows for each column: 7, 44, 81 and so on up to 377.
    for (int Id = 7; Id <= 400; Id += 37) {
      // The row's value as the server writes it ("-12345.67"), typed in the ways a user types it.
      const QString Exact = RowValue(Field, Id, true).AsString().replace(u',', u'.');
      QString Comma = Exact;
      Comma.replace(u'.', u',');
      QString Grouped = Comma; // "-1 234 567,89"
      const qsizetype Point = Grouped.contains(u',') ? Grouped.indexOf(u',') : Grouped.size();
      // Goes from the decimal mark leftwards, so an insertion doesn't shift the places still to
      // come, and stops before the sign. In "-12345,67" the mark is at 6, one blank goes in at 3,
      // and the next place, 0, ends the loop.
      for (qsizetype At = Point - 3; At > (Grouped.startsWith(u'-') ? 1 : 0); At -= 3)
        Grouped.insert(At, QChar(0xA0));
      // Both marks, "1,234,567.89" (a lone "1,234" is a decimal comma here, so only with a point).
      QString Both = Exact;
      // A value without a point, such as a whole number in f, is left as it is; otherwise
      // 1234567.89 gets its commas at 4 and then at 1.
      for (qsizetype At = Exact.indexOf(u'.') - 3; Exact.contains(u'.') && At > (Both.startsWith(u'-') ? 1 : 0); At -= 3)
        Both.insert(At, u',');
      for (const QString &Typed : {Exact, Comma, Grouped, Both}) {
        for (int Op = 0; Op < 3; ++Op) {
          SCOPED_TRACE(QStringLiteral("%1 %2 [%3]").arg(QLatin1String(Field), QLatin1String(Operators[Op]), Typed).toStdString());
          // Typed under "contains" first, the operator chosen after: the bound is a number either way.
          E.SetFlag(ffLike);
          TypeInto(E.E_S1, Typed);
          E.SetFlag(TFilterFlag(ffEqu + Op));
          const QString Condition = Item->GetSQLCondition();
          // Exact stands in the reference as a bare number. With a decimal point the server reads
          // it as a DECIMAL, so all digits of big count in the comparison.
          EXPECT_EQ(CountPomiar(Condition), CountPomiar(QStringLiteral("%1 %2 %3").arg(QLatin1String(Field), QLatin1String(Operators[Op]), Exact)))
              << Condition.toStdString();
          ++Checked;
        }
        // Both bounds are the same number in two spellings, so the range must hold at least the
        // row the value was read from.
        E.SetFlag(ffBetween);
        TypeInto(E.E_S1, Typed);
        TypeInto(E.E_S2, Comma);
        EXPECT_EQ(CountPomiar(Item->GetSQLCondition()),
                  CountPomiar(QStringLiteral("%1 BETWEEN %2 AND %2").arg(QLatin1String(Field), Exact)))
            << Item->GetSQLCondition().toStdString();
        EXPECT_GE(CountPomiar(Item->GetSQLCondition()), 1) << "the row the value came from";
        ++Checked;
      }
    }
  }
  // A full run makes 528 checks: 3 columns, 11 rows, 4 spellings, and 3 operators plus the range.
  EXPECT_GT(Checked, 200);
}

TEST_F(NumberAndTimeBounds, DateTimeBoundsKeepTheirSeconds) {
  TFilterCollection Filters;
  TFilterItem *Item = Filters.Add();
  Item->SetFieldName(u"ts"_qs);
  Item->SetFieldType(ftDateTime);
  Item->SetActive(true);
  // The session's quoting modes do not change what a bound reads as.
  for (const char *Mode : {"", ",ANSI_QUOTES,NO_BACKSLASH_ESCAPES"}) {
    // Built from the global mode each time, so the first pass runs in the server's own mode and
    // the second adds to that, not to the session's last one. The added modes make double quotes
    // mark names and a backslash an ordinary character.
    Conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = CONCAT(@@GLOBAL.sql_mode, '%1')").arg(QLatin1String(Mode)));
    for (int Id = 3; Id <= 400; Id += 23) {
      const Variant Value = RowValue("ts", Id);
      // The bound must come from a date-time value; a text here would test another path.
      ASSERT_TRUE(VarIsType(Value, varDate));
      for (int Op = 0; Op < 3; ++Op) {
        SCOPED_TRACE(QStringLiteral("ts %1 of row %2").arg(QLatin1String(Operators[Op])).arg(Id).toStdString());
        Item->SetFlag(TFilterFlag(ffEqu + Op));
        Item->SetValueDown(Value);
        const QString Condition = Item->GetSQLCondition();
        // The reference lets the server compare with its own stored value, so no date is written
        // as text on that side.
        EXPECT_EQ(CountPomiar(Condition),
                  CountPomiar(QStringLiteral("ts %1 (SELECT ts FROM pomiar WHERE id = %2)").arg(QLatin1String(Operators[Op])).arg(Id)))
            << Condition.toStdString();
      }
      // Equality is the strict case: a bound made from 10:15:42 but cut to 10:15:00 would miss its
      // own row.
      Item->SetFlag(ffEqu);
      EXPECT_GE(CountPomiar(Item->GetSQLCondition()), 1) << "the row the bound was made from";
    }
  }
}

} // namespace
