// What is typed into the data grid over a table of the private server (strict mode, the
// Polish settings): each value as the grid shows it, as the data set holds it and as the
// server holds it after the save, or a refusal that names the field, with the typed
// text left in the open editor and nothing written.

#include "FrameworkServerScope.h"
#include "framework/controls/DBGridTestSupport.h"

#include "framework/data/JDBClient.h"
#include "platform/data/Fields.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest/QTest>

namespace {

// A data grid that remembers the texts it paints into its cells.
class TShownGrid : public TDBGridEH {
public:
  using TDBGridEH::TDBGridEH;
  struct TPainted {
    int Col;
    TRect Rect;
    QString Text;
  };
  std::vector<TPainted> Painted;

protected:
  void WriteCellText(const TRect &ARect, int ACol, bool SingleLine, const QString &Text, TGridDrawState State,
                     TColumnEH *Column) override {
    Painted.push_back({ACol, ARect, Text});
    TDBGridEH::WriteCellText(ARect, ACol, SingleLine, Text, State, Column);
  }
};

// Keys of a case: plain characters, and these for the keys that type no plain character.
constexpr char KeypadPoint = '\x01', KeypadComma = '\x02', Paste = '\x16';

class DataEntryOnMariaDB : public DBGridFixture {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = Framework.Start(&Owner);
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS entry_t"));
    Conn->ExecSQL(QStringLiteral(
        "CREATE TABLE entry_t (IDN INT PRIMARY KEY, si SMALLINT, dec_v DECIMAL(10,2), dbl DOUBLE, d DATE, dt DATETIME, "
        "tm TIME, vc VARCHAR(10), tx TEXT, en ENUM('a','b','c'), cat_id INT) CHARACTER SET utf8mb4"));
    Conn->ExecSQL(QStringLiteral("INSERT INTO entry_t (IDN, si, dec_v, dbl, vc, en) VALUES "
                                 "(1, 1, 1.00, 1.25, 'pierwszy', 'a'), (2, 2, 2.00, 2.25, 'drugi', 'b')"));
    Entry = new TBreloSQLClientDataSet(&Owner);
    Entry->SetName(QStringLiteral("cdsEntry"));
    Entry->SetSQLConnection(Conn);
    Entry->SetCommandText(QStringLiteral("SELECT * FROM entry_t ORDER BY IDN"));
    Entry->Open();
    Source->SetDataSet(Entry);
    Painter = new TShownGrid(&Window);
    Grid = Painter;
    Grid->setGeometry(0, 0, 1500, 200);
    Grid->SetDataSource(Source);
    Window.resize(1500, 200);
    ShowActive(Window);
    Grid->SetFocus();
    QApplication::processEvents();
  }
  static QWidget *Focused() { return QApplication::focusWidget(); }
  // Opens the editor on the first record's cell of Field and types Keys over its text.
  void TypeInto(const QString &Field, const char *Keys) {
    Entry->First();
    Grid->SetSelectedIndex(Entry->FieldByName(Field)->Index());
    QTest::keyClick(Focused(), Qt::Key_F2);
    ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->isVisible());
    Grid->InplaceEditor()->selectAll();
    if (!*Keys)
      QTest::keyClick(Focused(), Qt::Key_Delete);
    for (const char *K = Keys; *K; ++K) {
      if (*K == KeypadPoint)
        QTest::keyClick(Focused(), Qt::Key_Period, Qt::KeypadModifier);
      else if (*K == KeypadComma)
        QTest::keyClick(Focused(), Qt::Key_Comma, Qt::KeypadModifier);
      else if (*K == Paste) // Ctrl+V as the platform sends it: the control character as its text
        GuiTest::PressKey(Focused(), Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
      else
        QTest::keyClick(Focused(), *K);
    }
  }
  // The text the grid paints in the cell of Field on the grid row Row.
  QString GridShows(const QString &Field, int Row) {
    Painter->Painted.clear();
    Grid->grab();
    const int Col = Grid->DataToRawColumn(Entry->FieldByName(Field)->Index());
    const TRect Cell = Grid->CellBounds(Col, Row);
    for (const TShownGrid::TPainted &P : Painter->Painted)
      if (P.Col == Col && P.Rect.Top >= Cell.Top && P.Rect.Top < Cell.Bottom)
        return P.Text;
    return QString(); // an empty text is not painted
  }
  // The first record's value of Field as the data set holds it (a decimal's exact digits).
  QString Held(const QString &Field) {
    Entry->First();
    TField *F = Entry->FieldByName(Field);
    if (F->IsNull())
      return QStringLiteral("<null>");
    if (auto *Bcd = qobject_cast<TBCDField *>(F)) {
      TBcd V;
      Bcd->GetValue(V);
      return QString::fromLatin1(BcdToBytes(V));
    }
    if (F->DataType() == ftFloat)
      return QString::number(F->AsFloat(), 'g', 17);
    return F->AsString();
  }
  // What the server holds in the first row's column, as its own text.
  QString Server(const QString &Column) {
    const QStringList R = Rows(Conn, QStringLiteral("SELECT CAST(%1 AS CHAR) FROM entry_t WHERE IDN = 1").arg(Column));
    return R.value(0);
  }

  TMySQLConnection *Conn = nullptr;
  TBreloSQLClientDataSet *Entry = nullptr;
  TShownGrid *Painter = nullptr;
  TFrameworkServerScope Framework;
};

TEST_F(DataEntryOnMariaDB, ATypedValueIsStoredAsShownOrRefusedByName) {
  struct TCase {
    const char *Name, *Field, *Keys;
    const char *Grid, *Held, *Server; // nullptr Server: refused naming the field
  } const Cases[] = {
      {"a point in a decimal", "dec_v", "12.5", "12,50", "12.50", "12.50"},
      {"the keypad's separator in a decimal", "dec_v", "12\x01" "5", "12,50", "12.50", "12.50"},
      {"a comma in a decimal", "dec_v", "12,5", "12,50", "12.50", "12.50"},
      {"more decimals than the scale", "dec_v", "12,345", "12,35", "12.35", "12.35"},
      {"half away from zero below zero", "dec_v", "-0,125", "-0,13", "-0.13", "-0.13"},
      {"more integer digits than the precision", "dec_v", "123456789,123", nullptr, nullptr, nullptr},
      {"nine integer digits", "dec_v", "100000000", nullptr, nullptr, nullptr},
      {"a comma in a smallint", "si", "12,5", nullptr, nullptr, nullptr},
      {"the keypad's separator in a smallint", "si", "12\x02" "5", nullptr, nullptr, nullptr},
      {"a letter in a smallint", "si", "12x5", nullptr, nullptr, nullptr},
      {"a smallint", "si", "-125", "-125", "-125", "-125"},
      {"the keypad's separator in a double", "dbl", "1\x01" "5", "1,5", "1.5", "1.5"},
      {"a point in a double", "dbl", "1.5", nullptr, nullptr, nullptr},
      {"a listed value", "en", "c", "c", "c", "c"},
      {"a listed value but for case", "en", "B", "b", "b", "b"},
      {"a value the column does not list", "en", "x", nullptr, nullptr, nullptr},
      {"a cleared enum", "en", "", "", "<null>", "<null>"},
      {"two lines pasted", "vc", "\x16", "ab cd", "ab cd", "ab cd"},
  };
  QGuiApplication::clipboard()->setText(QStringLiteral("ab\ncd\n"));
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    if (Entry->ChangeCount() > 0) // what a case before could not save
      Entry->CancelUpdates();
    const QString Field = QString::fromLatin1(C.Field);
    const QString Before = Server(Field);
    Shown.Errors.clear();
    TypeInto(Field, C.Keys);
    const QString Typed = Grid->InplaceEditor()->text();
    QTest::keyClick(Focused(), Qt::Key_Down);
    if (!C.Server) {
      EXPECT_EQ(Shown.Errors.size(), 1);
      const QString Error = Shown.Errors.value(0);
      EXPECT_TRUE(Error.contains(QStringLiteral("'%1'").arg(Field))) << Error.toStdString();
      if (Field == QStringLiteral("en")) {
        EXPECT_TRUE(Error.contains(QStringLiteral("'a', 'b', 'c'"))) << Error.toStdString();
      }
      // Still in edit, the typed text in the open editor: nothing dropped, nothing lost.
      EXPECT_EQ(Entry->State(), dsEdit);
      EXPECT_TRUE(Grid->InplaceEditor()->isVisible());
      EXPECT_EQ(Grid->InplaceEditor()->text(), Typed);
      EXPECT_EQ(Typed.size(), qsizetype(strlen(C.Keys)));
      if (Entry->State() != dsBrowse) {
        QTest::keyClick(Focused(), Qt::Key_Escape);
        QTest::keyClick(Focused(), Qt::Key_Escape);
      }
      EXPECT_EQ(Entry->State(), dsBrowse);
      EXPECT_EQ(Entry->ApplyUpdates(0), 0);
      EXPECT_EQ(Server(Field), Before);
      continue;
    }
    EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('\n')).toStdString();
    if (Entry->State() != dsBrowse) {
      ADD_FAILURE() << "refused: the record stayed in edit";
      QTest::keyClick(Focused(), Qt::Key_Escape);
      QTest::keyClick(Focused(), Qt::Key_Escape);
      continue;
    }
    EXPECT_EQ(Entry->ApplyUpdates(0), 0);
    EXPECT_EQ(GridShows(Field, 1), QString::fromUtf8(C.Grid));
    EXPECT_EQ(Held(Field), QString::fromUtf8(C.Held));
    EXPECT_EQ(Server(Field), QString::fromUtf8(C.Server));
  }
}

// A pasted text longer than the column goes into the editor whole and is refused naming
// the field: cut to the column's length, its end was lost without a word.
TEST_F(DataEntryOnMariaDB, APasteLongerThanTheColumnIsKeptWholeAndRefusedByName) {
  const QString Before = Server(QStringLiteral("vc"));
  const QString Long = QStringLiteral("abcdefghijklmnop");
  QGuiApplication::clipboard()->setText(Long);
  TypeInto(QStringLiteral("vc"), "\x16");
  EXPECT_EQ(Grid->InplaceEditor()->text(), Long);
  QTest::keyClick(Focused(), Qt::Key_Down);
  ASSERT_EQ(Shown.Errors.size(), 1);
  EXPECT_TRUE(Shown.Errors[0].contains(QStringLiteral("'vc'"))) << Shown.Errors[0].toStdString();
  EXPECT_EQ(Entry->State(), dsEdit);
  EXPECT_EQ(Grid->InplaceEditor()->text(), Long);
  // Typed keys still stop at the column's length.
  Grid->InplaceEditor()->selectAll();
  QTest::keyClicks(Focused(), Long);
  EXPECT_EQ(Grid->InplaceEditor()->text(), Long.left(10));
  QTest::keyClick(Focused(), Qt::Key_Escape);
  QTest::keyClick(Focused(), Qt::Key_Escape);
  EXPECT_EQ(Entry->ApplyUpdates(0), 0);
  EXPECT_EQ(Server(QStringLiteral("vc")), Before);
}

// A value the field refuses, left by a click on another row, stays in the open editor
// as it does when Down leaves the cell.
TEST_F(DataEntryOnMariaDB, ARefusedValueLeftByAClickStaysInTheEditor) {
  TypeInto(QStringLiteral("si"), "70000");
  const int Col = Grid->DataToRawColumn(Entry->FieldByName(QStringLiteral("si"))->Index());
  const TRect Other = Grid->CellBounds(Col, 2);
  GuiTest::Click(Grid, QPoint((Other.Left + Other.Right) / 2, (Other.Top + Other.Bottom) / 2));
  ASSERT_EQ(Shown.Errors.size(), 1);
  EXPECT_TRUE(Shown.Errors[0].contains(QStringLiteral("'si'"))) << Shown.Errors[0].toStdString();
  EXPECT_EQ(Entry->State(), dsEdit);
  EXPECT_EQ(Entry->FieldByName(QStringLiteral("IDN"))->AsInteger(), 1);
  ASSERT_TRUE(Grid->InplaceEditor()->isVisible());
  EXPECT_EQ(Grid->InplaceEditor()->text(), QStringLiteral("70000"));
  // Mended to a number the column holds, the record is saved with it.
  Grid->InplaceEditor()->selectAll();
  QTest::keyClicks(Focused(), QStringLiteral("7000"));
  GuiTest::Click(Grid, QPoint((Other.Left + Other.Right) / 2, (Other.Top + Other.Bottom) / 2));
  EXPECT_EQ(Shown.Errors.size(), 1);
  EXPECT_EQ(Entry->ApplyUpdates(0), 0);
  EXPECT_EQ(Server(QStringLiteral("si")), QStringLiteral("7000"));
  EXPECT_EQ(GridShows(QStringLiteral("si"), 1), QStringLiteral("7000"));
}

// The editor opened in a longer column after a shorter one holds the whole text: under
// the shorter column's limit it held "p" of "pierwszy", and typing on stored "p!".
TEST_F(DataEntryOnMariaDB, TheEditorOfALongerColumnHoldsItsWholeText) {
  TypeInto(QStringLiteral("en"), "b"); // the record goes into edit
  Grid->SetSelectedIndex(Entry->FieldByName(QStringLiteral("vc"))->Index());
  QTest::keyClick(Focused(), Qt::Key_F2);
  ASSERT_TRUE(Grid->InplaceEditor()->isVisible());
  EXPECT_EQ(Grid->InplaceEditor()->text(), QStringLiteral("pierwszy"));
  QTest::keyClick(Focused(), Qt::Key_End);
  QTest::keyClick(Focused(), '!');
  QTest::keyClick(Focused(), Qt::Key_Down);
  EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Entry->ApplyUpdates(0), 0);
  EXPECT_EQ(Server(QStringLiteral("vc")), QStringLiteral("pierwszy!"));
  EXPECT_EQ(Server(QStringLiteral("en")), QStringLiteral("b"));
  EXPECT_EQ(GridShows(QStringLiteral("vc"), 1), QStringLiteral("pierwszy!"));
}

} // namespace
