#pragma once
// The two scroll bars of an owner-drawn control that scrolls by whole cells: they lie
// along the right and bottom edges, are shown only while their axis can scroll (and
// the style allows them), run over the fixed range 0..127, and report the user's
// actions as scroll codes; the control answers with the position it settled on.
// A hidden bar has position 0.

#include "platform/rtl/Rect.h"

#include <QObject>
#include <functional>

class QScrollBar;
class QWidget;

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };
enum TScrollCode : uint8_t { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

class TControlScrollBars : public QObject {
  Q_OBJECT

public:
  static constexpr int MaxPosition = 127;

  // The bars become children of Control; Layout places them, also after every resize
  // of Control.
  explicit TControlScrollBars(QWidget *Control);

  TScrollStyle Style() const { return FStyle; }
  void SetStyle(TScrollStyle Value);
  bool Allowed(TScrollBarKind Kind) const;
  // Shows the bar (when the style allows it) or hides it with position 0.
  void SetShown(TScrollBarKind Kind, bool Value);
  bool Shown(TScrollBarKind Kind) const;
  // Ignored while the user drags the thumb of that bar.
  void SetPosition(TScrollBarKind Kind, int Value);
  int Position(TScrollBarKind Kind) const;
  // Width of the vertical bar, height of the horizontal one.
  int Thickness(TScrollBarKind Kind) const;
  // The control's rectangle without the shown bars.
  TRect ClientRect() const;
  void Layout();
  QScrollBar *Bar(TScrollBarKind Kind) const { return Kind == sbHorizontal ? FHorizontal : FVertical; }

  // A user action on a bar: the code and, for scPosition and scTrack, the thumb position.
  std::function<void(TScrollBarKind Kind, TScrollCode Code, int Pos)> OnScroll;
  // A mouse press on a bar, before its action.
  std::function<void()> OnPressed;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void Action(TScrollBarKind Kind, int SliderAction);
  void Released(TScrollBarKind Kind);

  QWidget *FControl;
  QScrollBar *FHorizontal;
  QScrollBar *FVertical;
  TScrollStyle FStyle = ssBoth;
  bool FShown[2] = {false, false};
};
