#pragma once
// The statement document: a statement's content (TSQB2Persist) kept in a
// ".sqd" file as the reader/writer service's XML of the object: the root
// "FORM" holding one element "TSQD", the declaration naming windows-1250,
// CR LF line ends and only ASCII characters (everything from 128 up as
// character references). The component name and OnNeedParamsDialog are not
// written; empty collections of view dimensions, init/final items and
// temporary tables are left out.
//
// LoadFromFile parses and checks the whole file before it changes anything:
// a file that does not read, whose XML is damaged or that holds no "TSQD"
// element raises EReadError naming the file and leaves the document as it
// was; only then is the document cleared and the text applied. SaveToFile
// replaces the file only once the new one is complete. Without the
// reader/writer service both raise instead of writing or reading nothing.

#include "framework/data/JSQB.h"
#include "framework/data/JSqlHolder.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <memory>

class TSQD : public TSQB2Persist, public ISQLDocument {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TSQD(TComponent *AOwner = nullptr);
  ~TSQD() override;

  // Owned and kept for the application; nothing here uses it.
  TStrings *List() const { return FList.get(); }

  // ISQLHolder, served by Properties.
  TStrings *GetSQL() override { return TSQB2Persist::GetSQL(); }
  void SetSQL(const TStrings &Lines) override { TSQB2Persist::SetSQL(Lines); }
  TStrings *GetSQLLines(int Kind) override { return TSQB2Persist::GetSQLLines(Kind); }
  void SetSQLLines(int Kind, const TStrings &Lines) override { TSQB2Persist::SetSQLLines(Kind, Lines); }
  QString GetSQLText() override { return TSQB2Persist::GetSQLText(); }
  void SetSQLText(const QString &Text) override { TSQB2Persist::SetSQLText(Text); }
  QString GetSQLTextByKind(int Kind) override { return TSQB2Persist::GetSQLTextByKind(Kind); }
  void SetSQLTextByKind(const QString &Text, int Kind) override { TSQB2Persist::SetSQLTextByKind(Text, Kind); }

  // ISQLDocument
  bool IsDocumentFile(const QString &FileName) override;
  QString GetDefaultExt() override { return QStringLiteral(".SQD"); }
  // EWriteError naming the file without the reader/writer service; the
  // errors of writing the file name it too.
  void SaveToFile(const QString &FileName) override;
  // EReadError naming the file (see above); the document is then unchanged.
  void LoadFromFile(const QString &FileName) override;
  // Cleared, then Title "Nowe zestawienie SQD" and Descryption "Zestawienie SQD".
  void NewDocument() override;

  // Reading starts from a cleared document.
  bool ReadGuard(bool Active) override;

private:
  std::unique_ptr<TStringList> FList;
};
