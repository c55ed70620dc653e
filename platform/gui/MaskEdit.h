#pragma once
// A one-line edit whose EditMask is in the platform's syntax (EditMask.h); the text
// stays wide whatever the mask.

#include "platform/gui/EditMask.h"

#include <QLineEdit>

class TCustomMaskEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit TCustomMaskEdit(QWidget *Parent = nullptr);

  QString EditMask() const { return FEditMask; }
  // Empty: no mask.
  void SetEditMask(const QString &Value);
  const TEditMask &Mask() const { return FMask; }

private:
  QString FEditMask;
  TEditMask FMask;
};
