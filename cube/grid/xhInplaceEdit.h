#pragma once
// The in-place editor of the cube's cell grid: the platform grid's editor, made for and
// answering to a TCustomInternalGrid.

#include "platform/gui/InplaceEdit.h"

class TCustomInternalGrid;

class TMyInplaceEdit : public TInplaceEdit {
  Q_OBJECT

public:
  explicit TMyInplaceEdit(TCustomInternalGrid &Grid);

  TCustomInternalGrid &Grid() const;
};
