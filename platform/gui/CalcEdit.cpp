/*
 * Turns number texts into doubles and back, and runs a pocket calculator on top of that
 * conversion. Digits and mouse clicks both end in TCalcPopup::Press, which passes the key to
 * TCalculator and then refreshes the display. The calculator holds an accumulator, a pending
 * operation, the entry being typed and the value last shown; an empty entry means that the shown
 * value is the operand. TCalcEdit loads its text into the popup on each opening and writes the
 * result back when the popup closes with acceptance.
 */
#include "platform/gui/CalcEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace {

// More digits than a double holds would only show digits that are not there.
constexpr int CalcMaxDigits = 15;

} // namespace

// Blanks go first and commas become points, so "1 234,5" is read as 1234.5. "1,234.5" ends up with
// two points and is refused, since thousands separators are not recognised.
bool ReadDecimalText(const QString &Text, double &Value) {
  QString T;
  for (QChar C : Text)
    if (!C.isSpace())
      T += C == u',' ? QChar(u'.') : C;
  if (T.isEmpty()) {
    Value = 0;
    return true;
  }
  // Digits, one point and a sign only: no exponents, no "inf" or "nan".
  static const QRegularExpression Number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
  if (!Number.match(T).hasMatch())
    return false;
  bool Ok = false;
  const double V = QLocale::c().toDouble(T, &Ok);
  // The pattern sets no limit on length, so a text of several hundred digits can pass it and still
  // overflow a double.
  if (!Ok || !std::isfinite(V))
    return false;
  Value = V;
  return true;
}

QString DecimalText(double Value) {
  if (!std::isfinite(Value))
    return QString();
  if (Value == 0)
    return QStringLiteral("0"); // also -0
  // The exponent tells how many digits stand before the point, and the decimals fill up to 15.
  // 1234.5 has exponent 3 and gets 11 decimals; 0.05 has exponent -2 and gets 16. From exponent 14
  // upwards the count is 0, and the whole integer part is written out.
  const int Exponent = int(std::floor(std::log10(std::fabs(Value))));
  // Up to 350 places: the smallest doubles keep their digits too.
  const int Decimals = std::clamp(CalcMaxDigits - 1 - Exponent, 0, 350);
  QString T = QLocale::c().toString(Value, 'f', Decimals);
  // Zeros are cut only behind a point; without this test 100 would shrink to 1.
  if (T.contains(u'.')) {
    while (T.endsWith(u'0'))
      T.chop(1);
    if (T.endsWith(u'.'))
      T.chop(1);
  }
  if (T == QStringLiteral("-0"))
    T = QStringLiteral("0");
  return T.replace(u'.', u',');
}

// --- TCalculator ----------------------------------------------------------------------

void TCalculator::Start(double Value) {
  // Clearing leaves the entry empty, so the value set next counts as a result and not as typed
  // digits.
  Press(TCalcKey::Clear);
  FShown = std::isfinite(Value) ? Value : 0;
}

// The operand in use. An entry ending in its comma still reads as a number: "5," gives 5.
double TCalculator::Current() const {
  if (FEntry.isEmpty())
    return FShown;
  double V = 0;
  ReadDecimalText(FEntry, V);
  return V;
}

// Changes no state, so the popup can ask for the result on OK without pressing "=". With an
// operation pending and nothing typed, the shown value serves as the second operand: 2 + = gives
// 4.
std::optional<double> TCalculator::Evaluate() const {
  if (FFailed)
    return std::nullopt;
  const double B = Current();
  double R = B;
  switch (FPending) {
  case TOperation::None:
    return B;
  case TOperation::Plus:
    R = FAccumulator + B;
    break;
  case TOperation::Minus:
    R = FAccumulator - B;
    break;
  case TOperation::Multiply:
    R = FAccumulator * B;
    break;
  case TOperation::Divide:
    if (B == 0)
      return std::nullopt;
    R = FAccumulator / B;
    break;
  }
  if (!std::isfinite(R))
    return std::nullopt;
  return R;
}

// Settles the pending operation before storing the new one, which gives the left-to-right order.
// In 2 + 3 * 4 the "*" first turns the accumulator into 5, and "=" then computes 20.
void TCalculator::Operator(TOperation Op) {
  // A second operator in a row only replaces the first.
  if (FPending == TOperation::None || !FEntry.isEmpty()) {
    const std::optional<double> R = Evaluate();
    if (!R) {
      FFailed = true;
      return;
    }
    FAccumulator = FShown = *R;
  }
  FEntry.clear();
  FPending = Op;
}

void TCalculator::Press(TCalcKey Key) {
  // Handled ahead of the failure test, because Clear is the one key that must still work after an
  // error.
  if (Key == TCalcKey::Clear) {
    *this = TCalculator();
    return;
  }
  if (FFailed)
    return;
  switch (Key) {
  case TCalcKey::Comma:
    if (FEntry.isEmpty())
      FEntry = QStringLiteral("0,");
    else if (!FEntry.contains(u','))
      FEntry += u',';
    return;
  case TCalcKey::Plus:
    return Operator(TOperation::Plus);
  case TCalcKey::Minus:
    return Operator(TOperation::Minus);
  case TCalcKey::Multiply:
    return Operator(TOperation::Multiply);
  case TCalcKey::Divide:
    return Operator(TOperation::Divide);
  case TCalcKey::Equals: {
    const std::optional<double> R = Evaluate();
    if (!R) {
      FFailed = true;
      return;
    }
    // With the pending operation dropped, another "=" just returns the shown result, and a
    // following operator continues from it.
    FShown = *R;
    FEntry.clear();
    FPending = TOperation::None;
    return;
  }
  default: {
    // Relies on D0 to D9 being consecutive in TCalcKey and on every other key having its own case
    // above.
    const QChar Digit(u'0' + (int(Key) - int(TCalcKey::D0)));
    // A lone zero is replaced, so 0 then 5 gives "5"; "0," does not match and keeps its zero.
    if (FEntry == QStringLiteral("0"))
      FEntry.clear();
    int Digits = 0;
    for (QChar C : FEntry)
      Digits += C.isDigit() ? 1 : 0;
    // The comma is not counted, and digits beyond the fifteenth are ignored without an error.
    if (Digits < CalcMaxDigits)
      FEntry += Digit;
    return;
  }
  }
}

QString TCalculator::Display() const {
  if (FFailed)
    return QStringLiteral("E");
  return FEntry.isEmpty() ? DecimalText(FShown) : FEntry;
}

// --- TCalcPopup -----------------------------------------------------------------------

namespace {

struct TCalcButton {
  TCalcKey Key;
  const char16_t *Caption;
  const char *Name;
  int Row, Column;
};

// Rows are counted below the display, so the constructor adds 1 to each. C takes two columns of
// the last row and leaves the other two to OK.
const TCalcButton CalcButtons[] = {
    {TCalcKey::D7, u"7", "btn7", 0, 0},          {TCalcKey::D8, u"8", "btn8", 0, 1},
    {TCalcKey::D9, u"9", "btn9", 0, 2},          {TCalcKey::Divide, u"/", "btnDivide", 0, 3},
    {TCalcKey::D4, u"4", "btn4", 1, 0},          {TCalcKey::D5, u"5", "btn5", 1, 1},
    {TCalcKey::D6, u"6", "btn6", 1, 2},          {TCalcKey::Multiply, u"*", "btnMultiply", 1, 3},
    {TCalcKey::D1, u"1", "btn1", 2, 0},          {TCalcKey::D2, u"2", "btn2", 2, 1},
    {TCalcKey::D3, u"3", "btn3", 2, 2},          {TCalcKey::Minus, u"-", "btnMinus", 2, 3},
    {TCalcKey::D0, u"0", "btn0", 3, 0},          {TCalcKey::Comma, u",", "btnComma", 3, 1},
    {TCalcKey::Equals, u"=", "btnEquals", 3, 2}, {TCalcKey::Plus, u"+", "btnPlus", 3, 3},
    {TCalcKey::Clear, u"C", "btnClear", 4, 0},
};

QPushButton *MakeCalcButton(QWidget *Parent, const QString &Caption, const char *Name) {
  auto *B = new QPushButton(Caption, Parent);
  B->setObjectName(QLatin1String(Name));
  // The keyboard stays with the popup.
  B->setFocusPolicy(Qt::NoFocus);
  B->setAutoDefault(false);
  B->setMinimumSize(28, 24);
  return B;
}

} // namespace

TCalcPopup::TCalcPopup(QWidget *Editor) : TPopupWindow(Editor) {
  setObjectName(QStringLiteral("CalcPopup"));
  auto *Grid = new QGridLayout(this);
  Grid->setContentsMargins(3, 3, 3, 3);
  Grid->setSpacing(2);
  FDisplay = new QLabel(this);
  FDisplay->setObjectName(QStringLiteral("lblDisplay"));
  FDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FDisplay->setFrameShape(QFrame::Panel);
  FDisplay->setFrameShadow(QFrame::Sunken);
  Grid->addWidget(FDisplay, 0, 0, 1, 4);
  for (const TCalcButton &C : CalcButtons) {
    QPushButton *B = MakeCalcButton(this, QString::fromUtf16(C.Caption), C.Name);
    Grid->addWidget(B, C.Row + 1, C.Column, 1, C.Key == TCalcKey::Clear ? 2 : 1);
    connect(B, &QPushButton::clicked, this, [this, Key = C.Key] { Press(Key); });
  }
  QPushButton *Ok = MakeCalcButton(this, QStringLiteral("OK"), "btnOk");
  Grid->addWidget(Ok, 5, 2, 1, 2);
  connect(Ok, &QPushButton::clicked, this, [this] { CloseUp(true); });
  adjustSize();
  FDisplay->setText(FCalc.Display());
}

Variant TCalcPopup::GetValue() const {
  // A calculation still pending is finished here: with 2 + 3 entered, OK yields 5 without "=".
  const std::optional<double> R = FCalc.Evaluate();
  return R ? Variant(*R) : Null();
}

void TCalcPopup::SetValue(const Variant &Value) {
  double V = 0;
  if (!ReadDecimalText(VarToStr(Value), V))
    V = 0;
  FCalc.Start(V);
  FDisplay->setText(FCalc.Display());
}

void TCalcPopup::Press(TCalcKey Key) {
  FCalc.Press(Key);
  FDisplay->setText(FCalc.Display());
}

void TCalcPopup::PopupKeyDown(TKey &Key, TShiftState) {
  // Stays empty for a key the calculator does not use; that key is then left unchanged, while a
  // used one is set to 0.
  std::optional<TCalcKey> K;
  if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
    K = TCalcKey(int(TCalcKey::D0) + (Key - Qt::Key_0));
  else
    switch (Key) {
    case Qt::Key_Comma:
    case Qt::Key_Period:
      K = TCalcKey::Comma;
      break;
    case Qt::Key_Plus:
      K = TCalcKey::Plus;
      break;
    case Qt::Key_Minus:
      K = TCalcKey::Minus;
      break;
    case Qt::Key_Asterisk:
      K = TCalcKey::Multiply;
      break;
    case Qt::Key_Slash:
      K = TCalcKey::Divide;
      break;
    case Qt::Key_Equal:
      K = TCalcKey::Equals;
      break;
    case Qt::Key_C:
    case Qt::Key_Delete:
      K = TCalcKey::Clear;
      break;
    default:
      break;
    }
  if (!K)
    return;
  Press(*K);
  Key = 0;
}

// --- TCalcEdit ------------------------------------------------------------------------

TCalcEdit::TCalcEdit(QWidget *AOwner) : QLineEdit(AOwner) {
  FButton = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  FButton->setObjectName(QStringLiteral("DropDownButton"));
  connect(FButton, &QAction::triggered, this, [this] { DropDown(); });
}

void TCalcEdit::DropDown() {
  if (PopupVisible())
    return;
  // The popup is built on first use and kept for later openings. SetValue restarts its calculator
  // each time, so no pending operation or error carries over.
  if (!FPopup) {
    FPopup = new TCalcPopup(this);
    FPopup->OnCloseUp = [this](bool Accept) { PopupClosed(Accept); };
  }
  FPopup->SetValue(Variant(text()));
  FPopup->Popup(mapToGlobal(QPoint(0, height())));
}

void TCalcEdit::PopupClosed(bool Accept) {
  if (Accept && FPopup) {
    const Variant V = FPopup->GetValue();
    // After a calculator error the value is Null and not a double, so the text stays as it was
    // even on acceptance.
    if (V.Type() == varDouble)
      setText(DecimalText(V.AsDouble()));
  }
  setFocus(Qt::PopupFocusReason);
}
