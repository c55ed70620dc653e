#pragma once
// Internal to the cube: reads lookup tables, component name tables and the
// fact table into a TCubeData, and bins range-based dimensions. One builder
// serves one build.
//
// The fact pass has one small reader per dimension kind (lookup, composite,
// plain text, plain integer, range), each in a file of its own: Prepare when
// made, MemberOfRow for every row (-1: the dimension rejects the row),
// RowAccepted once the whole row is accepted (the row still the one read),
// Finish after the last row. The
// pass holds them in a variant, so every row and dimension costs one jump, not
// a virtual call. Fields are read through TFieldReader; members are found by
// the cheapest structure for the key (xhMemberMaps_p.h). EachField shows the
// pass a reader's fields: over a client data set the pass may walk the records
// in its store instead of moving the cursor (ReadFactTable).

#include "cube/engine/xhMemberMaps_p.h"
#include "cube/engine/xhVorantis.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/FieldReader.h"

#include <QHash>
#include <variant>

class TCubeBuilder;

namespace CubeBuild {

// What every reader of a dimension needs to know.
struct TPassContext {
  TDimension *Dimension;
  TDimSum *MapItem; // nil when the map changed since the dimensions were made
  TDimMemberIsNull NullPolicy;
  TLookupHasntTheValue MissingPolicy;
  TDataSet *DataSet;
};

// The key of an integer dimension: a value that is not a 32-bit integer, or a
// date or time, raises naming the dimension, the field and the value.
int32_t KeyInt32(const TFieldReader &Key, const QString &Dimension);
// The names of a ";"-list, empty ones left out.
QStringList ListItems(const QString &List);
// The fields a dimension's reader reads, in its order: a composite's
// components, else the base field.
QStringList FieldsRead(const TDimension &D);
// The member for a key's case-folded text.
inline QString Folded(const QString &Text) { return Text.toCaseFolded(); }
// DefaultAttribute defaulted, and an attribute list of that one name whose
// values are the captions.
void UseOneAttribute(TDimension &D);
// A plain dimension's NULL key under the options: False when the row is
// skipped; raises under dnException.
bool KeepNullRow(const TPassContext &Context);
// Keys and DatabaseOrder as 0..N-1: members numbered in order of appearance.
void NumberMembers(TDimension &D, int32_t N);

inline const QString &NullStringKey() {
  static const QString Key = QStringLiteral(". ");
  return Key;
}
constexpr int32_t NullIntKey = INT32_MIN;

// A dimension with a lookup table: the key (text or integer) is looked up
// among the table's keys; NULL, missing and parent keys follow the options.
class TLookupReader {
public:
  explicit TLookupReader(const TPassContext &Context);
  int32_t MemberOfRow();
  void RowAccepted(int32_t Member);
  void Finish();
  template <class F> void EachField(F &&Do) { Do(FKey); }

private:
  int32_t Resolve(bool HasValue);
  int32_t AddKey(const QString &Text, int32_t IntKey);

  TPassContext FContext;
  TFieldReader FKey;
  bool FText;
  TAvailableMembers FRule = byFactTable;
  int32_t FBaseCount = 0;
  // Text keys: the member of a value's bytes (rejections included), and of
  // a case-folded text. Integer keys: the member of the key.
  TKeyCache FBytes;
  QHash<QString, int32_t> FFolded;
  TIntMemberMap FInts;
  // Keys added for values the table lacks, in order of appearance.
  std::vector<QString> FAddedTexts;
  std::vector<int32_t> FAddedInts;
  // Per member: whether a fact is a leaf's (rows of parents are rejected).
  std::vector<uint8_t> FParent;
  std::vector<uint8_t> FUsed;
  int32_t FNullMember = -1;
  bool FNullUsed = false;
};

// A composite dimension: each distinct prefix of the component values is a
// member, child of the prefix one component shorter; component texts equal
// without regard to case are one value.
class TCompositeReader {
public:
  explicit TCompositeReader(const TPassContext &Context, TLookupFields *Names);
  int32_t MemberOfRow();
  void RowAccepted(int32_t) {}
  void Finish();
  template <class F> void EachField(F &&Do) {
    for (TFieldReader &P : FParts)
      Do(P);
  }

private:
  int32_t AddPath();

  TPassContext FContext;
  std::vector<TFieldReader> FParts;
  std::vector<TLookupField *> FPartNames;
  // Parts whose values all have fixed-width keys (at most 63) are looked up as
  // tuples of words; others as their key bytes joined.
  bool FFixed = true;
  std::vector<uint64_t> FTuple;
  TTupleMemberMap FTuples64;
  std::string FScratch;
  TKeyCache FRows;
  // The member of (parent member, case-folded component text).
  QHash<QPair<int32_t, QString>, int32_t> FTuples;
  std::vector<QString> FKeys, FCaptions;
  std::vector<int32_t> FParents;
};

// A text dimension without a lookup table: members in order of first
// appearance, texts equal without regard to case being one member.
class TPlainTextReader {
public:
  explicit TPlainTextReader(const TPassContext &Context);
  int32_t MemberOfRow();
  void RowAccepted(int32_t) {}
  void Finish();
  template <class F> void EachField(F &&Do) { Do(FKey); }

private:
  TPassContext FContext;
  TFieldReader FKey;
  TKeyCache FBytes;
  QHash<QString, int32_t> FFolded;
  std::vector<QString> FCaptions;
  int32_t FNullMember = -1;
};

// An integer dimension without a lookup table: members in order of first
// appearance.
class TPlainIntReader {
public:
  explicit TPlainIntReader(const TPassContext &Context);
  int32_t MemberOfRow();
  void RowAccepted(int32_t) {}
  void Finish();
  template <class F> void EachField(F &&Do) { Do(FKey); }

private:
  TPassContext FContext;
  TFieldReader FKey;
  TIntMemberMap FMembers;
  std::vector<int32_t> FKeys;
};

// A range-based dimension: every accepted row's value (NULL as 0), read when
// the row is accepted (the pass has the row in hand then too), so no row's
// value waits between the calls; the values are sorted with their rows at the
// end and binned by BuildRangeMembers.
class TRangeReader {
public:
  explicit TRangeReader(const TPassContext &Context);
  int32_t MemberOfRow() { return 0; }
  void RowAccepted(int32_t) { FValues.push_back(FKey.Read() ? FKey.AsDouble() : 0); }
  void Finish();
  template <class F> void EachField(F &&Do) { Do(FKey); }

private:
  TPassContext FContext;
  TFieldReader FKey;
  std::vector<double> FValues;
};

using TDimensionReader = std::variant<TLookupReader, TCompositeReader, TPlainTextReader, TPlainIntReader, TRangeReader>;

// Ids of keys of one length, numbered in order of first appearance, each with
// the row it first appeared in. The key of one field of 4 value bytes (its null
// flag and the value; OneWord) is found as an integer, any other of up to 16
// bytes as two words. Only OneWord keys are told NULL by their first byte: in
// a composite's key that byte is the first field's flag alone.
class TKeyIds {
public:
  TKeyIds(int KeyBytes, bool OneWord) : FKeyBytes(KeyBytes), FOneWord(OneWord && KeyBytes == 5) {}
  int32_t Id(const uint8_t *Key, int32_t Row) {
    int32_t Found = -1;
    if (FOneWord) {
      if (!Key[0])
        return FNullId >= 0 ? FNullId : (FNullId = Add(Row));
      int32_t Value;
      std::memcpy(&Value, Key + 1, 4);
      if (FInts.Find(Value, Found))
        return Found;
      FInts.Insert(Value, Found = Add(Row));
      return Found;
    }
    const char *Bytes = reinterpret_cast<const char *>(Key);
    if (FKeyBytes <= int(TShortKey::MaxBytes)) {
      const TShortKey Short(Bytes, size_t(FKeyBytes));
      if (FShort.Find(Short, Found))
        return Found;
      FShort.Insert(Short, Found = Add(Row));
      return Found;
    }
    const std::string_view Long(Bytes, size_t(FKeyBytes));
    size_t Offset;
    if (FLong.Find(Long, Found, Offset))
      return Found;
    FLong.Insert(Long, Found = Add(Row));
    return Found;
  }
  int32_t Count() const { return int32_t(FFirst.size()); }
  int32_t FirstRow(int32_t Id) const { return FFirst[size_t(Id)]; }

private:
  int32_t Add(int32_t Row) {
    FFirst.push_back(Row);
    return Count() - 1;
  }
  int FKeyBytes;
  bool FOneWord;
  int32_t FNullId = -1;
  TIntMemberMap FInts;
  TShortMemberMap FShort;
  TBytesMemberMap FLong;
  std::vector<int32_t> FFirst;
};

// What a fill of the fact data set gathered for the cube while its rows came:
// for each dimension the ids of the distinct raw bytes of its fields (null
// flags and values) and, in a fact table of the map's shape, each row's ids in
// place of members. Equal bytes are an equal value, so the pass finds each
// id's member once, at its first row, and maps the rest (ReadFactTable). Any
// pass whose readers read those very bytes may take it (FillFits).
//
// When every summary's value lies in the record bytes as a number (Sums
// given), the fill also keeps the summaries in the table and a copy of each
// record where some dimension met a new id: all the pass needs, so the data
// set may hand it the records instead of keeping them (KeepsRecords).
class TFillFacts final : public TFillSink {
public:
  // A field's bytes in the record: its null flag at Offset, Size value bytes after it.
  struct TPart {
    int Offset;
    int Size;
  };
  struct TDim {
    std::vector<TPart> Parts;
    TKeyIds Ids;
  };
  TFillFacts(std::vector<TDim> Dims, int32_t SummaryCount);
  // Keeping the summaries, read from the record bytes by Sums (one a
  // summary), and the records of new ids, of RecordBytes bytes.
  TFillFacts(std::vector<TDim> Dims, std::vector<TFieldReader> Sums, int RecordBytes);
  void Stored(const uint8_t *const *Records, int Count) noexcept override;
  bool KeepsRecords() const override { return FRecordBytes > 0; }
  int RecordBytes() const { return FRecordBytes; }
  // The kept copy of the record of Row, where some dimension met a new id.
  const uint8_t *KeptRecord(int32_t Row) const;
  // Frees what the fill gathered (a pass had it, taken or not).
  void Release();

  std::vector<TDim> Dims;
  // Nil once the pass had it (taken or not), or when the fill went beyond
  // what the table holds.
  std::unique_ptr<TFactTable> Facts;
  bool Taken = false;

private:
  std::string FScratch;
  std::vector<TFieldReader> FSums;
  const uint8_t *FRecord = nullptr; // the record the summaries are read from
  int FRecordBytes = 0;
  // The kept records, in row order, and their rows.
  std::vector<uint8_t> FKept;
  std::vector<int32_t> FKeptRows;
};

// Raised inside the pass when a fill's ids cannot be taken after all (a value
// rejects its row or cannot be read): the cube is built again without them.
struct TFillNotTaken {};

} // namespace CubeBuild

class TCubeBuilder {
public:
  TCubeBuilder(TCustomVorantis &Cube, TCubeData &Data, ICubeProgress *Progress);
  ~TCubeBuilder();

  // Sizes the fact table for an open data set's rows before the lookup tables
  // are read, so its pages come in while they are (nothing when the row
  // count is not known, or on any failure: the pass then sizes it).
  void ReserveFactTable();
  void ReadLookupTables();
  void ReadLookupTable(TDimension &Dimension);
  void ReadLookupFields();
  void ReadFactTable();
  void BuildRangeMembers(int32_t DimensionIndex);
  // Whether the pass may take what a fill of the fact data set gathered.
  bool TakeFill = false;

private:
  struct TLookupRows;
  void StartPhase(const QString &Caption);
  void Step();
  TDimSum *MapItem(const TDimension &Dimension) const;
  void ReadLookupRows(TDimension &D, TDimSum &Item, TDataSet &DS, TLookupRows &Rows);
  void StoreLookupMembers(TDimension &D, TLookupRows &Rows);
  void ResolveParents(TDimension &D, const TLookupRows &Rows);
  void ReadLookupFieldTable(TLookupField &Target, TDimComponent &Component);
  TDataSet *OpenFactDataSet();
  CubeBuild::TDimensionReader MakeReader(TDimension &D, TDataSet *DS);
  void CreateSourceRows();
  // What the fill of DS gathered for this cube, when the cursor still shows
  // exactly those rows.
  CubeBuild::TFillFacts *FilledFacts(TDataSet *DS) const;
  // Whether Fill's ids were made of the very bytes each reader reads, in its order.
  bool FillFits(const CubeBuild::TFillFacts &Fill, std::vector<CubeBuild::TDimensionReader> &Readers,
                TDataSet *DS) const;
  // Takes Fill's table as the fact table: each id's member found at the row it
  // first appeared in, the ids mapped, the summaries read, every row a step.
  // Record and Position are where the readers read (the walk's); the rows read.
  int TakeFilledFacts(CubeBuild::TFillFacts &Fill, std::vector<CubeBuild::TDimensionReader> &Readers,
                      std::vector<TFieldReader> &Sums, TClientDataSet &Store, const uint8_t *&Record,
                      int64_t &Position);

  TCustomVorantis &FCube;
  TCubeData &FData;
  ICubeProgress *FProgress;
};
