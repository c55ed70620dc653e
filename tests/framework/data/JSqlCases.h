/*
 * Holds two tables of SQL statements with the exact text expected from them: one for adding a
 * condition to a clause, one for cutting a SELECT into its parts and joining them again. Each
 * table is built anew on every call and returned by value, so tests share no state through it. A
 * split row is used in two steps: the input is split and compared part by part, then the parts are
 * joined and compared with the final text. Blanks and line breaks in the expected texts are part
 * of the contract, so a change in spacing has to be made here too.
 */
#pragma once
// Statements built and spliced by the SQL text unit, shared by the unit tests
// (exact text) and the server tests (every result must parse on MariaDB).

#include "framework/data/JSql.h"

#include <vector>

// One statement, the condition to add, where and how to add it, and the full text that must come
// out. The rows fill the members by position, so a new member belongs at the end with a default
// value, or each row has to change.
struct TSpliceCase {
  const char *Name;
  // An empty condition must return the statement untouched: "SELECT  *  FROM t" keeps its double
  // blanks, which shows that it is not even split and joined.
  QString Text, Condition;
  // The rows add to WHERE, GROUP BY, HAVING and ORDER BY. For a DELETE with stkFrom the expected
  // result is the unchanged statement.
  TSQLTokenKind Clause;
  // AND binds tighter than OR in SQL. Without brackets, "b=1 OR c=1" joined with "a=1" would mean
  // b=1 OR (c=1 AND a=1) and match more rows. With sjOr no brackets are needed, so that row
  // expects none.
  TSQLJoiner Joiner;
  QString Out;
  bool ValidSQL = true; // false where the input itself is no statement the server takes
};

// The function is inline because the header may be included by more than one source file of the
// same program.
inline std::vector<TSpliceCase> SpliceCases() {
  // SELECT statements are rebuilt from their parts, so comments disappear, blanks double up, and
  // the new condition follows the old one: "b=2" becomes "b=2  AND a=1". UPDATE and DELETE are
  // changed in place, so comments stay and the new condition comes first: "WHERE a=1 AND   b=2".
  // If they have no WHERE, one is put on new lines before ORDER BY, LIMIT, a trailing comment or
  // the first semicolon. Keywords in literals, quoted names, names after a dot and sub-selects are
  // not taken for the clause.
  return {

      {"select with where and order", u"SELECT * FROM t WHERE b=2 ORDER BY c"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"SELECT * FROM  t WHERE  b=2  AND a=1  ORDER BY  c"_qs},
      {"select without where", u"SELECT * FROM t"_qs, u"a=1"_qs, stkWhere, sjAnd, u"SELECT * FROM  t WHERE a=1 "_qs},
      {"where over two lines", u"SELECT * FROM t WHERE b=2\r\nAND c=3"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"SELECT * FROM  t WHERE  b=2 AND c=3  AND a=1 "_qs},
      {"group by with comma", u"SELECT a FROM t GROUP BY a"_qs, u"x"_qs, stkGroupBy, sjComma,
       u"SELECT a FROM  t GROUP BY  a  ,x "_qs},
      {"new having", u"SELECT a FROM t GROUP BY a"_qs, u"COUNT(*)>1"_qs, stkHaving, sjAnd,
       u"SELECT a FROM  t GROUP BY  a\r\nHAVING \r\n COUNT(*)>1 "_qs},
      {"existing having", u"SELECT a FROM t GROUP BY a HAVING SUM(b)>1"_qs, u"COUNT(*)>1"_qs, stkHaving, sjAnd,
       u"SELECT a FROM  t GROUP BY  a HAVING SUM(b)>1  AND COUNT(*)>1 "_qs},
      {"new order by", u"SELECT a FROM t WHERE x=1"_qs, u"a DESC"_qs, stkOrderBy, sjComma,
       u"SELECT a FROM  t WHERE  x=1 ORDER BY a DESC "_qs},
      {"tail kept", u"SELECT a FROM t; DELETE FROM u"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"SELECT a FROM  t WHERE a=1 ; DELETE FROM u"_qs},
      {"macro in where", u"SELECT a FROM t WHERE d=#D#"_qs, u"x=1"_qs, stkWhere, sjAnd,
       u"SELECT a FROM  t WHERE  d=#D#  AND x=1 "_qs},
      {"leading line break", u"\r\nselect a from t"_qs, u"x=1"_qs, stkWhere, sjAnd,
       u"\r\nSELECT a FROM  t WHERE x=1 "_qs},
      {"comment in select dropped", u"SELECT a FROM t -- all rows\nORDER BY a"_qs, u"x=1"_qs, stkWhere, sjAnd,
       u"SELECT a FROM  t WHERE x=1  ORDER BY  a"_qs},
      {"empty condition", u"SELECT  *  FROM t"_qs, QString(), stkWhere, sjAnd, u"SELECT  *  FROM t"_qs},
      {"empty condition, update", u"UPDATE t SET a=1"_qs, QString(), stkWhere, sjAnd, u"UPDATE t SET a=1"_qs},
      // AND with an OR on either side brackets that side.
      {"or in where", u"SELECT a FROM t WHERE b=1 OR c=1"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"SELECT a FROM  t WHERE  (b=1 OR c=1)  AND a=1 "_qs},
      {"or in condition", u"SELECT a FROM t WHERE b=1"_qs, u"a=1 OR a=2"_qs, stkWhere, sjAnd,
       u"SELECT a FROM  t WHERE  b=1  AND (a=1 OR a=2) "_qs},
      {"or in brackets is fine", u"SELECT a FROM t WHERE (b=1 OR c=1)"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"SELECT a FROM  t WHERE  (b=1 OR c=1)  AND a=1 "_qs},
      {"xor and ||", u"SELECT a FROM t WHERE b XOR c"_qs, u"a=1 || a=2"_qs, stkWhere, sjAnd,
       u"SELECT a FROM  t WHERE  (b XOR c)  AND (a=1 || a=2) "_qs},
      {"or joiner", u"SELECT a FROM t WHERE b=1 OR c=1"_qs, u"a=1"_qs, stkWhere, sjOr,
       u"SELECT a FROM  t WHERE  b=1 OR c=1  OR a=1 "_qs},
      {"or in having", u"SELECT a FROM t GROUP BY a HAVING SUM(b)>1 OR MAX(b)>2"_qs, u"COUNT(*)>1"_qs, stkHaving,
       sjAnd, u"SELECT a FROM  t GROUP BY  a HAVING (SUM(b)>1 OR MAX(b)>2)  AND COUNT(*)>1 "_qs},
      {"or word in a quote or name", u"SELECT a FROM t WHERE b='x OR y' AND t.or=1"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"SELECT a FROM  t WHERE  b='x OR y' AND t.or=1  AND a=1 "_qs},

      {"update", u"UPDATE t SET f=0 WHERE b=2"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"UPDATE t SET f=0 WHERE a=1 AND   b=2"_qs},
      {"delete without where", u"DELETE FROM t"_qs, u"a=1"_qs, stkWhere, sjAnd, u"DELETE FROM t\r\nWHERE \r\n a=1 "_qs},
      {"keyword in a literal", u"UPDATE t SET n='WHERE' WHERE b=2"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"UPDATE t SET n='WHERE' WHERE a=1 AND   b=2"_qs},
      {"keyword in a name", u"UPDATE t SET `where`=1, t.where=2"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"UPDATE t SET `where`=1, t.where=2\r\nWHERE \r\n a=1 "_qs},
      {"before the semicolon", u"DELETE FROM t;"_qs, u"a=1"_qs, stkWhere, sjAnd, u"DELETE FROM t\r\nWHERE \r\n a=1 ;"_qs},
      {"only the first statement", u"DELETE FROM t; DELETE FROM u WHERE b=1"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"DELETE FROM t\r\nWHERE \r\n a=1 ; DELETE FROM u WHERE b=1"_qs},
      {"before limit", u"DELETE FROM t LIMIT 5"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"DELETE FROM t \r\nWHERE \r\n a=1 LIMIT 5"_qs},
      {"before order by", u"UPDATE t SET a=1 ORDER BY id LIMIT 1"_qs, u"x=1"_qs, stkWhere, sjAnd,
       u"UPDATE t SET a=1 \r\nWHERE \r\n x=1 ORDER BY id LIMIT 1"_qs},
      {"comment with semicolon", u"UPDATE t SET a=1 -- fix; old\r\nWHERE id=5;"_qs, u"b=2"_qs, stkWhere, sjAnd,
       u"UPDATE t SET a=1 -- fix; old\r\nWHERE b=2 AND   id=5;"_qs},
      {"never into a trailing comment", u"DELETE FROM t -- note"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"DELETE FROM t \r\nWHERE \r\n a=1 -- note"_qs},
      {"never into an open comment", u"DELETE FROM t /* note"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"DELETE FROM t \r\nWHERE \r\n a=1 /* note"_qs, false},
      {"sub-select where is not the clause", u"UPDATE t SET a=(SELECT MAX(b) FROM u WHERE c=1) WHERE id=5"_qs,
       u"x=1"_qs, stkWhere, sjAnd, u"UPDATE t SET a=(SELECT MAX(b) FROM u WHERE c=1) WHERE x=1 AND   id=5"_qs},
      {"sub-select where only", u"UPDATE t SET a=(SELECT MAX(b) FROM u WHERE c=1)"_qs, u"x=1"_qs, stkWhere, sjAnd,
       u"UPDATE t SET a=(SELECT MAX(b) FROM u WHERE c=1)\r\nWHERE \r\n x=1 "_qs},
      {"or in the body", u"DELETE FROM t WHERE b=1 OR c=1 -- x\nLIMIT 2"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"DELETE FROM t WHERE a=1 AND   (b=1 OR c=1) -- x\nLIMIT 2"_qs},
      {"not a select word", u"SELECTED FROM t"_qs, u"a=1"_qs, stkWhere, sjAnd, u"SELECTED FROM t\r\nWHERE \r\n a=1 "_qs,
       false},
      {"unknown clause", u"DELETE FROM t"_qs, u"a=1"_qs, stkFrom, sjAnd, u"DELETE FROM t"_qs},
      // Minus signs before a keyword never become a comment by an added blank.
      {"minus signs stay minus signs", u"SELECT a FROM t WHERE x=1--ORDER BY a"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"SELECT a FROM  t WHERE  x=1--AND a=1  ORDER BY  a"_qs, false},
      {"minus signs before a dropped comment", u"SELECT a--# c\nFROM t"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"SELECT a--FROM  t WHERE a=1 "_qs, false},
      // What the tokenizer does not take for SELECT goes the general way.
      {"control character before select", u"\x01SELECT a FROM t"_qs, u"a=1"_qs, stkWhere, sjAnd,
       u"\x01SELECT a FROM t\r\nWHERE \r\n a=1 "_qs, false},
  };
}

// One statement with the parts it must fall into and the text those parts must join to. Joined is
// listed apart from In because the join sets its own blanks and the split drops comments, so the
// two differ in most SELECT rows.
struct TSplitCase {
  const char *Name;
  QString In;
  // False where there is no SELECT to split. Such a row still lists its parts: the whole text in
  // Prefix, the others empty.
  bool Found;
  TSQLSelectParts Parts;
  QString Joined;
  // Only a caller that sends the text to a server needs this flag. The comparison in
  // JSqlAnalyserTest does not read it and runs these rows as well.
  bool ValidSQL = true; // false where the input itself is no statement the server takes
};

inline std::vector<TSplitCase> SplitCases() {
  // Takes the nine parts in the order in which they stand in a statement. They are all plain
  // strings, so two swapped arguments compile without complaint and show up only as a failed
  // comparison.
  auto Parts = [](QString Prefix, QString Select, QString From, QString Where, QString Group, QString Having,
                  QString Order, QString Limit, QString Tail) {
    TSQLSelectParts P;
    P.Prefix = Prefix, P.SelectList = Select, P.From = From, P.Where = Where, P.GroupBy = Group;
    P.Having = Having, P.OrderBy = Order, P.Limit = Limit, P.Tail = Tail;
    return P;
  };
  // Stands for an absent part, which keeps the position of the others visible in the long argument
  // lists.
  const QString E;
  // WHERE, GROUP BY and ORDER BY parts hold only what follows the keyword, while Having and Limit
  // include theirs. That lets Having also carry a UNION with its second SELECT, and Limit a FOR
  // UPDATE. The tail starts at the first semicolon after the SELECT and is kept to the letter.
  // Blanks before a keyword are dropped but line breaks stay: "a", CR LF, "FROM" gives a select
  // list ending in CR LF, and the join adds a blank before FROM. GROUP without BY is no clause and
  // stays in the select list.
  return {
      {"union", u"SELECT a FROM t UNION SELECT a FROM u WHERE b=1 ORDER BY a"_qs, true,
       Parts(E, u" a"_qs, u" t"_qs, E, E, u" UNION SELECT a FROM u WHERE b=1"_qs, u" a"_qs, E, E),
       u"SELECT a FROM  t UNION SELECT a FROM u WHERE b=1 ORDER BY  a"_qs},
      {"sub-select in the select list",
       u"SELECT a, (SELECT MAX(b) FROM u WHERE u.x=t.x) AS m FROM t WHERE c=1"_qs, true,
       Parts(E, u" a, (SELECT MAX(b) FROM u WHERE u.x=t.x) AS m"_qs, u" t"_qs, u" c=1"_qs, E, E, E, E, E),
       u"SELECT a, (SELECT MAX(b) FROM u WHERE u.x=t.x) AS m FROM  t WHERE  c=1"_qs},
      {"no select", u"UPDATE t  SET a=1 -- c"_qs, false, Parts(u"UPDATE t  SET a=1 -- c"_qs, E, E, E, E, E, E, E, E),
       u"UPDATE t  SET a=1 -- c"_qs},
      {"all clauses", u"SELECT a FROM t GROUP BY a HAVING COUNT(*)>1 ORDER BY a DESC LIMIT 10"_qs, true,
       Parts(E, u" a"_qs, u" t"_qs, E, u" a"_qs, u" HAVING COUNT(*)>1"_qs, u" a DESC"_qs, u" LIMIT 10"_qs, E),
       u"SELECT a FROM  t GROUP BY  a HAVING COUNT(*)>1 ORDER BY  a DESC LIMIT 10"_qs},
      {"tail unchanged", u"SELECT a FROM t ;  SELECT b   FROM u -- x"_qs, true,
       Parts(E, u" a"_qs, u" t"_qs, E, E, E, E, E, u";  SELECT b   FROM u -- x"_qs),
       u"SELECT a FROM  t;  SELECT b   FROM u -- x"_qs},
      {"prefix", u"SET @x = 1;\r\nSELECT a FROM t"_qs, true,
       Parts(u"SET @x = 1;\r\n"_qs, u" a"_qs, u" t"_qs, E, E, E, E, E, E), u"SET @x = 1;\r\nSELECT a FROM  t"_qs},
      {"comments dropped", u"SELECT a -- c\n FROM t # x\nWHERE /* y */ b=1"_qs, true,
       Parts(E, u" a"_qs, u" t"_qs, u" b=1"_qs, E, E, E, E, E), u"SELECT a FROM  t WHERE  b=1"_qs},
      {"comment between words is a blank", u"SELECT a/**/b FROM t"_qs, true,
       Parts(E, u" a b"_qs, u" t"_qs, E, E, E, E, E, E), u"SELECT a b FROM  t"_qs},
      {"macros", u"SELECT a FROM t WHERE d=#D# AND e='#E#'"_qs, true,
       Parts(E, u" a"_qs, u" t"_qs, u" d=#D# AND e='#E#'"_qs, E, E, E, E, E),
       u"SELECT a FROM  t WHERE  d=#D# AND e='#E#'"_qs},
      {"names that are keywords", u"SELECT `from`, t.order, @where FROM t WHERE `where`=:from"_qs, true,
       Parts(E, u" `from`, t.order, @where"_qs, u" t"_qs, u" `where`=:from"_qs, E, E, E, E, E),
       u"SELECT `from`, t.order, @where FROM  t WHERE  `where`=:from"_qs, false},
      {"line breaks", u"SELECT a\r\nFROM t\r\nWHERE b=2\r\nAND c=3\r\nORDER\r\nBY a"_qs, true,
       Parts(E, u" a\r\n"_qs, u" t\r\n"_qs, u" b=2\r\nAND c=3\r\n"_qs, E, E, u" a"_qs, E, E),
       u"SELECT a\r\n FROM  t\r\n WHERE  b=2\r\nAND c=3\r\n ORDER BY  a"_qs},
      {"quoted keyword and semicolon", u"SELECT 'FROM' FROM t WHERE x='a;b' ;tail"_qs, true,
       Parts(E, u" 'FROM'"_qs, u" t"_qs, u" x='a;b'"_qs, E, E, E, E, u";tail"_qs),
       u"SELECT 'FROM' FROM  t WHERE  x='a;b';tail"_qs, false},
      {"for update", u"SELECT a FROM t WHERE b=1 FOR UPDATE"_qs, true,
       Parts(E, u" a"_qs, u" t"_qs, u" b=1"_qs, E, E, E, u" FOR UPDATE"_qs, E),
       u"SELECT a FROM  t WHERE  b=1 FOR UPDATE"_qs},
      {"sub-select in where", u"SELECT a FROM t WHERE b IN (SELECT c FROM u WHERE d=1 ORDER BY c) ORDER BY a"_qs,
       true, Parts(E, u" a"_qs, u" t"_qs, u" b IN (SELECT c FROM u WHERE d=1 ORDER BY c)"_qs, E, E, u" a"_qs, E, E),
       u"SELECT a FROM  t WHERE  b IN (SELECT c FROM u WHERE d=1 ORDER BY c) ORDER BY  a"_qs},
      // Dropped comments never let minus signs become a comment.
      {"minus signs before a comment", u"SELECT a--/**/€b, c--# x\n d FROM t"_qs, true,
       Parts(E, u" a--/**/€b, c--d"_qs, u" t"_qs, E, E, E, E, E, E), u"SELECT a--/**/€b, c--d FROM  t"_qs, false},
      {"group without by", u"select a group from t"_qs, true,
       Parts(E, u" a group"_qs, u" t"_qs, E, E, E, E, E, E), u"SELECT a group FROM  t"_qs, false},
  };
}
