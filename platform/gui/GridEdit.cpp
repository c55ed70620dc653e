// The in-place editor of the cell grid: opening, updating, pushing and committing its
// text, and its own keys and mouse.

#include "platform/gui/Grid.h"

#include "platform/gui/InplaceEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWheelEvent>

namespace {

// A character handed to the editor as if typed (posted, so it arrives after the editor shows).
class TEditorCharEvent : public QEvent {
public:
  explicit TEditorCharEvent(QChar Ch) : QEvent(Type()), Char(Ch) {}
  static QEvent::Type Type() {
    static const QEvent::Type T = QEvent::Type(QEvent::registerEventType());
    return T;
  }
  QChar Char;
};

} // namespace

qint64 TCustomGrid::ClockMs() {
  static QElapsedTimer Clock = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  return Clock.elapsed();
}

bool TCustomGrid::EditorCanShow() {
  if (!FOptions.testFlag(goEditing) || FOptions.testFlag(goRowSelect) || !FEditorOpen ||
      ComponentState().testFlag(csDesigning))
    return false;
  return FOptions.testFlag(goAlwaysShowEditor) || IsActiveControl();
}

TInplaceEdit *TCustomGrid::CreateInplaceEditor() { return new TInplaceEdit(*this); }

void TCustomGrid::SetEditorOpen(bool Value) {
  if (!Value) {
    HideEditor(false);
    return;
  }
  ShowEditor();
  if (FEditor && FEditorCol >= 0)
    FEditor->Deselect();
}

void TCustomGrid::ShowEditor() {
  if (!FOptions.testFlag(goEditing) || FOptions.testFlag(goRowSelect) || !CanEditCell(Col(), Row()))
    return;
  FEditorOpen = true;
  UpdateEdit();
}

void TCustomGrid::UpdateEdit() {
  if (!EditorCanShow())
    return;
  if (!FEditor) {
    FEditor = CreateInplaceEditor();
    FEditor->setParent(this);
    FEditor->setFont(FCellFont->Handle());
  }
  if (FEditorCol != Col() || FEditorRow != Row()) {
    if (FEditorCol >= 0)
      HideEdit();
    FEditorCol = Col();
    FEditorRow = Row();
    FEditor->LoadText(QString());
    FEditor->SetEditMask(EditorMaskFor(FEditorCol, FEditorRow));
    // No limit while the text loads: under the limit of the cell before, a longer text
    // would be loaded cut short (and written back so).
    FEditor->setMaxLength(32767);
    FEditor->LoadText(EditorTextFor(FEditorCol, FEditorRow));
    const int MaxLength = EditorMaxLength();
    FEditor->setMaxLength(MaxLength > 0 ? MaxLength : 32767);
    FEditModifiable = MaxLength != -1;
    FEditor->setReadOnly(!FEditModifiable);
    FEditor->selectAll();
  }
  PlaceEditor();
}

void TCustomGrid::PlaceEditor() {
  if (FEditor)
    FEditor->MoveTo(CellBounds(Col(), Row()), hasFocus() || (FEditor->hasFocus()));
}

void TCustomGrid::PushEditorText(int ACol, int ARow, const QString &Text) {
  StoreEditorText(ACol, ARow, Text);
  if (OnChangeEditText)
    OnChangeEditText(EventSender(), ACol, ARow, Text);
}

void TCustomGrid::HideEdit() {
  if (!FEditor)
    return;
  const bool HadFocus = FEditor->hasFocus();
  FEditor->hide();
  if (HadFocus)
    setFocus(Qt::OtherFocusReason);
  if (FEditorCol < 0)
    return;
  // The cell is given up first, so hooks that change the grid cannot commit it twice.
  const int C = std::exchange(FEditorCol, -1), R = std::exchange(FEditorRow, -1);
  const QString Text = FEditor->text();
  PushEditorText(C, R, Text);
  CommitEditText(C, R, Text);
}

void TCustomGrid::HideEditor(bool Cancel) {
  FEditorOpen = false;
  if (Cancel)
    DiscardEditor();
  else
    HideEdit();
}

void TCustomGrid::DiscardEditor() {
  if (!FEditor)
    return;
  // The cell is given up before hiding: the focus leaving the editor may end the edit,
  // which would commit the discarded text.
  FEditorCol = FEditorRow = -1;
  const bool HadFocus = FEditor->hasFocus();
  FEditor->hide();
  if (HadFocus)
    setFocus(Qt::OtherFocusReason);
}

void TCustomGrid::OpenEditorWithChar(QChar Ch) {
  ShowEditor();
  if (FEditor && FEditorCol >= 0 && FEditor->isVisible())
    FEditor->PostChar(Ch);
}

// --- TInplaceEdit -------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TCustomGrid &Grid) : TCustomMaskEdit(&Grid), FGrid(Grid) {
  setFrame(false);
  setTextMargins(2, 2, 2, 2);
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(true);
  hide();
  // Every edit of the user's (typing, deleting, pasting) reaches the grid; loading does not.
  connect(this, &QLineEdit::textEdited, this, [this](const QString &Edited) {
    const QString Text = KeepOneLine(Edited);
    // A text pasted past the cell's length, edited back within it: typing stops there again.
    if (FCellLength > 0 && text().size() <= FCellLength)
      setMaxLength(std::exchange(FCellLength, 0));
    if (FGrid.FEditorCol >= 0)
      FGrid.PushEditorText(FGrid.FEditorCol, FGrid.FEditorRow, Text);
  });
}

// A cell holds one line: text pasted or dropped with line breaks keeps its lines joined by
// a blank; the breaks that end what was put in (as a copied cell brings) go.
QString TInplaceEdit::KeepOneLine(const QString &Edited) {
  static const QRegularExpression Breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
  static const QRegularExpression Ending(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+$"));
  if (!Edited.contains(Breaks))
    return Edited;
  const int Cursor = cursorPosition();
  const QString Before = Edited.left(Cursor).remove(Ending).replace(Breaks, QStringLiteral(" "));
  const QString After = Edited.mid(Cursor).replace(Breaks, QStringLiteral(" "));
  setText(Before + After);
  setCursorPosition(int(Before.size()));
  return text();
}

// A pasted text goes in whole, past the cell's length: cut to it, its end would be
// lost without a word, where the field refuses a text longer than it holds, naming
// itself. The length holds again for the next cell the editor opens on.
void TInplaceEdit::PasteWhole() {
  const QString Pasted = QGuiApplication::clipboard()->text();
  if (text().size() - selectedText().size() + Pasted.size() > maxLength()) {
    const int Start = selectionStart(), Length = int(selectedText().size()), Cursor = cursorPosition();
    FCellLength = maxLength();
    setMaxLength(32767); // which drops the selection
    if (Start >= 0)
      setSelection(Start, Length);
    else
      setCursorPosition(Cursor);
  }
  paste();
}

void TInplaceEdit::Deselect() {
  deselect();
  setCursorPosition(int(text().size()));
}

void TInplaceEdit::MoveTo(const TRect &CellRect, bool Focus) {
  if (CellRect.IsEmpty()) {
    hide();
    return;
  }
  setGeometry(CellRect.ToQRect());
  show();
  if (Focus)
    setFocus(Qt::OtherFocusReason);
}

void TInplaceEdit::LoadText(const QString &Text) {
  FCellLength = 0;
  setText(Text);
}

void TInplaceEdit::PostChar(QChar Ch) { QCoreApplication::postEvent(this, new TEditorCharEvent(Ch)); }

bool TInplaceEdit::CaretAtStart() const {
  if (!hasSelectedText())
    return cursorPosition() == 0;
  return selectionStart() == 0 && selectedText().size() == text().size();
}

bool TInplaceEdit::CaretAtEnd() const {
  const qsizetype Length = text().size();
  if (!hasSelectedText())
    return cursorPosition() == Length;
  return selectionStart() == 0 && selectionEnd() == Length;
}

bool TInplaceEdit::event(QEvent *Event) {
  if (Event->type() == TEditorCharEvent::Type()) {
    KeyPress(static_cast<TEditorCharEvent *>(Event)->Char);
    return true;
  }
  if (Event->type() == QEvent::KeyPress) {
    auto *Key = static_cast<QKeyEvent *>(Event);
    if (Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab) {
      // With goTabs Tab moves to the next cell; otherwise it leaves the grid.
      if (FGrid.Options().testFlag(goTabs) && !Key->modifiers().testFlag(Qt::ControlModifier)) {
        TKey K = Key->key();
        FGrid.KeyDown(K, ShiftStateOf(Key->modifiers()));
      } else {
        FGrid.FocusNeighbour(Key->key() == Qt::Key_Tab && !Key->modifiers().testFlag(Qt::ShiftModifier));
      }
      return true;
    }
  }
  return TCustomMaskEdit::event(Event);
}

void TInplaceEdit::KeyDown(TKey &Key, TShiftState Shift) {
  auto ToGrid = [&] {
    FGrid.KeyDown(Key, Shift);
    Key = 0;
  };
  const bool Ctrl = Shift.testFlag(ssCtrl);
  const bool Always = FGrid.Options().testFlag(goAlwaysShowEditor);
  switch (Key) {
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
  case Qt::Key_Escape:
    ToGrid();
    return;
  case Qt::Key_Insert:
    if (!Shift) {
      ToGrid();
      return;
    }
    if (Shift == TShiftState(ssShift) && !FGrid.EditorMayModify()) {
      Key = 0;
      return;
    }
    break;
  case Qt::Key_Left:
  case Qt::Key_Home:
    if (Always && (Ctrl || CaretAtStart())) {
      ToGrid();
      return;
    }
    break;
  case Qt::Key_Right:
  case Qt::Key_End:
    if (Always && (Ctrl || CaretAtEnd())) {
      ToGrid();
      return;
    }
    break;
  case Qt::Key_F2:
    FGrid.TCustomControl::KeyDown(Key, Shift);
    if (Key == Qt::Key_F2) {
      Deselect();
      Key = 0;
    }
    return;
  case Qt::Key_Delete:
    if (Ctrl) {
      ToGrid();
      return;
    }
    if (!FGrid.EditorMayModify()) {
      Key = 0;
      return;
    }
    break;
  default:
    break;
  }
  FGrid.TCustomControl::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(QChar Ch) {
  FGrid.KeyPress(Ch);
  if (Ch.unicode() >= 32 && !FGrid.EditorAcceptsChar(Ch)) {
    QApplication::beep();
    return;
  }
  switch (Ch.unicode()) {
  case 0:
  case '\t':
  case 0x1B:
    return;
  case '\r':
    if (hasSelectedText() && selectedText().size() == text().size())
      Deselect();
    else
      selectAll();
    return;
  default:
    break;
  }
  const bool Modifying = Ch == QChar(0x08) || Ch == QChar(0x16) || Ch == QChar(0x18) || Ch.unicode() >= 32;
  if (Modifying && !FGrid.EditorMayModify())
    return;
  switch (Ch.unicode()) {
  case 0x08:
    backspace();
    break;
  case 0x16:
    PasteWhole();
    break;
  case 0x18:
    cut();
    break;
  default:
    if (Ch.unicode() >= 32)
      insert(QString(Ch));
  }
}

void TInplaceEdit::keyPressEvent(QKeyEvent *Event) {
  TKey Key = Event->key();
  const TShiftState Shift = ShiftStateOf(Event->modifiers());
  KeyDown(Key, Shift);
  QString Text = TypedText(*Event);
  if (Event->modifiers().testFlag(Qt::KeypadModifier) && (Text == u"." || Text == u",")) {
    if (const QChar Separator = FGrid.EditorKeypadSeparator(); !Separator.isNull())
      Text = Separator;
  }
  const bool Typing = !Text.isEmpty() && (Text[0].unicode() >= 32 || QStringLiteral("\b\r\x1b\x16\x18").contains(Text[0]));
  if (Typing) {
    for (QChar Ch : Text)
      KeyPress(Ch);
  } else if (Key != 0) {
    TCustomMaskEdit::keyPressEvent(Event);
  }
  Event->accept();
}

void TInplaceEdit::keyReleaseEvent(QKeyEvent *Event) {
  TKey Key = Event->key();
  FGrid.KeyUp(Key, ShiftStateOf(Event->modifiers()));
  Event->accept();
}

void TInplaceEdit::mousePressEvent(QMouseEvent *Event) {
  if (Event->button() == Qt::LeftButton && FGrid.FLastLeftPress >= 0 &&
      TCustomGrid::ClockMs() - FGrid.FLastLeftPress <= QApplication::doubleClickInterval()) {
    FGrid.FLastLeftPress = -1;
    FGrid.CellDblClick(FGrid.Col(), FGrid.Row());
  }
  TCustomMaskEdit::mousePressEvent(Event);
}

void TInplaceEdit::mouseDoubleClickEvent(QMouseEvent *Event) {
  TCustomMaskEdit::mouseDoubleClickEvent(Event);
  FGrid.CellDblClick(FGrid.Col(), FGrid.Row());
}

void TInplaceEdit::wheelEvent(QWheelEvent *Event) {
  const QPoint P = FGrid.mapFromGlobal(Event->globalPosition().toPoint());
  FGrid.DoMouseWheel(ShiftStateOf(Event->modifiers(), Event->buttons()), Event->angleDelta().y(), {P.x(), P.y()});
  Event->accept();
}
