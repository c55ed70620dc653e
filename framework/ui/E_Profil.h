#pragma once
// The profile dialog: which profile a stored component uses (name, user, identity,
// kind) and the buttons that save it, save it under a name, choose another, rename it,
// browse templates and restore the component's factory settings. Filter sets and
// data-set containers (kinds 200 and 201) work with templates instead of named copies.

#include "platform/gui/Form.h"

class IProfile;
class IProfileStored;
class QLabel;
class TButton;

class TEProfil : public TForm {
  Q_OBJECT

public:
  static constexpr int FilterSetKind = 200;
  static constexpr int ContainerKind = 201;

  explicit TEProfil(QWidget *AOwner = nullptr);
  // Remembers the profile and the store and fills the labels and the buttons.
  void Setup(IProfile *Profile, IProfileStored *Store);
  void Fill();
  bool TemplateKind() const { return FKind == FilterSetKind || FKind == ContainerKind; }

  QLabel *ENazwa;
  QLabel *EWlasciciel;
  QLabel *EUdzial;
  QLabel *ETyp;
  TButton *BtnZapisz;
  TButton *BtnZapiszJako;
  TButton *BtnWybierz;
  TButton *BtnNazwa;
  TButton *BtnBrowse;
  TButton *BtnRestore;
  TButton *BtnClose;

private:
  void Act(void (TEProfil::*Action)());
  void Save();
  void SaveAs();
  void Choose();
  void Rename();
  void Browse();
  void Restore();

  IProfile *FProfile = nullptr;
  IProfileStored *FStore = nullptr;
  int FKind = 0;
};

// Shows the dialog for the profile and the store; its modal result.
int ShowProfileDialog(IProfile *Profile, IProfileStored *Store);
