#pragma once
// The value-carrying popup menu of the pivot grid's context menus. Each item has a
// Value; a click records it in LastValue and, for values of 0 or more, raises
// OnItemClick (Sender = the menu), whose handler decodes it. The menu also keeps what
// it is about: the grid, the nodes and the dimension state under the right click, and
// the view generation they belong to (a click after the view rebuilt its trees acts on
// nothing).

#include "platform/gui/PopupMenu.h"

#include <cstdint>

class TCaptionNode;
class TDimensionState;
class TLabelNode;
class TSubLevelNode;

class TQuickMenuItem : public TMenuItem {
  Q_OBJECT

public:
  using TMenuItem::TMenuItem;
  int Value() const { return FValue; }
  void SetValue(int V) { FValue = V; }

private:
  int FValue = 0;
};

class TQuickMenu : public TPopupMenu {
  Q_OBJECT

public:
  // Check states AddItem takes: checked, radio-checked; any other value is unchecked.
  static constexpr int StateChecked = 0;
  static constexpr int StateRadio = 1;
  static constexpr int StateUnchecked = 2;

  using TPopupMenu::TPopupMenu;

  TQuickMenuItem *AddItem(const QString &Caption, int State, int Value);
  TQuickMenuItem *AddSubItem(TMenuItem *Parent, const QString &Caption, int State, int Value);
  void ClearItems();
  // The click of an item.
  void ItemClick(TObject *Sender);

  int LastValue() const { return FLastValue; }
  TNotifyEvent OnItemClick;

  // What the menu is about.
  QObject *Grid = nullptr;
  TCaptionNode *CaptionNode = nullptr;
  TLabelNode *LabelNode = nullptr;
  TSubLevelNode *SubLevelNode = nullptr;
  TDimensionState *DimState = nullptr;
  uint32_t ViewGeneration = 0;

private:
  int FLastValue = 0;
};
