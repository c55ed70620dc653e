#pragma once
// The editor of one filter condition inside the filter-set frame: the item's
// kind and operator choose one of six pages, the page's editors show the
// bounds, and every change goes straight back into the item. The rules that
// need no widgets (operator lists, page modes, the integer rule, the month
// menu, the IN summary, the IN look-up) are free functions beside the frame.

#include "framework/data/JFilters.h"
#include "platform/classes/Object.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class TActionCore;
class TAction;
class TArrayIN;
class TButton;
class TClientDataSet;
class TDataSet;
class TDateEdit;
class TGridList;
class TLookupComboBox;
class TPageControl;

// --- Rules without widgets ------------------------------------------------------------------

// The editor kinds of TFilterItem::GetEditorKind.
enum class TFilterEditorKind : int { Text = 0, Date = 1, Number = 2, Lookup = 3, Logical = 4 };

// What the frame shows for an item; None before an item is chosen, Custom is never chosen.
enum class TFilterPageMode : int {
  None = -1,
  Text = 0,
  TextRange = 1,
  LookupEdit = 2,
  LookupEditRange = 3,
  LookupList = 4,
  LookupListIN = 5,
  Date = 6,
  DateRange = 7,
  Logic = 8,
  Custom = 9,
  Nested = 10,
};

TFilterPageMode ChooseFilterPageMode(TFilterEditorKind Kind, TFilterFlag Flag, bool HasNested);

// The item editor's caption of an operator ("rowne jest ...").
QString FilterItemFlagCaption(TFilterFlag Flag);

// One entry of an operator combo: its caption and its code.
struct TFilterFlagEntry {
  QString Caption;
  TFilterFlag Code;
  friend bool operator==(const TFilterFlagEntry &, const TFilterFlagEntry &) = default;
};
using TFilterFlagList = QList<TFilterFlagEntry>;

// The offered codes in code order, each with Caption(code).
TFilterFlagList BuildFilterFlagList(TSetFilterFlag Avaible, QString (*Caption)(TFilterFlag));
// The entry holding Code; -1 when the list does not offer it.
int IndexOfFilterFlag(const TFilterFlagList &List, TFilterFlag Code);

// An integer field's bound as typed: digits only, with one minus kept only in
// front ("1-2" is 12, never a subtraction).
QString CleanIntegerText(const QString &Text);

// A float or decimal field's bound as typed, as a number text with "." whatever
// separator was typed: digits, one minus kept only in front, and the decimal
// separator, which is the last "," or "." unless that mark occurs more than once
// (then every "," and "." groups thousands, as do blanks): "879 405,21" and
// "879,405.21" are both "879405.21".
QString CleanDecimalText(const QString &Text);

// The "Inny miesiąc" menu for a program started on Today: every month of the
// last twelve (this year's up to the current month, last year's after it),
// then the whole current year (tag 0).
struct TMonthMenuEntry {
  QString Caption;
  int Tag;  // the month, 0 for the whole year
  int Year;
};
QList<TMonthMenuEntry> OtherMonthMenu(QDate Today);

// First and last day of Month of Year; Month 0 is the whole year.
struct TDateRange {
  TDateTime First;
  TDateTime Last;
};
TDateRange MonthRange(int Month, int Year);

// The text a list of chosen values shows: the first five texts joined with ","
// (empty ones skipped), "-" for none.
QString FilterInSummary(const QStringList &Texts);

// Membership in an IN list as TArrayIN::IndexOf answers it, looked up in hashes
// built once: a refilter of many records against a long list stays linear.
class TInValueSet {
public:
  TInValueSet() = default;
  explicit TInValueSet(const TArrayIN *List);
  bool Contains(const Variant &Value) const;
  bool Empty() const { return FCount == 0; }

private:
  const TArrayIN *FList = nullptr;
  int FCount = 0;
  bool FSlow = false; // dates or arrays: asked of the list itself
  QSet<int64_t> FInts, FTextInts;
  QSet<double> FFloats, FTextFloats;
  QSet<QString> FTexts;
};

// A bound of a numeric key field for locating: numbers stay, a text becomes its
// number when it reads as one; otherwise Null (nothing to locate).
Variant NumericLookupKey(const Variant &Bound);

// --- The frame --------------------------------------------------------------------------------

class TFRFiltersFilterItem : public QWidget {
  Q_OBJECT

public:
  static inline const QString InfoPrefix = QStringLiteral("  ");

  explicit TFRFiltersFilterItem(QWidget *AOwner = nullptr);
  ~TFRFiltersFilterItem() override;

  TFilterItem *Item() const { return FItem; }
  // Loads Item (nothing when it is the one shown); nil clears the frame.
  void SetItem(TFilterItem *Item);
  TFilterPageMode PageMode() const { return FPageMode; }
  TFilterEditorKind EditorKind() const { return FEditorKind; }
  bool Updating() const { return FUpdating; }
  const TFilterFlagList &FlagList() const { return FFlagList; }

  void BuildFlagList();
  void LoadValues();
  void LinkLookupGrid();
  void ChoosePage();
  void PositionLookup();
  void PrepareSelectedValues();
  // Refilters the selected-values list (one hash of the IN values per pass).
  void RefilterSelected();
  void ApplyActive();
  // The value editors (not the nested page) follow the item's Active state.
  void SetEditorEnabled(bool Value);
  void SetFlag(TFilterFlag Flag);
  // The description line; outside loading, the lookup list's choice goes into the item
  // first (TakeListChoice).
  void RefreshInfo();
  // The item takes the lists' choice: the summary of the IN values, or the lookup list's
  // current record as the value.
  void TakeListChoice(TDataSet &Lookup);
  void EditNestedFilters();
  // A character typed in the filter list: the page's first editor takes it.
  bool ForwardKey(const QString &Text);

  // Date-range helpers.
  void SetToday();
  void SetCurrentMonth();
  void SetPreviousMonth();
  void SetOtherMonth(int Tag);
  void EditDateRange();

  // The clock of the month helpers and menu (tests fix it).
  static std::function<QDate()> Today;

  TNotifyEvent OnItemChanged;
  TNotifyEvent OnNextItem;
  TNotifyEvent OnPreviousItem;

  // Controls, named as the stored forms name them.
  QGroupBox *CBxMain;
  QCheckBox *CBActive, *CBNegacja;
  TPageControl *PC;
  QWidget *TS_String, *TS_DateTime, *TS_Lista, *TS_Logic, *TS_Custom, *TS_Nesteted;
  QLabel *LNazwa, *LDate, *LDo1, *LDo2, *LChoice, *PanelInfo;
  QLineEdit *E_S1, *E_S2;
  TLookupComboBox *E_S1L, *E_S2L;
  TDateEdit *E_D1, *E_D2;
  QComboBox *CBFlag, *CBDateFlag, *CBListFlag;
  TButton *BtnToday, *BtnMonth, *BtnPrevMonth, *BtnOtherMonth, *BtnDateRange, *BtnBrowse, *BtnCustom, *BtnChoice,
      *BtnNested, *BtnAdd, *BtnRemove, *BtnClear;
  QMenu *OtherMonthMenuWidget;
  QWidget *PanelSel, *PanelSelRight, *PanelLists;
  TGridList *GL, *GLSel;
  TClientDataSet *cdsFilterItem, *cdsSel;
  TDataSource DSLookup, DSSel;
  TActionCore *ActionNextItem, *ActionPreviousItem, *ActionSelectAll, *ActionAdd, *ActionRemove, *ActionGoToCBFlags,
      *ActionGoToEX1, *ActionEditNestedFilters;
  TAction *ActionClear, *ActionSrchSimilar;

private:
  void BuildControls();
  void BuildActions();
  void UpdateActions();
  QComboBox *PageCombo() const;
  void FlagComboChanged(QComboBox *Combo);
  void S1Changed();
  void S2Changed();
  void S1LChanged();
  void S2LChanged();
  void D1Changed();
  void D2Changed();
  void SetDates(TDateTime First, TDateTime Last, bool MakeBetween);
  void Edited();
  void AddSelected();
  void RemoveSelected();
  void ClearSelected();
  void LookupRecordChanged();
  TDataSet *LookupDataSet() const;

  TFilterItem *FItem = nullptr;
  TFilterEditorKind FEditorKind = TFilterEditorKind::Text;
  TFilterPageMode FPageMode = TFilterPageMode::None;
  bool FUpdating = true;
  TFilterFlagList FFlagList;
  TInValueSet FInSet;
  class TLookupLink;
  std::unique_ptr<TLookupLink> FLookupLink;
};
