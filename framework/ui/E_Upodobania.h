#pragma once
// The preferences editor: a list of preferences (name, value, value type) shown as a
// grid whose value cell is edited as its type asks (a pick list, a calendar, the memo,
// a file, the colour or the font dialog), and the values as it shows them and as it
// stores what the user types.

#include "framework/controls/E_OkCancelDlg.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <memory>

class QComboBox;
class TClientDataSet;
class TColumnEH;
class TDataSource;
class TGridList;

// The value types of a preferences row.
enum class TPreferenceType : int {
  Choice = 3,        // an index into the row's list
  Date = 7,          // a date stored as a number text, edited with a calendar
  DateText = 277,    // the same, typed only
  YesNo = 11,        // 1 or 0
  Suggested = 256,   // a text with suggestions from the list
  LongText = 266,    // in ValueMemo
  Binary = 267,      // in ValueBlob
  Colour = 279,      // a colour number
  Object = 367,
  Font = 468,        // the font's text in ValueMemo
  Graphic = 472,
  Icon = 473,
  Bitmap = 474,
  Metafile = 475,
};

// The text the value column shows for a row of type Type holding Value, with the row's
// list (one entry per line).
QString PreferenceDisplayText(int Type, const Variant &Value, const QString &ValueList);
// The value stored for text typed into a row of type Type: a choice's typed entry
// becomes its index, "tak" in any case 1 (else 0), a date its number with '.' decimals;
// other types store the text.
QString PreferenceInputValue(int Type, const QString &Typed, const QString &ValueList);
// The text the value's editor starts from: a date's short date, a choice's or a yes/no
// row's shown text, else the value itself.
QString PreferenceEditText(int Type, const Variant &Value, const QString &ValueList);

// The sort orders of the list, in the order of the sort box.
enum class TPreferenceSort { Category, Name, Value };

class TEUpodobania : public TEOkCancelDlg {
  Q_OBJECT

public:
  // Where the colour swatch starts in a colour row's value cell.
  static constexpr int SwatchLeft = 130;

  explicit TEUpodobania(QWidget *AOwner = nullptr);
  ~TEUpodobania() override;

  // The preferences' data packet into the list (its field definitions with it); the
  // value column then shows and takes values by type, in the remembered order.
  void LoadText(const QString &Text);
  QString SaveText();
  void SetSort(TPreferenceSort Sort);
  // The value column set up for the current row's type.
  void PrepareValueColumn();
  // The ellipsis of the current row's value.
  void EditValue();
  TColumnEH *ValueColumn() const;

  TGridList *GL;
  QComboBox *CBSort;
  TClientDataSet *cds() const { return FData.get(); }

protected:
  void resizeEvent(QResizeEvent *Event) override;

private:
  int RowType() const;
  void InstallValueHandlers();
  void EditRowValue(int Type);
  void PostField(const QString &FieldName, const QString &Value);

  std::unique_ptr<TClientDataSet> FData;
  std::unique_ptr<TDataSource> FSource;
  int FLastWidth = -1;
};

// Edits a preferences text (a client data set's packet); True and the edited text on OK.
bool EditPreferences(QString &Text);
// The preferences objects' edit operation opens this editor from the start-up of the
// user-interface services on ("E_Upodobania" of "UIServices").
void InstallPreferencesStartupUnit();
