/*
 * Asks Qt for the active and open windows on every call and stores only the main form and the
 * title, in function-local statics. CurrentForm and StandardCaption both build on ActiveForm, so a
 * hidden active window counts as none: the first returns nil and the second the application's
 * title.
 */
#include "platform/gui/AppScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace {

// The QPointer turns null when the form is destroyed, so MainForm returns nil afterwards instead
// of a dangling pointer.
QPointer<QWidget> &MainFormRef() {
  static QPointer<QWidget> Form;
  return Form;
}

} // namespace

QWidget *ActiveForm() {
  QWidget *W = QApplication::activeWindow();
  return W && W->isVisible() ? W : nullptr;
}

QWidget *MainForm() { return MainFormRef().data(); }

void SetMainForm(QWidget *Form) { MainFormRef() = Form; }

QWidget *CurrentForm() {
  QWidget *Active = ActiveForm();
  if (!Active)
    return nullptr;
  if (const auto *Area = Active->findChild<QMdiArea *>())
    if (QMdiSubWindow *Child = Area->activeSubWindow())
      return Child->widget() ? Child->widget() : Child;
  return Active;
}

QList<QWidget *> OpenForms() {
  QList<QWidget *> Forms;
  for (QWidget *W : QApplication::topLevelWidgets()) {
    const Qt::WindowType Type = W->windowType();
    if (Type == Qt::Window || Type == Qt::Dialog)
      Forms << W;
  }
  return Forms;
}

namespace {
QString &StoredTitle() {
  static QString Title;
  return Title;
}
} // namespace

QString ApplicationTitle() { return StoredTitle().isEmpty() ? QCoreApplication::applicationName() : StoredTitle(); }

void SetApplicationTitle(const QString &Title) { StoredTitle() = Title; }

QString StandardCaption() {
  const QWidget *Active = ActiveForm();
  return Active && !Active->windowTitle().isEmpty() ? Active->windowTitle() : ApplicationTitle();
}
