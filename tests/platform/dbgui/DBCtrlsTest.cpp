// The data-aware editors with real keys offscreen: each reads its field when the
// record moves, writes it when the user leaves or presses Enter, refuses what the
// field refuses with an error naming the field, writes Null for an empty editor,
// and Escape puts the field's value back.

#include "platform/gui/GuiTestSupport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBCtrls.h"
#include "platform/rtl/FormatSettings.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDate>
#include <QPlainTextEdit>
#include <cmath>
#include <functional>

namespace {

// Days from the platform's day zero, computed apart from the platform's own calendar.
double Day(int Y, int M, int D) { return double(QDate(1899, 12, 30).daysTo(QDate(Y, M, D))); }

// Shared ground for the editor tests: one data set with a field of each kind, a window holding the
// editor under test, and a second widget to move the focus to. Tests drive the editor by keys and
// compare three things: the shown text, the field's value and the data set's state.
class DBEditors : public GuiTest::Fixture {
protected:
  // The expected texts depend on these settings: 2.25 is shown as "2,25" and dates read
  // year-month-day.
  DBEditors() : Settings(TFormatSettings::Polish()) {}

  void SetUp() override {
    Data = new TClientDataSet(&Owner);
    Data->FieldDefs().Add(QStringLiteral("S"), ftString, 8);
    Data->FieldDefs().Add(QStringLiteral("I"), ftInteger);
    Data->FieldDefs().Add(QStringLiteral("F"), ftFloat);
    Data->FieldDefs().Add(QStringLiteral("D"), ftDate);
    Data->FieldDefs().Add(QStringLiteral("DT"), ftDateTime);
    Data->FieldDefs().Add(QStringLiteral("T"), ftTime);
    Data->FieldDefs().Add(QStringLiteral("B"), ftBoolean);
    Data->FieldDefs().Add(QStringLiteral("M"), ftMemo);
    Data->FieldDefs().Add(QStringLiteral("BL"), ftBlob);
    Data->FieldDefs().Add(QStringLiteral("WM"), ftWideMemo);
    Data->CreateDataSet();
    // Check searches an error text for the field's display name. A bare "S" or "I" would turn up
    // in almost any message, so each label is longer.
    for (const char *Name : {"S", "I", "F", "D", "DT", "T", "B", "M", "BL", "WM"})
      Data->FieldByName(QLatin1String(Name))->SetDisplayLabel(QStringLiteral("Pole ") + QLatin1String(Name));
    Fill();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(Data);
    Window.resize(400, 200);
    // Exists to take the focus. It sits at y = 120, below the editors, which Make places from y =
    // 10 to 70.
    Other = new QLineEdit(&Window);
    Other->setGeometry(10, 120, 100, 24);
    // An error raised while the focus moves is collected here, so a test can count the errors and
    // read their texts after the event.
    OldHandler = SetApplicationExceptionHandler([this](const std::exception &E) { Errors << QString::fromUtf8(E.what()); });
  }
  // The installed handler captures this fixture, so it must be gone before the fixture is
  // destroyed.
  void TearDown() override { SetApplicationExceptionHandler(OldHandler); }

public:
  // The first record with a value in every field, the second with none.
  void Fill() {
    // Clearing first lets Check call this before each table row and start from the same two
    // records, whatever the previous row wrote.
    Data->EmptyDataSet();
    Data->Append();
    Data->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("ala"));
    Data->FieldByName(QStringLiteral("I"))->SetAsInteger(7);
    Data->FieldByName(QStringLiteral("F"))->SetAsFloat(2.25);
    Data->FieldByName(QStringLiteral("D"))->SetAsDateTime(Day(2024, 2, 29));
    // Three quarters of a day is 18:00, so the editor should show "2024-02-29 18:00:00"; the 0.25
    // below is 06:00:00.
    Data->FieldByName(QStringLiteral("DT"))->SetAsDateTime(Day(2024, 2, 29) + 0.75);
    Data->FieldByName(QStringLiteral("T"))->SetAsDateTime(0.25);
    Data->FieldByName(QStringLiteral("B"))->SetAsBoolean(true);
    // The field keeps CR LF between lines, while the editor's text has a bare line feed. The memo
    // tests depend on that difference.
    Data->FieldByName(QStringLiteral("M"))->SetAsString(QStringLiteral("jeden\r\ndwa"));
    Data->FieldByName(QStringLiteral("BL"))->SetAsString(QStringLiteral("żółw"));
    Data->FieldByName(QStringLiteral("WM"))->SetAsString(QStringLiteral("Ελλάδα\r\n日本"));
    Data->Post();
    Data->Append(); // the second record: every field Null
    Data->Post();
    Data->First();
  }
  // Makes an editor bound to one field; the window owns it unless the test deletes it. It is
  // public because the table's lambdas call it through a DBEditors reference, which protected
  // access would not allow from a derived test. The window is made active so that focus changes
  // reach the editor.
  template <class T> T *Make(const char *Field) {
    auto *E = new T(&Window);
    E->setGeometry(10, 10, 300, 60);
    E->SetDataSource(Source);
    E->SetDataField(QLatin1String(Field));
    Window.show();
    E->show();
    QApplication::setActiveWindow(&Window);
    return E;
  }
protected:
  // Sends each character as key text with key code 0, so letters such as "ż" need no key of their
  // own. It goes by UTF-16 units, so a character outside the basic plane would arrive as two
  // halves.
  static void Type(QWidget *W, const QString &Text) {
    for (QChar C : Text)
      GuiTest::PressKey(W, 0, Qt::NoModifier, QString(C));
  }
  // Selects all and types Text (nothing: the editor emptied).
  static void Replace(QWidget *W, const QString &Text) {
    // Clearing goes through keys rather than a setter, so the editor sees the change as the user's
    // own.
    W->setFocus(Qt::MouseFocusReason);
    GuiTest::PressKey(W, Qt::Key_A, Qt::ControlModifier);
    GuiTest::PressKey(W, Qt::Key_Backspace);
    Type(W, Text);
  }
  // Moving the focus away is what makes an editor write. Pending events are then run, so their
  // effects are in place before the test looks.
  void Leave() {
    Other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }
  // W must be a line edit or a plain text edit, as the second cast is not checked.
  static QString ShownText(QWidget *W) {
    if (auto *L = qobject_cast<QLineEdit *>(W))
      return L->text();
    return qobject_cast<QPlainTextEdit *>(W)->toPlainText();
  }
  TField *F(const char *Name) const { return Data->FieldByName(QLatin1String(Name)); }

  TFormatSettingsScope Settings;
  // Declared before Window, so destroyed after it: editors still in the window go before the data
  // set and source they are bound to.
  TComponent Owner;
  QWidget Window;
  QLineEdit *Other = nullptr;
  TClientDataSet *Data = nullptr;
  TDataSource *Source = nullptr;
  QStringList Errors;
  TExceptionHandler OldHandler;
};

// One row of the table run by Check. Make is a function because the editors differ in type and
// some need a further setting after binding.
struct TTextCase {
  const char *Editor;
  std::function<QWidget *(DBEditors &)> Make;
  const char *Field;
  QString FirstShown;  // the first record's value
  QString Typed;       // written on leaving
  Variant Written;     // what the field holds then
  QString Refused;     // a text the field refuses (none: empty)
};

class DBTextEditors : public DBEditors {
public:
  // Dates to the millisecond; blobs by their text.
  static bool Holds(TField *Fd, const Variant &V) {
    // The tolerance of 1e-8 day is about 0.86 ms, which absorbs rounding in fractions such as
    // 11045 / 86400 for 03:04:05.
    if (V.Type() == varDate)
      return !Fd->IsNull() && std::abs(Fd->AsDateTime() - V.AsDateTime()) < 1e-8;
    if (Fd->IsBlob())
      return !Fd->IsNull() && Fd->AsString() == V.AsString();
    return Fd->AsVariant() == V;
  }
  // Every text-like editor through one table.
  void Check(const TTextCase &C) {
    // Takes one editor through reading, writing, Escape, Null and refusal. The steps build on each
    // other: each leaves the field in the state the next one expects.
    SCOPED_TRACE(C.Editor);
    Fill();
    QWidget *E = C.Make(*this);
    TField *Fd = F(C.Field);
    EXPECT_EQ(ShownText(E), C.FirstShown) << "read on open";
    Data->Next();
    EXPECT_EQ(ShownText(E), QString()) << "Null shows empty";
    Data->First();
    EXPECT_EQ(ShownText(E), C.FirstShown) << "read on scroll";

    // Typing starts editing; leaving writes.
    Replace(E, C.Typed);
    EXPECT_EQ(Data->State(), dsEdit);
    // Typed differs from the first record's value, so this shows that the later match comes from
    // leaving and not from the keys.
    EXPECT_FALSE(Holds(Fd, C.Written)) << "written before leaving";
    Leave();
    EXPECT_TRUE(Holds(Fd, C.Written)) << VarToStr(Fd->AsVariant()).toStdString();
    Data->Post();
    EXPECT_TRUE(Holds(Fd, C.Written));

    // Escape puts the field's value back.
    const QString Shown = ShownText(E);
    // Escape comes before the focus moves, so this "1" must never reach the field. The Leave below
    // checks that the restored text does not change the value either.
    Replace(E, QStringLiteral("1"));
    GuiTest::PressKey(E, Qt::Key_Escape);
    EXPECT_EQ(ShownText(E), Shown);
    Leave();
    EXPECT_TRUE(Holds(Fd, C.Written));

    // Emptied: Null, written by Enter (the memo by leaving).
    Replace(E, QString());
    if (qobject_cast<QPlainTextEdit *>(E))
      Leave(); // Enter is a new line there
    else
      GuiTest::PressKey(E, Qt::Key_Return);
    EXPECT_TRUE(Fd->IsNull());
    // The field is now stored as Null, so a refused text that slipped through would show up below
    // as a value.
    Data->Post();

    // A refused value: the field's error naming the field, the text kept, the
    // field untouched, the focus back in the editor.
    if (!C.Refused.isEmpty()) {
      Errors.clear();
      Replace(E, C.Refused);
      Leave();
      // An assertion, because the next line indexes the list. If it fails, Check returns early and
      // the window still owns the editor.
      ASSERT_EQ(Errors.size(), 1);
      EXPECT_TRUE(Errors[0].contains(Fd->DisplayName())) << Errors[0].toStdString();
      EXPECT_EQ(ShownText(E), C.Refused);
      EXPECT_TRUE(Fd->IsNull());
      EXPECT_TRUE(DBFieldControlOf(E)->Link()->Refused());
      EXPECT_EQ(QApplication::focusWidget(), E);
      // Posting raises the same error; cancelling drops the text.
      EXPECT_THROW(Data->Post(), EDatabaseError);
      // The current record holds Null here, so once the refused text is dropped the editor must be
      // empty.
      Data->Cancel();
      EXPECT_EQ(ShownText(E), QString());
      EXPECT_FALSE(DBFieldControlOf(E)->Link()->Modified());
    }
    delete E;
    Data->Cancel();
  }
};

TEST_F(DBTextEditors, ReadWriteRefuseNullAndEscapeForEachEditor) {
  auto DateTime = [](DBEditors &T) {
    auto *E = T.Make<TDBDateEdit>("DT");
    E->SetShowTime(true);
    return E;
  };
  auto Time = [](DBEditors &T) {
    auto *E = T.Make<TDBDateEdit>("T");
    E->SetShowTime(true);
    return E;
  };
  // Some refused texts are well formed but do not fit: "4,5" in an integer field, 29 February in
  // 2023, which is no leap year, and the times 25:00 and 24:01. The wide memo accepts "中", which
  // the string, memo and blob fields refuse, so its row has no refused text and skips that step.
  const TTextCase Cases[] = {
      {"edit", [](DBEditors &T) { return T.Make<TDBEdit>("S"); }, "S", QStringLiteral("ala"), QStringLiteral("kot"),
       Variant(QStringLiteral("kot")), QStringLiteral("\u4e2d")},
      {"edit on a number", [](DBEditors &T) { return T.Make<TDBEdit>("I"); }, "I", QStringLiteral("7"),
       QStringLiteral("-12"), Variant(-12), QStringLiteral("x1")},
      {"calculator on a float", [](DBEditors &T) { return T.Make<TDBCalcEdit>("F"); }, "F", QStringLiteral("2,25"),
       QStringLiteral("1 000,5"), Variant(1000.5), QStringLiteral("1,2,3")},
      {"calculator on an integer", [](DBEditors &T) { return T.Make<TDBCalcEdit>("I"); }, "I", QStringLiteral("7"),
       QStringLiteral("42"), Variant(42), QStringLiteral("4,5")},
      {"date", [](DBEditors &T) { return T.Make<TDBDateEdit>("D"); }, "D", QStringLiteral("2024-02-29"),
       QStringLiteral("2026-12-13"), Variant::FromDate(Day(2026, 12, 13)), QStringLiteral("2023-02-29")},
      {"date and time", DateTime, "DT", QStringLiteral("2024-02-29 18:00:00"), QStringLiteral("2026-01-02 03:04:05"),
       Variant::FromDate(Day(2026, 1, 2) + (3 * 3600 + 4 * 60 + 5) / 86400.0), QStringLiteral("2026-01-02 25:00")},
      {"time", Time, "T", QStringLiteral("06:00:00"), QStringLiteral("23:59:30"),
       Variant::FromDate((23 * 3600 + 59 * 60 + 30) / 86400.0), QStringLiteral("24:01")},
      {"memo", [](DBEditors &T) { return T.Make<TDBMemo>("M"); }, "M", QStringLiteral("jeden\ndwa"),
       QStringLiteral("łąka"), Variant(QStringLiteral("łąka")), QStringLiteral("\u4e2d")},
      {"wide memo", [](DBEditors &T) { return T.Make<TDBMemo>("WM"); }, "WM", QStringLiteral("Ελλάδα\n日本"),
       QStringLiteral("Привет 中"), Variant(QStringLiteral("Привет 中")), QString()},
      {"blob edit", [](DBEditors &T) { return T.Make<TDBBlobEdit>("BL"); }, "BL", QStringLiteral("żółw"),
       QStringLiteral("źdźbło"), Variant(QStringLiteral("źdźbło")), QStringLiteral("\u4e2d")},
  };
  for (const TTextCase &C : Cases)
    Check(C);
}

TEST_F(DBEditors, MemoKeepsLinesEndingWithCrLf) {
  auto *E = Make<TDBMemo>("M");
  EXPECT_EQ(E->toPlainText(), QStringLiteral("jeden\ndwa"));
  E->setFocus(Qt::MouseFocusReason);
  // The new line and "trzy" must follow "dwa", so the cursor goes to the end before typing.
  E->moveCursor(QTextCursor::End);
  GuiTest::PressKey(E, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Type(E, QStringLiteral("trzy"));
  EXPECT_EQ(F("M")->AsString(), QStringLiteral("jeden\r\ndwa")) << "Enter writes nothing in a memo";
  Leave();
  EXPECT_EQ(F("M")->AsString(), QStringLiteral("jeden\r\ndwa\r\ntrzy"));
}

TEST_F(DBEditors, CheckBoxShowsNullGreyAndWritesOnLeaveOrEnter) {
  auto *Box = Make<TDBCheckBox>("B");
  Box->setText(QStringLiteral("Tak/Nie"));
  EXPECT_EQ(Box->checkState(), Qt::Checked);
  Data->Next();
  EXPECT_EQ(Box->checkState(), Qt::PartiallyChecked) << "Null";
  Box->setFocus(Qt::MouseFocusReason);
  // Six pixels from the left edge and halfway down, to hit the box itself rather than its caption.
  GuiTest::Click(Box, QPoint(6, Box->height() / 2));
  EXPECT_EQ(Box->checkState(), Qt::Checked) << "a click gives a value, never the grey state";
  EXPECT_TRUE(F("B")->IsNull()) << "written before leaving";
  Leave();
  EXPECT_EQ(F("B")->AsVariant(), Variant(true));
  Box->setFocus(Qt::MouseFocusReason);
  GuiTest::PressKey(Box, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  EXPECT_EQ(Box->checkState(), Qt::Unchecked);
  // Enter writes while the focus stays in the box, the second way to write besides leaving.
  GuiTest::PressKey(Box, Qt::Key_Return);
  EXPECT_EQ(F("B")->AsVariant(), Variant(false));
  Data->Post();
  Data->First();
  EXPECT_EQ(Box->checkState(), Qt::Checked);
  // Returning to the second record shows that a stored false appears unchecked, not grey like the
  // Null it replaced.
  Data->Next();
  EXPECT_EQ(Box->checkState(), Qt::Unchecked);

  // A field that cannot change keeps its value.
  F("B")->SetReadOnly(true);
  GuiTest::Click(Box, QPoint(6, Box->height() / 2));
  EXPECT_EQ(Box->checkState(), Qt::Unchecked);
  // The refused click must not even put the data set into editing.
  EXPECT_EQ(Data->State(), dsBrowse);
}

// Encodes in memory. PNG is lossless, so the tests can compare pixel colours exactly after a round
// trip.
QByteArray Png(const QImage &Image) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  Image.save(&Buffer, "PNG");
  return Bytes;
}

TEST_F(DBEditors, ImageShowsPastesAndClearsItsBlob) {
  // The red picture is 3 by 2 and the pasted blue one 5 by 4, so the size alone tells which one
  // the field holds.
  QImage Red(3, 2, QImage::Format_ARGB32);
  Red.fill(Qt::red);
  Data->Edit();
  static_cast<TBlobField *>(F("BL"))->SetAsBytes(Png(Red));
  Data->Post();
  auto *E = Make<TDBImage>("BL");
  ASSERT_FALSE(E->Picture().isNull());
  EXPECT_EQ(E->Picture().size(), QSize(3, 2));
  EXPECT_EQ(E->Picture().pixelColor(2, 1), QColor(Qt::red));
  Data->Next();
  EXPECT_TRUE(E->Picture().isNull()) << "Null";
  Data->First();
  EXPECT_FALSE(E->Picture().isNull());

  // Pasting waits for leaving; the field then holds the pasted picture.
  QImage Blue(5, 4, QImage::Format_ARGB32);
  Blue.fill(Qt::blue);
  QApplication::clipboard()->setImage(Blue);
  E->setFocus(Qt::MouseFocusReason);
  GuiTest::PressKey(E, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(E->Picture().size(), QSize(5, 4));
  EXPECT_EQ(Data->State(), dsEdit);
  QImage Stored;
  Stored.loadFromData(static_cast<TBlobField *>(F("BL"))->AsBytes());
  EXPECT_EQ(Stored.size(), QSize(3, 2)) << "written before leaving";
  Leave();
  Stored.loadFromData(static_cast<TBlobField *>(F("BL"))->AsBytes());
  EXPECT_EQ(Stored.size(), QSize(5, 4));
  EXPECT_EQ(Stored.pixelColor(4, 3), QColor(Qt::blue));

  // Delete and Enter: Null.
  E->setFocus(Qt::MouseFocusReason);
  GuiTest::PressKey(E, Qt::Key_Delete);
  GuiTest::PressKey(E, Qt::Key_Return);
  EXPECT_TRUE(F("BL")->IsNull());
  Data->Post();

  // Damaged bytes show nothing; a read-only field keeps its bytes.
  const QByteArray Damaged = Png(Red).left(20);
  Data->Edit();
  // Twenty bytes cover the 8-byte PNG signature and part of the header chunk, cut after the width,
  // so no picture can be decoded.
  static_cast<TBlobField *>(F("BL"))->SetAsBytes(Damaged);
  Data->Post();
  EXPECT_TRUE(E->Picture().isNull());
  F("BL")->SetReadOnly(true);
  E->setFocus(Qt::MouseFocusReason);
  // The blue picture is still on the clipboard, so there is something to paste and only the
  // read-only field prevents it.
  GuiTest::PressKey(E, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(E->Picture().isNull());
  Leave();
  EXPECT_EQ(static_cast<TBlobField *>(F("BL"))->AsBytes(), Damaged);
}

} // namespace
