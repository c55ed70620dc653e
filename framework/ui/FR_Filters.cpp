/*
 * Edits the filters of a container through a list of rows and an editor for the current item, both
 * working on a private copy, FWork. Setup copies the container's filters into FWork and flattens
 * the tree into the cdsItems data set, whose rows refer to their items by GUID. Moving in the list
 * loads the item into the editor after a short delay; changes in the editor come back through
 * SyncRowFromItem, and toggles in the list go the other way through ApplyRowFlags. The container
 * receives the result only from Apply. The free functions at the top hold the ordering, labels and
 * pictures without needing a widget, and the end of the code offers the dialog as a service.
 */
#include "framework/ui/FR_Filters.h"

#include "framework/controls/JAction.h"
#include "framework/controls/JDBGrid.h"
#include "framework/controls/JDBGridEHColumns.h"
#include "framework/controls/JGUITools.h"
#include "framework/core/JClasses.h"
#include "framework/core/JIntf.h"
#include "framework/core/JStartup.h"
#include "framework/data/JDBUtils.h"
#include "framework/ui/E_Filters.h"
#include "framework/ui/FR_FiltersFilterItem.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Button.h"
#include "platform/gui/Font.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TextCompare.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <unordered_map>

// --- Rules without widgets ------------------------------------------------------------------

void NormalizeFilterOrder(TFilterCollection *Filters) {
  if (!Filters || Filters->Count() == 0)
    return;
  // Inactive items are numbered by their present place, so one at index 2 gets 3, while active
  // ones keep the number they have. The sort below compares the two kinds by these numbers.
  for (int I = Filters->Count() - 1; I >= 0; --I)
    if (!Filters->Items(I)->Active())
      Filters->Items(I)->SetItemNumber(I + 1);
  // Equal numbers keep their places: the sort is made stable by the former index.
  std::unordered_map<const TCollectionItem *, int> Place;
  for (int I = 0; I < Filters->Count(); ++I)
    Place[Filters->Items(I)] = I;
  Filters->SortBy([&Place](TCollectionItem *A, TCollectionItem *B) {
    const int NA = static_cast<TFilterItem *>(A)->ItemNumber(), NB = static_cast<TFilterItem *>(B)->ItemNumber();
    if (NA != NB)
      return NA < NB ? -1 : 1;
    const int PA = Place[A], PB = Place[B];
    return PA < PB ? -1 : (PA > PB ? 1 : 0);
  });
  // The sort has changed the places, so the numbers are given anew: an inactive item now at index
  // 4 gets 5. Active ones draw from the reset counter in this backward walk, the last active item
  // first, so the direction of the loop decides which of them gets which number.
  Filters->ResetItemCounter();
  for (int I = Filters->Count() - 1; I >= 0; --I) {
    TFilterItem *Item = Filters->Items(I);
    if (Item->Active())
      Item->TakeNewItemNumber();
    else
      Item->SetItemNumber(I + 1);
  }
}

namespace {

// Walks depth first, so the rows of nested items follow directly after their parent. Preselect
// changes only on a match, and a later match replaces an earlier one: the last visible item with
// the field wins.
void AppendRows(TFilterCollection *Filters, bool ParamsOnly, const QString &PreselectField, int &Preselect,
                QList<TFilterRow> &Rows) {
  if (!Filters)
    return;
  for (int I = 0; I < Filters->Count(); ++I) {
    TFilterItem *Item = Filters->Items(I);
    // Skipping an item skips its nested items too, since the recursion comes after this test. With
    // ParamsOnly only kfParam items pass, without it only the others.
    if (ParamsOnly != (Item->KindFilter() == kfParam))
      continue;
    TFilterRow Row;
    Row.Name = Item->Name();
    Row.FieldName = Item->FieldName();
    Row.GUID = Item->ObjGUID();
    // The list is shared by all levels, so the index counts through the whole tree: a parent at 0
    // with two nested items puts its next sibling at 3.
    Row.Index = int(Rows.size());
    Row.Level = Filters->Level();
    Row.DisplayLabel = Item->DisplayLabel();
    Row.GUIModifiedAt = Item->EditTime();
    Row.Active = Item->Active();
    Row.Neg = Item->Neg();
    Row.Visible = Item->Visible();
    if (Row.Visible && !PreselectField.isEmpty() && Item->FieldName() == PreselectField)
      Preselect = Row.Index;
    TFilterCollection *Nested = Item->NestedFilters();
    // IsNested counts hidden nested items as well, SubCount only visible ones, so a nested row can
    // have a count of 0.
    Row.IsNested = Nested && Nested->Count() > 0;
    Row.SubCount = Row.IsNested ? Nested->CountVisible(kfBoth) : 0;
    Rows.append(Row);
    AppendRows(Nested, ParamsOnly, PreselectField, Preselect, Rows);
  }
}

} // namespace

// Preselect goes in and out: without a match the caller's value comes back unchanged.
QList<TFilterRow> BuildFilterRows(TFilterCollection *Filters, bool ParamsOnly, const QString &PreselectField,
                                  int &Preselect) {
  QList<TFilterRow> Rows;
  AppendRows(Filters, ParamsOnly, PreselectField, Preselect, Rows);
  return Rows;
}

// The depth is relative to the collection being edited, so its own items stand at the left edge
// whatever their absolute level. Level 3 over base level 1 gives depth 2: six spaces, the bullet
// and the label.
QString FilterRowLabel(const QString &Label, int Level, int BaseLevel) {
  const int Depth = Level - BaseLevel;
  if (Depth <= 0)
    return Label;
  return QString(3 * Depth, u' ') + QStringLiteral(" • ") + Label;
}

QString FilterSubCountText(int SubCount) { return SubCount >= 1 ? QStringLiteral("[%1]").arg(SubCount) : QString(); }

// Inactive outranks negated: an item that is both is gray, and red appears only once it is active.
TColor FilterRowFontColor(bool Active, bool Neg, TColor Default) {
  if (!Active)
    return clGray;
  return Neg ? clRed : Default;
}

QString FiltersCaption(const QString &StoredName) {
  return QStringLiteral("Filtracja...\"") + StoredName + QStringLiteral("\"");
}

// A nested item shows the branch whether it is active or not; only its font colour tells the
// state.
TFilterPicture FilterIndicatorPicture(bool Active, bool IsNested) {
  if (IsNested)
    return TFilterPicture::Nested;
  return Active ? TFilterPicture::Ticked : TFilterPicture::Clear;
}

// A nested row has no condition of its own to picture, so its cell keeps just the bracketed count.
TFilterPicture FilterSubCountPicture(bool Neg, bool IsNested) {
  if (IsNested)
    return TFilterPicture::None;
  return Neg ? TFilterPicture::Negated : TFilterPicture::Condition;
}

namespace {

constexpr int PictureSize = 16;

// A branch with two twigs ending in small boxes: an item made of other items.
QPixmap NestedPicture() {
  QPixmap Pix(PictureSize, PictureSize);
  Pix.fill(Qt::transparent);
  QPainter P(&Pix);
  P.setPen(QColor(0x40, 0x40, 0x40));
  P.drawLine(3, 2, 3, 12);
  P.drawLine(3, 6, 8, 6);
  P.drawLine(3, 12, 8, 12);
  P.setBrush(QColor(0x00, 0x80, 0xC0));
  P.drawRect(1, 1, 4, 3);
  P.drawRect(9, 4, 5, 4);
  P.drawRect(9, 10, 5, 4);
  return Pix;
}

// An "equals" sign: a condition as given; crossed in red when it is negated.
QPixmap ConditionPicture(bool Negated) {
  QPixmap Pix(PictureSize, PictureSize);
  Pix.fill(Qt::transparent);
  QPainter P(&Pix);
  const QColor Ink = Negated ? QColor(0xC0, 0x00, 0x00) : QColor(0x00, 0x60, 0x00);
  P.fillRect(3, 5, 10, 2, Ink);
  P.fillRect(3, 9, 10, 2, Ink);
  if (Negated) {
    P.setPen(QPen(Ink, 2));
    P.drawLine(11, 2, 5, 14);
  }
  return Pix;
}

} // namespace

// --- The frame --------------------------------------------------------------------------------

TFRFilters::TFRFilters(QWidget *AOwner) : QWidget(AOwner), FWork(std::make_unique<TFilterCollection>()) {
  setObjectName(QStringLiteral("FRFilters"));
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(0, 0, 0, 0);
  PanelFCTitle = new QLabel(this);
  PanelFCTitle->setObjectName(QStringLiteral("PanelFCTitle"));
  PanelFCTitle->setVisible(false);
  Main->addWidget(PanelFCTitle);

  // Qt parentage makes the frame delete the data set, but only in the QWidget destructor, after
  // members such as dsItems and FWork are gone. The destructor below therefore takes the links
  // apart itself.
  cdsItems = new TClientDataSet(nullptr);
  cdsItems->setParent(this);
  TFieldDefs &Defs = cdsItems->FieldDefs();
  Defs.Add(QStringLiteral("Visible"), ftInteger);
  Defs.Add(QStringLiteral("Active"), ftInteger);
  Defs.Add(QStringLiteral("Name"), ftWideString, 250);
  Defs.Add(QStringLiteral("DisplayLabel"), ftWideString, 250);
  Defs.Add(QStringLiteral("Pict"), ftWideString, 2);
  Defs.Add(QStringLiteral("SubCount"), ftInteger);
  Defs.Add(QStringLiteral("FieldName"), ftWideString, 250);
  Defs.Add(QStringLiteral("IsNested"), ftBoolean);
  Defs.Add(QStringLiteral("Index"), ftInteger);
  Defs.Add(QStringLiteral("GUID"), ftWideString, 38);
  Defs.Add(QStringLiteral("Level"), ftInteger);
  Defs.Add(QStringLiteral("GUIModifiedAt"), ftDateTime);
  Defs.Add(QStringLiteral("Neg"), ftInteger);
  cdsItems->CreateDataSet();
  cdsItems->SetIndexFieldNames(QStringLiteral("Index"));
  // Rows of hidden items are kept and merely filtered out, so code that must reach them has to
  // switch the filter off for a while.
  cdsItems->SetFilter(QStringLiteral("Visible <> 0"));
  cdsItems->SetFiltered(true);
  // Only the displayed text is indented; the stored label stays plain.
  cdsItems->FieldByName(QStringLiteral("DisplayLabel"))->OnGetText = [this](TField *F, QString &Text, bool) {
    const int Level = F->DataSet()->FieldByName(QStringLiteral("Level"))->AsInteger();
    Text = FilterRowLabel(F->AsString(), Level, FWork ? FWork->Level() : 0);
  };
  cdsItems->FieldByName(QStringLiteral("SubCount"))->OnGetText = [](TField *F, QString &Text, bool) {
    Text = FilterSubCountText(F->AsInteger());
  };
  dsItems.SetDataSet(cdsItems);

  GL = new TGridList(this);
  GL->setObjectName(QStringLiteral("GL"));
  GL->SetDataSource(&dsItems);
  GL->SetOptions((GL->Options() | dgRowSelect | dgIndicator) &
                 ~DBGridEHEnums::TDBGridOptions(dgEditing | dgTitles));
  for (const char *Name : {"DisplayLabel", "SubCount"})
    GL->Columns()->Add()->SetFieldName(QLatin1String(Name));
  GL->Columns()->Items(1)->SetWidth(40);
  GL->SetAutoFitColWidths(true);
  GL->OnGetCellParams = [this](TObject *, TColumnEH *, TFont *AFont, TColor &, TGridDrawState) {
    if (!cdsItems->Active() || cdsItems->IsEmpty())
      return;
    AFont->SetColor(FilterRowFontColor(cdsItems->FieldByName(QStringLiteral("Active"))->AsInteger() != 0,
                                       cdsItems->FieldByName(QStringLiteral("Neg"))->AsInteger() != 0,
                                       AFont->Color()));
  };
  // Scrolling only starts the timer. The editor follows when the list comes to rest.
  GL->OnDataSetScroll = [this](TDataSet *) { ListScrolled(); };
  // One indicator column of per-row pictures; the SubCount cells show the condition's.
  FImages = std::make_unique<TImageList>(PictureSize, PictureSize);
  // The first three pictures must stand in the order of their TFilterPicture values, because
  // ImageIndex uses the value itself as the index. The check glyphs come behind them, clear at
  // FImageBase and ticked one further.
  FImages->Add(NestedPicture());
  FImages->Add(ConditionPicture(false));
  FImages->Add(ConditionPicture(true));
  FImageBase = FImages->Count();
  for (int State : {0, 1})
    FImages->Add(GlyphSet(TGlyphSet::Check).Image(State));
  GL->SetIndicators(TGridIndicators{ikCheck});
  auto RowPicture = [this](bool Indicator) {
    if (!cdsItems->Active() || cdsItems->IsEmpty())
      return TFilterPicture::None;
    const bool Nested = cdsItems->FieldByName(QStringLiteral("IsNested"))->AsBoolean();
    return Indicator ? FilterIndicatorPicture(cdsItems->FieldByName(QStringLiteral("Active"))->AsInteger() != 0, Nested)
                     : FilterSubCountPicture(cdsItems->FieldByName(QStringLiteral("Neg"))->AsInteger() != 0, Nested);
  };
  GL->OnNeedImageListNoData = [this, RowPicture](TObject *, int, TAlignBmp &, TImageList *&Images, int &Index) {
    Images = FImages.get();
    Index = ImageIndex(RowPicture(true));
  };
  // Col is checked before the column is looked up. Columns other than SubCount leave Images and
  // Index untouched.
  GL->OnNeedImageList = [this, RowPicture](TObject *, int Col, TAlignBmp &, TImageList *&Images, int &Index) {
    TColumnEH *Column = Col >= 0 && Col < GL->Columns()->Count() ? GL->Columns()->Items(Col) : nullptr;
    if (!Column || Column->FieldName() != QLatin1String("SubCount"))
      return;
    Images = FImages.get();
    Index = ImageIndex(RowPicture(false));
  };
  // The frame sees the grid's keys and clicks first, and so can turn them into toggles or pass
  // them to the editor.
  GL->installEventFilter(this);
  Main->addWidget(GL, 1);
  CLBstary = new QListWidget(this);
  CLBstary->setObjectName(QStringLiteral("CLBstary"));
  CLBstary->setVisible(false);
  Main->addWidget(CLBstary);

  PanelTab = new QWidget(this);
  PanelTab->setObjectName(QStringLiteral("PanelTab"));
  auto *TabLayout = new QVBoxLayout(PanelTab);
  TabLayout->setContentsMargins(0, 0, 0, 0);
  FFRFilterItem = new TFRFiltersFilterItem(PanelTab);
  FFRFilterItem->setObjectName(objectName() + QStringLiteral("_FFRFilterItem"));
  TabLayout->addWidget(FFRFilterItem);
  Main->addWidget(PanelTab, 1);
  FFRFilterItem->OnItemChanged = [this](TObject *) { SyncRowFromItem(); };
  // The step moves just the data set; the item reaches the editor through the scroll handler and
  // its delay. The focus is taken only when the grid can accept it.
  FFRFilterItem->OnNextItem = [this](TObject *) {
    if (GL->isEnabled() && GL->isVisible())
      GL->setFocus();
    if (cdsItems->Active())
      cdsItems->Next();
  };
  FFRFilterItem->OnPreviousItem = [this](TObject *) {
    if (GL->isEnabled() && GL->isVisible())
      GL->setFocus();
    if (cdsItems->Active())
      cdsItems->Prior();
  };

  CBBottom = new QWidget(this);
  CBBottom->setObjectName(QStringLiteral("CBBottom"));
  auto *Bar = new QHBoxLayout(CBBottom);
  // Button and action share one path: a click executes the action, and ProfileAction tells the
  // four apart by pointer.
  auto MakeAction = [this, Bar](const char *Name, const QString &Caption) {
    auto *A = new TActionCore(this);
    A->setObjectName(QLatin1String(Name));
    A->SetCaption(Caption);
    A->OnExecute = [this, A](TObject *) { ProfileAction(A); };
    auto *B = new TButton(Caption, CBBottom);
    B->setObjectName(QStringLiteral("Btn") + QLatin1String(Name));
    connect(B, &QPushButton::clicked, A, [A] { A->Execute(); });
    Bar->addWidget(B);
    return A;
  };
  ActionSave = MakeAction("ActionSave", QStringLiteral("Zachowaj"));
  ActionSaveAs = MakeAction("ActionSaveAs", QStringLiteral("Zachowaj jako ..."));
  ActionChoice = MakeAction("ActionChoice", QStringLiteral("Pobierz"));
  ActionRestore = MakeAction("ActionRestore", QStringLiteral("Przywróć ustawienia początkowe"));
  Bar->addStretch(1);
  Main->addWidget(CBBottom);

  PopupMenu = new QMenu(this);
  for (QAction *A : std::initializer_list<QAction *>{ActionSave, ActionSaveAs, ActionChoice})
    PopupMenu->addAction(A);
  PopupMenu->addSeparator();
  // These actions belong to the item editor, so it has to be created before this menu is filled.
  for (QAction *A : std::initializer_list<QAction *>{FFRFilterItem->ActionSelectAll, FFRFilterItem->ActionAdd,
                                                      FFRFilterItem->ActionRemove})
    PopupMenu->addAction(A);
  PopupMenu->addSeparator();
  for (QAction *A : std::initializer_list<QAction *>{FFRFilterItem->ActionGoToCBFlags, FFRFilterItem->ActionGoToEX1})
    PopupMenu->addAction(A);
  GL->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GL, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &P) { PopupMenu->popup(GL->mapToGlobal(P)); });

  FTimer = new QTimer(this);
  FTimer->setObjectName(QStringLiteral("TimerSynch"));
  // Single-shot, and restarted by each scroll: of several moves within SynchInterval only the last
  // one loads an item.
  FTimer->setSingleShot(true);
  FTimer->setInterval(SynchInterval);
  connect(FTimer, &QTimer::timeout, this, [this] { ShowCurrentItem(); });
  // Needs the four actions and the bottom bar, so it cannot be called earlier in the constructor.
  UpdateProfileActions();
}

// The order matters. The callbacks go first, so that emptying the editor cannot call back into a
// frame being destroyed. The editor then drops its item before FWork, which owns it, is freed, and
// the grid and source are detached while the data set still exists.
TFRFilters::~TFRFilters() {
  FFRFilterItem->OnItemChanged = nullptr;
  FFRFilterItem->OnNextItem = nullptr;
  FFRFilterItem->OnPreviousItem = nullptr;
  FTimer->stop();
  FFRFilterItem->SetItem(nullptr);
  GL->OnDataSetScroll = nullptr;
  GL->SetDataSource(nullptr);
  dsItems.SetDataSet(nullptr);
  FWork.reset();
}

int TFRFilters::ImageIndex(TFilterPicture Picture) const {
  switch (Picture) {
  case TFilterPicture::Nested:
  case TFilterPicture::Condition:
  case TFilterPicture::Negated: return int(Picture);
  case TFilterPicture::Clear: return FImageBase;
  case TFilterPicture::Ticked: return FImageBase + 1;
  case TFilterPicture::None: break;
  }
  return -1;
}

// A null container changes nothing. The options are copied before LoadFromContainer, because
// building the rows depends on FParamsOnly and on FFieldName for the preselection.
bool TFRFilters::Setup(TFilterConteners *Container, QWidget *Host) {
  if (!Container)
    return false;
  FParamsOnly = Container->ParamsOnly;
  FHideProfileActions = Container->HideProfileActions;
  FFieldName = Container->PreselectFieldName;
  FContainer = Container;
  if (Host) {
    setParent(Host);
    // A host without a layout only becomes the parent; placing the frame is then left to the
    // caller.
    if (QLayout *L = Host->layout())
      L->addWidget(this);
  }
  UpdateProfileActions();
  LoadFromContainer();
  return true;
}

// Until this runs, all edits live in FWork alone, so leaving the frame without it keeps the
// container as it was.
void TFRFilters::Apply() {
  if (!FContainer)
    return;
  // Written back in the order the next load would give it: active items first.
  NormalizeOrder();
  FContainer->Filters()->Assign(FWork.get());
}

// The item is found by GUID and not by row index, because reordering FWork does not renumber the
// rows.
TFilterItem *TFRFilters::CurrentItem() const {
  if (!cdsItems->Active() || cdsItems->IsEmpty())
    return nullptr;
  const QString Guid = cdsItems->FieldByName(QStringLiteral("GUID"))->AsString();
  return Guid.isEmpty() ? nullptr : FWork->FindByGuid(Guid);
}

void TFRFilters::LoadFromContainer() {
  if (!FContainer)
    return;
  FWork->Assign(FContainer->Filters());
  NormalizeOrder();
  FFRFilterItem->SetItem(nullptr);
  if (FWork->Count() == 0)
    return;
  RebuildRows();
  FCaption = FiltersCaption(FContainer->GetStored_Name());
  UpdateTitle();
  if (OnTitleChanged)
    OnTitleChanged(this);
  {
    // The block limits the scope to the search, so it ends before the editor is filled.
    TControlsScope Controls(cdsItems);
    cdsItems->First();
    // The filter is on, so a preselected row that is hidden is never met. The loop then runs to
    // the end and the first visible row is taken instead.
    while (!cdsItems->Eof() && cdsItems->FieldByName(QStringLiteral("Index"))->AsInteger() != FReselectIndex)
      cdsItems->Next();
    if (cdsItems->Eof())
      cdsItems->First();
  }
  // Called directly, not through the timer, so the editor is filled on return; it also cancels a
  // delayed load that the search may have started.
  ShowCurrentItem();
  if (OnLoaded)
    OnLoaded(this);
}

// The scroll handler is detached so that emptying and refilling do not start the timer for each
// record. It must be attached again at the end, or the editor would stop following the list.
void TFRFilters::RebuildRows() {
  if (!FWork)
    return;
  GL->OnDataSetScroll = nullptr;
  const TBookmark Position = SaveDataSetPosition(cdsItems, false);
  cdsItems->SetFiltered(false);
  cdsItems->EmptyDataSet();
  // Both start at 0: AddRows adds FCounter to each index, and index 0 is the choice when no item
  // matches FFieldName.
  FReselectIndex = 0;
  FCounter = 0;
  AddRows(FWork.get());
  cdsItems->SetFilter(QStringLiteral("Visible <> 0"));
  cdsItems->SetFiltered(true);
  RestoreDataSetPosition(cdsItems, Position);
  GL->OnDataSetScroll = [this](TDataSet *) { ListScrolled(); };
}

void TFRFilters::AddRows(TFilterCollection *Filters) {
  int Preselect = FReselectIndex;
  // Each row is a copy, since its index is shifted by the rows already present: with FCounter at
  // 4, the first row gets index 4.
  for (TFilterRow Row : BuildFilterRows(Filters, FParamsOnly, FFieldName, Preselect)) {
    Row.Index += FCounter;
    cdsItems->Append();
    auto Set = [this](const char *Name, const Variant &V) { cdsItems->FieldByName(QLatin1String(Name))->SetValue(V); };
    Set("Name", Row.Name);
    Set("FieldName", Row.FieldName);
    Set("GUID", Row.GUID);
    Set("Index", Row.Index);
    Set("Level", Row.Level);
    Set("DisplayLabel", Row.DisplayLabel);
    cdsItems->FieldByName(QStringLiteral("GUIModifiedAt"))->SetAsDateTime(Row.GUIModifiedAt);
    Set("Active", Row.Active ? 1 : 0);
    Set("Neg", Row.Neg ? 1 : 0);
    Set("Visible", Row.Visible ? 1 : 0);
    Set("IsNested", Row.IsNested);
    Set("SubCount", Row.SubCount);
    cdsItems->Post();
  }
  // Counts hidden rows too, because they take up indexes like the visible ones.
  FCounter = cdsItems->UnfilteredRecordCount();
  FReselectIndex = Preselect;
}

void TFRFilters::UpdateTitle() {
  const QString Title = FContainer ? FContainer->Title() : QString();
  PanelFCTitle->setText(Title);
  PanelFCTitle->setVisible(!Title.isEmpty());
}

// The presence of the service is looked at only when this runs, in the constructor and in Setup. A
// service that appears later shows its buttons at the next Setup.
void TFRFilters::UpdateProfileActions() {
  for (TActionCore *A : {ActionSave, ActionSaveAs, ActionChoice, ActionRestore})
    A->SetVisible(!FHideProfileActions && ProfileService != nullptr);
  CBBottom->setVisible(!FHideProfileActions && ProfileService != nullptr);
}

void TFRFilters::ProfileAction(TActionCore *Action) {
  if (!FContainer || !ProfileService || FHideProfileActions)
    return;
  if (Action == ActionSave) {
    // The service stores the container and not FWork, so the edits must be written there first.
    Apply();
    FContainer->SaveToStore(ProfileService.get());
    ProfileService->SaveProfile();
    ReloadAfterProfile(false);
  } else if (Action == ActionSaveAs) {
    Apply();
    ProfileService->SaveAsTemplate(FContainer);
  } else if (Action == ActionChoice) {
    FFRFilterItem->SetItem(nullptr);
    if (ProfileService->ChooseTemplate(FContainer))
      ReloadAfterProfile(true);
  } else if (Action == ActionRestore) {
    FFRFilterItem->SetItem(nullptr);
    // The reset happens in the container, and the reload then copies it over FWork; edits not yet
    // applied are dropped.
    FContainer->RestoreInitialProps();
    ReloadAfterProfile(true);
  }
}

void TFRFilters::ReloadAfterProfile(bool FocusList) {
  LoadFromContainer();
  if (FocusList && GL->isVisible())
    GL->setFocus();
}

void TFRFilters::ListScrolled() {
  FTimer->stop();
  FTimer->start();
}

// Stopping the timer makes a pending delayed load unnecessary, since the item is shown now. The
// field name is kept so that the next rebuild can preselect the same field; an empty list leaves
// the former name.
void TFRFilters::ShowCurrentItem() {
  FTimer->stop();
  TFilterItem *Item = CurrentItem();
  FFRFilterItem->SetItem(Item);
  if (Item)
    FFieldName = Item->FieldName();
}

// Moves only when the cursor stands elsewhere, which spares a needless scroll.
void TFRFilters::LocateRow(const QString &Guid) {
  if (cdsItems->FieldByName(QStringLiteral("GUID"))->AsString().compare(Guid, Qt::CaseInsensitive) != 0)
    cdsItems->Locate(QStringLiteral("GUID"), Guid, loCaseInsensitive);
}

// Carries a change made in the editor to the item's row. If the list has meanwhile moved
// elsewhere, it goes back to the edited item.
void TFRFilters::SyncRowFromItem() {
  TFilterItem *Item = FFRFilterItem->Item();
  if (!Item || !cdsItems->Active())
    return;
  const QString Current = cdsItems->IsEmpty() ? QString() : cdsItems->FieldByName(QStringLiteral("GUID"))->AsString();
  const bool Other = Current.compare(Item->ObjGUID(), Qt::CaseInsensitive) != 0;
  GL->OnDataSetScroll = nullptr;
  // Without the detached handler, the moves below would start the timer and load the item into the
  // editor again while the user is editing it. The guard attaches it again on every return,
  // including the early one when no row is found.
  TScopeExit Attach([this] { GL->OnDataSetScroll = [this](TDataSet *) { ListScrolled(); }; });
  if (Other && !cdsItems->Locate(QStringLiteral("GUID"), Item->ObjGUID(), loCaseInsensitive))
    return;
  auto Write = [this](TFilterItem *I) {
    cdsItems->Edit();
    cdsItems->FieldByName(QStringLiteral("Active"))->SetAsInteger(I->Active() ? 1 : 0);
    cdsItems->FieldByName(QStringLiteral("DisplayLabel"))->SetAsString(I->DisplayLabel());
    cdsItems->FieldByName(QStringLiteral("GUIModifiedAt"))->SetAsDateTime(I->EditTime());
    cdsItems->FieldByName(QStringLiteral("Neg"))->SetAsInteger(I->Neg() ? 1 : 0);
    cdsItems->Post();
  };
  Write(Item);
  // A change of a compound item can alter the items inside it, so their rows are refreshed as
  // well. The filter is off meanwhile, since a hidden row could not be located, and the position
  // is then restored.
  if (TFilterCollection *Nested = Item->NestedFilters(); Nested && Nested->Count() > 0) {
    const TBookmark Position = SaveDataSetPosition(cdsItems, false);
    cdsItems->SetFiltered(false);
    // A std::function is used because the lambda must call itself by name.
    std::function<void(TFilterCollection *)> Walk = [&](TFilterCollection *C) {
      for (int I = 0; I < C->Count(); ++I) {
        TFilterItem *Child = C->Items(I);
        // A nested item may have no row, for instance when its kind was left out of the list. It
        // is then skipped, but the items below it are still visited.
        if (cdsItems->Locate(QStringLiteral("GUID"), Child->ObjGUID(), loCaseInsensitive))
          Write(Child);
        if (Child->NestedFilters())
          Walk(Child->NestedFilters());
      }
    };
    Walk(Nested);
    cdsItems->SetFiltered(true);
    RestoreDataSetPosition(cdsItems, Position);
  }
  LocateRow(Item->ObjGUID());
}

// The row is flipped first and ApplyRowFlags copies it to the item, so the data set is the source
// of the change here, the reverse of SyncRowFromItem.
void TFRFilters::ToggleActive() {
  if (!cdsItems->Active() || cdsItems->IsEmpty())
    return;
  TField *F = cdsItems->FieldByName(QStringLiteral("Active"));
  cdsItems->Edit();
  F->SetAsInteger(F->AsInteger() != 0 ? 0 : 1);
  cdsItems->Post();
  ApplyRowFlags();
}

void TFRFilters::ToggleNeg() {
  if (!cdsItems->Active() || cdsItems->IsEmpty())
    return;
  TField *F = cdsItems->FieldByName(QStringLiteral("Neg"));
  cdsItems->Edit();
  F->SetAsInteger(F->AsInteger() != 0 ? 0 : 1);
  cdsItems->Post();
  ApplyRowFlags();
}

void TFRFilters::ApplyRowFlags() {
  TFilterItem *Item = CurrentItem();
  if (!Item)
    return;
  Item->SetActive(cdsItems->FieldByName(QStringLiteral("Active"))->AsInteger() != 0);
  Item->SetNeg(cdsItems->FieldByName(QStringLiteral("Neg"))->AsInteger() != 0);
  // The editor must hold this item before its check boxes are set; with a delayed load pending it
  // may still show the previous one, which would then receive the flags.
  ShowCurrentItem();
  FFRFilterItem->CBActive->setChecked(Item->Active());
  FFRFilterItem->ApplyActive();
  FFRFilterItem->CBNegacja->setChecked(Item->Neg());
  FFRFilterItem->RefreshInfo();
}

// Returning true ends the event here; returning false lets the grid handle it as usual.
bool TFRFilters::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched != GL)
    return QWidget::eventFilter(Watched, Event);
  if (Event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Space) {
    // The keystroke of Ctrl+Space is over: what follows is typed anew.
    FSwallowNextChar = false;
  } else if (Event->type() == QEvent::KeyPress) {
    auto *Key = static_cast<QKeyEvent *>(Event);
    // Shift is left out on purpose of the test: Shift with a letter still counts as no modifier,
    // so capitals reach the editor, and Shift+Space toggles like Space.
    const Qt::KeyboardModifiers Mods = Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Another key means that no second character of the Ctrl+Space stroke is coming, so the next
    // plain Space toggles again.
    if (FSwallowNextChar && Key->key() != Qt::Key_Space) {
      FSwallowNextChar = false;
    }
    if (Key->key() == Qt::Key_Space && Mods == Qt::ControlModifier) {
      // Ctrl+Space negates; a character the same keystroke may still deliver is swallowed.
      FSwallowNextChar = true;
      ToggleNeg();
      GL->update();
      return true;
    }
    if (Key->key() == Qt::Key_Space && Mods == Qt::NoModifier) {
      // A plain Space that arrives after Ctrl+Space and before the key is released is taken as
      // part of that stroke. Without this, one stroke could change both Neg and Active.
      if (FSwallowNextChar) {
        FSwallowNextChar = false;
        return true;
      }
      ToggleActive();
      GL->update();
      return true;
    }
    const QString Text = Key->text();
    // Typing in the list goes straight to the editor. isPrint keeps out control characters such as
    // those of Enter, Tab and Escape, which stay with the grid.
    if (Mods == Qt::NoModifier && !Text.isEmpty() && Text.at(0).isPrint() && Key->key() != Qt::Key_Space) {
      FFRFilterItem->ForwardKey(Text);
      return true;
    }
  } else if (Event->type() == QEvent::MouseButtonRelease) {
    // The cell decides only which flag changes; the toggle itself acts on the data set's current
    // record. Each path returns false, so the grid still finishes its own handling of the click.
    auto *Mouse = static_cast<QMouseEvent *>(Event);
    const TGridCoord Cell = GL->CellAtPoint(int(Mouse->position().x()), int(Mouse->position().y()));
    if (!cdsItems->Active() || cdsItems->IsEmpty() || Cell.Y < 0)
      return false;
    // Nested rows show neither a tick nor a condition picture, so a click on them has nothing to
    // switch.
    if (cdsItems->FieldByName(QStringLiteral("IsNested"))->AsBoolean())
      return false;
    // Raw columns include the indicator, and data columns begin at IndicatorOffset; only from
    // there on is a column looked up.
    TColumnEH *Column = Cell.X >= GL->IndicatorOffset() ? GL->ColumnOfRaw(Cell.X) : nullptr;
    if (Cell.X >= 0 && Cell.X < GL->IndicatorOffset()) {
      ToggleActive();
      GL->update();
    } else if (Column && Column->FieldName() == QLatin1String("SubCount")) {
      ToggleNeg();
      GL->update();
    }
  }
  return false;
}

// --- The service ------------------------------------------------------------------------------

bool EditFiltersDialog(TFilterConteners *Container) {
  if (!Container)
    return false;
  // With no filters there is nothing to ask, so the answer is true without a dialog, as if the
  // user had accepted.
  if (Container->Filters()->Count() == 0)
    return true;
  bool Result = false;
  {
    // The inner block destroys the dialog before the events are processed, so the windows behind
    // it can repaint before the caller goes on. Other pending handlers may run at that point too,
    // so callers should not rely on state that those could change.
    TEFilters Dialog(nullptr);
    Result = Dialog.ShowFor(Container);
  }
  QCoreApplication::processEvents();
  return Result;
}

bool TCustomFiltersEditor::EditFilters(TFilterConteners *Container) { return EditFiltersDialog(Container); }

// FiltersEditor is set when the unit's first function runs and emptied by the second, so code that
// uses the service needs the startup to have run.
void InstallFiltersEditorStartupUnit() {
  InstallStartupUnit(
      QStringLiteral("UIServices"), QStringLiteral("FR_Filters"),
      [] { FiltersEditor = std::make_shared<TCustomFiltersEditor>(); }, [] { FiltersEditor = nullptr; });
}
