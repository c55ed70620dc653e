// In-place editing in the data grid: the edit styles, the pick list and its type-ahead,
// "EDBCombo", the popup calendar keeping the time of day and the lookup list.

#include "DBGridTestSupport.h"

#include "framework/controls/JDubleCalendar.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBLookupList.h"

namespace {

// Drives the grid by keys, as a user would: F2 opens the editor and Alt+Down its list or calendar.
class DBGridEdit : public DBGridFixture {
protected:
  // Opens the editor on data column DataCol of the current record.
  TDBGridInplaceEdit *OpenEditor(int DataCol) {
    // The column is selected before F2, since the key opens the editor on the selected column.
    Grid->SetSelectedIndex(DataCol);
    Key(Qt::Key_F2);
    TDBGridInplaceEdit *E = Grid->InplaceEditor();
    EXPECT_TRUE(E && E->isVisible());
    return E;
  }
  void DropDown() { Key(Qt::Key_Down, Qt::AltModifier); }
  TField *FieldOf(const char *Name) { return Data->FieldByName(QString::fromLatin1(Name)); }
};

// Orders with a city key and a lookup field "CITY" from a data set of cities.
class DBGridLookup : public DBGridEdit {
protected:
  // Builds the cities first, then the orders. Fields are created from the definitions and the
  // lookup field is attached after them, all before Data opens, which makes "CITY" the third
  // column, index 2 in the tests.
  void SetUp() override {
    Cities = new TTestDataSet(&Owner);
    Cities->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    Cities->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    Cities->Open();
    const char16_t *Names[] = {u"Kraków", u"Łódź", u"Gdańsk", u"Poznań"};
    // The IDs run from 1 in the order of the names, so 2 is Łódź, 3 is Gdańsk and 4 is Poznań.
    for (int I = 0; I < 4; ++I)
      Cities->AppendRecord({Variant(I + 1), Variant(QString::fromUtf16(Names[I]))});
    Data->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    Data->FieldDefs().Add(QStringLiteral("CITY_ID"), ftInteger);
    for (int I = 0; I < Data->FieldDefs().Count(); ++I)
      Data->FieldDefs()[I]->CreateField(&Owner);
    Lookup = new TStringField(&Owner);
    Lookup->SetFieldName(QStringLiteral("CITY"));
    Lookup->SetSize(20);
    Lookup->SetFieldKind(fkLookup);
    Lookup->SetLookupDataSet(Cities);
    // CITY_ID in the orders is matched against ID in the cities, and the NAME found there becomes
    // the field's value.
    Lookup->SetKeyFields(QStringLiteral("CITY_ID"));
    Lookup->SetLookupKeyFields(QStringLiteral("ID"));
    Lookup->SetLookupResultField(QStringLiteral("NAME"));
    Lookup->SetDataSet(Data);
    Data->Open();
    // The first order has key 2 and so shows Łódź; the tests start on it.
    Data->AppendRecord({Variant(1), Variant(2)});
    Data->AppendRecord({Variant(2), Variant(3)});
    Data->First();
    MakeGrid();
  }
  // Owner is given to both objects on creation; these pointers just give the tests access.
  TTestDataSet *Cities = nullptr;
  TStringField *Lookup = nullptr;
};

TEST_F(DBGridEdit, EditStyles) {
  MakeData(3);
  MakeGrid();
  struct TCase {
    const char *Name;
    int DataCol;
    std::function<void(TColumnEH *)> Set;
    // The expected number: 0 is plain, 1 an ellipsis, 2 a pick list and 4 a date; the lookup tests
    // add 3.
    int Style;
  };
  const TCase Cases[] = {
      {"a number", 0, [](TColumnEH *) {}, 0},
      {"a text with a pick list", 1, [](TColumnEH *C) { C->SetPickList({"a", "b"}); }, 2},
      {"a read-only pick list", 1, [](TColumnEH *C) { C->SetPickList({"a"}); C->SetReadOnly(true); }, 0},
      {"an ellipsis over a pick list", 1,
       [](TColumnEH *C) { C->SetPickList({"a"}); C->SetButtonStyle(cbsEllipsis); }, 1},
      {"a date", 3, [](TColumnEH *) {}, 4},
      {"a date and time", 4, [](TColumnEH *) {}, 4},
      {"a read-only date", 3, [](TColumnEH *C) { C->SetReadOnly(true); }, 0},
      {"a date without a button", 3, [](TColumnEH *C) { C->SetButtonStyle(cbsNone); }, 0},
      {"a number with an ellipsis", 0, [](TColumnEH *C) { C->SetButtonStyle(cbsEllipsis); }, 1},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TColumnEH *C = Grid->Columns()->Items(Case.DataCol);
    C->RestoreDefaults();
    Case.Set(C);
    EXPECT_EQ(Grid->ColumnEditStyle(C), Case.Style);
    // The button style and the pick list are not among the restored values; read-only
    // went through to the field.
    C->SetReadOnly(false);
    C->RestoreDefaults();
    C->SetButtonStyle(cbsAuto);
    C->SetPickList({});
  }
  // The editor takes the style with its button; the plain one has none.
  TDBGridInplaceEdit *E = OpenEditor(3);
  EXPECT_EQ(E->EditStyle(), TEditStyle::DateTime);
  EXPECT_FALSE(E->ButtonRect().isEmpty());
  Key(Qt::Key_Escape);
  E = OpenEditor(0);
  EXPECT_EQ(E->EditStyle(), TEditStyle::Plain);
  EXPECT_TRUE(E->ButtonRect().isEmpty());
  // The ellipsis runs the grid's button click (Ctrl+Enter).
  int Clicks = 0;
  Grid->OnEditButtonClick = [&](TObject *) { ++Clicks; };
  Grid->Columns()->Items(0)->SetButtonStyle(cbsEllipsis);
  // The editor was already open when the button style changed, so it is closed and opened again
  // before its style is checked.
  Key(Qt::Key_Escape);
  E = OpenEditor(0);
  ASSERT_EQ(E->EditStyle(), TEditStyle::Ellipsis);
  Key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(DBGridEdit, PickListValuesAndHeights) {
  MakeData(3);
  MakeGrid();
  TColumnEH *C = Grid->Columns()->Items(1);
  struct TCase {
    const char *Name;
    QStringList Values;
    // Row 1 is chosen in both cases. Three values for three texts give the value at that row,
    // "V2"; two values do not pair up with three texts, so the text "two" is stored.
    QString Expected;
  };
  const TCase Cases[] = {
      {"as many values as texts: the value", {"V1", "V2", "V3"}, "V2"},
      {"fewer values: the text", {"V1", "V2"}, "two"},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    C->SetPickList({"one", "two", "three"});
    C->SetPickValues(Case.Values);
    TDBGridInplaceEdit *E = OpenEditor(1);
    DropDown();
    ASSERT_TRUE(E->DroppedDown());
    ASSERT_EQ(E->ActiveList(), E->PickList());
    EXPECT_TRUE(E->PickList()->isWindow());
    EXPECT_TRUE(E->hasFocus() || QApplication::focusWidget() == E) << "the editor keeps the focus";
    // The field holds "Name 1", which is not in the list, so no row is current at first: one press
    // reaches row 0, the second row 1.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(E->PickList()->currentRow(), 1) << "keys reach the open list";
    Key(Qt::Key_Return);
    EXPECT_FALSE(E->DroppedDown());
    EXPECT_EQ(FieldOf("NAME")->AsString(), Case.Expected);
    // Drops the stored choice, so the next case starts from "Name 1" again.
    Data->Cancel();
  }
  // Escape closes without taking the choice.
  TDBGridInplaceEdit *E = OpenEditor(1);
  DropDown();
  Key(Qt::Key_Down);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(E->DroppedDown());
  EXPECT_EQ(FieldOf("NAME")->AsString(), QStringLiteral("Name 1"));

  // One line (13) per item, at most DropDownRows of them, and 4 for the frame.
  struct THeight {
    int Items;
    int Height;
  };
  // Three items take 3 * 13 + 4 = 43 pixels. Ten items are cut to seven lines, 7 * 13 + 4 = 95.
  for (const THeight H : {THeight{3, 3 * 13 + 4}, THeight{10, 7 * 13 + 4}}) {
    SCOPED_TRACE(H.Items);
    QStringList Items;
    for (int I = 0; I < H.Items; ++I)
      Items << QStringLiteral("Item %1").arg(I);
    C->SetPickList(Items);
    DropDown();
    ASSERT_TRUE(E->DroppedDown());
    EXPECT_EQ(E->PickList()->height(), H.Height);
    EXPECT_EQ(E->PickList()->ItemHeight(), 13);
    // The list is a window of its own and has screen coordinates, so the editor's rectangle is
    // mapped to them. QRect::bottom() is the last row inside, and one more is the first row below.
    const QRect Editor(E->mapToGlobal(QPoint(0, 0)), E->size());
    EXPECT_EQ(E->PickList()->geometry().top(), Editor.bottom() + 1) << "under the editor";
    // Closes the list but leaves the editor open, as E is used again for the next height.
    Key(Qt::Key_Escape);
  }
}

TEST_F(DBGridEdit, PickListTypeAhead) {
  MakeData(3);
  MakeGrid();
  Grid->Columns()->Items(1)->SetPickList({"apple", "abacus", "abc", "cat", "cabbage", "łąka", "Łódź"});
  TDBGridInplaceEdit *E = OpenEditor(1);
  DropDown();
  TPopupListbox *List = E->PickList();
  Type(QStringLiteral("a"));
  EXPECT_EQ(List->currentRow(), 0);
  // A gap of 4000 still continues the search text and one of 5001 starts it anew, so the limit
  // lies between them.
  Ticks += 4000;
  Type(QStringLiteral("b"));
  EXPECT_EQ(List->SearchText(), QStringLiteral("ab"));
  EXPECT_EQ(List->currentRow(), 1);
  Ticks += 5001;
  Type(QStringLiteral("c"));
  EXPECT_EQ(List->SearchText(), QStringLiteral("c")) << "a pause starts over";
  EXPECT_EQ(List->currentRow(), 3);
  // The text grows from "c" to "cab". "cat" at row 3 fits "ca" but no longer "cab", so the choice
  // moves on to "cabbage" at row 4.
  Type(QStringLiteral("ab"));
  EXPECT_EQ(List->currentRow(), 4);
  // Backspace clears the whole search text, not just its last letter.
  Key(Qt::Key_Backspace);
  EXPECT_EQ(List->SearchText(), QString());
  // Forty letters are more than the search text takes; the rest is dropped.
  Type(QString(40, QLatin1Char('x')));
  EXPECT_EQ(List->SearchText().size(), TPopupListbox::MaxSearchLength);
  EXPECT_EQ(List->currentRow(), 4) << "no match leaves the choice";
  Key(Qt::Key_Escape);
  // Polish letters search too, without regard to case.
  DropDown();
  // Goes well past the pause, so the letters typed earlier cannot become the start of this search.
  Ticks += 6000;
  // "łąka" at row 5 shares just the first letter, so the second one decides for "Łódź" at row 6.
  Type(QStringLiteral("ŁÓ"));
  EXPECT_EQ(List->currentRow(), 6);
  Key(Qt::Key_Escape);
}

TEST_F(DBGridEdit, ComboCompletesWithTheRestSelected) {
  MakeData(3);
  MakeGrid();
  Grid->Columns()->Items(1)->SetPickList({"Warszawa", "Wrocław", "Kraków"});
  TDBGridInplaceEdit *E = OpenEditor(1);
  // With everything selected the first letter replaces "Name 1" instead of being added to it.
  E->selectAll();
  Type(QStringLiteral("W"));
  EXPECT_EQ(E->text(), QStringLiteral("Warszawa"));
  EXPECT_EQ(E->selectedText(), QStringLiteral("arszawa"));
  // The letter replaces the selected rest "arszawa", leaving "Wr", which is then completed to
  // "Wrocław". The selection is what lets typing go on through a completion.
  Type(QStringLiteral("r"));
  EXPECT_EQ(E->text(), QStringLiteral("Wrocław"));
  EXPECT_EQ(E->selectedText(), QStringLiteral("ocław"));
  EXPECT_EQ(Grid->ComboBox()->objectName(), QStringLiteral("EDBCombo"));
  EXPECT_FALSE(Grid->ComboBox()->isVisible());
  Type(QStringLiteral("x"));
  EXPECT_EQ(E->text(), QStringLiteral("Wrx")) << "no item: the character is typed";
  // The pick list does not limit the field: text that matches no item is stored as typed.
  Key(Qt::Key_Return);
  EXPECT_EQ(FieldOf("NAME")->AsString(), QStringLiteral("Wrx"));
}

TEST_F(DBGridEdit, CalendarKeepsTheTimeOfDay) {
  MakeData(3);
  MakeGrid();
  struct TCase {
    const char *Name;
    // A TDateTime before 1899-12-30 is negative, yet its fraction still counts forward from
    // midnight. 1899-12-20 14:30 is -10.604; plainly adding 0.604 to -10 would give -9.396, which
    // reads as 09:30 on the 21st. The cases cross that boundary in both directions, and the last
    // one lands on day zero itself.
    TDateTime From, Chosen, Expected;
  };
  const TCase Cases[] = {
      {"a later day", EncodeDateTime(2024, 1, 1, 14, 30, 0, 0), EncodeDate(2025, 3, 9),
       EncodeDateTime(2025, 3, 9, 14, 30, 0, 0)},
      {"to before 1899-12-30", EncodeDateTime(2024, 1, 1, 14, 30, 0, 0), EncodeDate(1899, 12, 20),
       EncodeDateTime(1899, 12, 20, 14, 30, 0, 0)},
      {"from before 1899-12-30", EncodeDateTime(1899, 12, 20, 14, 30, 0, 0), EncodeDate(2001, 6, 1),
       EncodeDateTime(2001, 6, 1, 14, 30, 0, 0)},
      {"1899-12-29 to 1899-12-30", EncodeDateTime(1899, 12, 29, 14, 30, 0, 0), EncodeDate(1899, 12, 30),
       EncodeDateTime(1899, 12, 30, 14, 30, 0, 0)},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The data set goes into edit state before a field is assigned; Cancel at the end of the pass
    // undoes it.
    Data->Edit();
    FieldOf("MOMENT")->SetAsDateTime(C.From);
    TDBGridInplaceEdit *E = OpenEditor(4);
    DropDown();
    ASSERT_TRUE(E->DroppedDown());
    ASSERT_EQ(E->ActiveList(), static_cast<QWidget *>(E->Calendar()));
    // Chosen is a bare date, so the time in the result can come from nowhere but the field's
    // former value.
    E->Calendar()->SetValue(Variant::FromDate(C.Chosen));
    Key(Qt::Key_Return);
    EXPECT_FALSE(E->DroppedDown());
    int Y, M, D, H, N, S, MS;
    DecodeDateTime(FieldOf("MOMENT")->AsDateTime(), Y, M, D, H, N, S, MS);
    int EY, EM, ED, EH, EN, ES, EMS;
    DecodeDateTime(C.Expected, EY, EM, ED, EH, EN, ES, EMS);
    // The decoded parts are compared down to the minute, rather than the raw floating-point
    // values.
    EXPECT_EQ(std::make_tuple(Y, M, D, H, N), std::make_tuple(EY, EM, ED, EH, EN));
    Data->Cancel();
  }
}

TEST_F(DBGridEdit, PopupsCloseAtAPressOutside) {
  MakeData(3);
  QLineEdit Other(&Window);
  Other.setGeometry(0, 280, 50, 20);
  // The grid ends at 270 pixels, above the other edit at 280, so the click below lands outside the
  // grid.
  MakeGrid(400, 270);
  Grid->Columns()->Items(1)->SetPickList({"one", "two"});
  TDBGridInplaceEdit *E = OpenEditor(1);
  DropDown();
  // Choosing "two" first makes the check meaningful: had the press accepted the choice, the field
  // would no longer be "Name 1".
  E->PickList()->setCurrentRow(1);
  GuiTest::Click(&Other, {5, 5});
  EXPECT_FALSE(E->DroppedDown());
  EXPECT_EQ(FieldOf("NAME")->AsString(), QStringLiteral("Name 1")) << "closed without accepting";
  // Placed inside the screen: at the bottom edge the list goes above the editor.
  const QRect Screen(0, 0, 800, 600);
  // There is room below, so the list starts right under the editor, at 100 + 17 = 117.
  EXPECT_EQ(TDBGridInplaceEdit::PlaceDropDown(QRect(100, 100, 80, 17), QSize(120, 50), Screen),
            QRect(100, 117, 120, 50));
  // Below the editor the list would end at 570 + 17 + 50 = 637, past the screen's 600, so it goes
  // above: 570 - 50 = 520.
  EXPECT_EQ(TDBGridInplaceEdit::PlaceDropDown(QRect(100, 570, 80, 17), QSize(120, 50), Screen),
            QRect(100, 520, 120, 50));
  // Starting at 750 the list would reach 870, so it is moved left until its last pixel column is
  // 799.
  EXPECT_EQ(TDBGridInplaceEdit::PlaceDropDown(QRect(750, 100, 80, 17), QSize(120, 50), Screen).right(), 799);
  // Moving cannot help a list wider than the screen; its width is cut to 800.
  EXPECT_EQ(TDBGridInplaceEdit::PlaceDropDown(QRect(0, 100, 80, 17), QSize(1000, 50), Screen).width(), 800);
}

TEST_F(DBGridLookup, StyleAndChoice) {
  TColumnEH *C = Grid->Columns()->Items(2);
  ASSERT_EQ(C->Field(), Lookup);
  EXPECT_EQ(Grid->ColumnEditStyle(C), 3);
  Grid->SetReadOnly(true);
  EXPECT_EQ(Grid->ColumnEditStyle(C), 0) << "a read-only grid";
  Grid->SetReadOnly(false);
  // A choice in the list is stored in CITY_ID, so a read-only key takes the list away although the
  // lookup field itself is unchanged.
  Data->FieldByName(QStringLiteral("CITY_ID"))->SetReadOnly(true);
  EXPECT_EQ(Grid->ColumnEditStyle(C), 0) << "the key cannot change";
  Data->FieldByName(QStringLiteral("CITY_ID"))->SetReadOnly(false);

  TDBGridInplaceEdit *E = OpenEditor(2);
  EXPECT_EQ(E->text(), QStringLiteral("Łódź"));
  DropDown();
  ASSERT_EQ(E->ActiveList(), static_cast<QWidget *>(E->DataList()));
  // The list opens on the record's own key, which makes the next Down lead from Łódź to Gdańsk.
  EXPECT_EQ(E->DataList()->KeyValue(), Variant(2));
  Key(Qt::Key_Down);
  EXPECT_EQ(E->text(), QStringLiteral("Gdańsk")) << "the editor follows the list";
  Key(Qt::Key_Return);
  // Accepting writes the key of the chosen city, and the lookup field's text follows from it.
  EXPECT_EQ(Data->FieldByName(QStringLiteral("CITY_ID"))->AsInteger(), 3);
  EXPECT_EQ(Lookup->AsString(), QStringLiteral("Gdańsk"));
}

TEST_F(DBGridLookup, ListWidth) {
  TColumnEH *C = Grid->Columns()->Items(2);
  C->SetWidth(60);
  // The names' display width: 20 digits of 7 pixels and 4.
  struct TCase {
    int DropDownWidth;
    // -1 stands for the width of the editor, which is known only once it is open.
    int ClientWidth;
  };
  // A drop-down width of -1 takes the display width, 20 * 7 + 4 = 144, a positive one is used as
  // it is, and 0 falls back to the editor's width.
  for (const TCase W : {TCase{-1, 20 * 7 + 4}, TCase{200, 200}, TCase{0, -1}}) {
    SCOPED_TRACE(W.DropDownWidth);
    C->SetDropDownWidth(W.DropDownWidth);
    TDBGridInplaceEdit *E = OpenEditor(2);
    DropDown();
    ASSERT_TRUE(E->DroppedDown());
    EXPECT_EQ(E->DataList()->ClientWidth(), W.ClientWidth < 0 ? E->width() : W.ClientWidth);
    // The first Escape closes the list and the second the editor, so the next pass opens both with
    // the new width.
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
  }
}

TEST_F(DBGridLookup, AFailingKeyChangesNothing) {
  // The handler refuses key 4 alone, so the record's present key 2 remains valid.
  Data->FieldByName(QStringLiteral("CITY_ID"))->OnValidate = [](TField *F) {
    if (F->AsInteger() == 4)
      throw EDatabaseError(QStringLiteral("Poznań is closed"));
  };
  TDBGridInplaceEdit *E = OpenEditor(2);
  DropDown();
  // End goes to the last city, Poznań, whose key is the refused one.
  Key(Qt::Key_End);
  ASSERT_EQ(E->DataList()->KeyValue(), Variant(4));
  Key(Qt::Key_Return);
  // The exception ends up among the shown errors instead of leaving the key press. After it the
  // key, the lookup field and the editor's text agree again on Łódź.
  EXPECT_EQ(Shown.Errors, QStringList{QStringLiteral("Poznań is closed")});
  EXPECT_EQ(Data->FieldByName(QStringLiteral("CITY_ID"))->AsInteger(), 2);
  EXPECT_EQ(Lookup->AsString(), QStringLiteral("Łódź"));
  EXPECT_EQ(E->text(), QStringLiteral("Łódź"));
}

} // namespace
