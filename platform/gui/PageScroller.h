#pragma once
// A page scroller: a host for one control longer than the scroller, scrolled along one
// axis by two arrow buttons at its ends instead of scroll bars. The control keeps its
// own length along the axis and takes the scroller's size across it; it is placed
// Position pixels before the scroller's start. An arrow shows only while the control
// can move that way; a click moves by Increment (holding the button repeats), and the
// position stays between 0 and the control's length less the scroller's.

#include <QPointer>
#include <QWidget>
#include <cstdint>

class QToolButton;

enum TPageScrollerOrientation : uint8_t { soHorizontal, soVertical };

class TPageScroller : public QWidget {
  Q_OBJECT

public:
  explicit TPageScroller(QWidget *AOwner = nullptr);

  QWidget *Control() const { return FControl; }
  // Parents Value on the scroller (nullptr: none).
  void SetControl(QWidget *Value);
  TPageScrollerOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPageScrollerOrientation Value);
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  // The largest position: the control's length less the scroller's, at least 0.
  int MaxPosition() const;
  int ButtonSize() const { return FButtonSize; }
  void SetButtonSize(int Value);
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value > 0 ? Value : 1; }

  // The arrow that scrolls back (left or up) and the one that scrolls on.
  QToolButton *BackButton() const { return FBack; }
  QToolButton *ForwardButton() const { return FForward; }

  // Places the control and the arrows again.
  void Arrange();

protected:
  void resizeEvent(QResizeEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  QPointer<QWidget> FControl;
  QToolButton *FBack;
  QToolButton *FForward;
  TPageScrollerOrientation FOrientation = soHorizontal;
  int FPosition = 0;
  int FButtonSize = 12;
  int FIncrement = 12;
  bool FArranging = false;
};
