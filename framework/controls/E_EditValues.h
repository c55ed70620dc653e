#pragma once
// The value-entry dialogs: each entry makes its form without an owner, fills it, runs it
// through the modal runner, copies the result back on OK and frees it. Every entry
// answers True exactly when the dialog closed with OK; a cancel leaves every var argument
// as it was.

#include "framework/controls/E_OkCancelDlg.h"
#include "platform/rtl/DateTime.h"

#include <QAbstractSpinBox>
#include <QString>

class QCalendarWidget;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TCalcEdit;
class TDateEdit;
class TListBox;
class TPageControl;
class TStrings;

bool EditDateDialog(const QString &Caption, TDateTime &Date, bool WithCalendar);
bool EditMonthDialog(int &Month, const QString &Caption);
// The first day of the chosen month (January when YearOnly), set only on OK.
bool ChooseYearMonthDialog(TDateTime &Date, const QString &Caption, bool YearOnly, TDateTime Initial);
// The dialog stays open, saying why, while its text is no integer (see TEEditInteger).
bool EditIntegerDialog(int &Value, const QString &Caption, const QString &Hint);
bool EditStringDialog(QString &Text, const QString &Caption, bool Password);
// Shows Value whole; the text read with blanks dropped and "," or "." as the decimal
// separator (the text as shown gives Value back unchanged); the dialog stays open while
// the text is no number; an empty text is 0.
bool EditFloatDialog(double &Value, const QString &Caption);
bool EditMemoDialog(QString &Text, const QString &Caption);
// False without a window when Strings is null.
bool EditStringsDialog(TStrings *Strings, const QString &Caption);
// Items: a comma text.
bool EditComboBoxDialog(const QString &Caption, QString &Text, const QString &Items);

// KeyOptions bits of the name=value editor.
enum TValueListKeyOption : int { koKeyEdit = 1, koRowAdd = 16, koRowDelete = 256, koUniqueKeys = 4096 };
// Buttons bits: 1 the button panel, with 16 "&Otwórz", with 256 "&Zachowaj".
enum TValueListButton : int { vbPanel = 1, vbOpen = 16, vbSave = 256 };
// The dialog refuses OK while a key holds "=" or a line break, a value a line break, or
// (koUniqueKeys) two keys are equal.
bool EditValueListDialog(QString &Text, int FixedCols, const QString &Caption, int Buttons,
                         const QString &TitleCaptions, int KeyOptions);

// Kind: 0 dates, 1 month, 2 quarter, 3 year. Returns the modal result (mrOk on "Wybierz").
TModalResult EditDateRangeDialog(const QString &Caption, int &Kind, TDateTime &DateFrom, TDateTime &DateTo);

// The memo's and the value list's file filter.
extern const QString TextFileFilter;
// A text file by the text-file rules (a byte-order mark decides, else Windows-1250), an
// RTF file (by its extension or its first bytes) as its text; raises EFOpenError.
QString LoadTextOrRtf(const QString &FileName);
// Writes Text as Windows-1250 with CR LF line breaks, whole or not at all.
void SaveAnsiText(const QString &FileName, const QString &Text);

class TEEditDate : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEEditDate(bool WithCalendar, QWidget *AOwner = nullptr);
  void SetDate(TDateTime Value);
  // The visible control's date; False when the date edit holds no date.
  bool ReadDate(TDateTime &Value) const;
  bool ApplyResult() override;
  // OK is refused, the reason in the status bar, while the date edit holds no date.
  void SetModalResult(TModalResult Value) override;

  QLabel *lblDate;
  QCalendarWidget *MonthCalendar;
  TDateEdit *DateEdit;
  QPushButton *btToday;

private:
  void ShowCalendarDate();
  bool FWithCalendar;
};

class TEEditMonth : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEEditMonth(QWidget *AOwner = nullptr);
  QComboBox *cbMonth;
};

class TEYearMonthChoice : public TForm {
  Q_OBJECT

public:
  explicit TEYearMonthChoice(QWidget *AOwner = nullptr);
  void Setup(bool YearOnly, TDateTime Initial);
  TDateTime ChosenDate() const;

  QLabel *lblCaption;
  QComboBox *cbMonth;
  QSpinBox *seYear;
};

// The integer dialog's editor: its text stays as typed (no system locale reads it: one
// took "12,5" for 125) and TEEditInteger::ReadNumber reads it; the arrows step from the
// number it holds.
class TIntegerSpinEdit : public QAbstractSpinBox {
  Q_OBJECT

public:
  explicit TIntegerSpinEdit(QWidget *Parent = nullptr);
  void SetText(const QString &Text);
  void stepBy(int Steps) override;

protected:
  StepEnabled stepEnabled() const override;
};

class TEEditInteger : public TForm {
  Q_OBJECT

public:
  explicit TEEditInteger(QWidget *AOwner = nullptr);
  void SetHint(const QString &Hint);
  void SetValue(int Value);
  QString Text() const;
  // The integer a text stands for, read the program's way whatever the system's locale:
  // blanks dropped, digits with an optional sign; False for an empty text, a fraction,
  // letters or a number beyond the int range.
  static bool ReadNumber(const QString &Text, int &Value);
  // OK is refused, the reason shown under the editor, while the text is no integer.
  void SetModalResult(TModalResult Value) override;
  TIntegerSpinEdit *seValue;
  QLabel *lblRefused;
  QPlainTextEdit *mmHint;

protected:
  void showEvent(QShowEvent *Event) override;
};

class TEEditString : public TForm {
  Q_OBJECT

public:
  explicit TEEditString(QWidget *AOwner = nullptr);
  QLineEdit *edText;

protected:
  void showEvent(QShowEvent *Event) override;
};

class TEEditFloat : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEEditFloat(QWidget *AOwner = nullptr);
  // The number the text stands for (see EditFloatDialog); False when it is none.
  static bool ReadNumber(const QString &Text, double &Value);
  // Shows Value whole (every digit it needs to read back as itself, at least two decimals).
  void SetValue(double Value);
  // The editor's number: the value given while the text is the one shown for it.
  bool ReadValue(double &Value) const;
  void SetModalResult(TModalResult Value) override;
  TCalcEdit *ceValue;

protected:
  void showEvent(QShowEvent *Event) override;

private:
  double FValue = 0;
  QString FShown;
};

class TEEditMemo : public TForm {
  Q_OBJECT

public:
  explicit TEEditMemo(QWidget *AOwner = nullptr);
  QPlainTextEdit *reMemo;
  QPushButton *btOpen, *btSave, *btOk, *btCancel;

protected:
  void showEvent(QShowEvent *Event) override;

private:
  void OpenFile();
  void SaveFile();
  QString FOpenName, FSaveName;
};

class TEEditComboBox : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEEditComboBox(QWidget *AOwner = nullptr);
  QComboBox *cbValue;
};

class TEEditValueList : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEEditValueList(QWidget *AOwner = nullptr);
  void Setup(const QString &Text, int FixedCols, int Buttons, const QString &TitleCaptions, int KeyOptions);
  QString Lines() const;
  // Why the grid's lines cannot be taken (empty when they can).
  QString Problem() const;
  void SetModalResult(TModalResult Value) override;

  QTableWidget *ValueList;
  QWidget *pnlFileButtons;
  QPushButton *btOpen, *btSave;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void SetLines(const QString &Text);
  void AddRow(const QString &Key, const QString &Value);
  int FKeyOptions = 0;
  int FFixedCols = 0;
};

class TEDateRange : public TForm {
  Q_OBJECT

public:
  explicit TEDateRange(QWidget *AOwner = nullptr);
  // Opens the page of Kind (above 3: the current page stays) and takes the whole period of
  // that page's kind around DateFrom (the dates page: DateFrom to DateTo). Choosing
  // another page does the same from the range's start.
  void Setup(int Kind, TDateTime DateFrom, TDateTime DateTo);
  int Kind() const;
  TDateTime DateFrom() const { return FFrom; }
  TDateTime DateTo() const { return FTo; }
  QString Header() const;

  QLabel *lblHeader, *lblRange;
  TPageControl *Pages;
  QDateEdit *dtFrom, *dtTo;
  TListBox *lbMonth, *lbMonthYear, *lbQuarter, *lbQuarterYear, *lbYear;
  QWidget *rgGrouping;
  QPushButton *btOK, *btCancel;

private:
  void Recompute();
  void Synchronise();
  void Today();
  TDateTime FFrom = 0, FTo = 0;
  int FSetting = 0;
};
