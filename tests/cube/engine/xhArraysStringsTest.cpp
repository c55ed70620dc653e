/*
 * Tests the two string arrays, one with wide text and one with text in an ANSI code page:
 * splitting lines, sorted adding, paired objects, conversion, and files with or without byte order
 * marks. The object at an index belongs to the string at that index, so edits and sorting have to
 * move both. Text that passes through the ANSI kind loses letters its code page lacks, and a
 * question mark in an expected value shows where that happened. A long run of random edits
 * compares strings and objects with a plain list after each step.
 */
#include "cube/engine/xhArrays.h"
#include "platform/rtl/StringList.h"

#include "ErrorOf.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace {

// Takes the common base of both kinds, so that either can be compared as a whole list.
QStringList Strings(const TCustomStringArray &A) {
  QStringList R;
  for (int32_t I = 0; I < A.Count(); ++I)
    R << A.Strings(I);
  return R;
}

QByteArray FileBytes(const QString &Path) {
  QFile F(Path);
  // A fatal ASSERT needs a function returning void, so this one can only record the failure and go
  // on.
  EXPECT_TRUE(F.open(QIODevice::ReadOnly));
  return F.readAll();
}

void WriteFile(const QString &Path, const QByteArray &Bytes) {
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  // The file is flushed and closed when F goes out of scope, before the caller has an array read
  // it.
  F.write(Bytes);
}

} // namespace

TEST(StringArrays, TextSplitsLinesAndJoinsWithCrLf) {
  struct Case {
    const char *Name;
    QString Text;
    QStringList Wide;
    QStringList Ansi;
  };
  const QString Sep(QChar(0x2028));
  // Only CR followed by LF is a pair. In a, LF, CR, b the LF ends a, and the CR then ends an empty
  // line. The wide kind also breaks at U+2028 and takes one directly after CR LF as part of that
  // line end; for the ANSI kind it is an ordinary character.
  const Case Cases[] = {
      {"CR LF ends one line", QStringLiteral("a\r\nb\r\n"), {"a", "b"}, {"a", "b"}},
      {"LF CR ends one and starts an empty one", QStringLiteral("a\n\rb"), {"a", "", "b"}, {"a", "", "b"}},
      {"lone CR and LF", QStringLiteral("a\rb\nc"), {"a", "b", "c"}, {"a", "b", "c"}},
      {"empty text", QString(), {}, {}},
      {"a zero character ends the text", QStringLiteral("a\nb") + QChar(0) + QStringLiteral("c"), {"a", "b"}, {"a", "b"}},
      {"line separator in wide text only", QStringLiteral("a") + Sep + QStringLiteral("b"), {"a", "b"},
       {QStringLiteral("a") + Sep + QStringLiteral("b")}},
      {"CR LF then a separator is one line end", QStringLiteral("a\r\n") + Sep + QStringLiteral("b"), {"a", "b"},
       {"a", Sep + QStringLiteral("b")}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    TWideStringArray W;
    // Has to be gone afterwards, since SetText replaces the contents.
    W.Add(QStringLiteral("old"));
    W.SetText(C.Text);
    EXPECT_EQ(Strings(W), C.Wide);
    TStringArray S;
    S.SetText(C.Text);
    EXPECT_EQ(Strings(S), C.Ansi);
  }
  TWideStringArray W;
  W.Add(QStringLiteral("a"));
  W.Add(QStringLiteral("b"));
  // The last line gets a line end too; splitting drops it again without adding an empty line.
  EXPECT_EQ(W.GetText(), QStringLiteral("a\r\nb\r\n"));
}

TEST(StringArrays, SetTextAddsThroughTheSortedAdd) {
  TWideStringArray W;
  W.SetSorted(true);
  W.SetDuplicates(dupIgnore);
  // apple equals Apple when case is ignored, so it is dropped and the first spelling stays.
  W.SetText(QStringLiteral("pear\nApple\napple\nBanana"));
  EXPECT_EQ(Strings(W), (QStringList{"Apple", "Banana", "pear"}));
}

TEST(StringArrays, SortedAddIgnoresCase) {
  TWideStringArray W;
  W.SetSorted(true);
  W.SetDuplicates(dupIgnore);
  W.Add(QStringLiteral("xyz"));
  const int32_t Abc = W.Add(QStringLiteral("ABC"));
  EXPECT_EQ(Abc, 0);
  EXPECT_EQ(W.Add(QStringLiteral("abc")), Abc);
  EXPECT_EQ(W.Count(), 2);
  int Marker = 0;
  // The string is refused as a duplicate, but its object is stored with the item already there,
  // which keeps its spelling ABC.
  EXPECT_EQ(W.AddObject(QStringLiteral("abc"), &Marker), Abc);
  EXPECT_EQ(W.Count(), 2);
  EXPECT_EQ(W.Objects().Items(Abc), &Marker);
  EXPECT_EQ(W.Strings(Abc), QStringLiteral("ABC"));

  W.SetDuplicates(dupError);
  EXPECT_EQ(ErrorOf<EArrayError>([&] { W.Add(QStringLiteral("Abc")); }), QStringLiteral("Duplicated items in array."));
  W.SetDuplicates(dupAccept);
  EXPECT_EQ(W.Add(QStringLiteral("aBc")), 0); // before its equals
  EXPECT_EQ(W.Objects().Items(0), nullptr);
  // The new item took index 0 without an object, and the marked one moved up together with its
  // string.
  EXPECT_EQ(W.Objects().Items(1), &Marker);

  // Polish order: a < ą < b, case ignored.
  TStringArray S;
  S.SetSorted(true);
  for (const char *V : {"b", "Ą", "a", "B"})
    S.Add(QString::fromUtf8(V));
  // B was added after b and goes before its equal. Both stay, as nothing here asks for duplicates
  // to be dropped.
  EXPECT_EQ(Strings(S), (QStringList{"a", QStringLiteral("Ą"), "B", "b"}));
}

TEST(StringArrays, SwitchingSortedOnSortsWithTheObjects) {
  TWideStringArray W;
  // Only the addresses matter: they identify the string each object came with.
  int A = 0, B = 0, C = 0;
  W.AddObject(QStringLiteral("cherry"), &C);
  W.AddObject(QStringLiteral("Apple"), &A);
  W.AddObject(QStringLiteral("banana"), &B);
  W.SetSorted(true);
  EXPECT_EQ(Strings(W), (QStringList{"Apple", "banana", "cherry"}));
  EXPECT_EQ(W.Objects().Items(0), &A);
  EXPECT_EQ(W.Objects().Items(1), &B);
  EXPECT_EQ(W.Objects().Items(2), &C);
  EXPECT_EQ(W.IndexOf(QStringLiteral("BANANA")), 1);
  W.SetSorted(false);
  // Sorting is off again, but the order remains and the search still ignores case.
  EXPECT_EQ(W.IndexOf(QStringLiteral("CHERRY")), 2);
  EXPECT_EQ(W.IndexOf(QStringLiteral("date")), -1);
  int32_t Index = -1;
  // Find reports a miss and still sets Index to the place where the string would go: b comes after
  // Apple and before banana, so 1.
  EXPECT_FALSE(W.Find(QStringLiteral("b"), Index));
  EXPECT_EQ(Index, 1);
}

TEST(StringArrays, ObjectsFollowInsertDeleteExchangeAndClear) {
  TWideStringArray W;
  int X = 0, Y = 0;
  W.AddObject(QStringLiteral("x"), &X);
  W.AddObject(QStringLiteral("y"), &Y);
  W.Insert(1, QStringLiteral("new"));
  EXPECT_EQ(Strings(W), (QStringList{"x", "new", "y"}));
  EXPECT_EQ(W.Objects().Items(1), nullptr);
  EXPECT_EQ(W.Objects().Items(2), &Y);
  W.Exchange(0, 2);
  EXPECT_EQ(Strings(W), (QStringList{"y", "new", "x"}));
  EXPECT_EQ(W.Objects().Items(0), &Y);
  W.Delete(0);
  EXPECT_EQ(Strings(W), (QStringList{"new", "x"}));
  EXPECT_EQ(W.Objects().Count(), 2);
  EXPECT_EQ(W.Objects().Items(1), &X);
  EXPECT_EQ(ErrorOf<EArrayError>([&] { W.Strings(2); }), QStringLiteral("Array index out of range: 2"));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { W.Delete(2); }), QStringLiteral("Array index out of range: 2"));
  // With two items, 2 would still be a valid place to insert, at the end; 3 is the first that is
  // not.
  EXPECT_EQ(ErrorOf<EArrayError>([&] { W.Insert(3, QString()); }), QStringLiteral("Array index out of range: 3"));

  // Blanks the strings and drops the objects but keeps the count, whereas Clear below gives up the
  // items and the capacity.
  W.ClearStrings();
  EXPECT_EQ(W.Count(), 2);
  EXPECT_EQ(Strings(W), (QStringList{"", ""}));
  EXPECT_EQ(W.Objects().Items(1), nullptr);
  W.Clear();
  EXPECT_EQ(W.Count(), 0);
  EXPECT_EQ(W.Capacity(), 0);
  EXPECT_EQ(W.Objects().Count(), 0);

  TWideStringArray Sized(TCreateSize{3});
  EXPECT_EQ(Strings(Sized), (QStringList{"", "", ""}));
  EXPECT_EQ(Sized.Objects().Count(), 3);
  Sized.SetStrings(2, QStringLiteral("z"));
  Sized.Objects().SetItems(2, &X);
  // Shrinking and growing again must not bring back z or its object at index 2.
  Sized.SetCount(2);
  Sized.SetCount(3); // dropped strings and objects were released
  EXPECT_EQ(Sized.Strings(2), QString());
  EXPECT_EQ(Sized.Objects().Items(2), nullptr);
}

TEST(StringArrays, GrowthMatchesTheTypedArrays) {
  TWideStringArray W;
  EXPECT_EQ(W.Capacity(), 32);
  for (int I = 0; I < 201; ++I)
    W.Add(QString::number(I));
  // 201 items end in a capacity of 250, so room is added in steps and not for each item.
  EXPECT_EQ(W.Capacity(), 250);
  EXPECT_EQ(W.ItemSize(), 4);
}

TEST(StringArrays, AssignAndAddFromConvertBetweenKinds) {
  TWideStringArray W;
  int Obj = 0;
  W.AddObject(QStringLiteral("Łódź"), &Obj);
  W.Add(QStringLiteral("Ωmega"));
  W.SetDuplicates(dupIgnore);
  W.SetSorted(true);

  TStringArray S;
  S.Add(QStringLiteral("old"));
  // Replaces old and takes over the objects, the sorting and the handling of duplicates along with
  // the strings.
  S.Assign(W);
  EXPECT_EQ(Strings(S), (QStringList{QStringLiteral("Łódź"), "?mega"}));
  EXPECT_EQ(S.Objects().Items(0), &Obj);
  EXPECT_TRUE(S.Sorted());
  EXPECT_EQ(S.Duplicates(), dupIgnore);
  EXPECT_EQ(S.Capacity(), 32);

  TWideStringArray Back;
  Back.Add(QStringLiteral("first"));
  // Going back to wide text does not restore the Ω; what comes from the ANSI array stays ?mega.
  // The strings taken from W below keep it.
  Back.AddFromStringArray(S);
  Back.AddFromWideStringArray(W);
  EXPECT_EQ(Strings(Back), (QStringList{"first", QStringLiteral("Łódź"), "?mega", QStringLiteral("Łódź"),
                                         QStringLiteral("Ωmega")}));
  EXPECT_EQ(Back.Objects().Count(), 5);
  // Index 3 is the first item from W, after first and the two from S, so its object came along.
  EXPECT_EQ(Back.Objects().Items(3), &Obj);

  // The source grows while it is read, so the number of items to copy has to be fixed at the
  // start. Five items become ten, and item 9 is the copy of item 4.
  Back.AddFromWideStringArray(Back); // appending itself doubles it
  EXPECT_EQ(Back.Count(), 10);
  EXPECT_EQ(Back.Strings(9), QStringLiteral("Ωmega"));

  EXPECT_TRUE(W.Equals(W));
  TWideStringArray Copy;
  Copy.Assign(W);
  EXPECT_TRUE(Copy.Equals(W));
  Copy.SetStrings(0, QStringLiteral("łódź"));
  // Stricter than the search and the sorted add, which treat these two strings as equal.
  EXPECT_FALSE(Copy.Equals(W)); // case-sensitive
}

TEST(StringArrays, AssignFromOtherArraysIsRefusedAndKeepsBoth) {
  TWideStringArray W;
  W.Add(QStringLiteral("keep"));
  TIntegerArray Ints;
  Ints.Add(42);
  // The source must be refused before the target is cleared, or keep would be lost.
  EXPECT_EQ(ErrorOf<EArrayError>([&] { W.Assign(Ints); }), QStringLiteral("General array error."));
  EXPECT_EQ(Strings(W), QStringList{"keep"});
  EXPECT_EQ(Ints.Items(0), 42);
}

TEST(StringArrays, FilesCarryTheMarkOfTheirKind) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString WidePath = Dir.filePath(QStringLiteral("wide.txt"));
  TWideStringArray W;
  W.Add(QStringLiteral("Ωmega"));
  W.Add(QStringLiteral("żółw"));
  W.SaveToFile(WidePath);
  const QByteArray WideBytes = FileBytes(WidePath);
  // The mark fffe, then U+03A9 with its low byte first.
  EXPECT_EQ(WideBytes.left(4), QByteArray::fromHex("fffea903"));
  TWideStringArray W2;
  W2.LoadFromFile(WidePath);
  EXPECT_TRUE(W2.Equals(W));

  const QString AnsiPath = Dir.filePath(QStringLiteral("ansi.txt"));
  TStringArray S;
  S.Add(QStringLiteral("żółw"));
  S.SaveToFile(AnsiPath);
  // One byte for each letter, then the line end, and no mark in front.
  EXPECT_EQ(FileBytes(AnsiPath), QByteArray::fromHex("bff3b377" "0d0a"));
  TStringArray S2;
  S2.LoadFromFile(AnsiPath);
  EXPECT_EQ(Strings(S2), QStringList{QStringLiteral("żółw")});
  TWideStringArray FromAnsi; // no mark: ANSI in either kind
  FromAnsi.LoadFromFile(AnsiPath);
  EXPECT_EQ(Strings(FromAnsi), QStringList{QStringLiteral("żółw")});

  TWideStringArray Missing;
  EXPECT_THROW(Missing.LoadFromFile(Dir.filePath(QStringLiteral("none.txt"))), EFOpenError);
}

TEST(StringArrays, LoadingDetectsByteOrderMarks) {
  QTemporaryDir Dir;
  struct Case {
    const char *Name;
    QByteArray Bytes;
    QStringList Wide;
    QStringList Ansi;
  };
  // Both kinds recognise the marks. The ANSI array converts what it reads, so ż survives and Ω
  // becomes a question mark. A single byte after a UTF-16 mark is half a character and gives no
  // line.
  const Case Cases[] = {
      {"UTF-8", QByteArray::fromHex("efbbbf") + QStringLiteral("Ωż\r\nb").toUtf8(), {QStringLiteral("Ωż"), "b"},
       {QStringLiteral("?ż"), "b"}},
      {"UTF-16BE", QByteArray::fromHex("feff" "03a9" "017c" "000a" "0062"), {QStringLiteral("Ωż"), "b"},
       {QStringLiteral("?ż"), "b"}},
      {"UTF-16LE", QByteArray::fromHex("fffe" "a903" "7c01"), {QStringLiteral("Ωż")}, {QStringLiteral("?ż")}},
      {"UTF-16 with one byte after the mark", QByteArray::fromHex("fffe41"), {}, {}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Path = Dir.filePath(QStringLiteral("in.txt"));
    // The cases share one file name; opening for writing truncates it, so nothing of a longer
    // earlier case remains.
    WriteFile(Path, C.Bytes);
    TWideStringArray W;
    W.LoadFromFile(Path);
    EXPECT_EQ(Strings(W), C.Wide);
    TStringArray S;
    S.LoadFromFile(Path);
    EXPECT_EQ(Strings(S), C.Ansi);
  }
}

TEST(StringArrays, TextStreamsWithoutDetection) {
  TWideStringArray W;
  W.Add(QStringLiteral("ą"));
  TMemoryStream Plain;
  W.SaveTextToStream(Plain, false);
  // U+0105 followed by CR LF, two bytes each, and no mark because the flag is false.
  EXPECT_EQ(Plain.ToBytes(), QByteArray::fromHex("0501" "0d000a00"));
  TMemoryStream Marked;
  W.SaveTextToStream(Marked, true);
  EXPECT_EQ(Marked.ToBytes(), QByteArray::fromHex("fffe" "0501" "0d000a00"));

  // Without detection the wide array reads UTF-16LE from the stream's position.
  TBytesStream In(QByteArray("xx") + QByteArray::fromHex("41000d000a004200"));
  // Skips the two foreign bytes in front; reading from the start would take them for a character.
  In.SetPosition(2);
  TWideStringArray R;
  R.LoadTextFromStream(In, false);
  EXPECT_EQ(Strings(R), (QStringList{"A", "B"}));

  TStringArray S; // and the ANSI array reads ANSI, marks included
  TBytesStream AnsiIn(QByteArray::fromHex("fffe" "b9"));
  S.LoadTextFromStream(AnsiIn, false);
  // Each byte becomes a character of the code page, so the two bytes of a mark turn into ordinary
  // letters. Saving gives the same three bytes back, plus a line end.
  EXPECT_EQ(Strings(S), QStringList{QStringLiteral("˙ţą")});
  TMemoryStream AnsiOut;
  S.SaveTextToStream(AnsiOut);
  EXPECT_EQ(AnsiOut.ToBytes(), QByteArray::fromHex("fffeb9" "0d0a"));
}

// Random edits checked against a plain list: strings and objects stay paired
// through inserts, deletes, exchanges, count changes and re-used store entries.
TEST(StringArrays, RandomEditsMatchAPlainList) {
  // A fixed seed, so a failing step can be repeated.
  std::mt19937 Random(128);
  std::vector<std::pair<QString, void *>> Model;
  TWideStringArray W;
  // Never read, so they need no values; only their addresses serve as objects.
  int Tags[8];
  for (int Step = 0; Step < 5000; ++Step) {
    const int32_t N = int32_t(Model.size());
    // About one string in five is empty, and a range of 1000 lets values repeat.
    const QString S = (Random() % 5 == 0) ? QString() : QString::number(Random() % 1000);
    void *Obj = &Tags[Random() % 8];
    switch (Random() % 8) {
    case 0:
    case 1: {
      // Ranges from 0 to N, where N inserts at the end.
      const int32_t At = int32_t(Random() % uint32_t(N + 1));
      W.Insert(At, S);
      // Insert leaves the object null, so it is set separately.
      W.Objects().SetItems(At, Obj);
      Model.insert(Model.begin() + At, {S, Obj});
      break;
    }
    case 2:
      // Also keeps the modulo below from dividing by zero on an empty list.
      if (N > 0) {
        const int32_t At = int32_t(Random() % uint32_t(N));
        W.Delete(At);
        Model.erase(Model.begin() + At);
      }
      break;
    case 3:
      if (N > 0) {
        const int32_t At = int32_t(Random() % uint32_t(N));
        W.SetStrings(At, S);
        Model[size_t(At)].first = S;
      }
      break;
    case 4:
      if (N > 1) {
        // A and B may be equal, so exchanging an item with itself is covered too.
        const int32_t A = int32_t(Random() % uint32_t(N)), B = int32_t(Random() % uint32_t(N));
        W.Exchange(A, B);
        std::swap(Model[size_t(A)], Model[size_t(B)]);
      }
      break;
    case 5: {
      // From 0 to N + 2: the list can be emptied, cut, kept or extended by up to two blank items.
      const int32_t Count = int32_t(Random() % uint32_t(N + 3));
      W.SetCount(Count);
      Model.resize(size_t(Count), {QString(), nullptr});
      break;
    }
    case 6: W.AddObject(S, Obj); Model.push_back({S, Obj}); break;
    case 7:
      // Blanks everything only in about one step of 400, as it wipes out what the earlier edits
      // built up.
      if (Random() % 50 == 0) {
        W.ClearStrings();
        for (auto &M : Model)
          M = {QString(), nullptr};
      }
      break;
    }
    // Must hold before the loop, which indexes the model by the array's count.
    ASSERT_EQ(W.Count(), int32_t(Model.size()));
    ASSERT_EQ(W.Objects().Count(), W.Count());
    for (int32_t I = 0; I < W.Count(); ++I) {
      ASSERT_EQ(W.Strings(I), Model[size_t(I)].first) << "step " << Step;
      ASSERT_EQ(W.Objects().Items(I), Model[size_t(I)].second) << "step " << Step;
    }
  }
}

TEST(StringArrays, AssignToFillsAPlatformStringList) {
  TWideStringArray W;
  int Obj = 0;
  W.AddObject(QStringLiteral("b"), &Obj);
  W.Add(QStringLiteral("Ωa"));
  W.SetDuplicates(dupError);
  TStringList List;
  List.Add(QStringLiteral("old"));
  // Replaces old in the list and hands over the settings, but not the objects: the null below
  // stands against the &Obj that W holds.
  W.AssignTo(List);
  EXPECT_EQ(List.Count(), 2);
  EXPECT_EQ(List.Strings(0), QStringLiteral("b"));
  EXPECT_EQ(List.Strings(1), QStringLiteral("?a")); // the platform list is ANSI
  EXPECT_EQ(List.Objects(0), nullptr);
  EXPECT_EQ(List.Duplicates(), dupError);
  EXPECT_FALSE(List.Sorted());

  W.SetSorted(true);
  W.SetDuplicates(dupIgnore);
  // The list now holds ?a and b, and a question mark sorts before a letter.
  W.AssignTo(List);
  EXPECT_TRUE(List.Sorted());
  EXPECT_EQ(List.Duplicates(), dupIgnore);
  EXPECT_EQ(List.Strings(0), QStringLiteral("?a")); // the list sorts what it receives
}
