// The client data set's data packet: every field type with its hard values
// and pending changes round trips through a file, a stream and a text;
// xmllint and python3's xml.etree read what we write; damaged packets are
// refused with their line and fault and leave the data set as it was.

#include "ClientDataSetTestSupport.h"
#include "ErrorOf.h"
#include "SaveRules.h"
#include "SpecialFiles.h"

#include "platform/data/FieldReader.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TextCompare.h"
#include "platform/rtl/Stream.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One record per row of the table below, every field type; the second row
// holds the edge values, the third only Nulls and empty texts.
TClientDataSet *EveryType(TComponent *Owner) {
  // The definitions, the index and the precisions have to be complete before CreateDataSet, which
  // opens the data set from them. The records are left as pending inserts, and ChangeSome merges
  // them before it makes changes of its own.
  auto *D = new TClientDataSet(Owner);
  struct TDef {
    const char *Name;
    TFieldType Type;
    int Size;
  };
  const TDef Defs[] = {
      {"ID", ftInteger, 0},     {"S", ftString, 40},    {"FC", ftFixedChar, 4},  {"W", ftWideString, 40},
      {"SI", ftSmallint, 0},    {"WO", ftWord, 0},      {"LI", ftLargeint, 0},   {"BO", ftBoolean, 0},
      {"F", ftFloat, 0},        {"CU", ftCurrency, 0},  {"BCD", ftBCD, 4},       {"FB", ftFMTBcd, 2},
      {"D", ftDate, 0},         {"T", ftTime, 0},       {"DT", ftDateTime, 0},   {"TS", ftTimeStamp, 0},
      {"BY", ftBytes, 4},       {"VB", ftVarBytes, 300}, {"BL", ftBlob, 0},      {"M", ftMemo, 0},
      {"G", ftGraphic, 0},      {"V", ftVariant, 0},    {"AI", ftAutoInc, 0},    {"WM", ftWideMemo, 0},
  };
  for (const TDef &Def : Defs)
    D->FieldDefs().Add(QString::fromLatin1(Def.Name), Def.Type, Def.Size);
  // FieldDefs().Add takes only a name, a type and a size, so the precision of the two decimal
  // fields is set afterwards on the definition found by name.
  D->FieldDefs().Find(QStringLiteral("BCD"))->SetPrecision(18);
  D->FieldDefs().Find(QStringLiteral("FB"))->SetPrecision(9);
  D->FieldDefs().Find(QStringLiteral("ID"))->SetRequired(true);
  // Sorting by W and then by ID downwards gives the packet an index with both an option and a
  // descending field to carry; the round trip checks DescFields on the loaded side.
  D->IndexDefs()->Add(QStringLiteral("BYW"), QStringLiteral("W;ID"), ixUnique)->SetDescFields(QStringLiteral("ID"));
  D->CreateDataSet();
  // All 256 byte values, among them zero, line breaks and bytes that are no valid UTF-8 by
  // themselves, for the binary fields of the second record.
  QByteArray AllBytes;
  for (int B = 0; B < 256; ++B)
    AllBytes += char(B);
  // Writes into whatever record is being edited, so it works only between Append and Post.
  auto Set = [&](const char *Name, const Variant &V) { D->FieldByName(QString::fromLatin1(Name))->SetAsVariant(V); };
  D->Append();
  Set("ID", 1);
  // The object writer's value escapes ("$32", "&lt;") and two blanks come back as they were.
  Set("S", Variant(u"Zażółć  gęślą $32 &lt; <&> \"'"));
  Set("W", Variant(u"Ελλάδα 日本 😀 Łódź"));
  Set("F", 1.5);
  Set("D", Variant::FromDate(EncodeDate(1, 1, 1)));
  Set("T", Variant::FromDate(EncodeTime(0, 0, 0, 1)));
  Set("DT", Variant::FromDate(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0))); // before day 0
  // An array within an array, holding an integer, a text, a float and a Null, so types and nesting
  // have to survive at both levels.
  Set("V", VarArrayOf({1, Variant(u"dwa"), VarArrayOf({3.5, Variant::Null()})}));
  Set("WM", Variant(u"Ελλάδα 日本\r\nПривет 😀 <&>"));
  D->Post();
  D->Append();
  Set("ID", 2);
  Set("S", Variant(u"tab\tline\nCR\r\x01 control"));
  Set("FC", Variant(u"ab"));
  // Half of a surrogate pair is no whole character, so SetAsString is not the way in; SetWideUnits
  // stores the raw UTF-16 units instead.
  SetWideUnits(D->FieldByName(QStringLiteral("W")), QString(QChar(0xD800)) + u"lone surrogate"_qs);
  Set("SI", -32768);
  Set("WO", 65535);
  Set("LI", static_cast<long long>(INT64_MIN));
  Set("BO", false);
  // The sum is 0.30000000000000004, not 0.3. It takes 17 significant digits to read back as the
  // same double, so a packet that wrote fewer would fail here.
  Set("F", 0.1 + 0.2);
  // The literal is a double before the field sees it, and doubles of this size lie 0.125 apart, so
  // the value that has to round trip is the nearest double and not the digits as typed.
  Set("CU", -922337203685477.5807);
  Set("BCD", Variant(u"-12345678901234.5678")); // 18 digits, as many as DECIMAL(18,4) holds
  Set("FB", Variant(u"0.05"));
  Set("D", Variant::FromDate(EncodeDate(9999, 12, 31)));
  Set("T", Variant::FromDate(EncodeTime(23, 59, 59, 999)));
  Set("DT", Variant::FromDate(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999)));
  Set("TS", Variant::FromDate(EncodeDateTime(2000, 1, 1, 0, 0, 0, 0)));
  // The length is passed because the first byte is zero and would otherwise end the literal at
  // once.
  static_cast<TBytesField *>(D->FieldByName(QStringLiteral("BY")))->SetAsBytes(QByteArray("\x00\xff\x7f\x80", 4));
  // 256 bytes in a field of up to 300: the value's own length has to come back, not the size of
  // the field.
  static_cast<TBytesField *>(D->FieldByName(QStringLiteral("VB")))->SetAsBytes(AllBytes);
  static_cast<TBlobField *>(D->FieldByName(QStringLiteral("BL")))->SetAsBytes(AllBytes);
  Set("M", Variant(u"wiersz 1\r\nwiersz 2 \x7f"));
  static_cast<TBlobField *>(D->FieldByName(QStringLiteral("G")))->SetAsBytes(QByteArray());
  // Currency counts in ten-thousandths, so this is -1.2345. The variant must come back as a
  // Currency and not just as an equal number, which Describe shows by printing the type.
  Set("V", Variant(Currency::FromScaled(-12345)));
  Set("AI", 5);
  SetWideUnits(D->FieldByName(QStringLiteral("WM")), QString(QChar(0xDC00)) + u"lone\x01"_qs);
  D->Post();
  // Here the texts are set but empty, while the fields left out, such as SI, stay Null. The packet
  // has to keep the two apart: the python check expects an empty V element for S and an N element
  // for SI.
  D->Append();
  Set("ID", 3);
  Set("S", Variant(u""));
  Set("W", Variant(u""));
  Set("M", Variant(u""));
  Set("WM", Variant(u""));
  Set("V", Variant::Null());
  D->Post();
  return D;
}

// Pending changes of every kind on top of the records.
void ChangeSome(TClientDataSet *D) {
  // Merging makes the three records the unmodified base. Without it they would still be pending
  // inserts, and the edits and the delete below would not be logged as changes to existing
  // records.
  D->MergeChangeLog();
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 1, {}));
  D->Edit();
  D->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("first change"));
  D->Post();
  // A second edit of the same record puts two steps behind one row, so undoing has to stop at the
  // state between them. Negative zero equals zero in a comparison but not in its sign.
  D->Edit();
  D->FieldByName(QStringLiteral("F"))->SetAsFloat(-0.0);
  D->Post();
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 3, {}));
  // The record leaves the visible rows but stays in the packet, marked Deleted, so that undoing
  // can bring it back.
  D->Delete();
  // Two values for 24 fields: ID and S are filled and the rest stay Null. The edit that follows
  // changes a record that is itself only a pending insert.
  D->AppendRecord({4, Variant(u"new")});
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 4, {}));
  D->Edit();
  D->FieldByName(QStringLiteral("W"))->SetAsString(QStringLiteral("zmieniony"));
  D->Post();
}

// A variant with its type, arrays element by element.
QString Describe(const Variant &V) {
  // A plain value becomes its type number, an equals sign and its text. An array becomes its type
  // number and its elements in brackets, with a comma after each element, so an integer 1 and a
  // text "1" give different descriptions.
  if (!VarIsArray(V))
    return QString::number(VarType(V)) + u'=' + VarToStr(V);
  QString S = QString::number(VarType(V)) + u'[';
  // Runs from the array's own low bound to its high bound, both included, and calls itself for
  // nested arrays.
  for (int I = VarArrayLowBound(V); I <= VarArrayHighBound(V); ++I)
    S += Describe(V[I]) + u',';
  return S + u']';
}

// The whole data set as text: records with their statuses and old values.
QStringList State(TClientDataSet *D) {
  // AsString and VarToStr write numbers and dates by the current format settings. Fixing them for
  // this scope keeps the lines independent of the machine's locale.
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  QStringList Result;
  // Walks the cursor to the end and does not put it back, so callers that need a certain record
  // have to locate it again afterwards.
  for (D->First(); !D->Eof(); D->Next()) {
    QString Line = QString::number(D->UpdateStatus()) + u':';
    for (int I = 0; I < D->FieldCount(); ++I) {
      TField *F = D->Fields()[I];
      const Variant V = F->AsVariant();
      // A variant field is described with its type, because its display text alone would not tell
      // a Currency from a float.
      if (F->DataType() == ftVariant)
        Line += Describe(V) + u'|';
      else
        Line += (VarIsNull(V) ? QStringLiteral("<null>") : F->AsString()) + u'|';
      // Blobs and byte fields are added in hexadecimal too, so a difference in bytes that the text
      // does not show still makes two states differ.
      if (auto *Blob = qobject_cast<TBlobField *>(F))
        Line += QString::fromLatin1(Blob->AsBytes().toHex()) + u'|';
      if (auto *Bytes = qobject_cast<TBytesField *>(F))
        Line += QString::fromLatin1(Bytes->AsBytes().toHex()) + u'|';
      // The value before the pending changes is part of the state, so a packet that restored the
      // current values but lost the old ones would not pass.
      const Variant Old = F->OldValue();
      Line += (VarIsNull(Old) ? QStringLiteral("<null>") : Describe(Old)) + u';';
    }
    Result << Line;
  }
  return Result;
}

TEST(DataPacket, EveryTypeAndPendingChangesRoundTrip) {
  TComponent Owner;
  TClientDataSet *D = EveryType(&Owner);
  ChangeSome(D);
  const QString Text = D->XMLData();
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("cores.cds"));
  D->SaveToFile(File);

  // One packet is loaded from a text, a file and a stream. All three are held against the same
  // Text and the same D, which stays unchanged until the roads are done.
  struct TRoad {
    const char *Name;
    std::function<void(TClientDataSet *)> Load;
  };
  const TRoad Roads[] = {
      {"text", [&](TClientDataSet *L) { L->SetXMLData(Text); }},
      {"file", [&](TClientDataSet *L) { L->LoadFromFile(File); }},
      {"stream", [&](TClientDataSet *L) {
         TMemoryStream M;
         D->SaveToStream(M);
         // Writing leaves the position at the end, and loading reads from the current position, so
         // the stream has to be rewound first.
         M.SetPosition(0);
         L->LoadFromStream(M);
       }},
  };
  for (const TRoad &R : Roads) {
    SCOPED_TRACE(R.Name);
    TClientDataSet L;
    R.Load(&L);
    ASSERT_TRUE(L.Active());
    EXPECT_EQ(L.XMLData(), Text); // what was written reads back exactly
    EXPECT_EQ(L.ChangeCount(), D->ChangeCount());
    EXPECT_EQ(L.IndexDefs()->Count(), 1);
    EXPECT_EQ(L.IndexDefs()->GetItem(0)->DescFields(), QStringLiteral("ID"));
    EXPECT_EQ(L.FieldDefs().Find(QStringLiteral("BCD"))->Precision(), 18);
    EXPECT_TRUE(L.FieldDefs().Find(QStringLiteral("ID"))->Required());
    EXPECT_EQ(State(&L), State(D));
    ASSERT_TRUE(L.Locate(QStringLiteral("ID"), 2, {}));
    // Compares the double itself, since the text that State takes from AsString might round away
    // the last digits.
    EXPECT_EQ(L.FieldByName(QStringLiteral("F"))->AsFloat(), 0.1 + 0.2);
    // Undoing in both goes the same way, change by change.
    TClientDataSet Copy;
    // Copy takes its changes from the same text and is undone in step with L. Comparing after each
    // step finds a wrong order or a wrong value in the log that the final state alone could hide.
    Copy.SetXMLData(Text);
    while (Copy.ChangeCount() > 0) {
      ASSERT_TRUE(Copy.UndoLastChange(true));
      ASSERT_TRUE(L.UndoLastChange(true));
      EXPECT_EQ(State(&L), State(&Copy));
    }
  }
  // The original undoes the same way too.
  TClientDataSet L;
  // L and D now drop all their changes at once instead of one by one. Record 4 goes and record 3
  // returns, which leaves the three merged records.
  L.SetXMLData(Text);
  L.CancelUpdates();
  D->CancelUpdates();
  EXPECT_EQ(State(&L), State(D));
  EXPECT_EQ(L.RecordCount(), 3);
}

TEST(DataPacket, ReadersNobodyHereWroteReadIt) {
  TComponent Owner;
  TClientDataSet *D = EveryType(&Owner);
  ChangeSome(D);
  const QByteArray Bytes = D->XMLData().toLatin1();
  for (const char C : Bytes)
    ASSERT_LT(uint8_t(C), 0x80) << "the packet is plain ASCII";
  const QString XmlLint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
  if (XmlLint.isEmpty())
    GTEST_SKIP() << "xmllint is not installed (.ci/install-deps installs libxml2-utils)";
  QProcess Lint;
  // The lone dash makes xmllint read standard input, and --noout keeps it from printing the
  // document, so the exit code is the answer.
  Lint.start(XmlLint, {QStringLiteral("--noout"), QStringLiteral("-")});
  Lint.write(Bytes);
  // Closing the channel gives the process its end of input; without that it would go on waiting
  // for more until the timeout.
  Lint.closeWriteChannel();
  ASSERT_TRUE(Lint.waitForFinished(60000));
  EXPECT_EQ(Lint.exitCode(), 0) << Lint.readAllStandardError().toStdString();
  // python3 reads every ROW's values; the texts are what the fields hold.
  QProcess Python;
  // The switches keep the user's environment and site packages out of the run. The script prints
  // one JSON array of four lists: fields, rows, states and changes. A row's value is its element's
  // tag, a colon and its text, so the form chosen for a value (V, B or N) is checked along with
  // its content.
  Python.start(QStringLiteral("python3"),
               {QStringLiteral("-I"), QStringLiteral("-S"), QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.buffer.read())
fields = [f.get('Name') + ':' + f.get('Type') for f in root.find('METADATA/FIELDS')]
rows = [[v.tag + ':' + (v.text or '') for v in row] for row in root.find('ROWDATA')]
states = [row.get('State', '') for row in root.find('ROWDATA')]
changes = [c.get('Kind') + ':' + c.get('Row') for c in root.find('CHANGELOG')]
print(json.dumps([fields, rows, states, changes]))
)")});
  Python.write(Bytes);
  Python.closeWriteChannel();
  ASSERT_TRUE(Python.waitForFinished(60000));
  ASSERT_EQ(Python.exitCode(), 0) << Python.readAllStandardError().toStdString();
  const QJsonArray Out = QJsonDocument::fromJson(Python.readAllStandardOutput()).array();
  ASSERT_EQ(Out.size(), 4);
  EXPECT_EQ(Out[0].toArray().first().toString(), QStringLiteral("ID:ftInteger"));
  EXPECT_EQ(Out[0].toArray().size(), D->FieldCount());
  const QJsonArray Rows = Out[1].toArray();
  // Three merged records and the appended one.
  ASSERT_EQ(Rows.size(), 4); // the deleted record is in the packet
  // Row and field count from 0 in the order of Defs: 1 is S, 3 is W, 8 is F, 10 is BCD, 14 is DT,
  // 19 is M and 23 is WM.
  auto Value = [&](int Row, int Field) { return Rows[Row].toArray()[Field].toString(); };
  EXPECT_EQ(Value(0, 1), QStringLiteral("V:first change"));
  EXPECT_EQ(Value(0, 3), QStringLiteral("V:Ελλάδα 日本 😀 Łódź"));
  // XML 1.0 has no way to write the character 0x01, not even as a reference, so the whole value
  // goes out as base64 in a B element.
  EXPECT_EQ(Value(1, 1), QStringLiteral("B:") + QString::fromLatin1(QByteArray("tab\tline\nCR\r\x01 control").toBase64()));
  EXPECT_EQ(Value(1, 8), QStringLiteral("V:0.30000000000000004"));
  EXPECT_EQ(Value(1, 10), QStringLiteral("V:-12345678901234.5678"));
  EXPECT_EQ(Value(1, 14), QStringLiteral("V:2024-02-29T23:59:59.999"));
  // An XML parser turns a raw CR LF into a single LF. The CR arrives here only if the packet wrote
  // it as a character reference.
  EXPECT_EQ(Value(1, 19), QStringLiteral("V:wiersz 1\r\nwiersz 2 \x7f"));
  EXPECT_EQ(Value(0, 23), QStringLiteral("V:Ελλάδα 日本\r\nПривет 😀 <&>"));
  // The units are little-endian: 0xDC00 gives 00 dc, the letter l gives 6c 00, and the closing
  // 0x01 gives 01 00.
  EXPECT_EQ(Value(1, 23), // a lone surrogate: base64 of the UTF-16 units
            QStringLiteral("B:") + QString::fromLatin1(QByteArray::fromHex("00dc6c006f006e0065000100").toBase64()));
  EXPECT_EQ(Value(2, 1), QStringLiteral("V:"));     // an empty text
  EXPECT_EQ(Value(2, 4), QStringLiteral("N:"));     // Null
  EXPECT_EQ(Out[2].toArray()[2].toString(), QStringLiteral("Deleted"));
  // Row counts from 0 over the packet's rows, so this is the first edit of the record with ID 1.
  EXPECT_EQ(Out[3].toArray().first().toString(), QStringLiteral("Modify:0"));
}

TEST(DataPacket, ValuesAPacketCannotHoldStopTheSave) {
  TComponent Owner;
  TClientDataSet *D = MakeClientDataSet(&Owner, {{"D", ftDateTime}});
  D->SetName(QStringLiteral("Dates"));
  // Day 3,000,000 lies past the end of the year 9999, which is day 2,958,465. The field takes the
  // value, and the fault comes up only when the packet is written.
  D->AppendRecord({Variant::FromDate(3e6)});
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("kept.cds"));
  // A file is already in place before the save fails, so the test can see whether a failed save
  // touches it.
  QFile Old(File);
  ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
  Old.write("old contents");
  Old.close();
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->SaveToFile(File); }),
            QStringLiteral("Dates: Cannot write field 'D' of record 1 into the data packet: the date-time 3e+06 lies "
                           "outside the years 1 to 9999"));
  QFile Kept(File);
  ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(Kept.readAll(), QByteArray("old contents")); // the file is replaced only by a whole packet
  // A file that cannot be opened raises the stream's own error, not an EDatabaseError about the
  // packet.
  EXPECT_THROW(D->LoadFromFile(Dir.filePath(QStringLiteral("missing.cds"))), EFOpenError);
}

// A pipe or a device in a data set file's place is refused at once, naming it.
TEST(DataPacket, PipesAndDevicesAreRefusedAtOnce) {
  QTemporaryDir Dir;
  TClientDataSet D;
  EXPECT_EQ(SpecialFiles::CheckRefused([&](const QString &P) { D.LoadFromFile(P); },
                                       Dir.filePath(QStringLiteral("dane.cds")), SpecialFiles::Devices),
            QString());
}

// A small valid packet the damaged ones below start from.
const char *const Small = R"(<?xml version="1.0" encoding="UTF-8"?>
<DATAPACKET Version="1">
  <METADATA>
    <FIELDS>
      <FIELD Name="ID" Type="ftInteger" Size="0" Precision="0" Required="False" ReadOnly="False"/>
      <FIELD Name="NAME" Type="ftString" Size="5" Precision="0" Required="False" ReadOnly="False"/>
    </FIELDS>
    <INDEXES>
      <INDEX Name="UID" Fields="ID" Options="ixUnique"/>
    </INDEXES>
  </METADATA>
  <ROWDATA>
    <ROW State="Modified"><V>1</V><V>a</V></ROW>
    <ROW><V>2</V><N/></ROW>
  </ROWDATA>
  <CHANGELOG>
    <CHANGE Row="0" Kind="Modify"><V>1</V><V>old</V></CHANGE>
  </CHANGELOG>
</DATAPACKET>
)";

// An open data set with records, an index and a pending change.
TClientDataSet *ThreeFields(TComponent *Owner) {
  TClientDataSet *D = MakeClientDataSet(Owner, {{"A", ftInteger}, {"B", ftString, 10}, {"C", ftFloat}});
  D->SetName(QStringLiteral("Open"));
  D->AppendRecord({1, Variant(u"x"), 1.5});
  D->AppendRecord({2, Variant(u"y"), Variant::Null()});
  // Records 1 and 2 become the base and record 3 stays a pending insert, so a refused load has a
  // change log to preserve as well as rows.
  D->MergeChangeLog();
  D->AppendRecord({3, Variant(u"z"), 0.25});
  D->AddIndex(QStringLiteral("BYB"), QStringLiteral("B"), ixDescending);
  // Makes the descending index the current one, so there is also an index in use while a load is
  // refused.
  D->SetIndexName(QStringLiteral("BYB"));
  return D;
}

TEST(DataPacket, DamagedPacketsAreRefusedWhole) {
  // The undamaged packet has to load first; otherwise the refusals below could come from a fault
  // in Small and not from the damage.
  TClientDataSet Probe;
  Probe.SetXMLData(QString::fromLatin1(Small));
  EXPECT_EQ(Records(&Probe), QStringList({u"1|a"_qs, u"2|<null>"_qs}));
  ASSERT_TRUE(Probe.Locate(QStringLiteral("ID"), 1, {}));
  EXPECT_EQ(Probe.FieldByName(QStringLiteral("NAME"))->OldValue().AsString(), QStringLiteral("old"));

  struct TCase {
    const char *Name;
    const char *From, *To; // the damage: From replaced by To
    // Only the start of the message. Where it ends right after the line number, the XML parser
    // words the rest.
    const char *Error;
  };
  const TCase Cases[] = {
      {"not XML", "<ROWDATA>", "<ROWDATA", "line 13: "},
      {"another root", "<DATAPACKET Version=\"1\">", "<PACKET>", "line 2: a data packet starts with the element DATAPACKET"},
      {"another version", "Version=\"1\"", "Version=\"2\"", "line 2: the packet's version \"2\" is not 1"},
      {"another encoding", "UTF-8", "ISO-8859-2", "line 1: a data packet is UTF-8, not ISO-8859-2"},
      {"a document type", "<DATAPACKET", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><DATAPACKET",
       "line 2: a data packet holds no document type declaration"},
      {"an unknown type", "ftString", "ftStrange", "line 6: field 'NAME' has the unknown type \"ftStrange\""},
      {"a huge size", "Size=\"5\"", "Size=\"99999999999\"",
       "line 6: Size \"99999999999\" is not a number from 0 to 65535"},
      {"two fields of one name", "Name=\"NAME\"", "Name=\"id\"", "line 7: Duplicate field name 'id'"},
      {"an index of an unknown field", "Fields=\"ID\"", "Fields=\"NOPE\"", "line 9: index 'UID': Field 'NOPE' not found"},
      {"a value too long", "<V>a</V>", "<V>abcdef</V>",
       "line 13: the value \"abcdef\" of field 'NAME' (ftString) is longer than 5 bytes"},
      {"no number", "<V>2</V>", "<V>2x</V>",
       "line 14: the value \"2x\" of field 'ID' (ftInteger) is not a whole number from -2147483648 to 2147483647"},
      {"a value missing", "<V>2</V><N/>", "<V>2</V>", "line 14: ROW holds 1 values for 2 fields"},
      {"a value too many", "<V>2</V><N/>", "<V>2</V><N/><N/>", "line 14: ROW holds more values than the 2 fields"},
      {"a duplicate key", "<V>2</V><N/>", "<V>1</V><N/>", "line 9: Key violation: index 'UID' already holds this key"},
      {"a change of a record that is not there", "Row=\"0\"", "Row=\"7\"", "line 17: Row \"7\" is not a number from 0 to 1"},
      {"a state the log does not make", "<ROW State=\"Modified\">", "<ROW>",
       "line 13: record 0 is Unmodified, but its changes make it Modified"},
      {"a change of an unknown kind", "Kind=\"Modify\"", "Kind=\"Rewrite\"",
       "line 17: the change kind \"Rewrite\" is unknown"},
      {"an unknown element", "<N/>", "<X/>", "line 14: values are V, B or N elements, not X"},
      {"an unknown attribute", "<ROW>", "<ROW Colour=\"red\">", "line 14: the element ROW has no attribute Colour"},
      {"base64 where a text is", "<V>a</V>", "<B>@@@</B>",
       "line 13: the value \"@@@\" of field 'NAME' (ftString) is no base64 text"},
      {"text after the packet", "</DATAPACKET>", "</DATAPACKET><more/>", "line 19: "},
  };
  TComponent Owner;
  TClientDataSet *Open = ThreeFields(&Owner);
  auto *Closed = new TClientDataSet(&Owner);
  Closed->SetName(QStringLiteral("Closed"));
  // The cases share Open and Closed without any reset. A refusal that changed either of them would
  // show in the checks of the same case.
  const QString OpenBefore = Open->XMLData();
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    QString Text = QString::fromLatin1(Small);
    ASSERT_TRUE(Text.contains(QString::fromLatin1(C.From)));
    // Replaces the first occurrence only. For "<ROW>" that is the second record, because the first
    // one carries a State attribute.
    Text.replace(Text.indexOf(QString::fromLatin1(C.From)), qsizetype(strlen(C.From)), QString::fromLatin1(C.To));
    const QString Error = ErrorOf<EDatabaseError>([&] { Open->SetXMLData(Text); });
    EXPECT_TRUE(Error.startsWith(QStringLiteral("Open: Cannot load the data packet: ") + QString::fromUtf8(C.Error)))
        << Error.toStdString();
    EXPECT_TRUE(Open->Active());
    EXPECT_EQ(Open->XMLData(), OpenBefore);
    // The closed data set has to stay closed and without field definitions, so fields read before
    // the fault must not be left behind.
    EXPECT_THROW(Closed->SetXMLData(Text), EDatabaseError);
    EXPECT_FALSE(Closed->Active());
    EXPECT_EQ(Closed->FieldDefs().Count(), 0);
  }
}

// A wide memo of a packet written elsewhere reads back to its text; a damaged
// value is refused naming the field.
TEST(DataPacket, WideMemoValuesReadOrAreRefusedNamingTheField) {
  const QString Packet = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<DATAPACKET Version="1">
  <METADATA>
    <FIELDS>
      <FIELD Name="ID" Type="ftInteger" Size="0" Precision="0" Required="False" ReadOnly="False"/>
      <FIELD Name="TXT" Type="ftWideMemo" Size="0" Precision="0" Required="False" ReadOnly="False"/>
    </FIELDS>
    <INDEXES/>
  </METADATA>
  <ROWDATA>
    <ROW><V>1</V><V>&#x3A9;mega &#x1F600;&#13;
</V></ROW>
    <ROW><V>2</V><B>PdgA3g==</B></ROW>
  </ROWDATA>
  <CHANGELOG/>
</DATAPACKET>
)");
  TClientDataSet D;
  D.SetXMLData(Packet);
  EXPECT_EQ(D.FieldByName(QStringLiteral("TXT"))->DataType(), ftWideMemo);
  EXPECT_EQ(Records(&D), QStringList({u"1|Ωmega 😀\r\n"_qs, u"2|😀"_qs}));
  // Four base64 characters make three bytes, and a fifth adds only six bits, so the first two
  // cases end in half a UTF-16 unit. The third has one padding sign too few, and the fourth holds
  // a character outside the alphabet.
  const struct {
    const char *To, *Error;
  } Cases[] = {
      {"<B>PdgA</B>", "line 13: the value \"PdgA\" of field 'TXT' (ftWideMemo) holds an odd number of bytes"},
      {"<B>PdgA3</B>", "line 13: the value \"PdgA3\" of field 'TXT' (ftWideMemo) holds an odd number of bytes"},
      {"<B>PdgA3g=</B>", "line 13: the value \"PdgA3g=\" of field 'TXT' (ftWideMemo) is no base64 text"},
      {"<B>Pd*A3g==</B>", "line 13: the value \"Pd*A3g==\" of field 'TXT' (ftWideMemo) is no base64 text"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.To);
    QString Text = Packet;
    Text.replace(QStringLiteral("<B>PdgA3g==</B>"), QString::fromLatin1(C.To));
    // Text and bytes can take different readers, so each damaged value goes through both and has
    // to give the same message. A fresh data set per round makes the check for a closed one mean
    // something.
    for (const bool Bytes : {false, true}) {
      TClientDataSet L;
      const QString Error = ErrorOf<EDatabaseError>([&] {
        if (!Bytes)
          return L.SetXMLData(Text);
        TMemoryStream M;
        const QByteArray Utf8 = Text.toUtf8();
        M.WriteBuffer(Utf8.constData(), Utf8.size());
        M.SetPosition(0);
        L.LoadFromStream(M);
      });
      EXPECT_TRUE(Error.contains(QString::fromUtf8(C.Error))) << Error.toStdString();
      EXPECT_FALSE(L.Active());
    }
  }
}

// A code-page text holding zero bytes keeps every byte (a zero used to end it),
// at every length up to the field's size and with zeros first, last and
// throughout: the field, its display text, a field reader, an index on it and
// the packet written and read back all give the value as set.
TEST(DataPacket, TextsHoldingZeroBytesKeepEveryByte) {
  const QChar Nul(0);
  for (int Size : {1, 2, 3, 4, 5, 6, 9, 300}) {
    SCOPED_TRACE(Size);
    // Every length with a zero first, last, in the middle and everywhere, and a text without any.
    QStringList Values;
    for (int Length = 1; Length <= std::min(Size, 12); ++Length) {
      // For length 3 this gives abc and the same text with a zero first, last, in the middle and
      // throughout. At length 1 the four variants with a zero are the same text, which is why
      // duplicates are removed later.
      QString Plain(Length, u'x');
      for (int I = 0; I < Length; ++I)
        Plain[I] = QChar(u'a' + I);
      Values << Plain;
      QString First = Plain, Last = Plain, Middle = Plain;
      First[0] = Nul;
      Last[Length - 1] = Nul;
      Middle[Length / 2] = Nul;
      Values << First << Last << Middle << QString(Length, Nul);
    }
    // The loop stops at 12 characters, so these fill the long field. 299 Polish letters and a zero
    // fit in 300 bytes because each letter takes one byte in the code page.
    if (Size == 300)
      Values << QString(299, u'\u017c') + Nul << Nul + QString(299, u'\u0105') << QString(150, Nul) + u"ść"_qs;
    Values.removeDuplicates();
    TComponent Owner;
    TClientDataSet *D = MakeClientDataSet(&Owner, {{"N", ftInteger}, {"T", ftString, Size}});
    for (int I = 0; I < Values.size(); ++I)
      D->AppendRecord({I, Variant(Values[I])});
    auto Check = [&](TClientDataSet *Data) {
      // The reader is bound to the field once and then follows the cursor; Read has to be called
      // again on each record before its value is taken.
      TFieldReader R(Data->FieldByName(u"T"_qs));
      for (Data->First(); !Data->Eof(); Data->Next()) {
        // N holds the value's place in Values, so the check does not depend on the order of the
        // records.
        const QString &Value = Values[Data->FieldByName(u"N"_qs)->AsInteger()];
        TField *F = Data->FieldByName(u"T"_qs);
        EXPECT_EQ(F->AsString(), Value);
        EXPECT_EQ(F->DisplayText(), Value);
        EXPECT_EQ(F->AsVariant().AsString(), Value);
        ASSERT_TRUE(R.Read());
        EXPECT_EQ(R.AsString(), Value);
      }
    };
    Check(D);
    TMemoryStream M;
    D->SaveToStream(M);
    M.SetPosition(0);
    TClientDataSet L;
    L.LoadFromStream(M);
    EXPECT_EQ(L.XMLData(), D->XMLData());
    Check(&L);
    // Sorted by the text: the order of a plain sort of the values.
    L.SetIndexFieldNames(u"T"_qs);
    QStringList Sorted = Values;
    // Works out the expected order without the data set, by the same comparison the index has to
    // agree with.
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const QString &A, const QString &B) { return WideCompareStr(A, B) < 0; });
    EXPECT_EQ(Column(&L, u"T"_qs), Sorted);
  }
}

TEST(DataPacket, LoadingReplacesWhatTheDataSetHeld) {
  TComponent Owner;
  // Default fields of other columns go; an index name the packet lacks goes too.
  TClientDataSet *D = ThreeFields(&Owner);
  // The open data set with its pending insert is loaded over directly, without closing it or
  // merging its changes first.
  D->SetXMLData(QString::fromLatin1(Small));
  EXPECT_EQ(D->FieldCount(), 2);
  EXPECT_TRUE(D->IndexName().isEmpty());
  EXPECT_EQ(Records(D), QStringList({u"1|a"_qs, u"2|<null>"_qs}));
  // Persistent fields stay and must fit the packet's columns.
  auto *P = new TClientDataSet(&Owner);
  P->SetName(QStringLiteral("Persistent"));
  // Fields made in code and attached before the load are persistent. The load has to bind to these
  // objects and not make its own, which the pointer comparison below shows.
  auto *Id = new TIntegerField(&Owner);
  Id->SetFieldName(QStringLiteral("ID"));
  Id->SetDataSet(P);
  auto *Name = new TStringField(&Owner);
  Name->SetFieldName(QStringLiteral("NAME"));
  Name->SetSize(5);
  Name->SetDataSet(P);
  P->SetXMLData(QString::fromLatin1(Small));
  EXPECT_EQ(P->FieldByName(QStringLiteral("NAME")), Name);
  EXPECT_EQ(Name->AsString(), QStringLiteral("a"));
  P->Close();
  // The field now wants 8 where the packet's column has 5. Such a mismatch refuses the load, and
  // the data set, closed just before, stays closed.
  Name->SetSize(8);
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { P->SetXMLData(QString::fromLatin1(Small)); }),
            QStringLiteral("Persistent: Cannot load the data packet: Field 'NAME' (ftString, size 8) does not fit its "
                           "definition (ftString, size 5)"));
  EXPECT_FALSE(P->Active());
}

} // namespace

namespace {

// A client data set of one memo written to Path (Big: 80 KB more).
void SaveClientDataSet(const QString &Path, bool Big) {
  // Builds a new data set on each call, so a save depends only on Path and Big.
  TClientDataSet D;
  D.FieldDefs().Add(QStringLiteral("M"), ftMemo);
  D.CreateDataSet();
  D.AppendRecord({Variant(SaveRules::NoiseText(Big))});
  D.SaveToFile(Path);
}

} // namespace

// Passes the function to the shared tests of SaveRules.h, which call it with a path and the choice
// of a small or a big memo; its signature has to stay as they expect.
KELMO_SAVE_RULES_TESTS(ClientDataSetSaveRules, SaveClientDataSet)
