#pragma once
// The filter-set frame: the items of a filter container as a tree with check
// marks, the item editor for the item under the cursor, and the service that
// offers the filter dialog to the rest of the program. The frame edits a
// working copy; the container's filters change only when the dialog is
// accepted (or a profile action saves them).

#include "framework/data/JBrowseIntf.h"
#include "framework/data/JFilters.h"
#include "platform/classes/Object.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Color.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QMenu;
class QTimer;
class TAction;
class TActionCore;
class TClientDataSet;
class TFRFiltersFilterItem;
class TGridList;
class TImageList;
class QListWidget;

// --- Rules without widgets ------------------------------------------------------------------

// Active items first in their former relative order, then the inactive ones
// in theirs; the numbers left on the items keep that order on the next sort.
void NormalizeFilterOrder(TFilterCollection *Filters);

// One row of the frame's list.
struct TFilterRow {
  QString Name, FieldName, GUID, DisplayLabel;
  int Index = 0;
  int Level = 0;
  int SubCount = 0;
  bool Visible = true, Active = false, Neg = false, IsNested = false;
  TDateTime GUIModifiedAt = 0;
};

// The rows of Filters in tree order (each item followed by its nested ones);
// parameter items only when ParamsOnly, else every other kind. Preselect is
// the Index of the last visible row of PreselectField (left as it is when none).
QList<TFilterRow> BuildFilterRows(TFilterCollection *Filters, bool ParamsOnly, const QString &PreselectField,
                                  int &Preselect);
// The label as the list shows it at Level below BaseLevel: three blanks per
// step and " • " in front of nested items.
QString FilterRowLabel(const QString &Label, int Level, int BaseLevel);
// "[n]" for n nested visible items, empty for none.
QString FilterSubCountText(int SubCount);
// Gray for an inactive row, red for an active negated one, else Default.
TColor FilterRowFontColor(bool Active, bool Neg, TColor Default);
// The frame's caption for a container of that stored name.
QString FiltersCaption(const QString &StoredName);

// The pictures the list paints, in the order of the frame's image list; the two
// check-box glyphs follow them there.
enum class TFilterPicture : uint8_t { Nested, Condition, Negated, Clear, Ticked, None };
// The indicator's picture of a row: the nested mark, else the check box of Active.
TFilterPicture FilterIndicatorPicture(bool Active, bool IsNested);
// The SubCount cell's picture: the plain or negated condition, none for a nested row.
TFilterPicture FilterSubCountPicture(bool Neg, bool IsNested);

// --- The frame --------------------------------------------------------------------------------

class TFRFilters : public QWidget {
  Q_OBJECT

public:
  static constexpr int SynchInterval = 150;

  explicit TFRFilters(QWidget *AOwner = nullptr);
  ~TFRFilters() override;

  // Binds the frame to Container and loads it; docks into Host when given.
  bool Setup(TFilterConteners *Container, QWidget *Host);
  // The container's filters take the working copy.
  void Apply();
  TFilterItem *CurrentItem() const;
  void LoadFromContainer();
  void NormalizeOrder() { NormalizeFilterOrder(FWork.get()); }
  void RebuildRows();
  void UpdateTitle();
  void ShowCurrentItem();
  void SyncRowFromItem();
  void ToggleActive();
  void ToggleNeg();
  void ApplyRowFlags();

  TFilterConteners *Container() const { return FContainer; }
  TFilterCollection *WorkingCopy() const { return FWork.get(); }
  TFRFiltersFilterItem *ItemEditor() const { return FFRFilterItem; }
  bool ParamsOnly() const { return FParamsOnly; }
  bool HideProfileActions() const { return FHideProfileActions; }
  QTimer *TimerSynch() const { return FTimer; }
  QString Caption() const { return FCaption; }
  // The pictures of the list; the check-box glyphs from ImageBase() on.
  const TImageList &Images() const { return *FImages; }
  int ImageBase() const { return FImageBase; }
  // The index in Images() of a picture; -1 for none.
  int ImageIndex(TFilterPicture Picture) const;

  TNotifyEvent OnTitleChanged;
  TNotifyEvent OnLoaded;

  QLabel *PanelFCTitle;
  TGridList *GL;
  QListWidget *CLBstary;
  QWidget *PanelTab, *CBBottom;
  TClientDataSet *cdsItems;
  TDataSource dsItems;
  TActionCore *ActionSave, *ActionSaveAs, *ActionChoice, *ActionRestore;
  QMenu *PopupMenu;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void AddRows(TFilterCollection *Filters);
  void UpdateProfileActions();
  void LocateRow(const QString &Guid);
  void ReloadAfterProfile(bool FocusList);
  void ListScrolled();
  void ProfileAction(TActionCore *Action);

  TFilterConteners *FContainer = nullptr;
  std::unique_ptr<TFilterCollection> FWork;
  TFRFiltersFilterItem *FFRFilterItem;
  QTimer *FTimer;
  bool FParamsOnly = false;
  bool FHideProfileActions = false;
  bool FSwallowNextChar = false;
  QString FFieldName;
  int FReselectIndex = 0;
  int FCounter = 0;
  QString FCaption;
  std::unique_ptr<TImageList> FImages;
  int FImageBase = 0;
};

// The program's filter editor (IFiltersEditor); FiltersEditor holds one.
class TCustomFiltersEditor : public IFiltersEditor {
public:
  bool EditFilters(TFilterConteners *Container) override;
  bool CanEdit() override { return true; }
  bool CanChoose() override { return true; }
};

// The filter dialog for Container: false without one, true without items
// (no dialog) or when the user accepted.
bool EditFiltersDialog(TFilterConteners *Container);

// The "UIServices" start-up entry "FR_Filters": FiltersEditor is made and, at
// shutdown, cleared.
void InstallFiltersEditorStartupUnit();
