/*
 * Shows a recorded QPicture in a modal window and writes it out as an enhanced metafile.
 * ShowMetafilePreview hands the picture to the image widget, which keeps its own copy for both
 * painting and saving. The check mark of acStretch is the one source of the display mode: the tool
 * button and a click on the image both end in ApplyStretch, which passes it to the scroll area and
 * the image. Saving replays the picture at its natural size, so the stretch on screen never
 * reaches the file.
 */
#include "app/Preview.h"

#include "framework/core/JClasses.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/ModalRunner.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFileStream.h"

#include <QAction>
#include <QPainter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

TPictureImage::TPictureImage(QWidget *Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("Image"));
}

void TPictureImage::SetPicture(const QPicture &Value) {
  FPicture = Value;
  // While stretched, the scroll area sets the widget's size; a resize here would fight it.
  if (!FStretch)
    resize(sizeHint());
  updateGeometry();
  update();
}

void TPictureImage::SetStretch(bool Value) {
  FStretch = Value;
  if (!FStretch)
    resize(sizeHint());
  update();
}

// The size reaches from the origin to the picture's far edge, since painting starts at (0, 0): a
// drawing of 100 x 50 placed at (10, 5) gives 110 x 55. An empty picture gives 0 x 0.
QSize TPictureImage::sizeHint() const {
  const QRect R = FPicture.boundingRect();
  return R.isValid() ? QSize(R.right() + 1, R.bottom() + 1) : QSize(0, 0);
}

void TPictureImage::paintEvent(QPaintEvent *) {
  QPainter P(this);
  const QSize Natural = sizeHint();
  // Each axis has its own factor, so proportions may change: 400 x 200 shown on 800 x 600 is
  // scaled by 2 and 3. The size test keeps an empty picture from dividing by zero.
  if (FStretch && Natural.width() > 0 && Natural.height() > 0)
    P.scale(double(width()) / Natural.width(), double(height()) / Natural.height());
  P.drawPicture(0, 0, FPicture);
}

void TPictureImage::mouseReleaseEvent(QMouseEvent *) { emit Clicked(); }

TfmPreview::TfmPreview(QWidget *Owner) : TForm(Owner) {
  setObjectName(QStringLiteral("fmPreview"));
  setWindowTitle(QStringLiteral("Preview"));
  ToolBar = new QToolBar(this);
  acStretch = ToolBar->addAction(QStringLiteral("Stretch"));
  acStretch->setObjectName(QStringLiteral("acStretch"));
  acStretch->setCheckable(true);
  acSave = ToolBar->addAction(QStringLiteral("Zapisz"));
  acSave->setObjectName(QStringLiteral("acSave"));
  acExit = ToolBar->addAction(QStringLiteral("Zamknij"));
  acExit->setObjectName(QStringLiteral("acExit"));
  ScrollBox = new QScrollArea(this);
  Image = new TPictureImage;
  ScrollBox->setWidget(Image);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(ToolBar);
  Layout->addWidget(ScrollBox, 1);
  connect(acStretch, &QAction::triggered, this, [this] { ApplyStretch(); });
  connect(Image, &TPictureImage::Clicked, this, [this] {
    // toggle() does not emit triggered, so the new state has to be applied by hand.
    acStretch->toggle();
    ApplyStretch();
  });
  connect(acSave, &QAction::triggered, this, [this] { SaveExecute(); });
  connect(acExit, &QAction::triggered, this, [this] { SetModalResult(mrCancel); close(); });
  resize(800, 600);
}

void TfmPreview::ApplyStretch() {
  const bool On = acStretch->isChecked();
  ScrollBox->setWidgetResizable(On);
  Image->SetStretch(On);
}

void TfmPreview::SavePicture(const QString &FileName) {
  const QSize Size = Image->sizeHint();
  TMetafile Metafile(true);
  Metafile.SetSize(Size.width(), Size.height());
  {
    // The block ends the painter, and with it the recording, before the bytes are taken.
    QPainter P(&Metafile);
    P.drawPicture(0, 0, Image->Picture());
  }
  const QByteArray Bytes = Metafile.Bytes();
  // Replaced whole or not at all: a full disk, a read-only file or a dangling link keeps
  // what is there.
  try {
    TReplacingFileStream::SaveBytes(FileName, Bytes.constData(), Bytes.size());
  } catch (const EStreamIOError &E) {
    throw EFCreateError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(FileName, E.Message()));
  }
}

void TfmPreview::SaveExecute() {
  QString FileName;
  if (!GuiSupport || !GuiSupport->SaveFileDialog(FileName, QStringLiteral("emf"),
                                                 QStringLiteral("Enhanced Metafiles (*.emf)|*.emf")))
    return;
  SavePicture(FileName);
}

void ShowMetafilePreview(const QPicture &Picture) {
  auto Form = std::make_unique<TfmPreview>();
  Form->Image->SetPicture(Picture);
  Form->acStretch->toggle();
  Form->ApplyStretch();
  ShowModalForm(*Form);
}
