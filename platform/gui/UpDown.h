#pragma once
// An up-down control: two arrow buttons that step the integer shown in an
// associated line edit by one, kept within Min..Max. The edit stays the
// place where the number lives, so text typed into it is what the buttons step
// from (text that is no integer steps from Min).

#include <QWidget>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget {
  Q_OBJECT

public:
  explicit TUpDown(QWidget *Parent = nullptr);

  void SetAssociate(QLineEdit *Edit) { FAssociate = Edit; }
  void SetRange(int Min, int Max);

  // What a click on the upper (Up true) or lower arrow does.
  void Step(bool Up);

private:
  QLineEdit *FAssociate = nullptr;
  QToolButton *FUp;
  QToolButton *FDown;
  int FMin = 0;
  int FMax = 100;
};
