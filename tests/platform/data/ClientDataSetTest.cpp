// The client data set's records and change log: every field type held and
// edited, emptying, logged and unlogged changes with their statuses and
// original values, undoing them one by one, per record and as a whole,
// merging the log, and the delta.

#include "ClientDataSetTestSupport.h"
#include "ErrorOf.h"

#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientDataSet, EveryFieldTypeHoldsItsValues) {
  // Both directions depend on these settings: the expected texts use a decimal comma and
  // year-first dates, and the BCD and FB cases hand their values over as texts with a comma. The
  // scope has to live until the last check.
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  TComponent Owner;
  TBcd Digits18;
  ASSERT_TRUE(TryStrToBcd(QStringLiteral("-123456789012.345678"), Digits18));
  struct TCase {
    const char *Name;
    TFieldType Type;
    int Size;
    Variant Value;
    QString Text; // AsString of the value read back
  };
  // Several values sit at or beside a limit, such as -32768, 65535 and one above the smallest
  // int64. Others show what the text drops: 0.1 + 0.2 is not exactly 0.3 but reads "0,3", and 999
  // milliseconds are cut off, not rounded up to the next second.
  const TCase Cases[] = {
      {"S", ftString, 10, Variant(u"Zażółć"), QStringLiteral("Zażółć")},
      {"FC", ftFixedChar, 3, Variant(u"abc"), QStringLiteral("abc")},
      {"W", ftWideString, 12, Variant(u"日本語 Ελλάδα"), QStringLiteral("日本語 Ελλάδα")},
      {"SI", ftSmallint, 0, Variant(-32768), QStringLiteral("-32768")},
      {"I", ftInteger, 0, Variant(2147483647), QStringLiteral("2147483647")},
      {"WO", ftWord, 0, Variant(65535), QStringLiteral("65535")},
      {"AI", ftAutoInc, 0, Variant(7), QStringLiteral("7")},
      {"LI", ftLargeint, 0, Variant(static_cast<long long>(-9223372036854775807LL)),
       QStringLiteral("-9223372036854775807")},
      {"B", ftBoolean, 0, Variant(true), QStringLiteral("True")},
      {"F", ftFloat, 0, Variant(0.1 + 0.2), QStringLiteral("0,3")},
      {"C", ftCurrency, 0, Variant(12.5), QStringLiteral("12,5")},
      {"BCD", ftBCD, 6, Variant(QStringLiteral("-123456789012,345678")), QStringLiteral("-123456789012,345678")},
      {"FB", ftFMTBcd, 2, Variant(QStringLiteral("1,25")), QStringLiteral("1,25")},
      {"D", ftDate, 0, Variant::FromDate(EncodeDate(2024, 2, 29)), QStringLiteral("2024-02-29")},
      {"T", ftTime, 0, Variant::FromDate(EncodeTime(23, 59, 59, 999)), QStringLiteral("23:59:59")},
      {"DT", ftDateTime, 0, Variant::FromDate(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999)),
       QStringLiteral("2024-02-29 23:59:59")},
      {"TS", ftTimeStamp, 0, Variant::FromDate(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0)),
       QStringLiteral("1899-12-29 06:00:00")},
      {"BY", ftBytes, 3, Variant(u"xyz"), QStringLiteral("xyz")},
      {"VB", ftVarBytes, 5, Variant(u"ab"), QStringLiteral("ab")},
      {"BL", ftBlob, 0, Variant(u"blob bytes"), QStringLiteral("blob bytes")},
      {"M", ftMemo, 0, Variant(u"Długi tekst\r\nw dwóch wierszach"), QStringLiteral("Długi tekst\r\nw dwóch wierszach")},
      {"WM", ftWideMemo, 0, Variant(u"Ελλάδα 日本\r\nПривет 😀 Łódź"), QStringLiteral("Ελλάδα 日本\r\nПривет 😀 Łódź")},
      {"V", ftVariant, 0, Variant(3.25), QStringLiteral("3,25")},
  };
  auto *D = new TClientDataSet(&Owner);
  for (const TCase &C : Cases)
    D->FieldDefs().Add(QString::fromLatin1(C.Name), C.Type, C.Size);
  // For these types the size is the number of decimals, and the precision counts all digits:
  // -123456789012,345678 has 12 before the comma and 6 after it, hence 18. It is set before
  // CreateDataSet, which works from the definitions.
  D->FieldDefs().Find(QStringLiteral("BCD"))->SetPrecision(18);
  D->FieldDefs().Find(QStringLiteral("FB"))->SetPrecision(10);
  D->CreateDataSet();
  D->Append();
  for (const TCase &C : Cases)
    D->FieldByName(QString::fromLatin1(C.Name))->SetAsVariant(C.Value);
  D->Post();
  D->Append();
  D->FieldByName(QStringLiteral("I"))->SetAsInteger(2);
  D->Post(); // every other field Null
  // The second record is current after its Post, so the cursor must go back before the full record
  // is read.
  D->First();
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TField *F = D->FieldByName(QString::fromLatin1(C.Name));
    EXPECT_FALSE(F->IsNull());
    EXPECT_EQ(F->AsString(), C.Text);
  }
  // A double keeps only about 15 to 17 significant digits, so the 18 digits are read as a TBcd and
  // compared as one; a detour through floating point would show here.
  auto *Bcd = static_cast<TBCDField *>(D->FieldByName(QStringLiteral("BCD")));
  TBcd Read;
  ASSERT_TRUE(Bcd->GetValue(Read));
  EXPECT_EQ(CompareBcd(Read, Digits18), 0);
  // The text above was rounded to "0,3"; this exact comparison shows that the stored double itself
  // was not.
  EXPECT_EQ(D->FieldByName(QStringLiteral("F"))->AsFloat(), 0.1 + 0.2);
  D->Next();
  for (const TCase &C : Cases)
    if (QLatin1String(C.Name) != QLatin1String("I")) {
      SCOPED_TRACE(C.Name);
      EXPECT_TRUE(D->FieldByName(QString::fromLatin1(C.Name))->IsNull());
    }

  // Blobs and variants are edited, cancelled and posted like any value.
  D->First();
  auto *Blob = static_cast<TBlobField *>(D->FieldByName(QStringLiteral("BL")));
  D->Edit();
  // The length is given because the bytes begin with a zero: built from the pointer alone, the
  // array would end there and be empty.
  Blob->SetAsBytes(QByteArray("\x00\x01\xff", 3));
  D->FieldByName(QStringLiteral("V"))->SetAsVariant(Variant(u"tekst"));
  EXPECT_EQ(Blob->AsBytes(), QByteArray("\x00\x01\xff", 3));
  D->Cancel();
  EXPECT_EQ(Blob->AsBytes(), QByteArray("blob bytes"));
  EXPECT_EQ(D->FieldByName(QStringLiteral("V"))->AsFloat(), 3.25);
  D->Edit();
  // Clear and an empty text are told apart: the blob becomes Null, while the memo set to an empty
  // string, even a null QString, counts as holding a value.
  Blob->Clear();
  D->FieldByName(QStringLiteral("M"))->SetAsString(QString());
  D->Post();
  EXPECT_TRUE(Blob->IsNull());
  EXPECT_FALSE(D->FieldByName(QStringLiteral("M"))->IsNull()); // an empty text is no Null
  // The euro sign exists in code page 1250, so it is the Japanese character that causes the
  // refusal. The failed assignment leaves the data set in edit mode, and the wide memo below is
  // set and posted within this same edit.
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] {
              D->Edit();
              D->FieldByName(QStringLiteral("M"))->SetAsString(QStringLiteral("€ and 日"));
            }),
            QStringLiteral("Field 'M': the text holds characters that code page 1250 cannot store"));
  // The wide memo holds them: its bytes are the text's UTF-16 units.
  auto *Wide = static_cast<TBlobField *>(D->FieldByName(QStringLiteral("WM")));
  Wide->SetAsString(QStringLiteral("€ and 日"));
  D->Post();
  // The low byte of each unit comes first: the euro sign U+20AC gives ac 20, the space 20 00, and
  // the last character U+65E5 gives e5 65.
  EXPECT_EQ(Wide->AsBytes(), QByteArray::fromHex("ac20200061006e0064002000e565"));
  EXPECT_EQ(Wide->AsWideString(), QStringLiteral("€ and 日"));
  EXPECT_EQ(Wide->Value().AsString(), QStringLiteral("€ and 日"));
  EXPECT_EQ(Wide->DisplayText(), QStringLiteral("(MEMO)"));
  // Both options are needed for a match: the key differs from the stored text in case and covers
  // only its beginning.
  EXPECT_TRUE(D->Locate(QStringLiteral("WM"), Variant(u"€ AND"), {loCaseInsensitive, loPartialKey}));
  // The second record's WM is Null and does not pass the LIKE, so one of the two records remains.
  D->SetFilter(QStringLiteral("WM LIKE '%日'"));
  D->SetFiltered(true);
  EXPECT_EQ(D->RecordCount(), 1);
}

// Half of a character is refused at the field, whichever way it is set, naming the
// field and the place; the field keeps its value. A whole pair (an emoji) is taken.
TEST(ClientDataSet, LoneSurrogatesAreRefusedAtTheField) {
  TComponent Owner;
  TClientDataSet *D = MakeClientDataSet(&Owner, {{"W", ftWideString, 10}, {"WM", ftWideMemo}, {"S", ftString, 10}});
  D->AppendRecord({Variant(u"ok"), Variant(u"ok"), Variant(u"ok")});
  // In the order High, Low the two units form one character, U+1F600. Alone or in the other order,
  // neither stands for a character.
  const QChar High(0xD83D), Low(0xDE00);
  // Positions count UTF-16 units from 1, so the half after "ab" is at 3. Where both halves are
  // lone, as in the last two rows, the message names the first one only.
  const struct {
    const char *Name;
    QString Text;
    const char *Place;
  } Texts[] = {
      {"a high half last", QStringLiteral("ab") + High, "U+D83D at position 3"},
      {"a low half first", QString(Low) + QStringLiteral("ab"), "U+DE00 at position 1"},
      {"a pair turned round", QString(Low) + High, "U+DE00 at position 1"},
      {"a high half before a letter", QString(High) + QStringLiteral("x") + Low, "U+D83D at position 1"},
  };
  using TSet = void (*)(TField *, const QString &);
  // The lambdas capture nothing, so they convert to plain function pointers and fit in the table.
  // Two fields, four texts and three setters give 24 rounds.
  const struct {
    const char *Name;
    TSet Set;
  } Setters[] = {
      {"AsString", [](TField *F, const QString &T) { F->SetAsString(T); }},
      {"AsWideString", [](TField *F, const QString &T) { F->SetAsWideString(T); }},
      {"AsVariant", [](TField *F, const QString &T) { F->SetAsVariant(Variant(T)); }},
  };
  for (const char *Field : {"W", "WM"})
    for (const auto &T : Texts)
      for (const auto &S : Setters) {
        SCOPED_TRACE(QStringLiteral("%1, %2, %3").arg(QLatin1String(Field), QLatin1String(T.Name), QLatin1String(S.Name)).toStdString());
        TField *F = D->FieldByName(QLatin1String(Field));
        // Each round opens its own edit and cancels it at the end, so that every one starts from
        // the stored "ok".
        D->Edit();
        EXPECT_EQ(ErrorOf<EDatabaseError>([&] { S.Set(F, T.Text); }),
                  QStringLiteral("Field '%1': the text holds half of a character (the lone surrogate %2), which no "
                                 "table can store")
                      .arg(QLatin1String(Field), QLatin1String(T.Place)));
        // Read before the Cancel: this shows that the refused assignment left the value being
        // edited untouched, not that cancelling restored it.
        EXPECT_EQ(F->AsString(), QStringLiteral("ok"));
        D->Cancel();
      }
  // A code-page text refuses it as any character the code page lacks.
  D->Edit();
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->FieldByName(QStringLiteral("S"))->SetAsString(QString(High)); }),
            QStringLiteral("Field 'S': the text holds characters that code page 1250 cannot store"));
  // The edit opened for the refusal above is still running, so the pair can be set and posted
  // without another Edit.
  const QString Emoji = QString(High) + Low;
  D->FieldByName(QStringLiteral("W"))->SetAsString(Emoji);
  D->FieldByName(QStringLiteral("WM"))->SetAsString(Emoji);
  D->Post();
  EXPECT_EQ(D->FieldByName(QStringLiteral("W"))->AsString(), Emoji);
  EXPECT_EQ(D->FieldByName(QStringLiteral("WM"))->AsString(), Emoji);
}

TEST(ClientDataSet, OpeningCreatingAndEmptying) {
  TComponent Owner;
  auto *D = new TClientDataSet(&Owner);
  D->SetName(QStringLiteral("Cds"));
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->Open(); }), QStringLiteral("Cds: Missing data provider or data packet"));
  EXPECT_FALSE(D->Active());
  // Each refused definition is cleared before the next attempt, so that every error comes from the
  // one definition under test.
  D->FieldDefs().Add(QStringLiteral("X"), ftDataSet);
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->CreateDataSet(); }),
            QStringLiteral("Cds: Field 'X' is of a type a client dataset cannot hold (ftDataSet)"));
  D->FieldDefs().Clear();
  D->FieldDefs().Add(QStringLiteral("W"), ftWideString, 40000);
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->CreateDataSet(); }),
            QStringLiteral("Cds: Field 'W' has an invalid size (40000)"));

  // Persistent fields without definitions make the definitions.
  D->FieldDefs().Clear();
  // The fields attach themselves through SetDataSet while the definitions are empty. CreateDataSet
  // then derives one definition per field in that order, so the size 8 of NAME turns up at index
  // 1.
  auto *Id = new TIntegerField(&Owner);
  Id->SetFieldName(QStringLiteral("ID"));
  Id->SetDataSet(D);
  auto *Name = new TStringField(&Owner);
  Name->SetFieldName(QStringLiteral("NAME"));
  Name->SetSize(8);
  Name->SetDataSet(D);
  D->CreateDataSet();
  EXPECT_EQ(D->FieldDefs().Count(), 2);
  EXPECT_EQ(D->FieldDefs()[1]->Size(), 8);
  D->AppendRecord({1, Variant(u"a")});
  D->AppendRecord({2, Variant(u"b")});
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->CreateDataSet(); }),
            QStringLiteral("Cds: Cannot perform this operation on an open dataset"));
  // Emptying happens in the middle of an edit on purpose: the pending text is dropped, the state
  // returns to browsing, and the two logged insertions leave the change count as well.
  D->Edit();
  Name->SetAsString(QStringLiteral("pending"));
  D->EmptyDataSet();
  EXPECT_EQ(D->State(), dsBrowse);
  EXPECT_EQ(D->RecordCount(), 0);
  EXPECT_EQ(D->ChangeCount(), 0);
  EXPECT_TRUE(D->Bof() && D->Eof());
  D->AppendRecord({3, Variant(u"c")});
  EXPECT_EQ(Records(D), QStringList({u"3|c"_qs}));
  D->Close();
  // The same call failed at the start of the test, when there were no definitions; now they are
  // enough to open an empty data set.
  D->Open(); // the definitions stay, the records went with the close
  EXPECT_EQ(D->RecordCount(), 0);
}

// Under a filter the count and the record numbers are those of the records the
// filter lets through, in every order and after edits that move records in and
// out of the view; the rows held stay countable. A plain list of the accepted
// ids is the reference.
TEST(ClientDataSet, CountAndNumbersFollowTheFilteredView) {
  struct TCase {
    const char *Name;
    const char *FilterText; // nullptr: the filter event
    const char *IndexFields;
    bool Descending;
  } Cases[] = {
      {"text, default order", "ID > 3 and ID < 9", "", false},
      {"event, default order", nullptr, "", false},
      {"text, descending index", "ID > 3 and ID < 9", "ID", true},
      {"event, index on the name", nullptr, "NAME", false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TComponent Owner;
    TClientDataSet *D = MakeClientDataSet(&Owner, {{"ID", ftInteger}, {"NAME", ftString, 10}});
    // The ids are shuffled so that the order of adding differs from any index order. The names run
    // against the ids: 1 becomes n99 and 10 becomes n90, so the index on NAME yields the ids from
    // 10 down to 1.
    const int Ids[] = {5, 1, 8, 3, 7, 10, 4, 2, 9, 6};
    for (int Id : Ids)
      D->AppendRecord({Id, Variant(QStringLiteral("n%1").arg(100 - Id))});
    // This must mirror the filter text and the filter event. Each accepts five of the ten ids: 4
    // to 8 for the text, the even ones for the event.
    auto Accepts = [&](int Id) { return C.FilterText ? Id > 3 && Id < 9 : Id % 2 == 0; };
    if (*C.IndexFields) {
      D->AddIndex(u"Ix"_qs, QLatin1String(C.IndexFields), C.Descending ? TIndexOptions{ixDescending} : TIndexOptions{});
      D->SetIndexName(u"Ix"_qs);
    }
    if (C.FilterText)
      D->SetFilter(QLatin1String(C.FilterText));
    else
      D->SetOnFilterRecord([](TDataSet *DS, bool &Accept) { Accept = DS->FieldByName(u"ID"_qs)->AsInteger() % 2 == 0; });
    // The filter is set but not yet switched on, so this still reads all ten ids in the order of
    // the data set; the reference view is cut from them.
    const QStringList All = Column(D, u"ID"_qs);
    D->SetFiltered(true);
    // The reference: the ids the view must show, in the data set's order.
    auto Expected = [&](const QStringList &Held) {
      QStringList View;
      for (const QString &Id : Held)
        if (Accepts(Id.toInt()))
          View << Id;
      return View;
    };
    // Record numbers are checked both ways: walking forward must count 1, 2, 3 and so on, and
    // jumping by number, from the last to the first, must land on the matching id.
    auto CheckView = [&](const QStringList &View, int Held) {
      EXPECT_EQ(Column(D, u"ID"_qs), View);
      EXPECT_EQ(D->RecordCount(), View.size());
      EXPECT_EQ(D->UnfilteredRecordCount(), Held);
      int Number = 0;
      for (D->First(); !D->Eof(); D->Next())
        EXPECT_EQ(D->RecNo(), ++Number);
      for (int N = View.size(); N >= 1; --N) {
        D->SetRecNo(N);
        EXPECT_EQ(D->FieldByName(u"ID"_qs)->AsString(), View[N - 1]) << N;
        EXPECT_EQ(D->RecNo(), N);
      }
      D->SetRecNo(View.size() + 1); // out of the view: nothing moves
      // The jumps above end at number 1, so a refused move leaves 1; an empty view has no current
      // record and reports 0.
      EXPECT_EQ(D->RecNo(), View.isEmpty() ? 0 : 1);
    };
    const QStringList View = Expected(All);
    // Stops here if the reference is wrong, since the edits below index View[0] and View[1] and an
    // empty view would make the checks pass without testing anything.
    ASSERT_EQ(View.size(), 5);
    CheckView(View, 10);

    // Edits under the filter: one record enters the view, one stays out, one
    // leaves it by a new value, one is deleted.
    D->AppendRecord({12, Variant(u"n88")});
    D->AppendRecord({11, Variant(u"n89")});
    ASSERT_TRUE(D->Locate(u"ID"_qs, View[0].toInt(), {}));
    D->Edit();
    // Both filters reject -1: it is not above 3, and in C++ -1 % 2 is -1, not 0. In the descending
    // index on ID the record also moves to the end.
    D->FieldByName(u"ID"_qs)->SetAsInteger(-1);
    D->Post();
    ASSERT_TRUE(D->Locate(u"ID"_qs, View[1].toInt(), {}));
    D->Delete();
    // The edits may have changed the order as well as the contents, so the held ids are read again
    // without the filter before a new reference is made.
    D->SetFiltered(false);
    const QStringList Held = Column(D, u"ID"_qs);
    D->SetFiltered(true);
    const QStringList Now = Expected(Held);
    // The text filter rejects both 11 and 12, so 5 - 1 - 1 = 3; the event accepts 12, so 5 + 1 - 1
    // - 1 = 4. The rows held are 10 + 2 - 1 = 11 in each case.
    EXPECT_EQ(Now.size(), C.FilterText ? 3 : 4);
    CheckView(Now, 11);

    D->SetFiltered(false);
    EXPECT_EQ(D->RecordCount(), 11);
    EXPECT_EQ(D->UnfilteredRecordCount(), 11);
  }
}

// One step of a scripted editing session and what the data set shows after it.
struct TLogStep {
  const char *Name;
  std::function<void(TClientDataSet *)> Do;
  const char *Records; // the records' "ID|NAME" joined by ","
  // Counts log entries, not changed records: editing the same record twice adds two.
  int ChangeCount;
};

QString Joined(TClientDataSet *D) { return Records(D).join(u','); }

// Appending is logged too, so the log is merged at the end: the three records then count as
// unmodified and a test starts with a change count of 0.
TClientDataSet *ThreeRecords(TComponent *Owner) {
  TClientDataSet *D = MakeClientDataSet(Owner, {{"ID", ftInteger}, {"NAME", ftString, 10}});
  D->AppendRecord({1, Variant(u"a")});
  D->AppendRecord({2, Variant(u"b")});
  D->AppendRecord({3, Variant(u"c")});
  D->MergeChangeLog();
  return D;
}

// Each call adds one log entry while logging is on, and the edited record stays current. A failed
// ASSERT returns from this helper only; the calling test goes on.
void EditName(TClientDataSet *D, int Id, const char16_t *Name) {
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), Id, {}));
  D->Edit();
  D->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf16(Name));
  D->Post();
}

TEST(ClientDataSet, ChangeLogUndoesStepByStep) {
  TComponent Owner;
  TClientDataSet *D = ThreeRecords(&Owner);
  // The id is captured by value because the returned step runs after this call has ended.
  auto Delete = [](int Id) {
    return [Id](TClientDataSet *D) {
      ASSERT_TRUE(D->Locate(QStringLiteral("ID"), Id, {}));
      D->Delete();
    };
  };
  // The rows build on one another and cannot be reordered: five changes raise the count to 5, then
  // each undo takes back the newest entry. Undoing the change of 4 brings back "d", its value as
  // inserted; only the last undo removes the record.
  const TLogStep Steps[] = {
      {"insert 4", [](TClientDataSet *D) { D->AppendRecord({4, Variant(u"d")}); }, "1|a,2|b,3|c,4|d", 1},
      {"modify 2", [](TClientDataSet *D) { EditName(D, 2, u"B"); }, "1|a,2|B,3|c,4|d", 2},
      {"modify 2 again", [](TClientDataSet *D) { EditName(D, 2, u"BB"); }, "1|a,2|BB,3|c,4|d", 3},
      {"modify new 4", [](TClientDataSet *D) { EditName(D, 4, u"D"); }, "1|a,2|BB,3|c,4|D", 4},
      {"delete 3", Delete(3), "1|a,2|BB,4|D", 5},
      {"undo delete", [](TClientDataSet *D) { EXPECT_TRUE(D->UndoLastChange(true)); }, "1|a,2|BB,3|c,4|D", 4},
      {"undo modify 4", [](TClientDataSet *D) { D->UndoLastChange(true); }, "1|a,2|BB,3|c,4|d", 3},
      {"undo second modify", [](TClientDataSet *D) { D->UndoLastChange(true); }, "1|a,2|B,3|c,4|d", 2},
      {"undo first modify", [](TClientDataSet *D) { D->UndoLastChange(true); }, "1|a,2|b,3|c,4|d", 1},
      {"undo insert", [](TClientDataSet *D) { D->UndoLastChange(true); }, "1|a,2|b,3|c", 0},
      {"nothing to undo", [](TClientDataSet *D) { EXPECT_FALSE(D->UndoLastChange(true)); }, "1|a,2|b,3|c", 0},
  };
  for (const TLogStep &S : Steps) {
    SCOPED_TRACE(S.Name);
    S.Do(D);
    EXPECT_EQ(Joined(D), QString::fromLatin1(S.Records));
    EXPECT_EQ(D->ChangeCount(), S.ChangeCount);
  }
  // FollowChange makes the restored record current.
  EditName(D, 3, u"C");
  // The cursor is moved off record 3 first, so that ending on 3 can only come from following the
  // undone change. With false, below, it stays on record 1.
  D->First();
  D->UndoLastChange(true);
  EXPECT_EQ(D->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
  EditName(D, 3, u"C");
  D->First();
  D->UndoLastChange(false);
  EXPECT_EQ(D->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
}

TEST(ClientDataSet, StatusesAndOriginalValues) {
  TComponent Owner;
  TClientDataSet *D = ThreeRecords(&Owner);
  TField *Name = D->FieldByName(QStringLiteral("NAME"));
  // Besides returning the status, this makes the record current, and the checks on Name after each
  // call rely on that.
  auto At = [&](int Id) {
    EXPECT_TRUE(D->Locate(QStringLiteral("ID"), Id, {}));
    return D->UpdateStatus();
  };
  EXPECT_EQ(At(1), usUnmodified);
  EXPECT_EQ(Name->OldValue().AsString(), QStringLiteral("a"));
  EditName(D, 1, u"x");
  EditName(D, 1, u"y");
  EXPECT_EQ(At(1), usModified);
  EXPECT_EQ(Name->AsString(), QStringLiteral("y"));
  EXPECT_EQ(Name->OldValue().AsString(), QStringLiteral("a")); // the value before the log, not before the last post
  D->AppendRecord({4, Variant(u"d")});
  EXPECT_EQ(At(4), usInserted);
  // An inserted record had no value before the log, so its old value is Null.
  EXPECT_TRUE(VarIsNull(Name->OldValue()));
  // While editing, the old value is still the one before the log.
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 2, {}));
  D->Edit();
  Name->SetAsString(QStringLiteral("pending"));
  EXPECT_EQ(Name->OldValue().AsString(), QStringLiteral("b"));
  D->Cancel();

  // RevertRecord undoes every change of the current record only.
  EditName(D, 2, u"z");
  EditName(D, 1, u"w");
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 1, {}));
  // Record 1 has three entries by now (x, y and w), and all of them go in one call: the log
  // shrinks from five entries to two.
  D->RevertRecord();
  EXPECT_EQ(Joined(D), u"1|a,2|z,3|c,4|d"_qs);
  EXPECT_EQ(At(1), usUnmodified);
  EXPECT_EQ(D->ChangeCount(), 2); // the insertion of 4 and the change of 2
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 4, {}));
  D->RevertRecord(); // an inserted record goes
  EXPECT_EQ(Joined(D), u"1|a,2|z,3|c"_qs);

  // CancelUpdates undoes the whole log, deletions included.
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 3, {}));
  D->Delete();
  D->AppendRecord({5, Variant(u"e")});
  // Three entries of different kinds are undone together: the change of 2, the deletion of 3 and
  // the insertion of 5.
  D->CancelUpdates();
  EXPECT_EQ(Joined(D), u"1|a,2|b,3|c"_qs);
  EXPECT_EQ(D->ChangeCount(), 0);

  // MergeChangeLog accepts it: no statuses, no originals, the deleted gone.
  EditName(D, 1, u"m");
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 3, {}));
  D->Delete();
  D->MergeChangeLog();
  EXPECT_EQ(D->ChangeCount(), 0);
  EXPECT_EQ(At(1), usUnmodified);
  // After the merge the accepted value is the new original, so "m" is now what later changes would
  // be measured against.
  EXPECT_EQ(Name->OldValue().AsString(), QStringLiteral("m"));
  EXPECT_FALSE(D->UndoLastChange(true));
  EXPECT_EQ(Joined(D), u"1|m,2|b"_qs);

  // Without logging, changes are not undone and a deletion takes the
  // record's logged changes with it.
  EditName(D, 2, u"logged");
  // Only the edit of 2 is in the log. The unlogged edit and insertion leave the count at 1, and
  // the new record 6 is not reported as inserted, since the status follows the log.
  D->SetLogChanges(false);
  EditName(D, 1, u"unlogged");
  D->AppendRecord({6, Variant(u"f")});
  EXPECT_EQ(D->ChangeCount(), 1);
  EXPECT_EQ(At(6), usUnmodified);
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 2, {}));
  D->Delete();
  EXPECT_EQ(D->ChangeCount(), 0);
  D->SetLogChanges(true);
  EXPECT_EQ(Joined(D), u"1|unlogged,6|f"_qs);
}

// Several entries for one record fold into one delta row with its last values and its value from
// before the log: 2 was "b", then x, then y, and appears as modified from "b" to "y". A record
// edited and then deleted appears once, as deleted, with the edited name.
TEST(ClientDataSet, DeltaHoldsEachChangedRecordOnce) {
  TComponent Owner;
  TClientDataSet *D = ThreeRecords(&Owner);
  D->AppendRecord({4, Variant(u"d")});
  EditName(D, 2, u"x");
  EditName(D, 2, u"y");
  EditName(D, 1, u"then gone");
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 1, {}));
  D->Delete();
  D->AppendRecord({5, Variant(u"gone")});
  // AppendRecord leaves the new record current, so no Locate is needed to delete number 5.
  D->Delete(); // inserted and deleted again: never was
  TClientDataSet *Delta = D->CreateDelta(&Owner);
  TField *Name = Delta->FieldByName(QStringLiteral("NAME"));
  struct TRow {
    TUpdateStatus Status;
    const char *Values, *Old;
  };
  const TRow Expected[] = {
      {usInserted, "4|d", "<null>"},
      {usModified, "2|y", "b"},
      {usDeleted, "1|then gone", "a"},
  };
  // The loop below steps through the delta in parallel with the expected rows, so a different
  // count has to stop the test first.
  ASSERT_EQ(Delta->RecordCount(), 3);
  Delta->First();
  for (const TRow &R : Expected) {
    SCOPED_TRACE(R.Values);
    EXPECT_EQ(Delta->UpdateStatus(), R.Status);
    EXPECT_EQ(Delta->FieldByName(QStringLiteral("ID"))->AsString() + u'|' + Name->AsString(),
              QString::fromLatin1(R.Values));
    // A Null gets a text of its own so that it cannot be mistaken for an empty old value.
    EXPECT_EQ(VarIsNull(Name->OldValue()) ? QStringLiteral("<null>") : Name->OldValue().AsString(),
              QString::fromLatin1(R.Old));
    Delta->Next();
  }
  EXPECT_FALSE(Delta->CanModify());
  EXPECT_THROW(Delta->Edit(), EDatabaseError);
  D->MergeChangeLog();
  // Created without an owner, this delta has to be freed by the test, hence the unique_ptr; the
  // first one belongs to Owner.
  std::unique_ptr<TClientDataSet> Empty(D->CreateDelta());
  EXPECT_EQ(Empty->RecordCount(), 0);
}

} // namespace
