#pragma once
// In-place editing in the data grid (JDBGridEH.h): TDBGridInplaceEdit, the cell editor,
// with a button at its right edge and three drop-downs — a pick list (TPopupListbox), a
// lookup list (the platform's data-aware lookup list) and the popup calendar — and
// "EDBCombo" (TInplaceDBComboBox), the hidden combo box whose type-ahead completes what
// is typed into a pick-list column.
//
// Edit styles: 0 plain, 1 ellipsis button (runs the grid's EditButtonClick), 2 pick
// list, 3 lookup list, 4 calendar. Drop-downs are frameless windows shown without
// taking the activation: the editor keeps the focus and hands them the keys while they
// are open; a press anywhere outside the editor and its drop-down closes it without
// accepting. They lie under the editor (above it when there is no room below), never
// wider than the screen and inside its available area.

#include "platform/gui/DateEdit.h"
#include "platform/gui/InplaceEdit.h"
#include "platform/rtl/Variant.h"

#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <functional>
#include <memory>

class TCustomDBGridEH;
class TColumnEH;
class TDataSource;
class TDBLookupListBox;
class TField;
class TJPopupCalendar;
class QPainter;
class QStyle;

enum class TEditStyle : uint8_t { Plain, Ellipsis, PickList, DataList, DateTime };

// A list box shown as a frameless window. Typing selects the first item that starts
// with the characters typed (at most 32 of them; a pause of more than 5 seconds starts
// over; Backspace and Escape clear them). Releasing the mouse inside the list closes
// it accepting, outside without.
class TPopupListbox : public QListWidget {
  Q_OBJECT

public:
  static constexpr int MaxSearchLength = 32;
  static constexpr int64_t SearchPauseMs = 5000;

  explicit TPopupListbox(QWidget *Owner);

  // One line of the font high (set by the editor from its font).
  int ItemHeight() const;
  void SetItemHeight(int Value);
  const QString &SearchText() const { return FSearchText; }
  // A key while the list is open (from the editor); 0 when consumed.
  void ListKeyDown(int &Key, Qt::KeyboardModifiers Modifiers, const QString &Text);
  std::function<void(bool Accept)> OnCloseUp;

protected:
  void keyPressEvent(QKeyEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;

private:
  void TypeAhead(QChar Ch);

  QString FSearchText;
  int64_t FSearchTickCount = 0;
  int FItemHeight = 13;
};

// "EDBCombo": hidden, in simple style, bound to the column's field and the grid's
// data source; its items are the column's PickValues when there are as many of them as
// PickList lines, else the PickList.
class TInplaceDBComboBox : public QComboBox {
  Q_OBJECT

public:
  explicit TInplaceDBComboBox(QWidget *Owner);

  void Bind(TField *Field, TDataSource *Source, const QStringList &Items);
  TField *Field() const;
  TDataSource *DataSource() const;
  const QString &Text() const { return FText; }
  int SelStart() const { return FSelStart; }
  int SelLength() const { return FSelLength; }
  void SetText(const QString &Text, int SelStart, int SelLength);
  // Its own type-ahead: the character replaces the selection; when an item starts with
  // the text so far, the text becomes that item with the rest selected and the
  // character is consumed (True).
  bool ProcessChar(QChar Ch);

private:
  QPointer<TField> FField;
  QPointer<TDataSource> FSource;
  QString FText;
  int FSelStart = 0;
  int FSelLength = 0;
};

class TDBGridInplaceEdit : public TInplaceEdit {
  Q_OBJECT

public:
  explicit TDBGridInplaceEdit(TCustomDBGridEH &Grid);
  ~TDBGridInplaceEdit() override;

  TCustomDBGridEH &DBGrid() const { return FDBGrid; }
  TEditStyle EditStyle() const { return FEditStyle; }
  // Decides the style, font, colour and read-only state for the current column.
  void UpdateContents();
  int ButtonWidth() const { return FButtonWidth; }
  // The button's rectangle in the editor (empty for the plain style).
  QRect ButtonRect() const;
  bool DroppedDown() const { return FListVisible; }
  void DropDown();
  void CloseUp(bool Accept);
  // The open drop-down's window (nil when closed).
  QWidget *ActiveList() const;
  TPopupListbox *PickList() const { return FPickList; }
  TDBLookupListBox *DataList() const { return FDataList; }
  TJPopupCalendar *Calendar() const { return FCalendar; }
  bool ButtonPressed() const { return FPressed; }
  // Where a drop-down of Size goes under (or above) an editor at EditorRect, inside
  // the Screen area (all in screen coordinates).
  static QRect PlaceDropDown(const QRect &EditorRect, QSize Size, const QRect &Screen);

protected:
  void KeyPress(QChar Ch) override;
  void keyPressEvent(QKeyEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void paintEvent(QPaintEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;
  void focusInEvent(QFocusEvent *Event) override;
  void focusOutEvent(QFocusEvent *Event) override;

private:
  TColumnEH *Column() const;
  void MakePopup(QWidget *Popup);
  void ShowPopup(QWidget *Popup, QSize Size);
  void StopTracking();
  void ForwardKey(QKeyEvent *Event);
  bool HandleDropDownKey(QKeyEvent *Event);
  void SyncFromDataList();
  void CloseUpDateTime(bool Accept);
  void CloseUpDataList(bool Accept);
  void CloseUpPickList(bool Accept);
  void BindComboBox();
  // Drop-downs closed at a press outside: the application's event filter is installed
  // while one is open.
  void WatchOutside(bool Value);

  TCustomDBGridEH &FDBGrid;
  TEditStyle FEditStyle = TEditStyle::Plain;
  TPopupListbox *FPickList = nullptr;
  TDBLookupListBox *FDataList = nullptr;
  TJPopupCalendar *FCalendar = nullptr;
  std::unique_ptr<TDataSource> FLookupSource;
  QPointer<QWidget> FActiveList;
  bool FListVisible = false;
  bool FPressed = false;
  bool FTracking = false;
  bool FWatching = false;
  bool FSkipNextChar = false;
  bool FShowingPopup = false;
  int FButtonWidth;
};

// The editor's button: an ellipsis (a raised frame with three dots, flat while pressed)
// or the drop-down arrow (pushed while pressed, inactive when Active is false).
void DrawEditButtonOn(QPainter &P, const QRect &R, bool Ellipsis, bool Pressed, bool Active, QStyle *Style);
