// TStoredContainer and TPersistStoreComponent: stored components whose state is object text.

#include "framework/core/JObjectText.h"
#include "framework/core/JProps.h"

TStoredContainer::TStoredContainer(TComponent *AOwner) : TPersistStoredComponent(AOwner) {}

// The text is built before any member changes, so an exception from ComponentToObjectText leaves
// the container as it was.
void TStoredContainer::StoreComponent(const QString &, TComponent *Component, const QString &PropertyFilter,
                                      const QString &ObjectFilter) {
  QString Block = ComponentToObjectText(Component, true, PropertyFilter, ObjectFilter);
  FilterText = PropertyFilter;
  LastBlock = std::move(Block);
  // Runs until no block of that name is left, so duplicates go too and the appended block is the
  // only one.
  while (RemoveObjectBlock(Component->Name()))
    ;
  ContainerText += QLatin1String("\r\n") + LastBlock;
}

void TStoredContainer::LoadComponent(const QString &Name, TComponent *Component, const QString &PropertyFilter) {
  FilterText = PropertyFilter;
  const qsizetype At = FindObjectBlock(ContainerText, Name.isEmpty() ? Component->Name() : Name);
  if (At < 0)
    return;
  try {
    ObjectTextToComponent(Component, ContainerText.mid(At));
  } catch (const std::exception &) {
    // A block that does not read leaves the component as it was.
  }
}

// A block runs from the line that opens it to the first line that is exactly "end". An indented
// "end" of a nested object does not match, so nested objects go with their parent.
bool TStoredContainer::RemoveObjectBlock(const QString &Name) {
  TStringList Lines;
  Lines.SetText(ContainerText);
  while (Lines.Count() > 0 && Lines.Strings(0).isEmpty())
    Lines.Delete(0);
  int Start = -1;
  for (int I = 0; I < Lines.Count() && Start < 0; ++I)
    if (FindObjectBlock(Lines.Strings(I), Name) == 0)
      Start = I;
  if (Start >= 0) {
    int End = Start;
    while (End < Lines.Count() && Lines.Strings(End) != QLatin1String("end"))
      ++End;
    // With no closing "end", End equals the line count and is clamped to the last line. Deleting
    // upwards keeps the lower indexes valid.
    for (int I = std::min(End, Lines.Count() - 1); I >= Start; --I)
      Lines.Delete(I);
  }
  // Written back even without a match, which drops leading blank lines.
  ContainerText = Lines.Text();
  return Start >= 0;
}

TPersistStoreComponent::TPersistStoreComponent(TComponent *AOwner) : TJmInterfacedComponent(AOwner) {}

void TPersistStoreComponent::LoadFromText() {
  if (FSomeObject)
    ObjectTextToComponent(this, Text);
}

void TPersistStoreComponent::SaveToText() {
  if (FSomeObject)
    Text = ComponentToObjectText(this, false);
}
