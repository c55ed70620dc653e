// A customer picked for an order through the lookup combo box, over 10,000 customers of
// the private server, two of them spelt the same but for case: what the box shows, what
// the order holds and what the server holds after the save agree; the record window shows
// the customer the order holds.

#include "FrameworkServerScope.h"
#include "platform/gui/GuiTestSupport.h"

#include "framework/controls/JDBGridV.h"
#include "framework/data/JDBClient.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/LookupComboBox.h"
#include "platform/rtl/FormatSettings.h"

#include <QLineEdit>
#include <QtTest/QTest>

namespace {

// Folded to one case the two names are the same string, and the folding has to know Ż, Ó and Ł,
// which lie outside ASCII. A match by text that ignores case therefore finds both customers, 4242
// and 8484, so the exact spelling or the key has to decide.
const QString Twin = QStringLiteral("Żółkiewska Łucja");
const QString TwinUpper = QStringLiteral("ŻÓŁKIEWSKA ŁUCJA");

// Customers feeds a lookup field on Orders, and the box edits that field through OrderSource. A
// choice goes from the box into CUSTOMER_ID of the client data set and reaches lk_orders only with
// ApplyUpdates; HeldCustomer reads the first place, ServerCustomer the second.
class LookupEntryOnMariaDB : public GuiTest::Fixture {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = Framework.Start(&Owner);
    // The INSERT below makes its rows by recursion, one more number a step up to 10,000, so the
    // session's limit has to lie above that.
    Conn->ExecSQL(QStringLiteral("SET SESSION max_recursive_iterations = 100000"));
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS lk_orders"));
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS lk_customers"));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE lk_customers (IDN INT PRIMARY KEY, name VARCHAR(60) NOT NULL) "
                                 "CHARACTER SET utf8mb4"));
    // 50 surnames x 10 first names x 20 numbers: "Mazur Anna 0"; two customers alike but for case.
    Conn->ExecSQL(QStringLiteral(
        "INSERT INTO lk_customers WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 10000) "
        "SELECT n, CONCAT(ELT(1 + (n - 1) % 50, 'Nowak', 'Kowalski', 'Wiśniewski', 'Wójcik', 'Kowalczyk', "
        "'Kamiński', 'Lewandowski', 'Zieliński', 'Szymański', 'Woźniak', 'Dąbrowski', 'Kozłowski', 'Jankowski', "
        "'Mazur', 'Kwiatkowski', 'Krawczyk', 'Grabowski', 'Piotrowski', 'Nowakowski', 'Pawłowski', 'Michalski', "
        "'Adamczyk', 'Dudek', 'Zając', 'Wieczorek', 'Jabłoński', 'Król', 'Majewski', 'Olszewski', 'Jaworski', "
        "'Wróbel', 'Malinowski', 'Pawlak', 'Witkowski', 'Walczak', 'Stępień', 'Górski', 'Rutkowski', 'Michalak', "
        "'Sikora', 'Ostrowski', 'Baran', 'Duda', 'Szewczyk', 'Tomaszewski', 'Pietrzak', 'Marciniak', 'Wróblewski', "
        "'Zalewski', 'Jakubowski'), ' ', ELT(1 + ((n - 1) DIV 50) % 10, 'Jan', 'Anna', 'Piotr', 'Maria', "
        "'Krzysztof', 'Katarzyna', 'Andrzej', 'Małgorzata', 'Tomasz', 'Agnieszka'), ' ', (n - 1) DIV 500) FROM s"));
    // The two rows renamed were a Baran (4241 % 50 = 41, the 42nd surname) and a Witkowski, so the
    // 200 customers named Mazur and the customers 1 and 17 used below stay as generated.
    Conn->ExecSQL(QStringLiteral("UPDATE lk_customers SET name = '%1' WHERE IDN = 4242").arg(Twin));
    Conn->ExecSQL(QStringLiteral("UPDATE lk_customers SET name = '%1' WHERE IDN = 8484").arg(TwinUpper));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE lk_orders (IDN INT PRIMARY KEY, CUSTOMER_ID INT NULL, note VARCHAR(20)) "
                                 "CHARACTER SET utf8mb4"));
    Conn->ExecSQL(QStringLiteral("INSERT INTO lk_orders VALUES (1, 8484, 'pierwsze'), (2, 17, 'drugie')"));
    Customers = Brelo(QStringLiteral("cdsCustomers"), QStringLiteral("SELECT IDN, name FROM lk_customers"));
    Customers->Open();
    Orders = Brelo(QStringLiteral("cdsOrders"), QStringLiteral("SELECT * FROM lk_orders ORDER BY IDN"));
    // Opened once to learn the columns, then closed to create a field for each of them: with the
    // lookup field added by hand, the table's own columns need field objects too.
    Orders->Open();
    Orders->Close();
    for (int I = 0; I < Orders->FieldDefs().Count(); ++I)
      Orders->FieldDefs()[I]->CreateField(Orders);
    // CUSTOMER holds no data of its own: CUSTOMER_ID is looked up as IDN in Customers, and the
    // name found there is its value.
    auto *Customer = new TWideStringField(Orders);
    Customer->SetFieldName(QStringLiteral("CUSTOMER"));
    Customer->SetSize(60);
    Customer->SetFieldKind(fkLookup);
    Customer->SetLookupDataSet(Customers);
    Customer->SetKeyFields(QStringLiteral("CUSTOMER_ID"));
    Customer->SetLookupKeyFields(QStringLiteral("IDN"));
    Customer->SetLookupResultField(QStringLiteral("name"));
    Customer->SetDataSet(Orders);
    Orders->Open();
    OrderSource = new TDataSource(&Owner);
    OrderSource->SetDataSet(Orders);
    Window.resize(500, 300);
    Box = new TLookupComboBox(&Window);
    Box->setGeometry(10, 10, 300, 24);
    // The customers' query has no ORDER BY, so the cases that count on a first match or on the
    // next row down rest on this sorting.
    Box->SetSorted(true);
    Box->OnNewLookupDisplayText = [this](TObject *, const QString &T) { NewTexts << T; };
    // Gives Tab a widget to go to; created after the box, it follows it in Qt's tab order.
    Next = new QLineEdit(&Window);
    Next->setGeometry(10, 60, 100, 24);
    Window.show();
    Window.activateWindow();
    QApplication::processEvents();
  }
  TBreloSQLClientDataSet *Brelo(const QString &Name, const QString &SQL) {
    auto *D = new TBreloSQLClientDataSet(&Owner);
    D->SetName(Name);
    D->SetSQLConnection(Conn);
    D->SetCommandText(SQL);
    return D;
  }
  QString CustomerName(int Id) {
    return Rows(Conn, QStringLiteral("SELECT name FROM lk_customers WHERE IDN = %1").arg(Id)).value(0);
  }
  // The first order's customer on the server ("<null>" for none).
  QString ServerCustomer() { return Rows(Conn, QStringLiteral("SELECT CUSTOMER_ID FROM lk_orders WHERE IDN = 1")).value(0); }
  // Spells Null as ServerCustomer does, so one expected string serves for both.
  QString HeldCustomer() {
    TField *F = Orders->FieldByName(QStringLiteral("CUSTOMER_ID"));
    return F->IsNull() ? QStringLiteral("<null>") : F->AsString();
  }
  // The first order with customer Id, saved; the box bound to it and focused.
  void Start(int Id, bool GridMode, bool Filtering) {
    // Unbound first, so the order is reset without the box, which may still hold the previous
    // case's text.
    Box->SetDataSource(nullptr);
    Orders->First();
    Orders->Edit();
    Orders->FieldByName(QStringLiteral("CUSTOMER_ID"))->SetAsInteger(Id);
    Orders->Post();
    ASSERT_EQ(Orders->ApplyUpdates(0), 0);
    Box->SetGridMode(GridMode);
    Box->SetIncrementalFiltering(Filtering);
    Box->SetDataSource(OrderSource);
    Box->SetDataField(QStringLiteral("CUSTOMER"));
    Box->InnerEdit()->setFocus();
    Box->InnerEdit()->selectAll(); // typing replaces the customer's name
    QApplication::processEvents();
    NewTexts.clear();
  }
  void Save() {
    // Some key sequences leave the order unedited, and Post is for a record being edited.
    if (Orders->State() == dsEdit)
      Orders->Post();
    EXPECT_EQ(Orders->ApplyUpdates(0), 0);
  }
  QWidget *Edit() const { return Box->InnerEdit(); }
  // Characters as the platform sends them (its text; QTest knows no key for "Ż").
  void Type(const QString &Text) {
    for (QChar C : Text)
      GuiTest::PressKey(Edit(), 0, Qt::NoModifier, QString(C));
  }

  // Members are destroyed in reverse order, so Window and the box in it go before Owner frees the
  // data source and data sets the box is bound to.
  TComponent Owner;
  QWidget Window;
  TMySQLConnection *Conn = nullptr;
  TBreloSQLClientDataSet *Customers = nullptr, *Orders = nullptr;
  TDataSource *OrderSource = nullptr;
  TLookupComboBox *Box = nullptr;
  QLineEdit *Next = nullptr;
  QStringList NewTexts;
  TFormatSettingsScope Settings{TFormatSettings::Polish()};
  TFrameworkServerScope Framework;
};

TEST_F(LookupEntryOnMariaDB, TheCustomerPickedIsTheCustomerStored) {
  // Shows that the recursion ran to its end and that all the customers were fetched.
  ASSERT_EQ(Customers->RecordCount(), 10000);
  // Customer 17 is "Grabowski Jan 0": 16 % 50 = 16 gives the 17th surname, 16 DIV 50 = 0 the first
  // name Jan, 16 DIV 500 = 0 the number.
  const QString Grabowski = CustomerName(17);
  const auto Enter = [&] { QTest::keyClick(Edit(), Qt::Key_Return); };
  const auto TypeAndEnter = [&](const QString &Text) {
    // Text is copied, because the keys are pressed later, when the argument is gone; Enter
    // outlives the table and is taken by reference.
    return [&, Text] {
      Type(Text);
      Enter();
    };
  };
  struct TCase {
    const char *Name;
    int Start;
    bool GridMode, Filtering;
    std::function<void()> Keys;
    int Stored;         // 0: none (Null)
    QString Shown;      // the box's text afterwards
    bool Asked = false; // the drop-down opened to choose among rows alike
  };
  // Starting from 8484 shows whether the held key survives a text that also fits 4242; starting
  // from 17 shows that a new customer is really stored, or that the old one stays.
  const TCase Cases[] = {
      {"Enter without typing keeps the twin held", 8484, false, false, Enter, 8484, TwinUpper},
      {"Enter without typing, grid mode", 8484, true, false, Enter, 8484, TwinUpper},
      {"picked from the list, then Enter again", 17, false, false,
       [&] {
         QTest::keyClick(Edit(), Qt::Key_F4);
         Type(QStringLiteral("ŻÓŁK"));
         // The typed letters stop at the first twin, 4242; Down moves to 8484.
         QTest::keyClick(Edit(), Qt::Key_Down);
         ASSERT_EQ(Box->Text(), TwinUpper) << "the twin follows its sibling in the list";
         Enter();
         ASSERT_FALSE(Box->DroppedDown());
         // The list is closed now and the text fits both twins; this Enter must not look it up
         // anew and end at 4242.
         Enter();
       },
       8484, TwinUpper},
      {"the exact spelling typed", 17, false, false, TypeAndEnter(TwinUpper), 8484, TwinUpper},
      {"the exact spelling typed, grid mode", 17, true, false, TypeAndEnter(TwinUpper), 8484, TwinUpper},
      {"the other exact spelling wins over the held twin", 8484, false, false, TypeAndEnter(Twin), 4242, Twin},
      {"alike to both, none held: asked", 17, false, false, TypeAndEnter(QStringLiteral("żółkiewska łucja")), 17,
       Grabowski, true},
      {"Enter on an empty filtered list", 17, false, true,
       [&] {
         QTest::keyClick(Edit(), Qt::Key_F4);
         Type(QStringLiteral("Maz"));
         // 10 first names x 20 numbers; Mazur is the only surname beginning "Maz".
         ASSERT_EQ(Box->ListRowCount(), 200);
         Type(QStringLiteral("q"));
         ASSERT_EQ(Box->ListRowCount(), 0);
         // With no row to take, the order's customer becomes Null while the typed text stays in
         // the box.
         Enter();
       },
       0, QStringLiteral("Mazq")},
      {"Tab after a completed name", 17, false, false,
       [&] {
         // Twenty customers begin so, numbered 0 to 19; the first in order completes the text, and
         // it is customer 1.
         Type(QStringLiteral("Nowak Jan"));
         ASSERT_EQ(Box->Text(), QStringLiteral("Nowak Jan 0"));
         // Leaving the box has to store the completed name just as Enter would.
         QTest::keyClick(Edit(), Qt::Key_Tab);
         ASSERT_TRUE(Next->hasFocus());
       },
       1, QStringLiteral("Nowak Jan 0")},
      {"Escape after a typed name", 17, false, false,
       [&] {
         Type(QStringLiteral("Mazur"));
         QTest::keyClick(Edit(), Qt::Key_Escape);
       },
       17, Grabowski},
  };
  // The cases share one fixture and one order; Start overwrites what the case before saved.
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Start(C.Start, C.GridMode, C.Filtering);
    C.Keys();
    EXPECT_EQ(Box->DroppedDown(), C.Asked);
    if (C.Asked) {
      // The list shows the rows alike; none is taken until the user takes one. Escape
      // gives the choice up: the box shows the customer held again.
      EXPECT_EQ(Box->List()->SelectedText().toLower(), QStringLiteral("żółkiewska łucja"));
      EXPECT_EQ(HeldCustomer(), QString::number(C.Stored));
      QTest::keyClick(Edit(), Qt::Key_Escape);
      EXPECT_FALSE(Box->DroppedDown());
    }
    EXPECT_EQ(Box->Text(), C.Shown);
    const QString Stored = C.Stored ? QString::number(C.Stored) : QStringLiteral("<null>");
    // Checked before the save as well, to tell a wrong choice in the box from a wrong write to the
    // server.
    EXPECT_EQ(HeldCustomer(), Stored);
    Save();
    EXPECT_EQ(ServerCustomer(), Stored);
    if (C.Stored) {
      // Compares the name too, as the server spells it, so the twin's name beside the right key
      // would fail.
      EXPECT_EQ(Orders->FieldByName(QStringLiteral("CUSTOMER"))->AsString(), CustomerName(C.Stored));
    }
  }
}

// The record window follows a change of the order's customer to the lookup field.
TEST_F(LookupEntryOnMariaDB, TheRecordWindowShowsTheCustomerHeld) {
  TDBGridV View(&Window);
  View.SetDataSource(OrderSource);
  Orders->First();
  TField *Id = Orders->FieldByName(QStringLiteral("CUSTOMER_ID"));
  TField *Customer = Orders->FieldByName(QStringLiteral("CUSTOMER"));
  const auto Shows = [&](TField *F) { return View.Cells(1, View.RowOfField(F)); };
  EXPECT_EQ(Shows(Customer), TwinUpper);
  // In code.
  Orders->Edit();
  // The cells are read before Post: the window has to follow the key while the record is still
  // being edited.
  Id->SetAsInteger(17);
  EXPECT_EQ(Shows(Id), QStringLiteral("17"));
  EXPECT_EQ(Shows(Customer), CustomerName(17));
  // Posts to the client data set only; the server still has 8484 until Save below sends the final
  // 4242.
  Orders->Post();
  // Through the lookup combo box.
  Box->SetDataSource(OrderSource);
  Box->SetDataField(QStringLiteral("CUSTOMER"));
  Box->InnerEdit()->setFocus();
  Box->InnerEdit()->selectAll();
  Type(Twin);
  QTest::keyClick(Edit(), Qt::Key_Return);
  EXPECT_EQ(Shows(Id), QStringLiteral("4242"));
  EXPECT_EQ(Shows(Customer), Twin);
  Save();
  EXPECT_EQ(ServerCustomer(), QStringLiteral("4242"));
}

} // namespace
