#pragma once
// A date editor with a drop-down button, and the popup window such editors drop down.
//
// The editor asks one factory for its popup (PopupCalendarFactory), which the calendar
// unit of the framework installs at start-up; without a factory the button does
// nothing. The popup is a frameless window that takes the keyboard while it is open:
// Escape closes it cancelling, Enter accepting, other keys are the popup's own. A click
// outside it closes it cancelling. Accepting hands the popup's value to the editor.

#include "platform/classes/Object.h"
#include "platform/gui/ControlTypes.h"
#include "platform/rtl/Variant.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <functional>

class TPopupWindow : public QFrame {
  Q_OBJECT

public:
  // A popup of Editor (its owner: the popup goes with it).
  explicit TPopupWindow(QWidget *Editor);

  QWidget *Editor() const { return parentWidget(); }
  virtual Variant GetValue() const = 0;
  virtual void SetValue(const Variant &Value) = 0;
  // Whether W is part of the popup (an editor keeps the popup open for it): the popup
  // and everything inside it; descendants may count further controls of their own.
  virtual bool IsPopupControl(const QWidget *W) const;

  bool IsOpen() const { return FOpen; }
  // Shows the popup with its top left corner at ScreenPos, kept on the screen.
  void Popup(const QPoint &ScreenPos);
  // Hides the popup; OnCloseUp hears whether it was accepted.
  void CloseUp(bool Accept);
  std::function<void(bool Accept)> OnCloseUp;

protected:
  // A key while the popup is open, other than Escape and Enter; 0 = consumed.
  virtual void PopupKeyDown(TKey &Key, TShiftState Shift);
  void keyPressEvent(QKeyEvent *Event) override;
  void hideEvent(QHideEvent *Event) override;

private:
  bool FOpen = false;
};

using TPopupCalendarFactory = std::function<TPopupWindow *(QWidget *Owner)>;

// The factory of every date editor's popup; an empty one for none. Returns the former one.
TPopupCalendarFactory SetPopupCalendarFactory(TPopupCalendarFactory Factory);
const TPopupCalendarFactory &PopupCalendarFactory();

class TDateEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit TDateEdit(QWidget *AOwner = nullptr);

  // The date of the text (short date format of the format settings); 0 when the text
  // holds none.
  TDateTime Date() const;
  // Writes the date's text; 0 clears the text.
  void SetDate(TDateTime Value);
  // The date, or Null when the text holds none.
  Variant Value() const;

  // Opens the popup (made by the factory on first use) under the editor with the
  // editor's text as its value; nothing without a factory.
  void DropDown();
  TPopupWindow *Popup() const { return FPopup; }
  bool PopupVisible() const { return FPopup && FPopup->IsOpen(); }
  QAction *DropDownButton() const { return FButton; }

  // The date changed (typed, or accepted from the popup).
  TNotifyEvent OnChange;
  // The popup was just made by the factory: an owner sets it up (weekend days, say).
  std::function<void(TPopupWindow *Popup)> OnPopupMade;

protected:
  void keyPressEvent(QKeyEvent *Event) override;

private:
  void PopupClosed(bool Accept);

  QAction *FButton;
  QPointer<TPopupWindow> FPopup;
};
