// The data-aware choice controls offscreen: each shows the item whose stored value the
// field holds (none for Null or a value no item has), and the user's choice by a real
// click or key writes the item's stored value into the record; the label shows the
// field; the check box with values stores its texts.

#include "platform/gui/GuiTestSupport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBChoiceCtrls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <functional>
#include <map>

namespace {

class DBChoice : public GuiTest::Fixture {
public:
  void SetUp() override {
    Data = new TClientDataSet(&Owner);
    Data->FieldDefs().Add(QStringLiteral("S"), ftString, 8);
    Data->CreateDataSet();
    for (const Variant &V : {Variant(u"b"_qs), Null(), Variant(u"zz"_qs), Variant(u"Gamma"_qs)}) {
      Data->Append();
      if (!VarIsNull(V))
        Data->FieldByName(QStringLiteral("S"))->SetAsString(V.AsString());
      Data->Post();
    }
    // The records as loaded: each case's changes are cancelled back to them.
    Data->MergeChangeLog();
    Data->First();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(Data);
    Window.resize(400, 300);
    Other = new QLineEdit(&Window);
    Other->setGeometry(10, 260, 100, 24);
    // The lists' items pair with these values as a plain map does.
    for (int I = 0; I < Items.size(); ++I)
      Reference[Values[I]] = I;
  }

  template <class T> T *Make() {
    auto *C = new T(&Window);
    C->setGeometry(10, 10, 300, 200);
    C->SetDataSource(Source);
    C->SetDataField(QStringLiteral("S"));
    Window.show();
    C->show();
    QApplication::setActiveWindow(&Window);
    return C;
  }
  // The index the reference gives for the current record (-1: none).
  int Expected() const {
    TField *F = Data->FieldByName(QStringLiteral("S"));
    if (F->IsNull())
      return -1;
    auto It = Reference.find(F->AsString());
    return It == Reference.end() ? -1 : It->second;
  }

  TComponent Owner;
  QWidget Window;
  QLineEdit *Other = nullptr;
  TClientDataSet *Data = nullptr;
  TDataSource *Source = nullptr;
  const QStringList Items{u"Alfa"_qs, u"Beta"_qs, u"Gamma"_qs};
  const QStringList Values{u"a"_qs, u"b"_qs, u"c"_qs};
  std::map<QString, int> Reference;
};

struct TChoiceCase {
  const char *Control;
  // Makes the control with Items and Values; answers the shown choice and makes one.
  std::function<QWidget *(DBChoice &)> Make;
  std::function<int(QWidget *)> Shown;
  std::function<void(QWidget *, int)> Choose;
};

} // namespace

TEST_F(DBChoice, ShowsTheStoredValuesItemAndWritesTheChosenOnesValue) {
  const TChoiceCase Cases[] = {
      {"list box",
       [](DBChoice &T) {
         auto *C = T.Make<TDBListBox>();
         C->SetItems(T.Items);
         C->SetValues(T.Values);
         return C;
       },
       [](QWidget *W) { return static_cast<TDBListBox *>(W)->currentRow(); },
       [](QWidget *W, int I) {
         auto *L = static_cast<TDBListBox *>(W);
         GuiTest::Click(L->viewport(), L->visualItemRect(L->item(I)).center());
       }},
      {"radio panel",
       [](DBChoice &T) {
         auto *C = T.Make<TDBRadioGroup>();
         C->SetColumns(3);
         C->SetItems(T.Items);
         C->SetValues(T.Values);
         return C;
       },
       [](QWidget *W) { return static_cast<TDBRadioGroup *>(W)->ItemIndex(); },
       [](QWidget *W, int I) {
         QAbstractButton *B = static_cast<TDBRadioGroup *>(W)->Button(I);
         GuiTest::Click(B, QPoint(5, B->height() / 2));
       }},
      {"combo box",
       [](DBChoice &T) {
         auto *C = T.Make<TDBComboBox>();
         C->SetItems(T.Items);
         C->SetValues(T.Values);
         return C;
       },
       [](QWidget *W) { return static_cast<TDBComboBox *>(W)->currentIndex(); },
       [](QWidget *W, int I) {
         W->setFocus();
         GuiTest::PressKey(W, Qt::Key_Home);
         for (int K = 0; K < I; ++K)
           GuiTest::PressKey(W, Qt::Key_Down);
       }},
  };
  for (const TChoiceCase &Case : Cases) {
    SCOPED_TRACE(Case.Control);
    Data->First();
    QWidget *C = Case.Make(*this);
    // Every record: "b", Null, a value no item has, an item's text that is no value.
    for (Data->First(); !Data->Eof(); Data->Next()) {
      SCOPED_TRACE(Data->RecNo());
      EXPECT_EQ(Case.Shown(C), Expected());
    }
    Data->First();
    Case.Choose(C, 2);
    EXPECT_EQ(Case.Shown(C), 2);
    EXPECT_EQ(Data->State(), dsEdit);
    EXPECT_EQ(Data->FieldByName(QStringLiteral("S"))->AsString(), u"c"_qs);
    Data->Post();
    Data->Next();
    Data->First();
    EXPECT_EQ(Data->FieldByName(QStringLiteral("S"))->AsString(), u"c"_qs);
    EXPECT_EQ(Case.Shown(C), 2);
    // Without values an item stores its own text.
    Data->Last();
    if (auto *L = qobject_cast<TDBListBox *>(C))
      L->SetValues({});
    else if (auto *R = qobject_cast<TDBRadioGroup *>(C))
      R->SetValues({});
    else
      static_cast<TDBComboBox *>(C)->SetValues({});
    EXPECT_EQ(Case.Shown(C), 2) << "\"Gamma\" is the third item's text";
    Case.Choose(C, 0);
    Data->Post();
    EXPECT_EQ(Data->FieldByName(QStringLiteral("S"))->AsString(), u"Alfa"_qs);
    delete C;
    Data->CancelUpdates();
  }
}

TEST_F(DBChoice, LookupListWritesTheChosenRowsKey) {
  TComponent ListOwner;
  auto *List = new TClientDataSet(&ListOwner);
  List->FieldDefs().Add(QStringLiteral("K"), ftString, 8);
  List->FieldDefs().Add(QStringLiteral("N"), ftString, 20);
  List->CreateDataSet();
  for (int I = 0; I < Items.size(); ++I)
    List->AppendRecord({Variant(Values[I]), Variant(Items[I])});
  TDataSource ListSource;
  ListSource.SetDataSet(List);
  auto *C = Make<TDBLookupListField>();
  C->SetListSource(&ListSource);
  C->SetKeyField(QStringLiteral("K"));
  C->SetListField(QStringLiteral("N"));
  Data->First();
  EXPECT_EQ(VarToStr(C->KeyValue()), u"b"_qs);
  EXPECT_EQ(C->SelectedText(), u"Beta"_qs);
  Data->Next();
  EXPECT_FALSE(C->HasSelection()) << "Null chooses no row";
  Data->First();
  C->setFocus();
  GuiTest::PressKey(C, Qt::Key_Down);
  EXPECT_EQ(Data->State(), dsEdit);
  EXPECT_EQ(Data->FieldByName(QStringLiteral("S"))->AsString(), u"c"_qs);
  Data->Post();
  EXPECT_EQ(C->SelectedText(), u"Gamma"_qs);
}

TEST_F(DBChoice, LabelShowsTheFieldsDisplayText) {
  auto *L = Make<TDBText>();
  Data->First();
  EXPECT_EQ(L->text(), u"b"_qs);
  Data->Next();
  EXPECT_EQ(L->text(), QString());
  Data->Edit();
  Data->FieldByName(QStringLiteral("S"))->SetAsString(u"nowy"_qs);
  EXPECT_EQ(L->text(), u"nowy"_qs);
  Data->Cancel();
}

TEST_F(DBChoice, CheckBoxWithValuesStoresItsTexts) {
  auto *C = Make<TDBCheckBox>();
  C->SetValues(u"b"_qs, u"zz"_qs);
  const struct {
    int RecNo;
    Qt::CheckState Shown;
  } Cases[] = {{1, Qt::Checked}, {2, Qt::PartiallyChecked}, {3, Qt::Unchecked}, {4, Qt::PartiallyChecked}};
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.RecNo);
    Data->SetRecNo(Case.RecNo);
    EXPECT_EQ(C->checkState(), Case.Shown);
  }
  // A click on checked gives the unchecked text, on grey the checked one.
  const struct {
    int RecNo;
    const char16_t *Stored;
  } Clicks[] = {{1, u"zz"}, {2, u"b"}, {3, u"b"}};
  for (const auto &Click : Clicks) {
    SCOPED_TRACE(Click.RecNo);
    Data->SetRecNo(Click.RecNo);
    GuiTest::Click(C, QPoint(6, C->height() / 2));
    Data->Post();
    EXPECT_EQ(Data->FieldByName(QStringLiteral("S"))->AsString(), QString::fromUtf16(Click.Stored));
  }
}

// A form may bind a date or number editor to a text field: a text that is no date or
// number is shown as it is, not raised out of the record's notification.
TEST_F(DBChoice, DateAndNumberEditorsShowATextFieldsOtherText) {
  auto *Date = Make<TDBDateEdit>();
  auto *Number = Make<TDBCalcEdit>();
  const struct {
    int RecNo;
    const char16_t *Shown;
  } Cases[] = {{1, u"b"}, {2, u""}, {3, u"zz"}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.RecNo);
    Data->SetRecNo(C.RecNo);
    EXPECT_EQ(Date->text(), QString::fromUtf16(C.Shown));
    EXPECT_EQ(Number->text(), QString::fromUtf16(C.Shown));
  }
}
