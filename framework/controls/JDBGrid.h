#pragma once
// The list grid every framework list view shows: the data grid with indicator columns
// at the left (row numbers, the record pointer, pushpins and check marks drawn by the
// host), per-row graphics in data cells, footer values taken from aggregate fields,
// sorting by a click on a column title, a text in place of an empty grid, a hint that
// shows a cut cell text whole, three ways of searching typed characters and the record
// clipboard. Actions and hosting frames reach it through IGridList.
//
// TGridSearch, owned by the grid, decides what a typed character searches with: the
// classic search dialog (through DbGuiSupport), the incremental search box over the
// grid's own data set, or the similar search box over a query.

#include "framework/controls/JDBGridEH.h"
#include "framework/controls/JGridListIntf.h"
#include "framework/controls/JmSearch.h"
#include "framework/data/JBrowseIntf.h"
#include "platform/gui/Action.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/Interface.h"

#include <QActionGroup>
#include <QPixmap>
#include <QPointer>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

class QWidget;
class TAction;
class TAggLinkFieldList;
class TDBSortAgent;
class THintBox;
class TImageList;
class TJcxLookupComboBox;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TGridList;

// The stored forms' drag and bevel settings: kept and written, without effect where Qt
// draws the frame and drags.
namespace GridListEnums {
Q_NAMESPACE
enum TDragKind : uint8_t { dkDrag, dkDock };
Q_ENUM_NS(TDragKind)
enum TBevelEdge : uint8_t { beLeft = 0x1, beTop = 0x2, beRight = 0x4, beBottom = 0x8 };
Q_DECLARE_FLAGS(TBevelEdges, TBevelEdge)
Q_FLAG_NS(TBevelEdges)
enum TBevelKind : uint8_t { bkNone, bkTile, bkSoft, bkFlat };
Q_ENUM_NS(TBevelKind)
} // namespace GridListEnums
Q_DECLARE_OPERATORS_FOR_FLAGS(GridListEnums::TBevelEdges)

// --- Indicator columns ------------------------------------------------------------------

// What an indicator column shows; the number is the bit of the kind in TGridIndicators.
enum TGridIndicatorKind : uint8_t { ikRowNumber, ikRecordPointer, ikPushPin, ikCheck, ikNone };

// The set of indicator kinds a host asks for (bits 0-3).
class TGridIndicators {
public:
  constexpr TGridIndicators() = default;
  TGridIndicators(std::initializer_list<TGridIndicatorKind> Kinds);
  static TGridIndicators FromBits(uint8_t Bits);
  uint8_t Bits() const { return FBits; }
  bool Contains(TGridIndicatorKind Kind) const { return Kind < ikNone && (FBits >> Kind & 1) != 0; }
  bool Empty() const { return FBits == 0; }
  friend bool operator==(const TGridIndicators &, const TGridIndicators &) = default;

private:
  uint8_t FBits = 0;
};

// The kinds by indicator column, sorted by kind; at most MaxCount entries.
class TIndicatorsList {
public:
  static constexpr int MaxCount = 5;
  int Count() const { return int(FItems.size()); }
  TGridIndicatorKind Items(int Index) const { return FItems[size_t(Index)]; }
  bool Contains(TGridIndicatorKind Kind) const;
  void Clear() { FItems.clear(); }
  // Refused (False) outside 0..MaxCount-1 and for a kind below ikCheck already there;
  // else padded with ikNone up to Position, inserted, the ikNone entries dropped and the
  // list sorted by kind.
  bool Insert(TGridIndicatorKind Kind, int Position);

private:
  std::vector<TGridIndicatorKind> FItems;
};

// How a row graphic sits in its cell; the grid only resets it before asking.
enum TAlignBmp : uint8_t { abLeft, abCenter, abRight };

using TDblClickTitleEvent = std::function<void(TObject *Sender, int Col, bool Ascending)>;
// A row's graphic: a pixmap that is not null wins over an image-list image.
using TGridNeedGraphicEvent = std::function<void(TObject *Sender, int Col, TAlignBmp &AlignBmp, QPixmap &Graphic)>;
using TGridNeedImageListEvent = std::function<void(TObject *Sender, int Col, TAlignBmp &AlignBmp,
                                                   TImageList *&AImageList, int &AGraphicIdx)>;
using TOrdKeyChangeEvent = std::function<void(TObject *Sender, int Col, bool &AllowChange)>;

// The optional grid-list support service (an exporter and copier of selected records).
// No unit of the program registers one: without it copy uses the record clipboard and
// export stays off.
class IGridListSupport : public virtual IInterface {
public:
  virtual void SetDataSet(TDataSet *DataSet) = 0;
  virtual void SetDataSource(TDataSource *DataSource) = 0;
  virtual void SetSelectedBookmarks(const std::vector<TBookmark> &Bookmarks) = 0;
  virtual void ExportData() = 0;
};

extern std::shared_ptr<IGridListSupport> GridListSupport;

// The pushpin images under their resource names ("GRID_PUSHPIN", "GRID_PUSHPIN_BLUE",
// "GRID_PUSHPIN_RED"), 16 x 16 on a transparent background; registered once.
void RegisterGridListBitmaps();

// --- Search modes --------------------------------------------------------------------------

enum TGridSearchMode : uint8_t { gsmdFind, gsmdDX, gsmdDXSearch };

class TGridSearch : public QObject {
  Q_OBJECT

public:
  // The visibility and enabled masks: bit n for mode n.
  static constexpr int AllModes = 7;

  explicit TGridSearch(TGridList *Grid);
  ~TGridSearch() override;

  TGridSearchMode SearchMode() const { return FMode; }
  // The similar mode falls back to incremental unless it is visible and the box has a
  // similar key field.
  void SetSearchMode(TGridSearchMode Mode);
  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Name);
  // The search field becomes the incremental box's key.
  bool FieldAsKey() const { return FFieldAsKey; }
  void SetFieldAsKey(bool Value) { FFieldAsKey = Value; }
  int VisibleMask() const { return FVisibleMask; }
  void SetVisibleMask(int Value) { FVisibleMask = Value & AllModes; }
  int EnabledMask() const { return FEnabledMask; }
  void SetEnabledMask(int Value) { FEnabledMask = Value & AllModes; }

  TJcxLookupComboBox *Box() const { return FBox; }
  // The three mode actions, in menu order: incremental, classic, similar.
  TAction *ModeAction(int Index) const { return FActions[size_t(Index)]; }
  TAction *ActionOfMode(TGridSearchMode Mode) const;
  // Built on the first ShowModeMenu; nil before.
  TPopupMenu *ModeMenu() const { return FMenu; }
  // Created on the first incremental search; nil before.
  QWidget *TopPanel() const { return FTopPanel; }

  // The similar search's parameters are complete (the box has a similar key field).
  bool SimilarReady() const;
  void Rebind();
  // The typed text, in the incremental and similar modes.
  void SearchTyped(const QString &Text);
  // Alt+F3: the menu of the modes at the grid's top-left corner.
  void ShowModeMenu();
  void UpdateActions();

private:
  void ModeActionExecuted(TGridSearchMode Mode);
  void SendText(const QString &Text);
  bool Destroying() const;

  TGridList *FGrid;
  TGridSearchMode FMode = gsmdFind;
  QString FFieldName;
  bool FFieldAsKey = true;
  int FVisibleMask = AllModes;
  int FEnabledMask = 3;
  bool FDestroying = false;
  // The box may move to the grid's parent, which can free it first.
  QPointer<TJcxLookupComboBox> FBox;
  std::array<TAction *, 3> FActions{};
  QActionGroup *FGroup = nullptr;
  TPopupMenu *FMenu = nullptr;
  QPointer<QWidget> FTopPanel;
};

// --- The list grid -----------------------------------------------------------------------------

class TGridList : public TDBGridEH, public IGridList, public IGUIPresent, public IActionTarget {
  Q_OBJECT
  Q_PROPERTY(GridListEnums::TDragKind DragKind READ DragKind WRITE SetDragKind)
  Q_CLASSINFO("default:DragKind", "dkDrag")
  Q_PROPERTY(bool ShowGraphics READ ShowGraphics WRITE SetShowGraphics)
  Q_CLASSINFO("default:ShowGraphics", "true")
  Q_PROPERTY(bool SortWhenTitleClick READ SortWhenTitleClick WRITE SetSortWhenTitleClick)
  Q_CLASSINFO("default:SortWhenTitleClick", "false")
  Q_PROPERTY(GridListEnums::TBevelEdges BevelEdges READ BevelEdges WRITE SetBevelEdges)
  Q_CLASSINFO("default:BevelEdges", "beLeft|beTop|beRight|beBottom")
  Q_PROPERTY(PanelEnums::TPanelBevel BevelInner READ BevelInner WRITE SetBevelInner)
  Q_CLASSINFO("default:BevelInner", "bvRaised")
  Q_PROPERTY(PanelEnums::TPanelBevel BevelOuter READ BevelOuter WRITE SetBevelOuter)
  Q_CLASSINFO("default:BevelOuter", "bvLowered")
  Q_PROPERTY(GridListEnums::TBevelKind BevelKind READ BevelKind WRITE SetBevelKind)
  Q_CLASSINFO("default:BevelKind", "bkNone")
  Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
  Q_CLASSINFO("default:BevelWidth", "1")

public:
  // Indicator widths: the record pointer's and every other kind's.
  static constexpr int PointerWidth = 11;
  static constexpr int IndicatorWidth = 22;
  static inline const QString NoSourceText = QStringLiteral("(Brak źródła danych)");
  static inline const QString EmptyText = QStringLiteral("Aktywna, ale brak pozycji w tym zestawieniu");
  static inline const QString InactiveText = QStringLiteral("(Nieaktywna)");
  static inline const QString ExportRestoreError = QStringLiteral("Problem przy przywróceniu kursora podczas exportu");

  Q_INVOKABLE explicit TGridList(QWidget *AOwner = nullptr);
  ~TGridList() override;

  // --- Published
  GridListEnums::TDragKind DragKind() const { return FDragKind; }
  void SetDragKind(GridListEnums::TDragKind Value) { FDragKind = Value; }
  GridListEnums::TBevelEdges BevelEdges() const { return FBevelEdges; }
  void SetBevelEdges(GridListEnums::TBevelEdges Value) { FBevelEdges = Value; }
  PanelEnums::TPanelBevel BevelInner() const { return FBevelInner; }
  void SetBevelInner(PanelEnums::TPanelBevel Value) { FBevelInner = Value; }
  PanelEnums::TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(PanelEnums::TPanelBevel Value) { FBevelOuter = Value; }
  GridListEnums::TBevelKind BevelKind() const { return FBevelKind; }
  void SetBevelKind(GridListEnums::TBevelKind Value) { FBevelKind = Value; }
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value) { FBevelWidth = std::max(1, Value); }
  bool ShowGraphics() const { return FShowGraphics; }
  void SetShowGraphics(bool Value);
  bool SortWhenTitleClick() const { return FSortWhenTitleClick; }
  void SetSortWhenTitleClick(bool Value) { FSortWhenTitleClick = Value; }
  // Raised after a left title click with the direction the sort has then.
  TDblClickTitleEvent OnTitleClick;
  TGridNeedGraphicEvent OnNeedGraphic;
  TGridNeedGraphicEvent OnNeedGraphicNoData;
  TGridNeedImageListEvent OnNeedImageList;
  TGridNeedImageListEvent OnNeedImageListNoData;
  // For forms; the grid never raises it.
  TOrdKeyChangeEvent OnOrdKeyChange;
  TNotifyEvent OnColWidthsChanged;

  // --- Public state
  bool ShowLP() const { return FShowLP; }
  void SetShowLP(bool Value);
  TGridIndicators GetIndicators() const { return FIndicators; }
  void SetIndicators(TGridIndicators Value);
  const TIndicatorsList &IndicatorsList() const { return FIndicatorsList; }
  // ikNone outside 0..4 or past the list.
  TGridIndicatorKind GetIndicatorKind(int Index) const;
  TAggLinkFieldList *AggLinks() const { return FAggLinks.get(); }
  void SetAggLinks(const QStringList &Lines);
  const TDataSetFindRec &FindRec() const { return FFindRec; }
  TDBSortAgent *SortAgent() const { return FSortAgent.get(); }
  TGridSearch *Search() const { return FSearch; }
  const QString &TitleFilterText() const { return FTitleFilterText; }
  void SetTitleFilterText(const QString &Value);
  TFont *SmallFont() const { return FSmallFont.get(); }
  // The sort state as last refreshed.
  const QString &SortFieldName() const { return FSortFieldName; }
  bool SortAscending() const { return FSortAscending; }
  int SortColumn() const { return FSortColumn; }
  THintBox *HintBox() const { return FHint; }

  // --- Operations
  // The footer of Column's field in Rect: the linked aggregate field's text, drawn with
  // the column's alignment; nothing without a link.
  void DrawFooterCell(TColumnEH *Column, const TRect &Rect);
  using TCustomDBGridEH::DrawFooterCell;
  // The text DrawFooterCell draws for Column ('' without a link).
  QString FooterText(TColumnEH *Column) const;
  // The row number the indicator shows on grid row ARow; 0 when none is shown.
  int RowNumberAt(int ARow) const;
  // A typed text: to the search box, or to the search dialog on the data set's first sort
  // field; without a sort, on the current column's field.
  void SearchText(const QString &Text);
  void TrackMousePos(TShiftState Shift, TPoint Pos);
  void InvalidateRowCells(int ARow);
  void RefreshSortAgent();
  void ExportData();
  // What the empty grid says, '' while the grid paints rows.
  QString EmptyStateText() const;

  // --- IGridList
  void SelectAll() override;
  void CopySelectedRecords() override;
  QWidget *GetControl() override { return this; }
  void PasteRecords() override;
  QObject *GetHost() override { return this; }
  int GetSelectedCount() override;
  bool HandlesGUIType(TDBGUIType Type) override;
  void ExecuteGUIType(TAction *Action, TDBGUIType Type, bool Execute) override;
  void DoGUIType(TDBGUIType Type) override;
  bool HasData() override;
  bool Focused() override;
  QWidget *GetGrid() override { return this; }
  TDataSet *GetDataSet() override;
  void GetFindRec(TDataSetFindRec &Rec) override { Rec = FFindRec; }
  void SetFindRec(const TDataSetFindRec &Rec) override { FFindRec = Rec; }

  // --- IActionTarget: an action taking the grid as its target first, then one taking
  // the grid's data source.
  bool ExecuteAction(TAction *Action) override;
  bool UpdateAction(TAction *Action) override;

  // --- IGUIPresent: the grid runs no presentation command of its own.
  void ExecutePresent(QObject *, void *, TGUIPresentType, bool) override {}
  bool HandlesPresentType(TGUIPresentType) override { return false; }
  void NotifyPresent(const QString &) override {}

  // --- The data grid's virtual operations
  int IndicatorCount() override;
  void DataSourceChanged() override;
  void GetSortMarker(TField *Field, TSortMarkerEH &SortMarker) override;
  void WriteCellText(const TRect &ARect, int ACol, bool SingleLine, const QString &Text, TGridDrawState State,
                     TColumnEH *Column) override;
  void SetColumnAttributes() override;
  bool HasCellGraphic() override;
  int CellGraphicWidth() override;
  void DrawDataCellEvent(const TRect &Rect, TField *Field, TGridDrawState State) override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void ColWidthsChanged() override;
  void CheckTitleButton(int ACol, TColumnEH *Column, bool &Enabled) override;
  // A left click sorts by the column (with SortWhenTitleClick); a click that sorts
  // nothing makes the column current.
  void TitleBtnClick(int ACol, TColumnEH *Column, TMouseButton Button) override;

protected:
  class TGridListDataLink;
  friend class TGridListDataLink;
  friend class TGridSearch;

  void Paint() override;
  void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
  void KeyDown(TKey &Key, TShiftState Shift) override;
  void KeyPress(QChar &Key) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void DoEnter() override;
  void DoExit(QWidget *NewFocus) override;
  bool event(QEvent *Event) override;

private:
  void RefreshSortState();
  void SortBy(bool Ascending);
  void ToggleFilter();
  void DrawListIndicator(TGridIndicatorKind Kind, int ACol, int ARow, const TRect &ARect);
  // The graphic or image of data column 0 in the row being drawn.
  struct TRowGraphic {
    QPixmap Graphic;
    TImageList *Images = nullptr;
    int Index = -1;
    bool Present() const;
  };
  TRowGraphic AskGraphic(int Col, bool NoData);
  void UpdateCellHint(int X, int Y);
  void CancelHint();
  QString CellHintText(int ACol, int ARow, int &Width);
  void RepaintVisibleRows();

  GridListEnums::TDragKind FDragKind = GridListEnums::dkDrag;
  GridListEnums::TBevelEdges FBevelEdges = GridListEnums::TBevelEdges(GridListEnums::beLeft | GridListEnums::beTop |
                                                                      GridListEnums::beRight | GridListEnums::beBottom);
  PanelEnums::TPanelBevel FBevelInner = PanelEnums::bvRaised;
  PanelEnums::TPanelBevel FBevelOuter = PanelEnums::bvLowered;
  GridListEnums::TBevelKind FBevelKind = GridListEnums::bkNone;
  int FBevelWidth = 1;
  std::unique_ptr<TAggLinkFieldList> FAggLinks;
  TIndicatorsList FIndicatorsList;
  TGridIndicators FIndicators;
  std::unique_ptr<TFont> FSmallFont;
  bool FShowGraphics = true;
  bool FShowLP = true;
  bool FSortWhenTitleClick = false;
  std::unique_ptr<TGridListDataLink> FListLink;
  std::unique_ptr<TDBSortAgent> FSortAgent;
  THintBox *FHint = nullptr;
  TGridSearch *FSearch = nullptr;
  TDataSetFindRec FFindRec;
  QString FTitleFilterText;
  QString FSortFieldName;
  bool FSortAscending = true;
  int FSortColumn = -1;
  // A character search follows the swallowed key.
  bool FCharSearch = false;
  TGridCoord FHintCell{-1, -1};
};
