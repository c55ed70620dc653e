#pragma once
// The list of a form's actions. While a GUI application runs, every list is updated
// each time the event queue empties (before the application waits for input): each
// action's Update, which runs its update handler or lets a target set its state. Only
// lists on a visible window, or on no window at all, take part.

#include <QObject>
#include <vector>

class TAction;

class TActionList : public QObject {
  Q_OBJECT

public:
  explicit TActionList(QObject *AOwner = nullptr);
  ~TActionList() override;

  int ActionCount() const { return int(FActions.size()); }
  TAction *Actions(int Index) const { return FActions[size_t(Index)]; }
  // Adding an action takes it out of its former list.
  void AddAction(TAction *Action);
  void RemoveAction(TAction *Action);

  // Updates every action of the list once.
  void UpdateActions();
  // Whether the list takes part in the update pass now.
  bool UpdatesNow() const;

  // The update pass over every list; what the idle hook runs.
  static void UpdateAllActionLists();

private:
  std::vector<TAction *> FActions;
};
