/*
 * Owns its icons one by one through unique pointers and copies whatever is handed in, so later
 * changes to a caller's icon do not reach the list. A pointer from Icons survives later calls of
 * Add, but not Clear or Assign.
 */
#include "platform/gui/IconList.h"

#include "platform/rtl/Exception.h"

TIconList::TIconList() = default;
TIconList::~TIconList() = default;

TIcon *TIconList::Icons(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("Icon index out of bounds (%1)").arg(Index));
  return FIcons[size_t(Index)].get();
}

int TIconList::Add(TIcon *Icon) {
  auto Copy = std::make_unique<TIcon>();
  Copy->Assign(Icon);
  FIcons.push_back(std::move(Copy));
  return Count() - 1;
}

void TIconList::Assign(TPersistent *Source) {
  if (auto *Other = qobject_cast<TIconList *>(Source)) {
    if (Other == this)
      return;
    std::vector<std::unique_ptr<TIcon>> Copies;
    for (const auto &Icon : Other->FIcons) {
      Copies.push_back(std::make_unique<TIcon>());
      Copies.back()->Assign(Icon.get());
    }
    // Replaced only once every copy exists, so an exception while copying leaves the old icons.
    FIcons = std::move(Copies);
    return;
  }
  TPersistent::Assign(Source);
}
