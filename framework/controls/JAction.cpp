/*
 * Implements the actions behind menus and shortcuts: clipboard, refresh, sort and check commands
 * for data views, switches that show or hide a control, presentation commands and text search.
 * Target-based actions share one pattern: HandlesTarget accepts an object, UpdateTarget sets the
 * enabled state and ExecuteTarget does the work. Grids, viewers and presentation views are
 * recognised by casting the target to an interface, while plain Qt editors are handled directly.
 * Searching has two paths, one selecting text in an edit control and one moving a data set to a
 * matching record; the find record is exchanged with the grid, so a later search can continue from
 * the last hit.
 */
#include "framework/controls/JAction.h"

#include "framework/data/JDBUtils.h"
#include "platform/data/DataSet.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/SearchBuf.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

namespace {

// The edit controls: a line edit or a text edit.
bool IsEditControl(const QObject *Target) {
  // QPlainTextEdit does not derive from QTextEdit, so the code editor is not matched here and
  // callers that accept it test for it separately. A null target gives false.
  return qobject_cast<const QLineEdit *>(Target) || qobject_cast<const QTextEdit *>(Target);
}

QWidget *ActiveControl() { return QApplication::focusWidget(); }

// Gives an empty text for null and for the code editor, which the search code treats as nothing to
// search.
QString EditText(const QObject *Control) {
  if (const auto *Line = qobject_cast<const QLineEdit *>(Control))
    return Line->text();
  if (const auto *Text = qobject_cast<const QTextEdit *>(Control))
    return Text->toPlainText();
  return {};
}

// Start and length of the selection of an edit control or the code editor.
std::pair<qsizetype, qsizetype> EditSelection(const QObject *Control) {
  if (const auto *Line = qobject_cast<const QLineEdit *>(Control)) {
    // Without a selection QLineEdit reports -1 as the start, so the cursor position with length 0
    // is returned instead.
    if (!Line->hasSelectedText())
      return {Line->cursorPosition(), 0};
    return {Line->selectionStart(), Line->selectionLength()};
  }
  QTextCursor Cursor;
  if (const auto *Text = qobject_cast<const QTextEdit *>(Control))
    Cursor = Text->textCursor();
  else if (const auto *Code = qobject_cast<const QPlainTextEdit *>(Control))
    Cursor = Code->textCursor();
  else
    return {0, 0};
  // QTextCursor orders start and end whichever way the user dragged, so the length is never
  // negative.
  return {Cursor.selectionStart(), Cursor.selectionEnd() - Cursor.selectionStart()};
}

void SetEditSelection(QObject *Control, qsizetype Start, qsizetype Length) {
  if (auto *Line = qobject_cast<QLineEdit *>(Control)) {
    Line->setSelection(int(Start), int(Length));
    return;
  }
  if (auto *Text = qobject_cast<QTextEdit *>(Control)) {
    // textCursor() returns a copy. The first setPosition drops the old selection, the second
    // extends from there by keeping the anchor, and the copy must be set back to take effect.
    QTextCursor Cursor = Text->textCursor();
    Cursor.setPosition(int(Start));
    Cursor.setPosition(int(Start + Length), QTextCursor::KeepAnchor);
    Text->setTextCursor(Cursor);
  }
}

bool ClipboardHasText() {
  const QMimeData *Data = QGuiApplication::clipboard()->mimeData();
  // The clipboard may hand out no data object at all, hence the null test.
  return Data && Data->hasText();
}

// The dialog's options as the buffer search takes them.
TStringSearchOptions SearchOptionsOf(TFindOptions Options) {
  // Translates flag by flag, because the two sets are separate types. Dialog flags without a
  // counterpart here, such as frFindNext, are dropped.
  TStringSearchOptions Result;
  if (Options & frDown)
    Result |= soDown;
  if (Options & frMatchCase)
    Result |= soMatchCase;
  if (Options & frWholeWord)
    Result |= soWholeWord;
  return Result;
}

} // namespace

// ---------------------------------------------------------------------------
// TActionQuistra

TActionQuistra::TActionQuistra(QObject *AOwner) : TAction(AOwner) {}

// An explicitly assigned key overrides the default of the class; clearing it brings the default
// back.
QString TActionQuistra::GetImg_Id() const { return FImg_Id.isEmpty() ? GetDefaultImageKey() : FImg_Id; }

// A key equal to the default counts as not stored, just like an empty one.
bool TActionQuistra::IsImg_IdStored() const { return !FImg_Id.isEmpty() && FImg_Id != GetDefaultImageKey(); }

// ---------------------------------------------------------------------------
// TActionVisible

TActionVisible::TActionVisible(QObject *AOwner) : TAction(AOwner) {
  // The action does its work in Execute without needing a handler, so a missing handler must not
  // disable it.
  SetDisableIfNoHandler(false);
  SetHint({});
}

void TActionVisible::SetSpliter(QWidget *Value) {
  FSpliter = Value;
  Update();
}

// A fixed control wins over the event. The result may be null when neither supplies one, and the
// callers check for that.
QWidget *TActionVisible::GetTargetControl() {
  if (FControl)
    return FControl;
  QWidget *Result = nullptr;
  if (OnGetControl)
    OnGetControl(this, Result);
  return Result;
}

bool TActionVisible::Update() {
  const bool Result = TAction::Update();
  if (QWidget *Target = GetTargetControl()) {
    // isHidden looks at the control's own state, so a control on a page that is not showing still
    // counts as shown. isVisible would clear the check mark in that case.
    const bool Shown = !Target->isHidden();
    SetChecked(Shown);
    if (FSpliter)
      FSpliter->setVisible(Shown);
  } else {
    SetChecked(false);
  }
  return Result;
}

bool TActionVisible::Execute() {
  // The splitter flips its own state, not the target's. Should the two have drifted apart, the
  // next Update sets the splitter to the target's state again.
  if (FSpliter)
    FSpliter->setVisible(FSpliter->isHidden());
  if (QWidget *Target = GetTargetControl()) {
    Target->setVisible(Target->isHidden());
    SetChecked(!Target->isHidden());
  }
  // Called last, so a handler run by the base class already sees the new visibility.
  return TAction::Execute();
}

// ---------------------------------------------------------------------------
// Data-view actions

TDBGUIViewerAction::TDBGUIViewerAction(QObject *AOwner) : TActionQuistra(AOwner) { SetHint(Caption()); }

void TDBGUIViewerAction::Define(TDBGUIType Type, const QString &Caption, const QKeySequence &ShortCut) {
  FDBGUIType = Type;
  SetCaption(Caption);
  // An empty shortcut leaves an earlier one in place: TXEditRefreshAll passes none and keeps the
  // F5 that its base constructor set.
  if (!ShortCut.isEmpty())
    SetShortCut(ShortCut);
  SetHint(Caption);
}

// Types that are not listed have no image of their own and give an empty key.
QString TDBGUIViewerAction::GetDefaultImageKey() const {
  switch (FDBGUIType) {
  case gtEditCopy:
    return QStringLiteral("COPY");
  case gtEditCut:
    return QStringLiteral("CUT");
  case gtEditPaste:
    return QStringLiteral("PASTE");
  case gtRefreshF5:
  case gtRefreshAll:
    return QStringLiteral("REFRESH_EXPL");
  case gtExport:
    return QStringLiteral("EXPORT");
  case gtFilter:
  case gtShowFilters:
    return QStringLiteral("FILTER");
  case gtSortAZ:
    return QStringLiteral("SORT_AZ");
  case gtSortZA:
    return QStringLiteral("SORT_ZA");
  case gtEditorProperties:
    return QStringLiteral("PROPS");
  case gtEditorSort:
    return QStringLiteral("SORT_DLG");
  case gtShowPulpit:
    return QStringLiteral("SETTINGS");
  case gtShowSummaryArea:
    return QStringLiteral("SUMA");
  default:
    return {};
  }
}

// The order of the tests matters. A grid decides for itself which types it takes, another viewer
// is accepted for any type, and a plain editor is accepted only while it has the focus and only
// for types up to gtEditPaste. The last test relies on the order of the enumeration, so a new type
// placed before gtEditPaste would be let through.
bool TDBGUIViewerAction::HandlesTarget(QObject *Target) {
  if (auto *Grid = dynamic_cast<IGridList *>(Target))
    return Grid->HandlesGUIType(FDBGUIType);
  if (dynamic_cast<IDBGUIViewer *>(Target))
    return true;
  if (!Target || FDBGUIType > gtEditPaste)
    return false;
  auto *W = qobject_cast<QWidget *>(Target);
  return W && (IsEditControl(W) || qobject_cast<QPlainTextEdit *>(W)) && W->hasFocus();
}

void TDBGUIViewerAction::ExecuteTarget(QObject *Target) {
  // Tests the interfaces in the same order as HandlesTarget. The last argument of ExecuteGUIType
  // tells carrying out (true) from updating the action (false).
  if (auto *Grid = dynamic_cast<IGridList *>(Target)) {
    Grid->ExecuteGUIType(this, FDBGUIType, true);
    return;
  }
  if (auto *Viewer = dynamic_cast<IDBGUIViewer *>(Target)) {
    switch (FDBGUIType) {
    case gtEditSelectAll:
      Viewer->SelectAll();
      break;
    case gtEditCopy:
      Viewer->CopyToClipboard();
      break;
    case gtEditCut:
      Viewer->CutToClipboard();
      break;
    case gtEditPaste:
      Viewer->PasteFromClipboard();
      break;
    default:
      break;
    }
    return;
  }
  // Line and text edits share the four commands; the code editor has no select-all.
  auto Run = [this](auto *Edit, bool SelectAll) {
    // A generic lambda, because the three editor classes have methods of the same names but no
    // common base that declares them.
    switch (FDBGUIType) {
    case gtEditSelectAll:
      if (SelectAll)
        Edit->selectAll();
      break;
    case gtEditCopy:
      Edit->copy();
      break;
    case gtEditCut:
      Edit->cut();
      break;
    case gtEditPaste:
      Edit->paste();
      break;
    default:
      break;
    }
  };
  if (auto *Line = qobject_cast<QLineEdit *>(Target))
    Run(Line, true);
  else if (auto *Text = qobject_cast<QTextEdit *>(Target))
    Run(Text, true);
  else if (auto *Code = qobject_cast<QPlainTextEdit *>(Target))
    Run(Code, false);
}

void TDBGUIViewerAction::UpdateTarget(QObject *Target) {
  if (auto *Grid = dynamic_cast<IGridList *>(Target)) {
    // The grid gets the action itself and sets its state, so nothing below applies to it.
    Grid->ExecuteGUIType(this, FDBGUIType, false);
    return;
  }
  auto *Viewer = dynamic_cast<IDBGUIViewer *>(Target);
  if (!Viewer && !IsEditControl(Target) && !qobject_cast<QPlainTextEdit *>(Target))
    return;
  switch (FDBGUIType) {
  case gtEditSelectAll:
    SetEnabled(true);
    break;
  case gtEditCopy:
  case gtEditCut:
    // Copy and cut need a selection. A viewer reports its length itself; for Qt editors, the code
    // editor included, it comes from EditSelection.
    SetEnabled((Viewer ? Viewer->GetSelLength() : EditSelection(Target).second) > 0);
    break;
  case gtEditPaste:
    // Depends on the clipboard alone, not on the target's selection.
    SetEnabled(ClipboardHasText());
    break;
  default:
    break;
  }
}

TXEditSelectAll::TXEditSelectAll(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtEditSelectAll, QStringLiteral("&Zaznacz wszystko"), QKeySequence(Qt::CTRL | Qt::Key_A));
}

TXEditCopy::TXEditCopy(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtEditCopy, QStringLiteral("&Kopiuj"), QKeySequence(Qt::CTRL | Qt::Key_C));
}

TXEditCut::TXEditCut(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtEditCut, QStringLiteral("Wy&tnij"), QKeySequence(Qt::CTRL | Qt::Key_X));
}

TXEditPaste::TXEditPaste(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtEditPaste, QStringLiteral("Wkl&ej"), QKeySequence(Qt::CTRL | Qt::Key_V));
}

TXEditRefreshF5::TXEditRefreshF5(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtRefreshF5, QStringLiteral("Odśwież"), QKeySequence(Qt::Key_F5));
}

TXEditRefreshAll::TXEditRefreshAll(QObject *AOwner) : TXEditRefreshF5(AOwner) {
  // Runs after the base constructor has defined the F5 action, and replaces its type, caption and
  // hint.
  Define(gtRefreshAll, QStringLiteral("Odśwież wszystko"));
}

TXEditExport::TXEditExport(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtExport, QStringLiteral("&Eksportuj dane jako..."));
}

TXEditAZ::TXEditAZ(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtSortAZ, QStringLiteral("Ustaw rosnąco..."));
}

TXEditZA::TXEditZA(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtSortZA, QStringLiteral("Ustaw malejąco..."));
}

TXCheck::TXCheck(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtCheck, QStringLiteral("Zaznacz"), QKeySequence(Qt::CTRL | Qt::Key_T));
}

TXUnCheck::TXUnCheck(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtUnCheck, QStringLiteral("Odznacz"), QKeySequence(Qt::CTRL | Qt::Key_U));
}

TXCheckAll::TXCheckAll(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtCheckAll, QStringLiteral("Zaznacz wszystkie"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_T));
}

TXUnCheckAll::TXUnCheckAll(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtUnCheckAll, QStringLiteral("Odznacz wszystkie"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_U));
}

TXGUIEditorAction::TXGUIEditorAction(QObject *AOwner) : TDBGUIViewerAction(AOwner) {
  Define(gtEditorProperties, QStringLiteral("&Właściwości"));
}

// ---------------------------------------------------------------------------
// Presentation actions

QString TCustomGUIPresentAction::GetDefaultImageKey() const {
  switch (FGUIPresentType) {
  case vptPanelLeft:
    return QStringLiteral("PANEL_LEFT");
  case vptPanelBottom:
    return QStringLiteral("PANEL_BOTTOM");
  case vprNew:
    return QStringLiteral("NEW");
  case vptEdit:
    return QStringLiteral("EDIT");
  case vptDelete:
    return QStringLiteral("DELETE");
  case vptCopy:
    return QStringLiteral("COPY");
  case vptLoad:
    return QStringLiteral("OPEN");
  case vptSave:
    return QStringLiteral("SAVE");
  case vptSaveAs:
    return QStringLiteral("SAVE_AS");
  case vptPrint:
    return QStringLiteral("PRINT");
  case vptPreview:
    return QStringLiteral("PREVIEW");
  case vptSummary:
    return QStringLiteral("SUMA");
  case vptOptions:
    return QStringLiteral("SETTINGS");
  case vptTools:
    return QStringLiteral("TOOLS");
  case vptUndo:
    return QStringLiteral("UNDO");
  default:
    return {};
  }
}

bool TCustomGUIPresentAction::HandlesTarget(QObject *Target) {
  auto *View = dynamic_cast<IGUIPresent *>(Target);
  // The view has the last word on each type; an object without the interface is refused.
  return View && View->HandlesPresentType(FGUIPresentType);
}

void TGUIPresentAction::ExecuteTarget(QObject *Target) {
  // Execute and update use the same call and differ only in the final flag, so a view has to test
  // that flag before it acts.
  if (auto *View = dynamic_cast<IGUIPresent *>(Target))
    View->ExecutePresent(this, nullptr, GUIPresentType(), true);
}

void TGUIPresentAction::UpdateTarget(QObject *Target) {
  if (auto *View = dynamic_cast<IGUIPresent *>(Target))
    View->ExecutePresent(this, nullptr, GUIPresentType(), false);
}

// ---------------------------------------------------------------------------
// Dialog and search actions

TJCommonDialogAction::TJCommonDialogAction(QObject *AOwner) : TJCommonDialogAction(AOwner, {}) {}

TJCommonDialogAction::TJCommonDialogAction(QObject *AOwner, const TDialogFactory &NewDialog)
    : TActionQuistra(AOwner) {
  // The factory receives this action as the dialog's owner. An empty factory leaves the action
  // without a dialog, and RunDialog then does nothing but report false.
  if (NewDialog)
    FDialog = NewDialog(this);
  SetDisableIfNoHandler(false);
  SetEnabled(true);
}

void TJCommonDialogAction::RunDialog() {
  // Reset first, so that a missing dialog does not leave the result of an earlier run behind.
  FExecuteResult = false;
  if (!FDialog)
    return;
  if (BeforeExecute)
    BeforeExecute(this);
  // Blocks until the dialog ends; afterwards exactly one of the two outcomes is reported, provided
  // its handler is set.
  FExecuteResult = FDialog->Execute();
  if (FExecuteResult) {
    if (OnAccept)
      OnAccept(this);
  } else if (OnCancel) {
    OnCancel(this);
  }
}

bool TJCommonDialogAction::HandlesTarget(QObject *) { return true; }

// Empty on purpose of the type: derived actions decide what running means, as TXEditFind does by
// calling RunDialog.
void TJCommonDialogAction::ExecuteTarget(QObject *) {}

TJSearchAction::TJSearchAction(QObject *AOwner, const TDialogFactory &NewDialog)
    : TJCommonDialogAction(AOwner, NewDialog) {
  // Search is called through this when the user searches, not during construction, so an override
  // such as TXEditFind::Search is the one that runs. A dialog of another kind leaves FindDialog()
  // null and nothing is connected.
  if (TFindDialog *Find = FindDialog())
    Find->OnFind = [this](QObject *) { Search(); };
}

TFindDialog *TJSearchAction::FindDialog() const { return qobject_cast<TFindDialog *>(Dialog()); }

bool TJSearchAction::HandlesTarget(QObject *Target) {
  if (!Target)
    return false;
  // Looks at the focused control, not at Target. When that is no edit control the action is
  // disabled right here, as part of the refusal.
  if (IsEditControl(ActiveControl()))
    return true;
  SetEnabled(false);
  return false;
}

// Only remembers the control; Search uses it later, when the dialog reports a find.
void TJSearchAction::ExecuteTarget(QObject *Target) { FControl = qobject_cast<QWidget *>(Target); }

void TJSearchAction::UpdateTarget(QObject *Target) {
  SetEnabled(IsEditControl(Target) && !EditText(ActiveControl()).isEmpty());
}

void TJSearchAction::ReportNotFound() {
  const QString Text = FindDialog() ? FindDialog()->FindText() : QString();
  ShowModalBox(MessageBoxOf(QApplication::applicationName(), QStringLiteral("Text not found: \"%1\"").arg(Text), 0));
}

void TJSearchAction::Search() {
  TFindDialog *Find = FindDialog();
  if (!FControl || !Find)
    return;
  if (!SearchEdit(FControl, Find->FindText(), Find->Options(), FFindFirst))
    ReportNotFound();
}

TJSearchFind::TJSearchFind(QObject *AOwner)
    : TJSearchAction(AOwner, [](QObject *Owner) { return new TFindDialog(Owner); }) {}

bool SearchEdit(QWidget *Control, const QString &Text, TFindOptions Options, bool FindFirst) {
  if (!IsEditControl(Control) || Text.isEmpty())
    return false;
  const QString Buffer = EditText(Control);
  if (Buffer.isEmpty())
    return false;
  // FindFirst starts at the beginning of the text with nothing selected; otherwise the current
  // selection is the starting point.
  const auto [Start, Length] = FindFirst ? std::pair<qsizetype, qsizetype>(0, 0) : EditSelection(Control);
  const qsizetype Found = SearchBuf(Buffer, Start, Length, Text, SearchOptionsOf(Options));
  if (Found < 0)
    return false;
  // Selecting the hit also records the position for the next search: a three-letter text found at
  // 4 selects 4 to 7, and EditSelection returns that range next time.
  SetEditSelection(Control, Found, Text.size());
  return true;
}

TXEditFind::TXEditFind(QObject *AOwner) : TJSearchFind(AOwner) {
  // Added to the present options, so the dialog's other settings are kept.
  FindDialog()->SetOptions(FindDialog()->Options() | frFindNext);
  SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_F));
  SetCaption(QStringLiteral("&Znajdź... "));
  SetHint(QStringLiteral("Znajdź...|Znajdowanie w ..."));
}

QString TXEditFind::GetDefaultImageKey() const { return QStringLiteral("FIND"); }

bool TXEditFind::HandlesTarget(QObject *Target) {
  if (!Target)
    return false;
  // An edit control with the focus takes precedence over a grid target, and RememberTarget tests
  // in the same order.
  if (IsEditControl(ActiveControl()))
    return true;
  if (auto *Grid = dynamic_cast<IGridList *>(Target)) {
    Grid->GetGrid();
    return Grid->Focused();
  }
  SetEnabled(false);
  return false;
}

void TXEditFind::UpdateTarget(QObject *Target) {
  // Without a target the enabled state is left as it was.
  if (!Target)
    return;
  if (IsEditControl(Target))
    SetEnabled(!EditText(ActiveControl()).isEmpty());
  else if (auto *Grid = dynamic_cast<IGridList *>(Target))
    SetEnabled(Grid->HasData());
  else
    SetEnabled(false);
}

void TXEditFind::RememberTarget(QObject *Target) {
  // For an edit control only FControl is needed, since Search looks at its kind first and never
  // reaches the data set.
  if (IsEditControl(ActiveControl())) {
    FControl = qobject_cast<QWidget *>(Target);
    return;
  }
  if (auto *Grid = dynamic_cast<IGridList *>(Target)) {
    FControl = Grid->GetGrid();
    FDataSet = Grid->GetDataSet();
    // Loads the grid's own last search, so its text prefills the dialog and its bookmark lets the
    // search go on from the last hit.
    Grid->GetFindRec(FFindRec);
    FindDialog()->SetFindText(FFindRec.Text);
    FListTarget = Target;
  }
}

void TXEditFind::ExecuteTarget(QObject *Target) {
  // Must come before the dialog, whose find event runs Search while RunDialog is still waiting and
  // needs the remembered target.
  RememberTarget(Target);
  RunDialog();
}

void TXEditFind::Search() {
  if (!FControl)
    return;
  if (IsEditControl(FControl)) {
    TJSearchAction::Search();
    return;
  }
  if (!FDataSet)
    return;
  // The find record goes back to the grid after a failure too, so the grid also learns that the
  // bookmark was cleared.
  if (!FindRecord(FDataSet))
    ReportNotFound();
  if (auto *Grid = dynamic_cast<IGridList *>(FListTarget.data()))
    Grid->SetFindRec(FFindRec);
}

// FFindRec.Field carries the result: it is set for a hit and null after a failed search. The event
// fires only for a hit, with the data set already on the found record.
bool TXEditFind::FindRecord(TDataSet *DataSet) {
  FillFindRec();
  FindInDataSet(DataSet);
  if (FFindRec.Field && OnRecordFound)
    OnRecordFound(this);
  return FFindRec.Field != nullptr;
}

// Rebuilds text, direction and options from the dialog but leaves the field and the bookmark
// alone. The two flags are inverted: with neither case nor whole word ticked, both
// moCaseInsensitive and moContained are set.
void TXEditFind::FillFindRec() {
  const TFindDialog *Find = FindDialog();
  FFindRec.Options = 0;
  FFindRec.Direction = Find->Options() & frDown ? 1 : 0;
  if (!(Find->Options() & frMatchCase))
    FFindRec.Options |= moCaseInsensitive;
  if (!(Find->Options() & frWholeWord))
    FFindRec.Options |= moContained;
  FFindRec.Text = Find->FindText();
}

void TXEditFind::FindInDataSet(TDataSet *DataSet) {
  if (!DataSet)
    return;
  // Standing on the record found last, the search goes on after it.
  const bool SkipCurrent = DataSet->Active() && !FFindRec.Bookmark.isEmpty() &&
                           QString::fromLatin1(DataSet->GetBookmark()) == FFindRec.Bookmark;
  // If the user has moved since the last hit, or there was none, SkipCurrent is false and the
  // current record itself can match.
  TField *Found = FindNextMatchingRecord(DataSet, FFindRec.Direction == 1, SkipCurrent,
                                         TMatchOptions::fromInt(FFindRec.Options), FFindRec.Text);
  FFindRec.Field = Found;
  if (Found) {
    // Latin-1 maps each byte to one character, so the binary bookmark survives as text and can be
    // compared with a later one.
    FFindRec.Bookmark = QString::fromLatin1(DataSet->GetBookmark());
    return;
  }
  // A failed search leaves no field behind, so it is never taken for a find.
  FFindRec.Bookmark.clear();
  // With the bookmark cleared, a repeated search starts at the first record without skipping it.
  if (DataSet->Active())
    DataSet->First();
}

TXEditFindNext::TXEditFindNext(QObject *AOwner) : TXEditFind(AOwner) {
  SetCaption(QStringLiteral("Znajdź następny ..."));
  SetHint(QStringLiteral("Znajdź następny ..."));
  SetShortCut(QKeySequence(Qt::Key_F3));
}

QString TXEditFindNext::GetDefaultImageKey() const { return QStringLiteral("FIND_NEXT"); }

void TXEditFindNext::ExecuteTarget(QObject *Target) {
  // Does without the dialog window but still reads the dialog object: for a grid, RememberTarget
  // puts the text of its last search there and Search takes it from there.
  RememberTarget(Target);
  Search();
}
