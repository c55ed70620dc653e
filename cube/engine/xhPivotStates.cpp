// The tag blocks of the pivot states and of their parts.

#include "cube/engine/xhPivotStates.h"

#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhTagBlock_p.h"
#include "platform/classes/Alignment.h"
#include "platform/rtl/TextCompare.h"

namespace {
// Tags are part of the stored format: changing an opening or closing tag makes existing blocks
// unreadable, and changing a field tag sends the stored field to SkipValue. Field numbers go up in
// steps of 5 from the opening tag (0x600, 0x605, 0x60A) and a block closes with its range's FF
// value.
constexpr uint16_t tagFunctionArray = 256;
constexpr uint16_t tagPivotState = 0x600, tagRowNames = 0x605, tagColumnNames = 0x60A, tagOpenRows = 0x60F,
                   tagOpenColumns = 0x614, tagDimStates = 0x619, tagSumSettings = 0x61E, tagValueSort = 0x623,
                   tagStateEnd = 0x6FF;
constexpr uint16_t tagNames = 0x700, tagNameList = 0x705, tagNamesEnd = 0x7FF;
constexpr uint16_t tagDimState = 0xC00, tagDimName = 0xC05, tagDimDisplayName = 0xC0A, tagDimSortType = 0xC0F,
                   tagDimStateGroup = 0xC14, tagDimSavedValue = 0xC19, tagDimTotal = 0xC1E, tagDimAttribute = 0xC23,
                   tagDimMembers = 0xC28, tagDimTreeFlag = 0xC2D, tagDimStateEnd = 0xCFF;
constexpr uint16_t tagSumInfo = 0x1000, tagSumCalculated = 0x1005, tagSumFormula = 0x100A,
                   tagSumFieldName = 0x100F, tagSumDisplayName = 0x1014, tagSumInfoEnd = 0x10FF;
constexpr uint16_t tagSubFunctionInfo = 0x1100, tagSubVisible = 0x1105, tagSubFormat = 0x110A, tagSubAlignment = 0x110F,
                   tagSubFunctionEnd = 0x11FF;

// A byte naming a value of an enumeration: anything past its last value is
// a damaged stream.
uint8_t ReadEnumByte(TStream &S, uint8_t Last) {
  const uint8_t V = ReadByteValue(S);
  // Last itself is still accepted: with Last 2, a byte of 2 passes and 3 raises.
  if (V > Last)
    RaiseInvalidStreamFormat();
  return V;
}

// Reads a nested object into a fresh T.
template <class T> std::unique_ptr<T> ReadNested(TStream &S) {
  // The unique_ptr frees the half-read object if ReadObject raises, so callers receive either a
  // whole object or none.
  auto Obj = std::make_unique<T>();
  ReadObject(S, *Obj);
  return Obj;
}

// One routine serves both writing and measuring: SaveToStream passes a stream, GetStreamSize
// passes null and uses only the returned size. A field added here therefore counts in both, but it
// also needs a case in LoadFromStream, or it is skipped on reading.
int64_t SubFunctionBlock(TStreamedSubFunction &F, TStream *S) {
  TTagBlock B(S);
  B.Tag(tagSubFunctionInfo);
  // The last argument is the condition for storing the field. False, empty and 0 are left out
  // because the reader starts from these same values.
  B.Boolean(tagSubVisible, true, F.Visible);
  B.WideString(tagSubFormat, F.FormatString, !F.FormatString.isEmpty());
  B.Byte(tagSubAlignment, F.Alignment, F.Alignment != 0);
  B.Tag(tagSubFunctionEnd);
  return B.Size();
}

// Covers only the values that follow the function list; the list itself is written and measured by
// the base class, so both callers have to add the two parts together.
int64_t SumInfoTrailer(TStreamedSumInfo &I, TStream *S) {
  TTagBlock B(S);
  B.Tag(tagSumInfo);
  B.Boolean(tagSumCalculated, true, I.Calculated);
  B.WideString(tagSumFormula, I.Formula, !I.Formula.isEmpty());
  B.WideString(tagSumFieldName, I.FieldName, !I.FieldName.isEmpty());
  B.WideString(tagSumDisplayName, I.DisplayName, !I.DisplayName.isEmpty());
  B.Tag(tagSumInfoEnd);
  return B.Size();
}

int64_t DimStateBlock(TStreamedDimState &D, TStream *S) {
  TTagBlock B(S);
  B.Tag(tagDimState);
  B.WideString(tagDimName, D.DimensionName);
  B.WideString(tagDimDisplayName, D.DisplayName);
  // The conditions compare with the member defaults in the class, so an omitted field reads back
  // correctly only into an object that still holds those defaults.
  B.Byte(tagDimSortType, D.SortType, D.SortType != 0);
  B.Byte(tagDimStateGroup, D.Group, D.Group != 0);
  B.Int64(tagDimSavedValue, D.SavedValue, D.SavedValue != 0);
  B.Byte(tagDimTotal, D.TotalAppearance, D.TotalAppearance != 0);
  B.WideString(tagDimAttribute, D.DisplayAttribute);
  B.Boolean(tagDimTreeFlag, true, D.MemberTreeFlag);
  B.Object(tagDimMembers, &D.Members);
  B.Tag(tagDimStateEnd);
  return B.Size();
}

// The parts may be null. On reading, a part whose tag does not occur stays null, which keeps a
// missing part distinct from one that is present but empty.
int64_t StateBlock(TPivotState &P, TStream *S) {
  TTagBlock B(S);
  B.Tag(tagPivotState);
  B.Object(tagRowNames, P.RowNames.get());
  B.Object(tagColumnNames, P.ColumnNames.get());
  B.Object(tagOpenRows, P.OpenRows.get());
  B.Object(tagOpenColumns, P.OpenColumns.get());
  B.Object(tagDimStates, P.DimStates.get());
  B.Object(tagSumSettings, P.SummarySettings.get());
  B.Object(tagValueSort, P.ValueSort.get());
  B.Tag(tagStateEnd);
  return B.Size();
}
} // namespace

// --- TStreamedSubFunction

void TStreamedSubFunction::SaveToStream(TStream &Stream) { SubFunctionBlock(*this, &Stream); }
int64_t TStreamedSubFunction::GetStreamSize() { return SubFunctionBlock(*this, nullptr); }

// Values collect in locals and reach the members only at the end tag, so a read that raises
// halfway leaves the object as it was. If a tag is repeated, the last value wins.
void TStreamedSubFunction::LoadFromStream(TStream &S) {
  CheckTag(S, tagSubFunctionInfo);
  bool V = false;
  QString Format;
  uint8_t Align = 0;
  for (;;) {
    switch (ReadTag(S)) {
    case tagSubFunctionEnd:
      Visible = V;
      FormatString = Format;
      Alignment = Align;
      return;
    case tagSubVisible: V = ReadBoolean(S); break;
    case tagSubFormat: Format = ReadWideString(S); break;
    case tagSubAlignment: Align = ReadEnumByte(S, taCenter); break;
    default: SkipValue(S);
    }
  }
}

// --- TStreamedFunction, TStreamedSumInfo, TStreamedSummarySettings

void TStreamedFunction::LoadFromStream(TStream &Stream) { LoadItems(Stream, sstCustom5 + 1); }

void TStreamedSumInfo::SaveToStream(TStream &Stream) {
  TStreamedObjectArray<TStreamedFunction>::SaveToStream(Stream);
  SumInfoTrailer(*this, &Stream);
}

// Has to add the same two parts that SaveToStream writes, list first and trailer second.
int64_t TStreamedSumInfo::GetStreamSize() {
  return TStreamedObjectArray<TStreamedFunction>::GetStreamSize() + SumInfoTrailer(*this, nullptr);
}

void TStreamedSumInfo::LoadFromStream(TStream &S) {
  // The function list is left out when it is empty.
  uint16_t Tag = ReadTag(S);
  // The first tag decides: 256 opens a function list, anything else has to be the trailer's own
  // opening tag. The tag is already consumed here, so LoadItems is told so by its last argument.
  if (Tag == tagFunctionArray) {
    LoadItems(S, stCustom5 + 1, true);
    Tag = ReadTag(S);
  } else {
    // Without a stored list the object must end up with no functions, even if it held some before
    // the load.
    Clear();
  }
  // Tag is now either the very first tag or the one read after the list; both paths must arrive at
  // the trailer.
  if (Tag != tagSumInfo)
    RaiseInvalidStreamFormat();
  // Only these four values wait for the end tag; the function list has already been replaced by
  // this point.
  bool Calc = false;
  QString F, Field, Display;
  for (;;) {
    switch (ReadTag(S)) {
    case tagSumInfoEnd:
      Calculated = Calc;
      Formula = F;
      FieldName = Field;
      DisplayName = Display;
      return;
    case tagSumCalculated: Calc = ReadBoolean(S); break;
    case tagSumFormula: F = ReadWideString(S); break;
    case tagSumFieldName: Field = ReadWideString(S); break;
    case tagSumDisplayName: Display = ReadWideString(S); break;
    default: SkipValue(S);
    }
  }
}

void TStreamedSummarySettings::LoadFromStream(TStream &Stream) { LoadItems(Stream, INT32_MAX); }

// --- TStreamedDimState

void TStreamedDimState::SaveToStream(TStream &Stream) { DimStateBlock(*this, &Stream); }
int64_t TStreamedDimState::GetStreamSize() { return DimStateBlock(*this, nullptr); }

// Fields are set as their tags arrive and nothing is reset first. A SortType of 0 is not stored,
// for example, so loading over an object holding 1 would keep the 1.
void TStreamedDimState::LoadFromStream(TStream &S) {
  // Read into a fresh object: a failed read leaves it to be thrown away.
  CheckTag(S, tagDimState);
  for (;;) {
    switch (ReadTag(S)) {
    case tagDimStateEnd: return;
    case tagDimName: DimensionName = ReadWideString(S); break;
    case tagDimDisplayName: DisplayName = ReadWideString(S); break;
    case tagDimSortType: SortType = ReadEnumByte(S, dsCustom); break;
    case tagDimStateGroup: Group = ReadEnumByte(S, dgNone); break;
    case tagDimSavedValue: SavedValue = ReadInt64(S); break;
    case tagDimTotal: TotalAppearance = ReadEnumByte(S, taInvisible); break;
    case tagDimAttribute: DisplayAttribute = ReadWideString(S); break;
    case tagDimTreeFlag: MemberTreeFlag = ReadBoolean(S); break;
    case tagDimMembers: ReadObject(S, Members); break;
    default: SkipValue(S);
    }
  }
}

void TStreamedDimStates::LoadFromStream(TStream &Stream) { LoadItems(Stream, INT32_MAX); }

// --- TPivotState

TPivotState::TPivotState() = default;
// Defined here and not in the header, which only forward-declares TOpenDimNodes and
// TValueSortData; unique_ptr needs the complete types to delete them.
TPivotState::~TPivotState() = default;

void TPivotState::SaveToStream(TStream &Stream) { StateBlock(*this, &Stream); }
int64_t TPivotState::GetStreamSize() { return StateBlock(*this, nullptr); }

void TPivotState::LoadFromStream(TStream &S) {
  CheckTag(S, tagPivotState);
  // All parts gather in R, so an error on the way destroys R and leaves this state untouched.
  TPivotState R;
  for (;;) {
    switch (ReadTag(S)) {
    case tagStateEnd:
      // Every part is moved, null ones included, so a part absent from the stream also removes the
      // one held before.
      RowNames = std::move(R.RowNames);
      ColumnNames = std::move(R.ColumnNames);
      OpenRows = std::move(R.OpenRows);
      OpenColumns = std::move(R.OpenColumns);
      DimStates = std::move(R.DimStates);
      SummarySettings = std::move(R.SummarySettings);
      ValueSort = std::move(R.ValueSort);
      return;
    case tagRowNames: R.RowNames = ReadNested<TWideStringArray>(S); break;
    case tagColumnNames: R.ColumnNames = ReadNested<TWideStringArray>(S); break;
    case tagOpenRows: R.OpenRows = ReadNested<TOpenDimNodes>(S); break;
    case tagOpenColumns: R.OpenColumns = ReadNested<TOpenDimNodes>(S); break;
    case tagDimStates: R.DimStates = ReadNested<TStreamedDimStates>(S); break;
    case tagSumSettings: R.SummarySettings = ReadNested<TStreamedSummarySettings>(S); break;
    case tagValueSort: R.ValueSort = ReadNested<TValueSortData>(S); break;
    default: SkipValue(S);
    }
  }
}

// --- TPivotStates

TPivotStates::TPivotStates() = default;
TPivotStates::~TPivotStates() = default;

// Linear search that returns the lowest matching index. Add does not look for duplicates, so a
// caller wanting unique names has to ask here first.
int32_t TPivotStates::IndexOfName(const QString &Name) const {
  for (int32_t I = 0; I < FNames.Count(); ++I)
    if (WideSameText(FNames.Strings(I), Name))
      return I;
  return -1;
}

// Name and state are both appended at the end, which gives them the same index as long as the two
// lists had equal length before.
int32_t TPivotStates::Add(const QString &Name, std::unique_ptr<TPivotState> State) {
  FNames.Add(Name);
  return TStreamedObjectArray<TPivotState>::Add(State.release());
}

// Takes ownership of State and frees the old one, so pointers to the old state are dangling
// afterwards. Index is not checked here.
void TPivotStates::Replace(int32_t Index, std::unique_ptr<TPivotState> State) {
  delete Items(Index);
  SetItems(Index, State.release());
}

bool TPivotStates::Delete(const QString &Name) {
  const int32_t Index = IndexOfName(Name);
  if (Index < 0)
    return false;
  delete Items(Index);
  // The slot is emptied before removal so the base list never holds a pointer to the deleted
  // state. State and name are then removed at the same index, keeping the lists parallel.
  SetItems(Index, nullptr);
  TStreamedObjectArray<TPivotState>::Delete(Index);
  FNames.Delete(Index);
  return true;
}

// Both lists have to be emptied together, or later names would no longer line up with their
// states.
void TPivotStates::Clear() {
  TStreamedObjectArray<TPivotState>::Clear();
  FNames.Clear();
}

// With no states it writes nothing and reports 0, so the size agrees with the output. A null
// Stream only measures.
int64_t TPivotStates::NamesBlock(TStream *Stream) {
  if (Count() == 0)
    return 0;
  TTagBlock B(Stream);
  B.Tag(tagNames);
  B.Object(tagNameList, &FNames);
  B.Tag(tagNamesEnd);
  return B.Size();
}

void TPivotStates::SaveToStream(TStream &Stream) {
  TStreamedObjectArray<TPivotState>::SaveToStream(Stream);
  NamesBlock(&Stream);
}

int64_t TPivotStates::GetStreamSize() {
  return TStreamedObjectArray<TPivotState>::GetStreamSize() + NamesBlock(nullptr);
}

void TPivotStates::LoadFromStream(TStream &S) {
  // States and names are read into a temporary and their counts compared before this object is
  // changed; an error up to there keeps the old states.
  TPivotStates Read;
  Read.LoadItems(S, INT32_MAX);
  CheckTag(S, tagNames);
  for (;;) {
    const uint16_t Tag = ReadTag(S);
    if (Tag == tagNamesEnd)
      break;
    if (Tag == tagNameList)
      ReadObject(S, Read.FNames);
    else
      SkipValue(S);
  }
  // Every state has exactly one name.
  if (Read.FNames.Count() != Read.Count())
    RaiseInvalidStreamFormat();
  Clear();
  // Takes the front state each time, so the order is kept: from A, B it moves A, then B has become
  // item 0.
  while (Read.Count() > 0) {
    TPivotState *State = Read.Items(0);
    // Clearing the slot first leaves Read without a pointer to the state being handed over, so it
    // has a single owner.
    Read.SetItems(0, nullptr);
    Read.TStreamedObjectArray<TPivotState>::Delete(0);
    TStreamedObjectArray<TPivotState>::Add(State);
  }
  // The base Add in the loop appends states without names; this restores the pairing, index by
  // index.
  FNames.Assign(Read.FNames);
}
