#pragma once
// Stored components for the property-storage and stored-component tests: one
// that lists properties of any component given to it, and a raw-mode one.

#include "CoreTestSupport.h"
#include "MemoryProfile.h"
#include "framework/core/JProps.h"
#include "platform/classes/TextClasses.h"

// Stores the listed properties of Target ("Tag", "Font", ...).
class TListedStored : public TStoredComponent {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TListedStored(TComponent *AOwner = nullptr) : TStoredComponent(AOwner) {}
  TComponent *Target = nullptr;
  QStringList PropNames;
  int Cleared = 0;

  void DefineStoredProps() override {
    TStoredComponent::DefineStoredProps();
    StoreList().SetPropsComponent(Target);
    for (const QString &Name : PropNames)
      StoreList().AddProp(Name);
  }
  void ClearStored() override { ++Cleared; }
};

// Keeps its state as a raw text of its own making.
class TRawStored : public TStoredComponent {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TRawStored(TComponent *AOwner = nullptr) : TStoredComponent(AOwner) { RawTextMode = true; }
  QString Content;
  void StoreProps() override {
    TStoredComponent::StoreProps();
    if (!Content.isEmpty())
      RawText = Content;
  }
  void LoadProps() override {
    TStoredComponent::LoadProps();
    Content = RawText;
  }
};

// Finds top-level containers by name for reference loading.
class TFindingGuiSupport : public TRecordingGuiSupport {
public:
  QList<QObject *> Containers;
  QObject *FindFormOrDataModule(const QString &Name) override {
    for (QObject *C : Containers)
      if (C->objectName().compare(Name, Qt::CaseInsensitive) == 0)
        return C;
    return nullptr;
  }
};

