#pragma once
// The cube explorer: the frame in the middle of a main window of its own, with the
// frame's two dock panels ("Widok" and "Edycja") in dock hosts tabified at its left
// edge. The hosts auto-hide: a strip of two buttons at the edge (the channel) stands
// for them, a click on a button shows its host until the focus leaves it for another
// control of the same window, and the host then goes back into the channel.

#include "app/FR_VRGrid.h"
#include "framework/ui/JFormUtils.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QToolBar;

class TFCubeExplorer : public QMainWindow {
  Q_OBJECT

public:
  explicit TFCubeExplorer(QWidget *Owner = nullptr);
  ~TFCubeExplorer() override;

  // Places the explorer into Panel (client-aligned, shown) and returns its channel.
  QToolBar *EmbedIn(QWidget *Panel);
  // Makes Frame the explorer's child and its dock panels the two dock hosts; nothing
  // when it is the frame shown already.
  void AttachFrame(TFRVRGrid *Frame);

  // Puts a host into the channel (its button shown) or takes it out of the explorer.
  void ShowDockView(bool Value);
  void ShowDockEdit(bool Value);
  // Whether the host is in the explorer: popped out or waiting in the channel.
  bool IsDockViewShown() const;
  bool IsDockEditShown() const;

  // Shows a host out of the channel (raised, the focus in it) until the focus leaves it.
  void PopOut(TFDockPersist *Dock);

  TFRVRGrid *Frame() const { return FFrame; }
  TFDockPersist *DockView() const { return FDockView; }
  TFDockPersist *DockEdit() const { return FDockEdit; }
  QToolBar *Channel() const { return FChannel; }
  QAction *ChannelView() const { return FChannelView; }
  QAction *ChannelEdit() const { return FChannelEdit; }

private:
  void ShowDock(TFDockPersist *Dock, QAction *Button, bool &Shown, bool Value);
  // A host that lost the focus to another control of this window goes back.
  void FocusChanged(QWidget *Old, QWidget *Now);

  QPointer<TFRVRGrid> FFrame;
  QPointer<TFDockPersist> FDockView;
  QPointer<TFDockPersist> FDockEdit;
  QToolBar *FChannel;
  QAction *FChannelView;
  QAction *FChannelEdit;
  bool FDockViewShown = false;
  bool FDockEditShown = false;
};
