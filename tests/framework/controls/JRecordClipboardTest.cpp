#include "ControlsTestSupport.h"
#include "ErrorOf.h"
#include "RecordClipboardTestSupport.h"

#include "framework/controls/JRecordClipboard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <memory>

namespace {

const QString TextMime = QStringLiteral("text/plain");

// Every bookmark of the data set, in its order.
std::vector<TBookmark> AllBookmarks(TDataSet &D) {
  std::vector<TBookmark> List;
  for (D.First(); !D.Eof(); D.Next())
    List.push_back(D.Bookmark());
  return List;
}

class RecordClipboard : public ControlsFixture {
protected:
  // A client data set of the given fields, open and empty.
  TClientDataSet &Make(std::initializer_list<std::tuple<const char *, TFieldType, int>> Fields) {
    Data = std::make_unique<TClientDataSet>();
    for (const auto &[Name, Type, Size] : Fields)
      Data->FieldDefs().Add(QString::fromLatin1(Name), Type, Size);
    Data->CreateDataSet();
    return *Data;
  }
  TField *F(const char *Name) const { return Data->FieldByName(QString::fromLatin1(Name)); }

  std::unique_ptr<TClientDataSet> Data;
};

} // namespace

// Two records of A "x" and B "" go out as x TAB TAB CR LF twice in both forms, the record
// form with its zero byte; the position is kept; pasting them back appends A "x", B Null.
TEST_F(RecordClipboard, CopiesBothFormsByteExactAndPastesThemBack) {
  TClientDataSet &D = Make({{"A", ftString, 10}, {"B", ftString, 10}});
  D.AppendRecord({Variant(u"x"_qs), Variant(u""_qs)});
  D.AppendRecord({Variant(u"x"_qs), Variant(u""_qs)});
  D.AppendRecord({Variant(u"other"_qs), Variant(u"y"_qs)});
  const std::vector<TBookmark> All = AllBookmarks(D);
  D.First();
  D.Next();
  D.Next();
  const std::vector<TBookmark> Two{All[0], All[1]};
  CopyRecordsToClipboard(&D, &Two);
  EXPECT_EQ(GetClipboardData(RecordMime), QByteArray("x\t\t\r\nx\t\t\r\n", 10) + QByteArray(1, '\0'));
  EXPECT_EQ(GetClipboardData(TextMime), QByteArray("x\t\t\r\nx\t\t\r\n"));
  EXPECT_EQ(F("A")->AsString(), u"other");
  EXPECT_FALSE(D.ControlsDisabled());

  PasteRecordsFromClipboard(&D);
  ASSERT_EQ(D.RecordCount(), 5);
  for (int I : {4, 5}) {
    SCOPED_TRACE(I);
    D.SetRecNo(I);
    EXPECT_EQ(F("A")->AsString(), u"x");
    EXPECT_TRUE(F("B")->IsNull());
  }
  EXPECT_EQ(D.State(), dsBrowse);

  CopyRecordsToClipboard(nullptr, &Two);
  CopyRecordsToClipboard(&D, nullptr);
  PasteRecordsFromClipboard(nullptr);
  AppendRecordLine(nullptr, u"x\t"_qs);
  EXPECT_EQ(D.RecordCount(), 5);
}

// A bookmark whose record is gone fails the copy: the position and the controls come
// back and the clipboard keeps what it held.
TEST_F(RecordClipboard, FailedCopyRestoresThePositionAndLeavesTheClipboard) {
  TClientDataSet &D = Make({{"A", ftString, 10}});
  for (const char *V : {"a", "b", "c"})
    D.AppendRecord({Variant(QString::fromLatin1(V))});
  const std::vector<TBookmark> All = AllBookmarks(D);
  D.SetRecNo(2);
  D.Delete();
  D.Last();
  PutOnClipboard(RecordMime, "kept");
  EXPECT_EQ(ErrorOf([&] { CopyRecordsToClipboard(&D, &All); }), u"Record not found");
  EXPECT_EQ(F("A")->AsString(), u"c");
  EXPECT_FALSE(D.ControlsDisabled());
  EXPECT_EQ(GetClipboardData(RecordMime), "kept");
}

// Hostile values come back exactly through the record form; the plain text has blanks for
// TAB, CR, LF and NUL and an empty piece for the blob; the bytes are spelled out here.
TEST_F(RecordClipboard, HostileValuesComeBackExactly) {
  TClientDataSet &D = Make({{"T", ftString, 1000}, {"W", ftWideString, 20}, {"M", ftMemo, 0}, {"BL", ftBlob, 0},
                            {"N", ftInteger, 0}, {"VB", ftVarBytes, 8}});
  const QString Thousand = u"ąę€"_qs.repeated(333) + u'x';
  const QByteArray Blob("\x00\x01\t\r\n\\\xff", 7);
  struct TCase {
    QString T, W, M;
  } Cases[] = {
      {u"a\tb"_qs, u"c\r\nd"_qs, u"back\\slash \\t"_qs},
      {u"Zażółć gęślą jaźń"_qs, u"€ 5"_qs, u"line1\nline2\rline3"_qs},
      {Thousand, u"\\"_qs, u"nul"_qs + QChar(0) + u"after"_qs},
  };
  for (const TCase &C : Cases)
    D.AppendRecord({Variant(C.T), Variant(C.W), Variant(C.M), Variant(), Variant(7), Variant()});
  D.First();
  D.Edit();
  static_cast<TBlobField *>(F("BL"))->SetAsBytes(Blob);
  static_cast<TBytesField *>(F("VB"))->SetAsBytes(QByteArray("\x01\xab", 2));
  D.Post();

  QString Line;
  RecordToLine(&D, Line);
  EXPECT_EQ(Line, u"a\\tb\tc\\r\\nd\tback\\\\slash \\\\t\t0001090d0a5cff\t7\t01ab\t"_qs);
  RecordToLine(&D, Line, TRecordLineForm::PlainText);
  EXPECT_EQ(Line, u"a b\tc  d\tback\\slash \\t\t\t7\t\t"_qs);

  const std::vector<TBookmark> All = AllBookmarks(D);
  CopyRecordsToClipboard(&D, &All);
  PasteRecordsFromClipboard(&D);
  ASSERT_EQ(D.RecordCount(), 6);
  for (int I = 0; I < 3; ++I) {
    SCOPED_TRACE(I);
    D.SetRecNo(I + 4);
    EXPECT_EQ(F("T")->AsString(), Cases[I].T);
    EXPECT_EQ(F("W")->AsString(), Cases[I].W);
    EXPECT_EQ(F("M")->AsString(), Cases[I].M);
    EXPECT_EQ(F("N")->AsInteger(), 7);
    EXPECT_EQ(static_cast<TBlobField *>(F("BL"))->AsBytes(), I == 0 ? Blob : QByteArray());
    EXPECT_EQ(F("BL")->IsNull(), I != 0);
    EXPECT_EQ(static_cast<TBytesField *>(F("VB"))->AsBytes(), I == 0 ? QByteArray("\x01\xab", 2) : QByteArray());
  }
  // Polish letters and the euro sign go out as UTF-8.
  EXPECT_TRUE(GetClipboardData(RecordMime).contains("Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87"));
  EXPECT_TRUE(GetClipboardData(TextMime).contains("\xe2\x82\xac 5"));
}

// Auto-increment, read-only and calculated fields keep what the new record gave them and
// their pieces are skipped; a short line leaves the later fields Null.
TEST_F(RecordClipboard, PasteSkipsFieldsThatTakeNoValueAndShortLinesLeaveNulls) {
  Data = std::make_unique<TClientDataSet>();
  Data->FieldDefs().Add(u"ID"_qs, ftAutoInc);
  Data->FieldDefs().Add(u"NAME"_qs, ftString, 20);
  Data->FieldDefs().Add(u"RO"_qs, ftString, 20);
  Data->FieldDefs().Add(u"QTY"_qs, ftInteger);
  Data->FieldDefs().Add(u"DAY"_qs, ftDate);
  Data->CreateDataSet();
  TClientDataSet &D = *Data;
  F("RO")->SetReadOnly(true);
  int Next = 100;
  D.OnNewRecord = [&](TDataSet *) {
    F("ID")->SetAsInteger(Next++);
    F("RO")->SetAsString(u"default"_qs);
    F("QTY")->SetAsInteger(5);
  };
  struct TCase {
    const char *Name;
    QString Line;
    const char *NameValue; // nullptr: Null
    int Qty;               // -1: Null
    bool DayNull;
  } Cases[] = {
      {"all pieces", u"7\tanna\tpasted\t3\t2024-02-03\t"_qs, "anna", 3, false},
      {"short line", u"7\tbea\t"_qs, "bea", -1, true},
      {"last piece without TAB", u"7\tcarl\tx\t4\t2024-02-03"_qs, "carl", 4, true},
      {"no TAB at all", u"dora"_qs, nullptr, -1, true},
      {"empty pieces", u"\t\t\t\t\t"_qs, nullptr, -1, true},
      {"more pieces than fields", u"1\teve\tx\t9\t2024-02-03\textra\tmore\t"_qs, "eve", 9, false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    const int Id = Next;
    AppendRecordLine(&D, C.Line);
    EXPECT_EQ(D.State(), dsBrowse);
    EXPECT_EQ(F("ID")->AsInteger(), Id);
    EXPECT_EQ(F("RO")->AsString(), u"default");
    EXPECT_EQ(F("NAME")->IsNull(), C.NameValue == nullptr);
    if (C.NameValue) {
      EXPECT_EQ(F("NAME")->AsString(), QString::fromUtf8(C.NameValue));
    }
    EXPECT_EQ(F("QTY")->IsNull(), C.Qty < 0);
    if (C.Qty >= 0) {
      EXPECT_EQ(F("QTY")->AsInteger(), C.Qty);
    }
    EXPECT_EQ(F("DAY")->IsNull(), C.DayNull);
  }
  EXPECT_EQ(D.RecordCount(), int(std::size(Cases)));
}

// A calculated field copies its value but takes no pasted piece: it is computed again.
TEST_F(RecordClipboard, CalculatedFieldIsComputedNotPasted) {
  Data = std::make_unique<TClientDataSet>();
  TClientDataSet &D = *Data;
  D.FieldDefs().Add(u"N"_qs, ftInteger);
  D.FieldDefs()[0]->CreateField(&D);
  auto *Calc = new TStringField(&D);
  Calc->SetFieldName(u"C"_qs);
  Calc->SetSize(20);
  Calc->SetFieldKind(fkCalculated);
  Calc->SetDataSet(&D);
  D.OnCalcFields = [&](TDataSet *) { Calc->SetAsString(u"calc"_qs + F("N")->AsString()); };
  D.CreateDataSet();
  D.AppendRecord({Variant(4)});
  QString Line;
  RecordToLine(&D, Line);
  EXPECT_EQ(Line, u"4\tcalc4\t"_qs);
  AppendRecordLine(&D, u"5\tpasted\t"_qs);
  EXPECT_EQ(D.State(), dsBrowse);
  EXPECT_EQ(F("C")->AsString(), u"calc5");
}

// A failing line is cancelled before its error, which names the line and the field;
// the lines before it stay, the ones after it are not pasted.
TEST_F(RecordClipboard, FailingLineLeavesTheDataSetBrowsingWithTheEarlierRecords) {
  TClientDataSet &D = Make({{"N", ftInteger, 0}, {"S", ftString, 10}, {"B", ftBlob, 0}});
  D.BeforePost = [&](TDataSet *) {
    if (F("S")->AsString() == u"refuse")
      throw EDatabaseError(u"refused by the rule"_qs);
  };
  struct TCase {
    const char *Name;
    QByteArray Second;
    QString Error;
  } Cases[] = {
      {"number", "abc\t\t\t", u"Pasted record 2: 'abc' nie jest poprawną liczbą całkowitą dla pola 'N'"_qs},
      {"post", "2\trefuse\t\t", u"Pasted record 2: refused by the rule"_qs},
      {"escape", "2\ta\\q\t\t", u"Pasted record 2: unknown escape \"\\q\" in the value of field 'S'"_qs},
      {"lone backslash", "2\ta\\\t\t", u"Pasted record 2: the value of field 'S' ends in a lone backslash"_qs},
      {"odd hex", "2\ta\tabc\t", u"Pasted record 2: the binary value of field 'B' has an odd number of hexadecimal digits"_qs},
      {"no hex", "2\ta\tzz\t", u"Pasted record 2: the binary value of field 'B' holds a character that is no hexadecimal digit"_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    D.EmptyDataSet();
    PutOnClipboard(RecordMime, "1\tfirst\t\r\n" + C.Second + "\r\n3\tthird\t\t\r\n" + QByteArray(1, '\0'));
    EXPECT_EQ(ErrorOf([&] { PasteRecordsFromClipboard(&D); }), C.Error);
    EXPECT_EQ(D.State(), dsBrowse);
    ASSERT_EQ(D.RecordCount(), 1);
    D.First();
    EXPECT_EQ(F("S")->AsString(), u"first");
  }
}

// A clipboard holding plain text only, or nothing, pastes nothing; the reading stops at
// the first zero byte; the writing modes put what they say.
TEST_F(RecordClipboard, ClipboardFormsAndModes) {
  TClientDataSet &D = Make({{"A", ftString, 10}});
  PutOnClipboard(TextMime, "x\t\r\ny\t\r\n");
  PasteRecordsFromClipboard(&D);
  QGuiApplication::clipboard()->clear();
  PasteRecordsFromClipboard(&D);
  EXPECT_EQ(D.RecordCount(), 0);

  PutOnClipboard(RecordMime, QByteArray("a\t\r\n\0b\t\r\n", 9));
  EXPECT_EQ(ReadClipboard(RecordClipboardFormat()), u"a\t\r\n");
  PasteRecordsFromClipboard(&D);
  EXPECT_EQ(D.RecordCount(), 1);

  struct TCase {
    TClipboardWriteMode Mode;
    QByteArray Record, Plain;
  } Cases[] = {
      {TClipboardWriteMode::RecordFormat, QByteArray("r\xc4\x85", 3) + QByteArray(1, '\0'), ""},
      {TClipboardWriteMode::PlainText, "", "p"},
      {TClipboardWriteMode::Both, QByteArray("r\xc4\x85", 3) + QByteArray(1, '\0'), "p"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(int(C.Mode));
    PutOnClipboard(u"application/x-other"_qs, "old");
    WriteClipboard(RecordClipboardFormat(), u"rą"_qs, C.Mode, u"p"_qs);
    EXPECT_EQ(GetClipboardData(RecordMime), C.Record);
    EXPECT_EQ(GetClipboardData(TextMime), C.Plain);
    EXPECT_EQ(GetClipboardData(u"application/x-other"_qs), "");
  }
  EXPECT_EQ(ClipboardFormatName(RecordClipboardFormat()), u"CF_Quistra");
  EXPECT_THROW(PutClipboardData(RecordClipboardFormat(), "x", 1), EClipboardError);
  EXPECT_FALSE(ClipboardIsOpen());
}
