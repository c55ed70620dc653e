/*
 * Checks that AddSQLCondition puts the new condition before ORDER BY.
 */
#include "framework/data/JSql.h"
TEST(Smoke, Builds) { EXPECT_EQ(AddSQLCondition(u"SELECT * FROM t WHERE b=2 ORDER BY c"_qs, u"a=1"_qs), u"SELECT * FROM  t WHERE  b=2  AND a=1  ORDER BY  c"_qs); }
