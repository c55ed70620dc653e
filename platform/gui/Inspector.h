#pragma once
// A property inspector: a tree of categories and value items shown as two columns (name
// and value), with one editor open on the selected value item. Value items say how they
// show and take their value (a text, a check box, a list to choose from, an edit button,
// several rows); the inspector keeps no values of its own. Each level orders its items
// by insertion or alphabetically. A read-only inspector opens no editor and ignores
// clicks on check boxes.

#include "platform/gui/Color.h"

#include <QStringList>
#include <exception>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TInspector;

enum class TInspectorSortKind { Insertion, Alphabetical };

class TInspectorItem {
public:
  explicit TInspectorItem(const QString &Caption = {});
  virtual ~TInspectorItem();
  TInspectorItem(const TInspectorItem &) = delete;
  TInspectorItem &operator=(const TInspectorItem &) = delete;

  QString Name;
  QString Caption;
  bool Hidden = false;
  bool Expanded = false;
  // The order of this item's children.
  TInspectorSortKind SortKind = TInspectorSortKind::Insertion;

  TInspectorItem *Parent() const { return FParent; }
  int Count() const { return int(FItems.size()); }
  TInspectorItem *Item(int Index) const { return FItems.at(size_t(Index)).get(); }
  // Takes the item; answers it.
  template <class T> T *Add(std::unique_ptr<T> Item) {
    T *Raw = Item.get();
    AddItem(std::move(Item));
    return Raw;
  }
  void Clear();
  // The children in the order of SortKind (captions compared without case).
  std::vector<TInspectorItem *> OrderedItems() const;
  // Whether the item would be shown: it and every parent not hidden.
  bool IsShown() const;

  virtual bool IsCategory() const { return false; }

  // What a value item shows. Nothing for a category.
  virtual QString DisplayValue() const { return {}; }
  // The text its editor opens on: one SetDisplayValue takes back (by default the shown one).
  virtual QString EditValue() const { return DisplayValue(); }
  // Takes a text of the editor. Raises what the value's owner raises; the editor then stays open.
  virtual void SetDisplayValue(const QString &) {}
  virtual bool IsReadOnly() const { return false; }
  // Pending changes of the value's owner not yet applied.
  virtual bool HasPendingChanges() const { return false; }

  // Shown as a check box: Checked and SetChecked carry the value.
  bool ShowAsCheckBox = false;
  virtual bool Checked() const { return false; }
  virtual void SetChecked(bool) {}
  // An edit button beside the open editor runs OnEditButton.
  bool HasEditButton = false;
  std::function<void(TInspectorItem *)> OnEditButton;
  // The texts the editor offers to choose from (empty: free text).
  QStringList ValueList;
  // Rows of the editor (more than one: a multi-line editor).
  int EditorRows = 1;
  // A number the inspector's user hands to each item (the inspector reads nothing from it).
  int ItemOption = 0;

private:
  void AddItem(std::unique_ptr<TInspectorItem> Item);
  TInspectorItem *FParent = nullptr;
  std::vector<std::unique_ptr<TInspectorItem>> FItems;
};

class TInspectorCategoryItem : public TInspectorItem {
public:
  using TInspectorItem::TInspectorItem;
  bool IsCategory() const override { return true; }
};

class TInspector : public QWidget {
  Q_OBJECT

public:
  explicit TInspector(QWidget *Parent = nullptr);
  ~TInspector() override;

  TInspectorItem *Root() const { return FRoot.get(); }
  // Every item removed (an open editor closed without applying).
  void Clear();
  // Changes inside a bracket are shown once, at the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  // Shows the tree as the items say now (the selection kept when still shown).
  void Rebuild();

  int BandWidth = 300;
  // The name column's width.
  int Divider() const { return FDivider; }
  void SetDivider(int Value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  TColor BackgroundColor() const { return FBackground; }
  TColor DividerColor() const { return FDividerColor; }
  void SetColors(TColor Background, TColor DividerColor);

  TInspectorItem *Selected() const { return FSelected; }
  // Selects a shown item and opens its editor (a value item, not read-only).
  void Select(TInspectorItem *Item);

  bool EditorOpen() const;
  // The open editor's text control (a line edit, combo box or multi-line edit); nil
  // without one.
  QWidget *EditControl() const;
  // The open editor's text; empty without one.
  QString EditorText() const;
  void SetEditorText(const QString &Text);
  // Writes the editor's text into its item (nothing when it did not change); False when
  // the item refuses it: the editor stays open and OnApplyError gets the error.
  bool ApplyEditor();
  // Where refused values are reported (the default writes a warning).
  std::function<void(const std::exception &E)> OnApplyError;
  // Puts the item's value back into the editor.
  void CancelEditor();
  // The editor's edit button as a click would.
  void ClickEditButton();

  // The row shown for an item (-1 when not shown) and the rectangle of its value cell.
  QRect ValueRect(TInspectorItem *Item) const;
  QTreeWidget *Tree() const { return FTree; }

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void AddRows(TInspectorItem *Item, QTreeWidgetItem *Parent);
  void CloseEditor();
  void OpenEditor();
  void ApplyColors();
  QTreeWidgetItem *RowOf(TInspectorItem *Item) const;
  TInspectorItem *ItemOf(QTreeWidgetItem *Row) const;
  void RowChanged(QTreeWidgetItem *Row, int Column);

  std::unique_ptr<TInspectorItem> FRoot;
  QTreeWidget *FTree = nullptr;
  QWidget *FEditor = nullptr;
  TInspectorItem *FSelected = nullptr;
  int FUpdateCount = 0;
  int FDivider = 250;
  int FItemHeight = 20;
  bool FReadOnly = false;
  bool FFilling = false;
  TColor FBackground = clWindow;
  TColor FDividerColor = clBtnFace;
};
