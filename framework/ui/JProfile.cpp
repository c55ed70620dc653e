/*
 * Keeps the named profile texts of stored components in the `profile` table and moves them between
 * the database, a client data set and the component that owns the state. Setting user and owner
 * loads their rows; a selection by kind or idn then copies one row into the F fields. Those fields
 * are the shared working state: stores read from and write to them, SaveValue puts them into the
 * current row, and ApplyChanges sends changed rows to the server. Selection therefore has to come
 * before writing, and saved rows stay local until they are applied.
 */
#include "framework/ui/JProfile.h"

#include "framework/controls/E_Profile.h"
#include "framework/core/JStartup.h"
#include "framework/core/JSysUtils.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JSql.h"
#include "framework/ui/E_Profil.h"
#include "platform/data/Fields.h"
#include "platform/data/Provider.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Scope.h"

// Stored as plain data in the name column and compared literally by Reload and OpenProfile, so
// with a changed text the existing default rows would no longer be recognised.
const QString DefaultProfileName = QStringLiteral("<domyślny>");

namespace {

// Reload loads only rows of this version, and OpenProfile falls back on it when it is given an
// empty one.
const QString sVersion = QStringLiteral("6.0");

// Ties profiles without an owner to the person of their user.
const QString sBindOwners =
    QStringLiteral("UPDATE profile p, osoby o SET p.OwnerGUID=o.GUID WHERE p.useridn = o.idnuser AND "
                   "p.ownerGUID='' AND o.idnuser<>'' ");

QString Literal(const QString &Value) { return QuoteSQLValue(Variant(Value)); }

// "Column = 'value' " with the value escaped.
QString Equals(const char *Column, const QString &Value) {
  // Only the value is escaped. Column goes into the statement as it is, so it has to be a fixed
  // column name.
  return QLatin1String(Column) + QStringLiteral(" = ") + Literal(Value) + QLatin1Char(' ');
}

} // namespace

TDProfile::TDProfile(TComponent *AOwner) : TDataModuleIntf(AOwner), FProfiles(std::make_unique<TBreloSQLClientDataSet>()) {
  FProfiles->SetName(QStringLiteral("cdsProfile"));
  // Reload sets its own SELECT through SetCommandText, which the provider accepts only with this
  // option.
  FProfiles->SetOptions(FProfiles->Options() | ProviderEnums::poAllowCommandText);
  // Rows are found for update and delete by their identity alone.
  FProfiles->SetUpdateMode(ProviderEnums::upWhereKeyOnly);
  // Append runs NewProfileRecord and Post runs BeforeProfilePost, so code that adds or edits rows
  // relies on the F fields being set beforehand.
  FProfiles->OnNewRecord = [this](TDataSet *D) { NewProfileRecord(D); };
  FProfiles->BeforePost = [this](TDataSet *D) { BeforeProfilePost(D); };
}

// Defined here because the header only forward-declares the data set classes, and the unique_ptr
// members need the complete types to delete them.
TDProfile::~TDProfile() = default;

TClientDataSet *TDProfile::Profiles() const { return FProfiles.get(); }

// Text without a ">/" marker is returned whole, and a section with no closing "/<" runs to the end
// of the text.
QString TDProfile::SectionOf(const QString &Text) {
  const qsizetype Start = Text.indexOf(u">/");
  if (Start < 0)
    return Text;
  // The search starts behind the opening marker because its slash could otherwise pair with a "<"
  // that begins the section. In ">/<a>/<" a search from 0 would hit index 1; from 2 it finds index
  // 5, giving length 5 - 0 - 2 = 3 and the section "<a>".
  const qsizetype End = Text.indexOf(u"/<", Start + 2);
  return End < 0 ? Text.mid(Start + 2) : Text.mid(Start + 2, End - Start - 2);
}

// Fills a freshly appended row from the F fields, so kind, identity, version, name and text must
// be set before Append. The new GUID also goes into FIdn, which makes the new row the current
// profile.
void TDProfile::NewProfileRecord(TDataSet *D) {
  FIdn = NewGUIDString();
  D->FieldByName(QStringLiteral("idn"))->SetAsString(FIdn);
  D->FieldByName(QStringLiteral("useridn"))->SetAsString(FUser);
  D->FieldByName(QStringLiteral("OwnerGUID"))->SetAsString(FOwner);
  D->FieldByName(QStringLiteral("id"))->SetAsInteger(0);
  D->FieldByName(QStringLiteral("typ"))->SetAsInteger(FKind);
  D->FieldByName(QStringLiteral("name"))->SetAsString(FName);
  D->FieldByName(QStringLiteral("valuex"))->SetAsString(FText);
  D->FieldByName(QStringLiteral("uwagi"))->SetAsString(QString());
  D->FieldByName(QStringLiteral("utworzona"))->SetAsDateTime(Now());
  D->FieldByName(QStringLiteral("IdStored"))->SetAsString(FIdStored);
  // A new row does not count as last used; OpenProfile sets this to 1 itself after Append.
  D->FieldByName(QStringLiteral("lastused"))->SetAsInteger(0);
  D->FieldByName(QStringLiteral("wersja"))->SetAsString(FVersion);
}

// Runs on each Post, for edited rows as well as new ones, so a row always ends up with the user
// and owner held in the module at that moment.
void TDProfile::BeforeProfilePost(TDataSet *D) {
  D->FieldByName(QStringLiteral("useridn"))->SetAsString(FUser);
  D->FieldByName(QStringLiteral("OwnerGUID"))->SetAsString(FOwner);
}

// Copies the row FProfiles stands on into the F fields and so replaces any pending text in FText.
// Callers position the data set first.
void TDProfile::LoadCurrent() {
  TClientDataSet &D = *FProfiles;
  FIdn = D.FieldByName(QStringLiteral("idn"))->AsString();
  FUser = D.FieldByName(QStringLiteral("useridn"))->AsString();
  FOwner = D.FieldByName(QStringLiteral("OwnerGUID"))->AsString();
  FIdStored = D.FieldByName(QStringLiteral("IdStored"))->AsString();
  FName = D.FieldByName(QStringLiteral("name"))->AsString();
  FKind = D.FieldByName(QStringLiteral("typ"))->AsInteger();
  FVersion = D.FieldByName(QStringLiteral("wersja"))->AsString();
  FText = D.FieldByName(QStringLiteral("valuex"))->AsString();
}

// Touches only rows whose owner is still empty, so repeating it does no harm. It runs ahead of the
// queries because they filter on OwnerGUID and would miss unbound rows.
void TDProfile::BindOwners() { ConnectSupport->ExecSQL(sBindOwners, true); }

void TDProfile::Reload() {
  // Without an owner nothing is loaded. After SetUserIdn alone the data set therefore stays closed
  // until SetOwnerGUID supplies one.
  if (FOwner.isEmpty() || !ConnectSupport)
    return;
  FProfiles->Close();
  FProfiles->SetSQLConnection(ConnectSupport->GetConnection());
  BindOwners();
  QString SQL = QStringLiteral("SELECT * FROM profile ");
  SQL = AddSQLCondition(SQL, Equals("useridn", FUser));
  SQL = AddSQLCondition(SQL, Equals("OwnerGUID", FOwner));
  SQL = AddSQLCondition(SQL, Equals("wersja", sVersion));
  FProfiles->SetCommandText(SQL);
  FProfiles->Open();
  // The default profile of each identity is the last used one after a reload; rows that
  // already say so are left alone, so a reload of unchanged rows writes nothing.
  TField *Name = FProfiles->FieldByName(QStringLiteral("name"));
  TField *LastUsed = FProfiles->FieldByName(QStringLiteral("lastused"));
  TField *Version = FProfiles->FieldByName(QStringLiteral("wersja"));
  FProfiles->DisableControls();
  TScopeExit Enable([&] { FProfiles->EnableControls(); });
  for (FProfiles->First(); !FProfiles->Eof(); FProfiles->Next()) {
    // For an identity with "<domyślny>" at 0 and "A" at 1, the loop turns these into 1 and 0, so
    // the next OpenProfile picks the default profile.
    const int Used = Name->AsString() == DefaultProfileName ? 1 : 0;
    if (LastUsed->AsInteger() == Used && Version->AsString() == sVersion)
      continue;
    FProfiles->Edit();
    LastUsed->SetAsInteger(Used);
    Version->SetAsString(sVersion);
    FProfiles->Post();
  }
  ApplyChanges();
}

void TDProfile::SetUserIdn(const QString &Value) {
  FUser = Value;
  // Closed first: a reload of an open set would stamp the new user on the old rows.
  FProfiles->Close();
  Reload();
}

// Closes before reloading for the same reason as SetUserIdn: posted rows are stamped with FOwner.
// An empty owner leaves the set closed.
void TDProfile::SetOwnerGUID(const QString &Value) {
  FOwner = Value;
  FProfiles->Close();
  Reload();
}

// Makes one profile of the identity and kind current, trying the last used row, then the default
// row, then a new default row. The data set must be open. Whichever way is taken, the cursor ends
// on the row that LoadCurrent reads.
void TDProfile::OpenProfile(int Kind, const QString &IdStored, const QString &Version) {
  // Turns CurrentRows back to the module's own rows after an earlier SelectByKind.
  FFoundIsCurrent = false;
  FKind = Kind;
  FIdStored = IdStored;
  FVersion = Version.isEmpty() ? sVersion : Version;
  const QString Fields = QStringLiteral("IdStored;typ;lastused");
  if (!FProfiles->Locate(Fields, VarArrayOf({IdStored, Kind, 1}), {})) {
    // No row is marked last used, so the default one is taken and marked, and the next call finds
    // it at the first attempt.
    if (FProfiles->Locate(QStringLiteral("IdStored;typ;name"), VarArrayOf({IdStored, Kind, DefaultProfileName}), {})) {
      FProfiles->Edit();
      FProfiles->FieldByName(QStringLiteral("lastused"))->SetAsInteger(1);
      FProfiles->Post();
    } else {
      // Cleared before Append, because NewProfileRecord copies FText and FName into the row and
      // would otherwise carry over those of the previous profile.
      FText.clear();
      FName = DefaultProfileName;
      FProfiles->Append();
      FProfiles->FieldByName(QStringLiteral("lastused"))->SetAsInteger(1);
      FProfiles->FieldByName(QStringLiteral("name"))->SetAsString(DefaultProfileName);
      FProfiles->FieldByName(QStringLiteral("IdStored"))->SetAsString(IdStored);
      FProfiles->FieldByName(QStringLiteral("typ"))->SetAsInteger(Kind);
      FProfiles->Post();
    }
  }
  // Version, user and owner now come from the row itself, replacing what was set from the
  // arguments.
  LoadCurrent();
}

// Looks only among the loaded rows. FIdn takes the requested value even when nothing is found,
// while the other fields keep their previous contents.
bool TDProfile::SelectByIdn(const QString &Idn) {
  FIdn = Idn;
  FFoundIsCurrent = false;
  if (!FProfiles->Active() || !FProfiles->FindField(QStringLiteral("idn")))
    return false;
  const bool Found = FProfiles->Locate(QStringLiteral("idn"), Variant(Idn), {});
  if (Found)
    LoadCurrent();
  return Found;
}

// The version is not a parameter here: the search uses the FVersion left by the previous selection
// or store.
void TDProfile::SelectByKind(int Kind, const QString &IdStored) {
  FKind = Kind;
  FIdStored = IdStored;
  FindProfileSQL();
}

// User and owner come from the module, the rest from the arguments. Callers add their ORDER BY to
// the result, so Base must not contain one.
QString TDProfile::BuildProfileWhere(const QString &Base, int Kind, const QString &Version, const QString &Name,
                                     const QString &IdStored) const {
  QString SQL = Base;
  SQL = AddSQLCondition(SQL, Equals("IdStored", IdStored));
  SQL = AddSQLCondition(SQL, Equals("useridn", FUser));
  SQL = AddSQLCondition(SQL, Equals("OwnerGUID", FOwner));
  SQL = AddSQLCondition(SQL, QStringLiteral("typ = %1 ").arg(Kind));
  if (!Version.isEmpty())
    SQL = AddSQLCondition(SQL, Equals("wersja", Version));
  if (!Name.isEmpty())
    SQL = AddSQLCondition(SQL, Equals("name", Name));
  return SQL;
}

// Queries the server instead of the loaded rows, so changes not yet applied are not seen. The
// cursor of FProfiles does not move, and the result stays in FFoundSet for CurrentRows.
void TDProfile::FindProfileSQL() {
  BindOwners();
  FFoundSet.reset();
  FName.clear();
  FIdn.clear();
  FFoundSet.reset(ConnectSupport->OpenClientDataSet(
      BuildProfileWhere(QStringLiteral("SELECT * FROM profile "), FKind, FVersion, QString(), FIdStored), nullptr));
  TClientDataSet &D = *FFoundSet;
  FFoundIsCurrent = true;
  FFound = !D.IsEmpty();
  if (FFound) {
    // The row found, not the module's own current row.
    FIdn = D.FieldByName(QStringLiteral("idn"))->AsString();
    FUser = D.FieldByName(QStringLiteral("useridn"))->AsString();
    FOwner = D.FieldByName(QStringLiteral("OwnerGUID"))->AsString();
    FIdStored = D.FieldByName(QStringLiteral("IdStored"))->AsString();
    FName = D.FieldByName(QStringLiteral("name"))->AsString();
    FKind = D.FieldByName(QStringLiteral("typ"))->AsInteger();
    FVersion = D.FieldByName(QStringLiteral("wersja"))->AsString();
    FText = D.FieldByName(QStringLiteral("valuex"))->AsString();
  } else
    FText.clear();
}

QString TDProfile::GetProfileText() {
  QString Text;
  GetSectionText(Text);
  return Text;
}

// FindProfileSQL sets the flag; OpenProfile and SelectByIdn clear it.
TDataSet &TDProfile::CurrentRows() const {
  if (FFoundIsCurrent && FFoundSet)
    return *FFoundSet;
  return *FProfiles;
}

// Also refreshes FFound and reloads FText from the row, so sections appended but not yet saved are
// lost when this is called.
void TDProfile::GetSectionText(QString &Text) {
  TDataSet &D = CurrentRows();
  const bool HasRecord = D.Active() && !D.IsEmpty();
  FFound = HasRecord;
  FText = HasRecord ? D.FieldByName(QStringLiteral("valuex"))->AsString() : QString();
  Text = SectionOf(FText);
}

void TDProfile::SetProfileText(const QString &Text) {
  FText.clear();
  AppendSection(Text);
}

// Adds to the pending text only. Appending "a" and then "b" to an empty text gives ">/a/<>/b/<",
// of which SectionOf returns "a".
void TDProfile::AppendSection(const QString &Text) { FText += QStringLiteral(">/") + Text + QStringLiteral("/<"); }

// Judges the stored row, not FText, so pending text does not count until SaveValue has put it
// there.
bool TDProfile::IsEmptyValue() {
  TDataSet &D = CurrentRows();
  return !D.Active() || D.IsEmpty() || D.FieldByName(QStringLiteral("valuex"))->AsString().isEmpty();
}

// Writes to the row FProfiles stands on, which the caller has to select first. The change stays in
// the client data set until ApplyChanges.
void TDProfile::SaveValue() {
  FProfiles->Edit();
  FProfiles->FieldByName(QStringLiteral("valuex"))->SetAsString(FText);
  FProfiles->FieldByName(QStringLiteral("name"))->SetAsString(FName);
  FProfiles->Post();
}

void TDProfile::SaveAsName(const QString &Name) {
  // A match also moves the cursor onto the existing row, so that SaveValue overwrites exactly that
  // one.
  if (FProfiles->Locate(QStringLiteral("IdStored;typ;name"), VarArrayOf({FIdStored, FKind, Name}), {})) {
    const QString Question =
        QStringLiteral("Profil o nazwie \"%1\" już istnieje.\rCzy chcesz zastąpić go nowymi danymi?").arg(Name);
    // With no GUI services nobody can agree to the replacement, so it counts as refused.
    if (!GuiSupport || !GuiSupport->Confirm(Question, true))
      return;
    FName = Name;
    FIdn = FProfiles->FieldByName(QStringLiteral("idn"))->AsString();
    SaveValue();
    return;
  }
  // Set before Append, since NewProfileRecord takes the name of the new row from here.
  FName = Name;
  FProfiles->Append();
  FProfiles->Post();
  SaveValue();
}

void TDProfile::ReadStored(IProfileStored *Store) {
  if (Store)
    Store->ExchangeWithStore(this);
  // AppendSection adds to whatever FText holds, so the text just read must not remain in front of
  // sections written later.
  FText.clear();
}

void TDProfile::WriteStored(IProfileStored *Store) {
  if (Store)
    Store->SaveToStore(this);
}

// Returns 0 when nothing was pending or all went well, the number of errors reported by
// ApplyUpdates, or -1 after an exception. With nothing pending it returns before the clearing, so
// an earlier message stays.
int TDProfile::ApplyChanges() {
  if (!FProfiles->Active() || FProfiles->ChangeCount() == 0)
    return 0;
  FLastApplyError.clear();
  TDataSetProvider *Provider = FProfiles->InnerProvider();
  TResolverErrorEvent Previous = Provider->OnUpdateError;
  // The handler below captures local variables by reference, so it must be gone before this method
  // returns, also when an exception is thrown.
  TScopeExit Restore([&] { Provider->OnUpdateError = Previous; });
  Provider->OnUpdateError = [&](TObject *Sender, TClientDataSet *D, EUpdateError &E, TUpdateKind Kind,
                                TResolverResponse &Response) {
    // Keeps the first message when several rows fail; the previous handler still gets each error.
    if (FLastApplyError.isEmpty())
      FLastApplyError = E.Message();
    if (Previous)
      Previous(Sender, D, E, Kind, Response);
  };
  try {
    // -1 sets no limit on errors, so one failing row does not stop the others from being tried.
    const int Errors = FProfiles->ApplyUpdates(-1);
    // Rows just written may still lack an owner. An exception here also ends in the -1 result.
    BindOwners();
    return Errors;
  } catch (const Exception &E) {
    FLastApplyError = E.Message();
    return -1;
  } catch (const std::exception &E) {
    FLastApplyError = QString::fromLocal8Bit(E.what());
    return -1;
  }
}

void TDProfile::ApplyAndReport() {
  if (ApplyChanges() != 0 && GuiSupport)
    GuiSupport->ShowMessage(QStringLiteral("Zmiany profilu nie zostały zapisane:\n%1").arg(FLastApplyError));
}

// Store must not be null; the callers check this.
void TDProfile::TakeFromStore(IProfileStored *Store, bool WithIdn) {
  FKind = Store->GetStored_Type();
  FIdStored = Store->GetStored_IdStored();
  FVersion = Store->GetStored_Version();
  if (WithIdn)
    FIdn = Store->GetStored_Guid();
}

void TDProfile::OpenForStored(IProfileStored *Store) {
  if (!Store)
    return;
  TakeFromStore(Store, false);
  OpenProfile(FKind, FIdStored, FVersion);
  ReadStored(Store);
  FText.clear();
  // Tells the store which profile it got, which may be a row OpenProfile has just created.
  Store->SetStored_Guid(FIdn);
}

// Goes by the exact GUID kept in the store, where OpenForStored goes by kind and identity.
void TDProfile::LoadForStored(IProfileStored *Store) {
  if (!Store)
    return;
  TakeFromStore(Store, false);
  SelectByIdn(Store->GetStored_Guid());
  ReadStored(Store);
  Store->SetStored_Guid(FIdn);
  Store->SetStored_Name(FName);
}

void TDProfile::SaveForStored(IProfileStored *Store) {
  if (!Store)
    return;
  TakeFromStore(Store, false);
  // Selection comes before WriteStored because LoadCurrent would overwrite the text the store
  // hands over. If the GUID is not among the loaded rows, the last used or default profile is
  // written instead.
  if (!SelectByIdn(Store->GetStored_Guid()))
    OpenProfile(FKind, FIdStored, FVersion);
  WriteStored(Store);
  SaveValue();
  Store->SetStored_Guid(FIdn);
  Store->SetStored_Name(FName);
}

void TDProfile::SaveAsForStored(IProfileStored *Store, const QString &Name) {
  if (!Store)
    return;
  TakeFromStore(Store, false);
  SelectByIdn(Store->GetStored_Guid());
  WriteStored(Store);
  // If the selection above found its row and the user refuses the replacement, FIdn and FName
  // still describe that row, so the store stays with its old profile.
  SaveAsName(Name);
  Store->SetStored_Guid(FIdn);
  Store->SetStored_Name(FName);
}

void TDProfile::RenameForStored(IProfileStored *Store, const QString &Name) {
  if (!Store)
    return;
  FName = Name;
  TakeFromStore(Store, true);
  Store->SetStored_Name(Name);
  SaveValue();
}

void TDProfile::SaveCopyForStored(IProfileStored *Store, const QString &Name) {
  if (!Store)
    return;
  // Remembered because SaveAsForStored points the store at the copy; putting them back keeps the
  // component tied to its original profile.
  const QString Guid = Store->GetStored_Guid(), StoredName = Store->GetStored_Name();
  SaveAsForStored(Store, Name);
  Store->SetStored_Guid(Guid);
  Store->SetStored_Name(StoredName);
}

bool TDProfile::AskName(IProfileStored *Store, const QString &Caption, QString &Name) {
  if (!Store || !GuiSupport)
    return false;
  TakeFromStore(Store, true);
  // The current name is offered as the initial text of the query.
  Name = Store->GetStored_Name();
  return GuiSupport->InputQuery(Caption, QStringLiteral("Podaj nazwę:"), Name);
}

void TDProfile::SaveAsDialog(IProfileStored *Store) {
  QString Name;
  if (!AskName(Store, QStringLiteral("Zapisz profil jako..."), Name))
    return;
  SaveAsForStored(Store, Name);
  ApplyAndReport();
}

void TDProfile::RenameDialog(IProfileStored *Store) {
  QString Name;
  if (!AskName(Store, QStringLiteral("Zmiana nazwy profilu"), Name))
    return;
  RenameForStored(Store, Name);
  ApplyAndReport();
}

void TDProfile::ChooseDialog(IProfileStored *Store) {
  // The record choice belongs to the data-set GUI services; without them nothing is asked.
  if (!Store || !DbGuiSupport)
    return;
  TakeFromStore(Store, true);
  // The list is read from the server, with the last used profile on top because 1 sorts before 0
  // in descending order.
  std::unique_ptr<TClientDataSet> Names(ConnectSupport->OpenClientDataSet(
      BuildProfileWhere(QStringLiteral("SELECT Name, idn FROM profile"), FKind, FVersion, QString(), FIdStored) +
          QStringLiteral(" ORDER BY lastused desc "),
      nullptr));
  // Hidden from the user but still selected, since the GUID of the chosen row is read from it
  // afterwards.
  Names->FieldByName(QStringLiteral("idn"))->SetVisible(false);
  Names->FieldByName(QStringLiteral("Name"))->SetDisplayLabel(QStringLiteral("Nazwa profilu"));
  if (!DbGuiSupport->ChooseRecordFromDataSet(QStringLiteral("Wybierz profil..."), Names.get(), 0, 0, 0, QString()))
    return;
  // Must be set before LoadForStored, which reads the GUID back from the store to select the row.
  Store->SetStored_Guid(Names->FieldByName(QStringLiteral("idn"))->AsString());
  Store->SetStored_Name(Names->FieldByName(QStringLiteral("Name"))->AsString());
  LoadForStored(Store);
}

int TDProfile::EditProfile(IProfileStored *Store) { return ShowProfileDialog(this, Store); }

// Works from its arguments rather than the current selection. An empty Version lists profiles of
// all versions, and changes not yet applied are missing because the server is asked.
void TDProfile::ListNames(int Kind, const QString &IdStored, QString &Text, const QString &Version) {
  ConnectSupport->GetXMLData(
      BuildProfileWhere(QStringLiteral("SELECT name, idn, lastused FROM profile"), Kind, Version, QString(), IdStored) +
          QStringLiteral(" ORDER BY name "),
      Text);
}

bool TDProfile::RunTemplateDialog(IProfileStored *Store, TProfileDialogMode Mode, QString &Idn) {
  if (!Store || !FProfiles->Active())
    return false;
  TakeFromStore(Store, true);
  // The dialog filters the loaded profiles; whatever happens, they are whole again after.
  TScopeExit Unfilter([this] {
    // Runs after the dialog has returned, also on cancel or an exception. A failed apply is not
    // shown here; its message stays in FLastApplyError.
    FProfiles->SetFiltered(false);
    ApplyChanges();
  });
  return ChooseProfileTemplate(Mode, Idn, FProfiles.get(), FUser, FKind, FIdStored);
}

// Makes the chosen template current and passes it to the store. Returns false on cancel, or when
// the row cannot be found even after one reload.
bool TDProfile::ChooseTemplate(IProfileStored *Store) {
  QString Idn;
  if (!RunTemplateDialog(Store, TProfileDialogMode::Choose, Idn))
    return false;
  const auto Find = [&] { return FProfiles->Locate(QStringLiteral("idn"), Variant(Idn), {}); };
  if (!Find()) {
    // A template taken over from another user is a new row of the server's: read again.
    Reload();
    if (!Find())
      return false;
  }
  LoadCurrent();
  ReadStored(Store);
  return true;
}

// Saves the component's state under a new name but, unlike SaveAsForStored, leaves the store's
// GUID and name alone, so the component keeps its own profile.
void TDProfile::SaveAsTemplate(IProfileStored *Store) {
  if (!Store || !GuiSupport)
    return;
  TakeFromStore(Store, true);
  QString Name = QStringLiteral("Wzorzec 1");
  if (!GuiSupport->InputQuery(QStringLiteral("Zapisz profil jako..."), QStringLiteral("Podaj nazwę:"), Name))
    return;
  // The name is reserved: OpenProfile and Reload treat a row called this as the default profile of
  // its identity.
  if (Name == DefaultProfileName) {
    GuiSupport->ShowMessage(QStringLiteral("Nie można utworzyć wzorca o nazwie \"<domyślny>\""));
    return;
  }
  WriteStored(Store);
  SaveAsName(Name);
  ApplyAndReport();
}

bool TDProfile::ManageTemplates(IProfileStored *Store) {
  QString Idn;
  // The chosen idn is of no interest here; only the dialog's result is passed on.
  return RunTemplateDialog(Store, TProfileDialogMode::Manage, Idn);
}

std::shared_ptr<IProfile> CreateProfileModule() {
  return GetInterface<IProfile>(TDataModuleIntf::CreateRefCounted<TDProfile>());
}

// The first function makes the module available through CreateProfile, the second resets it to
// null so that no module can be created through it afterwards.
void InstallProfileStartupUnit() {
  InstallStartupUnit(
      QStringLiteral("UIServices"), QStringLiteral("JProfile"), [] { CreateProfile = CreateProfileModule; },
      [] { CreateProfile = nullptr; });
}
