/*
 * Copies by double dispatch, which ends in EConvertError when neither side can do the copy, and
 * builds dotted name paths by recursing up the owners.
 */
#include "platform/classes/Persistent.h"

#include "platform/rtl/Exception.h"

TPersistent::TPersistent(QObject *Parent) : QObject(Parent) {}

TPersistent::~TPersistent() = default;

void TPersistent::Assign(TPersistent *Source) {
  // AssignError does not return, so a null Source never reaches the call below.
  if (Source == nullptr)
    AssignError(nullptr);
  Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent *Dest) {
  if (Dest == nullptr)
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a nil").arg(ClassName()));
  Dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent *Source) const {
  const QString SourceName = Source ? Source->ClassName() : QStringLiteral("nil");
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(SourceName, ClassName()));
}

QString TPersistent::GetNamePath() const {
  QString Result = ClassName();
  if (const TPersistent *Owner = GetOwner()) {
    const QString OwnerPath = Owner->GetNamePath();
    // An owner with an empty path adds no dot: the result is then just the class name.
    if (!OwnerPath.isEmpty())
      Result = OwnerPath + QLatin1Char('.') + Result;
  }
  return Result;
}

TPersistent *TPersistent::GetOwner() const { return nullptr; }

void TPersistent::DefineProperties(TFiler &) {}

QString TPersistent::ClassName() const { return QString::fromLatin1(metaObject()->className()); }
