#pragma once
// A number editor with a drop-down calculator.
//
// The editor is a plain line edit (typing in it is untouched); its button drops down a
// pocket calculator that starts from the number in the text. The calculator evaluates
// strictly left to right, as a pocket calculator does (2 + 3 * 4 = 20). Its OK (or
// Enter) puts the result into the text; Escape, or a click outside it, closes it leaving
// the text as it was, and so does OK while the calculator shows an error.

#include "platform/gui/DateEdit.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <optional>

class QLabel;
class QPushButton;

// The number a text stands for: blanks dropped, "," or "." as the decimal separator,
// digits with an optional sign only (no exponent, "inf" or "nan"); an empty text is 0.
// False, Value untouched, when the text is no number.
bool ReadDecimalText(const QString &Text, double &Value);
// Value with at most 15 significant digits, a decimal comma, no exponent and no
// trailing zeros (what ReadDecimalText reads back).
QString DecimalText(double Value);

enum class TCalcKey { D0, D1, D2, D3, D4, D5, D6, D7, D8, D9, Comma, Plus, Minus, Multiply, Divide, Equals, Clear };

// The calculator's arithmetic, apart from any window.
class TCalculator {
public:
  // Clears and shows Value as a result: a digit starts a new number, an operator
  // continues from it.
  void Start(double Value);
  void Press(TCalcKey Key);
  // What the display shows: the number being typed, the last result, or "E" after an
  // error (a division by zero or an overflow; only C leaves it).
  QString Display() const;
  bool Failed() const { return FFailed; }
  // What "=" would give now; none after an error or when it would fail.
  std::optional<double> Evaluate() const;

private:
  enum class TOperation { None, Plus, Minus, Multiply, Divide };
  double Current() const;
  void Operator(TOperation Op);

  double FAccumulator = 0, FShown = 0;
  TOperation FPending = TOperation::None;
  QString FEntry; // the digits being typed (with a comma); empty when none are
  bool FFailed = false;
};

class TCalcPopup : public TPopupWindow {
  Q_OBJECT

public:
  explicit TCalcPopup(QWidget *Editor);

  // The result of the calculation (pending operation included), or Null after an error.
  Variant GetValue() const override;
  // Starts from the number of the text Value stands for (0 when it is none).
  void SetValue(const Variant &Value) override;

  const TCalculator &Calculator() const { return FCalc; }
  QLabel *Display() const { return FDisplay; }

protected:
  void PopupKeyDown(TKey &Key, TShiftState Shift) override;

private:
  void Press(TCalcKey Key);

  TCalculator FCalc;
  QLabel *FDisplay;
};

class TCalcEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit TCalcEdit(QWidget *AOwner = nullptr);

  // Opens the calculator under the editor, starting from the text's number.
  void DropDown();
  TCalcPopup *Popup() const { return FPopup; }
  bool PopupVisible() const { return FPopup && FPopup->IsOpen(); }
  QAction *DropDownButton() const { return FButton; }

private:
  void PopupClosed(bool Accept);

  QAction *FButton;
  QPointer<TCalcPopup> FPopup;
};
