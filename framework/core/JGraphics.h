#pragma once
// TILIcon: an icon of a fixed size, whatever its image holds: both its width
// and its height are Size (the application takes its icons at 16, 24, 32 and
// 48 pixels).

#include "platform/gui/Icon.h"

class TILIcon : public TIcon {
  Q_OBJECT

public:
  TILIcon() = default;

  int Size() const { return FSize; }
  int Width() const override { return FSize; }
  int Height() const override { return FSize; }
  // Keeps Size and sets the icon's width and height to it.
  void SetIconSize(int Value);

private:
  int FSize = 32;
};
