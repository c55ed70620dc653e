/*
 * Builds a small popup that lists a view's saved pivot states and lets the user restore, save or
 * delete one. The constructor only lays out and wires the widgets; ShowFor has to follow, because
 * it supplies the view, the save callback and the list. Filling the list and choosing its entry
 * are separate steps: the first copies the state names, the second looks up the view's current
 * state among them, so after a save or a delete the combo follows the view and not the last click.
 */
#include "cube/grid/xhSavePivot.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhPivotStates.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace CubeTexts;

TfmIcons::TfmIcons(QWidget *Owner) : TForm(Owner) {
  setObjectName(QStringLiteral("fmIcons"));
  SetBorderStyle(bsNone);
  // A drop-down: the window system closes it on a click elsewhere.
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  // Qt deletes the window once a close is accepted, so a caller must not keep a plain pointer to
  // it past that point.
  setAttribute(Qt::WA_DeleteOnClose);
  auto *Bar = new QVBoxLayout(this);
  Bar->setContentsMargins(2, 2, 2, 2);
  ToolPanel = new QWidget(this);
  auto *Tools = new QHBoxLayout(ToolPanel);
  Tools->setContentsMargins(0, 0, 0, 0);
  btDeletePivot = new QToolButton(ToolPanel);
  btDeletePivot->setObjectName(QStringLiteral("btDeletePivot"));
  btDeletePivot->setText(QStringLiteral("\u2715"));
  btDeletePivot->setAutoRaise(true);
  btSavePivot = new QToolButton(ToolPanel);
  btSavePivot->setObjectName(QStringLiteral("btSavePivot"));
  btSavePivot->setText(QStringLiteral("\u2913"));
  btSavePivot->setAutoRaise(true);
  cbPivotStates = new QComboBox(ToolPanel);
  cbPivotStates->setObjectName(QStringLiteral("cbPivotStates"));
  cbPivotStates->setMinimumWidth(160);
  Tools->addWidget(btDeletePivot);
  Tools->addWidget(btSavePivot);
  Tools->addWidget(cbPivotStates, 1);
  Bar->addWidget(ToolPanel);
  // The activated signal comes only from a choice by the user. The setCurrentIndex call in
  // SelectCurrent does not raise it, so refreshing the list never restores a state by itself.
  connect(cbPivotStates, &QComboBox::activated, this, [this](int Index) { cbPivotStates1Change(Index); });
  connect(btSavePivot, &QToolButton::clicked, this, [this] { btSavePivotClick(); });
  connect(btDeletePivot, &QToolButton::clicked, this, [this] { btDeletePivotClick(); });
}

void TfmIcons::ShowFor(TGridInfo *View, std::function<void()> SaveState) {
  // The view has to be stored before the list is filled, since FillStates and SelectCurrent both
  // read FView.
  FView = View;
  FWatch.WatchView(View);
  FSaveState = std::move(SaveState);
  FillStates();
  SelectCurrent();
  btSavePivot->setToolTip(xhSavePivotStateButtonHint.Localized());
  btDeletePivot->setToolTip(xhDeletePivotStateButtonHint.Localized());
  cbPivotStates->setToolTip(xhPivotStatesComboHint.Localized());
  show();
  activateWindow();
  cbPivotStates->setFocus();
}

void TfmIcons::showEvent(QShowEvent *Event) {
  TForm::showEvent(Event);
  cbPivotStates->setFrame(false);
  ToolPanel->adjustSize();
  // The window is sized from the tool panel after adjustSize: a panel of 220 x 24 gives a window
  // of 236 x 28.
  resize(ToolPanel->width() + 16, ToolPanel->height() + 4);
}

void TfmIcons::changeEvent(QEvent *Event) {
  TForm::changeEvent(Event);
  // FormDeactivate: gone as soon as another window is active.
  if (Event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
    close();
}

void TfmIcons::closeEvent(QCloseEvent *Event) { Event->accept(); }

void TfmIcons::FillStates() {
  // Cleared before the test, so a view that is gone or has no states leaves an empty list, not a
  // stale one.
  cbPivotStates->clear();
  if (!FView || !FView->PivotStates())
    return;
  const TPivotStates &States = *FView->PivotStates();
  for (int32_t I = 0; I < States.Count(); ++I)
    cbPivotStates->addItem(States.Name(I));
}

void TfmIcons::SelectCurrent() {
  const QString Current = FView ? FView->CurrentPivotStateName() : QString();
  // Stays -1 when the view is gone, its current name is empty or no entry matches; the combo then
  // shows no choice. The comparison ignores case and the first match wins.
  int Found = -1;
  for (int I = 0; I < cbPivotStates->count() && !Current.isEmpty(); ++I)
    if (cbPivotStates->itemText(I).compare(Current, Qt::CaseInsensitive) == 0) {
      Found = I;
      break;
    }
  cbPivotStates->setCurrentIndex(Found);
}

void TfmIcons::cbPivotStates1Change(int Index) {
  if (Index >= 0 && FView && !FWatch.Lost())
    FView->RestorePivotState(cbPivotStates->itemText(Index));
}

void TfmIcons::btSavePivotClick() {
  // The name query runs a modal loop: the grid, and this window with it, may be gone
  // when it returns.
  const QPointer<TfmIcons> Self(this);
  if (FSaveState)
    FSaveState();
  if (!Self || FWatch.Lost())
    return;
  FillStates();
  SelectCurrent();
}

void TfmIcons::btDeletePivotClick() {
  const int Index = cbPivotStates->currentIndex();
  if (Index < 0 || !FView)
    return;
  // The name is read from the combo, so the view's state has to be deleted before the entry is
  // removed.
  FView->DeletePivotState(cbPivotStates->itemText(Index));
  cbPivotStates->removeItem(Index);
  // Removing an item moves the combo's choice; it shows the current state or nothing.
  SelectCurrent();
}
