// The section frame over an in-memory data set: where each editor goes (automatic
// placement, heights, the 400-pixel cap, the 160-pixel lookup list), names, caption
// labels and their alignment, collapsing; and offscreen, the editors write what the
// user types and chooses, check boxes store their values, "Edytuj" goes through the
// services' check list and "Otwórz" loads a file's bytes unchanged.

#include "UiTestSupport.h"

#include "framework/core/CoreTestSupport.h"
#include "framework/ui/FR_SectionEdit.h"
#include "framework/ui/JXML_Forms.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBChoiceCtrls.h"
#include "platform/dbgui/DBCtrls.h"
#include "platform/rtl/Scope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Builds section frames from small tables and checks where the editors land and what they write.
// TEditorSpec describes one editor and TFieldSpec the form's field item of the same name, which
// supplies caption and list values. The fixture's Build turns both into form items and then into a
// TFRSectionEdit over a data set of one record. Tests find the widgets by object name, made of the
// field name and the editor's index in the section, sometimes with a prefix, use them with clicks
// and keys, and read the outcome from the record.
struct TEditorSpec {
  const char *Field;
  TEditDataType Kind = edtSimpleEdit;
  // A negative Top asks for automatic placement: 20 pixels below what is already there, or at 20
  // in an empty section.
  int Top = -1;
  // 0 takes the kind's own height, for example 21 for an edit and 101 for a memo.
  int Height = 0;
  int Left = 16;
  int Width = 60;
  const char16_t *Label = u"";
  TAlignment Alignment = taLeftJustify;
};

struct TFieldSpec {
  const char *Field;
  const char16_t *Label = u"";
  bool Required = false;
  // Stored values and shown texts are separate lists with semicolons between the entries, paired
  // by position. A check box uses ListValues alone, the unchecked value first.
  const char16_t *ListValues = u"";
  const char16_t *ListItems = u"";
};

class SectionEdit : public UiFixture {
protected:
  void SetUp() override {
    Data = new TClientDataSet(&Owner);
    for (const char *Name : {"Imie", "Nazwisko", "Plec", "Stan", "Zgoda", "Flaga", "Flaga2", "Kod"})
      Data->FieldDefs().Add(QLatin1String(Name), ftString, 20);
    Data->FieldDefs().Add(QStringLiteral("Kategorie"), ftMemo);
    Data->FieldDefs().Add(QStringLiteral("Opis"), ftMemo);
    Data->CreateDataSet();
    // One blank record is posted so that the editors have something to show and Data->Edit has a
    // record to work on.
    Data->Append();
    Data->Post();
    Window.resize(700, 900);
    Other = new QLineEdit(&Window);
    Other->setGeometry(600, 860, 80, 24);
  }

  // A frame over one section made of Editors, with the form's field items Fields.
  TFRSectionEdit *Build(std::initializer_list<TEditorSpec> Editors, std::initializer_list<TFieldSpec> Fields = {}) {
    // The field items go in before the frame is built, because captions and value lists are taken
    // from them. Fields and sections both pile up over repeated calls, so a test that builds more
    // than once clears the sections itself.
    for (const TFieldSpec &F : Fields) {
      TRepFieldPropsItem *P = Form.Fields()->FPC()->Add();
      P->SetFieldName(QLatin1String(F.Field));
      P->SetDisplayLabel(QString::fromUtf16(F.Label));
      P->SetRequired(F.Required);
      P->SetListValues(QString::fromUtf16(F.ListValues));
      P->SetListItems(QString::fromUtf16(F.ListItems));
    }
    TSectionItem *S = Form.Sections()->Add();
    S->SetTitle(u"Dane osobowe"_qs);
    for (const TEditorSpec &E : Editors) {
      TEditFieldItem *I = S->Fields()->Add();
      I->SetFieldName(QLatin1String(E.Field));
      I->SetEditDataType(E.Kind);
      I->SetTop(E.Top);
      I->SetLeft(E.Left);
      I->SetWidth(E.Width);
      I->SetHeight(E.Height);
      I->SetDisplayLabel(QString::fromUtf16(E.Label));
      I->SetAlignment(E.Alignment);
    }
    auto *Frame = new TFRSectionEdit(&Window);
    Frame->setGeometry(0, 0, 600, 300);
    Frame->Form = &Form;
    Frame->SetDataSet(Data);
    Frame->OnEnterControl = [this](TFRSectionEdit *) { ++Entered; };
    Frame->Build(0, 7, nullptr, S);
    // Without a shown window isVisible would give False for the children, and without an active
    // one the editors could not take the focus.
    Window.show();
    QApplication::setActiveWindow(&Window);
    return Frame;
  }

  static QRect Place(TFRSectionEdit *Frame, const char *Name) {
    auto *W = Frame->findChild<QWidget *>(QLatin1String(Name));
    EXPECT_NE(W, nullptr) << Name;
    return W ? W->geometry() : QRect();
  }
  TField *F(const char *Name) const { return Data->FieldByName(QLatin1String(Name)); }

  // Members are destroyed from the last to the first, so Window with its frames goes before Form
  // and before Owner, to which the data set belongs.
  TComponent Owner;
  TXMLForm Form;
  QWidget Window;
  QLineEdit *Other = nullptr;
  TClientDataSet *Data = nullptr;
  int Entered = 0;
};

} // namespace

TEST_F(SectionEdit, PlacesEditorsAndSizesTheFrame) {
  // Frame height: header top 6 + 18, the lowest bottom, and twice the border of 6.
  const struct {
    const char *Case;
    // Three edits lie at 20, 20 + 21 + 20 = 61 and 61 + 21 + 20 = 102. The memo after the placed
    // edit starts at 30 + 21 + 20 = 71, and the edit after the shape at 10 + 50 + 20 = 80.
    std::initializer_list<TEditorSpec> Editors;
    // The index counts the kinds that make no control as well: Nazwisko in third place is
    // Nazwisko2 although the two before it have no widget, and it stands at 20 because they take
    // no room.
    std::vector<std::pair<const char *, QRect>> Places;
    // With the memo at 24 and 600 high the sum would be 24 + 624 + 12 = 660, so the frame stops at
    // 400 while the memo keeps its full height.
    int Height;
  } Cases[] = {
      {"three automatic edits stack 20 pixels apart",
       {{"Imie"}, {"Nazwisko"}, {"Kod"}},
       {{"Imie0", {16, 20, 60, 21}}, {"Nazwisko1", {16, 61, 60, 21}}, {"Kod2", {16, 102, 60, 21}}},
       24 + 123 + 12},
      {"a placed edit, then an automatic memo of the default height",
       {{"Imie", edtSimpleEdit, 30, 0, 100, 80}, {"Opis", edtMemo, -5}},
       {{"Imie0", {100, 30, 80, 21}}, {"Opis1", {16, 71, 60, 101}}},
       24 + 172 + 12},
      {"a 600-pixel memo is cut at 400", {{"Opis", edtMemo, 24, 600}}, {{"Opis0", {16, 24, 60, 600}}}, 400},
      {"kinds without a control still count",
       {{"Imie", edtCombo}, {"Kod", edtDatePickerAndTime}, {"Nazwisko"}},
       {{"Nazwisko2", {16, 20, 60, 21}}},
       24 + 41 + 12},
      {"a shape keeps its place and goes behind",
       {{"Kod", etShape, 10, 50, 5, 300}, {"Imie"}},
       {{"SHPKod0", {5, 10, 300, 50}}, {"Imie1", {16, 80, 60, 21}}},
       24 + 101 + 12},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Case);
    Form.Sections()->Clear();
    TFRSectionEdit *Frame = Build(Case.Editors);
    for (const auto &[Name, Rect] : Case.Places) {
      SCOPED_TRACE(Name);
      EXPECT_EQ(Place(Frame, Name), Rect);
    }
    EXPECT_EQ(Frame->height(), Case.Height);
    EXPECT_EQ(Frame->OpenHeight(), Case.Height);
    EXPECT_EQ(Frame->Header()->text(), QStringLiteral("%1. Dane osobowe").arg(Form.Sections()->Count()));
    // The frame goes before the next round clears the section items it was built from.
    delete Frame;
  }
}

TEST_F(SectionEdit, CaptionLabelsNamesAndAlignments) {
  // A caption stands 16 pixels above its editor and takes its left and width: the editor at 40 has
  // its label at 24. The editor's own text wins over the field item's, as Imie shows, and a
  // required field gets " *" after its caption.
  TFRSectionEdit *Frame = Build(
      {
          {"Imie", edtSimpleEdit, 40, 0, 20, 90, u"Imię własne"},
          {"Nazwisko", edtSimpleEdit, 100, 0, 20, 90, u"", taRightJustify},
          {"Kod", edtSimpleEdit, 160, 0, 20, 90, u"", taCenter},
          {"Stan", edtSimpleEdit, 220},                        // no field item: no label
          {"Plec", edtLabel, 260, 0, 20, 120, u"Nagłówek"}, // a label needs no field item
          {"Zgoda", edtCheckBox, 300, 0, 20, 150, u"", taCenter},
      },
      {{"Imie", u"Imię"}, {"Nazwisko", u"Nazwisko", true}, {"Kod", u"Kod pocztowy"}, {"Zgoda", u"Zgoda", true}});
  // An edtLabel item is the label itself, so LPlec4 stays at its own top of 260 instead of moving
  // up 16. The centred caption of Kod comes out right-aligned.
  const struct {
    const char *Name;
    const char16_t *Text;
    QRect Rect;
    Qt::Alignment Horizontal;
  } Labels[] = {
      {"LImie0", u"Imię własne", {20, 24, 90, 16}, Qt::AlignLeft},
      {"LNazwisko1", u"Nazwisko *", {20, 84, 90, 16}, Qt::AlignRight},
      {"LKod2", u"Kod pocztowy", {20, 144, 90, 16}, Qt::AlignRight},
      {"LPlec4", u"Nagłówek", {20, 260, 120, 16}, Qt::AlignLeft},
  };
  for (const auto &L : Labels) {
    SCOPED_TRACE(L.Name);
    auto *Label = Frame->findChild<QLabel *>(QLatin1String(L.Name));
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->text(), QString::fromUtf16(L.Text));
    EXPECT_EQ(Label->geometry(), L.Rect);
    EXPECT_EQ(Label->alignment() & Qt::AlignHorizontal_Mask, L.Horizontal);
    EXPECT_TRUE(Label->isVisible());
  }
  EXPECT_EQ(Frame->findChild<QLabel *>(u"LStan3"_qs), nullptr);
  EXPECT_EQ(Frame->findChild<QLabel *>(u"LZgoda5"_qs), nullptr) << "a check box carries its caption";
  auto *Check = Frame->findChild<TDBCheckBox *>(u"Zgoda5"_qs);
  ASSERT_NE(Check, nullptr);
  EXPECT_EQ(Check->text(), u"Zgoda *"_qs);
  EXPECT_EQ(Check->layoutDirection(), Qt::RightToLeft) << "a centred check box is drawn right-aligned";
  EXPECT_EQ(Frame->FirstControl(), Frame->findChild<QWidget *>(u"Imie0"_qs));
  EXPECT_EQ(Frame->Count(), 6);
}

TEST_F(SectionEdit, LookupListHeightsAndPairs) {
  QStringList Twelve, TwelveNames;
  for (int I = 1; I <= 12; ++I) {
    Twelve << QString::number(I);
    TwelveNames << QStringLiteral("Pozycja %1").arg(I);
  }
  // The specs below hold raw pointers into these two strings, so both must live and stay unchanged
  // until Build has returned.
  const QString Values = Twelve.join(u';'), Items = TwelveNames.join(u';');
  TFRSectionEdit *Frame = Build({{"Kod", edtListValues, 10}, {"Stan", edtListValues, 200}, {"Imie", edtListValues, 400, 50}},
                                {{"Kod", u"Kod", false, reinterpret_cast<const char16_t *>(Values.utf16()),
                                  reinterpret_cast<const char16_t *>(Items.utf16())},
                                 {"Stan", u"Stan", false, u"w;k;r;x", u"wolny;kawaler;rozwiedziony"},
                                 {"Imie", u"Imię", false, u"a", u"A"}});
  auto *Twelves = Frame->findChild<TDBLookupListField *>(u"LBKod0"_qs);
  auto *Three = Frame->findChild<TDBLookupListField *>(u"LBStan1"_qs);
  auto *Fixed = Frame->findChild<TDBLookupListField *>(u"LBImie2"_qs);
  ASSERT_TRUE(Twelves && Three && Fixed);
  EXPECT_EQ(Twelves->height(), 160) << "12 rows are cut at 160 pixels";
  // Each row counts 2 pixels more than RowHeight, plus 4 for the whole list: a row height of 16
  // would give 18 * 5 + 4 = 94.
  EXPECT_EQ(Three->height(), (Three->RowHeight() + 2) * 5 + 4) << "fewer than 5 rows take the room of 5";
  EXPECT_EQ(Fixed->height(), 50);
  // The pairs stop at the shorter list; choosing a row writes its value.
  ASSERT_NE(Three->ListDataSet(), nullptr);
  // Stan has four values but three texts, so "x" has no pair and is left out.
  EXPECT_EQ(Three->ListDataSet()->RecordCount(), 3);
  Data->Edit();
  F("Stan")->SetAsString(u"k"_qs);
  // Posting returns the data set to browsing, so the dsEdit found below comes from the key press
  // alone.
  Data->Post();
  EXPECT_EQ(Three->SelectedText(), u"kawaler"_qs);
  Three->setFocus();
  GuiTest::PressKey(Three, Qt::Key_Down);
  EXPECT_EQ(F("Stan")->AsString(), u"r"_qs);
  EXPECT_EQ(Data->State(), dsEdit);
}

TEST_F(SectionEdit, CollapsesToTheHeaderAndOpensAgain) {
  TFRSectionEdit *Frame = Build({{"Imie"}, {"Opis", edtMemo}});
  // The edit ends at 41, and the memo runs from 61 to 162.
  const int Open = 24 + 162 + 12;
  ASSERT_EQ(Frame->height(), Open);
  const struct {
    bool Collapse;
    int Height;
    bool BoxShown;
  } Steps[] = {{true, 30, false}, {true, 30, false}, {false, Open, true}};
  for (const auto &S : Steps) {
    Frame->SetCollapsed(S.Collapse);
    EXPECT_EQ(Frame->height(), S.Height);
    EXPECT_EQ(Frame->ScrollBox()->isVisible(), S.BoxShown);
  }
  GuiTest::Click(Frame->ToggleButton(), Frame->ToggleButton()->rect().center());
  EXPECT_TRUE(Frame->Collapsed());
  EXPECT_EQ(Frame->height(), 30);
  GuiTest::Click(Frame->ToggleButton(), Frame->ToggleButton()->rect().center());
  EXPECT_EQ(Frame->height(), Open);
  EXPECT_EQ(Frame->ToggleButton()->toolTip(), u"Zamknij/otwórz sekcję"_qs);
}

TEST_F(SectionEdit, SubSectionsBecomeNestedFrames) {
  TSectionItem *S = Form.Sections()->Add();
  S->Fields()->Add()->SetFieldName(u"Imie"_qs);
  TSectionItem *Sub = S->SubSections()->Add();
  Sub->SetTitle(u"Adres"_qs);
  Sub->Fields()->Add()->SetFieldName(u"Kod"_qs);
  auto *Frame = new TFRSectionEdit(&Window);
  Frame->Form = &Form;
  Frame->SetDataSet(Data);
  Frame->Build(0, 3, nullptr, S);
  ASSERT_EQ(Frame->SubFrames().size(), 1u);
  TFRSectionEdit *Nested = Frame->SubFrames()[0];
  // The nested frame is one level below the 0 given to Build and takes over the tag 3 and the data
  // set. Its section number and its editor indexes start anew, hence "1. Adres" and Kod0.
  EXPECT_EQ(Nested->objectName(), u"FRSectionEdit1"_qs);
  EXPECT_EQ(Nested->Level(), 1);
  EXPECT_EQ(Nested->Tag(), 3);
  EXPECT_EQ(Nested->DataSet(), Data);
  EXPECT_EQ(Nested->Header()->text(), u"1. Adres"_qs);
  EXPECT_NE(Nested->findChild<QWidget *>(u"Kod0"_qs), nullptr);
  // Count reaches past the frame's own single field: the subsection with its one field adds one.
  EXPECT_EQ(Frame->Count(), 2);
  EXPECT_GE(Nested->y(), Frame->MaxBottom()) << "nested sections come under the editors";
}

TEST_F(SectionEdit, TypedAndChosenValuesReachTheRecord) {
  TFRSectionEdit *Frame = Build(
      {{"Imie", edtSimpleEdit, 20, 0, 16, 120},
       {"Plec", edtRadioPanel, 60, 40, 16, 300},
       {"Stan", edtComboValues, 120, 0, 16, 150},
       {"Zgoda", edtCheckBox, 160, 0, 16, 150},
       {"Flaga", edtCheckBox, 190, 0, 16, 150},
       {"Flaga2", edtCheckBox, 220, 0, 16, 150}},
      {{"Imie", u"Imię"},
       {"Plec", u"Płeć", false, u"M;K", u"Mężczyzna;Kobieta"},
       {"Stan", u"Stan", false, u"w;k", u"wolny;kawaler"},
       {"Zgoda", u"Zgoda", false, u"N;T"},
       {"Flaga", u"Flaga", false, u"N"}});
  Data->First();
  auto *Edit = Frame->findChild<TDBEdit *>(u"Imie0"_qs);
  ASSERT_NE(Edit, nullptr);
  // Showing the window may already have entered an editor, so only the rise is tested.
  const int Before = Entered;
  Edit->setFocus(Qt::MouseFocusReason);
  EXPECT_GT(Entered, Before) << "entering an editor raises OnEnterControl";
  GuiTest::Type(Window, u"Żaneta"_qs);
  auto *Radio = Frame->findChild<TDBRadioGroup *>(u"Plec1"_qs);
  ASSERT_NE(Radio, nullptr);
  // Button 1 is "Kobieta", whose value K goes into the record. The click lands near the left edge,
  // where the indicator is.
  GuiTest::Click(Radio->Button(1), QPoint(5, Radio->Button(1)->height() / 2));
  auto *Combo = Frame->findChild<TDBComboBox *>(u"Stan2"_qs);
  ASSERT_NE(Combo, nullptr);
  Combo->setFocus();
  GuiTest::PressKey(Combo, Qt::Key_End);
  // The last digit is the editor's index: Flaga25 is field Flaga2 at index 5.
  for (const char *Name : {"Zgoda3", "Flaga4", "Flaga25"}) {
    auto *C = Frame->findChild<TDBCheckBox *>(QLatin1String(Name));
    ASSERT_NE(C, nullptr) << Name;
    GuiTest::Click(C, QPoint(6, C->height() / 2));
  }
  // Leaving the last editor lets it hand over its value before the record is posted.
  Other->setFocus();
  Data->Post();
  // A checked box stores the second value, T from "N;T". With one value or none there is no
  // second, so "1" is stored.
  const struct {
    const char *Field;
    const char16_t *Stored;
  } Expected[] = {{"Imie", u"Żaneta"}, {"Plec", u"K"}, {"Stan", u"k"},
                  {"Zgoda", u"T"},     {"Flaga", u"1"}, {"Flaga2", u"1"}};
  for (const auto &E : Expected) {
    SCOPED_TRACE(E.Field);
    EXPECT_EQ(F(E.Field)->AsString(), QString::fromUtf16(E.Stored));
  }
  // Unchecked: the first value, "0" without values.
  for (const char *Name : {"Zgoda3", "Flaga4", "Flaga25"}) {
    auto *C = Frame->findChild<TDBCheckBox *>(QLatin1String(Name));
    GuiTest::Click(C, QPoint(6, C->height() / 2));
  }
  Data->Post();
  EXPECT_EQ(F("Zgoda")->AsString(), u"N"_qs);
  EXPECT_EQ(F("Flaga")->AsString(), u"N"_qs);
  EXPECT_EQ(F("Flaga2")->AsString(), u"0"_qs);
}

namespace {

// Answers the check list with a text of its own and keeps what it was asked.
class TCheckListSupport : public TRecordingGuiSupport {
public:
  bool EditCheckList(QString &Checked, const QString &Items, const QString &Separator, const QString &ItemsSeparator,
                     const QString &Caption, bool ShowCategoryEdit, bool ShowAllButton) override {
    Asked = {Checked, Items, Separator, ItemsSeparator, Caption, ShowCategoryEdit ? u"edit"_qs : u"-"_qs,
             ShowAllButton ? u"all"_qs : u"-"_qs};
    // A null Answer plays the cancelled list: False is returned and Checked stays as it came.
    if (Answer.isNull())
      return false;
    Checked = Answer;
    return true;
  }
  QStringList Asked;
  QString Answer;
};

} // namespace

TEST_F(SectionEdit, EditujGoesThroughTheServicesCheckList) {
  auto Support = std::make_shared<TCheckListSupport>();
  TValueScope<std::shared_ptr<IGuiSupport>> Installed(GuiSupport, Support);
  TFRSectionEdit *Frame = Build({{"Kategorie", edtCheckList, 20, 0, 16, 200}},
                                {{"Kategorie", u"Kategorie", false, u"", u"sport;muzyka;kino"}});
  Data->Edit();
  F("Kategorie")->SetAsString(u"sport"_qs);
  Data->Post();
  auto *Memo = Frame->findChild<TDBMemo *>(u"Kategorie0"_qs);
  ASSERT_NE(Memo, nullptr);
  auto *Button = Frame->findChild<QPushButton *>(u"BtnKategorie0"_qs);
  ASSERT_NE(Button, nullptr);
  EXPECT_EQ(Button->text(), u"Edytuj"_qs);
  // right() is the last pixel inside, 215 for a memo 200 wide at 16, so + 1 + 8 puts the button at
  // 224 with a gap of 8.
  EXPECT_EQ(Button->x(), Memo->geometry().right() + 1 + 8);
  EXPECT_EQ(Memo->height(), 101);

  // Cancelled: nothing changes.
  const int Before = Entered;
  GuiTest::Click(Button, Button->rect().center());
  EXPECT_GT(Entered, Before);
  // Checked values are parted by line breaks, as the field holds them, and the offered items by
  // semicolons, as in the field item. The two dashes stand for flags passed as False.
  EXPECT_EQ(Support->Asked, (QStringList{u"sport"_qs, u"sport;muzyka;kino"_qs, u"\r\n"_qs, u";"_qs, u"Kategorie"_qs,
                                         u"-"_qs, u"-"_qs}));
  EXPECT_EQ(Data->State(), dsBrowse);
  EXPECT_EQ(F("Kategorie")->AsString(), u"sport"_qs);

  Support->Answer = u"sport\r\nkino"_qs;
  GuiTest::Click(Button, Button->rect().center());
  EXPECT_EQ(Data->State(), dsBrowse) << "the record is posted";
  EXPECT_EQ(F("Kategorie")->AsString(), u"sport\r\nkino"_qs);
  // QPlainTextEdit gives its lines back with a bare line feed, while the field keeps the carriage
  // return.
  EXPECT_EQ(Memo->toPlainText(), u"sport\nkino"_qs);
}

TEST_F(SectionEdit, OtworzLoadsTheFileBytesAndRtfStaysReadOnly) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  // An RTF document with a Windows-1250 letter (0xB3: "ł"), and a plain text.
  const QByteArray Rtf = "{\\rtf1\\ansi\\ansicpg1250 Mi\\'b3y dzie\\'f1\\par}";
  const QByteArray Plain = "zwyk\xB3y tekst\r\n"; // Windows-1250, as memos hold text
  const struct {
    const char *File;
    QByteArray Bytes;
    bool ReadOnly;
    const char16_t *Shown;
  } Cases[] = {{"opis.rtf", Rtf, true, u"Miły dzień"}, {"opis.txt", Plain, false, u"zwykły tekst"}};
  TFRSectionEdit *Frame = Build({{"Opis", edtMemoRTF, 20, 0, 16, 200}}, {{"Opis", u"Opis"}});
  auto *Memo = Frame->findChild<QPlainTextEdit *>(u"Opis0"_qs);
  auto *Button = Frame->findChild<QPushButton *>(u"BtnOpis0"_qs);
  ASSERT_TRUE(Memo && Button);
  EXPECT_EQ(Button->text(), u"Otwórz"_qs);
  // The rich text comes first, so the second round also shows that read-only is lifted again for
  // plain text.
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.File);
    const QString Path = Dir.filePath(QLatin1String(C.File));
    QFile Out(Path);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(C.Bytes);
    // Closed first so that the bytes are in the file when the button's handler reads it.
    Out.close();
    GuiTest::TDriverScope Driver;
    Driver->FileName = Path;
    GuiTest::Click(Button, Button->rect().center());
    ASSERT_EQ(Driver->FileDialogs.size(), 1u);
    EXPECT_EQ(Driver->FileDialogs[0].Filter, u"Dokument RTF|*.RTF|Dokument Tekstowy|*.TXT|Wszystkie|*.*"_qs);
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(dynamic_cast<TBlobField &>(*F("Opis")).AsBytes(), C.Bytes) << "the bytes arrive unchanged";
    EXPECT_EQ(Memo->isReadOnly(), C.ReadOnly);
    EXPECT_EQ(Memo->toPlainText().trimmed(), QString::fromUtf16(C.Shown));
  }
}
