/*
 * Stores one member, or a list of members with its key settings, as blocks of tagged values.
 * Saving and measuring a member share one routine, so the reported size follows the bytes written.
 * Loading reads tags until the end tag and skips unknown ones. A list is the base class's array
 * block followed by a trailer block, and its loader hands each member in the array to the member's
 * own loader.
 */
#include "cube/engine/xhSaveMember.h"

namespace {
constexpr uint16_t tagMember = 0xA00, tagKey = 0xA05, tagStringKey = 0xA0A, tagIsGroup = 0xA0F,
                   tagGroupCaption = 0xA14, tagGroupNumber = 0xA19, tagHidden = 0xA1E, tagInGroup = 0xA23,
                   tagReserved = 0xA28, tagNameHash = 0xA2D, tagMemberEnd = 0xAFF;
constexpr uint16_t tagTrailer = 0xB00, tagTrailerStringKeyed = 0xB05, tagKeyMode = 0xB0A, tagTrailerEnd = 0xBFF;

// Zero is left out, and so are empty text and false below, so a reader must already hold these
// defaults. A V of 300 adds 2 + 3 = 5 bytes.
void Int(TStream &S, uint16_t Tag, int32_t V, int32_t &Size, bool Write) {
  if (!V)
    return;
  Size += 2 + IntegerStreamSize(V);
  if (Write) {
    WriteTag(S, Tag);
    WriteInteger(S, V);
  }
}
void Str(TStream &S, uint16_t Tag, const QString &V, int32_t &Size, bool Write) {
  if (V.isEmpty())
    return;
  Size += 2 + WideStringStreamSize(V);
  if (Write) {
    WriteTag(S, Tag);
    WriteWideString(S, V);
  }
}
void Bool(TStream &S, uint16_t Tag, bool V, int32_t &Size, bool Write) {
  if (!V)
    return;
  Size += 2 + BooleanStreamSize;
  if (Write) {
    WriteTag(S, Tag);
    WriteBoolean(S, true);
  }
}

// Writes (or only measures, with a null stream) a member block.
int32_t MemberBlock(const TSaveMember &M, TStream *S) {
  // Only gives Out something to refer to while measuring; nothing is written to it.
  TMemoryStream Dummy;
  TStream &Out = S ? *S : Dummy;
  const bool W = S != nullptr;
  // The begin and end tags. Key 5 with Hidden set measures 4 + (2 + 2) + (2 + 1) = 11 bytes.
  int32_t Size = 4;
  if (W)
    WriteTag(Out, tagMember);
  Int(Out, tagKey, M.Key, Size, W);
  Str(Out, tagStringKey, M.StringKey, Size, W);
  Bool(Out, tagIsGroup, M.IsGroup, Size, W);
  Str(Out, tagGroupCaption, M.GroupCaption, Size, W);
  Int(Out, tagGroupNumber, M.GroupNumber, Size, W);
  Bool(Out, tagHidden, M.Hidden, Size, W);
  Bool(Out, tagInGroup, M.InGroup, Size, W);
  Int(Out, tagReserved, M.Reserved, Size, W);
  Int(Out, tagNameHash, M.NameHash, Size, W);
  if (W)
    WriteTag(Out, tagMemberEnd);
  return Size;
}
} // namespace

void TSaveMember::SaveToStream(TStream &Stream) { MemberBlock(*this, &Stream); }
int64_t TSaveMember::GetStreamSize() { return MemberBlock(*this, nullptr); }

// Fields whose tag is absent keep their present value, so load into a fresh object, as the list
// does.
void TSaveMember::LoadFromStream(TStream &S) {
  CheckTag(S, tagMember);
  for (;;) {
    switch (ReadTag(S)) {
    case tagMemberEnd: return;
    case tagKey: Key = ReadInteger(S); break;
    case tagStringKey: StringKey = ReadWideString(S); break;
    case tagIsGroup: IsGroup = ReadBoolean(S); break;
    case tagGroupCaption: GroupCaption = ReadWideString(S); break;
    case tagGroupNumber: GroupNumber = ReadInteger(S); break;
    case tagHidden: Hidden = ReadBoolean(S); break;
    case tagInGroup: InGroup = ReadBoolean(S); break;
    case tagReserved: Reserved = ReadInteger(S); break;
    case tagNameHash: NameHash = ReadInteger(S); break;
    default: SkipValue(S);
    }
  }
}

void TSaveMembers::SaveToStream(TStream &S) {
  TStreamedObjectArray<TSaveMember>::SaveToStream(S);
  WriteTag(S, tagTrailer);
  if (StringKeyed) {
    WriteTag(S, tagTrailerStringKeyed);
    WriteBoolean(S, true);
  }
  if (KeyMode) {
    WriteTag(S, tagKeyMode);
    WriteByteValue(S, KeyMode);
  }
  WriteTag(S, tagTrailerEnd);
}

int64_t TSaveMembers::GetStreamSize() {
  return TStreamedObjectArray<TSaveMember>::GetStreamSize() + 4 + (StringKeyed ? 3 : 0) + (KeyMode ? 4 : 0);
}

void TSaveMembers::LoadFromStream(TStream &S) {
  Clear();
  uint16_t Tag = ReadTag(S);
  if (Tag == 256) {
    // The member array (left out when it was empty).
    int32_t Count = 0;
    for (;;) {
      Tag = ReadTag(S);
      if (Tag == 511)
        break;
      if (Tag == 276) {
        Count = ReadInteger(S);
        // Even an empty member takes 4 bytes for its two tags, so a count of 1000 with 3000 bytes
        // left is refused before anything is created.
        if (Count < 0 || int64_t(Count) * 4 > S.Remaining())
          RaiseInvalidStreamFormat("saved member count");
      } else if (Tag == 281) {
        for (int32_t I = 0; I < Count; ++I) {
          auto *M = new TSaveMember;
          // Added before loading, so if loading raises, the list already holds the object.
          Add(M);
          M->LoadFromStream(S);
        }
      } else
        SkipValue(S);
    }
    Tag = ReadTag(S);
  }
  if (Tag != tagTrailer)
    RaiseInvalidStreamFormat("saved members without their trailer");
  // The writer leaves out default settings, so they are set here before the trailer is read.
  KeyMode = 0;
  StringKeyed = false;
  for (;;) {
    Tag = ReadTag(S);
    if (Tag == tagTrailerEnd)
      return;
    if (Tag == tagTrailerStringKeyed)
      StringKeyed = ReadBoolean(S);
    else if (Tag == tagKeyMode)
      KeyMode = ReadByteValue(S);
    else
      SkipValue(S);
  }
}
