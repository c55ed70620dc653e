// The list grid's search modes: the classic search dialog, the incremental search box
// over the grid's own data set and the similar search box over a query; three actions
// and a menu (Alt+F3) switch between them.

#include "framework/controls/JDBGrid.h"

#include "framework/controls/JmSearch.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Action.h"
#include "platform/gui/Panel.h"
#include "platform/gui/PopupMenu.h"

#include <iterator>

namespace {

// Keeps the list grid's search mode and drives one search box for it. A change of mode goes
// through SetSearchMode, which binds the box to the grid's data set and field and brings the
// actions up to date. Typed text enters at SearchTyped, which binds again, shows the box and
// passes the characters on, and does nothing in classic mode. The menu items use the same actions,
// so both show one state.
struct TModeAction {
  TGridSearchMode Mode;
  const char *Caption;
};

// In menu order.
constexpr TModeAction ModeActions[] = {
    {gsmdDX, "&1 Szukanie inkrementalne"},
    {gsmdFind, "&2 Szukanie klasyczne"},
    {gsmdDXSearch, "&3 Szukanie zaawansowane - similarne"},
};

// The shift is done before the mask: with Mask 5, a mode of value 2 gives 1 and is set, and one of
// value 1 gives 2 & 1 = 0 and is not.
bool Bit(int Mask, TGridSearchMode Mode) { return (Mask >> int(Mode) & 1) != 0; }

} // namespace

TGridSearch::TGridSearch(TGridList *Grid) : QObject(Grid), FGrid(Grid) {
  FBox = CreateSearchBox(this, Grid, true, 3, 200, true);
  FBox->hide();
  FBox->FocusControl = Grid;
  FBox->SetIncrementalFiltering(true);
  // The choice itself positions the grid's data set; nothing more to do here.
  FBox->OnChoice = [](TObject *, bool, TDataSet *, const QString &) {};
  // Set directly and not through SetSearchMode, which would call UpdateActions before the loop
  // below has filled FActions.
  FMode = gsmdFind;
  Rebind();
  FGroup = new QActionGroup(this);
  FGroup->setExclusive(true);
  for (size_t I = 0; I < std::size(ModeActions); ++I) {
    auto *A = new TAction(this);
    A->setObjectName(QStringLiteral("ActionGridSearchMode%1").arg(int(ModeActions[I].Mode)));
    A->SetCaption(QString::fromUtf8(ModeActions[I].Caption));
    A->setCheckable(true);
    A->setActionGroup(FGroup);
    // Copied to a local so that each handler captures its own mode by value.
    const TGridSearchMode Mode = ModeActions[I].Mode;
    A->OnExecute = [this, Mode](TObject *) { ModeActionExecuted(Mode); };
    FActions[I] = A;
  }
  UpdateActions();
}

TGridSearch::~TGridSearch() {
  // Set before the deletions, so that a call coming back while the widgets go down finds Rebind
  // and SearchTyped closed.
  FDestroying = true;
  delete FMenu;
  delete FTopPanel.data();
  delete FBox.data();
}

bool TGridSearch::Destroying() const { return FDestroying; }

TAction *TGridSearch::ActionOfMode(TGridSearchMode Mode) const {
  for (size_t I = 0; I < std::size(ModeActions); ++I)
    if (ModeActions[I].Mode == Mode)
      return FActions[I];
  return nullptr;
}

// The similar search can work only once a key field is set in the box's parameters.
bool TGridSearch::SimilarReady() const { return !FBox->Params()->SimilarKeyField.isEmpty(); }

// A request for the similar search falls back to the incremental one if that mode is hidden or has
// no key field, so FMode may differ from what was asked for.
void TGridSearch::SetSearchMode(TGridSearchMode Mode) {
  if (Mode == gsmdDXSearch && !(Bit(FVisibleMask, gsmdDXSearch) && SimilarReady()))
    Mode = gsmdDX;
  FMode = Mode;
  Rebind();
  UpdateActions();
}

void TGridSearch::SetFieldName(const QString &Name) {
  if (FFieldName == Name)
    return;
  FFieldName = Name;
  Rebind();
}

// Safe to repeat: it is run on every mode or field change and before each typed search. Without a
// data source it leaves the box as it was.
void TGridSearch::Rebind() {
  if (FDestroying || !FGrid->DataSource())
    return;
  FBox->HideOnExit = true;
  TDataSet *DS = FGrid->DataSet();
  TSearchSimilarPersist *P = FBox->Params();
  if (FMode == gsmdDX) {
    FBox->SetMode(TSearchMode::Incremental);
    // The list data set is taken at the first binding only: a host may list another.
    if (!P->ListDataSet()) {
      P->ListBySortField = true;
      P->SetIncrementalParams(FFieldAsKey ? FFieldName : QString(), QString(), DS, QString());
    }
    // A key set earlier is kept, and the field name steps in only if FFieldAsKey allows it. The
    // other parameters are passed back unchanged, so a host's list survives.
    QString Key = P->KeyField;
    if (Key.isEmpty() && FFieldAsKey)
      Key = FFieldName;
    P->SetIncrementalParams(Key, P->IncrementalListFields, P->ListDataSet(), P->ExtraDisplayFields);
    P->SetTarget(FFieldName, DS);
  } else if (FMode == gsmdDXSearch) {
    FBox->SetMode(TSearchMode::Similar);
    P->SetTarget(FFieldName, DS);
  }
}

void TGridSearch::SendText(const QString &Text) {
  for (QChar C : Text)
    FBox->SendChar(C);
}

void TGridSearch::SearchTyped(const QString &Text) {
  if (FDestroying || FGrid->ComponentState().testFlag(csDesigning))
    return;
  if (FMode == gsmdDX) {
    Rebind();
    if (FBox->ListFieldNames().isEmpty())
      return;
    if (!FTopPanel) {
      auto *Panel = new TPanel(FGrid);
      Panel->hide();
      SetAlign(Panel, alTop);
      Panel->setGeometry(0, 0, FGrid->width(), FBox->height());
      FTopPanel = Panel;
    }
    // The box is placed in the grid's parent, at the grid's own position there. A grid without a
    // parent hosts the box itself, at 0, 0.
    QWidget *Host = FGrid->parentWidget() ? FGrid->parentWidget() : FGrid;
    const int Left = Host == FGrid ? 0 : FGrid->x();
    const int Top = Host == FGrid ? 0 : FGrid->y();
    FBox->ShowBox(QString(), Host, FGrid->width(), Top, Left, FGrid->width(), alNone);
    // Sent after the box is shown with an empty text, one character at a time, as if typed into
    // it.
    SendText(Text);
  } else if (FMode == gsmdDXSearch) {
    Rebind();
    if (!SimilarReady())
      return;
    FBox->ShowBox(QString(), FGrid, 0, 0, 1, 0, alTop);
    SendText(Text);
  }
}

void TGridSearch::ModeActionExecuted(TGridSearchMode Mode) {
  SetSearchMode(Mode);
  // Checks the action of the mode that took effect, which after a fallback is not the one clicked.
  if (TAction *A = ActionOfMode(FMode))
    A->SetChecked(true);
}

void TGridSearch::UpdateActions() {
  for (size_t I = 0; I < std::size(ModeActions); ++I) {
    const TGridSearchMode Mode = ModeActions[I].Mode;
    TAction *A = FActions[I];
    bool Visible = Bit(FVisibleMask, Mode);
    if (Mode == gsmdDXSearch)
      Visible = Visible && SimilarReady();
    A->SetVisible(Visible);
    A->SetEnabled(Bit(FEnabledMask, Mode));
    if (Mode == FMode)
      A->SetChecked(true);
  }
}

void TGridSearch::ShowModeMenu() {
  // The menu is built on first use and kept, with one item for each action.
  if (!FMenu) {
    FMenu = new TPopupMenu(this);
    for (TAction *A : FActions) {
      auto *Item = new TMenuItem(FMenu);
      FMenu->Items()->Add(Item);
      Item->SetAction(A);
    }
    FMenu->SetPopupComponent(FGrid);
  }
  UpdateActions();
  // The items show the actions' state of now.
  for (int I = 0; I < FMenu->Items()->Count(); ++I)
    FMenu->Items()->Items(I)->SetAction(FMenu->Items()->Items(I)->Action());
  // The menu opens at the grid's upper left corner, converted because a popup is placed in screen
  // coordinates.
  const QPoint At = FGrid->mapToGlobal(QPoint(0, 0));
  FMenu->Popup(At.x(), At.y());
}
