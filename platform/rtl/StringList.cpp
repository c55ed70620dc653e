/*
 * Implements ordered lists of texts with an object pointer beside each. The base class builds
 * searching, bulk copying, line text, delimited text and name/value access on a few virtual
 * primitives, and the vector-backed class supplies those. In the latter, a change checks its index
 * or sorted state first, then calls Changing, edits the items and calls Changed; both
 * notifications stay silent while an update count is held. A sorted list depends on its items
 * staying in CompareStrings order, because lookups and insertions then use binary search.
 */
#include "platform/rtl/StringList.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCompare.h"

// --- TStrings

TStrings::~TStrings() = default;

void TStrings::Error(const QString &Msg, int Data) const { throw EListError(QString(Msg).arg(Data)); }

int TStrings::Add(const QString &S) {
  const int Result = Count();
  Insert(Result, S);
  return Result;
}

// Uses the index Add returns, not Count() - 1, so it also holds for a subclass whose Add places
// the text elsewhere than at the end.
int TStrings::AddObject(const QString &S, void *Obj) {
  const int Result = Add(S);
  SetObjects(Result, Obj);
  return Result;
}

void TStrings::InsertObject(int Index, const QString &S, void *Obj) {
  Insert(Index, S);
  SetObjects(Index, Obj);
}

// Equality comes from CompareStrings, so by default "ABC" finds "abc". Returns the first match, or
// -1.
int TStrings::IndexOf(const QString &S) const {
  for (int I = 0; I < Count(); ++I)
    if (CompareStrings(Strings(I), S) == 0)
      return I;
  return -1;
}

int TStrings::IndexOfObject(void *Obj) const {
  for (int I = 0; I < Count(); ++I)
    if (Objects(I) == Obj)
      return I;
  return -1;
}

void TStrings::Exchange(int Index1, int Index2) {
  BeginUpdate();
  const QString S = Strings(Index1);
  void *O = Objects(Index1);
  SetStrings(Index1, Strings(Index2));
  SetObjects(Index1, Objects(Index2));
  SetStrings(Index2, S);
  SetObjects(Index2, O);
  EndUpdate();
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex)
    return;
  BeginUpdate();
  const QString S = Strings(CurIndex);
  void *O = Objects(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, S, O);
  EndUpdate();
}

void TStrings::AddStrings(const TStrings &Source) {
  BeginUpdate();
  for (int I = 0; I < Source.Count(); ++I)
    AddObject(Source.Strings(I), Source.Objects(I));
  EndUpdate();
}

void TStrings::AddStrings(const QStringList &Source) {
  BeginUpdate();
  for (const QString &S : Source)
    Add(S);
  EndUpdate();
}

void TStrings::Assign(const TStrings &Source) {
  // Without this check the Clear below would empty the source before it is copied.
  if (&Source == this)
    return;
  BeginUpdate();
  Clear();
  Delimiter = Source.Delimiter;
  QuoteChar = Source.QuoteChar;
  NameValueSeparator = Source.NameValueSeparator;
  // Items go through AddObject, so this list's own sorting and duplicates policy apply to them.
  // Object pointers are copied as they are, leaving both lists pointing at the same objects.
  AddStrings(Source);
  EndUpdate();
}

// Compares texts exactly, whatever CaseSensitive says, and ignores the objects.
bool TStrings::Equals(const TStrings &Other) const {
  if (Count() != Other.Count())
    return false;
  for (int I = 0; I < Count(); ++I)
    if (Strings(I) != Other.Strings(I))
      return false;
  return true;
}

QStringList TStrings::ToStringList() const {
  QStringList L;
  L.reserve(Count());
  for (int I = 0; I < Count(); ++I)
    L.append(Strings(I));
  return L;
}

// Calls nest: SetUpdateState runs just when the count leaves zero and when it returns to zero, so
// each BeginUpdate needs its EndUpdate.
void TStrings::BeginUpdate() {
  if (FUpdateCount++ == 0)
    SetUpdateState(true);
}

void TStrings::EndUpdate() {
  if (--FUpdateCount == 0)
    SetUpdateState(false);
}

void TStrings::Changing() {
  if (FUpdateCount == 0 && OnChanging)
    OnChanging(this);
}

void TStrings::Changed() {
  if (FUpdateCount == 0 && OnChange)
    OnChange(this);
}

// The break after the last line matters: "a" followed by an empty item gives "a\r\n\r\n", which
// SetText reads back as two items.
QString TStrings::Text() const {
  QString R;
  for (int I = 0; I < Count(); ++I) {
    R += Strings(I);
    R += QLatin1String("\r\n");
  }
  return R;
}

void TStrings::SetText(const QString &Value) {
  BeginUpdate();
  Clear();
  const qsizetype N = Value.size();
  qsizetype P = 0;
  while (P < N) {
    const qsizetype Start = P;
    while (P < N && Value[P] != QLatin1Char('\r') && Value[P] != QLatin1Char('\n'))
      ++P;
    Add(Value.mid(Start, P - Start));
    // Taking at most one CR and then one LF makes CR LF a single break. "a\r\n\r\nb" gives "a", ""
    // and "b", while a break at the very end adds no empty item.
    if (P < N && Value[P] == QLatin1Char('\r'))
      ++P;
    if (P < N && Value[P] == QLatin1Char('\n'))
      ++P;
  }
  EndUpdate();
}

namespace {

bool NeedsQuotes(const QString &S, QChar Quote, QChar Delim) {
  for (QChar C : S)
    if (C.unicode() <= ' ' || C == Quote || C == Delim)
      return true;
  return false;
}

} // namespace

QString TStrings::DelimitedText() const {
  // A lone empty item is written as two quote characters, since an empty result already means an
  // empty list.
  if (Count() == 1 && Strings(0).isEmpty())
    return QString(QuoteChar) + QuoteChar;
  QString R;
  for (int I = 0; I < Count(); ++I) {
    QString S = Strings(I);
    // With the default characters, a"b becomes "a""b" and a b becomes "a b".
    if (NeedsQuotes(S, QuoteChar, Delimiter))
      S = QuoteChar + QString(S).replace(QuoteChar, QString(QuoteChar) + QuoteChar) + QuoteChar;
    if (I > 0)
      R += Delimiter;
    R += S;
  }
  return R;
}

void TStrings::SetDelimitedText(const QString &Value) {
  BeginUpdate();
  Clear();
  const qsizetype N = Value.size();
  auto IsBlank = [&](qsizetype I) { return I < N && Value[I].unicode() >= 1 && Value[I].unicode() <= ' '; };
  qsizetype P = 0;
  while (IsBlank(P))
    ++P;
  // A NUL character outside quotes ends the parse. Blanks separate items just as the delimiter
  // does, so a b,c gives three items.
  while (P < N && Value[P].unicode() != 0) {
    QString S;
    if (Value[P] == QuoteChar) {
      // Quoted item: doubled quotes stand for one; an unclosed quote runs to the end.
      ++P;
      while (P < N) {
        if (Value[P] == QuoteChar) {
          if (P + 1 < N && Value[P + 1] == QuoteChar) {
            S += QuoteChar;
            P += 2;
            continue;
          }
          ++P;
          break;
        }
        S += Value[P++];
      }
    } else {
      const qsizetype Start = P;
      while (P < N && Value[P].unicode() > ' ' && Value[P] != Delimiter)
        ++P;
      S = Value.mid(Start, P - Start);
    }
    Add(S);
    while (IsBlank(P))
      ++P;
    if (P < N && Value[P] == Delimiter) {
      // A delimiter at the very end stands for one more empty item: "a," gives "a" and "". The
      // loop would otherwise stop without adding it.
      if (P + 1 == N)
        Add(QString());
      do
        ++P;
      while (IsBlank(P));
    }
  }
  EndUpdate();
}

QString TStrings::CommaText() const {
  // DelimitedText reads its two characters from the fields, so they are set to comma and double
  // quote for the call and then put back.
  TStrings &Self = const_cast<TStrings &>(*this);
  const QChar D = Delimiter, Q = QuoteChar;
  Self.Delimiter = QLatin1Char(',');
  Self.QuoteChar = QLatin1Char('"');
  const QString R = DelimitedText();
  Self.Delimiter = D;
  Self.QuoteChar = Q;
  return R;
}

void TStrings::SetCommaText(const QString &Value) {
  const QChar D = Delimiter, Q = QuoteChar;
  Delimiter = QLatin1Char(',');
  QuoteChar = QLatin1Char('"');
  SetDelimitedText(Value);
  Delimiter = D;
  QuoteChar = Q;
}

QString TStrings::Names(int Index) const {
  const QString S = Strings(Index);
  const qsizetype P = S.indexOf(NameValueSeparator);
  return P > 0 ? S.left(P) : QString();
}

// Accepts a negative index so that Values can pass on the -1 of IndexOfName and get an empty
// string. The first separator splits the line: "a=b=c" has the value "b=c".
QString TStrings::ValueFromIndex(int Index) const {
  if (Index < 0)
    return QString();
  const QString S = Strings(Index);
  const qsizetype P = S.indexOf(NameValueSeparator);
  return P >= 0 ? S.mid(P + 1) : QString();
}

// An empty value deletes the line. A negative index with a value first adds an empty line, which
// then becomes "=Value".
void TStrings::SetValueFromIndex(int Index, const QString &Value) {
  if (Value.isEmpty()) {
    if (Index >= 0)
      Delete(Index);
    return;
  }
  if (Index < 0)
    Index = Add(QString());
  SetStrings(Index, Names(Index) + NameValueSeparator + Value);
}

int TStrings::IndexOfName(const QString &Name) const {
  for (int I = 0; I < Count(); ++I) {
    const QString S = Strings(I);
    const qsizetype P = S.indexOf(NameValueSeparator);
    // Lines without a separator never match, even when their whole text equals Name.
    if (P >= 0 && CompareStrings(S.left(P), Name) == 0)
      return I;
  }
  return -1;
}

QString TStrings::Values(const QString &Name) const { return ValueFromIndex(IndexOfName(Name)); }

// Replacing an existing line goes through SetStrings, which a sorted TStringList refuses with
// EListError; adding a new name works there.
void TStrings::SetValues(const QString &Name, const QString &Value) {
  int I = IndexOfName(Name);
  if (Value.isEmpty()) {
    if (I >= 0)
      Delete(I);
    return;
  }
  if (I < 0)
    Add(Name + NameValueSeparator + Value);
  else
    SetStrings(I, Name + NameValueSeparator + Value);
}

// Searches, sorting and name lookups share this comparison, so the case flag changes matching and
// order together.
int TStrings::CompareStrings(const QString &A, const QString &B) const {
  return FCaseSensitive ? AnsiCompareStr(A, B) : AnsiCompareText(A, B);
}

// --- TStringList

TStringList::TStringList(const QStringList &Items) { AddStrings(Items); }

TStringList::~TStringList() {
  // Handlers are dropped first so that clearing does not call out with a list that is being
  // destroyed. ObjectDeleter stays set, so Clear still releases owned objects.
  OnChange = nullptr;
  OnChanging = nullptr;
  Clear();
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count())
    Error(QStringLiteral("List index out of bounds (%1)"), Index);
}

QString TStringList::Strings(int Index) const {
  CheckIndex(Index);
  return FItems[size_t(Index)].S;
}

void TStringList::SetStrings(int Index, const QString &S) {
  if (FSorted)
    throw EListError(QStringLiteral("Operation not allowed on sorted list"));
  CheckIndex(Index);
  Changing();
  FItems[size_t(Index)].S = S;
  Changed();
}

void *TStringList::Objects(int Index) const {
  CheckIndex(Index);
  return FItems[size_t(Index)].Obj;
}

// Allowed on a sorted list, as objects play no part in the order. The old pointer is overwritten
// without a call to ObjectDeleter.
void TStringList::SetObjects(int Index, void *Obj) {
  CheckIndex(Index);
  Changing();
  FItems[size_t(Index)].Obj = Obj;
  Changed();
}

int TStringList::Add(const QString &S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const QString &S, void *Obj) {
  int Index = Count();
  // Find sets Index to the sorted position whether or not it finds S; an unsorted list keeps
  // Count() and appends. The duplicates policy therefore acts only on sorted lists. With dupIgnore
  // the existing item keeps its own object and Obj is not stored.
  if (FSorted && Find(S, Index)) {
    switch (FDuplicates) {
    case dupIgnore: return Index;
    case dupError: throw EListError(QStringLiteral("String list does not allow duplicates"));
    case dupAccept: break;
    }
  }
  InsertItem(Index, S, Obj);
  return Index;
}

void TStringList::Insert(int Index, const QString &S) {
  if (FSorted)
    throw EListError(QStringLiteral("Operation not allowed on sorted list"));
  if (Index < 0 || Index > Count())
    Error(QStringLiteral("List index out of bounds (%1)"), Index);
  InsertItem(Index, S, nullptr);
}

// Does not check Index; callers must pass 0 to Count().
void TStringList::InsertItem(int Index, const QString &S, void *Obj) {
  Changing();
  FItems.insert(FItems.begin() + Index, TItem{S, Obj});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  void *Obj = FItems[size_t(Index)].Obj;
  FItems.erase(FItems.begin() + Index);
  // The item has already left the list, so a deleter that looks at the list no longer finds it.
  if (Obj && ObjectDeleter)
    ObjectDeleter(Obj);
  Changed();
}

void TStringList::Clear() {
  if (FItems.empty())
    return;
  Changing();
  std::vector<TItem> Old;
  // Swapping the items out first means deleters see an empty list.
  Old.swap(FItems);
  if (ObjectDeleter)
    for (TItem &I : Old)
      if (I.Obj)
        ObjectDeleter(I.Obj);
  Changed();
}

int TStringList::IndexOf(const QString &S) const {
  if (!FSorted)
    return TStrings::IndexOf(S);
  int Index;
  return Find(S, Index) ? Index : -1;
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
  Changed();
}

// Needs items in CompareStrings order. If S is absent, L ends at its insertion point: "b" in "a",
// "c" gives 1.
bool TStringList::Find(const QString &S, int &Index) const {
  bool Result = false;
  int L = 0, H = Count() - 1;
  while (L <= H) {
    const int I = (L + H) / 2;
    const int C = CompareStrings(FItems[size_t(I)].S, S);
    if (C < 0)
      L = I + 1;
    else {
      H = I - 1;
      if (C == 0) {
        Result = true;
        if (FDuplicates != dupAccept)
          L = I;
      }
    }
  }
  Index = L;
  return Result;
}

void TStringList::QuickSort(int L, int R, const std::function<int(int, int)> &Compare) {
  int I, J;
  do {
    I = L;
    J = R;
    int P = (L + R) / 2;
    do {
      while (Compare(I, P) < 0)
        ++I;
      while (Compare(J, P) > 0)
        --J;
      if (I <= J) {
        std::swap(FItems[size_t(I)], FItems[size_t(J)]);
        // Compare takes positions, not texts, so P must follow the pivot item when a swap moves
        // it. Sorting "c", "a", "b" starts with P = 1; swapping 0 and 1 moves "a" to 0, and P with
        // it.
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J)
      QuickSort(L, J, Compare);
    L = I;
  } while (I < R);
}

// Compare receives current positions and must return 0 for an item against itself, which stops the
// scans at the pivot. Equal items may change their relative order. A sorted list is left alone.
void TStringList::CustomSort(const std::function<int(TStringList *, int, int)> &Compare) {
  if (FSorted || Count() <= 1)
    return;
  Changing();
  QuickSort(0, Count() - 1, [&](int A, int B) { return Compare(this, A, B); });
  Changed();
}

void TStringList::Sort() {
  CustomSort([](TStringList *L, int A, int B) { return L->CompareStrings(L->FItems[size_t(A)].S, L->FItems[size_t(B)].S); });
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value)
    return;
  // Sorting must come before the flag is set, because CustomSort returns at once on a sorted list.
  // Duplicates already present stay.
  if (Value)
    Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == CaseSensitive())
    return;
  TStrings::SetCaseSensitive(Value);
  if (FSorted) {
    // The new case rule may order items differently, and Find relies on that order. The flag is
    // lowered because SetSorted(true) would otherwise return without sorting.
    FSorted = false;
    SetSorted(true);
  }
}
