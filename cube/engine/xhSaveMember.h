#pragma once
// A dimension state's members and member groups as a pivot state keeps them:
// one TSaveMember per member or group (key, group caption and number, hidden
// and in-group flags, name hash), and the list with its key mode.

#include "cube/engine/xhArrays.h"

class TSaveMember : public TStreamedObject {
public:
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
