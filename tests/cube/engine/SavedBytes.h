#pragma once
// The bytes an object's SaveToStream writes (none for nil), checked against
// its GetStreamSize.

#include "cube/engine/xhStream.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

inline QByteArray Saved(TStreamedObject &Obj) {
  TMemoryStream S;
  Obj.SaveToStream(S);
  EXPECT_EQ(S.Size(), Obj.GetStreamSize());
  return S.ToBytes();
}

inline QByteArray Saved(TStreamedObject *Obj) { return Obj ? Saved(*Obj) : QByteArray(); }
