/*
 * Sorts a data set by creating index definitions and making one of them current, and reads the
 * present sort back from the current index. The data set is reached through its published
 * properties, so one without index support yields empty results instead of errors. ReadCurrentSort
 * turns the index into entries such as "NAME=1", which the query methods search; SortByFields and
 * SetSortText build such entries and ApplySortList turns them into an index. The free helpers
 * point one shared agent at the data set they are given, so that agent serves one data set at a
 * time.
 */
#include "framework/data/JDBSortAgent.h"

#include "framework/core/JStartup.h"
#include "framework/data/JDBUtils.h"
#include "platform/classes/TypInfo.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TextCompare.h"

#include <memory>

namespace {

const QString CurrentSortPrefix = QStringLiteral("CURRENT_SORT_");

// Returns null for a missing object, a missing property or one of another kind, so callers can use
// the accessor for that kind without a further test.
const TPropInfo *Published(const QObject *Object, const char *Name, TTypeKind Kind) {
  if (!Object)
    return nullptr;
  const TPropInfo *Info = GetPropInfo(Object, QString::fromLatin1(Name));
  return Info && Info->Kind == Kind ? Info : nullptr;
}

QString EntryText(const QString &Name, TSortDirection Direction) {
  // 0 stands for ascending and 1 for descending: "NAME" sorted descending becomes "NAME=1".
  return Name + u'=' + QString::number(int(Direction));
}

int IndexOfText(const QStringList &List, const QString &Text) {
  for (int I = 0; I < List.size(); ++I)
    if (SameText(List[I], Text))
      return I;
  return -1;
}

// Entry as GetSortEntry reads it.
void ParseEntry(const QString &Entry, QString &Name, int &Direction) {
  const qsizetype Eq = Entry.indexOf(u'=');
  bool Ok = false;
  if (Eq >= 0) {
    Name = Entry.left(Eq);
    Direction = Entry.mid(Eq + 1).toInt(&Ok);
    if (!Ok)
      Direction = -1;
  } else {
    Name = Entry;
    Direction = Entry.toInt(&Ok);
    if (!Ok)
      Direction = 0;
  }
}

std::unique_ptr<TDBSortAgent> &Shared() {
  // Empty until SortAgentInitialization and again after SortAgentFinalization, so DBSortAgent can
  // return null.
  static std::unique_ptr<TDBSortAgent> Agent;
  return Agent;
}

} // namespace

// ---------------------------------------------------------------------------
// Properties

TIndexDefs *TDBSortAgent::GetIndexDefs() const {
  const TPropInfo *Info = Published(FDataSet, "IndexDefs", TTypeKind::Class);
  if (!Info)
    return nullptr;
  // A getter that throws counts as having no definitions, and ReadCurrentSort then falls back on
  // IndexFieldNames.
  try {
    return qobject_cast<TIndexDefs *>(GetObjectProp(FDataSet, *Info));
  } catch (const std::exception &) {
    return nullptr;
  }
}

QString TDBSortAgent::GetIndexName() const {
  const TPropInfo *Info = Published(FDataSet, "IndexName", TTypeKind::String);
  return Info ? GetStrProp(FDataSet, *Info) : QString();
}

void TDBSortAgent::SetIndexName(const QString &Name) {
  if (const TPropInfo *Info = Published(FDataSet, "IndexName", TTypeKind::String))
    SetStrProp(FDataSet, *Info, Name);
}

QString TDBSortAgent::GetIndexFieldNames() const {
  const TPropInfo *Info = Published(FDataSet, "IndexFieldNames", TTypeKind::String);
  return Info ? GetStrProp(FDataSet, *Info) : QString();
}

void TDBSortAgent::SetIndexFieldNames(const QString &Text) {
  if (const TPropInfo *Info = Published(FDataSet, "IndexFieldNames", TTypeKind::String))
    SetStrProp(FDataSet, *Info, Text);
}

TIndexDef *TDBSortAgent::FindIndexDef(const QString &Name, TIndexDefs *IndexDefs) const {
  TIndexDefs *Defs = IndexDefs ? IndexDefs : GetIndexDefs();
  if (!Defs)
    return nullptr;
  // Brings the definitions up to date before the search by name; FindIndexDefByFields searches
  // them as they stand.
  Defs->Update();
  return Defs->FindIndexDef(Name);
}

TIndexDef *TDBSortAgent::GetCurrentIndexDef() const {
  const QString Name = GetIndexName();
  return Name.isEmpty() ? nullptr : FindIndexDef(Name);
}

TIndexDef *TDBSortAgent::FindIndexDefByFields(const QString &Fields, TIndexDefs *IndexDefs) const {
  TIndexDefs *Defs = IndexDefs ? IndexDefs : GetIndexDefs();
  if (!Defs)
    return nullptr;
  for (int I = 0; I < Defs->Count(); ++I)
    if (SameText(Defs->GetItem(I)->Fields(), Fields))
      return Defs->GetItem(I);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Reading the sort

void TDBSortAgent::AddEntry(const QString &Name, TSortDirection Direction) {
  FSortList << EntryText(Name, Direction);
  (Direction == TSortDirection::Descending ? FDescList : FAscList) << Name;
}

bool TDBSortAgent::ReadCurrentSort() {
  // Cleared before anything can fail, so a false result leaves no entries of an earlier sort
  // behind.
  FSortList.clear();
  FAscList.clear();
  FDescList.clear();
  if (!FDataSet)
    return false;
  if (GetIndexDefs()) {
    const TIndexDef *Def = GetCurrentIndexDef();
    // With definitions present but no current index the data set counts as unsorted;
    // IndexFieldNames is not consulted.
    if (!Def)
      return false;
    const QStringList Fields = SplitFieldNames(Def->Fields());
    const QStringList Desc = SplitFieldNames(Def->DescFields());
    // An index may name its fields only in DescFields; they are then all descending.
    if (Fields.isEmpty()) {
      for (const QString &Name : Desc)
        AddEntry(Name, TSortDirection::Descending);
      return !Desc.isEmpty();
    }
    const bool AllDescending = Def->Options() & ixDescending;
    // The descending option covers the whole index, otherwise DescFields decides field by field:
    // Fields "A;B" with DescFields "B" gives "A=0" and "B=1".
    for (const QString &Name : Fields)
      AddEntry(Name, AllDescending || IndexOfText(Desc, Name) >= 0 ? TSortDirection::Descending
                                                                  : TSortDirection::Ascending);
    return true;
  }
  const QString Names = GetIndexFieldNames();
  if (Names.isEmpty())
    return false;
  // The text goes in as one entry, not split: "A;B" becomes "A;B=0", so a search for "A" alone
  // does not find it.
  AddEntry(Names, TSortDirection::Ascending);
  return true;
}

bool TDBSortAgent::GetSortEntry(int Index, QString &Name, int &Direction) const {
  if (Index < 0 || Index >= FSortList.size())
    return false;
  ParseEntry(FSortList[Index], Name, Direction);
  return true;
}

TSortDirection TDBSortAgent::GetFieldSortDirection(const QString &FieldName, bool ReRead) {
  if (ReRead)
    ReadCurrentSort();
  // Compares whole entries, name and direction together, so each direction needs its own search.
  // Without ReRead the answer comes from the entries last read.
  if (IndexOfText(FSortList, EntryText(FieldName, TSortDirection::Ascending)) >= 0)
    return TSortDirection::Ascending;
  if (IndexOfText(FSortList, EntryText(FieldName, TSortDirection::Descending)) >= 0)
    return TSortDirection::Descending;
  return TSortDirection::None;
}

TSortDirection TDBSortAgent::GetColumnSortDirection(const QObject *Column, bool ReRead) {
  // The field name is read as a published property, so no particular column class is required; a
  // null column answers None.
  const TPropInfo *Info = Published(Column, "FieldName", TTypeKind::String);
  if (!Info)
    return TSortDirection::None;
  return GetFieldSortDirection(GetStrProp(Column, *Info), ReRead);
}

bool TDBSortAgent::GetSortField(QString &Name) {
  ReadCurrentSort();
  int Direction;
  return GetSortEntry(0, Name, Direction);
}

QString TDBSortAgent::GetSortFieldOrIndexFieldNames() {
  QString Name;
  GetSortField(Name);
  return Name.isEmpty() ? GetIndexFieldNames() : Name;
}

bool TDBSortAgent::GetSortFieldAndDirection(QString &Name, TSortDirection &Direction) {
  ReadCurrentSort();
  int Value;
  if (!GetSortEntry(0, Name, Value))
    return false;
  // A direction other than 0 or 1, such as the -1 of an unreadable number, is reported as None,
  // yet the result is still true.
  Direction = Value == 0 ? TSortDirection::Ascending
                         : (Value == 1 ? TSortDirection::Descending : TSortDirection::None);
  return true;
}

bool TDBSortAgent::IsSortAscending() const {
  QString Name;
  int Direction;
  // No entry counts as ascending. The entries last read are used, so call ReadCurrentSort first if
  // the index may have changed.
  return !GetSortEntry(0, Name, Direction) || Direction == 0;
}

void TDBSortAgent::SetSortAscending(bool Ascending) {
  QString Name;
  int Direction;
  if (!GetSortEntry(0, Name, Direction) || (Direction == 0) == Ascending)
    return;
  // Only the first entry is sorted again; further fields of a combined sort are dropped.
  SortByFields(Name, Ascending ? TSortDirection::Ascending : TSortDirection::Descending, false);
}

// ---------------------------------------------------------------------------
// Sorting

void TDBSortAgent::SortByFields(const QString &Fields, TSortDirection Direction, bool Toggle) {
  if (Fields.isEmpty())
    return;
  // Refreshes the entries, which is why the direction below is asked for without reading again.
  ReadCurrentSort();
  const QStringList Names = Fields.split(u';', Qt::SkipEmptyParts);
  QStringList List;
  if (Names.size() > 1) {
    // Several fields all take the given direction; Toggle has no effect on them.
    for (const QString &Name : Names)
      List << EntryText(Name, Direction);
  } else {
    const QString &Name = Names.first();
    const TSortDirection Now = GetFieldSortDirection(Name, false);
    TSortDirection New = Direction;
    // Toggle reverses a field already in the sort: "NAME=0" becomes "NAME=1". A field not yet in
    // it starts ascending whatever Direction says. Without Toggle, a sorted field takes Direction.
    if (Toggle && Now != TSortDirection::None)
      New = Now == TSortDirection::Ascending ? TSortDirection::Descending : TSortDirection::Ascending;
    else if (Now == TSortDirection::None)
      New = TSortDirection::Ascending;
    else if (FSortList.size() == 1 && Now == Direction)
      return; // sorted so already
    List << EntryText(Name, New);
  }
  ApplySortList(List);
}

void TDBSortAgent::SetSortText(const QString &Text) {
  if (Text.isEmpty()) {
    ClearIndexName();
    return;
  }
  QStringList List;
  // Entries without a direction become ascending: "A;B=1" sorts by A ascending, then B descending.
  for (const QString &Entry : Text.split(u';', Qt::SkipEmptyParts))
    List << (Entry.contains(u'=') ? Entry : EntryText(Entry, TSortDirection::Ascending));
  ApplySortList(List);
}

void TDBSortAgent::ApplySortList(const QStringList &List) {
  TIndexDefs *Defs = GetIndexDefs();
  if (!Defs)
    return;
  // Brings the list up to date first, because the numbering below depends on the names already in
  // it.
  Defs->Update();
  // The CURRENT_SORT_ definitions there are, in list order, by number.
  QList<int> Numbers;
  QStringList Names;
  for (int I = 0; I < Defs->Count(); ++I) {
    const QString &Name = Defs->GetItem(I)->Name();
    if (!Name.contains(CurrentSortPrefix))
      continue;
    bool Ok = false;
    // Takes what follows the prefix: "CURRENT_SORT_12" gives 12, and a rest that is no number
    // gives 0. A number already seen is skipped, so Numbers and Names stay in step.
    int N = Name.mid(CurrentSortPrefix.size()).toInt(&Ok);
    if (!Ok)
      N = 0;
    if (Numbers.contains(N))
      continue;
    Numbers << N;
    Names << Name;
  }
  QStringList Fields, Descending;
  for (const QString &Entry : List) {
    QString Name;
    int Direction;
    ParseEntry(Entry, Name, Direction);
    QStringList Resolved;
    if (const TField *F = FDataSet->FindField(Name)) {
      // A lookup field is replaced by the key fields it depends on, which can be several; the
      // direction then applies to each of them.
      Resolved = F->FieldKind() == fkLookup ? SplitFieldNames(F->KeyFields()) : QStringList{F->FieldName()};
    } else if (FDataSet->FieldCount() > 0) {
      // A name the data set does not know falls back on its first field. With no fields present
      // the name is used as given.
      Resolved << FDataSet->Fields()[0]->FieldName();
    } else {
      Resolved << Name;
    }
    Fields << Resolved;
    if (Direction == 1)
      Descending << Resolved;
  }
  if (Fields.join(u';').isEmpty()) {
    ClearIndexName();
    return;
  }
  // Counts on from the last number in the list: after CURRENT_SORT_3 comes CURRENT_SORT_4.
  const QString Base = Numbers.isEmpty() ? CurrentSortPrefix + u'0' : CurrentSortPrefix + QString::number(Numbers.last() + 1);
  QString Name = Base;
  // If that name is taken, digits are appended: CURRENT_SORT_4 is tried, then CURRENT_SORT_40,
  // then CURRENT_SORT_41.
  for (int Counter = 0; Defs->IndexOf(Name) >= 0; ++Counter)
    Name = Base + QString::number(Counter);
  TIndexDef *Def;
  {
    // The inner braces end this update scope before the index is made current below.
    TUpdateScope<TCollection> Update(Defs);
    Def = Defs->AddIndexDef();
    Def->SetName(Name);
    Def->SetFields(Fields.join(u';'));
    Def->SetDescFields(Descending.join(u';'));
  }
  try {
    SetIndexName(Name);
  } catch (...) {
    // An index that cannot be made current is no sort: it goes.
    if (const TIndexDef *Added = Defs->FindIndexDef(Name); Added == Def)
      Defs->Delete(Def->Index());
    throw;
  }
  // Numbers was gathered before the new index was added. With 0 to 3 present, adding 4 removes 0
  // and leaves four. This comes after the switch, so the index that was current is free to go.
  if (Numbers.size() > 3)
    DeleteIndex(Names.first(), Defs);
}

bool TDBSortAgent::DeleteIndex(const QString &Name, TIndexDefs *IndexDefs) {
  TIndexDefs *Defs = IndexDefs ? IndexDefs : GetIndexDefs();
  if (!Defs)
    return false;
  // Looked up by name, which also updates the list; a name not found gives false and changes
  // nothing.
  TIndexDef *Def = FindIndexDef(Name, Defs);
  if (!Def)
    return false;
  try {
    // The current index is released first, so the data set is not left sorting by a definition
    // that is about to go.
    if (SameText(GetIndexName(), Name))
      ClearIndexName();
    auto *Client = qobject_cast<TClientDataSet *>(FDataSet.data());
    // A client data set deletes its own indexes through its own method; a list belonging to
    // something else only loses the item.
    if (Client && Client->IndexDefs() == Defs)
      Client->DeleteIndex(Def->Name());
    else
      Defs->Delete(Def->Index());
  } catch (const std::exception &) {
    // What cannot be deleted stays; the sort goes on without it.
  }
  // True says that the definition was found, not that it is gone.
  return true;
}

// ---------------------------------------------------------------------------
// The shared agent and the helpers

TDBSortAgent *DBSortAgent() { return Shared().get(); }

void SortAgentInitialization() { Shared() = std::make_unique<TDBSortAgent>(); }

void SortAgentFinalization() { Shared().reset(); }

void InstallSortAgentUnit() { InstallStartupUnit(QStringLiteral("DataAccess"), QStringLiteral("SortAgent"), SortAgentInitialization, SortAgentFinalization); }

TDBSortAgent *SortAgentFor(TDataSet *DataSet) {
  // Before start-up (and in tests without it) one agent of this unit serves.
  static TDBSortAgent Fallback;
  TDBSortAgent *Agent = DBSortAgent() ? DBSortAgent() : &Fallback;
  // Each call points the agent at another data set, so use the returned pointer before the next
  // helper call.
  Agent->SetDataSet(DataSet);
  return Agent;
}

TIndexDefs *GetDataSetIndexDefs(TDataSet *DataSet) { return SortAgentFor(DataSet)->GetIndexDefs(); }
QString GetDataSetIndexName(TDataSet *DataSet) { return SortAgentFor(DataSet)->GetIndexName(); }
QString GetDataSetIndexFieldNames(TDataSet *DataSet) { return SortAgentFor(DataSet)->GetIndexFieldNames(); }
void SetDataSetIndexFieldNames(TDataSet *DataSet, const QString &Text) {
  SortAgentFor(DataSet)->SetIndexFieldNames(Text);
}

TIndexDef *FindIndexDefByFields(TIndexDefs *IndexDefs, const QString &Fields) {
  if (!IndexDefs)
    return nullptr;
  // An owner that is no data set gives null here, and the search still works because the
  // definitions are passed along.
  return SortAgentFor(qobject_cast<TDataSet *>(IndexDefs->GetOwner()))->FindIndexDefByFields(Fields, IndexDefs);
}

QString ExtractFirstFieldName(const QString &Text) { return ExtractFirstListItem(Text); }

void EnsureFieldIndexes(TIndexDefs *IndexDefs, TDataSet *DataSet) {
  if (!IndexDefs || !DataSet)
    return;
  for (int I = 0; I < DataSet->FieldCount(); ++I) {
    const TField *F = DataSet->Fields()[I];
    switch (F->DataType()) {
    case ftString:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      break;
    default:
      // Continues the field loop, so fields of other types get no index.
      continue;
    }
    bool Found = false;
    for (int J = 0; J < IndexDefs->Count() && !Found; ++J)
      if (SameText(IndexDefs->GetItem(J)->Fields(), F->FieldName())) {
        // A definition on just this field is reused with its options cleared, so a descending
        // option, for example, is removed.
        IndexDefs->GetItem(J)->SetOptions({});
        Found = true;
      }
    if (Found)
      continue;
    // Default fields have no component name: their field name stands in, so
    // each field gets its own definition.
    const QString Name = QStringLiteral("IDX_") + (F->Name().isEmpty() ? F->FieldName() : F->Name());
    // A definition that has the name but covers other fields is left alone, and the field then
    // gets none.
    if (IndexDefs->IndexOf(Name) < 0)
      IndexDefs->Add(Name, F->FieldName(), {});
  }
}
