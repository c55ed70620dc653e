#pragma once
// A history of SQL texts: a stored component holding a list of statements and
// the index of the current one, kept in files of the extension ".sqh". Its
// state text is its own object text. As an SQL document its SQL, of every
// kind, is the current entry's: reading or writing it first adds an entry to
// an empty history and brings Current into the list (-1 for an empty list, a
// value outside it becomes 0).
//
// LoadFromFile reads the whole file before it changes anything: a file that
// does not read raises naming it and leaves the history as it was. SaveToFile
// replaces the file only once the new one is complete.

#include "framework/core/JProps.h"
#include "framework/data/JSqlHolder.h"
#include "framework/data/JSqlItems.h"

class TSQLTextHistory : public TStoredComponent, public ISQLDocument {
  Q_OBJECT
  Q_PROPERTY(TSQLTextCollection *SQLTextCollection READ SQLTextCollection WRITE SetSQLTextCollection)
  Q_PROPERTY(int Current READ Current WRITE SetCurrent)

public:
  Q_INVOKABLE explicit TSQLTextHistory(TComponent *AOwner = nullptr);
  ~TSQLTextHistory() override;

  TSQLTextCollection *SQLTextCollection() const { return FSQLTextCollection; }
  // Copies the entries.
  void SetSQLTextCollection(TSQLTextCollection *Value);
  int Current() const { return FCurrent; }
  void SetCurrent(int Value) { FCurrent = Value; }

  // ISQLHolder: every kind is the current entry's SQL.
  TStrings *GetSQL() override;
  void SetSQL(const TStrings &Lines) override;
  TStrings *GetSQLLines(int Kind) override;
  void SetSQLLines(int Kind, const TStrings &Lines) override;
  QString GetSQLText() override;
  void SetSQLText(const QString &Text) override;
  QString GetSQLTextByKind(int Kind) override;
  void SetSQLTextByKind(const QString &Text, int Kind) override;

  // ISQLDocument
  bool IsDocumentFile(const QString &FileName) override;
  QString GetDefaultExt() override { return QStringLiteral(".sqh"); }
  void SaveToFile(const QString &FileName) override;
  // EReadError naming the file when its text does not read; the history is
  // then unchanged.
  void LoadFromFile(const QString &FileName) override;
  void NewDocument() override { NewStored(); }

  // Empties the history, then AddScript.
  void LoadFromText(const QString &Text);
  // One entry per statement of the script (SplitSQLStatements), appended.
  void AddScript(const QString &Text);

  // Also empties the list of entries.
  void ClearStored() override;
  // The state text := this component's object text.
  void StoreProps() override;
  // Reads the object text kept (its first line made this component's header).
  void LoadProps() override;

private:
  // Current brought into the list.
  void NormalizeCurrent();
  // The current entry; one is added to an empty list.
  TSQLTextItem *CurrentItem();

  TSQLTextCollection *FSQLTextCollection;
  int FCurrent = -1;
};
