/*
 * Implements a line edit for dates and the popup window it drops down. DropDown gets the popup
 * from the installed factory, keeps it for later use, gives it the editor's text and shows it. The
 * popup ends in CloseUp, whose OnCloseUp callback leads to PopupClosed, and an accepted value goes
 * through SetDate into the text. The text is the only store of the date; Date and Value parse it
 * anew on each call.
 */
#include "platform/gui/DateEdit.h"

#include "platform/rtl/DateTimeFormat.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

namespace {

// A function-local static is built on first use, so a factory can be installed even during static
// initialisation of another unit.
TPopupCalendarFactory &Factory() {
  static TPopupCalendarFactory F;
  return F;
}

} // namespace

TPopupCalendarFactory SetPopupCalendarFactory(TPopupCalendarFactory Value) {
  // Hands back the former factory, which lets a caller restore it later.
  return std::exchange(Factory(), std::move(Value));
}

const TPopupCalendarFactory &PopupCalendarFactory() { return Factory(); }

// --- TPopupWindow ---------------------------------------------------------------------

TPopupWindow::TPopupWindow(QWidget *Editor) : QFrame(Editor, Qt::Popup) {
  setFrameShape(QFrame::Box);
  setFocusPolicy(Qt::StrongFocus);
}

bool TPopupWindow::IsPopupControl(const QWidget *W) const { return W && (W == this || isAncestorOf(W)); }

void TPopupWindow::Popup(const QPoint &ScreenPos) {
  QPoint P = ScreenPos;
  if (const QScreen *S = QGuiApplication::screenAt(ScreenPos)) {
    const QRect Area = S->availableGeometry();
    // right() is the last pixel inside, hence the + 1: on an area from 0 to 1919 a popup 200 wide
    // gets at most x = 1720. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp requires; an oversized popup starts at the left edge.
    P.setX(std::clamp(P.x(), Area.left(), std::max(Area.left(), Area.right() + 1 - width())));
    P.setY(std::clamp(P.y(), Area.top(), std::max(Area.top(), Area.bottom() + 1 - height())));
  }
  move(P);
  FOpen = true;
  show();
  setFocus(Qt::PopupFocusReason);
}

void TPopupWindow::CloseUp(bool Accept) {
  if (!FOpen)
    return;
  // Cleared before hide(), which runs hideEvent and so CloseUp(false) again; that nested call
  // returns at the check, and an accepted close is reported once.
  FOpen = false;
  hide();
  if (OnCloseUp)
    OnCloseUp(Accept);
}

void TPopupWindow::PopupKeyDown(TKey &, TShiftState) {}

void TPopupWindow::keyPressEvent(QKeyEvent *Event) {
  switch (Event->key()) {
  case Qt::Key_Escape:
    CloseUp(false);
    return;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    CloseUp(true);
    return;
  default:
    break;
  }
  TKey Key = Event->key();
  PopupKeyDown(Key, ShiftStateOf(Event->modifiers()));
  // Accepted whatever PopupKeyDown did, so the key does not travel on to the parent editor.
  Event->accept();
}

void TPopupWindow::hideEvent(QHideEvent *Event) {
  QFrame::hideEvent(Event);
  // Closed by a click outside it.
  CloseUp(false);
}

// --- TDateEdit ------------------------------------------------------------------------

TDateEdit::TDateEdit(QWidget *AOwner) : QLineEdit(AOwner) {
  FButton = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  FButton->setObjectName(QStringLiteral("DropDownButton"));
  connect(FButton, &QAction::triggered, this, [this] { DropDown(); });
  // textEdited fires for the user's edits but not for setText, so SetDate calls OnChange itself.
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (OnChange)
      OnChange(this);
  });
}

TDateTime TDateEdit::Date() const {
  TDateTime D = 0;
  return TryStrToDate(text().trimmed(), D) ? D : 0;
}

void TDateEdit::SetDate(TDateTime Value) {
  const QString Text = Value == 0 ? QString() : DateToStr(Value);
  // Unchanged text returns early, without a notification.
  if (Text == text())
    return;
  setText(Text);
  if (OnChange)
    OnChange(this);
}

Variant TDateEdit::Value() const {
  TDateTime D = 0;
  return TryStrToDate(text().trimmed(), D) ? Variant::FromDate(D) : Null();
}

void TDateEdit::DropDown() {
  if (PopupVisible())
    return;
  // FPopup is a QPointer: should the popup be destroyed, it reads null and the next call makes a
  // new one.
  if (!FPopup) {
    const TPopupCalendarFactory &Make = PopupCalendarFactory();
    if (!Make)
      return;
    FPopup = Make(this);
    if (!FPopup)
      return;
    FPopup->OnCloseUp = [this](bool Accept) { PopupClosed(Accept); };
    if (OnPopupMade)
      OnPopupMade(FPopup);
  }
  // The raw text is passed, even when it is no valid date.
  FPopup->SetValue(Variant(text()));
  FPopup->Popup(mapToGlobal(QPoint(0, height())));
}

void TDateEdit::PopupClosed(bool Accept) {
  if (!Accept || !FPopup)
    return;
  const Variant V = FPopup->GetValue();
  // An accepted empty value clears the editor.
  if (V.Type() == varNull || V.Type() == varEmpty)
    SetDate(0);
  else
    SetDate(V.AsDateTime());
  setFocus(Qt::PopupFocusReason);
}

void TDateEdit::keyPressEvent(QKeyEvent *Event) {
  // Alt+Down and F4 drop the popup down, as in the platform's combo boxes.
  if ((Event->key() == Qt::Key_Down && Event->modifiers().testFlag(Qt::AltModifier)) || Event->key() == Qt::Key_F4) {
    DropDown();
    Event->accept();
    return;
  }
  QLineEdit::keyPressEvent(Event);
}
