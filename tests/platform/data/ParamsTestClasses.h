#pragma once
// A parameter class of an owner's own, to show TParams creates it.

#include "platform/data/Params.h"

class TTaggedParam : public TParam {
  Q_OBJECT

public:
  explicit TTaggedParam(TCollection *Collection) : TParam(Collection) { SetSize(7); }
};
