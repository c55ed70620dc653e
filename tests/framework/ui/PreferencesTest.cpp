// The preferences editor's values: what the value column shows by type, and what typing
// stores.

#include "UiTestSupport.h"

#include "framework/controls/JDBGrid.h"
#include "framework/controls/JDBGridEHEdit.h"
#include "framework/core/JStartup.h"
#include "framework/data/JDBQuery.h"
#include "framework/ui/E_Upodobania.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Color.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/Font.h"
#include "platform/gui/FontDialog.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Scope.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <map>

class Preferences : public UiFixture {};

TEST_F(Preferences, DisplayTextByType) {
  // Type 3 stores a zero-based index into these lines, separated by CR LF, so "1" picks "drugi".
  const QString List = u"pierwszy\r\ndrugi\r\ntrzeci"_qs;
  // 13 December 2026 is a Sunday ("N" in the Polish short day names).
  const QString Date = u"46369.5"_qs;
  // Ties the serial number to the calendar before the table relies on it. The .5 in Date is noon,
  // and the expected texts show the day without the time.
  ASSERT_EQ(EncodeDate(2026, 12, 13), 46369);
  // A null shows "(Pusty)" whatever the list, except for 266 and 267, which show their marker
  // either way. An index outside the list, or one with no list, shows as stored. For type 11 just
  // "1" reads as "Tak", so even the word "tak" shows "Nie". For 279 a known colour shows its name
  // and another number its hex: 1193046 is 0x123456, hence $00123456. The value -1 and text that
  // is no number each have a wording of their own.
  const struct {
    int Type;
    Variant Value;
    QString List;
    QString Shown;
  } Cases[] = {
      {3, Variant(u"1"_qs), List, u"drugi"_qs},
      {3, Variant(u"7"_qs), List, u"7"_qs},
      {3, Variant(u"1"_qs), QString(), u"1"_qs},
      {7, Variant(Date), {}, u"N 13 grudnia 2026"_qs},
      {277, Variant(Date), {}, u"N 13 grudnia 2026"_qs},
      {11, Variant(u"1"_qs), {}, u"Tak"_qs},
      {11, Variant(u"0"_qs), {}, u"Nie"_qs},
      {11, Variant(u"tak"_qs), {}, u"Nie"_qs},
      {256, Variant(u"Arial"_qs), u"Arial\r\nTahoma"_qs, u"Arial"_qs},
      {266, Variant(), {}, u"<Text>"_qs},
      {267, Variant(), {}, u"<Binarne>"_qs},
      {279, Variant(QString::number(clRed)), {}, u"Red"_qs},
      {279, Variant(QString::number(clBtnFace)), {}, u"BtnFace"_qs},
      {279, Variant(u"1193046"_qs), {}, u"Kolor zdefin.:$00123456"_qs},
      {279, Variant(u"-1"_qs), {}, u"nieokreślony"_qs},
      {279, Variant(u"czerwony"_qs), {}, u"(nie znany)"_qs},
      {367, Variant(u"x"_qs), {}, u"<Obiekt>"_qs},
      {468, Variant(u"x"_qs), {}, u"<Czcionka>"_qs},
      {472, Variant(u"x"_qs), {}, u"<Grafika>"_qs},
      {473, Variant(u"x"_qs), {}, u"<Ikona>"_qs},
      {474, Variant(u"x"_qs), {}, u"<Bitmapa>"_qs},
      {475, Variant(u"x"_qs), {}, u"<Metaplik>"_qs},
      {1, Variant(u"zwykły"_qs), {}, u"zwykły"_qs},
      {1, Null(), {}, u"(Pusty)"_qs},
      {279, Null(), {}, u"(Pusty)"_qs},
      {3, Null(), List, u"(Pusty)"_qs},
      {266, Null(), {}, u"<Text>"_qs},
      {267, Null(), {}, u"<Binarne>"_qs},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Type);
    EXPECT_EQ(PreferenceDisplayText(C.Type, C.Value, C.List), C.Shown);
  }
}

// The way back from typed text to the stored form. Type 11 ignores case and a trailing "!", and
// anything not recognised as yes, the empty text included, stores "0". Type 3 stores the position
// of the matching line, so "trzeci" becomes "2". Text that matches no line or is no date is kept
// as typed, and the spaces around plain text survive.
TEST_F(Preferences, TypedTextStoredByType) {
  const struct {
    int Type;
    QString Typed, List, Stored;
  } Cases[] = {
      {11, u"tak"_qs, {}, u"1"_qs},     {11, u"TaK!"_qs, {}, u"1"_qs},        {11, u"nie"_qs, {}, u"0"_qs},
      {11, u""_qs, {}, u"0"_qs},        {3, u"trzeci"_qs, u"pierwszy\r\ndrugi\r\ntrzeci"_qs, u"2"_qs},
      {3, u"inny"_qs, u"a\r\nb"_qs, u"inny"_qs},
      // The short date of the Polish settings.
      {7, u"2026-12-13"_qs, {}, u"46369"_qs}, {277, u"2026-12-13"_qs, {}, u"46369"_qs},
      {7, u"jutro"_qs, {}, u"jutro"_qs}, {1, u" tekst "_qs, {}, u" tekst "_qs},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Typed.toStdString());
    EXPECT_EQ(PreferenceInputValue(C.Type, C.Typed, C.List), C.Stored);
  }
}

// --- The editor dialog -------------------------------------------------------------------

namespace {

// Name, List and Memo are bare pointers, so they have to be string literals or other text that
// outlives the row. A Null Value means that the value field is not assigned.
struct TPreferenceRow {
  const char16_t *Name;
  int Type;
  Variant Value;
  const char16_t *List = u"";
  const char16_t *Memo = u"";
};

// The preferences of a browse shell: one row per value type.
QString PreferencesText(std::initializer_list<TPreferenceRow> Rows) {
  TUpodobaniaCDS Prefs;
  TClientDataSet *D = Prefs.DataSet();
  for (const TPreferenceRow &R : Rows) {
    D->Append();
    D->FieldByName(u"Name"_qs)->SetAsString(QString::fromUtf16(R.Name));
    // A Null is skipped, not turned into text, so the row is posted with its value field
    // untouched.
    if (!VarIsNull(R.Value))
      D->FieldByName(u"Value"_qs)->SetAsString(VarToStr(R.Value));
    D->FieldByName(u"Type"_qs)->SetAsInteger(R.Type);
    D->FieldByName(u"ValueList"_qs)->SetAsString(QString::fromUtf16(R.List));
    D->FieldByName(u"ValueMemo"_qs)->SetAsString(QString::fromUtf16(R.Memo));
    D->Post();
  }
  return Prefs.GetStoredText();
}

// Every row of a preferences text by name: its fields as texts (bytes as hex).
std::map<QString, QStringList> RowsOf(const QString &Text) {
  TUpodobaniaCDS Prefs;
  Prefs.SetStoredText(Text);
  std::map<QString, QStringList> Rows;
  TClientDataSet *D = Prefs.DataSet();
  for (D->First(); !D->Eof(); D->Next()) {
    QStringList Fields;
    // The "<null>" marker keeps a null field apart from an empty text, which would otherwise
    // compare equal.
    for (const char *Name : {"Value", "Type", "ValueList", "ValueMemo"})
      Fields << (D->FieldByName(QLatin1String(Name))->IsNull() ? u"<null>"_qs : D->FieldByName(QLatin1String(Name))->AsString());
    // The cast to a reference throws if the field is not a blob, which fails the test instead of
    // reading a wrong type.
    Fields << QString::fromLatin1(dynamic_cast<TBlobField &>(*D->FieldByName(u"ValueBlob"_qs)).AsBytes().toHex());
    Rows[D->FieldByName(u"Name"_qs)->AsString()] = Fields;
  }
  return Rows;
}

const std::initializer_list<TPreferenceRow> &EveryType() {
  // Must stay static: the array behind an initializer_list lives as long as the list object it
  // initialised, so a reference to a local one would dangle.
  static const std::initializer_list<TPreferenceRow> Rows = {
      {u"Wybór", 3, Variant(u"0"_qs), u"pierwszy\r\ndrugi\r\ntrzeci"},
      {u"Data", 7, Variant(u"46000"_qs)},
      {u"DataTekst", 277, Variant(u"46001.25"_qs)},
      {u"TakNie", 11, Variant(u"0"_qs)},
      {u"Podpowiedź", 256, Variant(u"Arial"_qs), u"Arial\r\nTahoma"},
      {u"Tekst", 266, Null(), u"", u"długi\r\ntekst"},
      {u"Binarne", 267, Null()},
      {u"Kolor", 279, Variant(QString::number(clRed))},
      {u"KolorZły", 279, Variant(u"czerwony"_qs)},
      {u"Obiekt", 367, Variant(u"x"_qs)},
      {u"Czcionka", 468, Variant(u"x"_qs)},
      {u"Grafika", 472, Variant(u"x"_qs)},
      {u"Zwykła", 1, Variant(u"zwykły ' \" <tekst> & ąę"_qs)},
      {u"Pusta", 1, Null()},
  };
  return Rows;
}

// Puts the dialog's grid on the row named Name, in the value column, and focuses it.
void GoToValue(TEUpodobania &D, const QString &Name) {
  ASSERT_TRUE(D.cds()->Locate(u"Name"_qs, Variant(Name), {}));
  // Column 1 is the value column; column 0 holds the names.
  D.GL->SetSelectedIndex(1);
  D.GL->setFocus();
  // Lets pending events run, so that the grid has caught up with the new row before the caller
  // looks at its editor.
  QApplication::processEvents();
}

// Replaces the value cell's text by typing Typed and Enter.
void TypeValue(TForm &Form, const QString &Typed) {
  auto &D = dynamic_cast<TEUpodobania &>(Form);
  // F2 opens the cell's editor. Its text is then selected whole, so that typing replaces the old
  // value instead of adding to it, and Enter commits it.
  GuiTest::Key(Form, Qt::Key_F2);
  ASSERT_NE(D.GL->InplaceEditor(), nullptr);
  ASSERT_TRUE(D.GL->InplaceEditor()->isVisible());
  D.GL->InplaceEditor()->selectAll();
  GuiTest::Type(Form, Typed);
  GuiTest::Key(Form, Qt::Key_Return);
}

} // namespace

TEST_F(Preferences, EditorRoundTripsEveryTypeAndStoresWhatTheUserDid) {
  const QString Text = PreferencesText(EveryType());
  const auto Before = RowsOf(Text);
  // Proves that the names in EveryType are unique, since a repeated one would have been lost in
  // the map.
  ASSERT_EQ(Before.size(), EveryType().size());

  QTemporaryDir Dir;
  const QString File = Dir.filePath(u"dane.bin"_qs);
  // The length is given because the leading zero byte would end a C string at once: three escaped
  // bytes, a space and seven letters make 11. The space also ends the \xFF escape, which would
  // otherwise swallow the "b" as a hex digit.
  const QByteArray Bytes("\x00\x01\xFF binarne", 11);
  {
    // The enclosing block closes the file, so its bytes are on disk before the dialog loads them.
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Bytes);
  }
  GuiTest::TDriverScope Driver;
  Driver->FileName = File;
  std::vector<TColor> ColoursAsked;
  // The hook stands in for the colour dialog: it receives the starting colour by reference, notes
  // it, overwrites it with the choice and returns true to accept.
  TColorDialogHookScope Colour([&](TColor &C) {
    ColoursAsked.push_back(C);
    C = RGBColor(0x12, 0x34, 0x56);
    return true;
  });
  TFont Chosen;
  Chosen.SetName(u"Liberation Serif"_qs);
  Chosen.SetSize(12);
  Chosen.SetStyle(fsBold | fsItalic);
  Chosen.SetColor(clNavy);
  TFontDialogHookScope FontHook([&](TFont &F) {
    F.Assign(Chosen);
    return true;
  });
  // Nothing here runs until EditPreferences opens the dialog below. The script then acts as the
  // user, and has to end by closing the form.
  Driver->Script = [&](TForm &Form) {
    auto &D = dynamic_cast<TEUpodobania &>(Form);
    // Each row takes a different conversion: yes or no to "1", a list line to its index "2", a
    // date to its serial 46369, and plain text unchanged.
    const struct {
      const char16_t *Row;
      const char16_t *Typed;
    } Typing[] = {{u"TakNie", u"TAK"}, {u"Wybór", u"trzeci"}, {u"DataTekst", u"2026-12-13"}, {u"Zwykła", u"nowy"}};
    for (const auto &T : Typing) {
      SCOPED_TRACE(QString::fromUtf16(T.Row).toStdString());
      GoToValue(D, QString::fromUtf16(T.Row));
      TypeValue(Form, QString::fromUtf16(T.Typed));
    }
    // The ellipsis (Ctrl+Enter) of the colour, font and binary rows.
    for (const char16_t *Row : {u"Kolor", u"Czcionka", u"Binarne", u"KolorZły"}) {
      SCOPED_TRACE(QString::fromUtf16(Row).toStdString());
      GoToValue(D, QString::fromUtf16(Row));
      ASSERT_NE(D.GL->InplaceEditor(), nullptr);
      ASSERT_TRUE(D.GL->InplaceEditor()->isVisible());
      // GoToValue left the focus on the grid, and the shortcut is meant for the cell's editor.
      D.GL->InplaceEditor()->setFocus();
      GuiTest::Key(Form, Qt::Key_Return, Qt::ControlModifier);
    }
    GuiTest::ClickButton(Form, "btOK");
  };
  QString Edited = Text;
  ASSERT_TRUE(EditPreferences(Edited));
  // The hooks answer the colour and font dialogs and the message is recorded in Boxes, so the
  // editor is the one form counted.
  EXPECT_EQ(Driver->Forms, 1);
  // Two colour rows were opened, but "KolorZły" holds text that is no colour: it brings the
  // message box instead of the dialog and keeps its value.
  EXPECT_EQ(ColoursAsked.size(), 1u);
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_EQ(Driver->Boxes[0].Text, u"Niewłaściwa wartość koloru"_qs);
  ASSERT_EQ(ColoursAsked.size(), 1u);
  EXPECT_EQ(ColoursAsked[0], clRed) << "the dialog starts from the stored colour";

  // The reference: the rows as they were, with the user's changes written in by hand.
  auto Expected = Before;
  Expected[u"TakNie"_qs][0] = u"1"_qs;
  Expected[u"Wybór"_qs][0] = u"2"_qs;
  Expected[u"DataTekst"_qs][0] = u"46369"_qs;
  Expected[u"Zwykła"_qs][0] = u"nowy"_qs;
  // Red sits in the lowest byte of a TColor, so RGBColor(0x12, 0x34, 0x56) is stored as 0x563412.
  Expected[u"Kolor"_qs][0] = QString::number(0x563412);
  Expected[u"Binarne"_qs][4] = QString::fromLatin1(Bytes.toHex());
  const auto After = RowsOf(Edited);
  ASSERT_EQ(After.size(), Expected.size());
  for (const auto &[Name, Fields] : Expected) {
    SCOPED_TRACE(Name.toStdString());
    ASSERT_TRUE(After.count(Name));
    // The font is written as text into the memo field, so it is parsed back and compared as a
    // font, not as a string.
    if (Name == u"Czcionka"_qs) {
      // The font comes back from its text as chosen.
      TFont Read;
      TextToFont(After.at(Name)[3], Read);
      EXPECT_TRUE(Read.SameAs(Chosen)) << After.at(Name)[3].toStdString();
      continue;
    }
    EXPECT_EQ(After.at(Name), Fields);
  }
}

TEST_F(Preferences, CancelLeavesTheTextAndTheSortIsRemembered) {
  const QString Text = PreferencesText(EveryType());
  GuiTest::TDriverScope Driver;
  Driver->Script = [&](TForm &Form) {
    auto &D = dynamic_cast<TEUpodobania &>(Form);
    EXPECT_EQ(D.GL->Columns()->Items(0)->Title()->Caption(), u"Właściwość"_qs);
    EXPECT_EQ(D.GL->Columns()->Items(1)->Title()->Caption(), u"Wartość"_qs);
    // Choosing a sort reorders the dataset at once, so the walk below already meets the rows by
    // name.
    D.CBSort->setCurrentIndex(1);
    QStringList Names;
    for (D.cds()->First(); !D.cds()->Eof(); D.cds()->Next())
      Names << D.cds()->FieldByName(u"Name"_qs)->AsString();
    QStringList Sorted = Names;
    std::sort(Sorted.begin(), Sorted.end(), [](const QString &A, const QString &B) { return A.localeAwareCompare(B) < 0; });
    EXPECT_EQ(Names.size(), int(EveryType().size()));
    EXPECT_EQ(Names.first(), Sorted.first());
    EXPECT_EQ(Names.last(), Sorted.last());
    // Escape drops the edits, yet the sort choice is kept, as the second script shows.
    GuiTest::Key(Form, Qt::Key_Escape);
  };
  QString Edited = Text;
  EXPECT_FALSE(EditPreferences(Edited));
  EXPECT_EQ(Edited, Text);
  // The next editor opens with the sort chosen last.
  Driver->Script = [&](TForm &Form) {
    auto &D = dynamic_cast<TEUpodobania &>(Form);
    EXPECT_EQ(D.CBSort->currentIndex(), 1);
    EXPECT_EQ(D.cds()->IndexFieldNames(), u"Name"_qs);
    D.CBSort->setCurrentIndex(2);
    EXPECT_EQ(D.cds()->IndexFieldNames(), u"Value;Type"_qs);
    // The three choices map to Type, Name and Value;Type for indexes 0, 1 and 2.
    D.CBSort->setCurrentIndex(0);
    EXPECT_EQ(D.cds()->IndexFieldNames(), u"Type"_qs);
    GuiTest::ClickButton(Form, "btCancel");
  };
  EXPECT_FALSE(EditPreferences(Edited));
}

TEST_F(Preferences, ValueColumnFollowsTheRowsTypeAndDrawsTheSwatch) {
  TEUpodobania D;
  D.LoadText(PreferencesText(EveryType()));
  D.resize(600, 500);
  D.show();
  QApplication::processEvents();
  TColumnEH *Value = D.ValueColumn();
  ASSERT_NE(Value, nullptr);
  // One column object serves all the rows and is set up anew as the cursor moves, so it has to be
  // read after each GoToValue. Types 3 and 256 offer their own list, while 11 offers "Tak" and
  // "Nie" without one. Both date types accept typing, but 7 has the ellipsis and 277 does not. The
  // font row has the ellipsis and is still not read-only, unlike the text, binary, colour, object
  // and picture rows.
  const struct {
    const char16_t *Row;
    QStringList Picks;
    TColumnButtonStyle Button;
    bool ReadOnly;
  } Cases[] = {
      {u"Wybór", {u"pierwszy"_qs, u"drugi"_qs, u"trzeci"_qs}, cbsAuto, false},
      {u"TakNie", {u"Tak"_qs, u"Nie"_qs}, cbsAuto, false},
      {u"Podpowiedź", {u"Arial"_qs, u"Tahoma"_qs}, cbsAuto, false},
      {u"Data", {}, cbsEllipsis, false},
      {u"DataTekst", {}, cbsAuto, false},
      {u"Tekst", {}, cbsEllipsis, true},
      {u"Binarne", {}, cbsEllipsis, true},
      {u"Kolor", {}, cbsEllipsis, true},
      {u"Obiekt", {}, cbsEllipsis, true},
      {u"Grafika", {}, cbsEllipsis, true},
      {u"Czcionka", {}, cbsEllipsis, false},
      {u"Zwykła", {}, cbsAuto, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Row).toStdString());
    GoToValue(D, QString::fromUtf16(C.Row));
    EXPECT_EQ(Value->PickList(), C.Picks);
    EXPECT_EQ(Value->ButtonStyle(), C.Button);
    EXPECT_EQ(Value->Field()->ReadOnly(), C.ReadOnly);
  }
  // The swatch: the colour's pixels from 130 + 2 pixels into the value cell.
  GoToValue(D, u"Kolor"_qs);
  D.cds()->Edit();
  D.cds()->FieldByName(u"Value"_qs)->SetAsString(QString::number(RGBColor(0x20, 0xC0, 0x40)));
  D.cds()->Post();
  GoToValue(D, u"Zwykła"_qs); // the colour row drawn unselected
  ASSERT_TRUE(D.cds()->Locate(u"Name"_qs, Variant(u"Kolor"_qs), {}));
  // Row() is the current row, so the cell's bounds have to be taken while the cursor is on the
  // colour row. The cursor then leaves again, since the picture must show that row unselected.
  const int Row = D.GL->Row();
  const TRect Cell = D.GL->BlockBounds(TGridRect{D.GL->Col(), Row, D.GL->Col(), Row});
  GoToValue(D, u"Zwykła"_qs);
  const QImage Shot = D.GL->grab().toImage();
  const int Y = (Cell.Top + Cell.Bottom) / 2;
  // The four probes pin the swatch's left edge and top: 134 pixels in at mid-height and the corner
  // at 132, 2 down, have the colour, while 130 and 100 do not.
  EXPECT_EQ(QColor(Shot.pixel(Cell.Left + 130 + 4, Y)), QColor(0x20, 0xC0, 0x40));
  EXPECT_EQ(QColor(Shot.pixel(Cell.Left + 130 + 2, Cell.Top + 2)), QColor(0x20, 0xC0, 0x40)) << "inset by 2";
  EXPECT_NE(QColor(Shot.pixel(Cell.Left + 130, Y)), QColor(0x20, 0xC0, 0x40)) << "nothing before the inset";
  EXPECT_NE(QColor(Shot.pixel(Cell.Left + 100, Y)), QColor(0x20, 0xC0, 0x40));
  // Resizing the form moves the value column's width by as much.
  const int Width = Value->Width();
  D.resize(700, 500);
  QApplication::processEvents();
  EXPECT_EQ(Value->Width(), Width + 100);
}

TEST_F(Preferences, ThePreferencesObjectEditsItsTextThroughTheEditor) {
  // The slot is shared beyond this test, so it is emptied before and after. Scope guards run in
  // reverse order, so the entry's Finalization comes before the last clearing.
  ClearStartupSlot(u"UIServices"_qs);
  TScopeExit Clear([] { ClearStartupSlot(u"UIServices"_qs); });
  InstallPreferencesStartupUnit();
  const TStartupEntry *Entry = nullptr;
  for (const TStartupUnit &U : StartupUnits())
    for (const TStartupEntry &E : U.Entries)
      if (E.Name == u"E_Upodobania"_qs)
        Entry = &E;
  ASSERT_NE(Entry, nullptr);
  // Runs the unit's startup step by hand, before EditValues needs the editor.
  Entry->Initialization();
  TScopeExit Finish([Entry] { Entry->Finalization(); });
  TUpodobaniaCDS Prefs;
  Prefs.SetValue(u"Kolumna"_qs, u"stara"_qs);
  GuiTest::TDriverScope Driver;
  Driver->Script = [&](TForm &Form) {
    GoToValue(dynamic_cast<TEUpodobania &>(Form), u"Kolumna"_qs);
    TypeValue(Form, u"nowa"_qs);
    GuiTest::ClickButton(Form, "btOK");
  };
  IUpodobania &Edit = Prefs;
  EXPECT_TRUE(Edit.EditValues());
  EXPECT_EQ(Prefs.GetValue(u"Kolumna"_qs), u"nowa"_qs);
  // A cancelled second edit returns false and leaves the value stored by the first.
  Driver->Script = [](TForm &Form) { GuiTest::Key(Form, Qt::Key_Escape); };
  EXPECT_FALSE(Edit.EditValues());
  EXPECT_EQ(Prefs.GetValue(u"Kolumna"_qs), u"nowa"_qs);
}
