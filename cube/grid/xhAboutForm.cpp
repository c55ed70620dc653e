#include "cube/grid/xhAboutForm.h"

#include "platform/gui/Button.h"
#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QBitmap>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {

// The pictures: a cube drawn in three shades on a white ground, and a small grid.
QPixmap PaintCube() {
  QImage Image(48, 48, QImage::Format_RGB32);
  Image.fill(Qt::white);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  const QPointF Top[] = {{24, 4}, {44, 14}, {24, 24}, {4, 14}};
  const QPointF Left[] = {{4, 14}, {24, 24}, {24, 44}, {4, 34}};
  const QPointF Right[] = {{24, 24}, {44, 14}, {44, 34}, {24, 44}};
  P.setPen(QColor(0x20, 0x30, 0x60));
  P.setBrush(QColor(0x80, 0xa8, 0xe0));
  P.drawPolygon(Top, 4);
  P.setBrush(QColor(0x40, 0x70, 0xc0));
  P.drawPolygon(Left, 4);
  P.setBrush(QColor(0x20, 0x50, 0xa0));
  P.drawPolygon(Right, 4);
  return QPixmap::fromImage(Image);
}

QPixmap PaintGrid() {
  QPixmap Image(32, 24);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setPen(QColor(0x60, 0x60, 0x60));
  for (int X = 0; X <= 32; X += 8)
    P.drawLine(X, 0, X, 23);
  for (int Y = 0; Y <= 24; Y += 6)
    P.drawLine(0, Y, 31, Y);
  return Image;
}

QLabel *LinkLabel(QWidget *Parent, const char *Name, const QString &Caption) {
  auto *Label = new QLabel(Caption, Parent);
  Label->setObjectName(QString::fromLatin1(Name));
  QFont Font = Label->font();
  Font.setUnderline(true);
  Label->setFont(Font);
  Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label->setCursor(Qt::PointingHandCursor);
  Label->setAttribute(Qt::WA_TranslucentBackground);
  return Label;
}

} // namespace

TAboutFRM::TAboutFRM(QWidget *Owner) : TForm(Owner) {
  setObjectName(QStringLiteral("AboutFRM"));
  SetBorderStyle(bsDialog);
  SetPosition(poDesktopCenter);
  setWindowTitle(QStringLiteral("About Vorantis library"));
  auto *Layout = new QGridLayout(this);
  Image1 = new QLabel(this);
  Image1->setPixmap(PaintCube());
  Image2 = new QLabel(this);
  Image2->setPixmap(PaintGrid());
  lblBig = new QLabel(this);
  lblBig->setObjectName(QStringLiteral("lblBig"));
  QFont Big(QStringLiteral("Arial"), 14);
  Big.setBold(true);
  Big.setItalic(true);
  lblBig->setFont(Big);
  lblSmall = new QLabel(this);
  lblSmall->setObjectName(QStringLiteral("lblSmall"));
  QFont Small(QStringLiteral("Arial"), 9);
  Small.setItalic(true);
  lblSmall->setFont(Small);
  lblSmall->setAlignment(Qt::AlignRight | Qt::AlignTop);
  subscribe = LinkLabel(this, "subscribe", QStringLiteral("Subscribe"));
  faq = LinkLabel(this, "faq", QStringLiteral("Frequently asked questions"));
  homepage = LinkLabel(this, "homepage", QString::fromLatin1(KelmoLinks::HomePageCaption));
  BitBtn1 = new TButton(QStringLiteral("&Close"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->SetModalResult(mrOk);
  Layout->addWidget(Image1, 0, 0, 2, 1);
  Layout->addWidget(lblBig, 0, 1);
  Layout->addWidget(lblSmall, 1, 1, Qt::AlignRight);
  Layout->addWidget(Image2, 2, 0);
  Layout->addWidget(subscribe, 2, 1);
  Layout->addWidget(faq, 3, 1);
  Layout->addWidget(homepage, 4, 1);
  Layout->addWidget(BitBtn1, 5, 1, Qt::AlignRight);
  for (QLabel *Link : {subscribe, faq, homepage})
    Link->installEventFilter(this);
}

TModalResult TAboutFRM::ShowAbout(const QString &BigText, const QString &SmallText) {
  lblBig->setText(BigText);
  lblSmall->setText(SmallText);
  return ShowModalForm(*this);
}

void TAboutFRM::showEvent(QShowEvent *Event) {
  TForm::showEvent(Event);
  // The top left pixel's colour is the picture's background.
  QPixmap Picture = Image1->pixmap();
  const QImage Image = Picture.toImage();
  if (!Image.isNull()) {
    Picture.setMask(QBitmap::fromImage(Image.createMaskFromColor(Image.pixel(0, 0), Qt::MaskOutColor)));
    Image1->setPixmap(Picture);
  }
}

bool TAboutFRM::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
    if (Watched == subscribe)
      OpenLink(KelmoLinks::Subscribe);
    else if (Watched == faq)
      OpenLink(KelmoLinks::Faq);
    else if (Watched == homepage)
      OpenLink(KelmoLinks::HomePage);
  }
  return TForm::eventFilter(Watched, Event);
}

void TAboutFRM::OpenLink(const char *Address) {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  struct TRestore {
    ~TRestore() { QApplication::restoreOverrideCursor(); }
  } Restore;
  QDesktopServices::openUrl(QUrl(QString::fromLatin1(Address)));
}
