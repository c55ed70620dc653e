// The lookup combo box with real keys offscreen: completion with the rest selected from
// a list sorted the Polish way, incremental filtering, the drop-down's keys and clicks,
// grid mode moving the data set itself, an input method's preedit, and the data-aware
// forms (a data field and a lookup field).

#include "platform/gui/GuiTestSupport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBLookupList.h"
#include "platform/dbgui/LookupComboBox.h"

#include <QCollator>
#include <functional>
#include <QInputMethodEvent>
#include <QLocale>

namespace {

const char16_t *const Names[] = {u"Żaba", u"ćma", u"Cebula", u"cEgła", u"Łódź", u"Abak"};

class LookupCombo : public GuiTest::Fixture {
protected:
  void SetUp() override {
    People = new TClientDataSet(&Owner);
    People->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    People->FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
    People->CreateDataSet();
    for (int I = 0; I < 6; ++I)
      People->AppendRecord({Variant(I + 1), Variant(QString::fromUtf16(Names[I]))});
    People->First();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(People);
    Window.resize(400, 300);
    Box = new TLookupComboBox(&Window);
    Box->setGeometry(10, 10, 200, 24);
    Box->SetSorted(true);
    Box->SetListSource(Source);
    Box->SetKeyFieldNames(QStringLiteral("ID"));
    Box->SetListFieldNames(QStringLiteral("NAME"));
    Box->OnEditValueChanged = [this](TObject *) { Changes << VarToStr(Box->EditValue()); };
    Box->OnCloseUp = [this](TObject *, bool Accepted) { CloseUps << Accepted; };
    Box->OnNewLookupDisplayText = [this](TObject *, const QString &T) { NewTexts << T; };
    Window.show();
    Box->InnerEdit()->setFocus();
  }
  void Type(const QString &Text) {
    for (QChar C : Text)
      GuiTest::PressKey(Box->InnerEdit(), 0, Qt::NoModifier, QString(C));
  }
  void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QString Text;
    if (K == Qt::Key_Return)
      Text = QStringLiteral("\r");
    else if (K == Qt::Key_Escape)
      Text = QString(QChar(0x1B));
    else if (K == Qt::Key_Backspace)
      Text = QString(QChar(0x08));
    GuiTest::PressKey(Box->InnerEdit(), K, M, Text);
  }
  // The texts of the list's rows in the order the drop-down shows them.
  QStringList ListedNames() {
    QStringList L;
    TDataSet *DS = Box->List()->ListDataSet();
    for (DS->First(); !DS->Eof(); DS->Next())
      L << DS->FieldByName(QStringLiteral("NAME"))->AsString();
    return L;
  }

  TComponent Owner;
  QWidget Window;
  TClientDataSet *People = nullptr;
  TDataSource *Source = nullptr;
  TLookupComboBox *Box = nullptr;
  QStringList Changes, NewTexts;
  QList<bool> CloseUps;
};

TEST_F(LookupCombo, ListSortedThePolishWayWithoutRegardToCase) {
  QStringList Expected;
  for (const char16_t *N : Names)
    Expected << QString::fromUtf16(N);
  QCollator Polish{QLocale(QLocale::Polish)};
  Polish.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(Expected.begin(), Expected.end(),
                   [&](const QString &A, const QString &B) { return Polish.compare(A, B) < 0; });
  EXPECT_EQ(ListedNames(), Expected);
  // The list follows its data set: a new record is listed in its place.
  People->AppendRecord({Variant(7), Variant(QStringLiteral("Bąk"))});
  EXPECT_EQ(ListedNames().indexOf(QStringLiteral("Bąk")), 1);
  // The list data set itself keeps its order and place.
  EXPECT_EQ(People->IndexFieldNames(), QString());
}

TEST_F(LookupCombo, TypingCompletesWithTheRestSelected) {
  struct TCase {
    const char16_t *Keys;
    bool Backspace;
    const char16_t *Text;
    const char16_t *Selected;
    bool Found;
  };
  const TCase Cases[] = {
      {u"c", false, u"cebula", u"ebula", true},   // the first in order, the typed letter kept
      {u"ceg", false, u"cegła", u"ła", true},
      {u"CEG", false, u"CEGła", u"ła", true},
      {u"ć", false, u"ćma", u"ma", true},         // accents count: "ć" is no "c"
      {u"łó", false, u"łódź", u"dź", true},
      {u"cx", false, u"cx", u"", false},
      {u"ceg", true, u"ceg", u"", true},         // Backspace takes the selection, completes nothing
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Keys).toStdString());
    Box->SetText(QString());
    Type(QString::fromUtf16(C.Keys));
    if (C.Backspace)
      Key(Qt::Key_Backspace);
    EXPECT_EQ(Box->Text().toLower(), QString::fromUtf16(C.Text).toLower());
    EXPECT_TRUE(Box->Text().startsWith(QString::fromUtf16(C.Keys)));
    EXPECT_EQ(Box->InnerEdit()->selectedText(), QString::fromUtf16(C.Selected));
    EXPECT_EQ(Box->Found(), C.Found);
  }
  EXPECT_TRUE(Changes.isEmpty()) << "typing commits nothing";
}

TEST_F(LookupCombo, EnterCommitsTheCompletedRowOrANewText) {
  Type(QStringLiteral("ceg"));
  Key(Qt::Key_Return);
  EXPECT_EQ(VarToStr(Box->EditValue()), QStringLiteral("4"));
  EXPECT_EQ(Box->Text(), QStringLiteral("cEgła"));
  Box->SetText(QString());
  Type(QStringLiteral("Nowy"));
  Key(Qt::Key_Return);
  EXPECT_TRUE(VarIsNull(Box->EditValue()));
  EXPECT_EQ(NewTexts, QStringList{QStringLiteral("Nowy")});
  EXPECT_EQ(Changes, QStringList({QStringLiteral("4"), QString()}));
  // A value set by code shows its row's text and is heard too.
  Box->SetEditValue(Variant(5));
  EXPECT_EQ(Box->Text(), QStringLiteral("Łódź"));
  EXPECT_EQ(Changes.size(), 3);
}

TEST_F(LookupCombo, DropDownKeysClicksAndClosing) {
  Key(Qt::Key_F4);
  ASSERT_TRUE(Box->DroppedDown());
  EXPECT_FALSE(Box->PopupWindow()->isActiveWindow());
  Key(Qt::Key_Down);  // the first row chosen
  Key(Qt::Key_Down);  // the second
  EXPECT_EQ(Box->Text(), QStringLiteral("Cebula"));
  Key(Qt::Key_Return);
  EXPECT_FALSE(Box->DroppedDown());
  EXPECT_EQ(VarToStr(Box->EditValue()), QStringLiteral("3"));
  Key(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(Box->DroppedDown());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Box->DroppedDown());
  EXPECT_EQ(VarToStr(Box->EditValue()), QStringLiteral("3"));
  // A click on a row takes it; a press outside closes without.
  Box->DropDown();
  TDBLookupListBox *L = Box->List();
  GuiTest::Click(L, QPoint(5, L->RowHeight() * 4 + L->RowHeight() / 2));
  EXPECT_FALSE(Box->DroppedDown());
  EXPECT_EQ(Box->Text(), QStringLiteral("Łódź"));
  Box->DropDown();
  GuiTest::Click(&Window, QPoint(300, 250));
  EXPECT_FALSE(Box->DroppedDown());
  EXPECT_EQ(CloseUps, QList<bool>({true, false, true, false}));
  EXPECT_EQ(Changes, QStringList({QStringLiteral("3"), QStringLiteral("5")}));
}

TEST_F(LookupCombo, IncrementalFilteringAndGridMode) {
  Box->SetIncrementalFiltering(true);
  Type(QStringLiteral("c"));
  EXPECT_EQ(ListedNames(), QStringList({QStringLiteral("Cebula"), QStringLiteral("cEgła")}));
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(ListedNames().size(), 6);
  // Grid mode: the drop-down walks the data set itself, in its own order.
  Box->SetIncrementalFiltering(false);
  Box->SetGridMode(true);
  EXPECT_EQ(Box->List()->ListDataSet(), People);
  Box->SetText(QString());
  Type(QStringLiteral("ł"));
  EXPECT_EQ(People->FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
  Box->DropDown();
  Key(Qt::Key_Down);
  EXPECT_EQ(People->FieldByName(QStringLiteral("ID"))->AsInteger(), 6);
  Key(Qt::Key_Return);
  EXPECT_EQ(VarToStr(Box->EditValue()), QStringLiteral("6"));
}

// Walking the list data set with the box bound ends after its records: a scroll reads
// nothing again. The list follows a change of the rows made through a second cursor,
// and reading them again leaves the data set's record, Bof and Eof as they were.
TEST_F(LookupCombo, WalkingTheListDataSetEndsAndAReadMovesNothing) {
  struct TCase {
    const char *Name;
    bool GridMode;
  };
  for (const TCase &C : {TCase{"a copy of the rows", false}, TCase{"grid mode", true}}) {
    SCOPED_TRACE(C.Name);
    Box->SetGridMode(C.GridMode);
    int Steps = 0;
    for (People->First(); !People->Eof() && Steps < 100; People->Next())
      ++Steps;
    EXPECT_EQ(Steps, 6);
    EXPECT_TRUE(People->Eof());
  }
  Box->SetGridMode(false);
  TClientDataSet Second;
  Second.CloneCursor(People, true);
  struct TPlace {
    const char *Name;
    std::function<void()> Go;
    int RecNo;
    bool Bof, Eof;
  };
  const TPlace Places[] = {
      {"at the end", [this] { People->Last(), People->Next(); }, 6, false, true},
      {"at the start", [this] { People->First(); }, 1, true, false},
      {"in the middle", [this] { People->SetRecNo(3); }, 3, false, false},
  };
  for (const TPlace &P : Places) {
    SCOPED_TRACE(P.Name);
    P.Go();
    ASSERT_TRUE(Second.Locate(QStringLiteral("ID"), 2, {}));
    Second.Edit();
    const QString Name = QStringLiteral("Ćwierć %1").arg(P.RecNo);
    Second.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
    Second.Post();
    Box->DropDown();
    EXPECT_TRUE(ListedNames().contains(Name)) << ListedNames().join(u',').toStdString();
    Box->CloseUp(false);
    EXPECT_EQ(People->RecNo(), P.RecNo);
    EXPECT_EQ(People->Bof(), P.Bof);
    EXPECT_EQ(People->Eof(), P.Eof);
  }
}

TEST_F(LookupCombo, PreeditCountsAsTyped) {
  QInputMethodEvent Pending(QStringLiteral("ż"), {});
  QApplication::sendEvent(Box->InnerEdit(), &Pending);
  EXPECT_TRUE(Box->Found());
  EXPECT_EQ(Box->Text(), QStringLiteral("Żaba"));
  EXPECT_EQ(Box->InnerEdit()->selectedText(), QStringLiteral("Żaba"));
  QInputMethodEvent Committed;
  Committed.setCommitString(QStringLiteral("ż"));
  QApplication::sendEvent(Box->InnerEdit(), &Committed);
  EXPECT_EQ(Box->Text(), QStringLiteral("żaba"));
  EXPECT_EQ(Box->InnerEdit()->selectedText(), QStringLiteral("aba"));
}

// The list's copy keeps the keys of a counter field and shows values as the list data
// set does (its display format).
TEST_F(LookupCombo, CopyKeepsKeysAndDisplayTexts) {
  auto *Prices = new TClientDataSet(&Owner);
  Prices->FieldDefs().Add(QStringLiteral("ID"), ftAutoInc);
  Prices->FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
  Prices->CreateDataSet();
  static_cast<TFloatField *>(Prices->FieldByName(QStringLiteral("PRICE")))->SetDisplayFormat(QStringLiteral("0.00 zł"));
  for (double P : {12.5, 7.0, 125.25})
    Prices->AppendRecord({Variant(), Variant(P)});
  auto *PriceSource = new TDataSource(&Owner);
  PriceSource->SetDataSet(Prices);
  Box->SetListSource(PriceSource);
  Box->SetListFieldNames(QStringLiteral("PRICE"));
  Type(QStringLiteral("12"));
  Key(Qt::Key_Return);
  ASSERT_TRUE(Prices->Locate(QStringLiteral("PRICE"), Variant(12.5), {}));
  EXPECT_EQ(Box->Text(), Prices->FieldByName(QStringLiteral("PRICE"))->DisplayText());
  EXPECT_EQ(VarToStr(Box->EditValue()), Prices->FieldByName(QStringLiteral("ID"))->AsString());
}

// Orders whose customer is a key and a lookup field over the people.
class LookupComboDataAware : public LookupCombo {
protected:
  void SetUp() override {
    LookupCombo::SetUp();
    Orders = new TClientDataSet(&Owner);
    Orders->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    Orders->FieldDefs().Add(QStringLiteral("PERSON_ID"), ftInteger);
    for (int I = 0; I < Orders->FieldDefs().Count(); ++I)
      Orders->FieldDefs()[I]->CreateField(Orders);
    auto *Lookup = new TStringField(Orders);
    Lookup->SetFieldName(QStringLiteral("PERSON"));
    Lookup->SetSize(30);
    Lookup->SetFieldKind(fkLookup);
    Lookup->SetLookupDataSet(People);
    Lookup->SetKeyFields(QStringLiteral("PERSON_ID"));
    Lookup->SetLookupKeyFields(QStringLiteral("ID"));
    Lookup->SetLookupResultField(QStringLiteral("NAME"));
    Lookup->SetDataSet(Orders);
    Orders->CreateDataSet();
    Orders->AppendRecord({Variant(1), Variant(2)});
    Orders->AppendRecord({Variant(2), Variant(6)});
    Orders->First();
    OrderSource = new TDataSource(&Owner);
    OrderSource->SetDataSet(Orders);
  }
  TClientDataSet *Orders = nullptr;
  TDataSource *OrderSource = nullptr;
};

TEST_F(LookupComboDataAware, ALookupFieldListsItsDataSetAndWritesItsKey) {
  auto *Combo = new TLookupComboBox(&Window);
  Combo->SetDataSource(OrderSource);
  Combo->SetDataField(QStringLiteral("PERSON"));
  EXPECT_EQ(Combo->ListDataSet(), People);
  EXPECT_EQ(Combo->Text(), QStringLiteral("ćma"));
  Orders->Next();
  EXPECT_EQ(Combo->Text(), QStringLiteral("Abak"));
  Combo->InnerEdit()->setFocus();
  Combo->SetText(QString());
  for (QChar C : QStringLiteral("łó"))
    GuiTest::PressKey(Combo->InnerEdit(), 0, Qt::NoModifier, QString(C));
  GuiTest::PressKey(Combo->InnerEdit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(Orders->State(), dsEdit);
  Orders->Post();
  EXPECT_EQ(Orders->FieldByName(QStringLiteral("PERSON_ID"))->AsInteger(), 5);
  EXPECT_EQ(Orders->FieldByName(QStringLiteral("PERSON"))->AsString(), QStringLiteral("Łódź"));
}

TEST_F(LookupComboDataAware, ADataFieldTakesTheKey) {
  Box->SetDataSource(OrderSource);
  Box->SetDataField(QStringLiteral("PERSON_ID"));
  EXPECT_EQ(Box->Text(), QStringLiteral("ćma"));
  Box->SetEditValue(Variant(1));
  Orders->Post();
  EXPECT_EQ(Orders->FieldByName(QStringLiteral("PERSON_ID"))->AsInteger(), 1);
  EXPECT_EQ(Box->Text(), QStringLiteral("Żaba"));
  // A read-only data set keeps its value and the box shows it.
  Orders->SetReadOnly(true);
  EXPECT_THROW(Box->SetEditValue(Variant(3)), EDatabaseError);
  EXPECT_EQ(VarToStr(Box->EditValue()), QStringLiteral("1"));
  EXPECT_EQ(Box->Text(), QStringLiteral("Żaba"));
}

} // namespace
