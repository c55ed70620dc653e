#pragma once
// The picture preview of the grid's metafile export: the drawing at its own size or
// stretched to the window, saved as an enhanced metafile on request.

#include "platform/gui/Form.h"

#include <QPicture>
#include <QWidget>

class QAction;
class QScrollArea;
class QToolBar;

// The image: the picture at its size (unaligned), or stretched over the client area.
class TPictureImage : public QWidget {
  Q_OBJECT

public:
  explicit TPictureImage(QWidget *Parent = nullptr);

  const QPicture &Picture() const { return FPicture; }
  void SetPicture(const QPicture &Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  QSize sizeHint() const override;

signals:
  void Clicked();

protected:
  void paintEvent(QPaintEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;

private:
  QPicture FPicture;
  bool FStretch = false;
};

class TfmPreview : public TForm {
  Q_OBJECT

public:
  explicit TfmPreview(QWidget *Owner = nullptr);

  QToolBar *ToolBar;
  QAction *acStretch;
  QAction *acSave;
  QAction *acExit;
  QScrollArea *ScrollBox;
  TPictureImage *Image;

  // Stretches or unstretches the image by the action's check mark.
  void ApplyStretch();
  // Writes the picture as an enhanced metafile; raises naming the file when it cannot.
  void SavePicture(const QString &FileName);

private:
  void SaveExecute();
};

// Shows the picture in a new preview, stretched, modally; the form is freed after.
void ShowMetafilePreview(const QPicture &Picture);
