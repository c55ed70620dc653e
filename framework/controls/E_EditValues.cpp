// The small value-entry dialogs: date, month, year and month, integer, string, number
// and combo-box choice.

#include "framework/controls/E_EditValues.h"

#include "framework/core/JDateTexts.h"
#include "platform/gui/Button.h"
#include "platform/gui/CalcEdit.h"
#include "platform/gui/DateEdit.h"
#include "platform/gui/ModalRunner.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The time of day is dropped here, and FromQDate gives midnight, so a date that passes through the
// calendar comes back as a whole day.
QDate ToQDate(TDateTime Value) { return DateTimeToQDateTime(Value).date(); }
TDateTime FromQDate(const QDate &Value) { return QDateTimeToDateTime(QDateTime(Value, QTime(0, 0))); }

// Focus and select all once the form is up (a focus set before showing is lost when
// the window activates).
void FocusAndSelect(QWidget *Editor, std::function<void()> Select) {
  // Editor is the timer's context, so the call is dropped if the editor is destroyed first.
  // Constructors may call this too: the timer waits for the event loop.
  QTimer::singleShot(0, Editor, [Editor, Select = std::move(Select)] {
    Editor->setFocus(Qt::OtherFocusReason);
    // Callers with nothing to select pass nullptr, and calling an empty std::function would throw.
    if (Select)
      Select();
  });
}

// The number whole (the shortest text that reads back as it), with a decimal comma, at
// least two decimals and no exponent: the text EditFloatDialog shows and takes back.
QString WholeDecimalText(double Value) {
  // NaN and the infinities have no decimal text, so the edit starts empty for them.
  if (!std::isfinite(Value))
    return QString();
  // Negative zero equals 0 too, so the comparison swaps it for plain 0.0 and no "-0" is shown.
  QString T = QLocale::c().toString(Value == 0 ? 0.0 : Value, 'f', QLocale::FloatingPointShortest);
  qsizetype Point = T.indexOf(u'.');
  if (Point < 0) {
    Point = T.size();
    T += u'.';
  }
  // "5" has become "5." and is filled to "5.00"; "2.5" gets one zero; "1.125" already has more
  // than two decimals and stays. The point turns into a comma last.
  while (T.size() - Point - 1 < 2)
    T += u'0';
  return T.replace(u'.', u',');
}

} // namespace

// ---- date ----

TEEditDate::TEEditDate(bool WithCalendar, QWidget *AOwner) : TEOkCancelDlg(AOwner), FWithCalendar(WithCalendar) {
  setObjectName(QStringLiteral("EEditDate"));
  setWindowTitle(QStringLiteral("Edycja daty"));
  lblDate = new QLabel(ClientArea());
  lblDate->setObjectName(QStringLiteral("lblDate"));
  lblDate->setAlignment(Qt::AlignCenter);
  MonthCalendar = new QCalendarWidget(ClientArea());
  MonthCalendar->setObjectName(QStringLiteral("MonthCalendar"));
  MonthCalendar->setGridVisible(true);
  auto *EditRow = new QHBoxLayout;
  DateEdit = new TDateEdit(ClientArea());
  DateEdit->setObjectName(QStringLiteral("DateEdit"));
  btToday = new QPushButton(QStringLiteral("Dzisiaj"), ClientArea());
  btToday->setObjectName(QStringLiteral("btToday"));
  btToday->setAutoDefault(false);
  EditRow->addWidget(DateEdit, 1);
  EditRow->addWidget(btToday);
  ClientLayout()->addWidget(lblDate);
  ClientLayout()->addWidget(MonthCalendar, 1);
  ClientLayout()->addLayout(EditRow);
  ClientLayout()->addStretch(WithCalendar ? 0 : 1);
  // Both editors exist in either mode and just one is shown, so SetDate() can fill both without
  // asking for the mode.
  lblDate->setVisible(WithCalendar);
  MonthCalendar->setVisible(WithCalendar);
  DateEdit->setVisible(!WithCalendar);
  btToday->setVisible(!WithCalendar);
  resize(292, WithCalendar ? 224 + pnlButtons()->height() : 200);
  // Clicking the day already selected emits no selectionChanged, so clicked is connected as well.
  connect(MonthCalendar, &QCalendarWidget::selectionChanged, this, [this] { ShowCalendarDate(); });
  connect(MonthCalendar, &QCalendarWidget::clicked, this, [this] { ShowCalendarDate(); });
  connect(btToday, &QPushButton::clicked, this, [this] { DateEdit->SetDate(::Date()); });
  if (WithCalendar)
    FocusAndSelect(MonthCalendar, nullptr);
  else
    FocusAndSelect(DateEdit, [this] { DateEdit->selectAll(); });
}

void TEEditDate::SetDate(TDateTime Value) {
  MonthCalendar->setSelectedDate(ToQDate(Value));
  // The whole part of a TDateTime is the day and the fraction the time: 45000.75 becomes 45000.
  DateEdit->SetDate(std::floor(Value));
  // Called directly because the calendar emits nothing when the date is the one it already has, as
  // today's is in a new calendar; the label would then stay empty.
  ShowCalendarDate();
}

// Reads the editor in use. A calendar has a selected day to give; the date edit may hold Null, and
// then the result is false and Value is left alone.
bool TEEditDate::ReadDate(TDateTime &Value) const {
  if (FWithCalendar) {
    Value = FromQDate(MonthCalendar->selectedDate());
    return true;
  }
  const Variant V = DateEdit->Value();
  if (VarIsNull(V))
    return false;
  Value = std::floor(V.AsDateTime());
  return true;
}

// Only tells whether a date can be read; the date itself is dropped and EditDateDialog() reads it
// again.
bool TEEditDate::ApplyResult() {
  TDateTime D = 0;
  return ReadDate(D);
}

void TEEditDate::SetModalResult(TModalResult Value) {
  TDateTime D = 0;
  // Only OK needs a date, so cancelling works with any text in the edit. A refusal skips the base
  // call, which keeps the dialog open with the faulty text selected.
  if (Value == mrOk && !ReadDate(D)) {
    StatusBar()->show();
    StatusBar()->showMessage(QStringLiteral("To nie jest data: %1").arg(DateEdit->text()));
    DateEdit->setFocus();
    DateEdit->selectAll();
    return;
  }
  TEOkCancelDlg::SetModalResult(Value);
}

void TEEditDate::ShowCalendarDate() { lblDate->setText(DateText(true, false, FromQDate(MonthCalendar->selectedDate()))); }

bool EditDateDialog(const QString &Caption, TDateTime &Date, bool WithCalendar) {
  TEEditDate Form(WithCalendar);
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  Form.SetDate(Date);
  if (!Form.Execute())
    return false;
  // The result needs no check: SetModalResult() has let OK through only after the same read
  // succeeded.
  Form.ReadDate(Date);
  return true;
}

// ---- month ----

TEEditMonth::TEEditMonth(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EEditMonth"));
  setWindowTitle(QStringLiteral("Wybór miesiąca"));
  resize(234, 141);
  cbMonth = new QComboBox(ClientArea());
  cbMonth->setObjectName(QStringLiteral("cbMonth"));
  // The names are added from January on, so the index is the month less 1, as EditMonthDialog()
  // expects.
  for (const QString &Name : FormatSettings().LongMonthNames)
    cbMonth->addItem(Name);
  ClientLayout()->addWidget(cbMonth);
  ClientLayout()->addStretch(1);
  FocusAndSelect(cbMonth, nullptr);
}

bool EditMonthDialog(int &Month, const QString &Caption) {
  TEEditMonth Form;
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  // March, 3, selects index 2. A month outside 1 to 12 selects nothing.
  Form.cbMonth->setCurrentIndex(Month >= 1 && Month <= 12 ? Month - 1 : -1);
  if (!Form.Execute())
    return false;
  // Index 2 gives 3 again; OK with nothing chosen gives -1 + 1 = 0, so a caller can receive 0 as
  // "no month".
  Month = Form.cbMonth->currentIndex() + 1;
  return true;
}

// ---- year and month ----

TEYearMonthChoice::TEYearMonthChoice(QWidget *AOwner) : TForm(AOwner ? AOwner : QApplication::activeWindow()) {
  setObjectName(QStringLiteral("EYearMonthChoice"));
  setWindowTitle(QStringLiteral("Wybierz miesiąc i rok"));
  UseDialogFont(this);
  SetBorderStyle(bsSingle);
  SetPosition(poScreenCenter);
  auto *Layout = new QVBoxLayout(this);
  lblCaption = new QLabel(QStringLiteral("Wybierz miesiąc i rok."), this);
  lblCaption->setObjectName(QStringLiteral("lblCaption"));
  auto *Row = new QHBoxLayout;
  cbMonth = new QComboBox(this);
  cbMonth->setObjectName(QStringLiteral("cbMonth"));
  // The order matters: Setup() and ChosenDate() convert between index and month by adding or
  // taking 1.
  cbMonth->addItems({QStringLiteral("Styczeń"), QStringLiteral("Luty"), QStringLiteral("Marzec"),
                     QStringLiteral("Kwiecień"), QStringLiteral("Maj"), QStringLiteral("Czerwiec"),
                     QStringLiteral("Lipiec"), QStringLiteral("Sierpień"), QStringLiteral("Wrzesień"),
                     QStringLiteral("Październik"), QStringLiteral("Listopad"), QStringLiteral("Grudzień")});
  seYear = new QSpinBox(this);
  seYear->setObjectName(QStringLiteral("seYear"));
  seYear->setRange(1, 9999);
  Row->addWidget(cbMonth, 1);
  Row->addWidget(seYear);
  auto *Buttons = new QHBoxLayout;
  Layout->addWidget(lblCaption);
  // This row must stay the second item of the layout, as Setup() finds it with itemAt(1).
  Layout->addLayout(Row);
  Layout->addLayout(Buttons);
  Buttons->addStretch(1);
  AddOkCancelButtons(Buttons);
  resize(204, 90);
}

void TEYearMonthChoice::Setup(bool YearOnly, TDateTime Initial) {
  int Year = 0, Month = 0;
  YearMonthOf(Initial, Year, Month);
  cbMonth->setCurrentIndex(Month - 1);
  seYear->setValue(Year);
  if (YearOnly) {
    // Hiding the combo is also how ChosenDate() learns that only the year counts.
    cbMonth->hide();
    lblCaption->setText(QStringLiteral("Wybierz rok"));
    // The year edit takes the combo's place, 30 pixels in, 100 wide.
    seYear->setFixedWidth(100);
    // Item 1 of the form's layout is the row with the combo and the year; a cast is needed because
    // a layout item gives just a QLayout.
    static_cast<QBoxLayout *>(seYear->parentWidget()->layout()->itemAt(1)->layout())->insertSpacing(0, 30);
  }
  FocusAndSelect(YearOnly ? static_cast<QWidget *>(seYear) : cbMonth, nullptr);
}

TDateTime TEYearMonthChoice::ChosenDate() const {
  // isHidden() and not isVisible(): after the dialog has closed none of its children is visible,
  // and every choice would turn into January.
  const int Month = !cbMonth->isHidden() ? cbMonth->currentIndex() + 1 : 1;
  // The first day of the month: May 2024 gives 1 May 2024, the year alone 1 January. An empty
  // combo gives month 0, which is raised to 1.
  return EncodeDate(seYear->value(), Month < 1 ? 1 : Month, 1);
}

// Date is output only and is written after OK; the date shown at first comes from Initial.
bool ChooseYearMonthDialog(TDateTime &Date, const QString &Caption, bool YearOnly, TDateTime Initial) {
  TEYearMonthChoice Form;
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  Form.Setup(YearOnly, Initial);
  if (ShowModalForm(Form) != mrOk)
    return false;
  Date = Form.ChosenDate();
  return true;
}

// ---- integer ----

TEEditInteger::TEEditInteger(QWidget *AOwner) : TForm(AOwner ? AOwner : QApplication::activeWindow()) {
  setObjectName(QStringLiteral("EEditInteger"));
  setWindowTitle(QStringLiteral("Wybierz liczbę"));
  UseDialogFont(this);
  SetBorderStyle(bsSingle);
  SetPosition(poScreenCenter);
  auto *Layout = new QVBoxLayout(this);
  auto *Row = new QHBoxLayout;
  seValue = new TIntegerSpinEdit(this);
  seValue->setObjectName(QStringLiteral("seValue"));
  seValue->setAlignment(Qt::AlignRight);
  Row->addWidget(seValue, 1);
  AddOkCancelButtons(Row);
  lblRefused = new QLabel(this);
  lblRefused->setObjectName(QStringLiteral("lblRefused"));
  lblRefused->hide();
  mmHint = new QPlainTextEdit(this);
  mmHint->setObjectName(QStringLiteral("mmHint"));
  mmHint->setReadOnly(true);
  mmHint->setFrameShape(QFrame::NoFrame);
  mmHint->setFocusPolicy(Qt::NoFocus);
  mmHint->hide();
  Layout->addLayout(Row);
  Layout->addWidget(lblRefused);
  Layout->addWidget(mmHint, 1);
  setFixedSize(279, 70);
}

// Sets the form's height anew, 70 or 145, so it belongs before the dialog is shown: called after a
// refusal it would take back the room made for lblRefused.
void TEEditInteger::SetHint(const QString &Hint) {
  mmHint->setPlainText(Hint);
  mmHint->setVisible(!Hint.isEmpty());
  setFixedSize(279, Hint.isEmpty() ? 70 : 145);
}

// Built directly on QAbstractSpinBox, it holds no number, just text. Any text can be typed, and
// ReadNumber() judges it when stepping and on OK.
TIntegerSpinEdit::TIntegerSpinEdit(QWidget *Parent) : QAbstractSpinBox(Parent) {}

void TIntegerSpinEdit::SetText(const QString &Text) { lineEdit()->setText(Text); }

void TIntegerSpinEdit::stepBy(int Steps) {
  int Value = 0;
  // Text that is no number is left as typed; stepping does not replace it.
  if (!TEEditInteger::ReadNumber(text(), Value))
    return;
  // The sum is made in 64 bits and then clamped, so a step up from INT_MAX stays there and does
  // not overflow.
  SetText(QString::number(std::clamp<qint64>(qint64(Value) + Steps, INT_MIN, INT_MAX)));
  selectAll();
}

// Both arrows stay enabled at the limits too, since stepBy() does the clamping.
QAbstractSpinBox::StepEnabled TIntegerSpinEdit::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

void TEEditInteger::SetValue(int Value) { seValue->SetText(QString::number(Value)); }

QString TEEditInteger::Text() const { return seValue->text(); }

// Reads an int from typed text; Value is written only on success. "1 250" gives 1250, while "",
// "+", "12a" and "1,5" are refused.
bool TEEditInteger::ReadNumber(const QString &Text, int &Value) {
  QString T;
  for (QChar C : Text)
    if (!C.isSpace()) // a blank, a no-break space among them, groups the digits
      T += C;
  // Static, so the pattern is compiled once. At least one digit is required, with one sign at most
  // before it.
  static const QRegularExpression Digits(QStringLiteral("^[+-]?\\d+$"));
  if (!Digits.match(T).hasMatch())
    return false;
  bool Ok = false;
  // The pattern does not limit the length: "3000000000" matches but does not fit an int, and
  // toInt() reports that through Ok.
  const int V = T.toInt(&Ok);
  if (!Ok)
    return false;
  Value = V;
  return true;
}

// Holds back OK until the text is a number; returning without the base call keeps the dialog open.
void TEEditInteger::SetModalResult(TModalResult Value) {
  int Number = 0;
  if (Value == mrOk && !ReadNumber(Text(), Number)) {
    // Refused, not replaced by the value the dialog started with.
    lblRefused->setText(Text().trimmed().isEmpty() ? QStringLiteral("Wpisz liczbę całkowitą.")
                                                   : QStringLiteral("To nie jest liczba całkowita: %1").arg(Text()));
    // The form has a fixed size and must grow to make room for the label. That happens on the
    // first refusal only; later ones just change the text.
    if (lblRefused->isHidden()) {
      lblRefused->show();
      setFixedSize(width(), height() + lblRefused->sizeHint().height() + 6);
    }
    seValue->setFocus();
    seValue->selectAll();
    return;
  }
  TForm::SetModalResult(Value);
}

void TEEditInteger::showEvent(QShowEvent *Event) {
  TForm::showEvent(Event);
  FocusAndSelect(seValue, [this] { seValue->selectAll(); });
}

bool EditIntegerDialog(int &Value, const QString &Caption, const QString &Hint) {
  TEEditInteger Form;
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  Form.SetValue(Value);
  Form.SetHint(Hint);
  if (ShowModalForm(Form) != mrOk)
    return false;
  // Read into a local first, so the caller's Value stays as it was unless the whole path succeeds.
  int Number = 0;
  if (!TEEditInteger::ReadNumber(Form.Text(), Number))
    return false;
  Value = Number;
  return true;
}

// ---- string ----

TEEditString::TEEditString(QWidget *AOwner) : TForm(AOwner ? AOwner : QApplication::activeWindow()) {
  setObjectName(QStringLiteral("EEditString"));
  setWindowTitle(QStringLiteral("Wpisz tekst"));
  UseDialogFont(this);
  SetBorderStyle(bsSingle);
  SetPosition(poScreenCenter);
  auto *Layout = new QVBoxLayout(this);
  edText = new QLineEdit(this);
  edText->setObjectName(QStringLiteral("edText"));
  auto *Row = new QHBoxLayout;
  Layout->addWidget(edText);
  Layout->addLayout(Row);
  Row->addStretch(1);
  AddOkCancelButtons(Row);
  resize(187, 88);
}

void TEEditString::showEvent(QShowEvent *Event) {
  TForm::showEvent(Event);
  FocusAndSelect(edText, [this] { edText->selectAll(); });
}

// Password only masks what is shown. After OK the text comes back as typed, blanks included; on
// cancel Text is not touched.
bool EditStringDialog(QString &Text, const QString &Caption, bool Password) {
  TEEditString Form;
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  Form.edText->setText(Text);
  if (Password)
    Form.edText->setEchoMode(QLineEdit::Password);
  if (ShowModalForm(Form) != mrOk)
    return false;
  Text = Form.edText->text();
  return true;
}

// ---- number ----

TEEditFloat::TEEditFloat(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EEditFloat"));
  setWindowTitle(QStringLiteral("Edycja... "));
  resize(333, 150);
  ceValue = new TCalcEdit(ClientArea());
  ceValue->setObjectName(QStringLiteral("ceValue"));
  ceValue->setAlignment(Qt::AlignRight);
  ClientLayout()->addWidget(ceValue);
  ClientLayout()->addStretch(1);
}

bool TEEditFloat::ReadNumber(const QString &Text, double &Value) { return ReadDecimalText(Text, Value); }

// Keeps the number next to the exact text shown for it, the pair ReadValue() uses to recognise an
// untouched entry.
void TEEditFloat::SetValue(double Value) {
  FValue = Value;
  FShown = WholeDecimalText(Value);
  ceValue->setText(FShown);
}

// Unchanged text skips parsing, which also covers NaN and infinity: they show as an empty text,
// and OK on it returns the same value. Any other text must parse as a number.
bool TEEditFloat::ReadValue(double &Value) const {
  // The text as shown is the value as given, to its last bit.
  if (ceValue->text() == FShown) {
    Value = FValue;
    return true;
  }
  return ReadNumber(ceValue->text(), Value);
}

void TEEditFloat::SetModalResult(TModalResult Value) {
  double Number = 0;
  // An emptied edit is refused here as well, unless the dialog started empty, because it then no
  // longer equals FShown.
  if (Value == mrOk && !ReadValue(Number)) {
    StatusBar()->show();
    StatusBar()->showMessage(QStringLiteral("To nie jest liczba: %1").arg(ceValue->text()));
    ceValue->setFocus();
    ceValue->selectAll();
    return;
  }
  TEOkCancelDlg::SetModalResult(Value);
}

void TEEditFloat::showEvent(QShowEvent *Event) {
  TEOkCancelDlg::showEvent(Event);
  FocusAndSelect(ceValue, [this] { ceValue->selectAll(); });
}

bool EditFloatDialog(double &Value, const QString &Caption) {
  TEEditFloat Form;
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  Form.SetValue(Value);
  if (!Form.Execute())
    return false;
  // As with the integer, a local takes the number so that Value changes only when reading
  // succeeds.
  double Number = 0;
  if (!Form.ReadValue(Number))
    return false;
  Value = Number;
  return true;
}

// ---- combo box ----

TEEditComboBox::TEEditComboBox(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EEditComboBox"));
  setWindowTitle(QStringLiteral("Edycja"));
  cbValue = new QComboBox(ClientArea());
  cbValue->setObjectName(QStringLiteral("cbValue"));
  cbValue->setEditable(true);
  // Typed text is a result, not a new entry; without this, Enter would add it to the list.
  cbValue->setInsertPolicy(QComboBox::NoInsert);
  ClientLayout()->addWidget(cbValue);
  ClientLayout()->addStretch(1);
  resize(298, 112 + pnlButtons()->height());
  // The line edit exists only because the combo was made editable above.
  FocusAndSelect(cbValue, [this] { cbValue->lineEdit()->selectAll(); });
}

bool EditComboBoxDialog(const QString &Caption, QString &Text, const QString &Items) {
  TEEditComboBox Form;
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  TStringList List;
  // Items is a single string in comma-text form, taken apart by the list.
  List.SetCommaText(Items);
  Form.cbValue->addItems(List.ToStringList());
  // The order matters: adding items to an empty combo selects the first, and clearing the index
  // clears the edit text, so the caller's text must be set last.
  Form.cbValue->setCurrentIndex(-1);
  Form.cbValue->setEditText(Text);
  if (!Form.Execute())
    return false;
  // The text in the edit, which need not be one of the items.
  Text = Form.cbValue->currentText();
  return true;
}
