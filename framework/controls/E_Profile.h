#pragma once
// The profile-template dialog ("Profile - wzorce..."): the saved templates of a stored
// component in the table `profile`, the user's own (or, with "Pokaż wszystkie", every
// user's), with renaming and deleting of the user's own. In choice mode a template of
// another user is taken over on OK: the user's templates of that name are renamed out
// of the way and a copy becomes the user's, all in one transaction on the SQL work
// service's connection.

#include "framework/controls/E_OkCancelDlg.h"
#include "platform/data/DataSource.h"

#include <memory>

class QCheckBox;
class TActionCore;
class TDBGridEH;
class TDBTextEx;
class TDataSet;
class TSQLClientDataSet;

enum class TProfileDialogMode : int { Choose = 0, Manage = 1 };

class TEProfile : public TEOkCancelDlg {
  Q_OBJECT

public:
  static constexpr const char16_t *DefaultName = u"<domyślny>";

  explicit TEProfile(QWidget *AOwner = nullptr);
  ~TEProfile() override;

  // Shows Profiles filtered to the user's templates of that identity and kind.
  void Setup(TProfileDialogMode Mode, TDataSet *Profiles, const QString &UserId, int Kind, const QString &StoredId);
  // The filter text Setup gives the profile data set.
  static QString FilterText(const QString &StoredId, int Kind, const QString &UserId);
  // Makes the chosen template the user's when it is another user's (choice mode); False
  // (rolled back and shown) when that fails.
  bool TakeOver();
  // The data set shown: the user's templates, or every user's.
  TDataSet *Shown() const { return Source.DataSet(); }
  bool CurrentIsOwn() const;
  void Rename();
  void DeleteTemplate();

  TDataSource Source;
  TDBGridEH *Grid;
  TDBTextEx *TextName, *TextTyp, *TextIdStored;
  QCheckBox *ShowAll;
  TActionCore *ActionRename, *ActionDelete;
  QString UserId;
  QString OwnerGUID;

private:
  void ShowAllChanged();
  void UpdateActions();

  TProfileDialogMode FMode = TProfileDialogMode::Choose;
  TDataSet *FProfiles = nullptr;
  std::unique_ptr<TSQLClientDataSet> FAllUsers;
  QString FStoredId;
  int FKind = 0;
};

// Runs the dialog; on OK TemplateId receives the chosen template's idn (its copy when
// another user's template was taken over) and the answer is True.
bool ChooseProfileTemplate(TProfileDialogMode Mode, QString &TemplateId, TDataSet *Profiles, const QString &UserId,
                           int Kind, const QString &StoredId);
