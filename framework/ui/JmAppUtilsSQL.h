#pragma once
// The document editor servants of SQL documents: TSQLCustomDesignEditorServant
// edits any object with ISQLDocument (loaded and saved through it) and keeps
// a list of field names for editors; TSQBDesignEditorServant edits a stored
// query statement (TSQB, not owned) and builds that list from the statement
// and, with a connection, from the structure of its real result.
//
// Mended against the obvious faults: when the structure-only open fails (the
// adapter reports it), the name list and the field definitions stay as they
// were; a new time field is shown as "hh:nn:ss"; the structure open leaves the
// statement's needs-re-run flag as it found it.

#include "framework/data/JSQB.h"
#include "framework/ui/JmAppUtils.h"
#include "platform/data/MySQL.h"

#include <QPointer>
#include <memory>


class TSQLCustomDesignEditorServant : public TEditorServant {
  Q_OBJECT

public:
  // Dialogs for "Pliki SQL|*.sql", suffix "SQL"; the file name "Nowy.SQL".
  Q_INVOKABLE explicit TSQLCustomDesignEditorServant(TComponent *AOwner = nullptr);
  ~TSQLCustomDesignEditorServant() override;

  // Any object; asked for ISQLDocument on each use (not owned).
  QObject *Document() const { return FDocument; }
  void SetDocument(QObject *Value) { FDocument = Value; }
  TStringList *FieldNames() const { return FFieldNames.get(); }
  // Not owned.
  TMySQLConnection *Connection() const { return FConnection; }
  void SetConnection(TMySQLConnection *Value) { FConnection = Value; }

  // Before and after: the notifications of the New action; between them the
  // document's NewDocument and the inherited step.
  bool DoNew() override;
  // Without a document False, without events. The document is read from the
  // current file before OnOpen is asked: a refusal changes only the result.
  // Errors of reading pass to the caller.
  bool DoOpen() override;
  // Without a document False, without events; the document is written
  // before OnSave is asked.
  bool DoSave() override;
  // Inherited; a change of kind "SQL" (any letter case) refreshes the field
  // list, its errors swallowed.
  void NotifyClients(const QString &Text) override;

  // Nothing here.
  virtual void RefreshFieldList();
  // Nothing here.
  virtual void AfterDocumentLoaded();

private:
  QPointer<QObject> FDocument;
  std::unique_ptr<TStringList> FFieldNames;
  QPointer<TMySQLConnection> FConnection;
};

class TSQBDesignEditorServant : public TSQLCustomDesignEditorServant {
  Q_OBJECT

public:
  // Dialogs for "Pliki SQB|*.sqb", suffix "SQB", the file name "Nowy.SQB";
  // the open dialog also offers "Pliki SQD|*.sqd".
  Q_INVOKABLE explicit TSQBDesignEditorServant(TComponent *AOwner = nullptr);
  ~TSQBDesignEditorServant() override;

  TSQB *GetSQB() const { return FSQB; }
  // A different statement is bound, becomes the document and StatementChanged runs.
  void SetSQB(TSQB *Value);
  // The bound statement's; Default without one.
  bool HasPivotDefinition(bool Default) const;

  bool IsDocumentReady() override { return true; }
  // The bound statement's needs-re-run flag; True without one.
  bool IsModified() override;
  void SetModified(bool Value) override;
  // After the Open action the field list is rebuilt first; always True.
  bool NotifyFileAction(bool Before, TAction *Action) override;
  // The field names of the statement's definitions and field properties,
  // sorted; with a connected connection also those of the real result (see
  // OpenStatementStructure), whose pivot columns give their label and format
  // to field properties the user left as they were.
  void RefreshFieldList() override;
  void AfterDocumentLoaded() override;
  // Nothing here.
  virtual void StatementChanged();

  // The servant settings, then the bound statement takes the source's.
  void Assign(TPersistent *Source) override;

  // Opens the statement structure only on the connection, through a browse
  // shell of its own; Names (when given) gets the result's field names,
  // Defs (when given) takes the result's fields, its new float, currency and
  // BCD definitions without a format getting "###,##0.00;-###,##0.00;""",
  // new date and date-time ones "YYYY-MM-DD", new time ones "hh:nn:ss".
  // The statement is given its data set back whatever happens. False (and
  // nothing changed) when the open failed or there is no statement or
  // connection.
  bool OpenStatementStructure(TStrings *Names, TFieldDefsCollection *Defs);

private:
  QPointer<TSQB> FSQB;
};
