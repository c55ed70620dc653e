#pragma once
// Interfaces through which editors and servants reach any object that carries
// SQL text, whatever its class: ISQLHolder (the object's SQL texts by kind) and
// ISQLDocument (an SQL holder kept in a file of its own extension).

#include "platform/rtl/Interface.h"

#include <QString>

class TStrings;

// Kinds of SQL text: 1 the init SQL, 2 the final SQL, any other value the main
// SQL. An object with only one SQL text answers and sets that text for every kind.
enum TSQLTextKind : int { sqkMain = 0, sqkInit = 1, sqkFinal = 2 };
// sqkInit, sqkFinal, or sqkMain for any other value.
inline TSQLTextKind SQLTextKindOf(int Kind) {
  return Kind == sqkInit || Kind == sqkFinal ? TSQLTextKind(Kind) : sqkMain;
}

class ISQLHolder : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{2B1B7308-8DCF-43AE-BE32-B5CBE4128B95}")
  // The main SQL lines.
  virtual TStrings *GetSQL() = 0;
  virtual void SetSQL(const TStrings &Lines) = 0;
  // The lines of a kind.
  virtual TStrings *GetSQLLines(int Kind) = 0;
  virtual void SetSQLLines(int Kind, const TStrings &Lines) = 0;
  // The main SQL as one text.
  virtual QString GetSQLText() = 0;
  virtual void SetSQLText(const QString &Text) = 0;
  // The text of a kind.
  virtual QString GetSQLTextByKind(int Kind) = 0;
  virtual void SetSQLTextByKind(const QString &Text, int Kind) = 0;
};

class ISQLDocument : public virtual ISQLHolder {
public:
  KELMO_INTERFACE_ID("{DF557E39-26B4-4707-96B8-CE568842015D}")
  // True when the file name's extension is the default extension, letter case aside.
  virtual bool IsDocumentFile(const QString &FileName) = 0;
  // The default extension with its leading point (".SQB").
  virtual QString GetDefaultExt() = 0;
  virtual void SaveToFile(const QString &FileName) = 0;
  virtual void LoadFromFile(const QString &FileName) = 0;
  // Makes the document a new, empty one.
  virtual void NewDocument() = 0;
};

// IsDocumentFile's rule for implementers: the upper-cased extension of the
// name (with its point) equals the upper-cased default extension.
bool SQLDocumentFileMatches(const QString &FileName, const QString &DefaultExt);
