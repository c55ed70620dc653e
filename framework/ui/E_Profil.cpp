/*
 * Displays the profile data of a stored component and runs the user's actions on it. The action
 * buttons share one route: Act checks the profile, calls the chosen method and then Fill, so that
 * labels and captions follow whatever the action changed. FKind, read from the store in Fill,
 * decides between the calls for named copies and those for templates. Setup supplies the two
 * interfaces; before it both pointers are null and the actions have nothing to work on.
 */
#include "framework/ui/E_Profil.h"

#include "framework/core/JAppIdentity.h"
#include "framework/core/JIntf.h"
#include "platform/gui/Button.h"
#include "platform/gui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *BoldLabel(const QString &Text, QWidget *Parent) {
  auto *L = new QLabel(Text, Parent);
  QFont F = L->font();
  F.setBold(true);
  L->setFont(F);
  return L;
}

} // namespace

TEProfil::TEProfil(QWidget *AOwner) : TForm(AOwner) {
  setObjectName(QStringLiteral("EProfil"));
  setWindowTitle(QStringLiteral("Profile"));
  // A tool window with only the system menu.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto *Layout = new QVBoxLayout(this);
  Layout->addWidget(BoldLabel(QStringLiteral("Profil użytkownika..."), this));
  auto *Grid = new QGridLayout;
  // Builds one caption and value row. The value reads "Brak" until Fill replaces it, so a missing
  // store or profile leaves that text standing.
  const auto Value = [&](int Row, const QString &Caption, const char *Name) {
    Grid->addWidget(BoldLabel(Caption, this), Row, 0);
    auto *L = new QLabel(QStringLiteral("Brak"), this);
    L->setObjectName(QLatin1String(Name));
    Grid->addWidget(L, Row, 1);
    return L;
  };
  ENazwa = Value(0, QStringLiteral("Nazwa profilu:"), "ENazwa");
  EWlasciciel = Value(1, QStringLiteral("Właściciel:"), "EWlasciciel");
  EUdzial = Value(2, QStringLiteral("Nazwa udziału:"), "EUdzial");
  ETyp = Value(3, QStringLiteral("Typ:"), "ETyp");
  Grid->setColumnStretch(1, 1);
  Layout->addLayout(Grid);
  // The click handlers differ only in the member pointer they pass to Act, so its check and the
  // refill apply to all the buttons made here.
  const auto Button = [&](const QString &Caption, const char *Name, void (TEProfil::*Action)()) {
    auto *B = new TButton(Caption, this);
    B->setObjectName(QLatin1String(Name));
    connect(B, &QPushButton::clicked, this, [this, Action] { Act(Action); });
    Layout->addWidget(B);
    return B;
  };
  BtnZapisz = Button(QStringLiteral("Zapi&sz"), "BtnZapisz", &TEProfil::Save);
  BtnZapiszJako = Button(QStringLiteral("Zapisz j&ako..."), "BtnZapiszJako", &TEProfil::SaveAs);
  BtnWybierz = Button(QStringLiteral("&Wybierz inny"), "BtnWybierz", &TEProfil::Choose);
  BtnNazwa = Button(QStringLiteral("Zmień &nazwę"), "BtnNazwa", &TEProfil::Rename);
  BtnBrowse = Button(QStringLiteral("&Przeglądaj"), "BtnBrowse", &TEProfil::Browse);
  BtnRestore = Button(QStringLiteral("Przywróć ustawienia fabryczne"), "BtnRestore", &TEProfil::Restore);
  auto *Bar = new QHBoxLayout;
  // The bar's cancel and help buttons are hidden: the dialog only closes.
  Bar->addStretch(1);
  BtnClose = new TButton(QStringLiteral("Zamknij"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  // The action buttons call the profile or the store at once, so closing has nothing left to write
  // and simply reports mrOk.
  BtnClose->SetModalResult(mrOk);
  BtnClose->setDefault(true);
  Bar->addWidget(BtnClose);
  Layout->addLayout(Bar);
}

// Both pointers are kept without taking ownership, so the profile and the store must outlive the
// dialog.
void TEProfil::Setup(IProfile *Profile, IProfileStored *Store) {
  FProfile = Profile;
  FStore = Store;
  Fill();
}

// A null store or profile skips its part and keeps the text shown before. FKind has to be read
// before TemplateKind is asked: kind 200 hides the rename button and gives the template captions,
// while the initial 0 shows it with the plain ones.
void TEProfil::Fill() {
  if (FStore) {
    ENazwa->setText(FStore->GetStored_Name());
    EUdzial->setText(FStore->GetStored_IdStored());
    FKind = FStore->GetStored_Type();
    ETyp->setText(QString::number(FKind));
  }
  if (FProfile)
    EWlasciciel->setText(FProfile->GetUserIdn());
  const bool Templates = TemplateKind();
  BtnNazwa->setVisible(!Templates);
  BtnZapiszJako->setText(Templates ? QStringLiteral("Zachowaj j&ako wzorzec...") : QStringLiteral("Zapisz j&ako..."));
  BtnWybierz->setText(Templates ? QStringLiteral("&Pobierz ze wzorca") : QStringLiteral("&Wybierz inny"));
}

// Save, SaveAs, Choose, Rename and Browse use FProfile without testing it and rely on the check
// here. Restore tests the store itself.
void TEProfil::Act(void (TEProfil::*Action)()) {
  // Restoring the factory settings is the store's own; the rest needs the profile.
  if (!FProfile && Action != &TEProfil::Restore)
    return;
  (this->*Action)();
  // The action may have changed the name or the type, so everything shown is read again.
  Fill();
}

void TEProfil::Save() { FProfile->SaveForStored(FStore); }

void TEProfil::SaveAs() {
  if (TemplateKind())
    FProfile->SaveAsTemplate(FStore);
  else
    FProfile->SaveAsDialog(FStore);
}

void TEProfil::Choose() {
  if (TemplateKind())
    FProfile->ChooseTemplate(FStore);
  else
    FProfile->ChooseDialog(FStore);
}

void TEProfil::Rename() { FProfile->RenameDialog(FStore); }

void TEProfil::Browse() {
  if (TemplateKind())
    FProfile->ManageTemplates(FStore);
}

void TEProfil::Restore() {
  // Without a store, or with AllowRestoreInitialProps off, the click changes nothing.
  if (FStore && AllowRestoreInitialProps)
    FStore->RestoreInitialProps();
}

int ShowProfileDialog(IProfile *Profile, IProfileStored *Store) {
  TEProfil Form;
  Form.Setup(Profile, Store);
  return ShowModalForm(Form);
}
