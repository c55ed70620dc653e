// A fact table filled to its limit: the row past it says that the cube is too
// large and names the limit, instead of an array index error.

#include "cube/engine/xhCubeError.h"
#include "cube/engine/xhFactTable.h"

#include <gtest/gtest.h>

TEST(FactTableLimit, TheRowPastTwoGigabytesSaysTheCubeIsTooLarge) {
  // One dimension and 31 summaries: 252 bytes a row, 8,521,760 rows in 2 GiB.
  TFactTable Facts(1, 31);
  ASSERT_EQ(Facts.MaxCount(), 2147483647 / 252);
  Facts.SetCapacity(Facts.MaxCount());
  for (int32_t R = 0; R < Facts.MaxCount(); ++R)
    Facts.AppendRow();
  Facts.SetValue(30, 1.5);
  EXPECT_EQ(Facts.GetValueAt(Facts.MaxCount() - 1, 30), 1.5);
  try {
    Facts.AppendRow();
    ADD_FAILURE() << "no error";
  } catch (const ECubeError &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("The cube is too large: its fact table holds at most 8521760 rows of "
                                          "252 bytes (2147483520 bytes in all)"));
  }
  EXPECT_EQ(Facts.Count(), Facts.MaxCount());
}
