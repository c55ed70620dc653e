#pragma once
// The login dialog: user name and a masked password. On OK the texts go to the caller
// and the edits are cleared, so the password stays nowhere but where the caller keeps it.
// InstallLoginDialogHook makes it the connections' login prompt.

#include "framework/core/JDataModuleIntf.h"

class QLabel;
class QLineEdit;

class ILoginDialog : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{2952A1E0-F7B9-11D6-B676-00304F0902E2}")
  // True on OK; User and Password from the edits. Flag means nothing here.
  virtual bool Execute(QString &User, QString &Password, int Flag) = 0;
  // Does nothing.
  virtual void Reserved() = 0;
};

class TELoginDialog : public TFormIntf, public ILoginDialog {
  Q_OBJECT

public:
  explicit TELoginDialog(QWidget *AOwner = nullptr);
  // A dialog that frees itself when its last interface reference goes.
  static TELoginDialog *Create();

  // The labels and the user edit as LoginDialog sets them.
  void Setup(const QString &Resource, const QString &Database, const QString &User, bool EnableUser);
  // Runs the dialog; on OK copies the edits out and clears them.
  bool Run(QString &User, QString &Password);

  bool Execute(QString &User, QString &Password, int Flag) override;
  void Reserved() override {}

  QLabel *imgIcon, *lblDescription, *lblDatabase, *lblUser, *lblPassword;
  QLineEdit *edUser, *edPassword;
};

bool LoginDialog(const QString &Resource, const QString &Database, QString &User, QString &Password, bool EnableUser);

// Sets the connections' login hook to LoginDialog (resource: the application's title;
// database: the connection's), taking the user name from and giving both texts to the
// connection. Called by the start-up of the user-interface services.
void InstallLoginDialogHook();
