#pragma once
// Popup menus: a tree of items (caption, checked or radio-checked, enabled, visible,
// hint, tag, image index, help context, bitmap, action, a submenu of their own) owned
// by the menu, shown as a QMenu built for each popup. A caption "-" is a separator.
// Clicking an item calls its Click, which raises OnClick (Sender = the item) or, without
// a handler, executes the item's action.
//
// Tests replace the menu loop with a hook (SetPopupHook): Popup then hands the menu
// and its screen point to the hook, which reads the items and clicks one.

#include "platform/classes/Object.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <vector>

class QMenu;
class TAction;
class TImageList;

class TMenuItem : public QObject {
  Q_OBJECT

public:
  explicit TMenuItem(QObject *AOwner = nullptr);
  ~TMenuItem() override;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString &Value) { FCaption = Value; }
  bool IsSeparator() const { return FCaption == QLatin1String("-"); }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value) { FChecked = Value; }
  // Drawn as a radio item when checked.
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value) { FRadioItem = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  // A hidden item is left out of the popup.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  QString Hint() const { return FHint; }
  void SetHint(const QString &Value) { FHint = Value; }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  // Shown beside the caption when not null.
  const QPixmap &Bitmap() const { return FBitmap; }
  void SetBitmap(const QPixmap &Value) { FBitmap = Value; }
  // The images of the submenu (not owned).
  TImageList *SubMenuImages() const { return FSubMenuImages; }
  void SetSubMenuImages(TImageList *Value) { FSubMenuImages = Value; }
  // The action the item stands for (not owned; forgotten when it is destroyed). Setting
  // it takes the action's caption, hint, image index, enabled, checked and visible.
  TAction *Action() const;
  void SetAction(TAction *Value);

  // The submenu: items owned by this one, in their order.
  int Count() const { return int(FItems.size()); }
  TMenuItem *Items(int Index) const { return FItems[size_t(Index)]; }
  TMenuItem *Parent() const { return FParent; }
  // Takes the item over (it leaves its former parent).
  void Add(TMenuItem *Item);
  // Takes the item over at Index (clamped to 0..Count).
  void Insert(int Index, TMenuItem *Item);
  // The position of Item in the submenu; -1 when it is not there.
  int IndexOf(const TMenuItem *Item) const;
  // Frees the item.
  void Delete(int Index);
  void Clear();

  // What choosing the item does.
  virtual void Click();
  TNotifyEvent OnClick;

private:
  void Detach(TMenuItem *Item);

  QString FCaption;
  bool FChecked = false;
  bool FRadioItem = false;
  bool FEnabled = true;
  bool FVisible = true;
  QString FHint;
  int FTag = 0;
  int FImageIndex = -1;
  int FHelpContext = 0;
  QPixmap FBitmap;
  TImageList *FSubMenuImages = nullptr;
  QPointer<QObject> FAction;
  TMenuItem *FParent = nullptr;
  std::vector<TMenuItem *> FItems;
};

class TPopupMenu : public QObject {
  Q_OBJECT

public:
  using TPopupHook = std::function<void(TPopupMenu &Menu, QPoint ScreenPoint)>;

  explicit TPopupMenu(QObject *AOwner = nullptr);
  ~TPopupMenu() override;

  // The top level of the menu.
  TMenuItem *Items() const { return FItems; }
  // Shows the menu at a screen point and returns when it closes, the chosen item's
  // Click done.
  void Popup(int X, int Y);
  // The QMenu the items make (the caller owns it).
  QMenu *BuildMenu(QWidget *Parent = nullptr) const;
  // Whether a control shows the menu by itself on a right click (True by default).
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  // The control that showed the menu last (set by that control; forgotten when it goes).
  QObject *PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(QObject *Value) { FPopupComponent = Value; }

  // Installed by tests; an empty hook restores the menu loop. Returns the former one.
  static TPopupHook SetPopupHook(TPopupHook Hook);

private:
  TMenuItem *FItems;
  bool FAutoPopup = true;
  QPointer<QObject> FPopupComponent;
};
