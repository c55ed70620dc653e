#pragma once
// The links between client shells that show one set of rows through several
// cursors: a master shell and its clone shells. While the master's data set
// is open every clone is a second cursor over its rows (the clone keeps its
// own index and filter); when the master closes the clones close. A change a
// clone posts is the master's change: the master's shell applies or cancels
// it with its own.
//
// Every client shell owns one TCloneLinks: on a master it lists the clones, on
// a clone it names the master. Destroying either side, in any order, unlinks
// it; a clone whose master goes stays open over the rows it already shows.

#include "platform/classes/Component.h"

#include <QPointer>
#include <vector>

class TClientDataSetBrowseShell;

class TCloneLinks : public TComponent {
  Q_OBJECT

public:
  // Owned by Shell, whose links these are.
  explicit TCloneLinks(TClientDataSetBrowseShell *Shell);
  ~TCloneLinks() override;

  // Passed to every clone's CloneCursorFrom (the client data set's
  // CloneCursor): with either on a clone keeps its own index, else it takes
  // the master's.
  bool KeepSettings = true;
  bool Reset = false;

  TClientDataSetBrowseShell *Shell() const { return FShell; }
  TClientDataSetBrowseShell *Master() const { return FMaster.Shell; }
  std::vector<TClientDataSetBrowseShell *> Clones() const;
  // The same as guarded pointers, for loops whose handlers may destroy a clone.
  std::vector<QPointer<TClientDataSetBrowseShell>> GuardedClones() const;

  // Registers Clone (leaving the master it had) and brings it to this shell's
  // state: open over its rows when its data set is open, else closed.
  void AddClone(TClientDataSetBrowseShell *Clone);
  // Unregisters Clone and closes it; nothing for a shell that is no clone here.
  void RemoveClone(TClientDataSetBrowseShell *Clone);
  // Every clone cursors over this shell's rows (Active) or closes, then hears
  // CloneSynchronized. A clone that fails does not stop the others; the first
  // error is raised afterwards.
  void SyncAll(bool Active);
  // Leaves the old master and joins Value's clones (nil: no master); Value
  // then hears CloneAttached. A link that would lead back to this shell raises
  // EDatabaseError naming both shells.
  void SetMaster(TClientDataSetBrowseShell *Value);

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  void Sync(TClientDataSetBrowseShell *Clone, bool Active);
  void Unlink(TClientDataSetBrowseShell *Clone);

  // A linked shell with its component part, taken while the shell was whole:
  // a removal notice may come when only that part is left, so it is compared
  // without converting the shell's pointer.
  struct TLink {
    TClientDataSetBrowseShell *Shell = nullptr;
    TComponent *Component = nullptr;
  };
  static TLink LinkTo(TClientDataSetBrowseShell *Shell);
  bool Listed(const TClientDataSetBrowseShell *Clone) const;

  TClientDataSetBrowseShell *FShell;
  TLink FMaster;
  std::vector<TLink> FClones;
};
