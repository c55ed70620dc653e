// The value-entry frame and dialog: values through the one-record data set and back,
// list values between captions and stored numbers, the inspector's options, and the
// dialog driven with real keys and clicks.

#include "UiTestSupport.h"

#include "framework/data/JEditVariants.h"
#include "framework/ui/FR_GetValue.h"
#include "framework/ui/FR_SectionEdit.h"
#include "framework/ui/JXML_Forms.h"
#include "platform/dbgui/DBChoiceCtrls.h"
#include "platform/dbgui/DBCtrls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/InspectorFields.h"
#include "platform/gui/Inspector.h"
#include "platform/rtl/Exception.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>
#include <QToolButton>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace GuiTest;

namespace {

// Variant type codes the value items carry.
constexpr int CodeInteger = 3, CodeDouble = 5, CodeDate = 7, CodeBoolean = 11, CodeString = 256, CodeMemo = -256;

class GetValueTest : public UiFixture {};

// The inspector's value items in shown order, by caption.
QStringList ShownCaptions(TInspector &Inspector) {
  // The iterator gets no filter flags, so it walks collapsed and hidden rows as well as shown
  // ones. A field therefore counts as gone only when its row has left the tree. Section headings
  // are listed too, which is why expected lists begin with a heading such as "Edytuj dane...".
  QStringList Result;
  for (QTreeWidgetItemIterator It(Inspector.Tree()); *It; ++It)
    Result << (*It)->text(0);
  return Result;
}

// Depth-first search below Parent, whose own caption is not tested. An item is compared before its
// children, so with duplicate captions the first one in tree order wins. Returns null when nothing
// matches.
TInspectorItem *ItemCaptioned(TInspectorItem *Parent, const QString &Caption) {
  for (int I = 0; I < Parent->Count(); ++I) {
    if (Parent->Item(I)->Caption == Caption)
      return Parent->Item(I);
    if (TInspectorItem *Found = ItemCaptioned(Parent->Item(I), Caption))
      return Found;
  }
  return nullptr;
}

// Runs each row through a fresh list and frame: the stored number is looked up among the value
// lines, and the caption at the same position is shown. On storing, the lookup runs the other way.
// With 2 stored, "dwa" shows; choosing "trzy" takes the third value line and stores 3.
TEST_F(GetValueTest, ListValuesShowTheirCaptionAndStoreTheirNumber) {
  struct Case {
    const char *Name;
    int Code;
    Variant Stored;
    QString Values;
    QString Captions;
    QString Shown;
    QString Chosen;  // typed into the field afterwards (empty: unchanged)
    // Expected value after StoreValues, compared as text, so a number and a string with the same
    // digits count as equal.
    Variant StoredBack;
  };
  // Fallbacks covered here: a number outside the values shows as itself and survives (7 stays 7),
  // while text that yields no number is stored as -1, whether it came from the stored value ("x")
  // or from the chosen value line ("B"). With no value lines the captions stand in for them, so
  // choosing "30" stores 30.
  const Case Cases[] = {
      {"second caption", 3, Variant(2), "1\n2\n3", "jeden\ndwa\ntrzy", "dwa", "", Variant(2)},
      {"choose another", 3, Variant(2), "1\n2\n3", "jeden\ndwa\ntrzy", "dwa", "trzy", Variant(3)},
      {"number not among the values", 3, Variant(7), "1\n2\n3", "jeden\ndwa\ntrzy", "7", "", Variant(7)},
      {"no number at all", 3, Variant(QStringLiteral("x")), "1\n2\n3", "jeden\ndwa\ntrzy", "x", "", Variant(-1)},
      {"captions serve as values", -5, Variant(QStringLiteral("20")), "", "10\n20\n30", "20", "30", Variant(30)},
      {"value line that is no number", 3, Variant(1), "1\nB\n3", "a\nb\nc", "a", "b", Variant(-1)},
      {"empty value", 3, Variant(QString()), "1\n2", "a\nb", "", "", Variant(QString())},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    TEditVariants List;
    // A plain string item goes in first, so the item under test is not the first value and a field
    // name built from a wrong index would be noticed.
    List.AddValueItem(Variant(QStringLiteral("x")), QStringLiteral("Przed"), QString(), QString(), CodeString);
    TEditVarItem *Item = List.AddValueItem(C.Stored, QStringLiteral("Wybór"), C.Values, C.Captions, C.Code);
    if (!Item) {  // an empty value is not added: the frame then has nothing to show
      EXPECT_EQ(C.Shown, QString());
      continue;
    }
    // Declared after List, so the frame is destroyed before the list whose address it is given.
    TFRGetValue Frame;
    Frame.SetVariants(&List);
    Frame.LoadSections();
    Frame.Build();
    // Fields of the one-record data set are named "CDS" followed by the item's index in the list.
    TField *Field = Frame.cds->FieldByName(QStringLiteral("CDS") + QString::number(Item->Index()));
    ASSERT_NE(Field, nullptr);
    // The field is text even though the item's code is an integer, because it holds the caption
    // and not the number.
    EXPECT_EQ(Field->DataType(), ftString);
    EXPECT_EQ(Field->DisplayText(), C.Shown);
    // With nothing chosen the record stays untouched, and StoreValues has to get the number back
    // from the shown text: "dwa" gives 2, "7" gives 7.
    if (!C.Chosen.isEmpty()) {
      // The record enters edit state before the field is assigned. No Post follows, so StoreValues
      // must also take in a change that is still pending.
      Frame.cds->Edit();
      Field->SetAsString(C.Chosen);
    }
    Frame.StoreValues();
    EXPECT_EQ(VarToStr(Item->Value()), VarToStr(C.StoredBack));
  }
}

// The first call succeeds and gives the frame one value. The second passes two captions and two
// codes but one value, and must throw while the first set is still whole.
TEST_F(GetValueTest, UnequalListsRaiseBeforeAnythingChanges) {
  TFRGetValue Frame;
  Frame.SetValues({QStringLiteral("A")}, {Variant(1)}, {CodeInteger});
  EXPECT_THROW(Frame.SetValues({QStringLiteral("A"), QStringLiteral("B")}, {Variant(1)}, {CodeInteger, CodeInteger}),
               Exception);
  EXPECT_EQ(Frame.GetVariants()->Count(), 3);  // page, section and the one value stay
  ASSERT_EQ(Frame.GivenValues().size(), 1u);
}

// One value of each kind is checked three ways: the field and row it produces, an unedited round
// trip, and a round trip after editing.
TEST_F(GetValueTest, FieldsFollowTheValueKinds) {
  TFRGetValue Frame;
  Frame.SetValues({QStringLiteral("Ilość"), QStringLiteral("Kwota"), QStringLiteral("Dzień"), QStringLiteral("Tak"),
                   QStringLiteral("Nazwa"), QStringLiteral("Opis")},
                  {Variant(1234), Variant(12.5), Variant::FromDate(EncodeDate(2025, 5, 3)), Variant(true),
                   Variant(QStringLiteral("O'Hara")), Variant(QStringLiteral("a\nb"))},
                  {CodeInteger, CodeDouble, CodeDate, CodeBoolean, CodeString, CodeMemo});
  Frame.Build();
  struct Expect {
    const char *Label;
    TFieldType Type;
    QString Text;
  };
  const Expect Expected[] = {
      {"Ilość", ftInteger, "1\u00A0234"}, {"Kwota", ftFloat, "12,50"},    {"Dzień", ftDateTime, "So 3 maj 2025 r."},
      {"Tak", ftBoolean, "True"},       {"Nazwa", ftString, "O'Hara"},    {"Opis", ftMemo, "a\nb"},
  };
  for (const Expect &E : Expected) {
    SCOPED_TRACE(E.Label);
    TInspectorItem *Item = ItemCaptioned(Frame.JvInspector1->Root(), QString::fromUtf8(E.Label));
    ASSERT_NE(Item, nullptr);
    // The cast is unchecked. It holds because the captions looked up belong to value rows, which
    // carry a field; a heading row must not be passed here.
    TField *Field = static_cast<TInspectorFieldItem *>(Item)->Field();
    EXPECT_EQ(Field->DataType(), E.Type);
    // The field's tag carries the type code of its item, and ItemOfField leads from the field back
    // to that item.
    EXPECT_EQ(Field->Tag(), Frame.ItemOfField(Field)->VarType());
    // Boolean and memo rows are judged by their check box, editor height and edit button below
    // instead of by display text.
    if (E.Type != ftBoolean && E.Type != ftMemo) {
      EXPECT_EQ(Item->DisplayValue(), E.Text);
    }
    EXPECT_EQ(Item->ShowAsCheckBox, E.Type == ftBoolean);
    EXPECT_EQ(Item->EditorRows, E.Type == ftMemo ? 3 : 1);
    EXPECT_EQ(Item->HasEditButton, E.Type == ftMemo || E.Type == ftDateTime);
  }
  // The values come back unchanged when nothing was edited.
  std::vector<Variant> Values(6);
  // StoreValues moves the record into the value items and ReadValues then copies the items out, so
  // the order matters. The vector has one slot per value, in the order given to SetValues.
  Frame.StoreValues();
  Frame.ReadValues(Values);
  EXPECT_EQ(Values[0].AsInteger(), 1234);
  EXPECT_DOUBLE_EQ(Values[1].AsDouble(), 12.5);
  EXPECT_EQ(Values[4].AsString(), QStringLiteral("O'Hara"));
  EXPECT_EQ(Values[5].AsString(), QStringLiteral("a\nb"));

  // Each kind edited through the inspector comes back in its own type.
  TInspector *Inspector = Frame.JvInspector1;
  // Texts are in the form the editor reads, with a decimal comma and a year-month-day date; 29
  // February 2024 exists because that is a leap year. The boolean is absent since it has no text
  // to type.
  const std::pair<const char *, QString> Typed[] = {
      {"Ilość", "-7"}, {"Kwota", "0,25"}, {"Dzień", "2024-02-29"}, {"Nazwa", "a\\b"}, {"Opis", "x\ny"}};
  for (const auto &[Label, Text] : Typed) {
    SCOPED_TRACE(Label);
    Inspector->Select(ItemCaptioned(Inspector->Root(), QString::fromUtf8(Label)));
    Inspector->SetEditorText(Text);
    EXPECT_TRUE(Inspector->ApplyEditor());
  }
  // The check box is set on the item directly, without selecting the row or applying an editor.
  ItemCaptioned(Inspector->Root(), QStringLiteral("Tak"))->SetChecked(false);
  Frame.StoreValues();
  Frame.ReadValues(Values);
  EXPECT_EQ(Values[0].AsInteger(), -7);
  EXPECT_DOUBLE_EQ(Values[1].AsDouble(), 0.25);
  EXPECT_EQ(Values[2].AsDateTime(), EncodeDate(2024, 2, 29));
  EXPECT_FALSE(Values[3].AsBoolean());
  EXPECT_EQ(Values[4].AsString(), QStringLiteral("a\\b"));
  EXPECT_EQ(Values[5].AsString(), QStringLiteral("x\ny"));
}

// A text that is no integer must not raise out of ApplyEditor: it returns false, the error reaches
// the application handler once, and the editor stays open with the typed text intact.
TEST_F(GetValueTest, ARefusedTextKeepsTheEditorAndTheValue) {
  TFRGetValue Frame;
  Frame.SetValues({QStringLiteral("Ilość")}, {Variant(5)}, {CodeInteger});
  Frame.Build();
  QStringList Reported;
  const TExceptionHandler Old =
      SetApplicationExceptionHandler([&](const std::exception &E) { Reported << QString::fromUtf8(E.what()); });
  TInspector *Inspector = Frame.JvInspector1;
  Inspector->Select(ItemCaptioned(Inspector->Root(), QStringLiteral("Ilość")));
  Inspector->SetEditorText(QStringLiteral("1'; DROP"));
  EXPECT_FALSE(Inspector->ApplyEditor());
  // The handler refers to the local list Reported, so the earlier one goes back in before this
  // function ends.
  SetApplicationExceptionHandler(Old);
  EXPECT_TRUE(Inspector->EditorOpen());
  EXPECT_EQ(Inspector->EditorText(), QStringLiteral("1'; DROP"));
  ASSERT_EQ(Reported.size(), 1);
  EXPECT_TRUE(Reported[0].contains(QStringLiteral("1'; DROP"))) << Reported[0].toStdString();
  // The refused text is dropped from the editor first, then the record's pending edit is
  // cancelled, so StoreValues finds the original 5.
  Frame.JvInspector1->CancelEditor();
  std::vector<Variant> Values(1);
  Frame.cds->Cancel();
  Frame.StoreValues();
  Frame.ReadValues(Values);
  EXPECT_EQ(Values[0].AsInteger(), 5);
}

// An editor opens on a text its field reads back: the last digit of a grouped integer
// changed, a decimal added to a rounded number, the day of a date changed, by keys.
TEST_F(GetValueTest, AnEditorOpensOnATextItsFieldReadsBack) {
  // A real, active window is needed for focus and key events. It is the frame's Qt parent and
  // deletes it, hence the plain new below.
  QWidget Window;
  auto *Frame = new TFRGetValue(&Window);
  Frame->SetValues({QStringLiteral("Ilość"), QStringLiteral("Kwota"), QStringLiteral("Dzień")},
                   {Variant(1234567), Variant(3.14159), Variant::FromDate(EncodeDate(2025, 5, 3))},
                   {CodeInteger, CodeDouble, CodeDate});
  Frame->Build();
  Window.resize(600, 400);
  Frame->resize(600, 400);
  Window.show();
  Window.activateWindow();
  QStringList Reported;
  const TExceptionHandler Old =
      SetApplicationExceptionHandler([&](const std::exception &E) { Reported << QString::fromUtf8(E.what()); });
  // Shown is the formatted text in the row, Opened the text the editor starts with, Typed the keys
  // pressed at its end, and ShownAfter the row once Return has applied them.
  struct TCase {
    const char *Label;
    QString Shown, Opened, Typed, ShownAfter;
  } const Cases[] = {
      {"Ilość", u"1\u00A0234\u00A0567"_qs, u"1234567"_qs, u"8"_qs, u"1\u00A0234\u00A0568"_qs},
      {"Kwota", u"3,14"_qs, u"3,14159"_qs, u"92"_qs, u"3,14"_qs},
      {"Dzień", u"So 3 maj 2025 r."_qs, u"2025-05-03"_qs, u"4"_qs, u"N 4 maj 2025 r."_qs},
  };
  TInspector *Inspector = Frame->JvInspector1;
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Label);
    TInspectorItem *Item = ItemCaptioned(Inspector->Root(), QString::fromUtf8(C.Label));
    EXPECT_EQ(Item->DisplayValue(), C.Shown);
    Inspector->Tree()->setFocus();
    Inspector->Select(Item);
    auto *Edit = qobject_cast<QLineEdit *>(Inspector->EditControl());
    ASSERT_NE(Edit, nullptr);
    Edit->setFocus();
    // The opening text differs from the shown one: it has no group separators, keeps all decimals
    // and gives the date in digits. Opening on "3,14" would lose the rest of 3.14159 when applied.
    EXPECT_EQ(Edit->text(), C.Opened);
    PressKey(Edit, Qt::Key_End);
    // A single typed character replaces the last one: 1234567 loses its 7 and gains 8. Longer
    // input is appended instead, so 3,14159 plus "92" becomes 3,1415992, which still shows as
    // 3,14.
    if (C.Typed.size() == 1)
      PressKey(Edit, Qt::Key_Backspace);
    for (QChar Ch : C.Typed)
      PressKey(Edit, 0, Qt::NoModifier, QString(Ch));
    PressKey(Edit, Qt::Key_Return);
    EXPECT_EQ(Item->DisplayValue(), C.ShownAfter);
  }
  SetApplicationExceptionHandler(Old);
  EXPECT_TRUE(Reported.isEmpty()) << Reported.join(u'\n').toStdString();
  std::vector<Variant> Values(3);
  Frame->StoreValues();
  Frame->ReadValues(Values);
  EXPECT_EQ(Values[0].AsInteger(), 1234568);
  // Compared exactly, since the row shows two decimals and would hide a lost digit.
  EXPECT_EQ(Values[1].AsDouble(), 3.1415992);
  EXPECT_EQ(Values[2].AsDateTime(), EncodeDate(2025, 5, 4));
}

TEST_F(GetValueTest, ReadOnlyPaintsItsColoursAndOpensNoEditor) {
  TFRGetValue Frame;
  Frame.resize(400, 300);
  Frame.SetValues({QStringLiteral("Nazwa"), QStringLiteral("Tak")}, {Variant(QStringLiteral("a")), Variant(false)},
                  {CodeString, CodeBoolean});
  // Set before Build here and switched off on the built frame below, so both paths are covered.
  Frame.SetReadOnly(true);
  Frame.Build();
  Frame.show();
  QApplication::processEvents();
  TInspectorItem *Name = ItemCaptioned(Frame.JvInspector1->Root(), QStringLiteral("Nazwa"));
  Frame.JvInspector1->Select(Name);
  EXPECT_FALSE(Frame.JvInspector1->EditorOpen());
  const QImage Image = Grab(Frame.JvInspector1->Tree()->viewport());
  // A point near the lower right corner lies below the two rows, so it shows the background and
  // not a cell.
  const QColor Below = Image.pixelColor(Image.width() - 5, Image.height() - 5);
  EXPECT_EQ(Below, QColor(0xF1, 0xF0, 0xED));
  // A click on the check box changes nothing.
  TInspectorItem *Flag = ItemCaptioned(Frame.JvInspector1->Root(), QStringLiteral("Tak"));
  const QRect Cell = Frame.JvInspector1->ValueRect(Flag);
  // Eight pixels in from the left edge of the value cell is where the check box is hit.
  Click(Frame.JvInspector1->Tree()->viewport(), QPoint(Cell.left() + 8, Cell.center().y()));
  EXPECT_FALSE(Flag->Checked());

  Frame.SetReadOnly(false);
  Frame.JvInspector1->Select(Name);
  EXPECT_TRUE(Frame.JvInspector1->EditorOpen());
  EXPECT_EQ(Grab(Frame.JvInspector1->Tree()->viewport()).pixelColor(Image.width() - 5, Image.height() - 5),
            ColorToQColor(clWindow));
}

TEST_F(GetValueTest, HideInvisibleAndTheSortMenus) {
  TEditVariants List;
  TEditVarItem *B = List.AddValueItem(Variant(1), QStringLiteral("Beta"), QString(), QString(), CodeInteger);
  List.AddValueItem(Variant(2), QStringLiteral("Alfa"), QString(), QString(), CodeInteger);
  // The hidden item was added first and sorts last, so the lists below tell default order,
  // alphabetical order and hiding apart.
  B->SetVisible(false);
  TFRGetValue Frame;
  Frame.SetVariants(&List);
  Frame.LoadSections();
  Frame.Build();
  // Off: the invisible item's field is shown all the same; on: hidden.
  EXPECT_EQ(ShownCaptions(*Frame.JvInspector1), (QStringList{"Edytuj dane...", "Beta", "Alfa"}));
  Frame.HideInvisibleItem->trigger();
  EXPECT_TRUE(Frame.HideInvisible());
  EXPECT_EQ(ShownCaptions(*Frame.JvInspector1), (QStringList{"Edytuj dane...", "Alfa"}));
  Frame.HideInvisibleItem->trigger();
  EXPECT_EQ(ShownCaptions(*Frame.JvInspector1), (QStringList{"Edytuj dane...", "Beta", "Alfa"}));
  // Sorting moves the values within their section; the heading keeps its place at the top.
  Frame.ValSortAlpha->trigger();
  EXPECT_EQ(ShownCaptions(*Frame.JvInspector1), (QStringList{"Edytuj dane...", "Alfa", "Beta"}));
  Frame.ValSortDefault->trigger();
  EXPECT_EQ(ShownCaptions(*Frame.JvInspector1), (QStringList{"Edytuj dane...", "Beta", "Alfa"}));
}

TEST_F(GetValueTest, TheDialogKeepsItselfOpenWhileAnEditorHoldsAChange) {
  TDriverScope Driver;
  bool StayedOpen = false;
  // The script is set before GetValues is called, because that call shows the dialog and returns
  // only after it closes; the script works the form in the meantime.
  Driver->Script = [&](TForm &Form) {
    auto &Dialog = static_cast<TEGetValue &>(Form);
    TInspector *Inspector = Dialog.FR->JvInspector1;
    Inspector->setFocus();
    Inspector->Select(ItemCaptioned(Inspector->Root(), QStringLiteral("Ilość")));
    auto *Edit = qobject_cast<QLineEdit *>(Inspector->EditControl());
    ASSERT_NE(Edit, nullptr);
    Edit->setFocus();
    Edit->selectAll();
    GuiTest::Type(Form, QStringLiteral("42"));
    EXPECT_TRUE(Dialog.FR->IsEditing());
    Dialog.SetModalResult(mrOk);  // OK while editing keeps the dialog
    // Kept in an outer variable that starts false, so the check after the call also fails if the
    // script never got this far.
    StayedOpen = Form.isVisible();
    // The first Return belongs to the open editor: it applies 42 and must not reach the dialog as
    // an OK.
    GuiTest::Key(Form, Qt::Key_Return);  // applies the text in the editor
    EXPECT_TRUE(Form.isVisible());
    EXPECT_FALSE(Dialog.FR->IsEditing());
    Inspector->Select(ItemCaptioned(Inspector->Root(), QStringLiteral("Nazwa")));
    auto *Name = qobject_cast<QLineEdit *>(Inspector->EditControl());
    ASSERT_NE(Name, nullptr);
    Name->setFocus();
    Name->selectAll();
    GuiTest::Type(Form, QStringLiteral("Żółw \"x\""));
    GuiTest::Key(Form, Qt::Key_Return);
    // No editor is open any more, so OK now closes the dialog and GetValues writes the results
    // into the caller's vector.
    ClickButton(Form, "ButtonOK");
  };
  std::vector<Variant> Values{Variant(1), Variant(QStringLiteral("a"))};
  ASSERT_TRUE(GetValues({QStringLiteral("Ilość"), QStringLiteral("Nazwa")}, Values, {CodeInteger, CodeString}, false));
  EXPECT_TRUE(StayedOpen);
  EXPECT_EQ(Values[0].AsInteger(), 42);
  EXPECT_EQ(Values[1].AsString(), QStringLiteral("Żółw \"x\""));

  // Cancel leaves the caller's values as they were.
  Driver->Script = [](TForm &Form) { ClickButton(Form, "ButtonCancel"); };
  std::vector<Variant> Kept{Variant(5)};
  EXPECT_FALSE(GetValues({QStringLiteral("Ilość")}, Kept, {CodeInteger}, false));
  EXPECT_EQ(Kept[0].AsInteger(), 5);
}

TEST_F(GetValueTest, SectionPagesLayTheValuesOutAsEditors) {
  TEditVariants List;
  // The page gets its type before values are added and sections loaded, since the frame takes its
  // layout from it.
  List.GetOrAddPage(QStringLiteral("*"))->SetVarPageType(eipPageCustom);
  TEditVarItem *Name = List.AddValueItem(Variant(QStringLiteral("a")), QStringLiteral("Nazwa"), QString(), QString(), CodeString);
  TEditVarItem *Kind = List.AddValueItem(Variant(2), QStringLiteral("Rodzaj"), QStringLiteral("1\n2\n3"),
                                         QStringLiteral("jeden\ndwa\ntrzy"), CodeInteger);
  // The section is created before the item is assigned to it by name. The other item stays in the
  // default section, which gives the two sub-frames checked below.
  List.AddSection(QStringLiteral("*"), QStringLiteral("Adres"));
  Kind->SetSectionName(QStringLiteral("Adres"));
  QWidget Window;
  auto *Layout = new QVBoxLayout(&Window);
  auto *Frame = new TFRGetValue(&Window);
  Layout->addWidget(Frame);
  Frame->SetVariants(&List);
  Frame->LoadSections();
  EXPECT_EQ(Frame->PageType(), 1);
  Frame->Build();
  Window.resize(500, 500);
  // Qt reports a widget as visible only when its ancestors are shown too, so the window must be
  // shown before the search for a visible edit.
  Window.show();
  QApplication::processEvents();
  EXPECT_FALSE(Frame->JvInspector1->isVisible());
  auto *Section = Frame->findChild<TFRSectionEdit *>(QStringLiteral("FRSectionEdit0"));
  ASSERT_NE(Section, nullptr);
  EXPECT_FALSE(Section->ToggleButton()->isVisible());
  EXPECT_FALSE(Section->Header()->isVisible());
  ASSERT_EQ(Section->SubFrames().size(), 2u);
  EXPECT_EQ(Section->SubFrames()[0]->Section()->Title(), QStringLiteral("Edytuj dane..."));
  EXPECT_EQ(Section->SubFrames()[1]->Section()->Title(), QStringLiteral("Adres"));
  // The list value became a combo over its captions storing its value lines.
  TEditFieldItem *KindEditor = Section->SubFrames()[1]->Section()->Fields()->GetItem(0);
  EXPECT_EQ(KindEditor->EditDataType(), edtComboValues);
  EXPECT_EQ(KindEditor->Width(), 300);
  EXPECT_EQ(KindEditor->Height(), 26);

  // Takes the last visible edit and leaves the pointer null when there is none; hidden ones are
  // passed over.
  TDBEdit *Edit = nullptr;
  for (TDBEdit *E : Section->findChildren<TDBEdit *>())
    if (E->isVisible())
      Edit = E;
  ASSERT_NE(Edit, nullptr);
  Edit->setFocus(Qt::MouseFocusReason);
  Edit->selectAll();
  GuiTest::Type(Window, QStringLiteral("Łódź"));
  auto *Combo = Section->findChild<TDBComboBox *>();
  ASSERT_NE(Combo, nullptr);
  Combo->setFocus();
  // End moves the combo to its last caption, "trzy", whose value line is 3. StoreValues follows
  // while the combo still has focus, so the choice must count without leaving the control.
  PressKey(Combo, Qt::Key_End);
  Frame->StoreValues();
  EXPECT_EQ(Name->Value().AsString(), QStringLiteral("Łódź"));
  EXPECT_EQ(Kind->Value().AsInteger(), 3);
}

// Here the rows come from a foreign data set instead of value items: captions are its field names,
// values come from its current record, and the heading differs. StoreValues still has to report
// success.
TEST_F(GetValueTest, ReviewModeShowsAnotherDataSetsFields) {
  TClientDataSet Data(nullptr);
  Data.FieldDefs().Add(QStringLiteral("Kod"), ftInteger);
  Data.FieldDefs().Add(QStringLiteral("Nazwa"), ftString, 20);
  Data.CreateDataSet();
  Data.AppendRecord({Variant(7), Variant(QStringLiteral("Kraków"))});
  TFRGetValue Frame;
  Frame.SetReviewDataSet(&Data);
  Frame.Build();
  EXPECT_EQ(ShownCaptions(*Frame.JvInspector1), (QStringList{"Podgląd danych...", "Kod", "Nazwa"}));
  EXPECT_EQ(ItemCaptioned(Frame.JvInspector1->Root(), QStringLiteral("Nazwa"))->DisplayValue(), QStringLiteral("Kraków"));
  EXPECT_TRUE(Frame.StoreValues());
}

} // namespace
