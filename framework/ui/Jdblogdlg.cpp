/*
 * Asks for a user name and password in a modal dialog and hands both back to the caller. Setup
 * fills the labels and picks the edit to focus; Run, which must follow it, shows the form and
 * copies the edits out on OK. LoginDialog does both on a form of its own, and the installed hook
 * passes a connection's user and database names through it.
 */
#include "framework/ui/Jdblogdlg.h"

#include "framework/controls/E_OkCancelDlg.h"
#include "platform/data/MySQL.h"
#include "platform/gui/AppScreen.h"
#include "platform/gui/Button.h"
#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

TELoginDialog::TELoginDialog(QWidget *AOwner) : TFormIntf(AOwner) {
  setObjectName(QStringLiteral("ELoginDialog"));
  setWindowTitle(QStringLiteral("Logowanie..."));
  UseDialogFont(this);
  SetPosition(poScreenCenter);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto *Layout = new QVBoxLayout(this);
  auto *Top = new QHBoxLayout;
  imgIcon = new QLabel(this);
  imgIcon->setObjectName(QStringLiteral("imgIcon"));
  imgIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
  auto *Texts = new QVBoxLayout;
  lblDescription = new QLabel(this);
  lblDescription->setObjectName(QStringLiteral("lblDescription"));
  lblDescription->setWordWrap(true);
  lblDatabase = new QLabel(this);
  lblDatabase->setObjectName(QStringLiteral("lblDatabase"));
  Texts->addWidget(lblDescription);
  Texts->addWidget(lblDatabase);
  Top->addWidget(imgIcon);
  Top->addLayout(Texts, 1);
  auto *Middle = new QGridLayout;
  lblUser = new QLabel(QStringLiteral("&Użytkownik:"), this);
  lblPassword = new QLabel(QStringLiteral("&Hasło:"), this);
  edUser = new QLineEdit(this);
  edUser->setObjectName(QStringLiteral("edUser"));
  edPassword = new QLineEdit(this);
  edPassword->setObjectName(QStringLiteral("edPassword"));
  edPassword->setEchoMode(QLineEdit::Password);
  // The buddies make the "&" letters work: Alt+U goes to edUser, Alt+H to edPassword.
  lblUser->setBuddy(edUser);
  lblPassword->setBuddy(edPassword);
  Middle->addWidget(lblUser, 0, 0);
  Middle->addWidget(edUser, 0, 1);
  Middle->addWidget(lblPassword, 1, 0);
  Middle->addWidget(edPassword, 1, 1);
  auto *Bottom = new QHBoxLayout;
  Bottom->addStretch(1);
  AddOkCancelButtons(Bottom, QStringLiteral("&OK"), QStringLiteral("Cancel"));
  Layout->addLayout(Top);
  Layout->addLayout(Middle);
  Layout->addStretch(1);
  Layout->addLayout(Bottom);
  resize(431, 200);
}

TELoginDialog *TELoginDialog::Create() { return CreateRefCounted<TELoginDialog>(); }

void TELoginDialog::Setup(const QString &Resource, const QString &Database, const QString &User, bool EnableUser) {
  lblDatabase->setText(QStringLiteral("Baza danych: %1").arg(Database));
  lblDatabase->setVisible(!Database.isEmpty());
  lblDescription->setText(QStringLiteral("Autoryzacja dostępu do zasobów systemu: \"%1\"").arg(Resource));
  edUser->setText(User);
  // An empty user name leaves the edit enabled even when EnableUser is false, since otherwise no
  // name could be entered.
  edUser->setEnabled(User.isEmpty() || EnableUser);
  // With a name given, for example "anna", typing starts at the password; with none, at the user
  // name.
  QWidget *First = edUser->isEnabled() && User.isEmpty() ? edUser : edPassword;
  // The zero timer puts the focus off until the event loop runs, by when ShowModalForm can have
  // shown the form. First is also the timer's context, so nothing runs if the edit is gone by
  // then.
  QTimer::singleShot(0, First, [First] { First->setFocus(); });
}

bool TELoginDialog::Run(QString &User, QString &Password) {
  const bool Ok = ShowModalForm(*this) == mrOk;
  // On any other answer the caller's User and Password keep the values they came with.
  if (Ok) {
    User = edUser->text();
    Password = edPassword->text();
  }
  // Nothing of the password stays in the dialog, whatever the answer.
  edUser->clear();
  edPassword->clear();
  return Ok;
}

bool TELoginDialog::Execute(QString &User, QString &Password, int) {
  // No user-rights service names a current database here.
  Setup(ApplicationTitle(), QStringLiteral(".."), User, true);
  return Run(User, Password);
}

bool LoginDialog(const QString &Resource, const QString &Database, QString &User, QString &Password, bool EnableUser) {
  TELoginDialog Form;
  Form.Setup(Resource, Database, User, EnableUser);
  return Form.Run(User, Password);
}

void InstallLoginDialogHook() {
  SetLoginHook([](TMySQLConnection *Connection) {
    QString User = Connection->UserName, Password;
    // A cancelled dialog returns before the connection is touched, so its former user name and
    // password stay.
    if (!LoginDialog(ApplicationTitle(), Connection->DatabaseName, User, Password, true))
      return false;
    Connection->UserName = User;
    Connection->Password = Password;
    return true;
  });
}
