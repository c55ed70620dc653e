#pragma once
// The colour dialog: the user picks a colour, starting from the one given. The dialog
// runs through one replaceable hook, so tests answer it with a script.

#include "platform/gui/Color.h"

#include <functional>

// Answers True when a colour was chosen (then in Color).
using TColorDialogHook = std::function<bool(TColor &Color)>;

bool ExecuteColorDialog(TColor &Color);

// Installs Hook (empty: the standard dialog) and returns the former one.
TColorDialogHook SetColorDialogHook(TColorDialogHook Hook);

class TColorDialogHookScope {
public:
  explicit TColorDialogHookScope(TColorDialogHook Hook) : FPrevious(SetColorDialogHook(std::move(Hook))) {}
  ~TColorDialogHookScope() { SetColorDialogHook(std::move(FPrevious)); }
  TColorDialogHookScope(const TColorDialogHookScope &) = delete;
  TColorDialogHookScope &operator=(const TColorDialogHookScope &) = delete;

private:
  TColorDialogHook FPrevious;
};
