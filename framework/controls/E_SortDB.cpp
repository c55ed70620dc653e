/*
 * Lets the user choose the fields a data set is sorted by, their order and their directions.
 * Prepare reads the current index into two lists of fields: FSort holds the sort order and FDesc
 * the fields marked descending. The actions and check marks change these lists, and the two list
 * boxes are redrawn from them, so a row number in LBSort is an index into FSort and one in LB an
 * index into FListed. Nothing reaches the data set until ApplySort hands the resulting text to its
 * sort agent, after OK.
 */
#include "framework/controls/E_SortDB.h"

#include "framework/controls/E_OkCancelDlg.h"
#include "framework/controls/JAction.h"
#include "framework/controls/JDBGridEH.h"
#include "framework/data/JDBSortAgent.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/IndexDefs.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckListBox.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ModalRunner.h"
#include "platform/rtl/TextCompare.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// Pixels kept free at the left of a sort entry for its direction picture.
constexpr int LabelIndent = 18;

// The names of a ";"-list, blanks around them dropped, empty ones skipped.
QStringList FieldNameList(const QString &Text) {
  QStringList Names;
  for (const QString &Part : Text.split(u';')) {
    const QString Name = Part.trimmed();
    if (!Name.isEmpty())
      Names << Name;
  }
  return Names;
}

// Keeps the lists free of duplicates; an item already present keeps its place, which for FSort
// means its sort priority.
template <class T> void AppendOnce(std::vector<T *> &List, T *Item) {
  if (std::find(List.begin(), List.end(), Item) == List.end())
    List.push_back(Item);
}

} // namespace

TESortDB::TESortDB(QWidget *AOwner) : TForm(AOwner), FWorkDef(std::make_unique<TIndexDef>(nullptr)) {
  setObjectName(QStringLiteral("ESortDB"));
  setWindowTitle(QStringLiteral("Sortowanie"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(460, 320);
  RegisterDBGridEHBitmaps();

  auto *Main = new QVBoxLayout(this);
  auto *Lists = new QHBoxLayout;
  Main->addLayout(Lists, 1);
  LB = new TCheckListBox(this);
  LB->setObjectName(QStringLiteral("LB"));
  Lists->addWidget(LB, 1);

  auto *Middle = new QVBoxLayout;
  Lists->addLayout(Middle);
  Middle->addSpacing(20);
  BtnAdd = new TButton(QStringLiteral(">"), this);
  BtnRemove = new TButton(QStringLiteral("<"), this);
  BtnUp = new TButton(QStringLiteral("▲"), this);
  BtnDown = new TButton(QStringLiteral("▼"), this);
  for (TButton *B : {BtnAdd, BtnRemove, BtnUp, BtnDown}) {
    B->setFixedWidth(28);
    Middle->addWidget(B);
  }
  Middle->addStretch(1);

  auto *Right = new QVBoxLayout;
  Lists->addLayout(Right, 1);
  Right->addWidget(new QLabel(QStringLiteral("  Sortuj wg..."), this));
  LBSort = new TListBox(this);
  LBSort->setObjectName(QStringLiteral("LBSort"));
  LBSort->setToolTip(QString());
  LBSort->OnDrawItem = [this](TListBox &, QPainter &P, int Index, const QRect &R, bool Selected) {
    PaintSortEntry(P, Index, R, Selected);
  };
  Right->addWidget(LBSort, 1);

  auto *Bottom = new QHBoxLayout;
  Main->addLayout(Bottom);
  Bottom->addStretch(1);
  const TOkCancelButtons Buttons = AddOkCancelButtons(Bottom);
  BtnOK = Buttons.OK;
  BtnCancel = Buttons.Cancel;

  auto Make = [this](const char *Name, const QString &Caption) {
    auto *A = new TActionCore(this);
    A->setObjectName(QLatin1String(Name));
    A->SetCaption(Caption);
    return A;
  };
  ActionAddToSort = Make("ActionAddToSort", QStringLiteral("Dodaj ..."));
  ActionRemoveFromSort = Make("ActionRemoveFromSort", QStringLiteral("Usuń"));
  ActionMoveUp = Make("ActionMoveUp", QStringLiteral("Element do góry"));
  ActionMoveDown = Make("ActionMoveDown", QStringLiteral("Element w dół"));
  ActionSetAZ = Make("ActionSetAZ", QStringLiteral("Sortuj  A -> Z"));
  ActionSetZA = Make("ActionSetZA", QStringLiteral("Sortuj  Z -> A"));
  ActionShowUnVisibleFields = Make("ActionShowUnVisibleFields", QStringLiteral("Pokazuj pola niewidoczne"));
  ActionShowUnVisibleFields->setCheckable(true);

  // Adds the highlighted field at the end of the sort. Adding a field already sorted by changes no
  // order and just selects its entry.
  ActionAddToSort->OnExecute = [this](TObject *) {
    const int I = LB->ItemIndex();
    if (I < 0)
      return;
    LB->SetChecked(I, true);
    AppendOnce(FSort, ListedField(I));
    // The highlight steps to the next field, so repeated presses add consecutive fields; at the
    // last row it stays.
    if (I + 1 < LB->Count())
      LB->SetItemIndex(I + 1);
    ShowSortList();
    LBSort->SetItemIndex(SortIndexOf(ListedField(I)));
    UpdateActions();
  };
  // Takes the field out of FSort but leaves FDesc alone, so a descending field added again later
  // is descending once more.
  ActionRemoveFromSort->OnExecute = [this](TObject *) {
    const int I = LBSort->ItemIndex();
    if (I < 0 || I >= int(FSort.size()))
      return;
    TField *F = FSort[size_t(I)];
    FSort.erase(FSort.begin() + I);
    // A sorted field may be absent from the left list, when it is invisible and such fields are
    // not shown; then there is no mark to clear.
    if (const int L = ListIndexOf(F); L >= 0)
      LB->SetChecked(L, false);
    ShowSortList();
    // Selects the entry above the removed one: removing row 2 selects row 1, removing row 0
    // selects the new row 0, and an emptied list selects nothing.
    LBSort->SetItemIndex(FSort.empty() ? -1 : std::max(0, I - 1));
    UpdateActions();
  };
  // Swaps the selected entry with its neighbour and lets the selection follow it. Moves past
  // either end are ignored, so the swap always has two valid indexes.
  auto Move = [this](int Step) {
    const int I = LBSort->ItemIndex();
    if (I < 0 || I + Step < 0 || I + Step >= int(FSort.size()))
      return;
    std::swap(FSort[size_t(I)], FSort[size_t(I + Step)]);
    ShowSortList();
    LBSort->SetItemIndex(I + Step);
    UpdateActions();
  };
  ActionMoveUp->OnExecute = [Move](TObject *) { Move(-1); };
  ActionMoveDown->OnExecute = [Move](TObject *) { Move(1); };
  ActionSetAZ->OnExecute = [this](TObject *) {
    const int I = LBSort->ItemIndex();
    if (I < 0 || I >= int(FSort.size()))
      return;
    // Ascending is simply absence from FDesc. The row texts do not change, only the picture, so a
    // repaint is enough.
    std::erase(FDesc, FSort[size_t(I)]);
    LBSort->viewport()->update();
  };
  ActionSetZA->OnExecute = [this](TObject *) {
    const int I = LBSort->ItemIndex();
    if (I < 0 || I >= int(FSort.size()))
      return;
    AppendOnce(FDesc, FSort[size_t(I)]);
    LBSort->viewport()->update();
  };
  // Only the left list is refilled; FSort is untouched, and FillFieldList takes the check marks
  // from it again.
  ActionShowUnVisibleFields->OnExecute = [this](TObject *) {
    FShowInvisible = !FShowInvisible;
    ActionShowUnVisibleFields->SetChecked(FShowInvisible);
    FillFieldList();
  };

  connect(BtnAdd, &QPushButton::clicked, ActionAddToSort, [this] { ActionAddToSort->Execute(); });
  connect(BtnRemove, &QPushButton::clicked, ActionRemoveFromSort, [this] { ActionRemoveFromSort->Execute(); });
  connect(BtnUp, &QPushButton::clicked, ActionMoveUp, [this] { ActionMoveUp->Execute(); });
  connect(BtnDown, &QPushButton::clicked, ActionMoveDown, [this] { ActionMoveDown->Execute(); });
  connect(LBSort, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });

  LBMenu = new QMenu(this);
  LBMenu->addAction(ActionAddToSort);
  LBMenu->addAction(ActionRemoveFromSort);
  LBMenu->addAction(ActionShowUnVisibleFields);
  LBSortMenu = new QMenu(this);
  for (TActionCore *A : {ActionMoveUp, ActionMoveDown, ActionSetAZ, ActionSetZA})
    LBSortMenu->addAction(A);
  for (auto [List, Menu] : {std::pair<QListWidget *, QMenu *>{LB, LBMenu}, {LBSort, LBSortMenu}}) {
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List, &QWidget::customContextMenuRequested, Menu,
            [List = List, Menu = Menu](const QPoint &At) { Menu->popup(List->viewport()->mapToGlobal(At)); });
  }

  LB->OnClickCheck = [this](TCheckListBox *) { FieldsChecked(); };
  connect(LB, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(mrOk); });
  UpdateActions();
}

TESortDB::~TESortDB() = default;

// ";" separates the entries of the sort text and "=" the name from its direction, so a field with
// either in its name could not be written there unambiguously.
bool TESortDB::Offered(const TField *Field) {
  return !Field->FieldName().contains(u';') && !Field->FieldName().contains(u'=');
}

// Loads the data set's current sort and fills both lists. False means there is nothing to sort: no
// data set, no fields, or no index definitions from the agent. Call it before ApplySort, which
// uses the data set stored here.
bool TESortDB::Prepare(TDataSet *DataSet) {
  FDataSet = DataSet;
  FSort.clear();
  FDesc.clear();
  if (!DataSet || DataSet->FieldCount() == 0)
    return false;
  TDBSortAgent *Agent = SortAgentFor(DataSet);
  TIndexDefs *Defs = Agent->GetIndexDefs();
  if (!Defs)
    return false;
  const QString IndexName = Agent->GetIndexName();
  const QString IndexFields = Agent->GetIndexFieldNames();
  TIndexDef *Source = nullptr;
  // A named index takes precedence over a list of index fields. If no definition matches the field
  // list, the list itself becomes the working definition's fields.
  if (!IndexName.isEmpty())
    Source = Agent->FindIndexDef(IndexName, Defs);
  else if (!IndexFields.isEmpty()) {
    Source = Agent->FindIndexDefByFields(IndexFields, Defs);
    if (!Source)
      FWorkDef->SetFields(IndexFields);
  }
  if (Source) {
    FWorkDef->Assign(Source);
    FWorkDef->SetDescFields(Source->DescFields());
    // A descending index that names no descending fields is descending throughout: with fields
    // "A;B" both A and B are marked.
    if ((Source->Options() & ixDescending) && Source->DescFields().isEmpty())
      FWorkDef->SetDescFields(Source->Fields());
  }
  // Names that match no field, or a field that can't be offered, are dropped here, so the sort
  // shown may be shorter than the index.
  for (const QString &Name : FieldNameList(FWorkDef->Fields()))
    if (TField *F = DataSet->FindField(Name); F && Offered(F))
      AppendOnce(FSort, F);
  for (const QString &Name : FieldNameList(FWorkDef->DescFields()))
    if (TField *F = DataSet->FindField(Name); F && Offered(F))
      AppendOnce(FDesc, F);

  FillFieldList();
  // Highlights the first checked field in label order, or the first row if none is checked. The
  // right list then selects that same field, which need not be the first one of the sort.
  int Selected = -1;
  for (int I = 0; I < LB->Count() && Selected < 0; ++I)
    if (LB->Checked(I))
      Selected = I;
  LB->SetItemIndex(Selected >= 0 ? Selected : (LB->Count() > 0 ? 0 : -1));
  ShowSortList();
  LBSort->SetItemIndex(LB->ItemIndex() >= 0 ? SortIndexOf(ListedField(LB->ItemIndex())) : -1);
  UpdateActions();
  return true;
}

// Rebuilds FListed and LB together, in the same order, so that a row number stays valid for both.
// Check marks come from FSort.
void TESortDB::FillFieldList() {
  FListed.clear();
  for (int I = 0; I < FDataSet->FieldCount(); ++I)
    if (TField *F = FDataSet->Fields()[I]; Offered(F) && (FShowInvisible || F->Visible()))
      FListed.push_back(F);
  // Ordered by the label the user sees; fields with equal labels keep their order in the data set.
  std::stable_sort(FListed.begin(), FListed.end(), [](const TField *A, const TField *B) {
    return AnsiCompareText(A->DisplayLabel(), B->DisplayLabel()) < 0;
  });
  LB->Clear();
  for (TField *F : FListed)
    LB->Add(F->DisplayLabel(), SortIndexOf(F) >= 0);
}

TField *TESortDB::ListedField(int Index) const {
  return Index >= 0 && Index < int(FListed.size()) ? FListed[size_t(Index)] : nullptr;
}

int TESortDB::SortIndexOf(const TField *Field) const {
  const auto It = std::find(FSort.begin(), FSort.end(), Field);
  return It == FSort.end() ? -1 : int(It - FSort.begin());
}

int TESortDB::ListIndexOf(const TField *Field) const {
  const auto It = std::find(FListed.begin(), FListed.end(), Field);
  return It == FListed.end() ? -1 : int(It - FListed.begin());
}

// FDesc can also hold fields that are not sorted by at the moment, so the answer matters only for
// members of FSort.
bool TESortDB::IsDescending(const TField *Field) const {
  return std::find(FDesc.begin(), FDesc.end(), Field) != FDesc.end();
}

// Brings FSort in line with the check marks. Fields still checked keep their priority, newly
// checked ones go to the end, and sorted fields not listed at the left are not visited and so
// stay.
void TESortDB::FieldsChecked() {
  // The marks tell which fields the user checked or unchecked: the sort follows them.
  for (int I = 0; I < LB->Count(); ++I) {
    TField *F = ListedField(I);
    if (LB->Checked(I))
      AppendOnce(FSort, F);
    else
      std::erase(FSort, F);
  }
  const int Selected = LBSort->ItemIndex();
  ShowSortList();
  // Keeps the selected row if it still exists, else takes the last: with row 3 selected and 3
  // entries left, row 2 is selected; with none left, the result is -1.
  LBSort->SetItemIndex(Selected >= 0 && Selected < int(FSort.size()) ? Selected : int(FSort.size()) - 1);
  UpdateActions();
}

// Refills the right list with its signals blocked, so that clearing it does not run UpdateActions
// halfway. The selection is lost, so callers set it again and then call UpdateActions themselves.
void TESortDB::ShowSortList() {
  const QSignalBlocker Quiet(LBSort);
  LBSort->clear();
  for (TField *F : FSort)
    LBSort->Add(F->DisplayLabel());
}

// The first entry can't go up and the last can't go down; with no selection (-1) both moves are
// off. The buttons copy the state of their actions.
void TESortDB::UpdateActions() {
  const int I = LBSort->ItemIndex(), N = int(FSort.size());
  ActionMoveUp->SetEnabled(I > 0);
  ActionMoveDown->SetEnabled(I >= 0 && I < N - 1);
  BtnUp->setEnabled(ActionMoveUp->Enabled());
  BtnDown->setEnabled(ActionMoveDown->Enabled());
}

// Draws one entry: background, direction picture, then the label, shortened with an ellipsis if
// too long. The direction is looked up at each paint, which is why changing it needs only a
// repaint.
void TESortDB::PaintSortEntry(QPainter &Painter, int Index, const QRect &Rect, bool Selected) {
  // Loaded at the first paint and shared by later dialogs; index 0 is ascending, 1 descending.
  static const QPixmap Pictures[2] = {LoadBitmapResource(QStringLiteral("DBSMUPEH")),
                                      LoadBitmapResource(QStringLiteral("DBSMDOWNEH"))};
  const QPalette &Pal = LBSort->palette();
  Painter.fillRect(Rect, Selected ? Pal.highlight() : Pal.base());
  const TField *F = Index >= 0 && Index < int(FSort.size()) ? FSort[size_t(Index)] : nullptr;
  if (!F)
    return;
  const QPixmap &P = Pictures[IsDescending(F) ? 1 : 0];
  Painter.drawPixmap(Rect.left() + 2, Rect.top() + (Rect.height() - P.height()) / 2, P);
  Painter.setPen(Selected ? Pal.highlightedText().color() : Pal.text().color());
  const QRect Text = Rect.adjusted(LabelIndent, 0, 0, 0);
  Painter.drawText(Text, Qt::AlignLeft | Qt::AlignVCenter,
                   Painter.fontMetrics().elidedText(F->DisplayLabel(), Qt::ElideRight, Text.width()));
}

// Writes the sort as the agent receives it, in priority order: NAME ascending followed by DATE
// descending gives "NAME=0;DATE=1". An empty FSort gives an empty text.
QString TESortDB::SortText() const {
  QStringList Entries;
  for (TField *F : FSort)
    Entries << F->FieldName() + (IsDescending(F) ? QStringLiteral("=1") : QStringLiteral("=0"));
  return Entries.join(u';');
}

void TESortDB::ApplySort() { SortAgentFor(FDataSet)->SetSortText(SortText()); }

// True only if the sort was applied; when Prepare fails or the dialog ends otherwise than with OK,
// ApplySort is not reached.
bool ExecuteSortDialog(TDataSet *DataSet) {
  TESortDB Dialog;
  if (!Dialog.Prepare(DataSet))
    return false;
  if (ShowModalForm(Dialog) != mrOk)
    return false;
  Dialog.ApplySort();
  return true;
}
