// The name=value editor and the memo's files, driven in their modal loops.

#include "ControlsTestSupport.h"
#include "platform/gui/ModalDriver.h"

#include "framework/controls/E_EditValues.h"
#include "platform/rtl/RtfText.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace GuiTest;

namespace {

// Drives two modal dialogs, the name=value editor and the memo editor, through their entry
// functions, and checks the returned flag, the text passed in and out, and the files written. A
// script is stored in a TDriverScope before each call, because the call returns only once the form
// has closed. The script receives the open form, finds its controls by object name, checks them
// and ends with a button or Escape. What the dialog left behind is checked after the call.
class EditValueListTest : public ControlsFixture {};

QTableWidget *Grid(TForm &F) { return F.findChild<QTableWidget *>(QStringLiteral("ValueList")); }

// Types Text into a cell: selects it and types over its content, then Enter.
void TypeIntoCell(TForm &F, int Row, int Col, const QString &Text) {
  QTableWidget *G = Grid(F);
  // Focus and the current cell come first, because the keys below name only the form, not the
  // cell.
  G->setFocus();
  G->setCurrentCell(Row, Col);
  // F2 opens the cell's editor, so Ctrl+A selects the text in it and not the cells of the table.
  Key(F, Qt::Key_F2);
  Key(F, Qt::Key_A, Qt::ControlModifier);
  Type(F, Text);
  Key(F, Qt::Key_Return);
}

} // namespace

TEST_F(EditValueListTest, KeysValuesAndRows) {
  struct TCase {
    const char *Name;
    int KeyOptions, Buttons;
    std::function<void(TForm &)> Script;
    const char *Expected; // nullptr: cancelled
  } const Cases[] = {
      {"KeyOptions 0: only values change; Buttons 1: the panel without file buttons", 0, 1,
       [](TForm &F) {
         QTableWidget *G = Grid(F);
         EXPECT_FALSE(G->item(0, 0)->flags() & Qt::ItemIsEditable);
         EXPECT_TRUE(G->item(0, 1)->flags() & Qt::ItemIsEditable);
         EXPECT_TRUE(F.findChild<QWidget *>(QStringLiteral("pnlFileButtons"))->isVisible());
         EXPECT_FALSE(F.findChild<QWidget *>(QStringLiteral("btOpen"))->isVisible());
         EXPECT_FALSE(F.findChild<QWidget *>(QStringLiteral("btSave"))->isVisible());
         TypeIntoCell(F, 1, 1, QStringLiteral("nowa"));
         // Row 2 is the last of three, so Down has no row to move to; the count below shows that
         // neither key changed the table.
         G->setCurrentCell(2, 1);
         Key(F, Qt::Key_Down); // rows may not be added
         Key(F, Qt::Key_Delete, Qt::ControlModifier); // nor deleted
         EXPECT_EQ(G->rowCount(), 3);
         ClickButton(F, "btOK");
       },
       "a=1\r\nb=nowa\r\nbez\r\n"},
      {"keys editable, rows added and deleted; Buttons 257 shows Zachowaj only", 1 | 16 | 256, 257,
       [](TForm &F) {
         EXPECT_FALSE(F.findChild<QWidget *>(QStringLiteral("btOpen"))->isVisible());
         EXPECT_TRUE(F.findChild<QWidget *>(QStringLiteral("btSave"))->isVisible());
         TypeIntoCell(F, 0, 0, QStringLiteral("alfa"));
         QTableWidget *G = Grid(F);
         // Row 1 is "b=2"; without it "bez" moves up to row 1, and the row added by Insert is then
         // the last, reached as rowCount() - 1.
         G->setCurrentCell(1, 0);
         PressKey(G, Qt::Key_Delete, Qt::ControlModifier);
         Key(F, Qt::Key_Insert);
         TypeIntoCell(F, G->rowCount() - 1, 0, QStringLiteral("c"));
         TypeIntoCell(F, G->rowCount() - 1, 1, QStringLiteral("3"));
         ClickButton(F, "btOK");
       },
       "alfa=1\r\nbez\r\nc=3\r\n"},
      {"a key with \"=\" is refused until mended", 1, 0,
       [](TForm &F) {
         // Joined with its value this key would give "x=y=1", where the end of the key is no
         // longer clear.
         TypeIntoCell(F, 0, 0, QStringLiteral("x=y"));
         ClickButton(F, "btOK");
         EXPECT_TRUE(F.isVisible());
         EXPECT_TRUE(F.findChild<QStatusBar *>(QStringLiteral("StatusBar"))->isVisible());
         TypeIntoCell(F, 0, 0, QStringLiteral("x"));
         ClickButton(F, "btOK");
       },
       "x=1\r\nb=2\r\nbez\r\n"},
      {"a value with a line break is refused", 0, 0,
       [](TForm &F) {
         // Set directly on the item, since Return typed in the cell would end the edit instead of
         // adding a line break.
         Grid(F)->item(0, 1)->setText(QStringLiteral("p\nq")); // pasted
         ClickButton(F, "btOK");
         EXPECT_TRUE(F.isVisible());
         Key(F, Qt::Key_Escape);
       },
       nullptr},
      {"unique keys", 1 | 4096, 0,
       [](TForm &F) {
         // "A" differs from the "a" of row 0 only in case, so the refusal shows that keys are
         // compared without regard to case.
         TypeIntoCell(F, 1, 0, QStringLiteral("A"));
         ClickButton(F, "btOK");
         EXPECT_TRUE(F.isVisible());
         ClickButton(F, "btCancel");
       },
       nullptr},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TDriverScope Driver;
    Driver->Script = C.Script;
    // The last line has no "=" and no line break; the accepted texts keep "bez" without "=" and
    // end every line with CR LF.
    const QString Start = QStringLiteral("a=1\r\nb=2\r\nbez");
    QString Text = Start;
    const bool Ok = EditValueListDialog(Text, 0, QString(), C.Buttons, QStringLiteral("Klucz\nOpis"), C.KeyOptions);
    EXPECT_EQ(Ok, C.Expected != nullptr);
    // After a cancel the caller's text must be exactly what was passed in.
    EXPECT_EQ(Text, C.Expected ? QString::fromUtf8(C.Expected) : Start);
  }
}

TEST_F(EditValueListTest, MemoOpensTextAndRtfAndSavesWindows1250) {
  QTemporaryDir Dir;
  const auto Write = [&](const char *Name, const QByteArray &Bytes) {
    QFile F(Dir.filePath(QLatin1String(Name)));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns the
    // path. F closes on leaving, so the bytes are on disk before the dialog reads them.
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
    return F.fileName();
  };
  struct TCase {
    const char *File;
    QByteArray Bytes;
    QString Expected;
  } const Cases[] = {
      {"ansi.txt", QByteArray("\xbf\xf3\xb3w\r\n"), QStringLiteral("żółw\r\n")},
      {"utf8.TXT", QByteArray("\xef\xbb\xbf\xc5\xbc\xc3\xb3\xc5\x82w"), QStringLiteral("żółw")},
      {"doc.rtf", QByteArray("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0 \\'bf\\'f3\\'b3w\\par druga}"),
       QStringLiteral("żółw\r\ndruga")},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.File);
    TDriverScope Driver;
    Driver->FileName = Write(C.File, C.Bytes);
    Driver->Script = [](TForm &F) {
      ClickButton(F, "btOpen");
      ClickButton(F, "btOk");
    };
    // Starts empty, so the text compared below can only have come from the opened file.
    QString Text;
    EXPECT_TRUE(EditMemoDialog(Text, QString()));
    EXPECT_EQ(Text, C.Expected);
    // ASSERT stops here when nothing was recorded, before element 0 is read.
    ASSERT_EQ(Driver->FileDialogs.size(), 1u);
    EXPECT_EQ(Driver->FileDialogs[0].Filter, TextFileFilter);
  }
  {
    SCOPED_TRACE("save");
    TDriverScope Driver;
    Driver->FileName = Dir.filePath(QStringLiteral("out.txt"));
    Driver->Script = [](TForm &F) {
      ClickButton(F, "btSave");
      // Escape cancels after the save: the call answers false, yet the file stays written.
      Key(F, Qt::Key_Escape);
    };
    QString Text = QStringLiteral("żółw\r\n€");
    EXPECT_FALSE(EditMemoDialog(Text, QString()));
    QFile F(Driver->FileName);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    // The euro sign is the single byte 0x80, and the file ends with a line break that the text did
    // not have.
    EXPECT_EQ(F.readAll(), QByteArray("\xbf\xf3\xb3w\r\n\x80\r\n"));
  }
  {
    SCOPED_TRACE("a file that cannot be read is reported, the text kept");
    TDriverScope Driver;
    // Nothing creates this file in the temporary directory, so opening it fails; OK still accepts
    // the dialog with its old text.
    Driver->FileName = Dir.filePath(QStringLiteral("missing.txt"));
    Driver->Script = [](TForm &F) {
      ClickButton(F, "btOpen");
      ClickButton(F, "btOk");
    };
    QString Text = QStringLiteral("tekst");
    EXPECT_TRUE(EditMemoDialog(Text, QString()));
    EXPECT_EQ(Text, QStringLiteral("tekst"));
    ASSERT_EQ(Driver->Boxes.size(), 1u);
    EXPECT_TRUE(Driver->Boxes[0].Text.contains(QStringLiteral("missing.txt")));
  }
}
