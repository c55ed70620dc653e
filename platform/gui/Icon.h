#pragma once
// An icon: an image shown at a width and height (32 x 32 unless set). Assign
// copies another icon; a change fires OnChange.

#include "platform/classes/Object.h"
#include "platform/classes/Persistent.h"

#include <QIcon>
#include <QPixmap>

class TIcon : public TPersistent {
  Q_OBJECT

public:
  TIcon();
  ~TIcon() override;

  QIcon Handle() const { return FIcon; }
  void SetHandle(const QIcon &Value);
  bool Empty() const { return FIcon.isNull(); }
  virtual int Width() const { return FWidth; }
  virtual int Height() const { return FHeight; }
  void SetWidth(int Value);
  void SetHeight(int Value);
  // The image at Width x Height; a null pixmap for an empty icon.
  QPixmap Pixmap() const;

  void Assign(TPersistent *Source) override;

  TNotifyEvent OnChange;

protected:
  void Changed();

private:
  QIcon FIcon;
  int FWidth = 32;
  int FHeight = 32;
};
