/*
 * Shows the current record of a data source in a small window, as a viewer with a status bar or as
 * a dialog with two buttons. SetDataSource binds the grid, the navigator and a private data link;
 * the link reports record changes to UpdateCaption, which rewrites the title, the grid's hint and
 * the position panel. The view switches are kept in form fields, and UpdateLayout derives
 * visibility, border and window flags from them. Menu entries, the check box and a double-click on
 * the grid go through the same actions, so check marks and state change together.
 */
#include "framework/controls/F_Record.h"

#include "framework/controls/JAction.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbgui/DBNavigator.h"
#include "platform/gui/Button.h"
#include "platform/gui/Panel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

// Follows the records for the caption and the position panel.
class TFRecord::TRecordLink : public TDataLink {
public:
  // The link keeps a plain pointer to the form, which owns it and so outlives it.
  explicit TRecordLink(TFRecord *Form) : FForm(Form) {}

protected:
  void ActiveChanged() override { FForm->UpdateCaption(); }
  void DataSetChanged() override { FForm->UpdateCaption(); }
  void DataSetScrolled(int) override { FForm->UpdateCaption(); }

private:
  TFRecord *FForm;
};

// The link exists before the labels that its callbacks write to. That holds because no data source
// is bound until the constructor has finished.
TFRecord::TFRecord(QWidget *AOwner) : TForm(AOwner), FLink(std::make_unique<TRecordLink>(this)) {
  setObjectName(QStringLiteral("FRecord"));
  setWindowTitle(QStringLiteral("Podgląd rekordów"));
  resize(400, 300);
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(0, 0, 0, 0);
  Main->setSpacing(0);

  FPanelInfo = new TPanel(this);
  FPanelInfo->setObjectName(QStringLiteral("PanelInfo"));
  FPanelInfo->SetBevelOuter(bvNone);
  auto *InfoLayout = new QVBoxLayout(FPanelInfo);
  InfoLayout->setContentsMargins(0, 0, 0, 0);
  FGrid = new TDBGridV(FPanelInfo);
  FGrid->setObjectName(QStringLiteral("DBGridV"));
  InfoLayout->addWidget(FGrid);
  Main->addWidget(FPanelInfo, 1);

  FButtonPanel = new QWidget(this);
  auto *Buttons = new QHBoxLayout(FButtonPanel);
  Buttons->addStretch(1);
  FOK = new TButton(QStringLiteral("OK"), FButtonPanel);
  FOK->SetModalResult(mrOk);
  FEdit = new TButton(QStringLiteral("&Edytuj"), FButtonPanel);
  FEdit->SetModalResult(TModalResult(2));
  Buttons->addWidget(FOK);
  Buttons->addWidget(FEdit);
  Main->addWidget(FButtonPanel);

  FStatusBar = new QWidget(this);
  FStatusBar->setObjectName(QStringLiteral("StatusBar"));
  auto *Status = new QHBoxLayout(FStatusBar);
  Status->setContentsMargins(0, 0, 0, 0);
  Status->setSpacing(2);
  for (QLabel *&P : FPanels) {
    P = new QLabel(FStatusBar);
    P->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Status->addWidget(P);
  }
  // The third panel, with the position text, takes the width the two fixed panels leave.
  Status->setStretch(2, 1);
  // The two number labels stay out of the layout and hidden; UpdateCaption uses them as the store
  // for its texts.
  FRecNoLabel = new QLabel(FStatusBar);
  FRecNoLabel->setObjectName(QStringLiteral("lRecNo"));
  FRecNoLabel->hide();
  FRecordCountLabel = new QLabel(FStatusBar);
  FRecordCountLabel->setObjectName(QStringLiteral("lRecordCount"));
  FRecordCountLabel->hide();
  FStayOnTopBox = new QCheckBox(FPanels[0]);
  FStayOnTopBox->move(3, 3);
  FNavigator = new TDBNavigator(FPanels[1]);
  for (TNavigateBtn B : {TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbEdit, TNavigateBtn::nbPost,
                         TNavigateBtn::nbCancel, TNavigateBtn::nbRefresh})
    FNavigator->Button(B)->hide();
  // The box and the navigator sit in their panels without a layout, so the panels cannot size
  // themselves to them. Both are measured here, after the unwanted buttons are hidden, and the
  // panels are fixed to fit: a box 20 wide gives a panel 26 wide.
  FNavigator->adjustSize();
  FStayOnTopBox->adjustSize();
  FPanels[0]->setFixedWidth(FStayOnTopBox->width() + 6);
  FPanels[1]->setFixedWidth(FNavigator->width() + 5);
  FPanels[0]->setMinimumHeight(std::max(FStayOnTopBox->height(), FNavigator->height()) + 6);
  Main->addWidget(FStatusBar);

  ActionStayOnTop = MakeAction(QStringLiteral("ActionStayOnTop"), QStringLiteral("Zawsze na wierzchu"));
  ActionShowOnlyGrid = MakeAction(QStringLiteral("ActionShowOnlyGrid"), QStringLiteral("Pokaż tylko winietę"));
  ActionHideUnvisible = MakeAction(QStringLiteral("ActionHideUnvisible"), QStringLiteral("Ukrywaj niewidoczne pola"));
  ActionEdit = MakeAction(QStringLiteral("ActionEdit"), QStringLiteral("Edytuj rekord"));
  ActionUseDisplayText = MakeAction(QStringLiteral("ActionUseDisplayText"), QStringLiteral("Wyświetlaj tekst pola"));
  ActionNotUseDisplayText =
      MakeAction(QStringLiteral("ActionNotUseDisplayText"), QStringLiteral("Wyświetlaj tylko wartość pola"));
  ActionCopyToClipboard = MakeAction(QStringLiteral("ActionCopyToClipboard"), QStringLiteral("Kopiuj do schowka"));
  ActionCopyToClipboardSelectedValue = MakeAction(QStringLiteral("ActionCopyToClipboardSelectedValue"),
                                                  QStringLiteral("Kopiuj do schowka wartość jednego pola"));
  ActionClose = MakeAction(QStringLiteral("ActionClose"), QStringLiteral("Zamknij"));
  ActionClose->SetShortCut(QKeySequence(Qt::ALT | Qt::Key_F4));
  // Added to the window itself, so that the shortcut works without the menu being open.
  addAction(ActionClose);

  ActionStayOnTop->OnExecute = [this](TObject *) { SetStayOnTop(!FStayOnTop); };
  ActionShowOnlyGrid->OnExecute = [this](TObject *) { SetShowOnlyGrid(!FShowOnlyGrid); };
  ActionHideUnvisible->OnExecute = [this](TObject *) {
    FGrid->SetVisibleOnly(!FGrid->VisibleOnly());
    ActionHideUnvisible->SetChecked(FGrid->VisibleOnly());
  };
  ActionHideUnvisible->setCheckable(true);
  // Goes through the button, so the menu entry yields the same modal result as a click on it.
  ActionEdit->OnExecute = [this](TObject *) { FEdit->click(); };
  ActionUseDisplayText->OnExecute = [this](TObject *) { SetUseDisplayText(true); };
  ActionNotUseDisplayText->OnExecute = [this](TObject *) { SetUseDisplayText(false); };
  ActionCopyToClipboard->OnExecute = [this](TObject *) { FGrid->CopyRecordAsText(); };
  ActionCopyToClipboardSelectedValue->OnExecute = [this](TObject *) { FGrid->CopyCurrentValue(); };
  ActionClose->OnExecute = [this](TObject *) {
    SetModalResult(mrOk);
    // Outside a modal loop nothing waits for the modal result, so the window has to be closed
    // explicitly.
    if (!InModalLoop())
      close();
  };
  // Uses clicked, not toggled: clicked is not emitted by setChecked, so the setChecked call in
  // SetStayOnTop does not run the action a second time.
  connect(FStayOnTopBox, &QCheckBox::clicked, ActionStayOnTop, [this] { ActionStayOnTop->Execute(); });

  FMenu = new QMenu(this);
  for (TActionCore *A : {ActionStayOnTop, ActionShowOnlyGrid, ActionHideUnvisible, ActionEdit, ActionUseDisplayText,
                         ActionNotUseDisplayText, ActionCopyToClipboard, ActionCopyToClipboardSelectedValue,
                         ActionClose})
    FMenu->addAction(A);
  FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &At) { FMenu->popup(FGrid->mapToGlobal(At)); });
  FGrid->OnDblClick = [this](TObject *) { ActionShowOnlyGrid->Execute(); };

  UpdateDisplayTextChecks();
  // Sets FStayOnTop before UpdateLayout, which applies the flag together with the border style.
  SetStayOnTop(true);
  UpdateLayout();
  UpdateCaption();
}

// Detaches while the grid and the labels still exist, so a callback caused by it finds them alive.
// The child widgets are destroyed later, by the base class.
TFRecord::~TFRecord() { FLink->SetDataSource(nullptr); }

TActionCore *TFRecord::MakeAction(const QString &Name, const QString &Caption) {
  auto *A = new TActionCore(this);
  A->setObjectName(Name);
  A->SetCaption(Caption);
  return A;
}

void TFRecord::SetDataSource(TDataSource *Value) {
  if (Value == FGrid->DataSource())
    return;
  FGrid->SetDataSource(Value);
  FNavigator->SetDataSource(Value);
  FLink->SetDataSource(Value);
  // Refreshes the texts whether or not the new binding made the link call back.
  UpdateCaption();
}

void TFRecord::SetViewerMode(bool Value) {
  FViewerMode = Value;
  UpdateLayout();
}

void TFRecord::SetStayOnTop(bool Value) {
  FStayOnTop = Value;
  ActionStayOnTop->SetChecked(Value);
  FStayOnTopBox->setChecked(Value);
  // Qt hides a visible window when its flags change. The visibility is therefore read before the
  // change and the window shown again after it; a window not yet shown stays hidden.
  const bool Shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, Value);
  if (Shown)
    show();
}

void TFRecord::SetShowOnlyGrid(bool Value) {
  FShowOnlyGrid = Value;
  ActionShowOnlyGrid->SetChecked(Value);
  UpdateLayout();
}

void TFRecord::SetUseDisplayText(bool Value) {
  FGrid->SetUseDisplayText(Value);
  UpdateDisplayTextChecks();
}

// The two actions act as a pair with opposite check marks, both read back from the grid rather
// than from the requested value.
void TFRecord::UpdateDisplayTextChecks() {
  ActionUseDisplayText->SetChecked(FGrid->UseDisplayText());
  ActionNotUseDisplayText->setCheckable(true);
  ActionNotUseDisplayText->SetChecked(!FGrid->UseDisplayText());
  ActionUseDisplayText->setCheckable(true);
}

// Turns the mode fields into one of three looks. Dialog mode is tested first, so FShowOnlyGrid has
// no effect there, but it is kept and applies again once viewer mode returns.
void TFRecord::UpdateLayout() {
  FButtonPanel->setVisible(!FViewerMode);
  ActionEdit->SetVisible(!FViewerMode);
  ActionShowOnlyGrid->SetVisible(FViewerMode);
  FStatusBar->setVisible(FViewerMode && !FShowOnlyGrid);
  // Read before the border style and flags are touched, as in SetStayOnTop, because changing them
  // may hide the window.
  const bool Shown = isVisible();
  if (!FViewerMode) {
    SetBorderStyle(bsDialog);
    FPanelInfo->SetBevelOuter(bvNone);
  } else if (FShowOnlyGrid) {
    SetBorderStyle(bsNone);
    FPanelInfo->SetBevelOuter(bvRaised);
  } else {
    SetBorderStyle(bsSizeToolWin);
    FPanelInfo->SetBevelOuter(bvNone);
  }
  // Set after the border style, so the result does not depend on what SetBorderStyle does to the
  // window flags.
  setWindowFlag(Qt::WindowStaysOnTopHint, FStayOnTop);
  if (Shown)
    show();
}

void TFRecord::UpdateCaption() {
  // Without an active data set both numbers are 0. On record 3 of 12 the title ends in "3:12" and
  // the panel reads "Pozycja 3 z 12".
  TDataSet *D = FLink->Active() ? FLink->DataSet() : nullptr;
  FRecNoLabel->setText(QString::number(D ? D->RecNo() : 0));
  FRecordCountLabel->setText(QString::number(D ? D->RecordCount() : 0));
  const QString No = FRecNoLabel->text(), Count = FRecordCountLabel->text();
  const QString Caption = QStringLiteral("Podgląd rekordów ... %1:%2").arg(No, Count);
  setWindowTitle(Caption);
  FGrid->setToolTip(Caption);
  FPanels[2]->setText(QStringLiteral("Pozycja %1 z %2").arg(No, Count));
}

void ShowRecordView(TDataSource *Source, QWidget *Owner, QPointer<TFRecord> &Window) {
  // An existing window is left as it is: it is neither bound to the new Source nor raised.
  if (Window)
    return;
  Window = new TFRecord(Owner);
  Window->SetViewerMode(true);
  Window->SetDataSource(Source);
  Window->SetStayOnTop(true);
}

TFRecord *CreateRecordWindow(TDataSource *Source, QWidget *Owner) {
  auto *Window = new TFRecord(Owner);
  Window->SetViewerMode(true);
  Window->SetDataSource(Source);
  return Window;
}
