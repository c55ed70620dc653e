/*
 * Binds Qt widgets to the field of a data set's current record, with TDBEditorLink doing the
 * shared work and each editor supplying an OnLoad and an OnStore function. A change signal of the
 * widget leads to Modify, which puts the data set into edit state and marks the change as pending.
 * Enter or loss of focus, caught by the link's event filter, leads to Commit, which writes through
 * OnStore and then loads the field's own form of the value. Load runs under a flag, so the signals
 * it causes are not taken for the user's changes. The picture editor has no such signal and calls
 * Modify itself.
 */
#include "platform/dbgui/DBCtrls.h"

#include "platform/data/DB.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <cmath>

// ---------------------------------------------------------------------------
// The link

class TDBEditorLink::TEventFilter : public QObject {
public:
  explicit TEventFilter(TDBEditorLink *Link) : FLink(Link) {}

protected:
  // Returning true swallows the event. That happens just for an Enter whose value was refused; an
  // Enter that stored its value and an Escape that reset the control still travel on to the widget
  // and its window.
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    (void)Watched;
    switch (Event->type()) {
    case QEvent::KeyPress: {
      auto *Key = static_cast<QKeyEvent *>(Event);
      // The Enter of the numeric keypad carries KeypadModifier, so that bit is masked out;
      // Shift+Enter or Ctrl+Enter does not count as plain.
      const bool Plain = (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
      if (Plain && (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) && FLink->CommitOnEnter)
        return !FLink->Commit(); // a refused value keeps the Enter from the window
      if (Plain && Key->key() == Qt::Key_Escape && FLink->Modified())
        FLink->Reset();
      break;
    }
    case QEvent::FocusOut: {
      // Not when a drop-down takes the keyboard or another window is activated
      // (the error box of a refusal among them).
      const Qt::FocusReason Reason = static_cast<QFocusEvent *>(Event)->reason();
      // The result of Commit is not needed here: the focus is already leaving, and a refusal
      // brings it back through Commit's own timer.
      if (Reason != Qt::PopupFocusReason && Reason != Qt::ActiveWindowFocusReason)
        FLink->Commit();
      break;
    }
    default:
      break;
    }
    return false;
  }

private:
  TDBEditorLink *FLink;
};

// The editors name their widget base before TDBFieldControl, so the widget is already constructed
// when the filter is installed. On destruction the order is reversed: the link and its filter go
// while the widget base still exists.
TDBEditorLink::TDBEditorLink(QWidget *Control) : FControl(Control), FFilter(std::make_unique<TEventFilter>(this)) {
  FControl->installEventFilter(FFilter.get());
  OnDataChange = [this] {
    // Going into edit state re-reads the record; the change that started it stays.
    if (!FStartingEdit)
      Load();
  };
}

// Defined here because the unique_ptr needs the complete TEventFilter to delete it, and the header
// just declares that class.
TDBEditorLink::~TDBEditorLink() = default;

bool TDBEditorLink::CanModify() const { return Field() && Field()->CanModify() && !ReadOnly(); }

// OnLoad sets the control's content, which fires its change signal and so calls Modify; FLoading
// makes that call return at once. The flag is also dropped when OnLoad throws, otherwise later
// typing would be ignored. FModified and FRefused are cleared after a successful load, so an
// exception leaves them as they were.
void TDBEditorLink::Load() {
  FLoading = true;
  try {
    if (OnLoad)
      OnLoad();
  } catch (...) {
    FLoading = false;
    throw;
  }
  FLoading = false;
  FModified = false;
  FRefused = false;
}

// Runs on each change signal, but asks for edit state just for the first pending change. Typing
// "12" into a clean editor calls Edit() for the "1"; for the "2" FModified is already set and the
// call returns early. FRefused is cleared before that test, so correcting a refused text lifts the
// refusal although the change is still pending.
bool TDBEditorLink::Modify() {
  if (FLoading)
    return true;
  FRefused = false;
  if (FModified)
    return true;
  if (!CanModify()) {
    Load();
    return false;
  }
  FStartingEdit = true;
  try {
    Edit();
  } catch (...) {
    FStartingEdit = false;
    // The field's value is put back before the error is reported, so the control no longer shows
    // the rejected change while the handler runs.
    Load();
    ApplicationHandleException();
    return false;
  }
  FStartingEdit = false;
  // Edit() may return without an exception and still leave the data set out of edit state; the
  // change is then dropped as for a field that cannot change.
  if (!Editing()) {
    Load();
    return false;
  }
  FModified = true;
  return true;
}

// A refusal is recorded and thrown on, because the caller has to know that nothing was written.
// FModified stays set in that case, so the text remains pending and the next Commit tries it
// again.
void TDBEditorLink::Store() {
  if (!Field() || !OnStore)
    return;
  try {
    OnStore();
  } catch (...) {
    FRefused = true;
    throw;
  }
  FModified = false;
  FRefused = false;
}

// An editor without a pending change writes nothing, so its display text never replaces a field
// value the user did not touch.
void TDBEditorLink::UpdateData() {
  if (FModified)
    Store();
}

// True means that nothing is left to write, which includes the case without a pending change.
// After a refusal the control keeps its text, since Load is reached on success alone.
bool TDBEditorLink::Commit() {
  if (!FModified)
    return true;
  try {
    UpdateRecord();
  } catch (...) {
    ApplicationHandleException();
    // The focus is taken back on the next turn of the event loop, because during a FocusOut event
    // the change of focus is still under way. The control may be deleted or hidden by then, hence
    // the QPointer and the visibility test.
    QTimer::singleShot(0, FControl, [C = QPointer<QWidget>(FControl)] {
      if (C && C->isVisible())
        C->setFocus(Qt::OtherFocusReason);
    });
    return false;
  }
  // The field's own text of the value (a number as the field writes it).
  Load();
  return true;
}

void TDBEditorLink::Reset() { Load(); }

// A cast across to the other base class of the editor; it gives null for a null pointer and for a
// widget that is no data-aware editor.
TDBFieldControl *DBFieldControlOf(QWidget *W) { return dynamic_cast<TDBFieldControl *>(W); }

namespace {

// Null for an empty text, else the text through Write.
void StoreText(TField *F, const QString &Text, const std::function<void(const QString &)> &Write) {
  // The text is not trimmed: a text of blanks is stored as blanks, while the number and date
  // editors trim first and write Null for it.
  if (Text.isEmpty())
    F->Clear();
  else
    Write(Text);
}

// Whether the field holds whole numbers only.
bool IsIntegerField(const TField *F) {
  switch (F->DataType()) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint:
    return true;
  default:
    return false;
  }
}

// What a date editor shows of a field: a time field its time only (its day is the
// platform's day zero, which means nothing to the user), else the date, with the
// time when asked.
enum class TDateTextKind { Date, DateTime, Time };

// A null field counts as one that is not a time field, so ShowTime alone decides.
TDateTextKind DateTextKind(const TField *F, bool ShowTime) {
  if (F && F->DataType() == ftTime)
    return TDateTextKind::Time;
  return ShowTime ? TDateTextKind::DateTime : TDateTextKind::Date;
}

QString DateTimeText(TDateTime Value, TDateTextKind Kind) {
  const TFormatSettings &S = FormatSettings();
  switch (Kind) {
  case TDateTextKind::Time: return TimeToStr(Value);
  case TDateTextKind::DateTime: return FormatDateTime(S.ShortDateFormat + QLatin1Char(' ') + S.LongTimeFormat, Value);
  case TDateTextKind::Date: break;
  }
  return DateToStr(Value);
}

// Reads the same three kinds that DateTimeText writes. It reports failure by its result instead of
// raising, so that the caller can name the field in the error.
bool ReadDateTimeText(const QString &Text, TDateTextKind Kind, TDateTime &Value) {
  switch (Kind) {
  case TDateTextKind::Time: return TryStrToTime(Text, Value);
  case TDateTextKind::DateTime: return TryStrToDateTime(Text, Value);
  case TDateTextKind::Date: break;
  }
  return TryStrToDate(Text, Value);
}

// A text field bound to a number or date editor may hold any text: the editor then
// shows the text as it is (reading it as a number or date would raise out of the
// record's notification).
QString NumberText(TField *F) {
  try {
    return DecimalText(F->AsFloat());
  } catch (const Exception &) {
    return F->Text();
  }
}

QString DateText(TField *F, bool ShowTime) {
  try {
    return DateTimeText(F->AsDateTime(), DateTextKind(F, ShowTime));
  } catch (const Exception &) {
    return F->Text();
  }
}

} // namespace

// ---------------------------------------------------------------------------
// The editors

TDBEdit::TDBEdit(QWidget *AOwner) : QLineEdit(AOwner), TDBFieldControl(this) {
  FLink->OnLoad = [this] {
    TField *F = Field();
    auto *S = dynamic_cast<TStringField *>(F);
    // The limit is set before the text, because QLineEdit cuts a text to the limit in force: going
    // from a field of size 5 to one of size 20, the new text would otherwise lose all after its
    // fifth character. A field without a usable size gets 32767, the default of QLineEdit.
    setMaxLength(S && S->Size() > 0 ? S->Size() : 32767);
    setText(F ? F->Text() : QString());
  };
  FLink->OnStore = [this] { StoreText(Field(), text(), [this](const QString &T) { Field()->SetText(T); }); };
  connect(this, &QLineEdit::textChanged, this, [this] { FLink->Modify(); });
}

TDBMemo::TDBMemo(QWidget *AOwner) : QPlainTextEdit(AOwner), TDBFieldControl(this) {
  FLink->CommitOnEnter = false;
  // Stored lines end with CR LF, as the program's texts do.
  FLink->OnLoad = [this] {
    QString Text = Field() ? Field()->AsString() : QString();
    setPlainText(Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  };
  FLink->OnStore = [this] {
    // toPlainText separates lines by LF alone, so the replacement cannot double a CR: "a", LF, "b"
    // is stored with CR LF between the letters, four characters in all.
    QString Text = toPlainText();
    StoreText(Field(), Text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
              [this](const QString &T) { Field()->SetAsString(T); });
  };
  connect(this, &QPlainTextEdit::textChanged, this, [this] { FLink->Modify(); });
}

TDBCalcEdit::TDBCalcEdit(QWidget *AOwner) : TCalcEdit(AOwner), TDBFieldControl(this) {
  FLink->OnLoad = [this] {
    TField *F = Field();
    // Whole numbers are shown through AsString and not through a double, which is exact just up to
    // 2^53 (9007199254740992); larger keys would show altered digits.
    setText(!F || F->IsNull() ? QString() : IsIntegerField(F) ? F->AsString() : NumberText(F));
  };
  FLink->OnStore = [this] {
    // Needs no null test: Store returns before calling OnStore when there is no field.
    TField *F = Field();
    const QString Text = text().trimmed();
    if (Text.isEmpty()) {
      F->Clear();
      return;
    }
    double V = 0;
    const bool Number = ReadDecimalText(Text, V);
    if (IsIntegerField(F)) {
      // DatabaseError raises, so a refused text never reaches the conversion. 2.5 differs from its
      // floor 2 and is refused, 3 passes. The bound 9.2e18 lies just under the largest int64_t,
      // about 9.223e18, beyond which the cast would be undefined.
      if (!Number || V != std::floor(V) || std::fabs(V) > 9.2e18)
        DatabaseError(QString::fromUtf8(DBText::InvalidIntegerValue).arg(Text, F->DisplayName()));
      F->SetAsLargeInt(int64_t(V));
    } else {
      if (!Number)
        DatabaseError(QString::fromUtf8(DBText::InvalidFloatValue).arg(Text, F->DisplayName()));
      F->SetAsFloat(V);
    }
  };
  connect(this, &QLineEdit::textChanged, this, [this] { FLink->Modify(); });
}

TDBDateEdit::TDBDateEdit(QWidget *AOwner) : TDateEdit(AOwner), TDBFieldControl(this) {
  FLink->OnLoad = [this] {
    TField *F = Field();
    setText(!F || F->IsNull() ? QString() : DateText(F, FShowTime));
  };
  FLink->OnStore = [this] {
    TField *F = Field();
    const QString Text = text().trimmed();
    if (Text.isEmpty()) {
      F->Clear();
      return;
    }
    TDateTime V = 0;
    if (!ReadDateTimeText(Text, DateTextKind(F, FShowTime), V))
      DatabaseError(QString::fromUtf8(DBText::InvalidDateValue).arg(Text, F->DisplayName()));
    F->SetAsDateTime(V);
  };
  connect(this, &QLineEdit::textChanged, this, [this] { FLink->Modify(); });
  // Connected after the editor's own drop-down, so the popup exists by then.
  connect(DropDownButton(), &QAction::triggered, this, [this] { HookPopup(); });
}

void TDBDateEdit::SetShowTime(bool Value) {
  if (FShowTime == Value)
    return;
  FShowTime = Value;
  // A pending text is left as the user typed it; the new setting then decides how it is read when
  // it is stored.
  if (!FLink->Modified())
    FLink->Load();
}

// The base class goes first, as a key may open the drop-down and create the popup that HookPopup
// looks for.
void TDBDateEdit::keyPressEvent(QKeyEvent *Event) {
  TDateEdit::keyPressEvent(Event);
  HookPopup();
}

void TDBDateEdit::HookPopup() {
  TPopupWindow *P = Popup();
  // Does nothing until the popup exists, so it can be called after any key or click. The property
  // marks the editor as done, and the handler is installed once.
  if (!P || property("kelmoPopupHooked").toBool())
    return;
  setProperty("kelmoPopupHooked", true);
  // The calendar gives a day: the time the editor shows is kept.
  P->OnCloseUp = [this](bool Accept) {
    if (Accept && Popup()) {
      const Variant V = Popup()->GetValue();
      if (V.Type() == varNull || V.Type() == varEmpty)
        setText(QString());
      else {
        const TDateTextKind Kind = DateTextKind(Field(), FShowTime);
        TDateTime Old = 0;
        // The fraction of a TDateTime is its time of day. With 45000.75 shown (18:00) and day
        // 45010 chosen, Time is 0.75 and the result 45010.75. A text that cannot be read gives
        // midnight.
        const double Time =
            Kind == TDateTextKind::DateTime && TryStrToDateTime(text().trimmed(), Old) ? Old - std::floor(Old) : 0;
        // A time field has no day to choose: the calendar leaves its text alone.
        if (Kind != TDateTextKind::Time)
          setText(DateTimeText(std::floor(V.AsDateTime()) + Time, Kind));
      }
      if (OnChange)
        OnChange(this);
    }
    setFocus(Qt::PopupFocusReason);
  };
}

TDBCheckBox::TDBCheckBox(QWidget *AOwner) : QCheckBox(AOwner), TDBFieldControl(this) {
  FLink->OnLoad = [this] {
    TField *F = Field();
    // Grey is the starting point, so it also stands for no field, Null and a text that matches
    // neither value.
    Qt::CheckState State = Qt::PartiallyChecked;
    if (F && !F->IsNull()) {
      if (!FHasValues)
        State = F->AsBoolean() ? Qt::Checked : Qt::Unchecked;
      else if (F->Text() == FValueChecked)
        State = Qt::Checked;
      else if (F->Text() == FValueUnchecked)
        State = Qt::Unchecked;
    }
    setTristate(State == Qt::PartiallyChecked);
    setCheckState(State);
  };
  FLink->OnStore = [this] {
    // A click never leaves the box grey, see nextCheckState; this branch serves a state set from
    // code.
    if (checkState() == Qt::PartiallyChecked)
      Field()->Clear();
    else if (FHasValues)
      Field()->SetText(checkState() == Qt::Checked ? FValueChecked : FValueUnchecked);
    else
      Field()->SetAsBoolean(checkState() == Qt::Checked);
  };
  connect(this, &QCheckBox::stateChanged, this, [this] { FLink->Modify(); });
}

void TDBCheckBox::SetValues(const QString &Checked, const QString &Unchecked) {
  FHasValues = true;
  FValueChecked = Checked;
  FValueUnchecked = Unchecked;
  // The same field value may now mean another state, so it is read again at once; a pending click
  // is dropped by this.
  FLink->Load();
}

void TDBCheckBox::nextCheckState() {
  // The grey state is Null's only; a click gives a value.
  const bool Checked = checkState() == Qt::Checked;
  // Grey and unchecked both become checked, checked becomes unchecked. The tristate mode that
  // OnLoad may have set is switched off, as the box now holds a definite value.
  setTristate(false);
  setCheckState(Checked ? Qt::Unchecked : Qt::Checked);
}

TDBBlobEdit::TDBBlobEdit(QWidget *AOwner) : QLineEdit(AOwner), TDBFieldControl(this) {
  FLink->OnLoad = [this] { setText(Field() ? Field()->AsString() : QString()); };
  FLink->OnStore = [this] { StoreText(Field(), text(), [this](const QString &T) { Field()->SetAsString(T); }); };
  connect(this, &QLineEdit::textChanged, this, [this] { FLink->Modify(); });
}

TDBImage::TDBImage(QWidget *AOwner) : QFrame(AOwner), TDBFieldControl(this) {
  setFrameShape(QFrame::StyledPanel);
  // Without keyboard focus the frame would get neither the paste and delete keys nor the FocusOut
  // event that commits the picture.
  setFocusPolicy(Qt::StrongFocus);
  FLink->OnLoad = [this] {
    auto *B = dynamic_cast<TBlobField *>(Field());
    FBytes = B && !B->IsNull() ? B->AsBytes() : QByteArray();
    FPicture = QImage();
    // Bytes that are no readable picture leave FPicture null but stay in FBytes, so painting shows
    // nothing while the content is kept.
    if (!FBytes.isEmpty())
      FPicture.loadFromData(FBytes);
    update();
  };
  FLink->OnStore = [this] {
    auto *B = dynamic_cast<TBlobField *>(Field());
    if (!B)
      DatabaseError(QString::fromLatin1(DBText::FieldAccessError).arg(Field()->DisplayName(), QStringLiteral("Blob")));
    if (FBytes.isEmpty())
      B->Clear();
    else
      B->SetAsBytes(FBytes);
  };
}

void TDBImage::SetPicture(const QImage &Value) {
  QByteArray Bytes;
  if (!Value.isNull()) {
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Value.save(&Buffer, "PNG");
  }
  // Both members are set before Modify is called, because Modify may answer with Load, which
  // overwrites them with the field's content. In the other order the new picture would stay on
  // show in a field that cannot take it.
  FPicture = Value;
  FBytes = Bytes;
  // A field that cannot change puts its picture back.
  FLink->Modify();
  update();
}

void TDBImage::keyPressEvent(QKeyEvent *Event) {
  if (Event->matches(QKeySequence::Paste)) {
    const QMimeData *Data = QApplication::clipboard()->mimeData();
    if (Data && Data->hasImage())
      SetPicture(qvariant_cast<QImage>(Data->imageData()));
    // The paste key counts as handled even when the clipboard holds no picture, so it does not go
    // on to the parent widget.
    Event->accept();
    return;
  }
  if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
    SetPicture(QImage());
    Event->accept();
    return;
  }
  QFrame::keyPressEvent(Event);
}

void TDBImage::paintEvent(QPaintEvent *Event) {
  QFrame::paintEvent(Event);
  if (FPicture.isNull())
    return;
  QPainter P(this);
  const QRect Area = contentsRect();
  QSize S = FPicture.size();
  // Pictures are shrunk but never enlarged. One of 400 x 300 in an area of 200 x 100 becomes 133 x
  // 100 and is drawn 33 pixels from the left edge; a smaller one keeps its size and is centred.
  if (S.width() > Area.width() || S.height() > Area.height())
    S.scale(Area.size(), Qt::KeepAspectRatio);
  P.drawImage(QRect(Area.topLeft() + QPoint((Area.width() - S.width()) / 2, (Area.height() - S.height()) / 2), S),
              FPicture);
}
