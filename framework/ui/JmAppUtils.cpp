/*
 * Gives a document editor its file actions, dialogs and recent-file list. An accepted dialog or a
 * recent-file click ends in OpenDocument or SaveDocumentAs, which make the chosen name current,
 * run the virtual open or save and put the former name back if that raises. DoNew, DoOpen and
 * DoSave ask the events for permission, and a successful open or save-as enters the recent files.
 * The recent menu is rebuilt first and then copied to the extra targets. SetFileName keeps both
 * dialogs in step with the current name, so the two dialog actions must exist before it is called.
 */
#include "framework/ui/JmAppUtils.h"

#include "framework/controls/JAction.h"
#include "framework/controls/JGUITools.h"
#include "framework/core/JClasses.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/PopupMenu.h"
#include "platform/rtl/Scope.h"

#include <QFileInfo>
#include <QKeySequence>
#include <algorithm>

// --- Dialogs and their actions ------------------------------------------------------------

TFileDialog::TFileDialog(bool Save, QObject *AOwner) : TCommonDialog(AOwner), FSave(Save) {}

bool TFileDialog::Execute() {
  TFileDialogRequest Request;
  Request.Save = FSave;
  Request.Title = Title;
  Request.Filter = Filter;
  Request.DefaultExt = DefaultExt;
  Request.FileName = FileName;
  // The request works on copies, so a cancelled dialog leaves FileName as it was.
  if (!ShowFileDialog(Request))
    return false;
  FileName = Request.FileName;
  return true;
}

TOpenDialog::TOpenDialog(QObject *AOwner) : TFileDialog(false, AOwner) {
  Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist;
}

TSaveDialog::TSaveDialog(QObject *AOwner) : TFileDialog(true, AOwner) {
  Options = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist;
}

TFileDialogAction::TFileDialogAction(TFileDialog *Dialog, QObject *AOwner) : TCommonDialogAction(AOwner), FDialog(Dialog) {
  // The dialog becomes a child of the action and is destroyed with it.
  FDialog->setParent(this);
}

bool TFileDialogAction::Execute() {
  if (!Enabled())
    return false;
  // True tells only that the dialog ran; whether a file was chosen shows solely in OnAccept being
  // called.
  if (FDialog->Execute() && OnAccept)
    OnAccept(this);
  return true;
}

TFileOpenAction::TFileOpenAction(QObject *AOwner) : TFileDialogAction(new TOpenDialog(), AOwner) {}

TFileSaveAsAction::TFileSaveAsAction(QObject *AOwner) : TFileDialogAction(new TSaveDialog(), AOwner) {}

// --- Recent files -------------------------------------------------------------------------

TRecentFiles::TRecentFiles(QObject *AOwner) : QObject(AOwner) {}

TRecentFiles::~TRecentFiles() = default;

void TRecentFiles::SetFiles(const QStringList &Files) {
  // Files must not be this object's own Files(): the clear would empty it before the loop reads
  // it.
  FFiles.clear();
  for (const QString &Name : Files)
    if (!Name.isEmpty() && !FFiles.contains(Name) && FFiles.size() < MaxFiles)
      FFiles << Name;
}

void TRecentFiles::Add(const QString &FileName) {
  if (FileName.isEmpty())
    return;
  // Removing before prepending moves a known name instead of repeating it: adding "b" to a, b, c
  // gives b, a, c.
  FFiles.removeAll(FileName);
  FFiles.prepend(FileName);
  while (FFiles.size() > MaxFiles)
    FFiles.removeLast();
}

void TRecentFiles::SetRecentMenu(TMenuItem *Menu) { FRecentMenu = Menu; }

void TRecentFiles::RebuildMenu(const QString &CurrentFile) {
  if (!FRecentMenu)
    return;
  FRecentMenu->Clear();
  for (int I = 0; I < FFiles.size(); ++I) {
    const QString &Name = FFiles[I];
    // "&" doubled: a file name is shown as it is, never as a mnemonic.
    TJMenuItem *Item = AddMenuItem(FRecentMenu, QString(Name).replace(u'&', QStringLiteral("&&")), I);
    // The hint carries the unchanged name, because the caption may have doubled "&": "a&b.sql" is
    // captioned "a&&b.sql". The click handler reads the name from here.
    Item->SetHint(Name);
    Item->SetChecked(Name == CurrentFile);
    // Copies of the item in other menus may outlive the list.
    Item->OnClick = [Self = QPointer<TRecentFiles>(this)](TObject *Sender) {
      auto *Clicked = qobject_cast<TMenuItem *>(Sender);
      if (Self && Clicked && Self->OnClick)
        Self->OnClick(Clicked, Clicked->Hint());
    };
  }
}

// --- TEditorServant ------------------------------------------------------------------------

const QString TEditorServant::NewFileName = QStringLiteral("Nowy");

namespace {

// Owner becomes the action's parent and so frees it. Without an AppModule the action simply gets
// no image.
template <class A> A *MakeAction(TEditorServant *Owner, const QString &Caption, const QString &Hint,
                                const QKeySequence &ShortCut, const char *ImageKey) {
  auto *Action = new A(Owner);
  Action->SetCaption(Caption);
  Action->SetHint(Hint);
  Action->SetShortCut(ShortCut);
  if (AppModule)
    Action->SetImageIndex(AppModule->GetImageIndex(0, QString::fromLatin1(ImageKey)));
  return Action;
}

// Handlers can be copied to another action with a dialog of its own, so the sender's dialog is
// asked first; a sender that is no file dialog action falls back to Own.
QString AcceptedFileName(TObject *Sender, const TFileDialogAction *Own) {
  const auto *Accepted = qobject_cast<const TFileDialogAction *>(Sender);
  return (Accepted ? Accepted : Own)->Dialog()->FileName;
}

} // namespace

TEditorServant::TEditorServant(TComponent *AOwner) : TComponent(AOwner) {
  FNewAction = MakeAction<TAction>(this, QStringLiteral("Nowy"), QStringLiteral("Tworzenie pliku ..."), {}, "NEW");
  // The handlers call virtual methods when they run, not now, so a descendant's overrides take
  // effect even though they are attached in this constructor.
  FNewAction->OnExecute = [this](TObject *) { NewDocument(); };
  FOpenAction =
      MakeAction<TFileOpenAction>(this, QStringLiteral("Otwórz"), QStringLiteral("Otwórz plik ..."), {}, "OPEN");
  // The dialog that was accepted: the action's own, or the one of an action
  // the handler was copied to.
  FOpenAction->OnAccept = [this](TObject *Sender) { OpenDocument(AcceptedFileName(Sender, FOpenAction)); };
  FSaveAction = MakeAction<TAction>(this, QStringLiteral("Zapisz"), QStringLiteral("Zapisywanie pliku ..."),
                                   QKeySequence(Qt::CTRL | Qt::Key_S), "SAVE");
  FSaveAction->OnExecute = [this](TObject *) { SaveCurrentFile(); };
  // Enabling follows IsModified at each update, so a descendant that tracks changes needs only to
  // override that method.
  FSaveAction->OnUpdate = [this](TObject *) { FSaveAction->SetEnabled(IsModified()); };
  FSaveAsAction = MakeAction<TFileSaveAsAction>(this, QStringLiteral("Zapisz jako ..."),
                                               QStringLiteral("Zapisywanie pliku pod inną nazwą..."), {}, "SAVE_AS");
  FSaveAsAction->OnAccept = [this](TObject *Sender) { SaveDocumentAs(AcceptedFileName(Sender, FSaveAsAction)); };
  FPropertiesAction =
      MakeAction<TAction>(this, QStringLiteral("Właściwości"), QStringLiteral("Właściwości"), {}, "PROPS");
  FPropertiesAction->OnExecute = [this](TObject *) { ShowProperties(); };
  FRefreshAction = MakeAction<TAction>(this, QStringLiteral("Odśwież"), QStringLiteral("Odśwież zawartość ..."),
                                      QKeySequence(Qt::Key_F5), "REFRESH_EXPL");
  FRefreshAction->OnExecute = [this](TObject *) { RefreshDocument(); };
  FUndoAction = MakeAction<TGUIPresentAction>(this, QStringLiteral("Cofnij"), QStringLiteral("Cofnij zmianę ..."),
                                             QKeySequence(Qt::CTRL | Qt::Key_Backspace), "UNDO");
  FUndoAction->SetGUIPresentType(vptUndo);
  if (AppModule)
    AppModule->ApplyCoreToAction(FUndoAction);
  // Possible only from here on, as SetFileName writes into the dialogs of FOpenAction and
  // FSaveAsAction.
  SetFileName(QString());
  FRecentFiles = new TRecentFiles(this);
  FRecentFiles->OnClick = [this](QObject *Sender, const QString &FileName) { RecentFileClick(Sender, FileName); };
  SetFileName(NewFileName);
}

TEditorServant::~TEditorServant() {
  FRecentFiles->SetRecentMenu(nullptr);
  FRecentTargets.clear();
  FClients.clear();
}

std::vector<TAction *> TEditorServant::Actions() const {
  return {FNewAction, FOpenAction, FSaveAction, FSaveAsAction, FPropertiesAction, FRefreshAction, FUndoAction};
}

void TEditorServant::RegisterClient(QObject *Client) {
  // Null and already registered clients are ignored, so a client is told once per round.
  if (Client && std::find(FClients.begin(), FClients.end(), Client) == FClients.end())
    FClients.emplace_back(Client);
}

void TEditorServant::UnregisterClient(QObject *Client) {
  // Destroyed clients compare equal to null, so a call with null clears out their entries.
  std::erase_if(FClients, [Client](const QPointer<QObject> &C) { return C == Client; });
}

void TEditorServant::AddRecentTarget(TMenuItem *Menu) {
  if (!Menu)
    return;
  FRecentTargets.emplace_back(QPointer<TMenuItem>(Menu));
  // A destroyed menu leaves the targets at once.
  connect(Menu, &QObject::destroyed, this, [this](QObject *Gone) { RemoveRecentTarget(Gone); });
}

void TEditorServant::AddRecentTarget(TStrings *List) {
  if (List)
    FRecentTargets.emplace_back(List);
}

// Removes every entry of Target and, along the way, those of menus already gone. A menu is
// compared by its QObject address, which is what the destroyed signal delivers; a list by its
// TStrings address.
void TEditorServant::RemoveRecentTarget(const void *Target) {
  std::erase_if(FRecentTargets, [Target](const TRecentTarget &T) {
    if (const auto *Menu = std::get_if<QPointer<TMenuItem>>(&T))
      return Menu->isNull() || static_cast<const void *>(static_cast<QObject *>(Menu->data())) == Target;
    return static_cast<const void *>(std::get<TStrings *>(T)) == Target;
  });
}

QString TEditorServant::GetFileName() const { return FFileName; }

void TEditorServant::SetFileName(const QString &Value) {
  FFileName = Value;
  FOpenAction->Dialog()->FileName = Value;
  FSaveAsAction->Dialog()->FileName = Value;
}

// Only an exception restores the former name. A Run that returns false counts as finished: Release
// cancels the restoring and FileName stays current. Former is a copy, so changes made by Run do
// not affect it.
template <class F> bool TEditorServant::UnderName(const QString &FileName, F &&Run) {
  const QString Former = GetFileName();
  SetFileName(FileName);
  TScopeExit Restore([&] { SetFileName(Former); });
  const bool Result = Run();
  Restore.Release();
  return Result;
}

bool TEditorServant::IsNewDocumentName(const QString &FileName) {
  if (FileName.isEmpty())
    return true;
  if (FileName.contains(u'/'))
    return false;
  // "Nowy.SQL" and "nowy" count as new; "Nowy.a.sql" does not, its base name being "Nowy.a", and
  // neither does "/tmp/Nowy.sql", which has a folder.
  return QFileInfo(FileName).completeBaseName().compare(NewFileName, Qt::CaseInsensitive) == 0;
}

bool TEditorServant::IsDocumentReady() { return true; }

bool TEditorServant::IsModified() { return true; }

void TEditorServant::SetModified(bool) {}

bool TEditorServant::NewDocument() { return DoNew(); }

bool TEditorServant::OpenCurrentFile() { return OpenFile(GetFileName()); }

bool TEditorServant::SaveCurrentFile() {
  if (IsNewDocumentName(GetFileName())) {
    // The dialog may still hold a name from an earlier answer, so the current one is put back
    // before it is shown.
    FSaveAsAction->Dialog()->FileName = GetFileName();
    // The dialog is run directly and not through its action, so OnAccept does not fire and the
    // document is saved once, by the call below.
    if (!FSaveAsAction->Dialog()->Execute())
      return false;
    return SaveDocumentAs(FSaveAsAction->Dialog()->FileName);
  }
  return DoSave();
}

bool TEditorServant::SaveFileAs() {
  // The dialog is the source of the name: SaveDocumentAs has put its FileName there through
  // SetFileName. A direct call saves under whatever the dialog holds.
  SetFileName(FSaveAsAction->Dialog()->FileName);
  const bool Result = DoSave();
  // The file saved is the one the title, the recent files and the next save name.
  if (Result)
    AddRecentFile(GetFileName());
  return Result;
}

bool TEditorServant::SaveDocumentAs(const QString &FileName) {
  return UnderName(FileName, [this] { return SaveFileAs(); });
}

bool TEditorServant::ShowProperties() { return false; }

bool TEditorServant::RefreshDocument() { return false; }

bool TEditorServant::IsDocumentBusy() { return false; }

void TEditorServant::RecentFileClick(QObject *, const QString &FileName) { OpenRecent(FileName); }

bool TEditorServant::DoNew() {
  bool Allow = true;
  // The name changes before the event is asked, so OnNew already sees "Nowy".
  SetFileName(NewFileName);
  if (OnNew)
    OnNew(this, Allow);
  return Allow;
}

bool TEditorServant::DoOpen() {
  bool Allow = true;
  if (OnOpen)
    OnOpen(this, Allow);
  return Allow;
}

bool TEditorServant::DoSave() {
  // Without a handler the answer stays true, so a servant with no OnSave reports success.
  bool Allow = true;
  if (OnSave)
    OnSave(this, Allow);
  return Allow;
}

template <class F> void TEditorServant::ForEachClient(F &&Call) {
  // A copy: a client may register or leave while it is told.
  const std::vector<QPointer<QObject>> Clients = FClients;
  // Clients destroyed during the round turn null in the copy and are skipped; one that merely
  // unregisters is still told in this round. The cast goes across from QObject to the interface,
  // so objects lacking it are passed over.
  for (const QPointer<QObject> &C : Clients)
    if (auto *Client = dynamic_cast<IEditorServantClient *>(C.data()))
      Call(Client);
}

bool TEditorServant::NotifyFileAction(bool Before, TAction *Action) {
  bool Result = true;
  if (auto *Host = dynamic_cast<IEditorServantClient *>(FHost.data()))
    Result = Host->EditorFileAction(this, Before, Action);
  // Each answer replaces the one before, so the last client decides: a host's false followed by a
  // client's true gives true. An early refusal does not stop the others from being asked.
  ForEachClient([&](IEditorServantClient *Client) { Result = Client->EditorFileAction(this, Before, Action); });
  return Result;
}

void TEditorServant::NotifyClients(const QString &Text) {
  ForEachClient([&](IEditorServantClient *Client) { Client->EditorNotify(this, Text); });
}

bool TEditorServant::OpenFile(const QString &FileName) {
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
    return false;
  const bool Result = UnderName(FileName, [this] { return DoOpen(); });
  // The name is read again because DoOpen may have changed it while running.
  if (Result)
    AddRecentFile(GetFileName());
  return Result;
}

bool TEditorServant::OpenRecent(const QString &FileName) {
  if (FileName == GetFileName())
    return false;
  return OpenDocument(FileName);
}

bool TEditorServant::OpenDocument(const QString &FileName) {
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) {
    // The dialogs show the current name again, not the one that was not there.
    SetFileName(GetFileName());
    return false;
  }
  // OpenCurrentFile normally enters OpenFile, which nests a second UnderName. With "a.sql" current
  // and "b.sql" failing by exception, the inner one restores "b.sql", its own starting name, and
  // this outer one brings back "a.sql".
  return UnderName(FileName, [this] { return OpenCurrentFile(); });
}

bool TEditorServant::ExecuteOpenDialog() { return FOpenAction->Execute(); }

void TEditorServant::AddRecentFile(const QString &FileName) {
  FRecentFiles->Add(FileName);
  if (!FRecentFiles->RecentMenu())
    return;
  UpdateRecentTargets();
  if (OnRecentListChanged)
    OnRecentListChanged(this, FRecentFiles);
}

void TEditorServant::UpdateRecentTargets() {
  TMenuItem *Menu = FRecentFiles->RecentMenu();
  if (!Menu)
    return;
  FRecentFiles->RebuildMenu(GetFileName());
  // A copy: clearing a target may destroy another one.
  const std::vector<TRecentTarget> Targets = FRecentTargets;
  for (const TRecentTarget &T : Targets) {
    if (const auto *Target = std::get_if<QPointer<TMenuItem>>(&T)) {
      // The recent menu may itself be among the targets; clearing it would destroy the items about
      // to be copied. Menus destroyed meanwhile are null here.
      if (TMenuItem *M = Target->data(); M && M != Menu) {
        M->Clear();
        CopyMenuItems(M, Menu);
      }
    } else {
      TStrings *List = std::get<TStrings *>(T);
      List->Clear();
      List->AddStrings(FRecentFiles->Files());
    }
  }
}

void TEditorServant::CopyDialogSettings(const TAction *Source, TAction *Dest) {
  CopyActionProps(Source, Dest);
  const auto *From = qobject_cast<const TFileDialogAction *>(Source);
  auto *To = qobject_cast<TFileDialogAction *>(Dest);
  if (!From || !To)
    return;
  const bool BothOpen = qobject_cast<const TFileOpenAction *>(From) && qobject_cast<TFileOpenAction *>(To);
  const bool BothSaveAs = qobject_cast<const TFileSaveAsAction *>(From) && qobject_cast<TFileSaveAsAction *>(To);
  // An open and a save-as action differ in their options, such as ofFileMustExist against
  // ofOverwritePrompt, so a mixed pair shares only the action properties copied above.
  if (!BothOpen && !BothSaveAs)
    return;
  To->Dialog()->Filter = From->Dialog()->Filter;
  To->Dialog()->DefaultExt = From->Dialog()->DefaultExt;
  To->Dialog()->Options = From->Dialog()->Options;
}

void TEditorServant::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TEditorServant *>(Source);
  if (!From) {
    TComponent::Assign(Source);
    return;
  }
  if (From == this)
    return;
  SetFileName(From->GetFileName());
  // The list is taken over before the current file is added, so that file ends up in front: a, b,
  // c with "b" current becomes b, a, c.
  FRecentFiles->SetFiles(From->FRecentFiles->Files());
  if (!IsNewDocumentName(GetFileName()))
    AddRecentFile(GetFileName());
}
