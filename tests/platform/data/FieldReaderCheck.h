/*
 * Holds one check for callers to repeat on each record they move to, with the same reader
 * throughout. It reads once and compares the null state, where a null ends the check. A value is
 * then compared by the reader's kind, as text, as an exact 32-bit integer and by key size.
 */
#pragma once
// Reads the current record through a field reader and checks every answer
// against the field's own accessors.

#include "platform/data/FieldReader.h"
#include "platform/data/Fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

inline void ExpectReaderMatchesField(TFieldReader &R) {
  TField *F = R.Field();
  const bool HasValue = R.Read();
  ASSERT_EQ(HasValue, !F->IsNull());
  if (!HasValue) {
    EXPECT_TRUE(R.Key().empty());
    EXPECT_EQ(R.AsDouble(), 0.0);
    return;
  }
  SCOPED_TRACE(F->AsWideString().toStdString());
  switch (R.Kind()) {
  case TValueKind::Integer:
    if (F->DataType() == ftBoolean) {
      EXPECT_EQ(R.AsInt64(), F->AsBoolean() ? 1 : 0);
    } else {
      EXPECT_EQ(R.AsInt64(), F->AsLargeInt());
      EXPECT_EQ(R.AsDouble(), F->AsFloat());
    }
    break;
  case TValueKind::Float:
  case TValueKind::Decimal:
  case TValueKind::Date:
  case TValueKind::Time:
  case TValueKind::DateTime: {
    const double Expected = F->AsFloat(), Got = R.AsDouble();
    // No tolerance is allowed; the second half is needed because NaN never equals itself.
    EXPECT_TRUE(Got == Expected || (std::isnan(Got) && std::isnan(Expected))) << Got << " " << Expected;
    break;
  }
  case TValueKind::Text:
  case TValueKind::Bytes:
  case TValueKind::Other:
    break;
  }
  if (R.Kind() == TValueKind::Text) {
    EXPECT_EQ(R.AsString(), F->AsWideString());
    EXPECT_EQ(R.Text().ToString(), F->AsWideString());
  }
  // (Texts and others are integers when their field reads them as numbers.)
  int32_t Exact = 0;
  // Relies on the enum placing the number and date kinds before Text.
  const bool IsExact = R.Kind() < TValueKind::Text && R.ExactInt32(Exact);
  if (R.IsTemporal()) {
    EXPECT_FALSE(IsExact);
  } else if (R.Kind() == TValueKind::Integer || R.Kind() == TValueKind::Float || R.Kind() == TValueKind::Decimal) {
    const double D = R.AsDouble();
    // 2.5 fails the truncation test, and 4294967296.0 is whole but past INT32_MAX, so neither may
    // be given as an exact integer.
    const bool Whole = std::isfinite(D) && D == std::trunc(D) && D >= INT32_MIN && D <= INT32_MAX;
    EXPECT_EQ(IsExact, Whole);
    if (IsExact) {
      EXPECT_EQ(double(Exact), D);
    }
  }
  if (R.FixedKey()) {
    EXPECT_EQ(R.Key().size(), 8u);
  }
}
