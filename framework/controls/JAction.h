#pragma once
// The framework's standard actions. Forms put them in their action lists instead of
// wiring commands one by one; an action carries a command code (TDBGUIType for data
// views, TGUIPresentType for presentation views) and the action dispatch offers it to
// the focused control, its parents and the form's other visible controls. A list grid
// (IGridList), a viewer (IDBGUIViewer), a presentation view (IGUIPresent) or a plain
// edit takes it, and the same target sets the action's Enabled and Checked state in
// the update pass.
//
// Edit controls are QLineEdit and QTextEdit; the code editor is a QPlainTextEdit (it
// copies, cuts and pastes; select-all does nothing on it).

#include "framework/controls/JGridListIntf.h"
#include "framework/data/JBrowseIntf.h"
#include "platform/gui/Action.h"
#include "platform/gui/FindDialog.h"

#include <QPointer>
#include <functional>

class QWidget;
class TDataSet;

// The base of the framework's actions: an image key with a class default, and the
// application core the action stands for (the application module takes caption, hint
// and states from it; NumSection >= 0 picks one section of the core's caption).
class TActionQuistra : public TAction {
  Q_OBJECT
  Q_PROPERTY(QString Img_Id READ GetImg_Id WRITE SetImg_Id)
  Q_PROPERTY(QString CoreId READ CoreId WRITE SetCoreId)
  Q_PROPERTY(int NumSection READ NumSection WRITE SetNumSection)
  Q_PROPERTY(int ImageIndexLarge READ ImageIndexLarge WRITE SetImageIndexLarge)
  Q_CLASSINFO("stored:Img_Id", "IsImg_IdStored")
  Q_CLASSINFO("default:NumSection", "-1")

public:
  explicit TActionQuistra(QObject *AOwner = nullptr);

  // The stored key, else the class's default.
  QString GetImg_Id() const;
  void SetImg_Id(const QString &Value) { FImg_Id = Value; }
  QString CoreId() const { return FCoreId; }
  void SetCoreId(const QString &Value) { FCoreId = Value; }
  int NumSection() const { return FNumSection; }
  void SetNumSection(int Value) { FNumSection = Value; }
  int ImageIndexLarge() const { return FImageIndexLarge; }
  void SetImageIndexLarge(int Value) { FImageIndexLarge = Value; }

  virtual QString GetDefaultImageKey() const { return {}; }
  // Only a key of its own that differs from the default is written to a form.
  Q_INVOKABLE bool IsImg_IdStored() const;

private:
  QString FImg_Id;
  QString FCoreId;
  int FNumSection = -1;
  int FImageIndexLarge = 0;
};

// The plain action of framework forms.
class TActionCore : public TActionQuistra {
  Q_OBJECT

public:
  using TActionQuistra::TActionQuistra;
};

// Shows or hides a control (and a splitter beside it); Checked follows the control's
// visibility.
class TActionVisible : public TAction {
  Q_OBJECT
  Q_PROPERTY(QWidget *Control READ Control WRITE SetControl)
  Q_PROPERTY(QWidget *Spliter READ Spliter WRITE SetSpliter)

public:
  explicit TActionVisible(QObject *AOwner = nullptr);

  QWidget *Control() const { return FControl; }
  void SetControl(QWidget *Value) { FControl = Value; }
  QWidget *Spliter() const { return FSpliter; }
  // Updates the action at once.
  void SetSpliter(QWidget *Value);

  // Control, else the one OnGetControl gives, else none.
  QWidget *GetTargetControl();

  // Flips the splitter and the control, then executes as any action (OnExecute once).
  bool Execute() override;
  bool Update() override;

  // Asked for the control while Control is empty.
  std::function<void(QObject *Sender, QWidget *&Control)> OnGetControl;

private:
  QPointer<QWidget> FControl;
  QPointer<QWidget> FSpliter;
};

// A command on data views: a list grid runs it by its code, a viewer or a focused edit
// takes the clipboard commands (codes 0 to 3).
class TDBGUIViewerAction : public TActionQuistra {
  Q_OBJECT

public:
  explicit TDBGUIViewerAction(QObject *AOwner = nullptr);

  TDBGUIType DBGUIType() const { return FDBGUIType; }
  void SetDBGUIType(TDBGUIType Value) { FDBGUIType = Value; }

  QString GetDefaultImageKey() const override;
  bool HandlesTarget(QObject *Target) override;
  void ExecuteTarget(QObject *Target) override;
  void UpdateTarget(QObject *Target) override;

protected:
  // Type, caption and short-cut of a descendant; the caption becomes the hint too.
  void Define(TDBGUIType Type, const QString &Caption, const QKeySequence &ShortCut = {});

private:
  TDBGUIType FDBGUIType = gtEditSelectAll;
};

// The descendants that fix their code, caption and short-cut.
class TXEditSelectAll : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXEditSelectAll(QObject *AOwner = nullptr);
};

class TXEditCopy : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXEditCopy(QObject *AOwner = nullptr);
};

class TXEditCut : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXEditCut(QObject *AOwner = nullptr);
};

class TXEditPaste : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXEditPaste(QObject *AOwner = nullptr);
};

class TXEditRefreshF5 : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXEditRefreshF5(QObject *AOwner = nullptr);
};

// Keeps its parent's F5.
class TXEditRefreshAll : public TXEditRefreshF5 {
  Q_OBJECT

public:
  explicit TXEditRefreshAll(QObject *AOwner = nullptr);
};

class TXEditExport : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXEditExport(QObject *AOwner = nullptr);
};

class TXEditAZ : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXEditAZ(QObject *AOwner = nullptr);
};

class TXEditZA : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXEditZA(QObject *AOwner = nullptr);
};

class TXCheck : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXCheck(QObject *AOwner = nullptr);
};

class TXUnCheck : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXUnCheck(QObject *AOwner = nullptr);
};

class TXCheckAll : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXCheckAll(QObject *AOwner = nullptr);
};

class TXUnCheckAll : public TDBGUIViewerAction {
  Q_OBJECT

public:
  explicit TXUnCheckAll(QObject *AOwner = nullptr);
};

// The data-view action whose code a form sets; the record window's by default.
class TXGUIEditorAction : public TDBGUIViewerAction {
  Q_OBJECT
  Q_PROPERTY(JDBGUITypes::TDBGUIType DBGUIType READ DBGUIType WRITE SetDBGUIType)

public:
  explicit TXGUIEditorAction(QObject *AOwner = nullptr);
};

// A command on presentation views, decided wholly by the view (IGUIPresent).
class TCustomGUIPresentAction : public TActionQuistra {
  Q_OBJECT

public:
  using TActionQuistra::TActionQuistra;

  TGUIPresentType GUIPresentType() const { return FGUIPresentType; }
  void SetGUIPresentType(TGUIPresentType Value) { FGUIPresentType = Value; }

  QString GetDefaultImageKey() const override;
  bool HandlesTarget(QObject *Target) override;

private:
  TGUIPresentType FGUIPresentType = vptPanelLeft;
};

class TGUIPresentAction : public TCustomGUIPresentAction {
  Q_OBJECT
  Q_PROPERTY(JGUIPresentTypes::TGUIPresentType GUIPresentType READ GUIPresentType WRITE SetGUIPresentType)

public:
  using TCustomGUIPresentAction::TCustomGUIPresentAction;

  void ExecuteTarget(QObject *Target) override;
  void UpdateTarget(QObject *Target) override;
};

// An action that owns a dialog and runs it with BeforeExecute, OnAccept and OnCancel.
// It stays enabled without a handler.
class TJCommonDialogAction : public TActionQuistra {
  Q_OBJECT

public:
  // No dialog.
  explicit TJCommonDialogAction(QObject *AOwner = nullptr);

  TCommonDialog *Dialog() const { return FDialog; }
  // The result of the last run (false without a dialog).
  bool ExecuteResult() const { return FExecuteResult; }
  void RunDialog();

  bool HandlesTarget(QObject *Target) override;
  void ExecuteTarget(QObject *Target) override;

  TNotifyEvent BeforeExecute;
  TNotifyEvent OnAccept;
  TNotifyEvent OnCancel;

protected:
  using TDialogFactory = std::function<TCommonDialog *(QObject *Owner)>;
  // The dialog NewDialog makes, owned by the action.
  TJCommonDialogAction(QObject *AOwner, const TDialogFactory &NewDialog);

private:
  TCommonDialog *FDialog = nullptr;
  bool FExecuteResult = false;
};

// Finds text in the focused edit: the dialog's "find next" runs Search on the control
// the action was executed on.
class TJSearchAction : public TJCommonDialogAction {
  Q_OBJECT

public:
  // From the start of the text instead of from the selection.
  bool FindFirst() const { return FFindFirst; }
  void SetFindFirst(bool Value) { FFindFirst = Value; }
  // The remembered control.
  QWidget *SearchControl() const { return FControl; }
  // The dialog when it is a find dialog.
  TFindDialog *FindDialog() const;

  bool HandlesTarget(QObject *Target) override;
  void ExecuteTarget(QObject *Target) override;
  void UpdateTarget(QObject *Target) override;
  // Searches the remembered control for the dialog's text.
  virtual void Search();

protected:
  TJSearchAction(QObject *AOwner, const TDialogFactory &NewDialog);
  // The message of a search that found nothing.
  void ReportNotFound();

  QPointer<QWidget> FControl;

private:
  bool FFindFirst = false;
};

class TJSearchFind : public TJSearchAction {
  Q_OBJECT

public:
  explicit TJSearchFind(QObject *AOwner = nullptr);
};

// Find ("Ctrl+F"): in a focused edit, or in the data set of a list grid, whose find
// parameters it takes and hands back so that find-next continues there.
class TXEditFind : public TJSearchFind {
  Q_OBJECT

public:
  explicit TXEditFind(QObject *AOwner = nullptr);

  QString GetDefaultImageKey() const override;
  bool HandlesTarget(QObject *Target) override;
  void ExecuteTarget(QObject *Target) override;
  void UpdateTarget(QObject *Target) override;
  void Search() override;

  // Fills the find parameters from the dialog and finds; true when a record was found.
  bool FindRecord(TDataSet *DataSet);
  const TDataSetFindRec &FindRec() const { return FFindRec; }
  TDataSet *SearchDataSet() const { return FDataSet; }

  // After a record was found.
  TNotifyEvent OnRecordFound;

protected:
  // Remembers what the search goes through: the edit, or the list grid's data set.
  void RememberTarget(QObject *Target);

private:
  void FillFindRec();
  void FindInDataSet(TDataSet *DataSet);

  QPointer<TDataSet> FDataSet;
  QPointer<QObject> FListTarget;
  TDataSetFindRec FFindRec;
};

// Find next ("F3"): the same targets, searching at once without the dialog.
class TXEditFindNext : public TXEditFind {
  Q_OBJECT

public:
  explicit TXEditFindNext(QObject *AOwner = nullptr);

  QString GetDefaultImageKey() const override;
  void ExecuteTarget(QObject *Target) override;
};

// Selects the next occurrence of Text in an edit control (from its start with
// FindFirst, else from its selection) by the dialog's direction, case and whole-word
// options; false when there is none, for empty texts and for other controls.
bool SearchEdit(QWidget *Control, const QString &Text, TFindOptions Options, bool FindFirst);
