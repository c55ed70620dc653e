#pragma once
// The profile store: named texts holding the state of stored components, per user,
// owner, component identity and kind, kept in the table `profile` on the SQL work
// service's connection. One profile per identity and kind is marked last used; the
// default one is named "<domyślny>". The module works on the profiles of one user and
// owner, loaded into a client data set, and writes changes back when asked
// (ApplyChanges, which the dialogs call).
//
// Every value put into a statement is an escaped literal. A failed apply keeps the
// changes pending; the dialogs that apply show the server's message.

#include "framework/core/JDataModuleIntf.h"
#include "framework/core/JIntf.h"

#include <memory>

class TBreloSQLClientDataSet;
class TClientDataSet;
class TDataSet;
enum class TProfileDialogMode : int;

// The name of the default profile of an identity.
extern const QString DefaultProfileName;

class TDProfile : public TDataModuleIntf, public IProfile {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TDProfile(TComponent *AOwner = nullptr);
  ~TDProfile() override;

  // IProfile: the stored components' four.
  bool IsProfileEmpty() override { return IsEmptyValue(); }
  QString GetProfileText() override;
  // The pending text becomes this one section (a store hands over its whole state).
  void SetProfileText(const QString &Text) override;
  void SaveProfile() override { SaveValue(); }

  bool GetFound() override { return FFound; }
  void OpenProfile(int Kind, const QString &IdStored, const QString &Version) override;
  bool SelectByIdn(const QString &Idn) override;
  void SelectByKind(int Kind, const QString &IdStored) override;
  void SaveValue() override;
  void SaveAsName(const QString &Name) override;
  void ReadStored(IProfileStored *Store) override;
  void WriteStored(IProfileStored *Store) override;
  void GetSectionText(QString &Text) override;
  void GetIdn(QString &Text) override { Text = FIdn; }
  void AppendSection(const QString &Text) override;
  QString GetUserIdn() override { return FUser; }
  void SetUserIdn(const QString &Value) override;
  QString GetOwnerGUID() override { return FOwner; }
  void SetOwnerGUID(const QString &Value) override;
  void GetName(QString &Text) override { Text = FName; }
  bool IsEmptyValue() override;
  int ApplyChanges() override;
  void OpenForStored(IProfileStored *Store) override;
  void LoadForStored(IProfileStored *Store) override;
  void SaveForStored(IProfileStored *Store) override;
  void SaveAsForStored(IProfileStored *Store, const QString &Name) override;
  void RenameForStored(IProfileStored *Store, const QString &Name) override;
  void SaveAsDialog(IProfileStored *Store) override;
  void ChooseDialog(IProfileStored *Store) override;
  void RenameDialog(IProfileStored *Store) override;
  int EditProfile(IProfileStored *Store) override;
  void ListNames(int Kind, const QString &IdStored, QString &Text, const QString &Version) override;
  void SaveCopyForStored(IProfileStored *Store, const QString &Name) override;
  bool ChooseTemplate(IProfileStored *Store) override;
  void SaveAsTemplate(IProfileStored *Store) override;
  bool ManageTemplates(IProfileStored *Store) override;

  // The conditions of the profiles of one identity and kind of this user and owner, in
  // the version and of the name when those are not empty, added to Base.
  QString BuildProfileWhere(const QString &Base, int Kind, const QString &Version, const QString &Name,
                            const QString &IdStored) const;
  // The section of a profile text: after the first ">/" up to the next "/<".
  static QString SectionOf(const QString &Text);
  // The module's client data set of the loaded profiles.
  TClientDataSet *Profiles() const;
  // The server's message of the last failed apply; empty after a good one.
  const QString &LastApplyError() const { return FLastApplyError; }
  // Reads the loaded rows again (the owner binding first).
  void Reload();

private:
  void LoadCurrent();
  void FindProfileSQL();
  // Kind, identity and version (and the GUID as idn when WithIdn) from a store.
  void TakeFromStore(IProfileStored *Store, bool WithIdn);
  // The store's name, asked under Caption; false when cancelled or nothing can ask.
  bool AskName(IProfileStored *Store, const QString &Caption, QString &Name);
  // The template dialog over the loaded profiles; afterwards its filter is off and the
  // changes applied.
  bool RunTemplateDialog(IProfileStored *Store, TProfileDialogMode Mode, QString &Idn);
  // The rows the current profile is read from: those SelectByKind found until another
  // selection, else the module's own.
  TDataSet &CurrentRows() const;
  void BindOwners();
  // ApplyChanges with a failure shown to the user.
  void ApplyAndReport();
  void NewProfileRecord(TDataSet *DataSet);
  void BeforeProfilePost(TDataSet *DataSet);

  std::unique_ptr<TBreloSQLClientDataSet> FProfiles;
  std::unique_ptr<TClientDataSet> FFoundSet;
  bool FFoundIsCurrent = false;
  bool FFound = false;
  int FKind = 0;
  QString FText;
  QString FIdn;
  QString FIdStored;
  QString FUser;
  QString FOwner;
  QString FName;
  QString FVersion = QStringLiteral("6.0");
  QString FLastApplyError;
};

// A new profile module as the profile service.
std::shared_ptr<IProfile> CreateProfileModule();
// The "JProfile" entry of the "UIServices" start-up slot: installs CreateProfile.
void InstallProfileStartupUnit();
