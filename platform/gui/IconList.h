#pragma once
// A list of icons kept as copies; Assign copies another list.

#include "platform/classes/Persistent.h"
#include "platform/gui/Icon.h"

#include <memory>
#include <vector>

class TIconList : public TPersistent {
  Q_OBJECT

public:
  TIconList();
  ~TIconList() override;

  int Count() const { return int(FIcons.size()); }
  // EListError outside 0 .. Count - 1.
  TIcon *Icons(int Index) const;
  // Appends a copy of Icon; its index.
  int Add(TIcon *Icon);
  void Clear() { FIcons.clear(); }

  void Assign(TPersistent *Source) override;

private:
  std::vector<std::unique_ptr<TIcon>> FIcons;
};
