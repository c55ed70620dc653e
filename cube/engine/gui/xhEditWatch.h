#pragma once
// What a dialog edits may change under it while its modal loop runs: the view's cube
// closed, opened again, restored, refreshed, replaced or destroyed, the view or a
// dimension state destroyed with its grid. A dialog holding copies of the view's
// states or settings (or pointers into them) watches what it edits through one of
// these: on any such change the dialog closes as Cancel and Lost() stays True, so it
// writes nothing back that no longer fits.

#include <QObject>
#include <QPointer>

#include <functional>

class TGridInfo;

class TEditWatch : public QObject {
  Q_OBJECT

public:
  // Close ends the dialog as Cancel (a modal form's reject, a drop-down's close).
  explicit TEditWatch(std::function<void()> Close);
  ~TEditWatch() override;

  // The view's cube data replaced, or the view destroyed.
  void WatchView(TGridInfo *View);
  // The object destroyed (a dimension state, the grid).
  void WatchObject(QObject *Object);
  bool Lost() const { return FLost; }

  // While one lives the dialog applies its own changes: what they cause is no loss.
  class TPause {
  public:
    explicit TPause(TEditWatch &Watch) : FWatch(Watch) { ++FWatch.FPaused; }
    ~TPause() { --FWatch.FPaused; }
    TPause(const TPause &) = delete;
    TPause &operator=(const TPause &) = delete;

  private:
    TEditWatch &FWatch;
  };

private:
  void Lose();

  std::function<void()> FClose;
  bool FLost = false;
  int FPaused = 0;
};
