/*
 * Keeps two dock hosts of a main window out of sight until a button on a vertical toolbar calls
 * one out. The constructor builds the toolbar with both buttons hidden and listens to the
 * application's focus changes; AttachFrame then creates the hosts from the frame's panels, and
 * until it has run the show and pop-out calls do nothing. ShowDock keeps a flag and its button in
 * step, PopOut opens a host and moves the focus into it, and FocusChanged hides it again once the
 * focus moves elsewhere in the window.
 */
#include "app/F_CubeExplorer.h"

#include "app/FR_VRGrid.h"
#include "framework/controls/JGUITools.h"
#include "framework/ui/JFormUtils.h"
#include "platform/gui/Panel.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QToolBar>

TFCubeExplorer::TFCubeExplorer(QWidget *Owner) : QMainWindow(Owner) {
  setObjectName(QStringLiteral("FCubeExplorer1"));
  setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);
  FChannel = new QToolBar(this);
  FChannel->setObjectName(QStringLiteral("JvDockVSNetStyle1"));
  FChannel->setMovable(false);
  FChannel->setFloatable(false);
  FChannel->setOrientation(Qt::Vertical);
  FChannel->setToolButtonStyle(Qt::ToolButtonTextOnly);
  addToolBar(Qt::LeftToolBarArea, FChannel);
  FChannelView = FChannel->addAction(QStringLiteral("Widok"));
  FChannelEdit = FChannel->addAction(QStringLiteral("Edycja"));
  for (QAction *A : {FChannelView, FChannelEdit})
    A->setVisible(false);
  connect(FChannelView, &QAction::triggered, this, [this] { PopOut(FDockView); });
  connect(FChannelEdit, &QAction::triggered, this, [this] { PopOut(FDockEdit); });
  connect(qApp, &QApplication::focusChanged, this, &TFCubeExplorer::FocusChanged);
}

TFCubeExplorer::~TFCubeExplorer() = default;

QToolBar *TFCubeExplorer::EmbedIn(QWidget *Panel) {
  EmbedFormInPanel(Panel, this, alClient, true);
  return FChannel;
}

void TFCubeExplorer::AttachFrame(TFRVRGrid *Frame) {
  if (!Frame || Frame == FFrame)
    return;
  FFrame = Frame;
  setCentralWidget(Frame);
  Frame->show();
  const auto MakeHost = [this](QWidget *Panel, const QString &Caption, const QString &Name) {
    TFDockPersist *Host = CreateDockHost(Panel, Caption, alClient, this);
    Host->setObjectName(Name);
    addDockWidget(Qt::LeftDockWidgetArea, Host);
    return Host;
  };
  FDockView = MakeHost(Frame->PanelDockView, QStringLiteral("Widok"), QStringLiteral("FDockView"));
  FDockEdit = MakeHost(Frame->PanelDockEdit, QStringLiteral("Edycja"), QStringLiteral("FDockEdit"));
  tabifyDockWidget(FDockView, FDockEdit);
  // Both start auto-hidden: in the channel, their hosts out of sight.
  FDockView->hide();
  FDockEdit->hide();
  // ShowDock returns at once when the flag already has the wanted value, so the flags must be
  // false here for the two calls below to reveal the buttons, also when a second frame is
  // attached.
  FDockViewShown = FDockEditShown = false;
  ShowDockView(true);
  ShowDockEdit(true);
}

void TFCubeExplorer::ShowDock(TFDockPersist *Dock, QAction *Button, bool &Shown, bool Value) {
  if (!Dock || Shown == Value)
    return;
  Shown = Value;
  Button->setVisible(Value);
  // Only hiding touches the host. Showing brings back just the button, and the host waits for
  // PopOut.
  if (!Value)
    Dock->hide();
}

void TFCubeExplorer::ShowDockView(bool Value) { ShowDock(FDockView, FChannelView, FDockViewShown, Value); }
void TFCubeExplorer::ShowDockEdit(bool Value) { ShowDock(FDockEdit, FChannelEdit, FDockEditShown, Value); }
bool TFCubeExplorer::IsDockViewShown() const { return FDockView && FDockViewShown; }
bool TFCubeExplorer::IsDockEditShown() const { return FDockEdit && FDockEditShown; }

void TFCubeExplorer::PopOut(TFDockPersist *Dock) {
  if (!Dock)
    return;
  Dock->show();
  // The hosts share one tabbed place, so a shown host can still lie behind the other until it is
  // raised.
  Dock->raise();
  // The host opens as wide as its panel wants (its buttons with their captions), not at
  // the dock area's least width.
  QWidget *Panel = !FFrame ? nullptr : Dock == FDockView ? FFrame->PanelDockView : FFrame->PanelDockEdit;
  if (Panel) {
    // A size hint of 180 with a frame width of 1 gives 180 + 2 + 4 = 186. A host already that wide
    // keeps its width.
    const int Wanted = Panel->sizeHint().width() + 2 * Dock->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth) + 4;
    if (Dock->width() < Wanted)
      resizeDocks({Dock}, {Wanted}, Qt::Horizontal);
  }
  // FocusChanged hides a host only on a focus change, so the focus has to be inside it first.
  Dock->Client()->setFocus(Qt::OtherFocusReason);
}

void TFCubeExplorer::FocusChanged(QWidget *, QWidget *Now) {
  // Focus going to another window (a dialog a host's button opened) keeps the host out.
  if (!Now || Now->window() != window())
    return;
  for (TFDockPersist *Dock : {FDockView.data(), FDockEdit.data()})
    if (Dock && Dock->isVisible() && Now != Dock && !Dock->isAncestorOf(Now))
      Dock->hide();
}
