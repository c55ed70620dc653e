#pragma once
// A dimension state's members and member groups as a pivot state keeps them:
// one TSaveMember per member or group (key, group caption and number, hidden
// and in-group flags, name hash), and the list with its key mode.

#include "cube/engine/xhArrays.h"

// A member as the running program knows it, exactly: a saved block names it by
// its key, or by the 32-bit hash of its name where the member numbers follow
// the facts, and a hash may be shared. In memory an entry or an opened node
// keeps this as well: the NULL member of a lookup table, else the member's
// text (the case-folded key text of a text-keyed member, or of a member
// without a lookup table its name, both unique in their dimension), else its
// integer key. Known is false for what was read from a stream.
struct TMemberId {
  bool Known = false;
  bool Null = false;
  bool IsText = false; // Text names it, else Key
  int32_t Key = 0;
  QString Text;
  bool operator==(const TMemberId &) const = default;
};

class TSaveMember : public TStreamedObject {
public:
  // Only in memory: the member exactly (not streamed).
  TMemberId Id;
  int32_t Key = 0;
  QString StringKey;
  bool IsGroup = false;
  QString GroupCaption;
  int32_t GroupNumber = 0;
  bool Hidden = false;
  bool InGroup = false;
  int32_t Reserved = 0;
  int32_t NameHash = 0;

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;
};

class TSaveMembers : public TStreamedObjectArray<TSaveMember> {
public:
  bool StringKeyed = false;
  // 0 and 1 integer keys, 2 string keys, 3 name hashes.
  uint8_t KeyMode = 0;

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;
};
