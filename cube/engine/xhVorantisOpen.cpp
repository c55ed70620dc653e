// Opening a cube: lookup tables, component name tables, the fact-table pass
// and the binning of range-based dimensions.
//
// The fact pass reads every field through its native buffer (one call per
// field and row) and finds members by the native bytes of the key: first the
// previous row's key, then a flat open-addressing table (numbers packed into
// one 64-bit word, texts and composite tuples as bytes in one arena). A text
// is decoded and compared case-insensitively only the first time its bytes
// are met. Member order follows the program's one case-insensitive
// comparison; equality under it is equality of the case-folded texts.

#include "cube/engine/xhCubeBuilder_p.h"

#include "platform/data/Fields.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/TextCompare.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

inline uint64_t Mix64(uint64_t X) {
  X ^= X >> 33;
  X *= 0xff51afd7ed558ccdULL;
  X ^= X >> 33;
  X *= 0xc4ceb9fe1a85ec53ULL;
  X ^= X >> 33;
  return X;
}

// One cheap multiply-and-fold per 8 bytes, one full mix at the end.
inline uint64_t HashBytes(std::string_view S) {
  uint64_t H = 0x9E3779B97F4A7C15ULL * (S.size() + 1);
  const char *P = S.data();
  size_t N = S.size();
  for (; N >= 8; P += 8, N -= 8) {
    uint64_t W;
    std::memcpy(&W, P, 8);
    H = (H ^ W) * 0xbf58476d1ce4e5b9ULL;
    H ^= H >> 31;
  }
  uint64_t W = 0;
  if (N)
    std::memcpy(&W, P, N);
  return Mix64(H ^ W);
}

// Members by 64-bit keys, open addressing with linear probing.
class TIntMemberMap {
public:
  bool Find(uint64_t Key, int32_t &Member) const {
    if (FSlots.empty())
      return false;
    for (size_t I = Mix64(Key) & FMask;; I = (I + 1) & FMask) {
      const TSlot &S = FSlots[I];
      if (!S.Used)
        return false;
      if (S.Key == Key) {
        Member = S.Member;
        return true;
      }
    }
  }
  // Key must not be present yet.
  void Insert(uint64_t Key, int32_t Member) {
    if ((FCount + 1) * 2 > FSlots.size())
      Grow();
    Place({Key, Member, true});
    ++FCount;
  }

private:
  struct TSlot {
    uint64_t Key = 0;
    int32_t Member = 0;
    bool Used = false;
  };
  void Place(const TSlot &New) {
    size_t I = Mix64(New.Key) & FMask;
    while (FSlots[I].Used)
      I = (I + 1) & FMask;
    FSlots[I] = New;
  }
  void Grow() {
    std::vector<TSlot> Old(std::max<size_t>(16, FSlots.size() * 2));
    Old.swap(FSlots);
    FMask = FSlots.size() - 1;
    for (const TSlot &S : Old)
      if (S.Used)
        Place(S);
  }
  std::vector<TSlot> FSlots;
  size_t FMask = 0;
  size_t FCount = 0;
};

// Members by byte strings kept in one arena, open addressing.
class TBytesMemberMap {
public:
  bool Find(std::string_view Key, int32_t &Member) const {
    if (FSlots.empty())
      return false;
    const uint64_t H = HashBytes(Key);
    for (size_t I = H & FMask;; I = (I + 1) & FMask) {
      const TSlot &S = FSlots[I];
      if (S.Length == Empty)
        return false;
      if (S.Hash == H && S.Length == Key.size() &&
          (Key.empty() || std::memcmp(FArena.data() + S.Offset, Key.data(), Key.size()) == 0)) {
        Member = S.Member;
        return true;
      }
    }
  }
  // Key must not be present yet.
  void Insert(std::string_view Key, int32_t Member) {
    if ((FCount + 1) * 2 > FSlots.size())
      Grow();
    Place({HashBytes(Key), FArena.size(), uint32_t(Key.size()), Member});
    FArena.append(Key);
    ++FCount;
  }

private:
  static constexpr uint32_t Empty = UINT32_MAX;
  struct TSlot {
    uint64_t Hash = 0;
    size_t Offset = 0;
    uint32_t Length = Empty;
    int32_t Member = 0;
  };
  void Place(const TSlot &New) {
    size_t I = New.Hash & FMask;
    while (FSlots[I].Length != Empty)
      I = (I + 1) & FMask;
    FSlots[I] = New;
  }
  void Grow() {
    std::vector<TSlot> Old(std::max<size_t>(16, FSlots.size() * 2));
    Old.swap(FSlots);
    FMask = FSlots.size() - 1;
    for (const TSlot &S : Old)
      if (S.Length != Empty)
        Place(S);
  }
  std::vector<TSlot> FSlots;
  size_t FMask = 0;
  size_t FCount = 0;
  std::string FArena;
};

// The member already found for a key's native bytes (also -1 for a rejected
// key): the previous row's key first, then the tables. Keys of fixed-size
// numeric fields (at most 8 bytes) are packed into one word.
class TMemberCache {
public:
  void SetFixed(bool Value) { FFixed = Value; }

  bool Find(std::string_view Raw, int32_t &Member) {
    if (FFixed) {
      const uint64_t Key = Pack(Raw);
      if (FHasLast && Key == FLastKey) {
        Member = FLastMember;
        return true;
      }
      if (!FInts.Find(Key, Member))
        return false;
      Remember(Key, Member);
      return true;
    }
    if (FHasLast && Raw == std::string_view(FLastBytes)) {
      Member = FLastMember;
      return true;
    }
    if (!FBytes.Find(Raw, Member))
      return false;
    Remember(Raw, Member);
    return true;
  }

  void Insert(std::string_view Raw, int32_t Member) {
    if (FFixed) {
      const uint64_t Key = Pack(Raw);
      FInts.Insert(Key, Member);
      Remember(Key, Member);
    } else {
      FBytes.Insert(Raw, Member);
      Remember(Raw, Member);
    }
  }

private:
  static uint64_t Pack(std::string_view Raw) {
    uint64_t Key = 0;
    std::memcpy(&Key, Raw.data(), std::min<size_t>(Raw.size(), 8));
    return Key;
  }
  void Remember(uint64_t Key, int32_t Member) {
    FHasLast = true;
    FLastKey = Key;
    FLastMember = Member;
  }
  void Remember(std::string_view Raw, int32_t Member) {
    FHasLast = true;
    FLastBytes.assign(Raw.data(), Raw.size());
    FLastMember = Member;
  }

  bool FFixed = false;
  bool FHasLast = false;
  uint64_t FLastKey = 0;
  std::string FLastBytes;
  int32_t FLastMember = -1;
  TIntMemberMap FInts;
  TBytesMemberMap FBytes;
};

const QString NullStringKey = QStringLiteral(". ");
constexpr int32_t NullIntKey = INT_MIN;

QString Folded(const QString &S) { return S.toCaseFolded(); }

// One bound field: its value is fetched once per row into a native buffer.
class TValueReader {
public:
  explicit TValueReader(TField *Field) : FField(Field), FType(Field->DataType()) {
    switch (FType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftSmallint:
    case ftBoolean:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
    case ftLargeint:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftFloat:
    case ftCurrency:
      FNative = Field->DataSize() > 0 && !Field->IsBlob();
      break;
    default: FNative = false;
    }
    FBuf.resize(size_t(std::max(Field->DataSize(), 8)) + 8, 0);
  }

  TField *Field() const { return FField; }
  // The native bytes of a value have one fixed size of at most 8 bytes.
  bool FixedSize() const {
    return FNative && FType != ftString && FType != ftFixedChar && FType != ftWideString;
  }

  // False for NULL.
  bool Fetch() {
    if (FNative) {
      FNull = !FField->GetData(FBuf.data());
    } else {
      FNull = FField->IsNull();
      if (!FNull)
        FSlowText = FField->AsWideString();
    }
    return !FNull;
  }
  bool IsNull() const { return FNull; }

  // The bytes that identify the value (for caching).
  std::string_view Raw() const {
    if (FNull)
      return {};
    if (!FNative)
      return {reinterpret_cast<const char *>(FSlowText.utf16()), size_t(FSlowText.size()) * 2};
    switch (FType) {
    case ftString:
    case ftFixedChar: return {FBuf.data(), strnlen(FBuf.data(), FBuf.size())};
    case ftWideString: {
      uint16_t Len;
      std::memcpy(&Len, FBuf.data(), 2);
      return {FBuf.data() + 2, std::min<size_t>(Len, FBuf.size() - 2)};
    }
    case ftSmallint:
    case ftBoolean:
    case ftWord: return {FBuf.data(), 2};
    case ftInteger:
    case ftAutoInc:
    case ftDate: return {FBuf.data(), 4};
    default: return {FBuf.data(), 8};
    }
  }

  QString Text() const {
    if (FNull)
      return QString();
    if (!FNative)
      return FSlowText;
    const std::string_view R = Raw();
    if (FType == ftString || FType == ftFixedChar)
      return AnsiToWide(R.data(), qsizetype(R.size()));
    if (FType == ftWideString)
      return QString(reinterpret_cast<const QChar *>(R.data()), qsizetype(R.size() / 2));
    return FField->AsWideString();
  }

  double AsDouble() const {
    if (FNull)
      return 0;
    if (FNative) {
      switch (FType) {
      case ftSmallint:
      case ftBoolean: return Get<int16_t>();
      case ftWord: return Get<uint16_t>();
      case ftInteger:
      case ftAutoInc:
      case ftDate: return Get<int32_t>();
      case ftTime:
      case ftLargeint: return double(Get<int64_t>());
      case ftDateTime:
      case ftFloat:
      case ftCurrency: return Get<double>();
      default: break;
      }
    }
    return FField->AsFloat();
  }

  // Dates and times are never integer keys, whatever number they hold.
  bool IsTemporal() const { return FType == ftDate || FType == ftTime || FType == ftDateTime || FType == ftTimeStamp; }

  // The value when it is exactly a 32-bit integer (never for dates and times).
  bool ExactInt32(int32_t &V) const {
    if (IsTemporal())
      return false;
    if (FNative) {
      switch (FType) {
      case ftSmallint:
      case ftBoolean: V = Get<int16_t>(); return true;
      case ftWord: V = Get<uint16_t>(); return true;
      case ftInteger:
      case ftAutoInc: V = Get<int32_t>(); return true;
      case ftLargeint: {
        const int64_t L = Get<int64_t>();
        V = int32_t(L);
        return L >= INT_MIN && L <= INT_MAX;
      }
      default: break;
      }
    }
    double D;
    if (FNative && (FType == ftFloat || FType == ftCurrency))
      D = Get<double>();
    else {
      bool Ok = false;
      D = FSlowText.toDouble(&Ok);
      if (!Ok)
        D = FField->AsFloat();
    }
    if (!std::isfinite(D) || D != std::trunc(D) || D < INT_MIN || D > INT_MAX)
      return false;
    V = int32_t(D);
    return true;
  }

private:
  template <class T> T Get() const {
    T V;
    std::memcpy(&V, FBuf.data(), sizeof V);
    return V;
  }

  TField *FField;
  TFieldType FType;
  bool FNative = false;
  bool FNull = true;
  std::vector<char> FBuf;
  QString FSlowText;
};

// Restores a lookup data set's open state and re-enables its controls.
class TDataSetScope {
public:
  explicit TDataSetScope(TDataSet *DataSet) : FDataSet(DataSet), FWasActive(DataSet->Active()) {}
  void Disable() {
    FDataSet->DisableControls();
    FDisabled = true;
  }
  ~TDataSetScope() {
    if (FDisabled)
      FDataSet->EnableControls();
    if (!FWasActive && FDataSet->Active()) {
      try {
        FDataSet->Close();
      } catch (...) {
      }
    }
  }

private:
  TDataSet *FDataSet;
  bool FWasActive;
  bool FDisabled = false;
};

// An integer key of a dimension: a number that is not a 32-bit integer, or a
// value of another type, raises naming the dimension, the field and the value.
int32_t KeyInt32(TValueReader &R, const QString &Dimension) {
  int32_t V;
  if (R.ExactInt32(V))
    return V;
  TField *F = R.Field();
  if (R.IsTemporal())
    RaiseCubeError(CubeTexts::xhecKeyNotNumber,
                   {Dimension, F->FieldName(), QString::fromLatin1(FieldTypeName(F->DataType())), F->AsWideString()});
  RaiseCubeError(CubeTexts::xhecKeyNotInteger, {Dimension, F->FieldName(), F->AsWideString()});
}

QStringList ListItems(const QString &List) {
  QStringList Result;
  int Index = 1;
  while (Index <= List.size()) {
    QString Item;
    NextListItem(List, Index, Item);
    if (!Item.isEmpty())
      Result << Item;
  }
  return Result;
}

} // namespace

// --- per-dimension read state of the fact pass

struct TCubeBuilder::TDimRead {
  enum TKind { Range, LookupString, LookupInt, Composite, PlainString, PlainInt };
  TDimension *D = nullptr;
  int32_t Index = 0;
  TKind Kind = PlainInt;
  TAvailableMembers Rule = byFactTable;
  std::unique_ptr<TValueReader> Key;
  // Members found by the native bytes of their key (any kind but ranges).
  TMemberCache RawCache;
  QHash<QString, int32_t> FoldedMap; // case-folded key text -> member
  std::unordered_map<int32_t, int32_t> IntMap;
  int32_t BaseCount = 0; // members before the pass (lookup dimensions)
  std::vector<QString> AddedStrings;
  std::vector<int32_t> AddedInts;
  std::vector<uint8_t> Used;
  bool NullUsed = false;
  double RangeValue = 0;
  std::vector<double> RangeValues;
  // Composite
  std::vector<std::unique_ptr<TValueReader>> Parts;
  std::vector<TLookupField *> PartNames;
  QHash<QPair<int32_t, QString>, int32_t> Tuples;
  std::string Scratch;
  std::vector<QString> CaptionsInOrder;
  std::vector<QString> KeysInOrder;
  std::vector<int32_t> Parents;
  std::vector<int32_t> IntKeys;
};

TCubeBuilder::TCubeBuilder(TCustomVorantis &Cube, TCubeData &Data, ICubeProgress *Progress)
    : FCube(Cube), FData(Data), FProgress(Progress) {}

TCubeBuilder::~TCubeBuilder() = default;

void TCubeBuilder::StartPhase(const QString &Caption) {
  if (!FProgress)
    return;
  FProgress->ResetProgress();
  FProgress->SetFormatText(CubeText(CubeTexts::xhRowsReadFormatStr));
  FProgress->SetCaption(Caption);
}

void TCubeBuilder::Step() {
  if (FProgress && FProgress->IncProgress() == -1)
    RaiseCubeError(CubeTexts::xhUserCanceledError);
}

TDimSum *TCubeBuilder::MapItem(const TDimension &Dimension) const {
  TDimSums *Map = FCube.DimensionMap();
  return Dimension.MapIndex >= 0 && Dimension.MapIndex < Map->Count() ? Map->Items(Dimension.MapIndex) : nullptr;
}

// --- lookup tables

void TCubeBuilder::ReadLookupTables() {
  for (int32_t I = 0; I < FData.Dimensions->Count(); ++I)
    ReadLookupTable(*FData.Dimensions->Items(I));
}

void TCubeBuilder::ReadLookupTable(TDimension &D) {
  TDimSum *Item = MapItem(D);
  if (!Item || !Item->LookupDataSet())
    return;
  TDataSet *DS = Item->LookupDataSet();
  TDataSetScope Scope(DS);
  if (!DS->Active()) {
    DS->Open();
    if (DS->IsEmpty())
      RaiseCubeError(CubeTexts::xhecEmptyLookupTable, {DS->Name()});
  }
  TField *IDField = Item->ID_Field().isEmpty() ? nullptr : DS->FindField(Item->ID_Field());
  if (!IDField)
    RaiseCubeError(CubeTexts::xhecWrongLookupField, {DS->Name(), Item->ID_Field()});
  TField *ParentField = Item->ParentID_Field().isEmpty() ? nullptr : DS->FindField(Item->ParentID_Field());
  D.Hierarchical = ParentField != nullptr;

  const QStringList AttrNames = ListItems(Item->Attributes());
  D.Attributes.Clear();
  std::vector<TField *> AttrFields;
  std::vector<TWideStringArray *> AttrArrays;
  for (const QString &Name : AttrNames) {
    int32_t Dummy;
    if (D.Attributes.Find(Name, Dummy))
      continue;
    AttrArrays.push_back(D.Attributes.AddAttribute(Name));
    AttrFields.push_back(DS->FieldByName(Name));
  }
  StartPhase(CubeText(CubeTexts::xhReadingLookupSource, {D.DisplayName}));

  TField *AvailField = nullptr;
  const bool ByDBField = Item->AvailableMembers() == byDBField;
  if (ByDBField) {
    AvailField = Item->AvailableMembers_Field().isEmpty() ? nullptr : DS->FindField(Item->AvailableMembers_Field());
    if (!AvailField)
      RaiseCubeError(CubeTexts::xhecWrongDatasetField, {DS->Name(), Item->AvailableMembers_Field()});
  }

  // Rows in table order; the NULL member first.
  const bool Str = D.StringKeyed;
  const QString NullCaption = CubeText(CubeTexts::xhEmptyDimensionMemberCaption);
  std::vector<QString> StrKeys;
  std::vector<int32_t> IntKeys;
  std::vector<std::vector<QString>> Attr(AttrFields.size());
  std::vector<QString> ParentStr;
  std::vector<int32_t> ParentInt;
  std::vector<uint8_t> ParentNull, Avail;
  QHash<QString, int32_t> SeenStr;
  std::unordered_map<int32_t, int32_t> SeenInt;
  auto AddRow = [&](const QString &SKey, int32_t IKey) {
    if (Str) {
      SeenStr.insert(Folded(SKey), int32_t(StrKeys.size()));
      StrKeys.push_back(SKey);
    } else {
      SeenInt.emplace(IKey, int32_t(IntKeys.size()));
      IntKeys.push_back(IKey);
    }
  };
  AddRow(NullStringKey, NullIntKey);
  for (auto &A : Attr)
    A.push_back(NullCaption);
  ParentStr.emplace_back();
  ParentInt.push_back(0);
  ParentNull.push_back(1);
  Avail.push_back(0);

  TValueReader Key(IDField);
  const TDimMemberIsNull NullPolicy = FCube.Options()->DimMemberIsNull();
  const TDupDimensionTableID DupPolicy = FCube.Options()->DupDimensionTableID();
  Scope.Disable();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    bool Skip = false;
    QString SKey;
    int32_t IKey = 0;
    if (!Key.Fetch()) {
      if (NullPolicy == dnIgnoreDimMember)
        Skip = true;
      else if (NullPolicy == dnException)
        RaiseCubeError(CubeTexts::xhDimMemberIsNullError, {D.DisplayName});
    } else if (Str) {
      SKey = Key.Text();
    } else {
      IKey = KeyInt32(Key, D.DisplayName);
    }
    if (!Skip) {
      const bool Dup = Str ? SeenStr.contains(Folded(SKey)) : SeenInt.count(IKey) > 0;
      if (Dup) {
        if (DupPolicy == diException)
          RaiseCubeError(CubeTexts::xhecDupDimensionKey,
                         {D.DisplayName, Item->ID_Field(), Str ? SKey : QString::number(IKey)});
        Skip = true;
      }
    }
    if (!Skip) {
      AddRow(SKey, IKey);
      for (size_t A = 0; A < AttrFields.size(); ++A)
        Attr[A].push_back(AttrFields[A]->AsWideString());
      if (ParentField) {
        const bool PNull = ParentField->IsNull();
        ParentNull.push_back(PNull);
        if (Str)
          ParentStr.push_back(PNull ? QString() : ParentField->AsWideString());
        else {
          int32_t P = 0;
          if (!PNull) {
            TValueReader PR(ParentField);
            PR.Fetch();
            P = KeyInt32(PR, D.DisplayName);
          }
          ParentInt.push_back(P);
        }
      }
      Avail.push_back(AvailField ? !AvailField->IsNull() : 0);
    }
    Step();
  }

  // Member index = place in the sorted key list.
  const int32_t N = int32_t(Str ? StrKeys.size() : IntKeys.size());
  std::vector<int32_t> Order(static_cast<size_t>(N));
  for (int32_t I = 0; I < N; ++I)
    Order[size_t(I)] = I;
  if (Str)
    std::stable_sort(Order.begin(), Order.end(),
                     [&](int32_t A, int32_t B) { return WideCompareText(StrKeys[size_t(A)], StrKeys[size_t(B)]) < 0; });
  else
    std::stable_sort(Order.begin(), Order.end(),
                     [&](int32_t A, int32_t B) { return IntKeys[size_t(A)] < IntKeys[size_t(B)]; });
  std::vector<int32_t> MemberOfRow(static_cast<size_t>(N));
  for (int32_t M = 0; M < N; ++M)
    MemberOfRow[size_t(Order[size_t(M)])] = M;

  D.Keys.Clear();
  D.DatabaseOrder.Clear();
  D.DatabaseOrder.SetCount(N);
  if (Str) {
    D.StringKeys = std::make_unique<TWideStringArray>(TCreateSize{N});
    D.Keys.SetCount(N);
    D.Keys.FillIndexes();
  } else {
    D.StringKeys.reset();
    D.Keys.SetCount(N);
  }
  for (auto *A : AttrArrays)
    A->SetCount(N);
  for (int32_t Row = 0; Row < N; ++Row) {
    const int32_t M = MemberOfRow[size_t(Row)];
    if (Str)
      D.StringKeys->SetStrings(M, StrKeys[size_t(Row)]);
    else
      D.Keys.SetItems(M, IntKeys[size_t(Row)]);
    D.DatabaseOrder.SetItems(M, Row);
    for (size_t A = 0; A < AttrArrays.size(); ++A)
      AttrArrays[A]->SetStrings(M, Attr[A][size_t(Row)]);
  }
  D.LinkCaptions();

  if (ByDBField) {
    D.AvailableMemberSet = std::make_unique<TIntegerArray>();
    for (int32_t M = 0; M < N; ++M)
      if (Avail[size_t(Order[size_t(M)])])
        D.AvailableMemberSet->Add(M);
  }

  if (D.Hierarchical) {
    std::vector<int32_t> Parent(static_cast<size_t>(N), -1);
    for (int32_t Row = 1; Row < N; ++Row) {
      if (ParentNull[size_t(Row)])
        continue;
      int32_t P = -1;
      if (Str) {
        auto It = SeenStr.constFind(Folded(ParentStr[size_t(Row)]));
        if (It != SeenStr.constEnd())
          P = MemberOfRow[size_t(*It)];
      } else {
        auto It = SeenInt.find(ParentInt[size_t(Row)]);
        if (It != SeenInt.end())
          P = MemberOfRow[size_t(It->second)];
      }
      Parent[size_t(MemberOfRow[size_t(Row)])] = P;
    }
    // A chain that loops: walking from each member in table order, the first
    // member whose parent is already on the walk becomes a root.
    std::vector<uint8_t> State(static_cast<size_t>(N), 0);
    std::vector<int32_t> Walk;
    for (int32_t Row = 0; Row < N; ++Row) {
      Walk.clear();
      int32_t M = MemberOfRow[size_t(Row)];
      while (M >= 0 && State[size_t(M)] == 0) {
        State[size_t(M)] = 1;
        Walk.push_back(M);
        const int32_t P = Parent[size_t(M)];
        if (P >= 0 && State[size_t(P)] == 1) {
          Parent[size_t(M)] = -1;
          break;
        }
        M = P;
      }
      for (int32_t W : Walk)
        State[size_t(W)] = 2;
    }
    D.ParentIndexes = std::make_unique<TIntegerArray>(TCreateSize{N});
    for (int32_t M = 0; M < N; ++M)
      D.ParentIndexes->SetItems(M, Parent[size_t(M)]);
    D.RebuildHasChildren();
  } else {
    D.ParentIndexes.reset();
    D.HasChildren.reset();
  }
  D.HasLookup = true;
}

// --- component name tables

void TCubeBuilder::ReadLookupFields() {
  FData.LookupFields = std::make_unique<TLookupFields>();
  for (int32_t I = 0; I < FData.Dimensions->Count(); ++I) {
    TDimension *D = FData.Dimensions->Items(I);
    if (!D->Composite || !D->Components)
      continue;
    for (int32_t J = 0; J < D->Components->Count(); ++J) {
      TDimComponent *C = D->Components->Items(J);
      if (C->LookupDataSet) {
        ReadLookupFieldTable(*FData.LookupFields->Add(C->FieldName), *C);
      } else {
        const int32_t Linked = FData.Dimensions->IndexOfField(C->FieldName);
        if (Linked >= 0 && FData.Dimensions->Items(Linked)->HasLookup)
          FData.LookupFields->Add(C->FieldName)->Dimension = FData.Dimensions->Items(Linked);
      }
    }
  }
}

void TCubeBuilder::ReadLookupFieldTable(TLookupField &Target, TDimComponent &C) {
  TDataSet *DS = C.LookupDataSet;
  TDataSetScope Scope(DS);
  if (!DS->Active()) {
    DS->Open();
    if (DS->IsEmpty())
      RaiseCubeError(CubeTexts::xhecEmptyLookupDataset, {DS->Name()});
  }
  TField *ID = C.ID_Field.isEmpty() ? nullptr : DS->FindField(C.ID_Field);
  if (!ID)
    RaiseCubeError(CubeTexts::xhecWrongLookupField, {DS->Name(), C.ID_Field});
  TField *Name = C.Name_Field.isEmpty() ? nullptr : DS->FindField(C.Name_Field);
  if (!Name)
    RaiseCubeError(CubeTexts::xhecWrongLookupField, {DS->Name(), C.Name_Field});
  StartPhase(CubeText(CubeTexts::xhReadingLookupSource, {C.FieldName}));
  Scope.Disable();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    Target.AddName(ID->AsWideString(), Name->AsWideString());
    Step();
  }
}

// --- the fact pass

void TCubeBuilder::PrepareDimension(TDimRead &R) {
  TDimension &D = *R.D;
  TDataSet *DS = FCube.DataSet();
  TDimSum *Item = MapItem(D);
  R.Rule = Item ? Item->AvailableMembers() : byFactTable;
  const QString DefaultName = CubeText(CubeTexts::xhDefaultAttributeName);
  auto OneAttribute = [&]() {
    if (D.DefaultAttribute.isEmpty())
      D.DefaultAttribute = DefaultName;
    D.Attributes.Clear();
    D.Attributes.AddAttribute(D.DefaultAttribute);
    D.LinkCaptions();
  };
  if (D.RangeBased) {
    R.Kind = TDimRead::Range;
    R.Key = std::make_unique<TValueReader>(DS->FieldByName(D.BaseFieldName));
    OneAttribute();
  } else if (D.HasLookup) {
    R.Kind = D.StringKeyed ? TDimRead::LookupString : TDimRead::LookupInt;
    R.Key = std::make_unique<TValueReader>(DS->FieldByName(D.BaseFieldName));
    R.BaseCount = D.MemberCount();
    if (R.Kind == TDimRead::LookupString) {
      for (int32_t M = D.StringKeys->Count() - 1; M >= 0; --M) // the first of equal keys wins
        R.FoldedMap.insert(Folded(D.StringKeys->Strings(M)), M);
    } else {
      for (int32_t M = D.Keys.Count() - 1; M >= 0; --M)
        R.IntMap[D.Keys.Items(M)] = M;
    }
    if (R.Rule == byDimension)
      D.AvailableMemberSet.reset();
    R.Used.assign(size_t(R.BaseCount), 0);
    if (R.Rule == byDBField && D.AvailableMemberSet)
      for (int32_t I = 0; I < D.AvailableMemberSet->Count(); ++I)
        R.Used[size_t(D.AvailableMemberSet->Items(I))] = 1;
  } else if (D.Composite) {
    R.Kind = TDimRead::Composite;
    OneAttribute();
    D.StringKeys = std::make_unique<TWideStringArray>();
    D.ParentIndexes = std::make_unique<TIntegerArray>();
    for (const QString &Name : ListItems(D.ComposedFields)) {
      R.Parts.push_back(std::make_unique<TValueReader>(DS->FieldByName(Name)));
      R.PartNames.push_back(FData.LookupFields ? FData.LookupFields->Find(Name) : nullptr);
    }
  } else if (D.StringKeyed) {
    R.Kind = TDimRead::PlainString;
    R.Key = std::make_unique<TValueReader>(DS->FieldByName(D.BaseFieldName));
    OneAttribute();
  } else {
    R.Kind = TDimRead::PlainInt;
    R.Key = std::make_unique<TValueReader>(DS->FieldByName(D.BaseFieldName));
  }
  if (R.Kind != TDimRead::Composite && R.Key)
    R.RawCache.SetFixed(R.Key->FixedSize());
}

// The row's member of the dimension, or -1 when the dimension rejects the row.
int32_t TCubeBuilder::MemberOfRow(TDimRead &R) {
  TDimension &D = *R.D;
  const TDimMemberIsNull NullPolicy = FCube.Options()->DimMemberIsNull();
  switch (R.Kind) {
  case TDimRead::Range:
    R.RangeValue = R.Key->Fetch() ? R.Key->AsDouble() : 0;
    return 0;

  case TDimRead::LookupString:
  case TDimRead::LookupInt: {
    const bool Str = R.Kind == TDimRead::LookupString;
    const bool HasValue = R.Key->Fetch();
    int32_t Member = -1;
    if (HasValue) {
      if (R.RawCache.Find(R.Key->Raw(), Member))
        return Member;
    } else {
      switch (NullPolicy) {
      case dnIgnoreDimMember: return -1;
      case dnException: RaiseCubeError(CubeTexts::xhDimMemberIsNullError, {D.DisplayName});
      case dnCreateEmptyMember: {
        const int32_t NullMember = Str ? R.FoldedMap.value(Folded(NullStringKey), -1) : [&] {
          auto I = R.IntMap.find(NullIntKey);
          return I == R.IntMap.end() ? -1 : I->second;
        }();
        if (NullMember >= 0) {
          R.NullUsed = true;
          return NullMember;
        }
        break;
      }
      case dnTreatAsZero: break;
      }
    }
    // Look the key up (a NULL under dnTreatAsZero is the empty text or 0).
    QString SKey;
    int32_t IKey = 0;
    if (Str) {
      SKey = HasValue ? R.Key->Text() : QString();
      Member = R.FoldedMap.value(Folded(SKey), -1);
    } else {
      if (HasValue)
        IKey = KeyInt32(*R.Key, D.DisplayName);
      auto I = R.IntMap.find(IKey);
      Member = I == R.IntMap.end() ? -1 : I->second;
    }
    if (Member < 0) {
      switch (FCube.Options()->LookupHasntTheValue()) {
      case lvIgnoreSumValue: Member = -2; break;
      case lvException:
        RaiseCubeError(CubeTexts::xhLookupHasntTheValueError, {D.DisplayName, Str ? SKey : QString::number(IKey)});
      case lvAddFactTableID:
        Member = R.BaseCount + int32_t(Str ? R.AddedStrings.size() : R.AddedInts.size());
        if (Str) {
          R.AddedStrings.push_back(SKey);
          R.FoldedMap.insert(Folded(SKey), Member);
        } else {
          R.AddedInts.push_back(IKey);
          R.IntMap[IKey] = Member;
        }
        break;
      }
    }
    // Facts belong to leaf members only.
    if (Member >= 0 && D.Hierarchical && D.HasChildren && Member < D.HasChildren->Count() &&
        D.HasChildren->Items(Member))
      Member = -2;
    if (Member == -2)
      Member = -1;
    if (HasValue)
      R.RawCache.Insert(R.Key->Raw(), Member);
    return Member;
  }

  case TDimRead::Composite: {
    // The native bytes of all parts identify the row's member.
    R.Scratch.clear();
    for (auto &P : R.Parts) {
      const bool V = P->Fetch();
      const std::string_view Raw = P->Raw();
      const uint32_t Len = V ? uint32_t(Raw.size()) : 0xFFFFFFFFu;
      R.Scratch.append(reinterpret_cast<const char *>(&Len), 4);
      R.Scratch.append(Raw);
    }
    if (int32_t Member; R.RawCache.Find(R.Scratch, Member))
      return Member;
    int32_t Parent = -1;
    QString Prefix;
    for (size_t K = 0; K < R.Parts.size(); ++K) {
      TValueReader &P = *R.Parts[K];
      const QString Text = P.IsNull() ? QString() : P.Field()->DisplayText();
      Prefix = K == 0 ? Text : Prefix + QLatin1Char(';') + Text;
      const QPair<int32_t, QString> Tuple(Parent, Text);
      auto T = R.Tuples.constFind(Tuple);
      if (T != R.Tuples.constEnd()) {
        Parent = *T;
        continue;
      }
      const int32_t Member = int32_t(R.KeysInOrder.size());
      QString Caption;
      if (!R.PartNames[K] || !R.PartNames[K]->FindName(Text, Caption))
        Caption = Text;
      R.KeysInOrder.push_back(Prefix);
      R.CaptionsInOrder.push_back(Caption);
      R.Parents.push_back(Parent);
      R.Tuples.insert(Tuple, Member);
      Parent = Member;
    }
    R.RawCache.Insert(R.Scratch, Parent);
    return Parent;
  }

  case TDimRead::PlainString: {
    const bool HasValue = R.Key->Fetch();
    if (HasValue) {
      if (int32_t Member; R.RawCache.Find(R.Key->Raw(), Member))
        return Member;
    } else if (NullPolicy == dnIgnoreDimMember)
      return -1;
    else if (NullPolicy == dnException)
      RaiseCubeError(CubeTexts::xhDimMemberIsNullError, {D.DisplayName});
    const QString Text = HasValue ? R.Key->Text() : CubeText(CubeTexts::xhEmptyDimensionMemberCaption);
    const QString F = Folded(Text);
    int32_t Member = R.FoldedMap.value(F, -1);
    if (Member < 0) {
      Member = int32_t(R.CaptionsInOrder.size());
      R.CaptionsInOrder.push_back(Text);
      R.FoldedMap.insert(F, Member);
    }
    if (HasValue)
      R.RawCache.Insert(R.Key->Raw(), Member);
    return Member;
  }

  case TDimRead::PlainInt: {
    int32_t Key = 0;
    const bool HasValue = R.Key->Fetch();
    if (HasValue) {
      if (int32_t Member; R.RawCache.Find(R.Key->Raw(), Member))
        return Member;
      Key = KeyInt32(*R.Key, D.DisplayName);
    } else if (NullPolicy == dnIgnoreDimMember)
      return -1;
    else if (NullPolicy == dnException)
      RaiseCubeError(CubeTexts::xhDimMemberIsNullError, {D.DisplayName});
    int32_t Member;
    auto It = R.IntMap.find(Key);
    if (It != R.IntMap.end())
      Member = It->second;
    else {
      Member = int32_t(R.IntKeys.size());
      R.IntKeys.push_back(Key);
      R.IntMap.emplace(Key, Member);
    }
    if (HasValue)
      R.RawCache.Insert(R.Key->Raw(), Member);
    return Member;
  }
  }
  return -1;
}

void TCubeBuilder::FinishDimension(TDimRead &R) {
  TDimension &D = *R.D;
  auto Identity = [](TIntegerArray &A, int32_t N) {
    A.Clear();
    A.SetCount(N);
    A.FillIndexes();
  };
  switch (R.Kind) {
  case TDimRead::Range: break;
  case TDimRead::LookupString:
  case TDimRead::LookupInt: {
    const bool Str = R.Kind == TDimRead::LookupString;
    const int32_t Added = int32_t(Str ? R.AddedStrings.size() : R.AddedInts.size());
    for (int32_t I = 0; I < Added; ++I) {
      const QString Text = Str ? R.AddedStrings[size_t(I)] : QString::number(R.AddedInts[size_t(I)]);
      const int32_t M = D.MemberCount();
      if (Str) {
        D.StringKeys->Insert(D.StringKeys->Count(), Text);
        D.Keys.Insert(D.Keys.Count(), M);
      } else
        D.Keys.Insert(D.Keys.Count(), R.AddedInts[size_t(I)]);
      for (int32_t A = 0; A < D.Attributes.Count(); ++A) {
        TWideStringArray *V = D.Attributes.ValuesAt(A);
        V->Insert(V->Count(), V == D.Captions ? Text : QString());
      }
      D.DatabaseOrder.Insert(D.DatabaseOrder.Count(), M);
      if (D.ParentIndexes)
        D.ParentIndexes->Insert(D.ParentIndexes->Count(), -1);
      if (D.HasChildren)
        D.HasChildren->Insert(D.HasChildren->Count(), 0);
    }
    if (R.Rule == byDimension) {
      const int32_t NullMember =
          Str ? R.FoldedMap.value(Folded(NullStringKey), -1) : (D.Keys.Count() && D.Keys.Items(0) == NullIntKey ? 0 : -1);
      D.AvailableMemberSet = std::make_unique<TIntegerArray>();
      for (int32_t M = 0; M < D.MemberCount(); ++M)
        if (M != NullMember || R.NullUsed)
          D.AvailableMemberSet->Insert(D.AvailableMemberSet->Count(), M);
    } else {
      D.AvailableMemberSet = std::make_unique<TIntegerArray>();
      for (size_t M = 0; M < R.Used.size(); ++M)
        if (R.Used[M])
          D.AvailableMemberSet->Insert(D.AvailableMemberSet->Count(), int32_t(M));
    }
    break;
  }
  case TDimRead::Composite: {
    const int32_t N = int32_t(R.KeysInOrder.size());
    D.StringKeys->SetCount(N);
    D.Captions->SetCount(N);
    D.ParentIndexes->SetCount(N);
    for (int32_t M = 0; M < N; ++M) {
      D.StringKeys->SetStrings(M, R.KeysInOrder[size_t(M)]);
      D.Captions->SetStrings(M, R.CaptionsInOrder[size_t(M)]);
      D.ParentIndexes->SetItems(M, R.Parents[size_t(M)]);
    }
    Identity(D.Keys, N);
    Identity(D.DatabaseOrder, N);
    D.Hierarchical = true;
    D.RebuildHasChildren();
    break;
  }
  case TDimRead::PlainString: {
    const int32_t N = int32_t(R.CaptionsInOrder.size());
    D.Captions->SetCount(N);
    for (int32_t M = 0; M < N; ++M)
      D.Captions->SetStrings(M, R.CaptionsInOrder[size_t(M)]);
    Identity(D.Keys, N);
    Identity(D.DatabaseOrder, N);
    break;
  }
  case TDimRead::PlainInt: {
    const int32_t N = int32_t(R.IntKeys.size());
    D.Keys.Clear();
    D.Keys.SetCount(N);
    for (int32_t M = 0; M < N; ++M)
      D.Keys.SetItems(M, R.IntKeys[size_t(M)]);
    Identity(D.DatabaseOrder, N);
    break;
  }
  }
}

void TCubeBuilder::CreateSourceRows() {
  auto Rows = std::make_unique<TDatasetArray>();
  const QStringList Vars = ListItems(FCube.VarFields());
  const QByteArray Types = FCube.StreamedVarFieldTypes();
  for (int I = 0; I < Vars.size(); ++I)
    Rows->AddField(Vars[I], I < Types.size() ? TFieldType(uint8_t(Types[I])) : ftUnknown, Vars[I]);
  for (int32_t I = 0; I < FData.Dimensions->Count(); ++I) {
    TDimension *D = FData.Dimensions->Items(I);
    if (D->Composite && D->Components) {
      for (int32_t J = 0; J < D->Components->Count(); ++J) {
        TDimComponent *C = D->Components->Items(J);
        if (C->FieldKind == fkData)
          Rows->AddField(C->FieldName, TFieldType(C->DataType), C->FieldName);
      }
    } else if (!D->Composite && D->BaseFieldKind == fkData)
      Rows->AddField(D->BaseFieldName, TFieldType(D->BaseFieldType), D->DisplayName);
  }
  for (int32_t I = 0; I < FData.Summaries->Count(); ++I) {
    TSummary *S = FData.Summaries->Items(I);
    if (S->BaseFieldKind == fkData)
      Rows->AddField(S->BaseFieldName, TFieldType(S->BaseFieldType), S->DisplayName);
  }
  if (Rows->FieldNames().Count() > 0)
    Rows->Activate();
  FData.SourceRows = std::move(Rows);
}

void TCubeBuilder::ReadFactTable() {
  if (!FData.Summaries || FData.Summaries->Count() == 0)
    RaiseCubeError(CubeTexts::xhecNoSummariesDefined);
  if (!FData.Dimensions || FData.Dimensions->Count() == 0)
    RaiseCubeError(CubeTexts::xhecNoDimensionsDefined);
  TDataSet *DS = FCube.DataSet();
  if (!DS)
    RaiseCubeError(CubeTexts::xhecNoFactDataSet);
  if (!DS->Active()) {
    try {
      DS->Open();
    } catch (const Exception &E) {
      RaiseCubeError(CubeTexts::xhecNotConnectedToDB, {E.Message()});
    }
  }
  StartPhase(CubeText(CubeTexts::xhReadingFactTable));
  int EventFrequency = 1;
  if (FCube.BeforeReadFactTable)
    FCube.BeforeReadFactTable(&FCube, DS, EventFrequency);

  const int32_t DimCount = FData.Dimensions->Count(), SumCount = FData.Summaries->Count();
  std::vector<TDimRead> Reads(static_cast<size_t>(DimCount));
  for (int32_t I = 0; I < DimCount; ++I) {
    Reads[size_t(I)].D = FData.Dimensions->Items(I);
    Reads[size_t(I)].Index = I;
  }
  std::vector<std::unique_ptr<TValueReader>> Sums;
  for (int32_t I = 0; I < SumCount; ++I)
    Sums.push_back(std::make_unique<TValueReader>(DS->FieldByName(FData.Summaries->Items(I)->BaseFieldName)));
  for (auto &R : Reads)
    PrepareDimension(R);

  FData.FactTable = std::make_unique<TFactTable>(DimCount, SumCount);
  TFactTable &Facts = *FData.FactTable;
  std::vector<TField *> SourceFields;
  if (FCube.Options()->Editable()) {
    CreateSourceRows();
    for (int32_t F = 0; F < FData.SourceRows->FieldNames().Count(); ++F)
      SourceFields.push_back(DS->FieldByName(FData.SourceRows->GetFieldName(F)));
  } else
    FData.SourceRows.reset();
  // Room for every row up front; rows beyond the table's limit raise when appended.
  if (const int RecordCount = DS->RecordCount(); RecordCount > 0)
    Facts.SetCapacity(std::min(RecordCount, Facts.MaxCount()));

  std::vector<int32_t> Members(static_cast<size_t>(DimCount));
  int Processed = 0, Counter = 0;
  TDataSetScope Controls(DS);
  Controls.Disable();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    bool Accepted = true;
    for (int32_t I = 0; I < DimCount && Accepted; ++I) {
      const int32_t M = MemberOfRow(Reads[size_t(I)]);
      Members[size_t(I)] = M;
      Accepted = M >= 0;
    }
    if (Accepted) {
      Facts.AppendRow();
      for (int32_t I = 0; I < DimCount; ++I) {
        TDimRead &R = Reads[size_t(I)];
        if (R.Kind == TDimRead::Range) {
          R.RangeValues.push_back(R.RangeValue);
          continue;
        }
        const int32_t M = Members[size_t(I)];
        Facts.SetMember(I, M);
        if ((R.Kind == TDimRead::LookupString || R.Kind == TDimRead::LookupInt) && R.Rule != byDimension) {
          if (size_t(M) >= R.Used.size())
            R.Used.resize(size_t(M) + 1, 0);
          R.Used[size_t(M)] = 1;
        }
      }
      if (!SourceFields.empty()) {
        TDatasetArray &Rows = *FData.SourceRows;
        Rows.Append();
        for (int32_t F = 0; F < int32_t(SourceFields.size()); ++F) {
          TField *Field = SourceFields[size_t(F)];
          if (Field->IsNull())
            continue;
          switch (Rows.GetFieldTypeCode(F)) {
          case cubeInteger: Rows.SetAsInteger(F, Field->AsInteger()); break;
          case cubeBoolean: Rows.SetAsBoolean(F, Field->AsBoolean()); break;
          case cubeFloat: Rows.SetAsFloat(F, Field->AsFloat()); break;
          case cubeCurrency: Rows.SetAsCurrency(F, Field->AsCurrency()); break;
          case cubeDateTime: Rows.SetAsDateTime(F, double(Field->AsDateTime())); break;
          default: Rows.SetAsWideString(F, Field->AsWideString()); break;
          }
        }
      }
      // A NULL summary contributes 0 (and still counts).
      for (int32_t S = 0; S < SumCount; ++S)
        if (Sums[size_t(S)]->Fetch())
          Facts.SetValue(S, Sums[size_t(S)]->AsDouble());
    }
    ++Processed;
    if (FCube.OnReadFactTable && ++Counter == EventFrequency) {
      FCube.OnReadFactTable(&FCube, Processed);
      Counter = 0;
    }
    Step();
  }

  for (auto &R : Reads)
    FinishDimension(R);
  // Range dimensions: values sorted with their rows (a later equal value
  // before the earlier ones), then every row's place.
  const int32_t Rows = Facts.Count();
  for (auto &R : Reads) {
    if (R.Kind != TDimRead::Range)
      continue;
    std::vector<int32_t> Order(static_cast<size_t>(Rows));
    for (int32_t I = 0; I < Rows; ++I)
      Order[size_t(I)] = I;
    std::stable_sort(Order.begin(), Order.end(), [&](int32_t A, int32_t B) {
      const int C = CompareDoubles(R.RangeValues[size_t(A)], R.RangeValues[size_t(B)]);
      return C < 0 || (C == 0 && A > B);
    });
    TDimension &D = *R.D;
    D.RangeValues = std::make_unique<TDoubleArray>(TCreateSize{Rows});
    D.RangeRows = std::make_unique<TIntegerArray>(TCreateSize{Rows});
    D.RangeValueIndex = std::make_unique<TIntegerArray>(TCreateSize{Rows});
    for (int32_t P = 0; P < Rows; ++P) {
      D.RangeValues->SetItems(P, R.RangeValues[size_t(Order[size_t(P)])]);
      D.RangeRows->SetItems(P, Order[size_t(P)]);
      D.RangeValueIndex->SetItems(Order[size_t(P)], P);
    }
  }
  if (FCube.AfterReadFactTable)
    FCube.AfterReadFactTable(&FCube, Processed);
  for (int32_t I = 0; I < DimCount; ++I)
    BuildRangeMembers(I);
  Facts.First();
}

// --- range members

void TCubeBuilder::BuildRangeMembers(int32_t DimensionIndex) {
  TDimension &D = *FData.Dimensions->Items(DimensionIndex);
  if (!D.RangeBased)
    return;
  const int32_t N = D.RangeValues ? D.RangeValues->Count() : 0;
  if (D.DefaultAttribute.isEmpty())
    D.DefaultAttribute = CubeText(CubeTexts::xhDefaultAttributeName);
  if (!D.Attributes.Values(D.DefaultAttribute)) {
    D.Attributes.Clear();
    D.Attributes.AddAttribute(D.DefaultAttribute);
  }
  D.LinkCaptions();
  D.Keys.Clear();
  D.DatabaseOrder.Clear();
  D.Captions->Clear();
  if (N == 0)
    return;
  const TDoubleArray &V = *D.RangeValues;
  TFactTable &Facts = *FData.FactTable;
  // Fewer than 2 ranges make one range over all values.
  const int32_t Ranges = std::max(D.RangeMemberCount, 1);
  double Step, Bound;
  if (D.RangeTransformMethod == tmEqualRange) {
    Step = (V.Items(N - 1) - V.Items(0)) / Ranges;
    Bound = V.Items(0) + Step;
  } else {
    Step = Bound = double(N) / Ranges;
  }
  std::vector<int32_t> Ends;
  int32_t Current = 0;
  auto Assign = [&](int32_t From, int32_t To, int32_t Range) {
    for (int32_t P = From; P <= To; ++P)
      Facts.SetMemberAt(D.RangeRows->Items(P), DimensionIndex, Range);
  };
  for (int32_t J = 0; J + 1 < Ranges && Current < N; ++J) {
    int32_t B;
    if (D.RangeTransformMethod == tmEqualRange) {
      V.Find(Bound, B);
    } else {
      const double R = std::nearbyint(Bound); // halves to even
      B = R > double(N - 1) ? N - 1 : int32_t(R);
    }
    B = std::clamp(B, Current, N - 1);
    // Equal values stay in one range.
    while (B + 1 < N && CompareDoubles(V.Items(B + 1), V.Items(B)) == 0)
      ++B;
    Assign(Current, B, int32_t(Ends.size()));
    Ends.push_back(B);
    Current = B + 1;
    Bound += Step;
  }
  if (Current < N) {
    Assign(Current, N - 1, int32_t(Ends.size()));
    Ends.push_back(N - 1);
  }
  const int32_t M = int32_t(Ends.size());
  D.Keys.SetCount(M);
  D.Keys.FillIndexes();
  D.DatabaseOrder.SetCount(M);
  D.DatabaseOrder.FillIndexes();
  D.Captions->SetCount(M);
  const QString Outer = CubeText(CubeTexts::xhRangeBasedDimensionMemberOuter);
  const QString Inner = CubeText(CubeTexts::xhRangeBasedDimensionMemberInner);
  for (int32_t J = 0; J < M; ++J) {
    QString Caption;
    if (J == 0)
      Caption = Format(Outer, {V.Items(0), V.Items(M == 1 ? N - 1 : Ends[0])});
    else if (J == M - 1)
      Caption = Format(Outer, {V.Items(Ends[size_t(J - 1)]), V.Items(N - 1)});
    else
      Caption = Format(Inner, {V.Items(Ends[size_t(J - 1)]), V.Items(Ends[size_t(J)])});
    D.Captions->SetStrings(J, Caption);
  }
}
