#pragma once
// The columns of the data grid (TCustomDBGridEH, JDBGridEH.h): what each column shows
// (a field by name, bound when first asked for), how (alignment, colours, fonts, width,
// word wrap, a title with caption, sort marker and button) and how it edits (button
// style, pick list, lookup list, read-only switches).
//
// A column keeps a set of assigned-value flags: a property that was never set answers
// its default, which follows the grid and the field (the column's colour is the grid's
// until set), and only assigned properties that differ from their default are written.
//
// The columns are in default state when there are none or the first is a passthrough
// column, which the grid makes by itself, one per visible field; setting a passthrough
// column's alignment, read-only flag, width or title caption writes through to its
// field while the grid's data link is active. Any other column makes them customized.

#include "platform/classes/Alignment.h"
#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/gui/Color.h"
#include "platform/gui/Font.h"
#include "platform/gui/PopupMenu.h"

#include <QFlags>
#include <QPointer>
#include <QStringList>
#include <memory>

class TCustomDBGridEH;
class TField;

namespace DBGridEHEnums {
Q_NAMESPACE

enum TColumnButtonStyle : uint8_t { cbsAuto, cbsEllipsis, cbsNone };
Q_ENUM_NS(TColumnButtonStyle)

enum TSortMarkerEH : uint8_t { smNoneEh, smDownEh, smUpEh };
Q_ENUM_NS(TSortMarkerEH)

// Kept and stored for the forms; the input method itself is the system's.
enum TImeMode : uint8_t {
  imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese, imSHanguel, imHanguel
};
Q_ENUM_NS(TImeMode)

enum TDBGridColumnsState : uint8_t { csDefault, csCustomized };
Q_ENUM_NS(TDBGridColumnsState)

enum TDBGridOption : unsigned {
  dgEditing = 0x0001,
  dgAlwaysShowEditor = 0x0002,
  dgTitles = 0x0004,
  dgIndicator = 0x0008,
  dgColumnResize = 0x0010,
  dgColLines = 0x0020,
  dgRowLines = 0x0040,
  dgTabs = 0x0080,
  dgRowSelect = 0x0100,
  dgAlwaysShowSelection = 0x0200,
  dgConfirmDelete = 0x0400,
  dgCancelOnExit = 0x0800,
  dgMultiSelect = 0x1000,
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_FLAG_NS(TDBGridOptions)
} // namespace DBGridEHEnums

using namespace DBGridEHEnums;
Q_DECLARE_OPERATORS_FOR_FLAGS(DBGridEHEnums::TDBGridOptions)

// The properties of a column (and its title) that hold a value of their own.
enum class TColumnValue : uint16_t {
  Color = 0x0001,
  Width = 0x0002,
  Font = 0x0004,
  Alignment = 0x0008,
  ReadOnly = 0x0010,
  TitleCaption = 0x0020,
  TitleColor = 0x0040,
  TitleAlignment = 0x0080,
  TitleFont = 0x0100,
  ImeMode = 0x0200,
  ImeName = 0x0400,
  WordWrap = 0x0800,
  LookupDisplayFields = 0x1000,
};
Q_DECLARE_FLAGS(TColumnValues, TColumnValue)
Q_DECLARE_OPERATORS_FOR_FLAGS(TColumnValues)

class TColumnEH;

class TColumnTitleEH : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(PlatformEnums::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_CLASSINFO("stored:Alignment", "IsAlignmentStored")
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_CLASSINFO("stored:Caption", "IsCaptionStored")
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_CLASSINFO("type:Color", "TColor")
  Q_CLASSINFO("stored:Color", "IsColorStored")
  Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
  Q_CLASSINFO("stored:Font", "IsFontStored")
  Q_PROPERTY(bool TitleButton READ TitleButton WRITE SetTitleButton)
  Q_CLASSINFO("default:TitleButton", "false")
  Q_PROPERTY(DBGridEHEnums::TSortMarkerEH SortMarker READ SortMarker WRITE SetSortMarker)
  Q_CLASSINFO("default:SortMarker", "smNoneEh")
  Q_PROPERTY(bool EndEllipsis READ EndEllipsis WRITE SetEndEllipsis)
  Q_CLASSINFO("default:EndEllipsis", "true")

public:
  explicit TColumnTitleEH(TColumnEH *Column);
  ~TColumnTitleEH() override;

  TColumnEH *Column() const { return FColumn; }
  void Assign(TPersistent *Source) override;
  // Every assigned value forgotten (the caption, colour, alignment and font follow again).
  void RestoreDefaults();

  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  // Not assigned: the field's display name, else the column's field name.
  QString Caption() const;
  virtual void SetCaption(const QString &Value);
  // Not assigned: the grid's FixedColor (clBtnFace without a grid).
  TColor Color() const;
  void SetColor(TColor Value);
  // Not assigned: the grid's TitleFont, else the column's font.
  TFont *Font() const;
  void SetFont(TFont *Value);
  bool TitleButton() const { return FTitleButton; }
  void SetTitleButton(bool Value);
  TSortMarkerEH SortMarker() const { return FSortMarker; }
  void SetSortMarker(TSortMarkerEH Value);
  bool EndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool Value);

  TAlignment DefaultAlignment() const { return taLeftJustify; }
  QString DefaultCaption() const;
  TColor DefaultColor() const;
  const TFont &DefaultFont() const;

  Q_INVOKABLE bool IsAlignmentStored() const;
  Q_INVOKABLE bool IsCaptionStored() const;
  Q_INVOKABLE bool IsColorStored() const;
  Q_INVOKABLE bool IsFontStored() const;

protected:
  friend class TColumnEH;
  void Changed();

private:
  void FontChanged();

  TColumnEH *FColumn;
  QString FCaption;
  TColor FColor = clBtnFace;
  TAlignment FAlignment = taLeftJustify;
  std::unique_ptr<TFont> FFont;
  bool FTitleButton = false;
  TSortMarkerEH FSortMarker = smNoneEh;
  bool FEndEllipsis = true;
  bool FRefreshingFont = false;
};

class TColumnEH : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(PlatformEnums::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_CLASSINFO("stored:Alignment", "IsAlignmentStored")
  Q_PROPERTY(DBGridEHEnums::TColumnButtonStyle ButtonStyle READ ButtonStyle WRITE SetButtonStyle)
  Q_CLASSINFO("default:ButtonStyle", "cbsAuto")
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_CLASSINFO("type:Color", "TColor")
  Q_CLASSINFO("stored:Color", "IsColorStored")
  Q_PROPERTY(int DropDownRows READ DropDownRows WRITE SetDropDownRows)
  Q_CLASSINFO("default:DropDownRows", "7")
  Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
  Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
  Q_CLASSINFO("stored:Font", "IsFontStored")
  Q_PROPERTY(DBGridEHEnums::TImeMode ImeMode READ ImeMode WRITE SetImeMode)
  Q_CLASSINFO("stored:ImeMode", "IsImeModeStored")
  Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)
  Q_CLASSINFO("stored:ImeName", "IsImeNameStored")
  Q_PROPERTY(QStringList PickList READ PickList WRITE SetPickList)
  Q_PROPERTY(QStringList PickValues READ PickValues WRITE SetPickValues)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_CLASSINFO("stored:ReadOnly", "IsReadOnlyStored")
  Q_PROPERTY(bool DisableEdit READ DisableEdit WRITE SetDisableEdit)
  Q_CLASSINFO("default:DisableEdit", "false")
  Q_PROPERTY(TColumnTitleEH *Title READ Title WRITE SetTitle)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
  Q_CLASSINFO("stored:Width", "IsWidthStored")
  Q_PROPERTY(bool AlwaysShowEditButton READ AlwaysShowEditButton WRITE SetAlwaysShowEditButton)
  Q_CLASSINFO("default:AlwaysShowEditButton", "false")
  Q_PROPERTY(bool AutoFitColWidth READ AutoFitColWidth WRITE SetAutoFitColWidth)
  Q_CLASSINFO("default:AutoFitColWidth", "true")
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_CLASSINFO("stored:WordWrap", "IsWordWrapStored")
  Q_PROPERTY(bool EndEllipsis READ EndEllipsis WRITE SetEndEllipsis)
  Q_CLASSINFO("default:EndEllipsis", "false")
  Q_PROPERTY(int DropDownWidth READ DropDownWidth WRITE SetDropDownWidth)
  Q_CLASSINFO("default:DropDownWidth", "0")
  Q_PROPERTY(QString LookupDisplayFields READ LookupDisplayFields WRITE SetLookupDisplayFields)
  Q_CLASSINFO("stored:LookupDisplayFields", "IsLookupDisplayFieldsStored")
  Q_PROPERTY(bool AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
  Q_CLASSINFO("default:AutoDropDown", "false")

public:
  Q_INVOKABLE explicit TColumnEH(TCollection *Collection);
  ~TColumnEH() override;

  TCustomDBGridEH *Grid() const;
  // The field shown: bound on first use when the field name is set and the grid's data
  // set is open or has persistent fields; nil when there is none (a freed field too).
  TField *Field() const;
  void SetField(TField *Value);
  TColumnValues AssignedValues() const { return FAssigned; }
  void Assign(TPersistent *Source) override;
  // Every assigned value, the pick lists and the button style back to their defaults.
  virtual void RestoreDefaults();
  // The width the column had before automatic fitting, its share when fitting.
  int FitWidth() const { return FFitWidth; }
  void SetFitWidth(int Value) { FFitWidth = Value; }
  // The width the layout gives the column (automatic fitting), without notification.
  void SetLayoutWidth(int Value);

  TAlignment Alignment() const;
  virtual void SetAlignment(TAlignment Value);
  TColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TColumnButtonStyle Value);
  TColor Color() const;
  void SetColor(TColor Value);
  int DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(int Value);
  QString FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value);
  TFont *Font() const;
  void SetFont(TFont *Value);
  TImeMode ImeMode() const;
  void SetImeMode(TImeMode Value);
  QString ImeName() const;
  void SetImeName(const QString &Value);
  const QStringList &PickList() const { return FPickList; }
  void SetPickList(const QStringList &Value);
  const QStringList &PickValues() const { return FPickValues; }
  void SetPickValues(const QStringList &Value);
  bool ReadOnly() const;
  virtual void SetReadOnly(bool Value);
  bool DisableEdit() const { return FDisableEdit; }
  void SetDisableEdit(bool Value);
  TColumnTitleEH *Title() const { return FTitle.get(); }
  void SetTitle(TColumnTitleEH *Value);
  int Width() const;
  virtual void SetWidth(int Value);
  bool AlwaysShowEditButton() const { return FAlwaysShowEditButton; }
  void SetAlwaysShowEditButton(bool Value);
  bool AutoFitColWidth() const { return FAutoFitColWidth; }
  void SetAutoFitColWidth(bool Value);
  bool WordWrap() const;
  void SetWordWrap(bool Value);
  bool EndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool Value);
  // -1 sizes the lookup list to its fields, 0 keeps the editor's width.
  int DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int Value);
  QString LookupDisplayFields() const;
  void SetLookupDisplayFields(const QString &Value);
  bool AutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool Value);
  // The column's own context menu (not owned; forgotten when it is destroyed).
  TPopupMenu *PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu *Value);

  TAlignment DefaultAlignment() const;
  TColor DefaultColor() const;
  const TFont &DefaultFont() const;
  TImeMode DefaultImeMode() const;
  QString DefaultImeName() const;
  bool DefaultReadOnly() const;
  int DefaultWidth() const;
  bool DefaultWordWrap() const;
  QString DefaultLookupDisplayFields() const;

  Q_INVOKABLE bool IsAlignmentStored() const;
  Q_INVOKABLE bool IsColorStored() const;
  Q_INVOKABLE bool IsFontStored() const;
  Q_INVOKABLE bool IsImeModeStored() const;
  Q_INVOKABLE bool IsImeNameStored() const;
  Q_INVOKABLE bool IsReadOnlyStored() const;
  Q_INVOKABLE bool IsWidthStored() const;
  Q_INVOKABLE bool IsWordWrapStored() const;
  Q_INVOKABLE bool IsLookupDisplayFieldsStored() const;

protected:
  friend class TColumnTitleEH;
  // The grid's data link is active (passthrough columns write through then).
  bool LinkActive() const;
  void SetAssigned(TColumnValue Value, bool On = true);
  void NotifyChanged() { Changed(false); }
  // A title of a descendant's own class.
  void SetTitleObject(std::unique_ptr<TColumnTitleEH> Title);
  QString GetDisplayName() const override;

private:
  void FontChanged();

  QString FFieldName;
  mutable QPointer<TField> FField;
  TColumnValues FAssigned;
  TAlignment FAlignment = taLeftJustify;
  TColumnButtonStyle FButtonStyle = cbsAuto;
  TColor FColor = clWindow;
  int FDropDownRows = 7;
  std::unique_ptr<TFont> FFont;
  TImeMode FImeMode = imDontCare;
  QString FImeName;
  QStringList FPickList;
  QStringList FPickValues;
  bool FReadOnly = false;
  bool FDisableEdit = false;
  std::unique_ptr<TColumnTitleEH> FTitle;
  int FWidth = 0;
  int FFitWidth = 0;
  bool FAlwaysShowEditButton = false;
  bool FAutoFitColWidth = true;
  bool FWordWrap = false;
  bool FEndEllipsis = false;
  int FDropDownWidth = 0;
  QString FLookupDisplayFields;
  bool FAutoDropDown = false;
  QPointer<TPopupMenu> FPopupMenu;
  bool FRefreshingFont = false;
};

class TPassthroughColumnTitle : public TColumnTitleEH {
  Q_OBJECT

public:
  using TColumnTitleEH::TColumnTitleEH;
  // With the grid's link active: the field's DisplayLabel.
  void SetCaption(const QString &Value) override;
};

class TPassthroughColumn : public TColumnEH {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TPassthroughColumn(TCollection *Collection);

  // With the grid's link active these write the field's Alignment, ReadOnly and
  // DisplayWidth ((Width + average character / 2 - overhang - 3) / width of "0").
  void SetAlignment(TAlignment Value) override;
  void SetReadOnly(bool Value) override;
  void SetWidth(int Value) override;
  // Moves the field to the place of the field shown where the column goes.
  void SetIndex(int Value) override;
};

class TDBGridColumnsEH : public TCollection {
  Q_OBJECT

public:
  TDBGridColumnsEH(TCustomDBGridEH *Grid, TCollectionItemClass ItemClass);
  ~TDBGridColumnsEH() override;

  TCustomDBGridEH *Grid() const { return FGrid; }
  TColumnEH *Add() { return static_cast<TColumnEH *>(TCollection::Add()); }
  TColumnEH *Items(int Index) const { return static_cast<TColumnEH *>(TCollection::Items(Index)); }
  TColumnEH *operator[](int Index) const { return Items(Index); }
  // Default: no columns, or the first one a passthrough column.
  TDBGridColumnsState State() const;
  // Default frees every column (the grid makes passthrough ones); customized makes a
  // column of the item class for every field of the grid's data set.
  void SetState(TDBGridColumnsState Value);
  void RestoreDefaults();
  void RebuildColumns();

protected:
  void Update(TCollectionItem *Item) override;

private:
  TCustomDBGridEH *FGrid;
};
