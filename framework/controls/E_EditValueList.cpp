// The name=value editor: one row a line, the key column editable, rows added or deleted
// only as KeyOptions allow; lines that would not read back as they were are refused.

#include "framework/controls/E_EditValues.h"

#include "platform/gui/ModalRunner.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Marks a row read from a line without "=", so it is written back the same way.
constexpr int NoSeparatorRole = Qt::UserRole + 1;

} // namespace

// Builds an empty table of two columns; Setup() must follow, since it brings the rows, the key
// options and the choice of file buttons.
TEEditValueList::TEEditValueList(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EEditValueList"));
  setWindowTitle(QStringLiteral("Edytor...."));
  SetBorderStyle(bsSizeToolWin);
  ValueList = new QTableWidget(0, 2, ClientArea());
  ValueList->setObjectName(QStringLiteral("ValueList"));
  ValueList->setHorizontalHeaderLabels({QStringLiteral("Nazwa"), QStringLiteral("Wartość")});
  ValueList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  ValueList->horizontalHeader()->setStretchLastSection(true);
  ValueList->verticalHeader()->hide();
  // Any key or click edits; moving the current cell alone does not open an editor.
  ValueList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  ValueList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Lets eventFilter() see the table's keys first, for adding and deleting rows.
  ValueList->installEventFilter(this);
  pnlFileButtons = new QWidget(ClientArea());
  pnlFileButtons->setObjectName(QStringLiteral("pnlFileButtons"));
  auto *Row = new QHBoxLayout(pnlFileButtons);
  Row->setContentsMargins(0, 0, 0, 0);
  btOpen = new QPushButton(QStringLiteral("&Otwórz"), pnlFileButtons);
  btOpen->setObjectName(QStringLiteral("btOpen"));
  btSave = new QPushButton(QStringLiteral("&Zachowaj"), pnlFileButtons);
  btSave->setObjectName(QStringLiteral("btSave"));
  for (QPushButton *B : {btOpen, btSave}) {
    B->setAutoDefault(false);
    Row->addWidget(B);
  }
  Row->addStretch(1);
  ClientLayout()->addWidget(ValueList, 1);
  ClientLayout()->addWidget(pnlFileButtons);
  resize(540, 370 + pnlButtons()->height());
  connect(btOpen, &QPushButton::clicked, this, [this] {
    TFileDialogRequest Request{false, QStringLiteral("Otwórz"), TextFileFilter, QStringLiteral("*.TXT"), QString()};
    if (!ShowFileDialog(Request))
      return;
    try {
      // The loaded file replaces all rows. If loading throws, SetLines() is not reached and the
      // rows stay as they are.
      SetLines(LoadTextOrRtf(Request.FileName));
    } catch (const Exception &E) {
      ShowModalBox(MessageBoxOf(windowTitle(), QStringLiteral("Nie można otworzyć pliku %1.\n%2")
                                                   .arg(Request.FileName, E.Message()), 0x10));
    }
  });
  connect(btSave, &QPushButton::clicked, this, [this] {
    TFileDialogRequest Request{true, QStringLiteral("Zachowaj"), TextFileFilter, QStringLiteral("*.TXT"), QString()};
    if (!ShowFileDialog(Request))
      return;
    try {
      // The file gets the same text that EditValueListDialog() hands back after OK.
      SaveAnsiText(Request.FileName, Lines());
    } catch (const Exception &E) {
      ShowModalBox(MessageBoxOf(windowTitle(), QStringLiteral("Nie można zapisać pliku %1.\n%2")
                                                   .arg(Request.FileName, E.Message()), 0x10));
    }
  });
}

// Appends one row. It reads FKeyOptions and FFixedCols, so both must be set before any row is
// made.
void TEEditValueList::AddRow(const QString &Key, const QString &Value) {
  const int R = ValueList->rowCount();
  ValueList->insertRow(R);
  auto *KeyItem = new QTableWidgetItem(Key);
  // A key can be edited only with koKeyEdit set and no fixed column. Clearing this one flag leaves
  // the cell selectable, and the value cell stays editable either way.
  if (!(FKeyOptions & koKeyEdit) || FFixedCols > 0)
    KeyItem->setFlags(KeyItem->flags() & ~Qt::ItemIsEditable);
  if (FFixedCols > 0)
    KeyItem->setBackground(palette().button());
  ValueList->setItem(R, 0, KeyItem);
  ValueList->setItem(R, 1, new QTableWidgetItem(Value));
}

// Replaces all rows with the lines of Text, each split at its first "=": "a=b=c" gives the key "a"
// and the value "b=c".
void TEEditValueList::SetLines(const QString &Text) {
  ValueList->setRowCount(0);
  TStringList List;
  List.SetText(Text);
  for (int I = 0; I < List.Count(); ++I) {
    const QString Line = List.Strings(I);
    const qsizetype Eq = Line.indexOf(QLatin1Char('='));
    AddRow(Eq < 0 ? Line : Line.left(Eq), Eq < 0 ? QString() : Line.mid(Eq + 1));
    // Both "a" and "a=" leave an empty value, so the mark is what tells them apart when Lines()
    // writes them back. An empty line is marked as well and stays an empty line.
    if (Eq < 0)
      ValueList->item(ValueList->rowCount() - 1, 0)->setData(NoSeparatorRole, true);
  }
}

void TEEditValueList::Setup(const QString &Text, int FixedCols, int Buttons, const QString &TitleCaptions,
                            int KeyOptions) {
  // These two come before SetLines(), because AddRow() decides by them whether a key may be
  // edited.
  FKeyOptions = KeyOptions;
  FFixedCols = FixedCols;
  SetLines(Text);
  if (!TitleCaptions.isEmpty()) {
    TStringList Titles;
    Titles.SetText(TitleCaptions);
    // Two columns, so captions after the second are ignored; with a single caption the second
    // column keeps its default.
    for (int I = 0; I < 2 && I < Titles.Count(); ++I)
      ValueList->horizontalHeaderItem(I)->setText(Titles.Strings(I));
  }
  pnlFileButtons->setVisible(Buttons & vbPanel);
  // A button needs the panel's bit as well as its own: vbOpen without vbPanel shows nothing, as
  // the button lies on the hidden panel.
  btOpen->setVisible((Buttons & (vbPanel | vbOpen)) == (vbPanel | vbOpen));
  btSave->setVisible((Buttons & (vbPanel | vbSave)) == (vbPanel | vbSave));
  // Start on the first value, not on its key; an empty table has no cell to go to.
  if (ValueList->rowCount() > 0)
    ValueList->setCurrentCell(0, 1);
}

// Turns the rows back into text, the reverse of SetLines(). A cell without an item counts as
// empty.
QString TEEditValueList::Lines() const {
  QStringList Out;
  for (int R = 0; R < ValueList->rowCount(); ++R) {
    const QTableWidgetItem *K = ValueList->item(R, 0);
    const QTableWidgetItem *V = ValueList->item(R, 1);
    const QString Key = K ? K->text() : QString(), Value = V ? V->text() : QString();
    // A marked row loses its mark's effect once it has a value: "a" is written back as "a", but
    // with 1 typed in it becomes "a=1".
    if (K && K->data(NoSeparatorRole).toBool() && Value.isEmpty())
      Out << Key;
    else
      Out << Key + QLatin1Char('=') + Value;
  }
  TStringList List;
  List.AddStrings(Out);
  return List.Text();
}

// Returns the message for the first row that would not survive being written and read again, or an
// empty string when there is none.
QString TEEditValueList::Problem() const {
  QStringList Keys;
  for (int R = 0; R < ValueList->rowCount(); ++R) {
    const QTableWidgetItem *K = ValueList->item(R, 0);
    const QTableWidgetItem *V = ValueList->item(R, 1);
    const QString Key = K ? K->text() : QString(), Value = V ? V->text() : QString();
    const auto HasBreak = [](const QString &S) { return S.contains(QLatin1Char('\r')) || S.contains(QLatin1Char('\n')); };
    // The key "a=b" with the value "c" would be written "a=b=c" and read back as "a" and "b=c". A
    // value may hold "=", since the split is at the first one.
    if (Key.contains(QLatin1Char('=')) || HasBreak(Key))
      return QStringLiteral("Nazwa w wierszu %1 nie może zawierać znaku \"=\" ani końca wiersza.").arg(R + 1);
    if (HasBreak(Value))
      return QStringLiteral("Wartość w wierszu %1 nie może zawierać końca wiersza.").arg(R + 1);
    // Each key is compared with those of the rows above, ignoring case, so "Name" and "NAME"
    // clash; so do two empty keys.
    if ((FKeyOptions & koUniqueKeys) && Keys.contains(Key, Qt::CaseInsensitive))
      return QStringLiteral("Nazwa \"%1\" powtarza się.").arg(Key);
    Keys << Key;
  }
  return QString();
}

// OK passes only when Problem() finds nothing; other results go straight through, so a faulty
// table can still be cancelled.
void TEEditValueList::SetModalResult(TModalResult Value) {
  if (Value == mrOk) {
    // Moving the current cell commits an open editor.
    const QModelIndex Current = ValueList->currentIndex();
    // Without this, text still being typed in a cell would be missing from both Problem() and
    // Lines().
    ValueList->setCurrentIndex(QModelIndex());
    ValueList->setCurrentIndex(Current);
    const QString Why = Problem();
    if (!Why.isEmpty()) {
      StatusBar()->show();
      StatusBar()->showMessage(Why);
      // Returning without the base call keeps the dialog open with the reason in the status bar.
      return;
    }
  }
  TEOkCancelDlg::SetModalResult(Value);
}

bool TEEditValueList::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == ValueList && Event->type() == QEvent::KeyPress) {
    const auto *Key = static_cast<QKeyEvent *>(Event);
    const int Row = ValueList->currentRow();
    // Down adds a row only from the last one. In an empty table both the current row and
    // rowCount() - 1 are -1, so Down creates the first row there.
    if ((FKeyOptions & koRowAdd) &&
        (Key->key() == Qt::Key_Insert || (Key->key() == Qt::Key_Down && Row == ValueList->rowCount() - 1))) {
      // The new row goes to the end, also when Insert is pressed in the middle of the table.
      AddRow(QString(), QString());
      // The cursor goes to the key if it can be edited, otherwise to the value, the one cell of
      // the row that takes text.
      if (ValueList->item(ValueList->rowCount() - 1, 0)->flags() & Qt::ItemIsEditable)
        ValueList->setCurrentCell(ValueList->rowCount() - 1, 0);
      else
        ValueList->setCurrentCell(ValueList->rowCount() - 1, 1);
      // Returning true keeps the key from the table, which would otherwise act on it as well.
      return true;
    }
    // Ctrl must be the only modifier; plain Delete goes on to the base class. Row is -1 when no
    // cell is current, and then nothing is removed.
    if ((FKeyOptions & koRowDelete) && Key->key() == Qt::Key_Delete && Key->modifiers() == Qt::ControlModifier &&
        Row >= 0) {
      ValueList->removeRow(Row);
      return true;
    }
  }
  return TEOkCancelDlg::eventFilter(Watched, Event);
}

// Text is input and output and changes only after OK; the rows come back through Lines(), which
// joins them with the list's own line ends.
bool EditValueListDialog(QString &Text, int FixedCols, const QString &Caption, int Buttons,
                         const QString &TitleCaptions, int KeyOptions) {
  TEEditValueList Form;
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  Form.Setup(Text, FixedCols, Buttons, TitleCaptions, KeyOptions);
  if (!Form.Execute())
    return false;
  Text = Form.Lines();
  return true;
}
