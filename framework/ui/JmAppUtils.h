#pragma once
// The document editor servant: a non-visual component giving any editor of a
// document file its file actions (new, open, save, save as, properties,
// refresh, undo) with their captions, short-cuts and images, the two file
// dialogs holding the current file name, and a list of recent files shown in
// a menu. What new, open and save do is decided by descendants (virtual
// operations) and by three permission events.
//
// The file dialogs run through the modal runner (ShowFileDialog), so a test
// or the program answers them the same way as every other dialog. Their
// filters are in the platform's form ("Pliki SQB|*.sqb"), their default
// extension a bare suffix ("SQB").
//
// Recent files: most recent first, at most ten, kept in memory only.
//
// Mended against the obvious faults: saving a document that still carries
// its new name ("Nowy", "Nowy.SQL", ...) asks for a name through the save-as
// dialog instead of writing into the working folder; an open that raises
// gives the current file name back, so a later save cannot write the old
// document over the file that failed to load; a file chosen in the recent
// list is opened by the same OpenCurrentFile as one chosen in the open
// dialog; a file saved under another name enters the recent files.

#include "platform/classes/Component.h"
#include "platform/gui/Action.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/PopupMenu.h"
#include "platform/rtl/Interface.h"
#include "platform/rtl/StringList.h"

#include <QFlags>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class TEditorServant;
class TGUIPresentAction;

// What the dialog asks of the chosen file; kept with the dialog and copied
// between dialogs.
enum TOpenOption { ofOverwritePrompt = 0x1, ofHideReadOnly = 0x2, ofPathMustExist = 0x4, ofFileMustExist = 0x8 };
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

// An open or save file dialog: its settings and the file name it shows and
// gives back when accepted.
class TFileDialog : public TCommonDialog {
  Q_OBJECT

public:
  TFileDialog(bool Save, QObject *AOwner);

  bool IsSave() const { return FSave; }
  QString Title;
  QString Filter;
  QString DefaultExt;
  QString FileName;
  TOpenOptions Options;

  // Through the modal runner; True when a file was chosen (then in FileName).
  bool Execute() override;

private:
  bool FSave;
};

class TOpenDialog : public TFileDialog {
  Q_OBJECT

public:
  // ofHideReadOnly, ofPathMustExist and ofFileMustExist.
  explicit TOpenDialog(QObject *AOwner = nullptr);
};

class TSaveDialog : public TFileDialog {
  Q_OBJECT

public:
  // ofOverwritePrompt, ofHideReadOnly and ofPathMustExist.
  explicit TSaveDialog(QObject *AOwner = nullptr);
};

// An action that runs its file dialog; OnAccept runs when a file was chosen.
class TFileDialogAction : public TCommonDialogAction {
  Q_OBJECT

public:
  TFileDialog *Dialog() const { return FDialog; }
  // False when disabled; otherwise the dialog ran (accepted or not).
  bool Execute() override;

protected:
  TFileDialogAction(TFileDialog *Dialog, QObject *AOwner);

private:
  TFileDialog *FDialog;
};

class TFileOpenAction : public TFileDialogAction {
  Q_OBJECT

public:
  explicit TFileOpenAction(QObject *AOwner = nullptr);
  TOpenDialog *Dialog() const { return static_cast<TOpenDialog *>(TFileDialogAction::Dialog()); }
};

class TFileSaveAsAction : public TFileDialogAction {
  Q_OBJECT

public:
  explicit TFileSaveAsAction(QObject *AOwner = nullptr);
  TSaveDialog *Dialog() const { return static_cast<TSaveDialog *>(TFileDialogAction::Dialog()); }
};

// The recent-file list and the menu showing it: one item per file, its hint
// the file name, the current file checked.
class TRecentFiles : public QObject {
  Q_OBJECT

public:
  static constexpr int MaxFiles = 10;
  using TClickEvent = std::function<void(QObject *Sender, const QString &FileName)>;

  explicit TRecentFiles(QObject *AOwner = nullptr);
  ~TRecentFiles() override;

  const QStringList &Files() const { return FFiles; }
  // The first MaxFiles names, without repeats and empty names.
  void SetFiles(const QStringList &Files);
  // To the front (out of its former place); the oldest beyond MaxFiles go.
  void Add(const QString &FileName);

  // The menu whose items the list makes (not owned; forgotten when it goes).
  TMenuItem *RecentMenu() const { return FRecentMenu; }
  void SetRecentMenu(TMenuItem *Menu);
  // The menu's items made again, the one of CurrentFile checked.
  void RebuildMenu(const QString &CurrentFile);

  // Run with the clicked item and its file name.
  TClickEvent OnClick;

private:
  QStringList FFiles;
  QPointer<TMenuItem> FRecentMenu;
};

// An object registered with a servant (or set as its host) that takes part in
// its file actions.
class IEditorServantClient : public virtual IInterface {
public:
  // Before (Before True) or after Action; the answer becomes the servant's.
  virtual bool EditorFileAction(TEditorServant *Servant, bool Before, TAction *Action) = 0;
  // A change of the document's content of a kind ("SQL", ...).
  virtual void EditorNotify(TEditorServant *Servant, const QString &Text) = 0;
};

class TEditorServant : public TComponent {
  Q_OBJECT

public:
  using TAllowEvent = std::function<void(TEditorServant *Sender, bool &Allow)>;
  using TRecentListEvent = std::function<void(TEditorServant *Sender, TRecentFiles *Recent)>;

  // The name a new document carries until it is saved under one of its own.
  static const QString NewFileName; // "Nowy"

  Q_INVOKABLE explicit TEditorServant(TComponent *AOwner = nullptr);
  ~TEditorServant() override;

  TAction *NewAction() const { return FNewAction; }
  TFileOpenAction *OpenAction() const { return FOpenAction; }
  TAction *SaveAction() const { return FSaveAction; }
  TFileSaveAsAction *SaveAsAction() const { return FSaveAsAction; }
  TAction *PropertiesAction() const { return FPropertiesAction; }
  TAction *RefreshAction() const { return FRefreshAction; }
  TGUIPresentAction *UndoAction() const { return FUndoAction; }
  // The seven actions in creation order.
  std::vector<TAction *> Actions() const;
  TRecentFiles *RecentFiles() const { return FRecentFiles; }

  // Answers before anything else of the file actions (nil: none).
  QObject *Host() const { return FHost; }
  void SetHost(QObject *Value) { FHost = Value; }
  // Objects asked through IEditorServantClient (not owned; forgotten when they go).
  void RegisterClient(QObject *Client);
  void UnregisterClient(QObject *Client);
  // Extra places the recent files are copied to: a menu (its items made
  // again; dropped when the menu item is destroyed) or a string list (not
  // owned; the caller removes it before freeing it).
  void AddRecentTarget(TMenuItem *Menu);
  void AddRecentTarget(TStrings *List);
  void RemoveRecentTarget(const void *Target);
  int RecentTargetCount() const { return int(FRecentTargets.size()); }

  // The current file name; setting it writes it into both dialogs, which show it. A
  // dialog's answer becomes current only when the open or save under it runs.
  QString GetFileName() const;
  void SetFileName(const QString &Value);
  // A name never given by the user: empty, or "Nowy" with or without an
  // extension and without a folder.
  static bool IsNewDocumentName(const QString &FileName);

  // No caller yet; descendants answer for their document. True here.
  virtual bool IsDocumentReady();
  // True here: the save action stays enabled.
  virtual bool IsModified();
  virtual void SetModified(bool Value);
  virtual bool NewDocument();
  virtual bool OpenCurrentFile();
  // DoSave; a document still carrying its new name goes through the save-as
  // dialog instead (False when it is cancelled).
  virtual bool SaveCurrentFile();
  // The save-as dialog's file name becomes current, then DoSave; a file saved enters
  // the recent files.
  virtual bool SaveFileAs();
  virtual bool ShowProperties();
  virtual bool RefreshDocument();
  // No caller yet; descendants answer for their document. False here.
  virtual bool IsDocumentBusy();
  virtual void RecentFileClick(QObject *Sender, const QString &FileName);
  // The permission steps: Allow starts True and the event may refuse. DoNew
  // first makes the current file name "Nowy".
  virtual bool DoNew();
  virtual bool DoOpen();
  virtual bool DoSave();
  // True, or the host's answer; then every client is told and its answer
  // becomes the result.
  virtual bool NotifyFileAction(bool Before, TAction *Action);
  virtual void NotifyClients(const QString &Text);

  // False when no such file exists (nothing changes); otherwise the name
  // becomes current and DoOpen decides; an accepted open enters the recent
  // files. An open that raises gives the former name back.
  bool OpenFile(const QString &FileName);
  // OpenDocument unless the name is the current one.
  bool OpenRecent(const QString &FileName);
  // Every open by name (the open dialog's answer, the recent files, a name given at the
  // start): False when no such file exists (nothing changes); otherwise the name
  // becomes current and OpenCurrentFile runs, so a descendant's whole open runs
  // whichever way the file was chosen. An open that raises gives the former name back.
  bool OpenDocument(const QString &FileName);
  // The save-as road with FileName chosen: it becomes current and SaveFileAs runs; a
  // save that raises gives the former name back, so the title, the recent files and
  // the next save keep naming the file the document is in.
  bool SaveDocumentAs(const QString &FileName);
  // Runs the open action (its dialog).
  bool ExecuteOpenDialog();
  // Enters the recent files; with a recent menu, the targets are updated and
  // OnRecentListChanged runs.
  void AddRecentFile(const QString &FileName);
  // With a recent menu only: the menu made again, each extra menu target
  // given a copy of its items, each string-list target the file names.
  void UpdateRecentTargets();

  // The action's caption, hint, image, states, short-cut, handlers and tag;
  // between two open or two save-as actions also the dialog's filter,
  // default extension and options.
  static void CopyDialogSettings(const TAction *Source, TAction *Dest);
  // From another servant: its file name and recent files, and its file name
  // entered into the recent files (a new document's name is not).
  void Assign(TPersistent *Source) override;

  TAllowEvent OnNew;
  TAllowEvent OnOpen;
  TAllowEvent OnSave;
  TRecentListEvent OnRecentListChanged;

private:
  using TRecentTarget = std::variant<QPointer<TMenuItem>, TStrings *>;

  // Run with FileName current; the former name back when it raises.
  template <class F> bool UnderName(const QString &FileName, F &&Run);
  // Client answers in registration order; gone clients are skipped.
  template <class F> void ForEachClient(F &&Call);

  TAction *FNewAction;
  TFileOpenAction *FOpenAction;
  TAction *FSaveAction;
  TFileSaveAsAction *FSaveAsAction;
  TAction *FPropertiesAction;
  TAction *FRefreshAction;
  TGUIPresentAction *FUndoAction;
  QString FFileName;
  TRecentFiles *FRecentFiles = nullptr;
  std::vector<QPointer<QObject>> FClients;
  std::vector<TRecentTarget> FRecentTargets;
  QPointer<QObject> FHost;
};
