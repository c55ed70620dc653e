#pragma once
// The display-format dialog ("Format pola"): a field's display format composed from a
// category, the number of decimals, the thousands separator, a currency and a postfix.
// It always opens on the general category; OK replaces the format with the one composed.
// The postfix and the currency are written between double quotes, so neither takes one.

#include "platform/gui/Form.h"
#include "platform/rtl/FieldType.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TButton;
class TListBox;
class TPanel;

enum class TFormatCategory : int { General = 0, Number = 1, Accounting = 2, Date = 3, Percent = 4, Text = 5 };

class TEFormatField : public TForm {
  Q_OBJECT

public:
  explicit TEFormatField(QWidget *AOwner = nullptr);

  TFormatCategory Category() const;
  void SetCategory(TFormatCategory Value);
  // The number of decimals chosen (the empty last entry is 7; none chosen is 0).
  int Decimals() const;
  // The numeric mask of the decimals and the separator switch.
  QString Mask() const;
  // The format the choices give.
  QString ComposeFormat() const;
  // The example panel's text.
  QString ExampleText() const;

  TListBox *LB;
  TPanel *POgolny, *PFormat;
  QLabel *LOgolny;
  QComboBox *CBPrecision, *CBWaluta, *CBDate;
  QCheckBox *CBSeparator;
  QLineEdit *EPostFix;
  QLabel *PanelExampleFmt;
  TButton *BtnOK, *BtnCancel, *BtnHelp;

private:
  void ShowCategory();
  void ShowExample(const QString &Extra);

  QString FExtra;
};

// Runs the dialog; on OK Format receives the composed format (True); Cancel leaves it
// (False). Neither argument presets the dialog.
bool ExecuteFormatDialog(QString &Format, TFieldType FieldType);
