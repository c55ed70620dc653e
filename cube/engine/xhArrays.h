#pragma once
// Growable typed arrays of the cube library. Every array keeps its items in
// one contiguous block (inserts and deletes move one block, growth is +32 slots
// up to 128 and +25 % beyond), may keep itself sorted with a duplicates policy,
// and writes itself as a tag block of base 256. The string arrays hold QString
// items beside a parallel array of untyped object pointers; TDatasetArray is a
// small in-memory table of fixed-size typed records.
//
// Item access and Delete take 0..Count-1; only Insert also takes Count (append).
// Readers build the new contents aside and replace the array only when the
// whole block was valid, so a malformed stream leaves the array as it was.

#include "cube/engine/xhStream.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Duplicates.h"
#include "platform/rtl/FieldType.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

class TStringArray;
class TStrings;
class TWideStringArray;

KELMO_EXCEPTION(EArrayError, Exception)

class TBaseArray;

// Sort callback: negative, zero or positive for the items at Index1 and Index2.
using TArrayCompare = int (*)(TBaseArray &Array, int32_t Index1, int32_t Index2, void *UserData);

// Selects the constructor that creates Count zeroed items with exactly that capacity.
struct TCreateSize {
  int32_t Count;
};

// Ordering of doubles with the library's tolerance: a difference below 1e-100
// is equal. NaN is equal to NaN and above every number, so sorting stays total.
int CompareDoubles(double A, double B);

// The stored state and shared behaviour: a raw block of Capacity * ItemSize bytes.
class TBaseArray : public TStreamedObject {
public:
  explicit TBaseArray(int32_t ItemSize);
  TBaseArray(TCreateSize Size, int32_t ItemSize);
  ~TBaseArray() override;
  TBaseArray(const TBaseArray &) = delete;
  TBaseArray &operator=(const TBaseArray &) = delete;

  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  bool Sorted() const { return FSorted; }
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  int32_t MaxCount() const { return FMaxCount; }
  int32_t ItemSize() const { return FItemSize; }
  // The raw block (nil when Capacity is 0; always nil for the string arrays).
  void *Data() const { return FData; }

  // 0..Count passes: Count is the insertion point of Insert.
  void CheckIndex(int32_t Index) const {
    if (Index < 0 || Index > FCount)
      RaiseIndexError(Index);
  }
  void SetCapacity(int32_t N);
  virtual void SetCount(int32_t N);
  void Grow();
  // One more item of zero bytes.
  void AddEmpty() {
    if (FCount == FCapacity)
      Grow();
    SetCount(FCount + 1);
  }
  // Address of a raw item, 0..Count-1.
  void *GetItemPtr(int32_t Index) const {
    CheckItemIndex(Index);
    return FData + int64_t(Index) * FItemSize;
  }
  // Empties the array, then raises "General array error.".
  [[noreturn]] void RaiseGeneralError();
  // EArrayError "Array index out of range: %d".
  [[noreturn]] static void RaiseIndexError(int64_t Index);
  // EArrayError "Duplicated items in array.".
  [[noreturn]] static void RaiseDuplicateError();
  // EArrayError "General array error." without touching any array (a refused
  // assignment or copy).
  [[noreturn]] static void RaiseAssignError();

  // Copies the items, Duplicates and Sorted of another array of the same item
  // size. Refused (EArrayError "General array error.", nothing changed) for a
  // different item size, a string-array source, or an array that owns objects.
  virtual void Assign(const TBaseArray &Source);

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;

  // Stores the flag; the typed arrays do not re-sort.
  virtual void SetSorted(bool Value);
  virtual void Clear();
  virtual void Delete(int32_t Index);
  // QuickSort with Compare; does nothing on a Sorted array.
  virtual void Sort(TArrayCompare Compare, void *UserData);
  // Checked exchange of two items.
  virtual void Exchange(int32_t Index1, int32_t Index2);
  // Unchecked exchange used by sorting.
  virtual void ExchangeItems(int32_t Index1, int32_t Index2);
  // Sort by the class's natural order; nothing for classes without one.
  virtual void SortDefault();
  // Sort's quicksort over items kept elsewhere (Compare and Swap take
  // indexes), for callers that compare without the virtual calls.
  template <class TCompare, class TSwap> static void SortItems(int32_t Count, TCompare Compare, TSwap Swap) {
    if (Count > 1)
      QuickSort(0, Count - 1, Compare, Swap);
  }

protected:
  // For classes that keep their items elsewhere: no initial slots.
  struct TNoSlots {};
  TBaseArray(TNoSlots, int32_t ItemSize);

  void CheckItemIndex(int32_t Index) const {
    if (Index < 0 || Index >= FCount)
      RaiseIndexError(Index);
  }

  // Resizes the item storage to NewCapacity slots, zero-filling new slots.
  virtual void ReallocItems(int32_t NewCapacity);
  // Whether a stored ItemSize fits this class (raw readers).
  virtual bool AcceptsItemSize(int32_t Size) const;
  // Makes room at Index for one item (Count + 1, the slot still holds its old bytes).
  void OpenSlot(int32_t Index);
  // Insert of a plain item kept in the block.
  template <class T> void InsertItem(int32_t Index, T Value) {
    CheckIndex(Index);
    OpenSlot(Index);
    reinterpret_cast<T *>(FData)[Index] = Value;
  }
  // The sorted add of every searchable array: appends when not Sorted; otherwise
  // inserts before the equal items (dupAccept), returns the equal one
  // (dupIgnore) or raises (dupError). Returns the index.
  template <class TArray, class T> static int32_t SortedAdd(TArray &Array, const T &Value) {
    int32_t Pos = Array.FCount;
    if (Array.FSorted && Array.Find(Value, Pos)) {
      if (Array.FDuplicates == dupIgnore)
        return Pos;
      if (Array.FDuplicates == dupError)
        RaiseDuplicateError();
    }
    Array.Insert(Pos, Value);
    return Pos;
  }

  // The reader's block: items read aside, committed only at the end tag.
  struct TBlockHeader {
    int32_t ItemSize = 0;
    TDuplicates Duplicates = dupIgnore;
    bool Sorted = false;
    int32_t Count = 0;
    bool HaveItems = false;
  };
  // Reads tag values common to every reader (ItemSize, Duplicates, Sorted,
  // Count); returns False for a tag it does not handle.
  bool ReadHeaderTag(TStream &Stream, uint16_t Tag, TBlockHeader &Header) const;
  // Writes begin, Duplicates, Sorted, Count and the items tag (not ItemSize).
  void WriteHeader(TStream &Stream, bool WithItemSize) const;
  int32_t HeaderStreamSize(bool WithItemSize) const;
  // Replaces the raw block by Data (from LargeBlock, Count items of ItemSize bytes).
  void AdoptBlock(char *Data, const TBlockHeader &Header);
  // Count of a block read so far must be backed by the stream: MinItemBytes per item.
  static void CheckCount(TStream &Stream, int64_t Count, int64_t MinItemBytes, int32_t MaxCount);

  // Binary search over 0..Count-1; CompareAt(I) compares item I with the sought
  // value. With FirstOfEquals the first of equal items is returned; otherwise
  // Index is the insertion point.
  template <class TCompareAt>
  static bool BinaryFind(int32_t Count, bool FirstOfEquals, int32_t &Index, TCompareAt CompareAt) {
    int32_t Lo = 0, Hi = Count - 1;
    while (Lo <= Hi) {
      int32_t Mid = Lo + ((Hi - Lo) >> 1);
      const int C = CompareAt(Mid);
      if (C < 0)
        Lo = Mid + 1;
      else if (C > 0)
        Hi = Mid - 1;
      else {
        if (FirstOfEquals)
          while (Mid > 0 && CompareAt(Mid - 1) == 0)
            --Mid;
        Index = Mid;
        return true;
      }
    }
    Index = Lo;
    return false;
  }

  // The library's quicksort (middle pivot tracked by index through exchanges).
  // Scans stop at the range ends, so a compare that is not a total order
  // cannot run past the items; the smaller part is sorted recursively, which
  // bounds the depth and gives the same result as any order of the parts.
  template <class TCompare, class TSwap> static void QuickSort(int32_t L, int32_t R, TCompare Compare, TSwap Swap) {
    while (L < R) {
      int32_t I = L, J = R, P = L + ((R - L) >> 1);
      do {
        while (I < R && Compare(I, P) < 0)
          ++I;
        while (J > L && Compare(J, P) > 0)
          --J;
        if (I <= J) {
          if (I != J)
            Swap(I, J);
          if (P == I)
            P = J;
          else if (P == J)
            P = I;
          ++I;
          --J;
        }
      } while (I <= J);
      if (J - L < R - I) {
        if (L < J)
          QuickSort(L, J, Compare, Swap);
        L = I;
      } else {
        if (I < R)
          QuickSort(I, R, Compare, Swap);
        R = J;
      }
    }
  }

  int32_t FCapacity = 0;
  bool FSorted = false;
  TDuplicates FDuplicates = dupAccept;
  int32_t FMaxCount = 0;
  int32_t FItemSize = 0;
  char *FData = nullptr;
  int32_t FCount = 0;
};

// Signed 32-bit integers; streamed as compact integer values.
class TIntegerArray : public TBaseArray {
public:
  TIntegerArray();
  explicit TIntegerArray(TCreateSize Size);

  // Sorted add: appends when not Sorted; otherwise at the first position that
  // keeps the order (before equal items with dupAccept). Returns the index.
  int32_t Add(int32_t Value);
  bool Find(int32_t Value, int32_t &Index) const;
  // Linear when not Sorted, else Find; -1 when absent.
  int32_t IndexOf(int32_t Value) const;
  void Insert(int32_t Index, int32_t Value);
  int32_t Items(int32_t Index) const {
    CheckItemIndex(Index);
    return List()[Index];
  }
  void SetItems(int32_t Index, int32_t Value) {
    CheckItemIndex(Index);
    List()[Index] = Value;
  }
  void Fill(int32_t Value);
  // Item i := i.
  void FillIndexes();

  void Exchange(int32_t Index1, int32_t Index2) override;
  void ExchangeItems(int32_t Index1, int32_t Index2) override;
  void SortDefault() override;
  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;

protected:
  bool AcceptsItemSize(int32_t Size) const override { return Size == 4; }

private:
  int32_t *List() const { return reinterpret_cast<int32_t *>(FData); }
};

// Signed 64-bit integers; raw streaming, no natural sort.
class TInt64Array : public TBaseArray {
public:
  TInt64Array();
  explicit TInt64Array(TCreateSize Size);

  int32_t Add(int64_t Value);
  bool Find(int64_t Value, int32_t &Index) const;
  int32_t IndexOf(int64_t Value) const;
  void Insert(int32_t Index, int64_t Value);
  int64_t Items(int32_t Index) const {
    CheckItemIndex(Index);
    return List()[Index];
  }

protected:
  bool AcceptsItemSize(int32_t Size) const override { return Size == 8; }

private:
  int64_t *List() const { return reinterpret_cast<int64_t *>(FData); }
};

// Doubles ordered by CompareDoubles; raw streaming.
class TDoubleArray : public TBaseArray {
public:
  TDoubleArray();
  explicit TDoubleArray(TCreateSize Size);

  int32_t Add(double Value);
  bool Find(double Value, int32_t &Index) const;
  void Insert(int32_t Index, double Value);
  double Items(int32_t Index) const {
    CheckItemIndex(Index);
    return List()[Index];
  }
  void SetItems(int32_t Index, double Value) {
    CheckItemIndex(Index);
    List()[Index] = Value;
  }

  void Exchange(int32_t Index1, int32_t Index2) override;
  void ExchangeItems(int32_t Index1, int32_t Index2) override;
  void SortDefault() override;

protected:
  bool AcceptsItemSize(int32_t Size) const override { return Size == 8; }

private:
  double *List() const { return reinterpret_cast<double *>(FData); }
};

// Fixed-size records of a size given at creation (fact tables, record tables).
class TRecordArray : public TBaseArray {
public:
  explicit TRecordArray(int32_t ItemSize) : TBaseArray(ItemSize) {}
  TRecordArray(TCreateSize Size, int32_t ItemSize) : TBaseArray(Size, ItemSize) {}
};

// Untyped pointers, not owned. Items are native pointers (8 bytes here), so a
// streamed pointer array means nothing to another run.
class TPointerArray : public TBaseArray {
public:
  TPointerArray();
  explicit TPointerArray(TCreateSize Size);

  // Always appends; returns the index.
  int32_t Add(void *Value);
  int32_t IndexOf(const void *Value) const;
  void Insert(int32_t Index, void *Value);
  void *Items(int32_t Index) const {
    CheckItemIndex(Index);
    return List()[Index];
  }
  void SetItems(int32_t Index, void *Value) {
    CheckItemIndex(Index);
    List()[Index] = Value;
  }
  void Fill(void *Value);

  void Exchange(int32_t Index1, int32_t Index2) override;
  void ExchangeItems(int32_t Index1, int32_t Index2) override;

protected:
  bool AcceptsItemSize(int32_t Size) const override { return Size == int32_t(sizeof(void *)); }
  void **List() const { return reinterpret_cast<void **>(FData); }
};

// Pointers to objects of class T that the array owns: Clear and destruction
// free them, Delete does not. Nothing can be assigned or loaded into it (raw
// pointers from elsewhere would be freed twice or be garbage).
template <class T> class TObjectArray : public TPointerArray {
public:
  TObjectArray() = default;
  explicit TObjectArray(TCreateSize Size) : TPointerArray(Size) {}
  ~TObjectArray() override { FreeObjects(); }

  int32_t Add(T *Value) { return TPointerArray::Add(Value); }
  int32_t IndexOf(const T *Value) const { return TPointerArray::IndexOf(Value); }
  void Insert(int32_t Index, T *Value) { TPointerArray::Insert(Index, Value); }
  T *Items(int32_t Index) const { return static_cast<T *>(TPointerArray::Items(Index)); }
  void SetItems(int32_t Index, T *Value) { TPointerArray::SetItems(Index, Value); }

  void Clear() override {
    FreeObjects();
    TPointerArray::Clear();
  }
  void Assign(const TBaseArray &) override { RaiseAssignError(); }
  void LoadFromStream(TStream &) override { RaiseInvalidStreamFormat("object arrays are not read"); }

private:
  void FreeObjects() {
    for (int32_t I = 0; I < FCount; ++I) {
      T *Item = static_cast<T *>(List()[I]);
      List()[I] = nullptr;
      delete Item;
    }
  }
};

// Owned streamed objects; each element writes its own tag block. Descendants
// that are read back override LoadFromStream and create their own elements.
template <class T = TStreamedObject> class TStreamedObjectArray : public TObjectArray<T> {
  static_assert(std::is_base_of_v<TStreamedObject, T>);

public:
  using TObjectArray<T>::TObjectArray;

  void SaveToStream(TStream &Stream) override {
    if (this->FCount == 0)
      return;
    WriteTag(Stream, 256);
    WriteTag(Stream, 276);
    WriteInteger(Stream, this->FCount);
    WriteTag(Stream, 281);
    for (int32_t I = 0; I < this->FCount; ++I)
      if (T *Item = this->Items(I))
        Item->SaveToStream(Stream);
    WriteTag(Stream, 511);
  }
  int64_t GetStreamSize() override {
    if (this->FCount == 0)
      return 0;
    int64_t Size = 8 + IntegerStreamSize(this->FCount);
    for (int32_t I = 0; I < this->FCount; ++I)
      if (T *Item = this->Items(I))
        Size += Item->GetStreamSize();
    return Size;
  }

protected:
  // Reads the block SaveToStream writes (its begin tag already read when
  // BeginRead), each item a fresh T reading its own block. More than MaxCount
  // items, a count the stream cannot hold, or items without their count is
  // "Invalid stream format"; the array is replaced only by a whole block.
  void LoadItems(TStream &Stream, int32_t MaxCount, bool BeginRead = false) {
    if (!BeginRead)
      CheckTag(Stream, 256);
    std::vector<std::unique_ptr<T>> Read;
    int32_t Count = 0;
    bool HaveCount = false, HaveItems = false;
    for (;;) {
      const uint16_t Tag = ReadTag(Stream);
      if (Tag == 511)
        break;
      if (Tag == 276) {
        Count = ReadInteger(Stream);
        // Every item block takes at least its begin and end tags.
        if (HaveItems || Count < 0 || Count > MaxCount || int64_t(Count) * 4 > Stream.Remaining())
          RaiseInvalidStreamFormat();
        HaveCount = true;
      } else if (Tag == 281) {
        if (HaveItems || !HaveCount)
          RaiseInvalidStreamFormat();
        for (int32_t I = 0; I < Count; ++I) {
          Read.push_back(std::make_unique<T>());
          Read.back()->LoadFromStream(Stream);
        }
        HaveItems = true;
      } else
        SkipValue(Stream);
    }
    if (!HaveItems && Count != 0)
      RaiseInvalidStreamFormat();
    this->Clear();
    for (auto &Item : Read)
      this->Add(Item.release());
  }
};

// Strings with a parallel array of untyped object pointers (not owned).
// Common part of TStringArray and TWideStringArray. The raw block holds one
// 4-byte slot per item: 0 for an empty string, else the 1-based number of a
// QString in the array's string store. Inserts, deletes and sorting move the
// slots, never the strings, and a zero-filled slot reads as an empty string.
class TCustomStringArray : public TBaseArray {
public:
  ~TCustomStringArray() override;

  int32_t Add(const QString &S);
  bool Find(const QString &S, int32_t &Index) const;
  void Insert(int32_t Index, const QString &S);
  QString Strings(int32_t Index) const {
    CheckItemIndex(Index);
    return At(Index);
  }
  void SetStrings(int32_t Index, const QString &S);
  // One pointer per string, nil unless set.
  TPointerArray &Objects() { return FObjects; }
  const TPointerArray &Objects() const { return FObjects; }

  void SetCount(int32_t N) override;
  void SetSorted(bool Value) override;
  void Clear() override;
  void Delete(int32_t Index) override;
  void Exchange(int32_t Index1, int32_t Index2) override;
  void ExchangeItems(int32_t Index1, int32_t Index2) override;
  // Case-insensitive (WideCompareText).
  void SortDefault() override;
  // Another string array of either kind: its strings, objects, Duplicates and
  // Sorted; any other array is refused.
  void Assign(const TBaseArray &Source) override;
  // Fills a platform string list: cleared, a TStringList takes Duplicates and
  // Sorted, then every string in order, through the ANSI code page like the
  // platform's lists; objects are not copied.
  void AssignTo(TStrings &Dest) const;

  // Releases every string and nils every object; Count stays.
  virtual void ClearStrings();
  // Every string followed by CR LF.
  virtual QString GetText() const;
  // Clear, then every line added (so Sorted and Duplicates apply).
  virtual void SetText(const QString &Text);
  // Append the strings and objects of Source, unsorted and unchecked.
  virtual void AddFromStringArray(const TStringArray &Source);
  virtual void AddFromWideStringArray(const TWideStringArray &Source);
  // Replaces the file whole (TReplacingFileStream).
  virtual void SaveToFile(const QString &FileName);
  virtual void LoadFromFile(const QString &FileName);
  // From the stream's position to its end. With DetectMark a byte-order mark
  // selects UTF-8 or UTF-16 and text without one is ANSI; without DetectMark
  // the string array reads ANSI and the wide array UTF-16LE.
  virtual void LoadTextFromStream(TStream &Stream, bool DetectMark);

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;

  bool IsWide() const { return FWide; }

protected:
  explicit TCustomStringArray(bool Wide);
  TCustomStringArray(bool Wide, TCreateSize Size);
  // The string of item I (no index check).
  const QString &At(int32_t I) const {
    const int32_t Slot = Slots()[I];
    return Slot ? FStore[size_t(Slot) - 1] : EmptyString();
  }
  // A string as this kind holds it (the ANSI array passes it through the code page).
  QString OwnKind(const QString &S) const;
  void AppendFrom(const TCustomStringArray &Source);
  void SaveText(TStream &Stream, bool WithMark) const;
  static int CompareStrings(const QString &A, const QString &B);

private:
  static const QString &EmptyString();
  int32_t *Slots() const { return reinterpret_cast<int32_t *>(FData); }
  // A store entry holding S (0 for an empty S).
  int32_t NewSlot(const QString &S);
  void ReleaseSlot(int32_t I);
  // Replaces the contents by Strings (one per item, Capacity slots) with nil objects.
  void Adopt(std::vector<QString> &Strings, int32_t Capacity, TDuplicates Duplicates, bool IsSorted);

  std::vector<QString> FStore;
  std::vector<int32_t> FFreeSlots;
  TPointerArray FObjects;
  const bool FWide;
};

// ANSI strings (Windows-1250 text kept as QString; converted through the code
// page where wide text comes in).
class TStringArray : public TCustomStringArray {
public:
  TStringArray();
  // The ANSI bytes of GetText, no mark.
  void SaveTextToStream(TStream &Stream);
};

// UTF-16 strings: the cube library's string list.
class TWideStringArray : public TCustomStringArray {
public:
  TWideStringArray();
  // Count empty strings and nil objects.
  explicit TWideStringArray(TCreateSize Size);

  // Add, then the object of the returned index := Obj (with dupIgnore this
  // replaces the object of the equal string already present).
  int32_t AddObject(const QString &S, void *Obj);
  // Not Sorted: first string equal by WideCompareText; Sorted: Find; -1 when absent.
  int32_t IndexOf(const QString &S) const;
  // Same number of strings and each equal case-sensitively.
  bool Equals(const TWideStringArray &Other) const;
  // FF FE when WithMark, then UTF-16LE.
  void SaveTextToStream(TStream &Stream, bool WithMark);
};

// A small in-memory table of typed records: fields with names, captions and
// platform field types; records of fixed size in a TRecordArray. Widths by
// cube type code: integer (3), boolean (5, one byte) and wide string (24) 4
// bytes; float (6), currency (7, the scaled 64-bit Currency) and date-time (11) 8
// bytes. A wide-string cell holds the 1-based number of a string in the
// table's own string store (0: empty), so records stay plain bytes.
// Accessors check the field index, that a current record exists and that the
// field is wide for the string accessors and at least as wide as the value
// otherwise (EArrayError "Array index out of range: %d" / "General array error.").
class TDatasetArray : public TStreamedObject {
public:
  TDatasetArray();
  ~TDatasetArray() override;
  TDatasetArray(const TDatasetArray &) = delete;
  TDatasetArray &operator=(const TDatasetArray &) = delete;

  // Ignored when Name is present (case-insensitive); Caption defaults to Name.
  void AddField(const QString &Name, TFieldType FieldType, const QString &Caption = QString());
  // With at least one field: lays out the records and starts an empty table.
  void Activate();
  // Rebuilds TypeCodes and Offsets; returns the record size.
  int32_t BuildLayout();
  bool IsActive() const { return FRecords != nullptr; }
  void EmptyRecords();
  void First();
  void Append();
  // 0 <= N < record count; otherwise nothing changes.
  void GoToRecord(int32_t N);
  int32_t IndexOfField(const QString &Name) const;

  QString GetFieldName(int32_t I) const { return FFieldNames.Strings(I); }
  QString GetCaption(int32_t I) const { return FCaptions.Strings(I); }
  char GetFieldTypeCode(int32_t I) const;
  TFieldType GetFieldType(int32_t I) const;

  TRecordArray *Records() const { return FRecords; }
  int32_t RecordCount() const { return FRecords ? FRecords->Count() : 0; }
  const TWideStringArray &FieldNames() const { return FFieldNames; }
  const TWideStringArray &Captions() const { return FCaptions; }
  const QByteArray &TypeCodes() const { return FTypeCodes; }
  const TIntegerArray &Offsets() const { return FOffsets; }
  int32_t RecNo() const { return FRecNo; }
  bool Eof() const { return FEof; }
  int32_t RecordSize() const { return FRecordSize; }
  int32_t FieldCount() const { return FFieldCount; }

  bool AsBoolean(int32_t Field) const;
  void SetAsBoolean(int32_t Field, bool Value);
  int32_t AsInteger(int32_t Field) const;
  void SetAsInteger(int32_t Field, int32_t Value);
  double AsFloat(int32_t Field) const;
  void SetAsFloat(int32_t Field, double Value);
  double AsDateTime(int32_t Field) const;
  void SetAsDateTime(int32_t Field, double Value);
  Currency AsCurrency(int32_t Field) const;
  void SetAsCurrency(int32_t Field, Currency Value);
  QString AsWideString(int32_t Field) const;
  // The same without a copy: valid until the record's string changes. Readers
  // of many rows use it, so that each string is not touched twice.
  const QString &WideStringAt(int32_t Field) const;
  void SetAsWideString(int32_t Field, const QString &Value);
  // A cell of an appended record is NULL until a value is set (the accessors
  // then read 0 or an empty string), so a NULL source value stays NULL.
  bool IsNull(int32_t Field) const;
  void SetNull(int32_t Field);

private:
  char *Cell(int32_t Field, int32_t Width) const;
  int32_t *StringCell(int32_t Field) const;
  void MarkSet(int32_t Field);
  void FreeRecords();

  TRecordArray *FRecords = nullptr;
  TWideStringArray FFieldNames;
  TWideStringArray FCaptions;
  QByteArray FTypeCodes;
  TIntegerArray FOffsets;
  int32_t FRecNo = 0;
  bool FEof = true;
  char *FCurrent = nullptr;
  int32_t FRecordSize = 0;
  int32_t FFieldCount = 0;
  std::vector<QString> FStringStore;
  // Per record one bit per field: a value was set.
  std::vector<uint8_t> FValueSet;
  int32_t FFlagBytes = 0;
};

// The values an array a component publishes (Q_PROPERTY(TIntegerArray *Ints
// READ Ints)) streams in the component's object text: "Integers" (one list:
// the count, then the items; written when not empty), "Strings" (written by the
// ANSI array when not empty; read by both, a single text or a list),
// "WideStrings" (written by the wide array when not empty, every character
// kept) and "WideStringsW" (never written; a list of UTF-8 texts, read only
// into an empty array or while the root is being designed).
class TFiler;
void DefineArrayProperties(TIntegerArray &Array, TFiler &Filer);
void DefineArrayProperties(TStringArray &Array, TFiler &Filer);
void DefineArrayProperties(TWideStringArray &Array, TFiler &Filer);
bool RegisterArrayProperties();
inline const bool ArrayPropertiesRegistered = RegisterArrayProperties();
