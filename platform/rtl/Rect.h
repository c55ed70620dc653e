#pragma once
// Points and rectangles in pixels as the program's drawing and layout code speaks of
// them: a rectangle is Left, Top, Right, Bottom with Right and Bottom just outside it,
// so its width is Right - Left and an empty one has Right <= Left or Bottom <= Top.

#include <QPoint>
#include <QRect>
#include <algorithm>

struct TPoint {
  int X = 0;
  int Y = 0;

  friend bool operator==(const TPoint &, const TPoint &) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int X, int Y) const { return X >= Left && X < Right && Y >= Top && Y < Bottom; }
  // Grown by DX on the left and right and by DY on the top and bottom (negative shrinks).
  TRect Inflated(int DX, int DY) const { return {Left - DX, Top - DY, Right + DX, Bottom + DY}; }
  TRect Offset(int DX, int DY) const { return {Left + DX, Top + DY, Right + DX, Bottom + DY}; }
  // The common part; empty (all zero) when there is none.
  TRect Intersected(const TRect &R) const {
    const TRect I{std::max(Left, R.Left), std::max(Top, R.Top), std::min(Right, R.Right), std::min(Bottom, R.Bottom)};
    return I.IsEmpty() ? TRect{} : I;
  }

  QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
  static TRect FromQRect(const QRect &R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }

  friend bool operator==(const TRect &, const TRect &) = default;
};
