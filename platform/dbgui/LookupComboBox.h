#pragma once
// A lookup combo box: an edit whose text completes to the rows of a list source, with a
// drop-down of those rows in list columns (the data-aware lookup list, DBLookupList.h).
// One row is chosen by the value of its key field; the edit value is that key.
//
// The list: outside grid mode the rows (the key and list fields) are read into a copy
// of the box's own, sorted by the first list column without regard to letter case and,
// with incremental filtering, narrowed to the rows whose first column starts with the
// typed text; it is read again whenever the list data set changes. In grid mode (large
// lists) the drop-down moves the list data set itself in its own order. With sync mode
// the list data set follows the row the user moves to.
//
// Typing (the style lsEditList): a character replaces the selection; when a row starts
// with the text typed so far (the text before the selection, plus an input method's
// pending preedit text), the edit shows that text followed by the row's rest, the rest
// selected, and the row becomes the focused one. Backspace removes the selection, or the
// character before the cursor, and completes nothing; a text no row starts with leaves no
// row chosen in the list. Enter commits: with the drop-down open, its chosen row when the
// list shows one; else the text: untouched since the value was set, the value stays; else
// the row spelt exactly so, or the one row equal to it but for case (the value held wins
// among several alike; several alike and none held open the drop-down on them to choose
// from); a text that names no row gives a Null edit value and the new-display-text
// notification. Escape closes the drop-down and puts back the held value's text; leaving
// the box does that too, except that a data-aware box takes its text as Enter would.
// Up, Down, Page Up and Page Down move in the open list; Alt+Down and F4 open and close it.
//
// Notifications: the edit value changed (from anywhere, code included), the drop-down
// closed by the user (a click on a row or Enter accept, Escape or a press outside do
// not), a text no row starts with was committed, and a click on an added button.
//
// Data-aware: with a data source and a data field the edit value is the field's value
// and a committed value is written to it (the data set put into edit first); a field
// that refuses it keeps its value, the box shows that again and the error passes on. A lookup
// field lists its lookup data set (key: its lookup key fields, list: its result field)
// and reads and writes its key fields.

#include "platform/data/DataSource.h"
#include "platform/gui/CustomControl.h"
#include "platform/rtl/Variant.h"

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QToolButton;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TDBLookupListBox;
class TField;
class TFieldDataLink;

enum class TDropDownListStyle : uint8_t { lsEditList, lsEditFixedList, lsFixedList };
enum class TEditButtonKind : uint8_t { bkDown, bkEllipsis, bkGlyph };

// One column of the drop-down. Width 0 takes the field's display width; a fixed column
// keeps its width, the last column that is not fixed takes the rest of the drop-down.
struct TLookupListColumn {
  QString FieldName;
  int Width = 0;
  int MinWidth = 0;
  bool Fixed = false;
};

class TLookupComboBox;

// The box's inner edit: its keys and input-method events go through the box.
class TLookupComboEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit TLookupComboEdit(TLookupComboBox *Box);

protected:
  void keyPressEvent(QKeyEvent *Event) override;
  void inputMethodEvent(QInputMethodEvent *Event) override;

private:
  friend class TLookupComboBox;
  TLookupComboBox *FBox;
};

class TLookupComboBox : public TCustomControl {
  Q_OBJECT

public:
  using TCloseUpEvent = std::function<void(TObject *Sender, bool Accepted)>;
  using TNewTextEvent = std::function<void(TObject *Sender, const QString &Text)>;
  using TButtonClickEvent = std::function<void(TObject *Sender, int ButtonIndex)>;

  explicit TLookupComboBox(QWidget *AOwner = nullptr);
  ~TLookupComboBox() override;

  // --- the list
  TDataSource *ListSource() const { return FListSource; }
  void SetListSource(TDataSource *Value);
  TDataSet *ListDataSet() const;
  const QString &KeyFieldNames() const { return FKeyFieldNames; }
  void SetKeyFieldNames(const QString &Value);
  // The list fields as a ";"-list; setting them makes one column per field.
  QString ListFieldNames() const;
  void SetListFieldNames(const QString &Value);
  std::vector<TLookupListColumn> &ListColumns() { return FColumns; }
  // Which column gives the edit its text.
  int ListFieldIndex() const { return FListFieldIndex; }
  void SetListFieldIndex(int Value);
  int DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(int Value);
  // The drop-down's width in pixels; 0: the box's width (or, auto-sized, the columns').
  int DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int Value);
  bool DropDownAutoSize() const { return FDropDownAutoSize; }
  void SetDropDownAutoSize(bool Value) { FDropDownAutoSize = Value; }
  // Height in pixels; 0: as many rows as DropDownRows.
  int DropDownHeight() const { return FDropDownHeight; }
  void SetDropDownHeight(int Value) { FDropDownHeight = std::max(0, Value); }
  TDropDownListStyle DropDownListStyle() const { return FListStyle; }
  void SetDropDownListStyle(TDropDownListStyle Value) { FListStyle = Value; }
  bool IncrementalFiltering() const { return FIncrementalFiltering; }
  void SetIncrementalFiltering(bool Value);
  bool GridMode() const { return FGridMode; }
  void SetGridMode(bool Value);
  bool SyncMode() const { return FSyncMode; }
  void SetSyncMode(bool Value) { FSyncMode = Value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool Value);
  bool CaseSensitiveSearch() const { return FCaseSensitive; }
  void SetCaseSensitiveSearch(bool Value) { FCaseSensitive = Value; }
  // Changes of the list's properties wait for the last EndUpdate, then rebind once.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }
  // Binds the list again: its fields, its rows (outside grid mode) and its layout.
  void ApplyListSettings();
  // Rows the list holds now (after the filter); the list data set's count in grid mode.
  int ListRowCount() const;
  TDBLookupListBox *List() const { return FList; }

  // --- buttons
  QToolButton *DropDownButton() const { return FButtons.front(); }
  // Adds a button after the others; its index.
  int AddButton(TEditButtonKind Kind);
  int ButtonCount() const { return int(FButtons.size()); }
  QToolButton *Button(int Index) const { return FButtons.at(size_t(Index)); }
  void SetButtonVisible(int Index, bool Value);

  // --- text and value
  TLookupComboEdit *InnerEdit() const { return FEdit; }
  QString Text() const;
  // Shows Value with the value held (Escape and leaving the box put it back).
  void SetText(const QString &Value);
  // The part of the text the user typed: the text before a selection that runs to its end.
  QString TypedText() const;
  // The input method's pending preedit text.
  const QString &PreeditText() const { return FPreedit; }
  const Variant &EditValue() const { return FEditValue; }
  // Sets the value and shows its row's text (the text stays when no row has it).
  void SetEditValue(Variant Value);
  // The last completion found a row.
  bool Found() const { return FFound; }
  // Completes Typed from the list as typing does: True when a row starts with it.
  bool LookupText(const QString &Typed);
  // The focused row's key (Null without one).
  Variant FocusedKey() const;

  // --- drop-down
  bool DroppedDown() const;
  void DropDown();
  // Closes the drop-down; Accept takes its row as the edit value; Notify raises OnCloseUp.
  void CloseUp(bool Accept, bool Notify = true);
  QWidget *PopupWindow() const { return FPopup; }

  // --- data-aware
  TDataSource *DataSource() const;
  void SetDataSource(TDataSource *Value);
  QString DataField() const;
  void SetDataField(const QString &Value);
  TField *Field() const;

  TNotifyEvent OnEditValueChanged;
  TCloseUpEvent OnCloseUp;
  TNewTextEvent OnNewLookupDisplayText;
  TButtonClickEvent OnEditButtonClick;

protected:
  // The box's typing (characters, Backspace, Enter, Escape) after OnKeyPress.
  void KeyPress(QChar &Key) override;
  // Navigation in the drop-down after OnKeyDown.
  void KeyDown(TKey &Key, TShiftState Shift) override;
  void DoExit(QWidget *NewFocus) override;
  void resizeEvent(QResizeEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  friend class TLookupComboEdit;
  class TListSourceLink;

  void EditKeyPress(QKeyEvent *Event);
  void EditInputMethod(QInputMethodEvent *Event);
  void HandleEditKey(QKeyEvent *Event);
  void HandleInputMethod(QInputMethodEvent *Event);
  void TypeChar(QChar Ch);
  void Commit();
  // Commits the edit's text (Enter without a drop-down); with MayAsk several rows alike
  // open the drop-down on them, without it they leave the value as it is (False).
  bool CommitText(bool MayAsk);
  // The keys of the rows whose text is Text: those spelt exactly so, else (without case
  // sensitivity) those equal but for case.
  std::vector<Variant> KeysOfText(const QString &Text);
  // Key becomes the value and the text of its row (found by Text when it has no key) the
  // edit's.
  void TakeKey(const Variant &Key, const QString &Text);
  // The list has a chosen row among those it shows.
  bool ListShowsChoice();
  // The edit shows the text of the value held.
  void RestoreHeldText();
  void ChangeEditValue(Variant Value);
  void ListChanged();
  // The list data set's rows changed (or merely moved: nothing to do then).
  void ListRowsChanged();
  // Whether the copy outside grid mode is older than the list data set's rows.
  bool RowsStale() const;
  // Reads the copy again when it is stale.
  void EnsureRows();
  void ReadRows();
  void BindList();
  void LayoutButtons();
  bool LocatePrefix(const QString &Prefix);
  bool LocateKey(TDataSet *DS, const Variant &Key);
  void FocusListRow();
  void SyncListDataSet();
  QString RowText();
  // The data set the drop-down lists (its rows read again first when they changed).
  TDataSet *ShownDataSet();
  bool RowMatches(TDataSet *DS) const;
  void FieldChanged();
  void WatchOutside(bool Value);
  QString EffectiveKeyFields() const;
  TDataSet *EffectiveListDataSet() const;

  TLookupComboEdit *FEdit;
  std::vector<QToolButton *> FButtons;
  std::vector<TEditButtonKind> FButtonKinds;
  QWidget *FPopup;
  TDBLookupListBox *FList;
  QPointer<TDataSource> FListSource;
  std::unique_ptr<TListSourceLink> FSourceLink;
  std::unique_ptr<TDataSource> FShownSource; // what the drop-down lists
  std::unique_ptr<TClientDataSet> FRows;     // the copy outside grid mode
  QPointer<TDataSet> FReadFrom;               // what the copy was read from
  uint64_t FReadVersion = 0;                  // and the version of its rows then
  std::unique_ptr<TDataSource> FLookupListSource;
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::vector<TLookupListColumn> FColumns;
  QString FKeyFieldNames;
  QString FFilterPrefix;
  QString FPreedit;
  Variant FEditValue;
  QString FHeldText; // the text shown with the value when it was set
  int FListFieldIndex = 0;
  int FDropDownRows = 8;
  int FDropDownWidth = 0;
  int FDropDownHeight = 0;
  int FUpdateCount = 0;
  TDropDownListStyle FListStyle = TDropDownListStyle::lsEditList;
  bool FIncrementalFiltering = false;
  bool FGridMode = false;
  bool FSyncMode = false;
  bool FSorted = false;
  bool FGridLines = true;
  bool FCaseSensitive = false;
  bool FDropDownAutoSize = false;
  bool FFound = false;
  bool FReading = false;
  bool FSettingValue = false;
  bool FWatching = false;
  bool FNeedsRebind = false;
};
