/*
 * Takes a document through New, Open and Save between a "before" and an "after" notification, with
 * the reading and writing left to the document's own ISQLDocument. For a TSQB statement, a
 * finished open also rebuilds the field name list, from the statement first and then from its
 * result's structure, opened on a temporary shell and data set. With a statement bound, its pivot
 * flag serves as the modified state, so the steps that clear and restore that flag depend on their
 * order.
 */
#include "framework/ui/JmAppUtilsSQL.h"

#include "framework/data/JCube.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JSQB.h"
#include "framework/data/JSqlHolder.h"
#include "framework/data/JmFieldDefs.h"
#include "framework/data/JmFieldPropsCollection.h"
#include "platform/data/DataSet.h"
#include "platform/data/MySQL.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/StringList.h"

#include <QHash>
#include <exception>

namespace {

// Gives null both for no document and for an object without the interface, so one test at the
// caller covers both cases.
ISQLDocument *SQLDocumentOf(QObject *Object) { return dynamic_cast<ISQLDocument *>(Object); }

// The casts are unchecked: both actions must hold a TFileDialog.
void SetDialogs(TEditorServant *Servant, const QString &Filter, const QString &Ext) {
  for (TFileDialog *D : {static_cast<TFileDialog *>(Servant->OpenAction()->Dialog()),
                         static_cast<TFileDialog *>(Servant->SaveAsAction()->Dialog())}) {
    D->Filter = Filter;
    D->DefaultExt = Ext;
  }
}

// The display format a new definition of the type starts with; empty for none.
QString DefaultDisplayFormat(TFieldType Type) {
  switch (Type) {
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftFMTBcd:
    // The third section (zero) empty: zeros show as nothing.
    return QStringLiteral("###,##0.00;-###,##0.00;\"\"");
  // The time part of a date-time value is not displayed with this format.
  case ftDate:
  case ftDateTime:
  case ftTimeStamp:
    return QStringLiteral("YYYY-MM-DD");
  case ftTime:
    // "nn" stands for minutes, because "mm" means the month in these format strings.
    return QStringLiteral("hh:nn:ss");
  default:
    return QString();
  }
}

} // namespace

// --- TSQLCustomDesignEditorServant -----------------------------------------------------------

TSQLCustomDesignEditorServant::TSQLCustomDesignEditorServant(TComponent *AOwner)
    : TEditorServant(AOwner), FFieldNames(std::make_unique<TStringList>()) {
  SetDialogs(this, QStringLiteral("Pliki SQL|*.sql"), QStringLiteral("SQL"));
  SetFileName(QStringLiteral("Nowy.SQL"));
}

TSQLCustomDesignEditorServant::~TSQLCustomDesignEditorServant() = default;

// Unlike DoOpen and DoSave, this runs without a document too: the notifications and the inherited
// step still happen.
bool TSQLCustomDesignEditorServant::DoNew() {
  NotifyFileAction(true, NewAction());
  if (ISQLDocument *Doc = SQLDocumentOf(FDocument))
    Doc->NewDocument();
  const bool Result = TEditorServant::DoNew();
  NotifyFileAction(false, NewAction());
  return Result;
}

bool TSQLCustomDesignEditorServant::DoOpen() {
  NotifyFileAction(true, OpenAction());
  if (!FDocument)
    return false;
  if (ISQLDocument *Doc = SQLDocumentOf(FDocument))
    Doc->LoadFromFile(GetFileName());
  // Runs once the content is in, but before the "after" notification, where
  // TSQBDesignEditorServant rebuilds its field list.
  AfterDocumentLoaded();
  const bool Result = TEditorServant::DoOpen();
  NotifyFileAction(false, OpenAction());
  // Must stay last: the notification above can open the statement's structure, which sets the
  // pivot flag again if it was set before. Cleared earlier, a freshly opened document could count
  // as modified.
  SetModified(false);
  return Result;
}

bool TSQLCustomDesignEditorServant::DoSave() {
  NotifyFileAction(true, SaveAction());
  if (!FDocument)
    return false;
  if (ISQLDocument *Doc = SQLDocumentOf(FDocument))
    Doc->SaveToFile(GetFileName());
  const bool Result = TEditorServant::DoSave();
  SetModified(false);
  NotifyFileAction(false, SaveAction());
  return Result;
}

void TSQLCustomDesignEditorServant::NotifyClients(const QString &Text) {
  TEditorServant::NotifyClients(Text);
  if (Text.compare(QLatin1String("SQL"), Qt::CaseInsensitive) != 0)
    return;
  // A statement being typed may not open yet: the list then stays as it is.
  try {
    RefreshFieldList();
  } catch (const std::exception &) {
  }
}

void TSQLCustomDesignEditorServant::RefreshFieldList() {}

void TSQLCustomDesignEditorServant::AfterDocumentLoaded() {}

// --- TSQBDesignEditorServant ---------------------------------------------------------------

TSQBDesignEditorServant::TSQBDesignEditorServant(TComponent *AOwner) : TSQLCustomDesignEditorServant(AOwner) {
  SetDialogs(this, QStringLiteral("Pliki SQB|*.sqb"), QStringLiteral("SQB"));
  SetFileName(QStringLiteral("Nowy.SQB"));
  // The base constructor has already set the SQL values, and SetDialogs replaced them in both
  // dialogs. Only the open dialog is widened here, so Save As offers *.sqb alone.
  OpenAction()->Dialog()->Filter = QStringLiteral("Pliki SQB|*.sqb|Pliki SQD|*.sqd");
}

TSQBDesignEditorServant::~TSQBDesignEditorServant() = default;

void TSQBDesignEditorServant::SetSQB(TSQB *Value) {
  if (Value == FSQB)
    return;
  FSQB = Value;
  SetDocument(Value);
  StatementChanged();
}

bool TSQBDesignEditorServant::HasPivotDefinition(bool Default) const {
  return FSQB ? FSQB->HasPivotDefinition() : Default;
}

// The state lives in the statement, so whatever sets its pivot flag also makes the document
// modified, without a call to this servant.
bool TSQBDesignEditorServant::IsModified() { return FSQB ? FSQB->GetPivotFlag() : TEditorServant::IsModified(); }

void TSQBDesignEditorServant::SetModified(bool Value) {
  TSQLCustomDesignEditorServant::SetModified(Value);
  if (FSQB)
    FSQB->SetPivotFlag(Value);
}

bool TSQBDesignEditorServant::NotifyFileAction(bool Before, TAction *Action) {
  if (!Before && Action == OpenAction())
    RefreshFieldList();
  TSQLCustomDesignEditorServant::NotifyFileAction(Before, Action);
  return true;
}

void TSQBDesignEditorServant::RefreshFieldList() {
  if (!FSQB)
    return;
  // Duplicates are ignored only in a sorted list, so both settings come before the first Add. A
  // name found in the definitions and in the field properties then appears once.
  TStringList *Names = FieldNames();
  Names->Clear();
  Names->SetSorted(true);
  Names->SetDuplicates(dupIgnore);
  FSQB->FieldDefsCollection()->GetFieldNames(*Names);
  for (int I = 0; I < FSQB->Fields()->Count(); ++I)
    Names->Add(FSQB->Fields()->GetItem(I)->FieldName());
  // Without a live connection the list ends here, holding just what the statement itself knows.
  if (!Connection() || !Connection()->Connected())
    return;
  // Names are collected apart, so a failed open leaves the list built above untouched.
  TStringList Result;
  if (!OpenStatementStructure(&Result, nullptr))
    return;
  for (int I = 0; I < Result.Count(); ++I) {
    const QString Name = Result.Strings(I);
    if (Names->IndexOf(Name) < 0) {
      Names->Add(Name);
      continue;
    }
    // Only names known before the open get here. An included pivot column then fills in a label
    // still equal to the field name and a format still empty. For field SUMA, the label "SUMA" is
    // replaced, while "Total" is kept.
    const TDimItem *Column = FSQB->PivotCollection()->FindByFieldNameAs(Name);
    if (!Column || !Column->Include())
      continue;
    TFieldPropsItem *Field = FSQB->Fields()->FindField(Name);
    if (!Field)
      continue;
    if (Field->DisplayLabel() == Field->FieldName())
      Field->SetDisplayLabel(Column->DisplayLabel());
    if (Field->DisplayFormat().isEmpty())
      Field->SetDisplayFormat(Column->DisplayFormat());
  }
}

void TSQBDesignEditorServant::AfterDocumentLoaded() { StatementChanged(); }

void TSQBDesignEditorServant::StatementChanged() {}

// Copies between the two bound statements and leaves each servant with its own. Nothing is copied
// unless both sides have one.
void TSQBDesignEditorServant::Assign(TPersistent *Source) {
  TSQLCustomDesignEditorServant::Assign(Source);
  auto *From = qobject_cast<TSQBDesignEditorServant *>(Source);
  if (From && From != this && FSQB && From->FSQB)
    FSQB->Assign(From->FSQB);
}

bool TSQBDesignEditorServant::OpenStatementStructure(TStrings *Names, TFieldDefsCollection *Defs) {
  if (!FSQB || !Connection())
    return false;
  TClientDataSetBrowseShell Shell;
  TJSQLClientDataSet Data;
  Data.SetSQLConnection(Connection());
  Shell.SetDataSet(&Data);
  // Data set and flag are read before the statement gets the temporary shell, so that Restore has
  // the former values to put back.
  TDataSet *Former = FSQB->DataSet();
  const bool NeededRun = FSQB->GetPivotFlag();
  TSQB *Statement = FSQB;
  // The statement leaves this shell and gets its data set back however the open ends.
  TScopeExit Restore([Statement, Former, NeededRun] {
    // Restore is declared after Shell and Data and therefore runs before they are destroyed. The
    // statement is thus detached from both locals while they still exist.
    Statement->SetShell(nullptr);
    Statement->AttachDataSet(Former);
    if (NeededRun && !Statement->GetPivotFlag())
      Statement->SetPivotFlag(true);
  });
  FSQB->SetShell(&Shell);
  if (!FSQB->Execute(true))
    return false;
  if (Names)
    for (int I = 0; I < Data.FieldCount(); ++I)
      Names->Add(Data.Fields()[I]->FieldName());
  if (Defs) {
    // Name (upper-cased) -> the format a definition had before the read.
    QHash<QString, QString> Known;
    // Noted before the read below, which may replace the formats. The upper-cased key makes the
    // later lookup ignore letter case.
    for (int I = 0; I < Defs->Count(); ++I)
      Known.insert(Defs->GetItem(I)->FieldName().toUpper(), Defs->GetItem(I)->DisplayFormat());
    Defs->ReadFromDataSet(&Data, false);
    for (int I = 0; I < Defs->Count(); ++I) {
      TFieldDefsItem *Def = Defs->GetItem(I);
      const auto Was = Known.constFind(Def->FieldName().toUpper());
      // A definition not known before gets the default for its type, if the read gave it no
      // format. A known one gets its old format back if the read emptied it. A known one that had
      // none stays without, even for a float field.
      if (Was == Known.cend()) {
        if (Def->DisplayFormat().isEmpty())
          Def->SetDisplayFormat(DefaultDisplayFormat(Def->DataType()));
      } else if (!Was->isEmpty() && Def->DisplayFormat().isEmpty()) {
        // Reading an unformatted field does not take the user's format away.
        Def->SetDisplayFormat(*Was);
      }
    }
  }
  return true;
}
