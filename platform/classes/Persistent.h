#pragma once
// Base of every object with published properties: copying between objects
// (Assign/AssignTo), the dotted name path used in messages, and the hook for
// values streamed beside the published properties (DefineProperties).
//
// Every descendant declares Q_OBJECT: the class name in messages and the
// published properties (Q_PROPERTY, see PublishedProperty.h) come from its meta
// object.

#include <QObject>
#include <QString>

class TFiler;

class TPersistent : public QObject {
  Q_OBJECT

public:
  explicit TPersistent(QObject *Parent = nullptr);
  ~TPersistent() override;

  // Makes this object a copy of Source. The base asks Source to copy itself
  // into this object (Source->AssignTo(this)); with nothing able to copy it
  // raises EConvertError "Cannot assign a <Source class> to a <this class>"
  // (a nil Source is named "nil"). A descendant that knows Source's class
  // copies and returns, else calls the inherited Assign.
  virtual void Assign(TPersistent *Source);

  // "Owner path.ClassName" in the base; components answer their Name,
  // collections "OwnerPath.PropertyName", items "CollectionPath[Index]".
  virtual QString GetNamePath() const;
  // The object this one belongs to for the name path; nil in the base.
  virtual TPersistent *GetOwner() const;

  // Defines values streamed beside the published properties; nothing in the
  // base. Overrides call the inherited one first.
  virtual void DefineProperties(TFiler &Filer);

  QString ClassName() const;

protected:
  // Copies this object into Dest; the base cannot and raises the Assign error.
  virtual void AssignTo(TPersistent *Dest);
  [[noreturn]] void AssignError(const TPersistent *Source) const;
};
