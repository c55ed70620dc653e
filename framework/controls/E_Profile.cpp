/*
 * Lets a user pick, rename or delete saved templates in the `profile` table and copies another
 * user's template when it is picked. ChooseProfileTemplate drives it: Setup filters the caller's
 * data set, Execute runs the window, TakeOver makes the copy if one is needed, and the idn of the
 * then current row is the answer. The data source points either at the caller's set or at a second
 * query over all users, and the methods work on whichever it shows, through Shown(). Setup has to
 * come before Execute, since the mode, the user and the template identity come from it.
 */
#include "framework/controls/E_Profile.h"

#include "framework/controls/JAction.h"
#include "framework/controls/JDBGridEH.h"
#include "framework/controls/JDBGridEHColumns.h"
#include "framework/core/JClasses.h"
#include "framework/core/JDBControls.h"
#include "framework/core/JSysUtils.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/data/JSql.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/Provider.h"
#include "platform/data/SQLClientDataSet.h"
#include "platform/gui/Button.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <utility>
#include <vector>

namespace {

// Picks a user's templates by owner, name, stored identity and kind. TakeOver uses it both to
// count and to rename, so the two statements address the same rows.
QString Condition(const QString &UserId, const QString &Name, const QString &StoredId, int Kind) {
  return QStringLiteral("useridn = %1 AND `name` = %2 AND IdStored = %3 AND typ = %4 ")
      .arg(QuoteSQLValue(Variant(UserId)), QuoteSQLValue(Variant(Name)), QuoteSQLValue(Variant(StoredId)))
      .arg(Kind);
}

// The values the copy takes from the chosen row: all but these.
const QStringList NotCopied = {QStringLiteral("idn"), QStringLiteral("useridn"), QStringLiteral("OwnerGUID"),
                               QStringLiteral("utworzona")};

// Applies the copy; the server's refusal passes as an error naming it.
void ApplyCopy(TClientDataSet *Client, const QString &Name) {
  // Hooks the provider's error event for the length of one ApplyUpdates, because that call returns
  // just the number of errors while the reason reaches the event.
  TDataSetProvider *Provider = Client->Provider();
  QString Refusal;
  TResolverErrorEvent Former;
  if (Provider) {
    Former = Provider->OnUpdateError;
    Provider->OnUpdateError = [&](TObject *Sender, TClientDataSet *DataSet, EUpdateError &E, TUpdateKind Kind,
                                  TResolverResponse &Response) {
      // The first refusal is kept; later ones would overwrite the message that gets reported. The
      // former handler still runs, so it can go on setting Response.
      if (Refusal.isEmpty())
        Refusal = E.Message();
      if (Former)
        Former(Sender, DataSet, E, Kind, Response);
    };
  }
  // Puts the former handler back on return and on the throw below. The installed handler refers to
  // the locals Refusal and Former, so it must not outlive this call; being declared after them,
  // Restore is destroyed before them.
  struct TRestore {
    TDataSetProvider *P;
    TResolverErrorEvent &Former;
    ~TRestore() {
      if (P)
        P->OnUpdateError = Former;
    }
  } Restore{Provider, Former};
  // Zero is the number of errors tolerated. A positive count becomes an exception, which makes
  // TakeOver roll its transaction back.
  if (Client->ApplyUpdates(0) > 0)
    throw Exception(QStringLiteral("The copy of the template \"%1\" was not saved: %2").arg(Name, Refusal));
}

} // namespace

TEProfile::TEProfile(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EProfile"));
  setWindowTitle(QStringLiteral("Profile - wzorce..."));
  resize(520, 380);
  auto *Top = new QHBoxLayout;
  ClientLayout()->addLayout(Top);
  TextName = new TDBTextEx(ClientArea());
  TextTyp = new TDBTextEx(ClientArea());
  TextIdStored = new TDBTextEx(ClientArea());
  for (auto [Text, Field] : {std::pair{TextName, "name"}, {TextTyp, "typ"}, {TextIdStored, "IdStored"}}) {
    Text->SetDataSource(&Source);
    Text->SetDataField(QLatin1String(Field));
    Top->addWidget(Text);
  }
  Grid = new TDBGridEH(ClientArea());
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetDataSource(&Source);
  TDBGridColumnsEH *Columns = Grid->Columns();
  for (auto [Field, Title] : {std::pair{"useridn", u"Właściciel"}, {"name", u"Nazwa"}, {"utworzona", u"Utworzono"}}) {
    TColumnEH *C = Columns->Add();
    C->SetFieldName(QLatin1String(Field));
    C->Title()->SetCaption(QString::fromUtf16(Title));
  }
  // The data set is looked up at the time of the click, so the sort goes to the set on show then,
  // the user's own or all users'.
  Grid->OnTitleBtnClick = [this](TObject *, int, TColumnEH *Column) {
    if (Column && Shown())
      SortAgentFor(Shown())->SortByFields(Column->FieldName(), TSortDirection::Ascending, true);
  };
  ClientLayout()->addWidget(Grid, 1);
  ShowAll = new QCheckBox(QStringLiteral("Pokaż wszystkie"), ClientArea());
  ClientLayout()->addWidget(ShowAll);
  connect(ShowAll, &QCheckBox::toggled, this, [this] { ShowAllChanged(); });

  ActionRename = new TActionCore(this);
  ActionRename->setObjectName(QStringLiteral("ActionRename"));
  ActionRename->SetCaption(QStringLiteral("Zmień nazwę"));
  ActionRename->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_R));
  ActionRename->OnExecute = [this](TObject *) { Rename(); };
  ActionDelete = new TActionCore(this);
  ActionDelete->setObjectName(QStringLiteral("ActionDelete"));
  ActionDelete->SetCaption(QStringLiteral("&Usuń wzorzec"));
  ActionDelete->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_D));
  ActionDelete->OnExecute = [this](TObject *) { DeleteTemplate(); };
  // The actions are added twice: to the dialog, so that their shortcuts work across the window,
  // and to the grid, whose context menu is built from the grid's own actions.
  addAction(ActionRename);
  addAction(ActionDelete);
  Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  Grid->addAction(ActionRename);
  Grid->addAction(ActionDelete);
  // Assigned after both actions exist, as UpdateActions dereferences them without a check.
  Source.OnDataChange = [this](TObject *, TField *) { UpdateActions(); };
  UpdateActions();
}

// FAllUsers is destroyed before Source, which may still point at it. With the handler gone, a
// change reported during that time cannot reach UpdateActions.
TEProfile::~TEProfile() { Source.OnDataChange = nullptr; }

// Leaves out the template called DefaultName, so it does not appear in the user's own list.
QString TEProfile::FilterText(const QString &StoredId, int Kind, const QString &UserId) {
  return QStringLiteral("IdStored = %1 AND typ = %2 AND useridn = %3 AND name <> %4 ")
      .arg(QuoteFilterText(StoredId))
      .arg(Kind)
      .arg(QuoteFilterText(UserId), QuoteFilterText(QString::fromUtf16(DefaultName)));
}

// Profiles must not be null and has to outlive the dialog, which keeps the bare pointer. The
// filter stays on when the dialog goes; ChooseProfileTemplate switches it off.
void TEProfile::Setup(TProfileDialogMode Mode, TDataSet *Profiles, const QString &AUserId, int Kind,
                      const QString &StoredId) {
  FMode = Mode;
  FProfiles = Profiles;
  UserId = AUserId;
  FKind = Kind;
  FStoredId = StoredId;
  Source.SetDataSet(Profiles);
  Profiles->SetFiltered(false);
  Profiles->SetFilter(FilterText(StoredId, Kind, AUserId));
  Profiles->SetFiltered(true);
  // Managing needs one button to close with. It is still the OK button, so closing by it gives
  // mrOk, and TakeOver then returns at once because of the mode.
  if (Mode == TProfileDialogMode::Manage) {
    btOK()->setText(QStringLiteral("Zamknij"));
    btCancel()->hide();
  }
  // Any one row of the user will do as the source, hence the limit of 1. TakeOver writes the value
  // into the copy.
  if (ConnectSupport)
    OwnerGUID = ConnectSupport->GetValueAsText(
        QStringLiteral("select OwnerGUID from profile where useridn = %1 limit 1").arg(QuoteSQLValue(Variant(AUserId))),
        QStringLiteral("OwnerGUID"), nullptr);
  UpdateActions();
}

// Switches the source between the caller's set and the query over all users. That query is built
// on the first tick from the identity and kind given to Setup, and is kept for later ticks.
void TEProfile::ShowAllChanged() {
  if (!ShowAll->isChecked()) {
    Source.SetDataSet(FProfiles);
    return;
  }
  if (!FAllUsers) {
    FAllUsers = std::make_unique<TSQLClientDataSet>();
    FAllUsers->SetConnection(ConnectSupport ? ConnectSupport->GetConnection() : nullptr);
    FAllUsers->SetCommandText(AddSQLCondition(
        QStringLiteral("SELECT * FROM profile "),
        QStringLiteral("IdStored = %1 AND typ = %2 ").arg(QuoteSQLValue(Variant(FStoredId))).arg(FKind)));
  }
  // Opening comes before switching the source, so a failed query leaves the former set on show.
  try {
    FAllUsers->Open();
    Source.SetDataSet(FAllUsers.get());
  } catch (const std::exception &E) {
    // Unticking the box would emit toggled and enter this method again; the blocker prevents that.
    const QSignalBlocker Quiet(ShowAll);
    ShowAll->setChecked(false);
    if (GuiSupport)
      GuiSupport->ShowErrorHelp(QString::fromUtf8(E.what()), QString());
  }
}

// Decides whether renaming and deleting are allowed. The name is tested as well as the owner
// because the query over all users does not leave out DefaultName as FilterText does. User
// identifiers match regardless of case.
bool TEProfile::CurrentIsOwn() const {
  TDataSet *D = Shown();
  if (!D || !D->Active() || D->IsEmpty())
    return false;
  return D->FieldByName(QStringLiteral("useridn"))->AsString().compare(UserId, Qt::CaseInsensitive) == 0 &&
         D->FieldByName(QStringLiteral("name"))->AsString().compare(QString::fromUtf16(DefaultName),
                                                                     Qt::CaseInsensitive) != 0;
}

void TEProfile::UpdateActions() {
  const bool Own = CurrentIsOwn();
  ActionRename->SetEnabled(Own);
  ActionDelete->SetEnabled(Own);
}

void TEProfile::Rename() {
  TDataSet *D = Shown();
  if (!CurrentIsOwn() || !GuiSupport)
    return;
  QString Name = QStringLiteral("Wzorzec 1");
  if (!GuiSupport->InputQuery(QStringLiteral("Zmień nazwę wzorca"), QStringLiteral("Podaj nazwę:"), Name))
    return;
  // Locate moves to the row it finds, so the place is remembered and restored when the name is
  // taken. The search ignores case and covers the set on show: "ABC" blocks "abc", and with all
  // users listed another user's template blocks the name too.
  const TBookmark Former = D->GetBookmark();
  if (D->Locate(QStringLiteral("name"), Variant(Name), {loCaseInsensitive})) {
    GuiSupport->ShowMessage(QStringLiteral("Profil o takiej nazwie już istnieje."));
    D->GotoBookmark(Former);
    return;
  }
  D->Edit();
  D->FieldByName(QStringLiteral("name"))->SetAsString(Name);
  D->Post();
}

void TEProfile::DeleteTemplate() {
  if (CurrentIsOwn())
    Shown()->Delete();
}

// Answers true when there is nothing to take over, which includes managing mode and a row that is
// already the user's. Otherwise it renames clashing templates, appends the copy and commits,
// leaving the copy as the current row.
bool TEProfile::TakeOver() {
  TDataSet *D = Shown();
  if (FMode != TProfileDialogMode::Choose || !D || !D->Active() || D->IsEmpty() || !ConnectSupport)
    return true;
  const QString Owner = D->FieldByName(QStringLiteral("useridn"))->AsString();
  if (Owner == UserId)
    return true;
  const QString Name = D->FieldByName(QStringLiteral("name"))->AsString();
  // Values are read before Append, because afterwards the same field objects stand for the new,
  // blank row. Fields that cannot be modified or number themselves are passed over.
  std::vector<std::pair<TField *, Variant>> Values;
  for (int I = 0; I < D->FieldCount(); ++I)
    if (TField *F = D->Fields()[I]; !NotCopied.contains(F->FieldName(), Qt::CaseInsensitive) && F->CanModify() &&
                                    F->DataType() != ftAutoInc)
      Values.emplace_back(F, F->Value());
  bool Appended = false;
  ConnectSupport->StartTransaction();
  try {
    // The rename precedes the append, so the new copy is not caught by it. With one template "Abc"
    // present, Existing is 1 and it becomes "Abc_old_2", which frees "Abc" for the copy.
    const int Existing = ConnectSupport->GetValueAsInteger(
        QStringLiteral("SELECT COUNT(*) as aExist FROM `profile` WHERE ") + Condition(UserId, Name, FStoredId, FKind),
        QStringLiteral("aExist"), nullptr);
    if (Existing > 0)
      ConnectSupport->ExecSQLText(QStringLiteral("Update `profile` SET name = concat(name,'_old_', %1) WHERE ")
                                      .arg(Existing + 1) +
                                  Condition(UserId, Name, FStoredId, FKind));
    D->Append();
    Appended = true;
    // Copied values go in first and the copy's own identity after them. lastused is among the
    // copied ones, so setting it to 1 has to follow this loop.
    for (const auto &[Field, Value] : Values)
      Field->SetValue(Value);
    D->FieldByName(QStringLiteral("idn"))->SetAsString(NewGUIDString());
    D->FieldByName(QStringLiteral("useridn"))->SetAsString(UserId);
    D->FieldByName(QStringLiteral("OwnerGUID"))->SetAsString(OwnerGUID);
    D->FieldByName(QStringLiteral("utworzona"))->SetAsDateTime(Now());
    D->FieldByName(QStringLiteral("lastused"))->SetAsInteger(1);
    D->Post();
    if (auto *Client = dynamic_cast<TClientDataSet *>(D))
      ApplyCopy(Client, Name);
    ConnectSupport->EndTransaction(true);
    return true;
  } catch (const std::exception &E) {
    // The database is rolled back first, then the local row is undone according to how far it got:
    // still being inserted, it is cancelled; already posted to a client data set, its change is
    // reverted.
    ConnectSupport->EndTransaction(false);
    // The copy goes again; the chosen row stays current.
    if (Appended) {
      if (D->State() == dsInsert)
        D->Cancel();
      else if (auto *Client = dynamic_cast<TClientDataSet *>(D))
        Client->RevertRecord();
    }
    if (GuiSupport)
      GuiSupport->ShowErrorHelp(QString::fromUtf8(E.what()), QString());
    return false;
  }
}

bool ChooseProfileTemplate(TProfileDialogMode Mode, QString &TemplateId, TDataSet *Profiles, const QString &UserId,
                           int Kind, const QString &StoredId) {
  if (!Profiles)
    return false;
  TEProfile Dialog;
  Dialog.Setup(Mode, Profiles, UserId, Kind, StoredId);
  // Clears the filter on every way out from here, including the early returns. Declared after
  // Dialog, it runs while the dialog still exists.
  struct TFilterOff {
    TDataSet *D;
    ~TFilterOff() { D->SetFiltered(false); }
  } FilterOff{Profiles};
  // An empty list is only announced; the dialog still opens, since "Pokaż wszystkie" may bring up
  // templates of other users.
  if (Profiles->IsEmpty() && GuiSupport)
    GuiSupport->ShowMessage(QStringLiteral("Brak wzorców dla tego profilu."));
  if (!Dialog.Execute())
    return false;
  if (!Dialog.TakeOver())
    return false;
  // Read after TakeOver, so for another user's template this is the new idn of the copy.
  TemplateId = Dialog.Shown()->FieldByName(QStringLiteral("idn"))->AsString();
  return true;
}
