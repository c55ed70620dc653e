#include "SearchTestSupport.h"

#include "platform/data/Fields.h"
#include "platform/data/TestDataSet.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <memory>
#include <random>

namespace {

const std::vector<QString> Names{
    u"ABC"_qs,   u"abd"_qs,   u"abecadło"_qs, u"Bolek"_qs,  u"bób"_qs,   u"Ćma"_qs,      u"cebula"_qs,
    u"Łódź"_qs,  u"lody"_qs,  u"Żaba"_qs,     u"zebra"_qs,  u"Źrebię"_qs, u"ąkacja"_qs, u"akacja"_qs,
    u"Ola"_qs,   u"ola"_qs,   u"Óskar"_qs,    u"12 krzeseł"_qs, u"Zenon"_qs, u"żółw"_qs, u"Ęta"_qs,
};

class SrchEdit : public SearchFixture {
protected:
  SrchEdit() {
    MakeData(Names);
    Data.AddIndex(u"BY_NAME"_qs, u"NAME"_qs, {}, QString(), u"NAME"_qs);
    Data.SetIndexName(u"BY_NAME"_qs);
    Search.SetDataSource(&Source);
    Search.SetEditControl(Edit);
    Search.SetGridControl(Grid);
    Search.SetSrchFieldName(u"NAME"_qs);
    Search.SetInterval(20);
    ControlsFixture::ShowActive(Window);
    Edit->setFocus();
    Data.AfterScroll = [this](TDataSet *) { ++Scrolls; };
    Data.First();
    Scrolls = 0;
  }
  void Settle() { Wait(80); }
  void GoTo(const QString &Name) {
    ASSERT_TRUE(Data.Locate(u"NAME"_qs, Variant(Name), {}));
    Scrolls = 0;
  }

  TSrchEdit Search;
  int Scrolls = 0;
};

} // namespace

TEST_F(SrchEdit, PublishedDefaults) {
  TSrchEdit Fresh;
  EXPECT_TRUE(Fresh.ShowSelection());
  EXPECT_EQ(Fresh.Interval(), 200);
  EXPECT_FALSE(Fresh.CaseSensitive());
  EXPECT_FALSE(Fresh.Timer()->isActive());
  Fresh.SetInterval(35);
  EXPECT_EQ(Fresh.Timer()->interval(), 35);
}

// "ab" finds ABC (letter case aside) and shows it with the completed "C" selected and the
// caret after the typed letters; typing on replaces the selection and searches again.
TEST_F(SrchEdit, TypingFindsAndCompletesWithTheRestSelected) {
  GoTo(u"Zenon"_qs);
  Type(Edit, u"ab"_qs);
  EXPECT_EQ(Scrolls, 0); // nothing before the pause
  Settle();
  EXPECT_EQ(Current(), u"ABC");
  EXPECT_EQ(Edit->text(), u"ABC");
  EXPECT_EQ(Edit->selectedText(), u"C");
  EXPECT_EQ(Edit->cursorPosition(), 2);
  EXPECT_FALSE(Edit->isModified());
  EXPECT_EQ(EditColor(Edit), ColorToQColor(clWindow));
  EXPECT_EQ(Beeps, 0);

  Type(Edit, u"e"_qs);
  Settle();
  EXPECT_EQ(Current(), u"abecadło");
  EXPECT_EQ(Edit->text(), u"abecadło");
  EXPECT_EQ(Edit->selectedText(), u"cadło");
}

// Fast typing runs one search, a pause after the last key.
TEST_F(SrchEdit, FastTypingRunsOneLocate) {
  Type(Edit, u"łó"_qs);
  EXPECT_TRUE(Search.Timer()->isActive());
  Settle();
  EXPECT_EQ(Scrolls, 1);
  EXPECT_EQ(Current(), u"Łódź");
  EXPECT_EQ(Search.ChangeCount(), 3); // two keys and the completion
}

// A miss goes back to the record it started on, colours the edit clBtnFace, puts the caret
// at the end and sounds; the next match takes the colour back.
TEST_F(SrchEdit, MissReturnsToTheSavedRecordAndSignals) {
  GoTo(u"Bolek"_qs);
  Type(Edit, u"qx"_qs);
  Settle();
  EXPECT_EQ(Current(), u"Bolek");
  EXPECT_EQ(Edit->text(), u"qx");
  EXPECT_EQ(Edit->cursorPosition(), 2);
  EXPECT_FALSE(Edit->hasSelectedText());
  EXPECT_EQ(EditColor(Edit), ColorToQColor(clBtnFace));
  EXPECT_EQ(Beeps, 1);

  Edit->clear();
  Settle();
  Type(Edit, u"żó"_qs);
  Settle();
  EXPECT_EQ(Current(), u"żółw");
  EXPECT_EQ(EditColor(Edit), ColorToQColor(clWindow));
}

// Backspace drops the completion and a typed letter, Delete a letter: neither searches;
// the next typed character does.
TEST_F(SrchEdit, DeletingStartsNoLocateTheNextCharacterDoes) {
  Type(Edit, u"abe"_qs);
  Settle();
  ASSERT_EQ(Edit->text(), u"abecadło");
  Scrolls = 0;
  GuiTest::PressKey(Edit, Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), u"ab");
  EXPECT_FALSE(Search.Timer()->isActive());
  Settle();
  EXPECT_EQ(Scrolls, 0);
  EXPECT_EQ(Current(), u"abecadło");

  Edit->setCursorPosition(0);
  GuiTest::PressKey(Edit, Qt::Key_Delete);
  EXPECT_EQ(Edit->text(), u"b");
  Settle();
  EXPECT_EQ(Scrolls, 0);

  Edit->end(false);
  Type(Edit, u"o"_qs);
  Settle();
  EXPECT_EQ(Current(), u"Bolek");
  EXPECT_EQ(Edit->text(), u"Bolek");

  // Backspace in an empty edit changes nothing and leaves the next key its search.
  Edit->clear();
  Settle();
  GuiTest::PressKey(Edit, Qt::Key_Backspace);
  Type(Edit, u"ż"_qs);
  Settle();
  EXPECT_EQ(Current(), u"Żaba");
}

// Numeric fields take digits only: "12a" searches nothing; a number the field cannot hold
// is refused with its text selected and the record kept.
TEST_F(SrchEdit, NumericFieldSearchesDigitsOnly) {
  Data.SetIndexFieldNames(u"N"_qs);
  Search.SetSrchFieldName(u"N"_qs);
  GoTo(u"Ola"_qs);
  Type(Edit, u"12a"_qs);
  Settle();
  EXPECT_EQ(Current(), u"Ola");
  EXPECT_EQ(Scrolls, 0);
  EXPECT_EQ(Beeps, 0);
  EXPECT_EQ(Edit->text(), u"12a");
  EXPECT_NE(EditColor(Edit), ColorToQColor(clBtnFace));

  Edit->clear();
  Type(Edit, u"12"_qs);
  Settle();
  EXPECT_EQ(Data.FieldByName(u"N"_qs)->AsInteger(), 12);

  for (const QString &Huge : {u"99999999999"_qs, u"99999999999999999999999"_qs}) {
    SCOPED_TRACE(Huge.toStdString());
    GoTo(u"Ola"_qs);
    Edit->setText(Huge);
    Settle();
    EXPECT_EQ(Current(), u"Ola");
    EXPECT_EQ(Edit->selectedText(), Huge);
    EXPECT_EQ(EditColor(Edit), ColorToQColor(clBtnFace));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    EXPECT_EQ(Data.State(), dsBrowse);
  }
}

// An error of a search the timer started goes to the application's exception handler.
TEST_F(SrchEdit, TimerSearchErrorGoesToTheApplicationHandler) {
  const QString Before = Current();
  Data.BeforeScroll = [](TDataSet *) { throw EDatabaseError(u"the record may not be left"_qs); };
  Type(Edit, u"b"_qs);
  Settle();
  EXPECT_EQ(Errors, QStringList{u"the record may not be left"_qs});
  EXPECT_EQ(Current(), Before);
}

// PgDn, PgUp, Up and Down go to the grid and leave the edit alone.
TEST_F(SrchEdit, NavigationKeysGoToTheGrid) {
  Edit->setText(u"ab"_qs);
  Settle();
  const QString Shown = Edit->text();
  for (int Key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Up, Qt::Key_Down})
    GuiTest::PressKey(Edit, Key);
  EXPECT_EQ(Grid->Keys, (std::vector<int>{Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Up, Qt::Key_Down}));
  EXPECT_EQ(Edit->text(), Shown);
}

// The final check searches again only when the record's text differs from the edit's
// (letter case counts only when CaseSensitive); EditWordReset shows a text without a
// search, ShowText with one.
TEST_F(SrchEdit, FinalCheckEditWordResetAndShowText) {
  GoTo(u"ABC"_qs);
  Search.EditWordReset(u"abc"_qs);
  EXPECT_FALSE(Search.Timer()->isActive());
  EXPECT_EQ(Edit->cursorPosition(), 3);
  Search.FinalCheck();
  EXPECT_EQ(Scrolls, 0);

  Search.SetCaseSensitive(true);
  Search.FinalCheck();
  EXPECT_GT(Scrolls, 0);
  EXPECT_EQ(Current(), u"ABC"); // no record starts with "abc" exactly: back where it was
  EXPECT_EQ(Beeps, 1);
  Search.SetCaseSensitive(false);

  Search.EditWordReset(u"Bol"_qs);
  EXPECT_EQ(EditColor(Edit), ColorToQColor(clWindow));
  Scrolls = 0;
  Search.SetSrchFieldName(u"NAME;N"_qs);
  Search.FinalCheck();
  EXPECT_EQ(Current(), u"Bolek");

  Search.ShowText(u"żó"_qs);
  EXPECT_EQ(Edit->cursorPosition(), 2);
  EXPECT_TRUE(Search.Timer()->isActive());
  Settle();
  EXPECT_EQ(Current(), u"żółw");

  Search.SetDataSource(nullptr);
  Search.Locate();
  Search.FinalCheck();
}

// LocateNearest finds the first record in sort order whose text starts with the prefix,
// checked against the names sorted apart with the same comparison: on the client data
// set's nearest key (index on the field, case-insensitive or not), on another index (the
// sorted search then), and on a data set without keys.
TEST_F(SrchEdit, LocateNearestAgreesWithASortedList) {
  std::vector<QString> Sorted = Names;
  std::stable_sort(Sorted.begin(), Sorted.end(), [](const QString &A, const QString &B) { return WideCompareText(A, B) < 0; });
  // N follows the name order, so an index on N sorts the names too.
  TClientDataSet ByN;
  ByN.FieldDefs().Add(u"NAME"_qs, ftString, 30);
  ByN.FieldDefs().Add(u"N"_qs, ftInteger);
  ByN.CreateDataSet();
  TTestDataSet Plain;
  Plain.FieldDefs().Add(u"NAME"_qs, ftString, 30);
  Plain.Open();
  for (size_t I = 0; I < Sorted.size(); ++I) {
    ByN.AppendRecord({Variant(Sorted[I]), Variant(int(Sorted.size() - I))});
    Plain.AppendRecord({Variant(Sorted[I])});
  }
  ByN.AddIndex(u"DESC_N"_qs, u"N"_qs, ixDescending);
  ByN.SetIndexName(u"DESC_N"_qs);

  std::vector<QString> Prefixes{u""_qs, u"zz"_qs, u"ł"_qs, u"Ł"_qs, u"o"_qs, u"ó"_qs, u"1"_qs, u"AB"_qs, u"ąk"_qs};
  std::mt19937 Rng(37);
  for (int I = 0; I < 40; ++I) {
    const QString &Name = Names[Rng() % Names.size()];
    QString P = Name.left(1 + int(Rng() % uint32_t(Name.size())));
    Prefixes.push_back(Rng() % 2 ? P.toUpper() : P.toLower());
  }
  TDataSet *Sets[] = {&Data, &ByN, &Plain};
  for (TDataSet *D : Sets) {
    for (const QString &Prefix : Prefixes) {
      SCOPED_TRACE(D->metaObject()->className() + (" " + Prefix.toStdString()));
      const auto Expected = std::find_if(Sorted.begin(), Sorted.end(),
                                         [&](const QString &S) { return S.toUpper().startsWith(Prefix.toUpper()); });
      QString Found;
      D->First();
      LocateNearest(D, Prefix, u"NAME"_qs, Found, false);
      if (Expected == Sorted.end()) {
        EXPECT_FALSE(Found.toUpper().startsWith(Prefix.toUpper()));
        continue;
      }
      EXPECT_EQ(Found, *Expected);
      EXPECT_EQ(D->FieldByName(u"NAME"_qs)->AsString(), *Expected);
    }
  }
  QString Found = u"x"_qs;
  LocateNearest(nullptr, u"a"_qs, u"NAME"_qs, Found, false);
  EXPECT_TRUE(Found.isEmpty());
}

// Rows that do not stand in the field's order (no sort at all, or a sort on another
// field) are walked: the first row front to back whose text starts with the prefix,
// checked against the names in their row order. A halving search lands elsewhere.
TEST_F(SrchEdit, LocateNearestWalksRowsNotInTheFieldsOrder) {
  TTestDataSet Plain;
  Plain.FieldDefs().Add(u"NAME"_qs, ftString, 30);
  Plain.Open();
  for (const QString &Name : Names)
    Plain.AppendRecord({Variant(Name)});
  // Sorted on N: the names in their row order again.
  Data.SetIndexFieldNames(u"N"_qs);
  std::vector<QString> Prefixes{u"zz"_qs, u"1"_qs, u"ó"_qs, u"Ł"_qs};
  for (const QString &Name : Names)
    for (int Length : {1, 2})
      Prefixes.push_back(Length == 1 ? Name.left(1).toLower() : Name.left(2).toUpper());
  TDataSet *Sets[] = {&Plain, &Data};
  for (TDataSet *D : Sets) {
    for (const QString &Prefix : Prefixes) {
      SCOPED_TRACE(D->metaObject()->className() + (" " + Prefix.toStdString()));
      const auto Expected = std::find_if(Names.begin(), Names.end(),
                                         [&](const QString &S) { return S.toUpper().startsWith(Prefix.toUpper()); });
      D->Last();
      const QString Start = D->FieldByName(u"NAME"_qs)->AsString();
      QString Found;
      LocateNearest(D, Prefix, u"NAME"_qs, Found, false);
      const QString At = D->FieldByName(u"NAME"_qs)->AsString();
      if (Expected == Names.end()) {
        EXPECT_FALSE(Found.toUpper().startsWith(Prefix.toUpper()));
        EXPECT_EQ(At, Start);
        continue;
      }
      EXPECT_EQ(Found, *Expected);
      EXPECT_EQ(At, *Expected);
    }
  }
}

// A date-time field is searched by its text without the nearest key.
TEST_F(SrchEdit, DateTimeFieldSearchesItsText) {
  Data.SetIndexFieldNames(u"AT"_qs);
  Data.Last();
  const QString Wanted = Data.FieldByName(u"AT"_qs)->AsString().left(7);
  Data.First();
  QString First;
  for (; !Data.Eof(); Data.Next())
    if (Data.FieldByName(u"AT"_qs)->AsString().startsWith(Wanted)) {
      First = Current();
      break;
    }
  Data.First();
  IncrementalLocate(&Data, Edit, u"AT"_qs, true, false);
  Edit->setText(Wanted);
  IncrementalLocate(&Data, Edit, u"AT"_qs, true, false);
  EXPECT_EQ(Current(), First);
  EXPECT_TRUE(Edit->text().startsWith(Wanted));
  IncrementalLocate(&Data, Edit, u"NO_SUCH"_qs, true, false);
  IncrementalLocate(nullptr, Edit, u"AT"_qs, true, false);
}
