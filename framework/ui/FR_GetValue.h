#pragma once
// The value-entry frame: a list of named values (pages, sections and value items of an
// entered-values list) turned into the fields of a one-record in-memory data set and
// shown in a property inspector, one category per section, or as section pages built
// from an XML form. A review data set instead shows that data set's fields, read-only
// as its own state says. TEGetValue is the OK/Cancel dialog around it and GetValues the
// routine that asks for values with it.
//
// A list value holds a number: its captions (VarItemList) are shown, its value lines
// (VarItemValues, else the captions) are stored.

#include "platform/gui/Form.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TEditVarItem;
class TEditVariants;
class TField;
class TInspector;
class TInspectorItem;
class TPageControl;
class TXMLForm;
class QToolButton;

class TFRGetValue : public QWidget {
  Q_OBJECT

public:
  explicit TFRGetValue(QWidget *Parent = nullptr);
  ~TFRGetValue() override;

  // Keeps a copy of Values, fills the value list with one item per value (name and code
  // of the same index) and loads the sections. Raises before anything changes when the
  // three lists differ in length. False.
  bool SetValues(const QStringList &Names, const std::vector<Variant> &Values, const std::vector<int> &Types);
  // The sections of the current page and its page type.
  void LoadSections();
  // The inspector or the section pages over a new record. True.
  bool Build();
  // Each value item takes its field's value (nothing in review mode). True.
  bool StoreValues();
  // The value items' values in list order, as far as Values reaches. False.
  bool ReadValues(std::vector<Variant> &Values) const;

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool ItemOption() const { return FItemOption; }
  void SetItemOption(bool Value);
  bool HideInvisible() const { return FHideInvisible; }
  void SetHideInvisible(bool Value);

  // The list in use: the external one when set, else the frame's own.
  TEditVariants *GetVariants() const;
  void SetVariants(TEditVariants *Value);
  TEditVariants *Sections() const { return FSections.get(); }

  // "*" for an empty name.
  QString PageName() const { return FPageName; }
  void SetPageName(const QString &Value);
  // 0 inspector, 1 section pages.
  int PageType() const { return FPageType; }
  TDataSet *ReviewDataSet() const { return FReviewDataSet; }
  void SetReviewDataSet(TDataSet *Value) { FReviewDataSet = Value; }
  const std::vector<Variant> &GivenValues() const { return FGivenValues; }
  TXMLForm *Form() const { return FForm.get(); }
  // The registered categories ("*" for the root) with their inspector items.
  const QStringList &CategoryNames() const { return FCategoryNames; }
  TInspectorItem *CategoryItem(const QString &Name) const;

  // An inspector editor holds a changed text, or the selected item has pending changes.
  bool IsEditing() const;
  // The inspector's edit button on Item (memo text, date).
  void EditItem(TInspectorItem *Item);
  // The value item a field of cds stands for; nil for any other field.
  TEditVarItem *ItemOfField(const TField *Field) const;
  // Whether a value item is a choice from a list.
  static bool IsListValue(const TEditVarItem *Item);

  TInspector *JvInspector1 = nullptr;
  TClientDataSet *cds = nullptr;
  TDataSource *DS = nullptr;
  QMenu *PopupMenu = nullptr;
  QAction *CatSortDefault = nullptr;
  QAction *CatSortAlpha = nullptr;
  QAction *ValSortDefault = nullptr;
  QAction *ValSortAlpha = nullptr;
  QAction *HideInvisibleItem = nullptr;

private:
  void BuildDataSet();
  void BuildInspectorPage();
  void BuildSectionPages();
  void ApplyInspectorSettings();
  void ConfigureDataItem(TInspectorItem *Item, TField *Field, TEditVarItem *VarItem);
  void ItemValueToField(const TEditVarItem *Item, TField *Field) const;
  void FieldValueToItem(TField *Field, TEditVarItem *Item) const;
  void SetCategorySort(bool Alphabetical);
  void SetValueSort(bool Alphabetical);
  TInspectorItem *AddCategory(const QString &Name, const QString &Caption);

  std::unique_ptr<TEditVariants> FValues;
  std::unique_ptr<TEditVariants> FSections;
  QPointer<TEditVariants> FExternal;
  std::unique_ptr<TXMLForm> FForm;
  QString FPageName = QStringLiteral("*");
  int FPageType = 0;
  bool FReadOnly = false;
  bool FItemOption = false;
  bool FHideInvisible = false;
  QPointer<TDataSet> FReviewDataSet;
  std::vector<Variant> FGivenValues;
  QStringList FCategoryNames;
  std::vector<TInspectorItem *> FCategoryItems;
  std::vector<QWidget *> FSectionFrames;
};

class TEGetValue : public TForm {
  Q_OBJECT

public:
  explicit TEGetValue(QWidget *Owner = nullptr);
  ~TEGetValue() override;

  // OK and Cancel keep the dialog open while the frame is editing.
  void SetModalResult(TModalResult Value) override;

  TPageControl *PC = nullptr;
  QWidget *TS_Default = nullptr;
  TFRGetValue *FR = nullptr;
  QToolButton *ButtonItemOption = nullptr;
  QToolButton *ButtonReadOnly = nullptr;
  QToolButton *ButtonHideInvisible = nullptr;
  QPushButton *ButtonOK = nullptr;
  QPushButton *ButtonCancel = nullptr;
  QStatusBar *StatusBar = nullptr;

protected:
  void keyPressEvent(QKeyEvent *Event) override;
};

// Asks for the values in TEGetValue; on OK the values are stored back into Values and
// True is answered. Raises when the three lists differ in length.
bool GetValues(const QStringList &Names, std::vector<Variant> &Values, const std::vector<int> &Types, bool ReadOnly);
