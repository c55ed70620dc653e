#pragma once
// The screen's pixels per inch: the one value that turns font points, grid pixels and
// exported lengths into each other. It is the primary screen's logical resolution
// while a GUI application exists, else 96; tests pin it with TScreenPixelsPerInchScope
// so their figures do not depend on the desktop they run on.

int ScreenPixelsPerInch();

// Pins the value for the lifetime of the scope (scopes nest).
class TScreenPixelsPerInchScope {
public:
  explicit TScreenPixelsPerInchScope(int PixelsPerInch);
  ~TScreenPixelsPerInchScope();
  TScreenPixelsPerInchScope(const TScreenPixelsPerInchScope &) = delete;
  TScreenPixelsPerInchScope &operator=(const TScreenPixelsPerInchScope &) = delete;

private:
  int FSaved;
};
