// The data grid's side of in-place editing: whether a cell may be edited, the text the
// editor shows and keeps, the edit style of a column, and the platform grid's hooks.

#include "framework/controls/JDBGridEH.h"

#include "framework/controls/JDBGridEHEdit.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>

bool TCustomDBGridEH::CanEditModify() {
  TColumnEH *C = CurrentColumn();
  TField *F = C ? C->Field() : nullptr;
  if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly() || !C || C->ReadOnly() || !F || !F->CanModify() ||
      C->DisableEdit() || (F->IsBlob() && !F->OnSetText))
    return false;
  FDataLink->Edit();
  const bool Result = FDataLink->Editing();
  if (Result)
    FDataLink->SetModified();
  return Result;
}

bool TCustomDBGridEH::CanEditAcceptKey(QChar Key) {
  TField *F = SelectedField();
  return FDataLink->Active() && F && F->IsValidChar(Key);
}

bool TCustomDBGridEH::CanEditShow() { return EditorCanShow(); }

bool TCustomDBGridEH::EditorCanShow() {
  if (FUpdateLock > 0 || FLayoutLock > 0 || !FDataLink->Active() || !CurrentColumn())
    return false;
  if (Row() < FTitleOffset || Row() >= FTitleOffset + DataRowCount())
    return false;
  return TCustomGrid::EditorCanShow();
}

bool TCustomDBGridEH::CanEditCell(int ACol, int ARow) {
  return FDataLink->Active() && ColumnOfRaw(ACol) && ARow >= FTitleOffset && ARow < FTitleOffset + DataRowCount();
}

QString TCustomDBGridEH::GetEditText() {
  TField *F = SelectedField();
  QString Text;
  if (F) {
    try {
      Text = F->Text();
    } catch (...) {
      Text.clear();
    }
  }
  FEditText = Text;
  return Text;
}

void TCustomDBGridEH::SetEditText(const QString &Value) { FEditText = Value; }

int TCustomDBGridEH::GetEditLimit() {
  TField *F = SelectedField();
  if (F && (F->DataType() == ftString || F->DataType() == ftWideString || F->DataType() == ftFixedChar))
    return F->Size();
  return 0;
}

QString TCustomDBGridEH::GetEditMask() {
  TField *F = SelectedField();
  return F ? F->EditMask() : QString();
}

int TCustomDBGridEH::ColumnEditStyle(TColumnEH *Column) {
  if (!Column)
    return 0;
  switch (Column->ButtonStyle()) {
  case cbsEllipsis: return 1;
  case cbsNone: return 0;
  case cbsAuto: break;
  }
  if (TField *F = Column->Field()) {
    switch (F->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      if (!Column->ReadOnly() && !Column->DisableEdit())
        return 4;
      break;
    default: break;
    }
    if (F->Lookup() && F->DataSet()) {
      std::vector<TField *> Keys;
      try {
        Keys = F->DataSet()->GetFieldList(F->KeyFields());
      } catch (...) {
        Keys.clear();
      }
      const bool KeysModifiable =
          !Keys.empty() && std::all_of(Keys.begin(), Keys.end(), [](TField *K) { return K->CanModify(); });
      const bool AssignedReadOnly = Column->AssignedValues().testFlag(TColumnValue::ReadOnly) && Column->ReadOnly();
      if (KeysModifiable && !AssignedReadOnly && !FReadOnly && FDataLink->Active() && !FDataLink->ReadOnly())
        return 3;
    }
  }
  if (!Column->PickList().isEmpty() && !Column->ReadOnly())
    return 2;
  return 0;
}

// --- The platform grid's editing hooks ----------------------------------------------------------

TInplaceEdit *TCustomDBGridEH::CreateInplaceEditor() { return new TDBGridInplaceEdit(*this); }

// Every character typed stays in the editor: one the field cannot read is refused with
// the field's name when the text is written, never dropped (a dropped "." or "," made
// 12.5 into 125 without a word).
bool TCustomDBGridEH::EditorAcceptsChar(QChar) { return FDataLink->Active() && SelectedField(); }

// The keypad's separator key types the decimal separator into a number.
QChar TCustomDBGridEH::EditorKeypadSeparator() {
  return qobject_cast<TNumericField *>(SelectedField()) ? FormatSettings().DecimalSeparator : QChar();
}

bool TCustomDBGridEH::EditorMayModify() {
  bool Result = false;
  Guarded([&] { Result = CanEditModify(); });
  return Result;
}

int TCustomDBGridEH::EditorMaxLength() {
  const TColumnEH *C = CurrentColumn();
  if (!C || C->ReadOnly())
    return -1;
  return GetEditLimit();
}

QString TCustomDBGridEH::EditorMaskFor(int, int) { return GetEditMask(); }

QString TCustomDBGridEH::EditorTextFor(int, int) {
  const QString Text = GetEditText();
  if (TDBGridInplaceEdit *E = InplaceEditor())
    E->UpdateContents();
  return Text;
}

void TCustomDBGridEH::StoreEditorText(int, int, const QString &Text) {
  SetEditText(Text);
  // Text that came in without a key (pasted, cut) counts as an edit as well; the text
  // an editor hands back as it closes does not (the data set may be on another record
  // by then, which it would put into edit with the text of the one before).
  if (EditorCol() >= 0 && FDataLink->Active() && !FDataLink->Modified()) {
    TField *F = SelectedField();
    QString Current;
    try {
      Current = F ? F->Text() : QString();
    } catch (...) {
      Current = Text;
    }
    if (F && Current != Text && !EditorMayModify())
      InvalidateEditor();
  }
}

void TCustomDBGridEH::InvalidateEditor() {
  TInplaceEdit *E = Editor();
  if (!E || !E->isVisible() || EditorCol() < 0)
    return;
  E->SetEditMask(GetEditMask());
  E->LoadText(GetEditText());
  if (TDBGridInplaceEdit *D = InplaceEditor())
    D->UpdateContents();
  E->Deselect();
}
