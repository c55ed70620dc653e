#include "platform/gui/TextFormatPolicy.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>

namespace {

// Labels are polished before they are first shown (a tooltip's before its text is set); a
// label whose text came earlier is laid out again as plain text then.
class TPlainLabels : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    if (Event->type() == QEvent::Polish)
      if (auto *Label = qobject_cast<QLabel *>(Watched); Label && Label->textFormat() == Qt::AutoText)
        Label->setTextFormat(Qt::PlainText);
    return false;
  }
};

QPointer<TPlainLabels> &Installed() {
  static QPointer<TPlainLabels> Filter;
  return Filter;
}

} // namespace

QVariant NoResource(int Type) {
  if (Type != QTextDocument::ImageResource)
    return QVariant(QStringLiteral(""));
  // Not a null image: given one, Qt's image handler would load the name itself.
  QImage Empty(1, 1, QImage::Format_ARGB32);
  Empty.fill(Qt::transparent);
  return Empty;
}

void InstallTextFormatPolicy() {
  auto *App = qobject_cast<QApplication *>(QCoreApplication::instance());
  if (!App || Installed())
    return;
  Installed() = new TPlainLabels(App);
  App->installEventFilter(Installed());
}

QLabel *NewPlainLabel(const QString &Text, QWidget *Parent) {
  auto *Label = new QLabel(Parent);
  Label->setTextFormat(Qt::PlainText);
  Label->setText(Text);
  return Label;
}
