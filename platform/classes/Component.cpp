/*
 * Implements the ownership tree of components: an owner lists its components in FComponents and is
 * their QObject parent, checks their names for duplicates, and passes insertions and removals down
 * the tree through Notification. FFreeNotifies links components across owners in both directions,
 * so that either one hears of the other's destruction. Loading runs from BeginLoading to
 * EndLoading; destruction runs DetachForDestruction, then DestroyComponents.
 */
#include "platform/classes/Component.h"

#include "platform/classes/ListError.h"
#include "platform/rtl/TextCompare.h"

#include <exception>

namespace {

bool IsValidIdent(const QString &Name) {
  // Only ASCII letters and the underscore count, so "Query1" and "_a" pass while "1st" fails.
  auto IsAlpha = [](QChar C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || C == u'_'; };
  if (Name.isEmpty() || !IsAlpha(Name.front()))
    return false;
  for (QChar C : Name)
    if (!IsAlpha(C) && !(C >= u'0' && C <= u'9'))
      return false;
  return true;
}

// Runs F; during destruction nobody could receive an exception, so it is reported and dropped.
template <class F> void Quietly(F &&Fn) noexcept {
  try {
    Fn();
  } catch (const std::exception &E) {
    qWarning("Exception while destroying a component: %s", E.what());
  } catch (...) {
    qWarning("Exception while destroying a component");
  }
}

} // namespace

TComponent::TComponent(TComponent *AOwner) {
  if (AOwner)
    AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  DetachForDestruction();
  DestroyComponents();
  // Links a derived destructor made after the notifications must not outlive this object.
  for (TComponent *C : std::as_const(FFreeNotifies))
    C->FFreeNotifies.removeAll(this);
}

void TComponent::Free() {
  // Detaching before the delete lets receivers get opRemove while the derived object is still
  // whole. With a plain delete this happens only in the base destructor, after the derived parts
  // are gone; FDetached keeps it from running twice.
  DetachForDestruction();
  delete this;
}

TPersistent *TComponent::GetOwner() const { return FOwner; }

QString TComponent::GetNamePath() const { return Name(); }

void TComponent::SetName(const QString &NewName) {
  if (NewName == Name())
    return;
  if (!NewName.isEmpty() && !IsValidIdent(NewName))
    throw EComponentError(QStringLiteral("''%1'' is not a valid component name").arg(NewName));
  if (FOwner)
    FOwner->ValidateRename(this, NewName);
  setObjectName(NewName);
}

void TComponent::ValidateRename(const TComponent *AComponent, const QString &NewName) const {
  if (NewName.isEmpty())
    return;
  for (const TComponent *C : FComponents)
    if (C != AComponent && SameText(C->Name(), NewName))
      throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
}

TComponent *TComponent::Components(int Index) const {
  if (Index < 0 || Index >= FComponents.size())
    ListIndexError(Index);
  return FComponents[Index];
}

TComponent *TComponent::FindComponent(const QString &AName) const {
  if (AName.isEmpty())
    return nullptr;
  for (TComponent *C : FComponents)
    if (SameText(C->Name(), AName))
      return C;
  return nullptr;
}

void TComponent::InsertComponent(TComponent *AComponent) {
  if (AComponent == nullptr || AComponent->FOwner == this)
    return;
  Q_ASSERT_X(AComponent != this, "InsertComponent", "a component cannot own itself");
  // Checked before the component leaves its previous owner, so a duplicate name throws with the
  // ownership unchanged.
  ValidateRename(AComponent, AComponent->Name());
  if (AComponent->FOwner)
    AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.append(AComponent);
  AComponent->FOwner = this;
  AComponent->setParent(this);
  if (FComponentState & csDesigning)
    AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent *AComponent) {
  if (AComponent == nullptr || AComponent->FOwner != this)
    return;
  // The component leaves even when a receiver raises.
  struct TUnlink {
    TComponent *Owner, *Component;
    ~TUnlink() {
      Owner->FComponents.removeOne(Component);
      Component->FOwner = nullptr;
      Component->setParent(nullptr);
    }
  } Unlink{this, AComponent};
  // Unlink's destructor runs after this call, so receivers still find the component in the list
  // with its owner set.
  Notification(AComponent, opRemove);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  FComponentState.setFlag(csDesigning, Value);
  if (SetChildren)
    for (TComponent *C : FComponents)
      C->SetDesigning(Value, true);
}

void TComponent::BeginLoading() {
  FComponentState |= csLoading | csReading;
  for (TComponent *C : FComponents)
    C->BeginLoading();
}

void TComponent::CollectLoading(QList<TComponent *> &List) {
  if (FComponentState & csLoading)
    List.append(this);
  for (TComponent *C : FComponents)
    C->CollectLoading(List);
}

void TComponent::EndLoading() {
  QList<TComponent *> List;
  CollectLoading(List);
  // Cleared for the whole list before the first Loaded call, so no Loaded finds another listed
  // component still marked as reading.
  for (TComponent *C : List)
    C->FComponentState &= ~TComponentState(csReading);
  std::exception_ptr First;
  // Owners come before their components. An exception does not stop the loop: the others still get
  // their Loaded call, and only the first exception is rethrown at the end.
  for (TComponent *C : List) {
    try {
      C->Loaded();
    } catch (...) {
      if (!First)
        First = std::current_exception();
    }
    // The base Loaded clears this flag too; repeating it covers an override that raises or does
    // not call the base.
    C->FComponentState &= ~TComponentState(csLoading);
  }
  if (First)
    std::rethrow_exception(First);
}

void TComponent::Loaded() { FComponentState &= ~TComponentState(csLoading); }

void TComponent::Notification(TComponent *AComponent, TOperation Operation) {
  // Receivers may add or remove components of this owner meanwhile.
  qsizetype I = FComponents.size();
  while (I > 0) {
    --I;
    if (I >= FComponents.size()) {
      I = FComponents.size();
      continue;
    }
    FComponents[I]->Notification(AComponent, Operation);
  }
}

void TComponent::GetChildren(const std::function<void(TComponent *)> &, TComponent *) {}

void TComponent::SetParentComponent(TComponent *) {}

void TComponent::Updating() { FComponentState |= csUpdating; }

void TComponent::Updated() { FComponentState &= ~TComponentState(csUpdating); }

void TComponent::FreeNotification(TComponent *AComponent) {
  if (AComponent == nullptr || AComponent == this)
    return;
  if (!FFreeNotifies.contains(AComponent))
    FFreeNotifies.append(AComponent);
  // The link is mutual, so whichever side is destroyed first can remove itself from the other's
  // list and leave no dangling pointer.
  if (!AComponent->FFreeNotifies.contains(this))
    AComponent->FFreeNotifies.append(this);
}

void TComponent::RemoveFreeNotification(TComponent *AComponent) {
  if (AComponent == nullptr)
    return;
  FFreeNotifies.removeAll(AComponent);
  AComponent->FFreeNotifies.removeAll(this);
}

void TComponent::Destroying() {
  if (FComponentState & csDestroying)
    return;
  FComponentState |= csDestroying;
  for (TComponent *C : FComponents)
    C->Destroying();
}

void TComponent::DetachForDestruction() noexcept {
  if (FDetached)
    return;
  FDetached = true;
  Destroying();
  while (!FFreeNotifies.isEmpty()) {
    TComponent *Receiver = FFreeNotifies.takeLast();
    // Both ends are unlinked before the call, so the receiver no longer refers to this object
    // through its list. The loop tests the list afresh because a receiver may change it.
    Receiver->FFreeNotifies.removeAll(this);
    Quietly([&] { Receiver->Notification(this, opRemove); });
  }
  if (FOwner) {
    TComponent *Owner = FOwner;
    Quietly([&] { Owner->RemoveComponent(this); });
  }
}

void TComponent::DestroyComponents() noexcept {
  // Free makes the component leave FComponents through RemoveComponent, which shrinks the list
  // until the loop ends. It also clears the QObject parent, so the QObject destructor does not
  // delete the same child again.
  while (!FComponents.isEmpty())
    FComponents.last()->Free();
}
