// The search box without a server: its defaults and the grid search's, the similar
// query's template check, the incremental mode over a client data set with real keys,
// and the choice: where it positions the list and the target, and when its event comes.

#include "ControlsTestSupport.h"

#include "ErrorOf.h"
#include "framework/controls/JmSearch.h"
#include "framework/data/JDBClient.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DB.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBLookupList.h"

#include <QElapsedTimer>
#include <QToolButton>

namespace {

// Each row reads one setting from a plain box and from the grid search's box. The two differ in
// just four rows: minimum length, list column width, drop-down width and hide on exit.
TEST(JmSearchDefaults, BoxAndGridSearch) {
  GuiTest::App();
  QWidget Grid;
  Grid.resize(640, 400);
  auto *Plain = new TJcxLookupComboBox(&Grid);
  // The 3 and the 200 come back in the table as the minimum length and the list column width,
  // where the plain box has 2 and 140. The expected drop-down width of 640 equals the width given
  // to Grid above.
  TJcxLookupComboBox *ForGrid = CreateSearchBox(&Grid, &Grid, true, 3, 200, true);
  struct TCase {
    const char *Name;
    int Plain, ForGrid;
    // Every setting is read as an int, booleans cast to 0 or 1, so that one table and one
    // comparison serve them all.
    std::function<int(TJcxLookupComboBox *)> Read;
  };
  // The button rows ask isHidden and not isVisible: Grid is never shown, so isVisible would be
  // false for its children whatever their own state.
  const TCase Cases[] = {
      {"left", 48, 48, [](auto *B) { return B->x(); }},
      {"top", 344, 344, [](auto *B) { return B->y(); }},
      {"width", 305, 305, [](auto *B) { return B->width(); }},
      {"tab order", 3, 3, [](auto *B) { return B->TabOrder(); }},
      {"drop-down rows", 20, 20, [](auto *B) { return B->DropDownRows(); }},
      {"minimum length", 2, 3, [](auto *B) { return B->Params()->MinLength; }},
      {"list column width", 140, 200, [](auto *B) { return B->ListColumnWidth(); }},
      {"drop-down width", 0, 640, [](auto *B) { return B->DropDownWidth(); }},
      {"hide on exit", 0, 1, [](auto *B) { return int(B->HideOnExit); }},
      {"clear on no match", 1, 1, [](auto *B) { return int(B->ClearOnNoMatch); }},
      {"clear after choice", 1, 1, [](auto *B) { return int(B->ClearAfterChoice); }},
      {"focus after choice", 1, 1, [](auto *B) { return int(B->FocusAfterChoice); }},
      {"mode", 0, 0, [](auto *B) { return int(B->Params()->Mode()); }},
      {"delayed search", 1, 1, [](auto *B) { return int(B->Params()->DelayedSearch); }},
      {"timer interval", 300, 300, [](auto *B) { return B->Params()->Timer().interval(); }},
      {"timer running", 0, 0, [](auto *B) { return int(B->Params()->Timer().isActive()); }},
      {"list by sort field", 0, 0, [](auto *B) { return int(B->Params()->ListBySortField); }},
      {"incremental filtering", 0, 0, [](auto *B) { return int(B->IncrementalFiltering()); }},
      {"drop-down button shown", 0, 0, [](auto *B) { return int(!B->Button(0)->isHidden()); }},
      {"ellipsis button shown", 0, 0, [](auto *B) { return int(!B->Button(1)->isHidden()); }},
      {"buttons", 2, 2, [](auto *B) { return B->ButtonCount(); }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Read(Plain), C.Plain);
    EXPECT_EQ(C.Read(ForGrid), C.ForGrid);
  }
  EXPECT_EQ(ForGrid->parentWidget(), &Grid);
  // The own query is there from the start, and the list style lets any text stand.
  EXPECT_NE(Plain->Params()->OwnQuery(), nullptr);
  EXPECT_EQ(Plain->DropDownListStyle(), TDropDownListStyle::lsEditList);
}

// Owned by another object than its parent, the box goes with its owner.
TEST(JmSearchDefaults, OwnerFreesTheBox) {
  GuiTest::App();
  QWidget Parent;
  // A QPointer turns null when its object is destroyed, so the check at the end never touches
  // freed memory.
  QPointer<TJcxLookupComboBox> Box;
  {
    // Owner ends with this block while Parent lives on, so a box gone afterwards cannot have gone
    // as a child of Parent.
    QObject Owner;
    Box = CreateSearchBox(&Owner, &Parent, true, 3, 200, true);
  }
  // No event loop runs here, so a deletion that was only posted with deleteLater has to be
  // delivered by hand before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Box.isNull());
}

// A case with SQL must show no fault and fill to exactly that statement; a case without it must
// throw, with both the template and the reason in the message. Positions count from one: in "...
// WHERE a = %s" 26 characters stand before the percent sign, so the message says 27.
TEST(SimilarTemplate, CheckedAndFilled) {
  struct TCase {
    const char *Template;
    const char16_t *Text;
    const char16_t *SQL; // nullptr: refused
    const char *Named;   // what the refusal names
  };
  // In the second case the first literal only has its quote doubled, while in the LIKE pattern the
  // text's %, _ and ! become !%, !_ and !!. The template's own \%% turns into !%, its bare _ stays
  // a wildcard and its ! is doubled. A text with a backslash or a line break turns the whole
  // literal into hexadecimal: x'a\b gives 78 27 61 5C 62. A template with its own ESCAPE is
  // refused only when its pattern takes the text; '%%s%%' holds no placeholder and passes.
  const TCase Cases[] = {
      {"SELECT id, name FROM t WHERE name LIKE '%s%%' ORDER BY name", u"abc",
       u"SELECT id, name FROM t WHERE name LIKE 'abc%' ESCAPE '!' ORDER BY name", nullptr},
      // In a LIKE pattern the text matches itself; the template's own escapes keep their meaning.
      {"SELECT 1 FROM t WHERE a = '%s' OR b like /**/ '%%%s\\%%_!%%'", u"O'Hara 50%_!",
       u"SELECT 1 FROM t WHERE a = 'O''Hara 50%_!' OR b like /**/ '%O''Hara 50!%!_!!!%_!!%' ESCAPE '!'", nullptr},
      {"SELECT 1 FROM t WHERE a = 'x''%s'", u"a\\b", u"SELECT 1 FROM t WHERE a = _utf8mb4 X'7827615C62'", nullptr},
      {"SELECT 1 FROM t WHERE a LIKE 'x''%s'", u"a\\b",
       u"SELECT 1 FROM t WHERE a LIKE _utf8mb4 X'7827615C62' ESCAPE '!'", nullptr},
      {"SELECT 1 FROM t WHERE a = '%s' AND b = 100 %% 7", u"\n",
       u"SELECT 1 FROM t WHERE a = _utf8mb4 X'0A' AND b = 100 % 7", nullptr},
      {"SELECT 1 FROM t", u"abc", u"SELECT 1 FROM t", nullptr},
      {"SELECT 1 FROM t WHERE a = %s", u"abc", nullptr, "outside a quoted text at position 27"},
      {"SELECT 1 FROM t WHERE a = \"%s\"", u"abc", nullptr, "outside a quoted text"},
      {"SELECT 1 FROM `%s`", u"abc", nullptr, "outside a quoted text"},
      {"SELECT 1 FROM t WHERE a = '%d'", u"abc", nullptr, "holds \"%d\" at position 28"},
      {"SELECT 1 FROM t WHERE a = 5%", u"abc", nullptr, "holds \"%\""},
      {"SELECT 1 FROM t /* '%s' */", u"abc", nullptr, "outside a quoted text"},
      {"SELECT 1 FROM t -- '%s'\n", u"abc", nullptr, "outside a quoted text"},
      {"SELECT 1 FROM t # '%s'\n", u"abc", nullptr, "outside a quoted text"},
      {"SELECT 1 FROM t WHERE a = '\\%s'", u"abc", nullptr, "right after a backslash"},
      {"SELECT 1 FROM t WHERE a = '%s' AND b = %s", u"abc", nullptr, "at position 40"},
      {"SELECT 1 FROM t WHERE a LIKE '%s%%' ESCAPE '|'", u"abc", nullptr, "pattern at position 30 an ESCAPE"},
      {"SELECT 1 FROM t WHERE a LIKE '%%s%%' ESCAPE '|'", u"abc", u"SELECT 1 FROM t WHERE a LIKE '%s%' ESCAPE '|'",
       nullptr},
      {"SELECT 1 FROM t WHERE a = 'x\\'%s", u"abc", nullptr, "in a quoted text not closed at position 27"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Template);
    const QString Template = QString::fromUtf8(C.Template);
    if (C.SQL) {
      // An empty fault means the template is accepted.
      EXPECT_EQ(SimilarTemplateFault(Template), QString());
      EXPECT_EQ(FormatSimilarSQL(Template, QString::fromUtf16(C.Text)), QString::fromUtf16(C.SQL));
    } else {
      const QString Error = ErrorOf([&] { FormatSimilarSQL(Template, QString::fromUtf16(C.Text)); });
      EXPECT_TRUE(Error.contains(Template)) << Error.toStdString();
      EXPECT_TRUE(Error.contains(QString::fromUtf8(C.Named))) << Error.toStdString();
    }
  }
}

// People sorted by name, the box listing them incrementally; the target is a second
// data set of the same people in another order.
class IncrementalSearch : public ControlsFixture {
protected:
  void SetUp() override {
    People = MakePeople();
    // The list takes its first field from this order: with ListBySortField on, the fields read
    // NAME;CITY although only CITY is passed as a list field below. Target gets no index and keeps
    // the order of appending.
    People->SetIndexFieldNames(QStringLiteral("NAME"));
    Target = MakePeople();
    Window.resize(500, 400);
    Box = new TJcxLookupComboBox(&Window);
    Box->SetMode(TSearchMode::Incremental);
    Box->Params()->ListBySortField = true;
    Box->Params()->SetIncrementalParams(QStringLiteral("ID"), QStringLiteral("ID"), People, QStringLiteral("CITY"));
    Box->Params()->SetTarget(QStringLiteral("ID"), Target);
    // Each event is kept as found, data set is People, and text: "1 1 Czapla" is a hit, "0 1 xy" a
    // miss.
    Box->OnChoice = [this](TObject *, bool Found, TDataSet *DS, const QString &Text) {
      Choices << QStringLiteral("%1 %2 %3").arg(int(Found)).arg(DS == People).arg(Text);
    };
    // The widget that a finished choice hands the focus to.
    Focus = new QLineEdit(&Window);
    Box->FocusControl = Focus;
    ShowActive(Window);
    Box->ShowBox(QString(), &Window, 0, 10, 10, 300, alNone);
  }
  TClientDataSet *MakePeople() {
    auto *DS = new TClientDataSet(&Owner);
    DS->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    DS->FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
    DS->FieldDefs().Add(QStringLiteral("CITY"), ftString, 30);
    DS->CreateDataSet();
    // IDs follow the row order: Żuraw 1, Bąk 2, Czapla 3, Bażant 4. Bąk is there beside Bażant so
    // that typing "ba" shows that ą does not match a.
    const char16_t *Rows[][2] = {{u"Żuraw", u"Gdańsk"}, {u"Bąk", u"Łódź"}, {u"Czapla", u"Kraków"}, {u"Bażant", u"Opole"}};
    for (int I = 0; I < 4; ++I)
      DS->AppendRecord({Variant(I + 1), Variant(QString::fromUtf16(Rows[I][0])), Variant(QString::fromUtf16(Rows[I][1]))});
    // Appending leaves the last record current, which is Bażant, the very one a test chooses.
    // Without going back to the first, Target would stand on ID 4 already and its check would
    // prove nothing.
    DS->First();
    return DS;
  }
  // One key event for each character, so the box completes the text between keys as it does for a
  // user.
  void Type(const QString &Text) {
    for (QChar C : Text)
      GuiTest::PressKey(Box->InnerEdit(), 0, Qt::NoModifier, QString(C));
  }
  void Enter() { GuiTest::PressKey(Box->InnerEdit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }

  // Declared before Window and so destroyed after it: the box, a child of Window, is gone before
  // the owner of its data sets.
  TComponent Owner;
  QWidget Window;
  TClientDataSet *People = nullptr;
  TClientDataSet *Target = nullptr;
  TJcxLookupComboBox *Box = nullptr;
  QLineEdit *Focus = nullptr;
  QStringList Choices;
};

TEST_F(IncrementalSearch, ListSettingsFollowTheMode) {
  EXPECT_EQ(Box->ListFieldNames(), QStringLiteral("NAME;CITY"));
  EXPECT_EQ(Box->KeyFieldNames(), QStringLiteral("ID"));
  EXPECT_EQ(Box->DropDownRows(), 4);
  EXPECT_TRUE(Box->ListColumns().front().Fixed);
  EXPECT_FALSE(Box->GridMode());
  EXPECT_FALSE(Box->SyncMode());
  // Without a key field the list keeps the data set in step.
  Box->Params()->SetIncrementalParams(QString(), QStringLiteral("NAME"), People, QString());
  EXPECT_TRUE(Box->SyncMode());
  // One column: the drop-down one pixel wider than it.
  EXPECT_EQ(Box->DropDownWidth(), Box->List()->ColumnWidth(0) + 1);
  // Similar mode: the first column as wide as the setting, twenty rows, filtering off.
  Box->SetIncrementalFiltering(true);
  Box->Params()->SimilarListFields = QStringLiteral("NAME;CITY");
  Box->Params()->SimilarKeyField = QStringLiteral("ID");
  Box->SetMode(TSearchMode::Similar);
  EXPECT_EQ(Box->DropDownRows(), 20);
  EXPECT_EQ(Box->ListColumns().front().Width, 140);
  EXPECT_EQ(Box->ListColumns().front().MinWidth, 140);
  // The qualified call reads the base control's own state: the filtering switched on above must
  // not be in force there in similar mode.
  EXPECT_FALSE(Box->TLookupComboBox::IncrementalFiltering());
}

TEST_F(IncrementalSearch, TypedChoicePositionsListAndTarget) {
  Type(QStringLiteral("ba"));
  // The completion adds the rest of the name in lower case and leaves the typed letters as they
  // were; the stored name is "Bażant".
  EXPECT_EQ(Box->Text(), QStringLiteral("bażant"));
  // The completed tail is selected, so the next typed key replaces it instead of landing after it.
  EXPECT_EQ(Box->InnerEdit()->selectedText(), QStringLiteral("żant"));
  Enter();
  EXPECT_TRUE(Box->ChoiceFound());
  EXPECT_EQ(VarToStr(Box->ChosenValue()), QStringLiteral("4"));
  EXPECT_EQ(People->FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
  // Target has its own order and its own cursor; the choice finds the record there by ID.
  EXPECT_EQ(Target->FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
  // Found with clear-on-no-match: no event; the focus goes on; the box is emptied.
  EXPECT_TRUE(Choices.isEmpty());
  EXPECT_TRUE(Focus->hasFocus());
  EXPECT_TRUE(VarIsNull(Box->EditValue()));
  EXPECT_EQ(Box->Text(), QString());
  EXPECT_TRUE(Box->isVisible()) << "hide-on-exit is off";
}

// The event comes for every miss, and for a hit only when ClearOnNoMatch is off. A miss with
// clearing reports an empty text, one without it reports what was typed.
TEST_F(IncrementalSearch, ChoiceEventRule) {
  struct TCase {
    const char *Name;
    const char16_t *Keys;
    bool ClearOnNoMatch;
    const char16_t *Choice; // nullptr: no event
    const char16_t *Text;   // the edit afterwards, with clear-after-choice off
  };
  const TCase Cases[] = {
      {"found, clearing", u"cz", true, nullptr, u"Czapla"},
      {"found, keeping", u"cz", false, u"1 1 Czapla", u"Czapla"},
      {"missed, clearing", u"xy", true, u"0 1 ", u""},
      {"missed, keeping", u"xy", false, u"0 1 xy", u"xy"},
  };
  // With clearing after the choice on, the edit would be empty in every case and its text could
  // not be compared.
  Box->ClearAfterChoice = false;
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Choices.clear();
    Box->SetText(QString());
    Box->ClearOnNoMatch = C.ClearOnNoMatch;
    // The choice of the case before may have passed the focus on to Focus.
    Box->InnerEdit()->setFocus();
    Type(QString::fromUtf16(C.Keys));
    Enter();
    // A missed text leaves the value Null, which changes nothing: Escape closes the choice.
    if (VarIsNull(Box->EditValue()) && Choices.isEmpty()) {
      // Reached only when Enter brought neither a value nor an event, so a case that has reported
      // its choice is not made to report it twice.
      Box->DropDown();
      GuiTest::PressKey(Box->InnerEdit(), Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
    }
    EXPECT_EQ(Choices, C.Choice ? QStringList{QString::fromUtf16(C.Choice)} : QStringList());
    EXPECT_EQ(Box->Text(), QString::fromUtf16(C.Text));
    // The first two cases choose the same record; without Null between them the second would
    // choose the value already held.
    Box->SetEditValue(Variant::Null());
  }
}

TEST_F(IncrementalSearch, ShowBoxAndHideOnExit) {
  Box->HideOnExit = true;
  Box->ShowBox(QStringLiteral("cz"), &Window, 0, 0, 0, 0, alTop);
  // The zeros passed for place and width do not count with alTop: the box leaves one pixel free on
  // each side of the 500 wide window, hence 498, and the drop-down is two narrower still.
  EXPECT_EQ(Box->geometry(), QRect(1, 0, 498, Box->height()));
  EXPECT_EQ(Box->DropDownWidth(), 496);
  EXPECT_EQ(Box->Text(), QStringLiteral("czapla")) << "the first character is typed, then completed";
  Focus->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(Box->isVisible());
  // A hosting panel takes the box at its top.
  QWidget Panel(&Window);
  Panel.resize(300, 100);
  // Hidden first, so that a visible panel afterwards is ShowBox's doing.
  Panel.hide();
  Box->TopPanel = &Panel;
  Box->ShowBox(QString(), &Window, 0, 0, 0, 0, alNone);
  EXPECT_TRUE(Panel.isVisible());
  // Panel is now the box's parent and, as a local, deletes it when the test ends; Box must not be
  // used after that.
  EXPECT_EQ(Box->parentWidget(), &Panel);
  // The panel shrinks from 100 to the height of the box.
  EXPECT_EQ(Panel.height(), Box->height());
}

// The similar mode without a server: a custom query filling an external data set, the
// SQL event, and a query that fails.
class SimilarSearchPaths : public ControlsFixture {
protected:
  void SetUp() override {
    Rows = new TClientDataSet(&Owner);
    Rows->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    Rows->FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
    Rows->CreateDataSet();
    Box = new TJcxLookupComboBox(&Window);
    P = Box->Params();
    P->SimilarKeyField = QStringLiteral("ID");
    P->SimilarListFields = QStringLiteral("NAME");
    P->SetExternalQuery(Rows);
    // Shortened from the default 300 ms, so the test that waits for the pause to end does not wait
    // long.
    P->Timer().setInterval(20);
    Box->Rebind();
    ShowActive(Window);
  }
  TComponent Owner;
  QWidget Window;
  TClientDataSet *Rows = nullptr;
  TJcxLookupComboBox *Box = nullptr;
  TSearchSimilarPersist *P = nullptr;
};

// The custom query runs for three texts with a changing number of rows, then the ways a search
// ends early are checked: no event, an empty SQL, a text too short.
TEST_F(SimilarSearchPaths, CustomQueryAndSqlEvent) {
  QStringList Calls;
  int Count = 0;
  P->CustomQuery = true;
  P->OnCustomQuery = [&](TObject *, TDataSet *DS, const QString &Text) {
    Calls << Text;
    EXPECT_EQ(DS, Rows);
    // The rows of the search before must go first, or the row counts checked below would add up.
    Rows->EmptyDataSet();
    for (int I = 1; I <= Count; ++I)
      Rows->AppendRecord({Variant(I), Variant(Text + QString::number(I).rightJustified(2, u'0'))});
  };
  struct TCase {
    const char *Text;
    int Rows, Shown;
  };
  // The list shows as many rows as were found up to twenty: 7 stay 7, 50 are cut to 20 while
  // ListRowCount still says 50.
  const TCase Cases[] = {{"ab", 7, 7}, {"abc", 50, 20}, {"abcd", 1, 1}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    Count = C.Rows;
    // With the delay on, setting the text only starts the timer; no query has run yet.
    Box->SetSearchText(QString::fromLatin1(C.Text));
    EXPECT_TRUE(P->Timer().isActive());
    // Runs the waiting search at once and stops the timer, so the same text is not searched a
    // second time when the pause would have ended.
    EXPECT_TRUE(P->RunSearchNow());
    EXPECT_FALSE(P->Timer().isActive());
    EXPECT_EQ(Box->DropDownRows(), C.Shown);
    EXPECT_EQ(Box->ListRowCount(), C.Rows);
    EXPECT_TRUE(Box->DroppedDown());
    // The first row found, the text with "01" behind it, completes the edit.
    EXPECT_EQ(Box->Text(), QString::fromLatin1(C.Text) + u"01"_qs);
  }
  // Exactly one query for each text.
  EXPECT_EQ(Calls, QStringList({u"ab"_qs, u"abc"_qs, u"abcd"_qs}));
  // Without the event nothing ran.
  P->OnCustomQuery = nullptr;
  EXPECT_FALSE(P->Search());
  // The SQL event: an empty text ends the search before any query.
  P->CustomQuery = false;
  int Asked = 0;
  P->OnGetSQL = [&](TObject *, QString &SQL) {
    ++Asked;
    SQL.clear();
  };
  EXPECT_FALSE(P->Search());
  EXPECT_EQ(Asked, 1);
  // Below the minimum length nothing is asked.
  Box->SetSearchText(u"a"_qs);
  EXPECT_FALSE(P->Timer().isActive());
  EXPECT_FALSE(P->Search());
  EXPECT_EQ(Asked, 1);
}

// A query's error must leave the box usable: the list source enabled again, no update left open
// and no after-search event. It is checked for a search run directly, for one run by the timer and
// for the box's own query.
TEST_F(SimilarSearchPaths, AFailingQueryGivesTheListBack) {
  P->CustomQuery = true;
  // Without the delay the search runs inside SetSearchText, so its error reaches the caller.
  P->DelayedSearch = false;
  P->OnCustomQuery = [](TObject *, TDataSet *, const QString &Text) {
    throw EDatabaseError(u"Lost connection while searching "_qs + Text);
  };
  bool AfterSearch = false;
  Box->OnAfterSearch = [&](TObject *) { AfterSearch = true; };
  EXPECT_EQ(ErrorOf([&] { Box->SetSearchText(u"abc"_qs); }), u"Lost connection while searching abc"_qs);
  EXPECT_TRUE(P->ListSource()->Enabled());
  EXPECT_FALSE(Box->Updating());
  EXPECT_FALSE(AfterSearch);
  // The same error through the pause is shown, not raised into the event loop.
  QStringList Shown;
  const TExceptionHandler Old =
      SetApplicationExceptionHandler([&](const std::exception &E) { Shown << QString::fromUtf8(E.what()); });
  P->DelayedSearch = true;
  Box->SetSearchText(u"abcd"_qs);
  QElapsedTimer T;
  T.start();
  // Ends as soon as the error is shown; the two seconds are only a limit, so that a search that
  // never runs fails the test instead of hanging it.
  while (Shown.isEmpty() && T.elapsed() < 2000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  // The handler writes to the local Shown, so it has to be taken out before the test returns.
  SetApplicationExceptionHandler(Old);
  EXPECT_EQ(Shown, QStringList{u"Lost connection while searching abcd"_qs});
  EXPECT_TRUE(P->ListSource()->Enabled());
  // Without a connection the own query does not open: the data layer reports it its
  // own way, and the list stays empty.
  P->CustomQuery = false;
  // Without an external data set the search goes back to the box's own query, which needs the
  // template set next.
  P->SetExternalQuery(nullptr);
  P->SQLTemplate = u"SELECT ID, NAME FROM t WHERE NAME LIKE '%s%%'"_qs;
  P->RunSearchNow();
  EXPECT_FALSE(P->OwnQuery()->Active());
  EXPECT_EQ(Box->ListRowCount(), 0);
  EXPECT_TRUE(P->ListSource()->Enabled());
}

} // namespace
