// The tag blocks of pivot states and their parts: bytes worked out by hand
// from the block tables, sizes equal to what is written, round trips.

#include "ErrorOf.h"
#include "HexBytes.h"
#include "SavedBytes.h"

#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhPivotStates.h"
#include "platform/classes/Alignment.h"

#include <gtest/gtest.h>

namespace {

// Checks the tagged binary form of pivot states from three sides: exact bytes for chosen objects,
// write and read round trips, and refusal of bytes that break the format's limits. Objects go
// through Saved to become bytes, and ReadBack loads those bytes into a fresh object, also
// requiring that the reader stops exactly at the end of the stream. Round trips mostly save the
// read object again and compare bytes, so values that are not stored need checks of their own. The
// refusal cases start from valid bytes and alter one spot, or build blocks by hand with the
// stream's writing functions.
template <class T> std::unique_ptr<T> ReadBack(const QByteArray &Bytes) {
  TBytesStream S(Bytes);
  auto Obj = std::make_unique<T>();
  Obj->LoadFromStream(S);
  EXPECT_EQ(S.Position(), S.Size());
  return Obj;
}

// Hands the new node to the list and returns the same pointer, so a caller can go on to fill its
// Children. Arguments left at their defaults add nothing to the stream: a node with only hash 7 is
// saved as 0008 1E08 0407 FF08.
TOpenDimNode *AddNode(TOpenDimNodes &List, int32_t Hash, int32_t OffsetPlus1 = 0, int32_t Dim = 0,
                      bool Hierarchy = false) {
  auto *N = new TOpenDimNode;
  N->NameHash = Hash;
  N->NameHashValid = true;
  N->HeaderOffsetPlus1 = OffsetPlus1;
  N->DimID = Dim;
  N->HierarchyOpened = Hierarchy;
  List.Add(N);
  return N;
}

TEST(PivotStateBlocks, GoldenBytes) {
  TStreamedSubFunction Sub;
  Sub.Visible = true;
  Sub.FormatString = QStringLiteral("0.0");
  Sub.Alignment = taRightJustify;
  // Tags are two bytes, low byte first, so 0011 is 0x1100, which opens the block, and FF11 is
  // 0x11FF, which closes it. After each tag between them comes a type byte and the value: 09 alone
  // is true, 11 is a text with a four-byte character count and two bytes per character, and 03
  // precedes a one-byte enumeration value.
  EXPECT_EQ(Saved(Sub).toHex(' '), Hex("0011 0511 09 0A11 11 03000000 30002E003000 0F11 0301 FF11").toHex(' '));

  // A node opened to its hierarchy with one opened child (children as an object array).
  TOpenDimNodes Top;
  // The hash 0x12345 does not fit in one byte, so it is written as 06 with four bytes, while the
  // child's 7 takes the short form 04 07.
  TOpenDimNode *Node = AddNode(Top, 0x12345, 2, 1, true);
  AddNode(*Node->Children, 7);
  // The children follow 13 and a four-byte length in bytes. Here 12000000 is 18, which covers the
  // nested list from its opening 0001 to its closing FF01, with the child's whole block inside;
  // the node's own FF08 comes after that.
  EXPECT_EQ(Saved(*Node).toHex(' '),
            Hex("0008 1E08 06 45230100 0F08 0402 1408 0401 1908 09"
                "0508 13 12000000 0001 1401 0401 1901 0008 1E08 0407 FF08 FF01"
                "FF08")
                .toHex(' '));

  TValueSortData Sort;
  Sort.ColumnPath.Add(3);
  Sort.ColumnPath.Add(-1);
  Sort.FieldName = QStringLiteral("A");
  Sort.Function = stAverage;
  Sort.SubFunction = sstPercentByRow;
  Sort.State = 1;
  // The column path is an integer list in the same wrapper, again 18 bytes long: 0402 is its count
  // of two, 0403 the value 3, and 04FF the value -1, so the one-byte form is signed.
  EXPECT_EQ(Saved(Sort).toHex(' '), Hex("0013 0513 13 12000000 0001 0A01 0301 1401 0402 1901 0403 04FF FF01"
                                          "0A13 11 01000000 4100 0F13 0302 1413 0303 1913 0301 FF13")
                                          .toHex(' '));

  // A dimension state with a group and a hidden member; total appearance 0 is left out.
  TStreamedDimState Dim;
  Dim.DimensionName = QStringLiteral("Region");
  Dim.DisplayName = QStringLiteral("Reg");
  Dim.SortType = dsNameDesc;
  Dim.Group = dgCol;
  // One more than 32 bits can hold, which forces the eight-byte form, 07 followed by
  // 0000000001000000.
  Dim.SavedValue = int64_t(1) << 32;
  Dim.MemberTreeFlag = true;
  Dim.Members.KeyMode = 1;
  auto *Group = new TSaveMember;
  Group->IsGroup = true;
  Group->GroupCaption = QStringLiteral("G");
  Dim.Members.Add(Group);
  auto *Member = new TSaveMember;
  Member->Key = 5;
  Member->Hidden = true;
  Dim.Members.Add(Member);
  // The length 2D000000 is 45 bytes and covers two blocks: the member list up to FF01 (37 bytes)
  // and the block 000B to FF0B with the key mode (8 bytes). The tree flag, tag 0xC2D, is written
  // before the members, tag 0xC28, so tags do not simply ascend. The empty display attribute is
  // still written, as a text of length 0.
  EXPECT_EQ(Saved(Dim).toHex(' '),
            Hex("000C 050C 11 06000000 52006500670069006F006E00"
                "0A0C 11 03000000 520065006700 0F0C 0302 140C 0301 190C 07 0000000001000000"
                "230C 11 00000000 2D0C 09"
                "280C 13 2D000000 0001 1401 0402 1901 000A 0F0A 09 140A 11 01000000 4700 FF0A"
                "000A 050A 0405 1E0A 09 FF0A FF01 000B 0A0B 0301 FF0B"
                "FF0C")
                .toHex(' '));

  // Two states (an empty one, one with an opened row node) and their names.
  TPivotStates States;
  States.Add(QStringLiteral("Alfa"), std::make_unique<TPivotState>());
  auto Second = std::make_unique<TPivotState>();
  Second->OpenRows = std::make_unique<TOpenDimNodes>();
  AddNode(*Second->OpenRows, 7);
  States.Add(QStringLiteral("b"), std::move(Second));
  // States come first as an object list, and the names follow in a separate 0x700 block, matched
  // to the states by position. An empty state still takes its place as 0006 FF06. The name list is
  // 34 bytes (22000000), counted from 0001 to FF01.
  EXPECT_EQ(Saved(States).toHex(' '),
            Hex("0001 1401 0402 1901 0006 FF06"
                "0006 0F06 13 12000000 0001 1401 0401 1901 0008 1E08 0407 FF08 FF01 FF06"
                "FF01 0007 0507 13 22000000 0001 0A01 0301 1401 0402 1901"
                "11 04000000 41006C0066006100 11 01000000 6200 FF01 FF07")
                .toHex(' '));
}

// Every value written only "when" its condition holds: the size matches the
// bytes for each combination, and the block reads back as written.
TEST(PivotStateBlocks, SizesMatchAndRoundTripUnderEveryCondition) {
  // The three bits of Mask switch the conditional values on and off. Mask 5, for example, gives a
  // visible variant with no format text and centre alignment, and a value sort with a field name,
  // no column path and state 5 % 3 = 2.
  for (int Mask = 0; Mask < 8; ++Mask) {
    SCOPED_TRACE(Mask);
    TStreamedSubFunction Sub;
    Sub.Visible = Mask & 1;
    Sub.FormatString = Mask & 2 ? QStringLiteral("#,##0") : QString();
    Sub.Alignment = Mask & 4 ? taCenter : taLeftJustify;
    const auto Read = ReadBack<TStreamedSubFunction>(Saved(Sub));
    EXPECT_EQ(Read->Visible, Sub.Visible);
    EXPECT_EQ(Read->FormatString, Sub.FormatString);
    EXPECT_EQ(Read->Alignment, Sub.Alignment);

    TOpenDimNodes Top;
    TOpenDimNode *Node = AddNode(Top, -5, Mask & 1 ? 3 : 0, Mask & 2 ? 4 : 0, Mask & 4);
    if (Mask & 1)
      AddNode(*Node->Children, 9, 1, 2);
    const auto ReadNode = ReadBack<TOpenDimNode>(Saved(*Node));
    EXPECT_EQ(Saved(*ReadNode), Saved(*Node));
    EXPECT_TRUE(ReadNode->NameHashValid);
    if (Mask & 1) {
      // The parent link is not part of the saved bytes, so comparing bytes cannot show whether the
      // reader restored it.
      EXPECT_EQ(ReadNode->Children->Items(0)->Parent, ReadNode.get());
    }

    TStreamedSumInfo Info;
    Info.Calculated = Mask & 1;
    Info.Formula = Mask & 2 ? QStringLiteral("[A]*2") : QString();
    Info.FieldName = Mask & 4 ? QStringLiteral("Amount") : QString();
    Info.DisplayName = Mask & 2 ? QStringLiteral("Kwota") : QString();
    // The function gets a variant because an empty one writes no block of its own.
    if (Mask & 4) {
      auto *F = new TStreamedFunction;
      Info.Add(F);
      auto *S = new TStreamedSubFunction;
      S->Visible = true;
      F->Add(S);
    }
    const auto ReadInfo = ReadBack<TStreamedSumInfo>(Saved(Info));
    EXPECT_EQ(Saved(*ReadInfo), Saved(Info));

    TStreamedDimState Dim;
    Dim.DimensionName = QStringLiteral("Year");
    Dim.SortType = Mask & 1 ? dsCustom : dsDatabase;
    Dim.Group = Mask & 2 ? dgPage : dgRow;
    Dim.SavedValue = Mask & 4 ? -1 : 0;
    Dim.TotalAppearance = Mask & 1 ? taInvisible : taFirst;
    Dim.MemberTreeFlag = Mask & 2;
    Dim.DisplayAttribute = Mask & 4 ? QStringLiteral("Name") : QString();
    const auto ReadDim = ReadBack<TStreamedDimState>(Saved(Dim));
    EXPECT_EQ(Saved(*ReadDim), Saved(Dim));

    TValueSortData Sort;
    Sort.FieldName = Mask & 1 ? QStringLiteral("X") : QString();
    if (Mask & 2)
      Sort.ColumnPath.Add(4);
    Sort.State = uint8_t(Mask % 3);
    const auto ReadSort = ReadBack<TValueSortData>(Saved(Sort));
    EXPECT_EQ(Saved(*ReadSort), Saved(Sort));
  }
}

// Values the reader refuses never reach a stream: a sort set out of range
// through the view's accessor is stored, as it behaves, switched off.
TEST(PivotStateBlocks, OutOfRangeValueSortIsStoredOff) {
  // Each case has a single value out of range: the state, then the function, then the variant.
  struct TCase {
    TFunction F;
    TSubFunction Sub;
    uint8_t State;
  } const Cases[] = {{stAverage, sstPercentByRow, 3}, {TFunction(16), sstValue, 0}, {stSum, TSubFunction(14), 1}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(int(C.State));
    TValueSortData Sort;
    Sort.FieldName = QStringLiteral("X");
    Sort.Function = C.F;
    Sort.SubFunction = C.Sub;
    Sort.State = C.State;
    const auto Read = ReadBack<TValueSortData>(Saved(Sort));
    // One bad value resets state, function and variant together, even those that were valid, such
    // as stAverage in the first case. The field name is kept.
    EXPECT_EQ(Read->State, 2);
    EXPECT_EQ(Read->Function, stSum);
    EXPECT_EQ(Read->SubFunction, sstValue);
    EXPECT_EQ(Read->FieldName, u"X");
  }
}

TEST(PivotStateBlocks, WholeStatesRoundTrip) {
  TPivotStates States;
  auto State = std::make_unique<TPivotState>();
  State->RowNames = std::make_unique<TWideStringArray>();
  State->RowNames->Add(QStringLiteral("Region"));
  State->ColumnNames = std::make_unique<TWideStringArray>();
  State->ColumnNames->Add(QStringLiteral("Rok"));
  State->OpenColumns = std::make_unique<TOpenDimNodes>();
  AddNode(*State->OpenColumns, 11, 1, 1);
  State->DimStates = std::make_unique<TStreamedDimStates>();
  auto *Dim = new TStreamedDimState;
  Dim->DimensionName = QStringLiteral("Region");
  State->DimStates->Add(Dim);
  State->SummarySettings = std::make_unique<TStreamedSummarySettings>();
  auto *Sum = new TStreamedSumInfo;
  Sum->FieldName = QStringLiteral("Amount");
  State->SummarySettings->Add(Sum);
  State->ValueSort = std::make_unique<TValueSortData>();
  // State is empty after the move, so everything has to be filled in before this line.
  States.Add(QStringLiteral("Domyślny"), std::move(State));
  States.Add(QStringLiteral("Pusty"), std::make_unique<TPivotState>());
  const QByteArray Bytes = Saved(States);
  const auto Read = ReadBack<TPivotStates>(Bytes);
  EXPECT_EQ(Saved(*Read), Bytes);
  // Name lookup ignores case, beyond ASCII letters too: Ś has to match ś.
  EXPECT_EQ(Read->IndexOfName(QStringLiteral("DOMYŚLNY")), 0);
  EXPECT_EQ(Read->IndexOfName(QStringLiteral("pusty")), 1);
  // An empty list writes nothing.
  TPivotStates Empty;
  // Unlike a list holding one empty state, a list with no states writes not even the opening and
  // closing tags.
  EXPECT_EQ(Empty.GetStreamSize(), 0);
  EXPECT_TRUE(Saved(Empty).isEmpty());
}

TEST(PivotStateBlocks, ListOperationsKeepNamesBesideStates) {
  TPivotStates States;
  States.Add(QStringLiteral("A"), std::make_unique<TPivotState>());
  States.Add(QStringLiteral("B"), std::make_unique<TPivotState>());
  EXPECT_FALSE(States.Delete(QStringLiteral("c")));
  // Deleting also ignores case, and has to remove the name along with the state, or the remaining
  // state would answer to "A".
  EXPECT_TRUE(States.Delete(QStringLiteral("a")));
  ASSERT_EQ(States.Count(), 1);
  EXPECT_EQ(States.Name(0), u"B");
  States.Clear();
  EXPECT_EQ(States.Names().Count(), 0);
}

// Damaged blocks are refused: counts beyond their lists, enumeration bytes
// past their last value, a name list that does not match the states, nesting
// without end.
TEST(PivotStateBlocks, MalformedBlocksAreRefused) {
  auto Functions = [](int N) {
    TStreamedSumInfo Info;
    for (int I = 0; I < N; ++I)
      Info.Add(new TStreamedFunction);
    // Empty functions write no block of their own: give each a variant.
    for (int I = 0; I < N; ++I)
      Info.Items(I)->Add(new TStreamedSubFunction);
    return Saved(Info);
  };
  auto Variants = [](int N) {
    TStreamedFunction F;
    for (int I = 0; I < N; ++I)
      F.Add(new TStreamedSubFunction);
    return Saved(F);
  };
  TStreamedDimState Dim;
  Dim.SortType = dsNameAsc;
  QByteArray BadSort = Saved(Dim);
  // Changes only the value byte after the sort type's tag, from 1 to 4. If the pattern were not
  // found, the bytes would stay valid and the case below would fail for want of an error.
  BadSort.replace(Hex("0F0C 0301"), Hex("0F0C 0304"));
  TPivotStates Two;
  Two.Add(QStringLiteral("A"), std::make_unique<TPivotState>());
  Two.Add(QStringLiteral("B"), std::make_unique<TPivotState>());
  QByteArray OneName = Saved(Two);
  // The name list claims one name: count 1 and only the first string.
  const qsizetype NamesAt = OneName.indexOf(Hex("0507 13"));
  // A search without a hit gives -1, which would make the cut below meaningless.
  ASSERT_GT(NamesAt, 0);
  TWideStringArray Single;
  Single.Add(QStringLiteral("A"));
  TMemoryStream SingleBytes;
  WriteObject(SingleBytes, &Single, 0x705);
  // The cut keeps both states and the opening 0007 of the name block, since the pattern starts at
  // the tag after it. The one-name list then takes the old list's place, and FF07 closes the block
  // again.
  OneName = OneName.left(NamesAt) + SingleBytes.ToBytes() + Hex("FF07");
  // Nodes nested one inside the other far deeper than any header tree, made by hand:
  // the writer leaves out what lies deeper than the reader takes.
  const auto Nested = [](int Levels) {
    QByteArray Deep;
    // Builds from the inside out: the first pass makes the innermost node, without children, and
    // each later pass wraps the result so far as its only child.
    for (int Level = Levels - 1; Level >= 0; --Level) {
      TMemoryStream S;
      WriteTag(S, 0x800);
      WriteTag(S, 0x81E);
      WriteInteger(S, Level);
      if (!Deep.isEmpty()) {
        TMemoryStream List; // the children: a list block holding one node
        WriteTag(List, 256);
        WriteTag(List, 276);
        WriteInteger(List, 1);
        WriteTag(List, 281);
        List.WriteBuffer(Deep.constData(), Deep.size());
        WriteTag(List, 511);
        WriteTag(S, 0x805);
        WriteValueType(S, svObject);
        // The length precedes the list's bytes, so the list is completed in a stream of its own
        // before it can be measured.
        const int32_t Size = int32_t(List.Size());
        S.WriteBuffer(&Size, 4);
        S.WriteBuffer(List.Memory(), List.Size());
      }
      WriteTag(S, 0x8FF);
      Deep = S.ToBytes();
    }
    return Deep;
  };
  const QByteArray Deep = Nested(TOpenDimNode::MaxDepth + 5);
  TBytesStream Deepest(Nested(TOpenDimNode::MaxDepth));
  TOpenDimNode Read;
  // Runs outside ErrorOf, so an error at exactly MaxDepth levels fails the test; the case five
  // levels deeper has to be refused.
  Read.LoadFromStream(Deepest); // as deep as the reader goes
  TValueSortData Sort;
  Sort.State = 1;
  QByteArray BadState = Saved(Sort);
  BadState.replace(Hex("1913 0301"), Hex("1913 0303"));
  struct TCase {
    const char *Name;
    QByteArray Bytes;
    std::function<void(TStream &)> Read;
  };
  const TCase Cases[] = {
      {"17 functions", Functions(17), [](TStream &S) { TStreamedSumInfo().LoadFromStream(S); }},
      {"15 variants", Variants(15), [](TStream &S) { TStreamedFunction().LoadFromStream(S); }},
      {"sort type 4", BadSort, [](TStream &S) { TStreamedDimState().LoadFromStream(S); }},
      {"value sort state 3", BadState, [](TStream &S) { TValueSortData().LoadFromStream(S); }},
      {"one name for two states", OneName, [](TStream &S) { TPivotStates().LoadFromStream(S); }},
      {"nodes nested too deep", Deep, [](TStream &S) { TOpenDimNode().LoadFromStream(S); }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TBytesStream S(C.Bytes);
    // The cases share one message, so only the trace name tells which of them failed.
    EXPECT_EQ(ErrorOf([&] { C.Read(S); }), u"Invalid stream format");
  }
  // 16 functions and 14 variants are read.
  TBytesStream Sixteen(Functions(16));
  TStreamedSumInfo Info;
  Info.LoadFromStream(Sixteen);
  EXPECT_EQ(Info.Count(), 16);
  TBytesStream Fourteen(Variants(14));
  TStreamedFunction F;
  F.LoadFromStream(Fourteen);
  EXPECT_EQ(F.Count(), 14);
}

} // namespace
