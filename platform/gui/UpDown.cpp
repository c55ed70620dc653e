/*
 * Stacks two arrow buttons whose clicks, repeating while held, run Step, which reads the number
 * from the associated edit and writes the new one back.
 */
#include "platform/gui/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TUpDown::TUpDown(QWidget *Parent) : QWidget(Parent), FUp(new QToolButton(this)), FDown(new QToolButton(this)) {
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  for (QToolButton *B : {FUp, FDown}) {
    B->setAutoRepeat(true);
    B->setFixedSize(16, 11);
    B->setFocusPolicy(Qt::NoFocus);
    Layout->addWidget(B);
  }
  FUp->setObjectName(QStringLiteral("Up"));
  FUp->setArrowType(Qt::UpArrow);
  FDown->setObjectName(QStringLiteral("Down"));
  FDown->setArrowType(Qt::DownArrow);
  connect(FUp, &QToolButton::clicked, this, [this] { Step(true); });
  connect(FDown, &QToolButton::clicked, this, [this] { Step(false); });
}

void TUpDown::SetRange(int Min, int Max) {
  FMin = Min;
  // A Max below Min becomes Min, as std::clamp in Step needs an ordered range.
  FMax = std::max(Min, Max);
}

void TUpDown::Step(bool Up) {
  if (!FAssociate)
    return;
  bool Ok = false;
  const qint64 Current = FAssociate->text().trimmed().toLongLong(&Ok);
  const qint64 Next = Ok ? Current + (Up ? 1 : -1) : FMin;
  // With 0..100, a typed 250 stepped down gives 249 and is cut to 100.
  FAssociate->setText(QString::number(std::clamp<qint64>(Next, FMin, FMax)));
}
