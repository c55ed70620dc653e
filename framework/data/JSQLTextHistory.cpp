/*
 * Holds SQL statements in a collection plus the index of the current one, and answers the SQL and
 * document calls from that one entry. The getters and setters end in CurrentItem, so even a read
 * can add an entry and move the index. The persisted form is the component's own object text in
 * RawText: StoreProps writes it and LoadProps reads it back into the same object.
 */
#include "framework/data/JSQLTextHistory.h"

#include "framework/core/JObjectText.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/ConfigFile.h"
#include "platform/rtl/Exception.h"

TSQLTextHistory::TSQLTextHistory(TComponent *AOwner)
    : TStoredComponent(AOwner), FSQLTextCollection(new TSQLTextCollection()) {
  RawTextMode = true;
}

TSQLTextHistory::~TSQLTextHistory() { delete FSQLTextCollection; }

void TSQLTextHistory::SetSQLTextCollection(TSQLTextCollection *Value) {
  // Null and the own collection are ignored. Only the contents are copied, so the pointer stays
  // the one made in the constructor and freed in the destructor.
  if (Value && Value != FSQLTextCollection)
    FSQLTextCollection->Assign(Value);
}

void TSQLTextHistory::NormalizeCurrent() {
  // With 3 entries an index of 5 or -1 becomes 0 and 2 stays 2.
  if (FSQLTextCollection->Count() == 0)
    FCurrent = -1;
  else if (FCurrent < 0 || FCurrent >= FSQLTextCollection->Count())
    FCurrent = 0;
}

TSQLTextItem *TSQLTextHistory::CurrentItem() {
  if (FSQLTextCollection->Count() == 0)
    FSQLTextCollection->Add();
  // Has to come after the Add above: the list then has at least one entry, so the index given to
  // GetItem is in range.
  NormalizeCurrent();
  return FSQLTextCollection->GetItem(FCurrent);
}

TStrings *TSQLTextHistory::GetSQL() { return &CurrentItem()->GetStrings(); }

void TSQLTextHistory::SetSQL(const TStrings &Lines) { CurrentItem()->SetStrings(Lines); }

TStrings *TSQLTextHistory::GetSQLLines(int Kind) {
  (void)Kind;
  return GetSQL();
}

void TSQLTextHistory::SetSQLLines(int Kind, const TStrings &Lines) {
  (void)Kind;
  SetSQL(Lines);
}

QString TSQLTextHistory::GetSQLText() { return CurrentItem()->GetText(); }

void TSQLTextHistory::SetSQLText(const QString &Text) { CurrentItem()->SetText(Text); }

QString TSQLTextHistory::GetSQLTextByKind(int Kind) {
  (void)Kind;
  return GetSQLText();
}

void TSQLTextHistory::SetSQLTextByKind(const QString &Text, int Kind) {
  (void)Kind;
  SetSQLText(Text);
}

bool TSQLTextHistory::IsDocumentFile(const QString &FileName) {
  return SQLDocumentFileMatches(FileName, GetDefaultExt());
}

void TSQLTextHistory::SaveToFile(const QString &FileName) { TStoredComponent::SaveToFile(FileName); }

void TSQLTextHistory::LoadFromFile(const QString &FileName) {
  const QString Text = AnsiToWide(ReadConfigFile(FileName));
  // Read into a scratch history first: setting the state text swallows the
  // errors of reading it and would leave a half-read history.
  try {
    TSQLTextHistory Check;
    Check.SetName(Name());
    Check.RawText = Text;
    Check.LoadProps();
  } catch (const std::exception &E) {
    const auto *Known = dynamic_cast<const Exception *>(&E);
    throw EReadError(QStringLiteral("The SQL history \"%1\" cannot be read: %2")
                         .arg(FileName, Known ? Known->Message() : QString::fromUtf8(E.what())));
  }
  // Reached only after the scratch history has read the same text without an error, since from
  // here on the old entries are gone.
  ClearStored();
  SetPropsText(Text);
  DoAfterLoad();
}

void TSQLTextHistory::LoadFromText(const QString &Text) {
  FSQLTextCollection->Clear();
  AddScript(Text);
}

void TSQLTextHistory::AddScript(const QString &Text) {
  for (const TSQLStatement &Statement : SplitSQLStatements(Text)) {
    TSQLTextItem *Item = FSQLTextCollection->Add();
    Item->SetText(Statement.Text);
    Item->SetSQLType(Statement.Kind);
    // Runs inside the loop, not after it: an index of 4 left from a cleared list becomes 0 at the
    // first new entry, whereas in a finished list of ten it would pass as valid. An index already
    // in range stays, so appending a script does not move it.
    NormalizeCurrent();
  }
}

void TSQLTextHistory::ClearStored() {
  TStoredComponent::ClearStored();
  FSQLTextCollection->Clear();
}

void TSQLTextHistory::StoreProps() {
  TStoredComponent::StoreProps();
  // Assigned after the base call, so this text is what RawText holds in the end.
  RawText = WriteComponentText(Name(), this, true);
}

void TSQLTextHistory::LoadProps() {
  TStoredComponent::LoadProps();
  if (RawText.isEmpty())
    return;
  // The corrected header goes back into RawText, so the kept text and the one read below are the
  // same.
  RawText = FixObjectHeader(RawText, this);
  ReadComponentFromText(RawText, QString(), this);
}
