#pragma once
// The non-visual component: a named object owned by another component, with a
// state set, the loading protocol and removal notifications.
//
// Ownership: the owner is also the QObject parent, and owns: destroying a
// component destroys its owned components (last first). Name is the QObject
// objectName (so findChild finds components by name); change it through SetName,
// which checks the rules. Always pass the owner to the constructor or use
// InsertComponent; do not call setParent on a component.
//
// Notifications: Notification(C, opInsert/opRemove) reaches the owner when C is
// inserted into or removed from it; the base Notification passes every
// notification on to all owned components, so siblings hear of each other. A
// component that holds a pointer to a component of another owner calls
// FreeNotification on it: both then get Notification(other, opRemove) when the
// other is destroyed. A component may hear of one removal more than once (through
// its owner and its free-notification link): handlers compare pointers and clear.
//
// Destruction: Free() sends every removal notification while the whole object
// still exists (all its derived parts alive), then deletes it; owned components
// are always destroyed this way. A plain delete (or a stack object going out of
// scope) sends the same notifications from ~TComponent, when only the TComponent
// part is left: receivers can still compare the pointer but must not ask its
// class. csDestroying is set on the component and its owned components first.
// A receiver's exception during destruction is reported with qWarning and dropped
// (a destructor cannot pass it on); the other receivers are still notified.
//
// Loading: BeginLoading marks the component and its owned components with
// csLoading and csReading; EndLoading clears csReading and calls Loaded on each
// of them, the component first, then its owned components in order (depth first).
// Loaded clears csLoading; overrides call the inherited one first.

#include "platform/classes/Persistent.h"
#include "platform/rtl/Exception.h"

#include <QFlags>
#include <QList>
#include <functional>

enum TComponentStateFlag : unsigned {
  csLoading = 0x01,
  csReading = 0x02,
  csWriting = 0x04,
  csDestroying = 0x08,
  csDesigning = 0x10,
  csUpdating = 0x20,
};
Q_DECLARE_FLAGS(TComponentState, TComponentStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComponentState)

enum TOperation { opInsert, opRemove };

KELMO_EXCEPTION(EComponentError, Exception)

class TComponent : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName STORED false)
  Q_PROPERTY(int Tag READ Tag WRITE SetTag)
  Q_CLASSINFO("default:Tag", "0")

public:
  Q_INVOKABLE explicit TComponent(TComponent *AOwner = nullptr);
  ~TComponent() override;

  // Notifies while the object is whole, then deletes it.
  void Free();

  TComponent *Owner() const { return FOwner; }
  TPersistent *GetOwner() const override;
  QString GetNamePath() const override;

  QString Name() const { return objectName(); }
  // Empty, or an identifier (ASCII letter or "_", then letters, digits, "_"):
  // else EComponentError "''Name'' is not a valid component name". Unique among
  // the owner's components ignoring ASCII case: else EComponentError
  // "A component named Name already exists".
  virtual void SetName(const QString &NewName);
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  int ComponentCount() const { return int(FComponents.size()); }
  // EListError for an index outside 0 .. ComponentCount - 1.
  TComponent *Components(int Index) const;
  // The owned component of that name (ASCII case ignored); nil for none or an empty name.
  TComponent *FindComponent(const QString &AName) const;
  // Takes AComponent over from its previous owner. EComponentError when its name is
  // taken here (nothing changes then).
  void InsertComponent(TComponent *AComponent);
  void RemoveComponent(TComponent *AComponent);

  TComponentState ComponentState() const { return FComponentState; }
  void SetDesigning(bool Value, bool SetChildren = true);
  void BeginLoading();
  // The first exception of a Loaded is raised after every component was given its Loaded.
  void EndLoading();

  void FreeNotification(TComponent *AComponent);
  void RemoveFreeNotification(TComponent *AComponent);

  // The components streamed inside this one when Root is written: Proc is called
  // for each, in order. None in the base; containers (forms, panels) list theirs.
  virtual void GetChildren(const std::function<void(TComponent *Child)> &Proc, TComponent *Root);
  // Called by the reader with the component whose block holds this one's
  // (containers take it as their parent); nothing in the base.
  virtual void SetParentComponent(TComponent *Value);
  // The object whose published properties and class name stand for this component in
  // object text: the component itself, or the control that a control's component part
  // belongs to.
  virtual QObject *PublishedObject() { return this; }

protected:
  virtual void Loaded();
  virtual void Notification(TComponent *AComponent, TOperation Operation);
  // Include / exclude csUpdating.
  virtual void Updating();
  virtual void Updated();

private:
  // The object-text reader and writer mark csReading / csWriting.
  friend class TReader;
  friend class TWriter;

  void ValidateRename(const TComponent *AComponent, const QString &NewName) const;
  void Destroying();
  void DetachForDestruction() noexcept;
  void DestroyComponents() noexcept;
  void CollectLoading(QList<TComponent *> &List);

  TComponent *FOwner = nullptr;
  QList<TComponent *> FComponents;
  QList<TComponent *> FFreeNotifies;
  TComponentState FComponentState;
  int FTag = 0;
  bool FDetached = false;
};
