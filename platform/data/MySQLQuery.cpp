/*
 * Runs SQL text over a MySQL connection and presents the result as a read-only data set.
 * Parameters are written into the statement as literals by StatementText, which serves execution,
 * opening and column description alike. Opening defines the columns, then either reads all rows
 * into FStore or, when forward-only, leaves the result streaming and keeps two rows in FRing. Both
 * ways ParseRow builds the same row: null bits, then one 8-byte slot per column, which the field
 * readers decode by FColumns. A streaming result occupies the connection until ReleaseStream has
 * freed and drained it.
 */
#include "platform/data/MySQL.h"

#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FloatText.h"

#include <mysql.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char *const SNoConnection = "No connection assigned";
const char *const SNoRows = "The statement returned no rows";
const char *const SNoParamValue = "No value for parameter '%1'";
// Markers are numbered from 1 in the message, while a place's Position counts from 0.
const char *const SNoMarkerParam = "No parameter for the marker \"?\" number %1";

// Raised by FetchNext when FStreamGivenUp is set, so that a cut-off stream is not mistaken for the
// end of the rows.
const char *const SRowsGivenUp = "The rest of the rows was given up: the connection ran another statement";

const char *const SNotDecimal = "Parameter '%1': %2 is not a decimal number";
const char *const SNotFinite = "Parameter '%1': %2 cannot be written as an SQL number";
const char *const SOutOfRange = "Field '%1': the value %2 is beyond the range of a 64-bit integer";
const char *const STooManyDigits = "Field '%1': the value %2 has more than the 64 digits a decimal field holds";
const char *const SLongerThanField = "Field '%1': the value of %2 %3 is longer than the %4 the field holds";

// A value the field cannot take whole is refused, never cut.
[[noreturn]] void LongerThanField(const TField *Field, size_t Length, const char *Unit) {
  DatabaseError(QString::fromLatin1(SLongerThanField)
                    .arg(Field->DisplayName())
                    .arg(Length)
                    .arg(QLatin1String(Unit))
                    .arg(Field->Size()));
}

} // namespace

TMySQLQuery::TMySQLQuery(TComponent *AOwner) : TRowArrayDataSet(AOwner) {}

// The close comes first because releasing an open stream needs FConnection, and SetConnection
// skips its own Close while the object is being destroyed.
TMySQLQuery::~TMySQLQuery() {
  CloseOnDestroy();
  SetConnection(nullptr);
}

// FConnection, its FQueries list and the free notification change together: the old connection
// forgets this query before the new one learns of it. An open data set is closed first, while
// FConnection still points at the connection its stream belongs to. Setting the same connection
// again does nothing, so a query is not listed twice.
void TMySQLQuery::SetConnection(TMySQLConnection *Value) {
  if (Value == FConnection)
    return;
  if (Active() && !IsDestroying())
    Close();
  if (FConnection) {
    auto &List = FConnection->FQueries;
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
    FConnection->RemoveFreeNotification(this);
  }
  FConnection = Value;
  if (FConnection) {
    FConnection->FQueries.push_back(this);
    FConnection->FreeNotification(this);
  }
}

// When the connection is being freed, the query detaches itself, which also closes it, so
// FConnection does not dangle.
void TMySQLQuery::Notification(TComponent *AComponent, TOperation Operation) {
  TRowArrayDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FConnection)
    SetConnection(nullptr);
}

// A new text closes the data set and rebuilds the parameter list. Bound values are saved in Old
// first, because Clear would lose them, and then offered to the new parameters. Parameters without
// a value stay unbound, so StatementText still reports them as missing.
void TMySQLQuery::SetSQL(const QString &Value) {
  if (Active())
    Close();
  FSQL = Value;
  TParams Old;
  for (int I = 0; I < FParams.Count(); ++I) {
    TParam *P = Old.CreateParam(FParams[I]->DataType(), FParams[I]->Name());
    if (FParams[I]->Bound())
      P->SetValue(FParams[I]->Value());
  }
  FParams.Clear();
  FParams.ParseSQL(FSQL, true);
  FParams.AssignValues(Old);
  // The old column definitions describe the previous statement, so they have to be worked out
  // again.
  FieldDefs().SetUpdated(false);
}

// Copies the SQL piece by piece, putting a literal in each parameter place. The places come from a
// fresh parse into Scratch, which leaves FParams and its values alone. Text outside the places is
// encoded for the connection. Throws without a connection, for a marker with no parameter, for an
// unbound parameter and for a value SQL cannot express.
QByteArray TMySQLQuery::StatementText() const {
  if (!FConnection)
    Error(QString::fromLatin1(SNoConnection));
  TParams Scratch;
  const std::vector<TParams::TPlace> Places = Scratch.ParseSQL(FSQL, false);
  QByteArray Out;
  int Pos = 0;
  for (const TParams::TPlace &Place : Places) {
    Out += FConnection->Encode(FSQL.mid(Pos, Place.Start - Pos));
    Pos = Place.Start + Place.Length;
    // A place with neither a name nor a position is no parameter: it stands for one literal colon.
    if (Place.Name.isEmpty() && Place.Position < 0) {
      Out += ':';
      continue;
    }
    // A place with a negative position is looked up by name, the others by position. With two
    // parameters, position 2 finds none and the error names marker 3.
    const TParam *P = Place.Position < 0            ? FParams.ParamByName(Place.Name)
                      : Place.Position < FParams.Count() ? FParams[Place.Position]
                                                          : nullptr;
    if (!P)
      Error(QString::fromLatin1(SNoMarkerParam).arg(Place.Position + 1));
    if (!P->Bound())
      Error(QString::fromLatin1(SNoParamValue).arg(P->Name().isEmpty() ? QStringLiteral("?") : P->Name()));
    const Variant &V = P->Value();
    // Null is tested after Bound: a parameter set to null writes NULL, while one that was never
    // set is an error.
    if (P->IsNull()) {
      Out += "NULL";
      continue;
    }
    // Text is checked against the declared parameter type first, since decimals and bytes also
    // arrive as strings. Other text falls through to the default case below and is quoted.
    if (VarIsStr(V)) {
      const TFieldType Type = P->DataType();
      // An exact decimal's text goes in bare, as the number it is; a text that is
      // no number is refused rather than read as 0 by the server.
      if (Type == ftBCD || Type == ftFMTBcd) {
        TBcd Bcd;
        if (!TryStrToBcd(V.AsString(), Bcd))
          Error(QString::fromLatin1(SNotDecimal).arg(P->Name(), V.AsString()));
        Out += BcdToBytes(Bcd);
        continue;
      }
      // Bytes (held as code-page text, which keeps every byte) go in as
      // hexadecimal: the character set of the connection never touches them.
      if (Type == ftBytes || Type == ftVarBytes || Type == ftBlob || Type == ftGraphic || Type == ftTypedBinary) {
        // Two bytes 0x0A and 0xFF become X'0aff'.
        Out += "X'" + WideToAnsi(V.AsString()).toHex() + '\'';
        continue;
      }
    }
    switch (VarType(V)) {
    case varBoolean:
      Out += V.AsBoolean() ? "1" : "0";
      break;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      Out += QByteArray::number(static_cast<qlonglong>(V.AsInt64()));
      break;
    case varSingle:
    case varDouble:
    case varCurrency:
      // NaN and infinity have no SQL literal (the server would read "inf" as a name).
      if (!std::isfinite(V.AsDouble()))
        Error(QString::fromLatin1(SNotFinite).arg(P->Name(), FloatToStr(V.AsDouble())));
      // Seventeen significant digits are enough to read back the same double: 0.1 is written as
      // 0.10000000000000001.
      Out += QByteArray::number(V.AsDouble(), 'g', 17);
      break;
    case varDate: {
      const TDateTime D = V.AsDateTime();
      if (!std::isfinite(D))
        Error(QString::fromLatin1(SNotFinite).arg(P->Name(), FloatToStr(D)));
      // The parameter's type decides which part is written. For noon on 5 March 2024, ftDate gives
      // '2024-03-05', ftTime gives '12:00:00.000' and other types give both parts.
      const char *Pattern = P->DataType() == ftDate   ? "yyyy-mm-dd"
                            : P->DataType() == ftTime ? "hh:nn:ss.zzz"
                                                      : "yyyy-mm-dd hh:nn:ss.zzz";
      // The separators are fixed here so that the literal does not follow the user's regional
      // settings.
      TFormatSettings Iso = TFormatSettings::English();
      Iso.DateSeparator = QLatin1Char('-');
      Iso.TimeSeparator = QLatin1Char(':');
      Iso.DecimalSeparator = QLatin1Char('.');
      Out += '\'' + FormatDateTime(QString::fromLatin1(Pattern), D, Iso).toLatin1() + '\'';
      break;
    }
    default:
      Out += FConnection->QuoteString(V.AsString());
      break;
    }
  }
  // The tail after the last place; with no places at all this is the whole statement.
  Out += FConnection->Encode(FSQL.mid(Pos));
  return Out;
}

// Runs the statement without opening a cursor and keeps the affected-row count in FRowsAffected as
// well as returning it.
int64_t TMySQLQuery::ExecSQL() {
  if (!FConnection)
    Error(QString::fromLatin1(SNoConnection));
  // Connected first: the parameters are escaped by the live session. A write on a
  // session the server dropped fails naming the loss; the caller decides.
  FConnection->Open();
  const QByteArray Statement = StatementText();
  FRowsAffected = FConnection->ExecStatement(Statement);
  return FRowsAffected;
}

// Runs a separate statement on the same connection through a temporary query, so this query's SQL,
// parameters and open rows are not replaced. The temporary leaves the connection's list when it is
// destroyed, also on an exception.
int64_t TMySQLQuery::PSExecuteStatement(const QString &SQL, const TParams *Params) {
  if (!FConnection)
    Error(QString::fromLatin1(SNoConnection));
  TMySQLQuery Statement;
  Statement.SetConnection(FConnection);
  Statement.SetSQL(SQL);
  if (Params)
    Statement.Params().AssignValues(*Params);
  return Statement.ExecSQL();
}

// Gathers what the session knows about the statement just run. The insert id and the info text
// must be read before SHOW WARNINGS, because that statement replaces them.
TStatementOutcome TMySQLQuery::PSExecuteChange(const QString &SQL, const TParams *Params) {
  TStatementOutcome Outcome;
  Outcome.Affected = PSExecuteStatement(SQL, Params);
  MYSQL *H = FConnection->Handle();
  Outcome.InsertId = H ? uint64_t(mysql_insert_id(H)) : 0;
  // "Rows matched: 1  Changed: 0  Warnings: 0" after an UPDATE.
  if (const char *Info = H ? mysql_info(H) : nullptr)
    if (const char *At = strstr(Info, "Rows matched:"))
      Outcome.Matched = strtoll(At + 13, nullptr, 10);
  // The warnings are fetched by a second query only when the server counted some. Column 0 is the
  // level and column 2 the message; plain notes are skipped.
  if (H && mysql_warning_count(H) > 0) {
    TMySQLQuery Warnings;
    Warnings.SetConnection(FConnection);
    Warnings.SetSQL(QStringLiteral("SHOW WARNINGS"));
    Warnings.Open();
    for (; !Warnings.Eof(); Warnings.Next()) {
      const QString Level = Warnings.Fields()[0]->AsString();
      if (Level.compare(QLatin1String("Note"), Qt::CaseInsensitive) != 0)
        Outcome.Warnings.push_back(Warnings.Fields()[2]->AsString());
    }
  }
  return Outcome;
}

// The caller owns the returned data set, which is already open. If opening throws, the unique_ptr
// frees the query and its destructor takes it off the connection.
std::unique_ptr<TDataSet> TMySQLQuery::PSOpenStatement(const QString &SQL, const TParams *Params) {
  if (!FConnection)
    Error(QString::fromLatin1(SNoConnection));
  auto Query = std::make_unique<TMySQLQuery>();
  Query->SetConnection(FConnection);
  Query->SetSQL(SQL);
  if (Params)
    Query->Params().AssignValues(*Params);
  Query->Open();
  return Query;
}

// Maps a field name to the column's name in its table, which differs under an alias. DefineFields
// adds one definition and one FColumns entry per column, so the same index serves both. An unknown
// name or a computed column gives an empty string.
QString TMySQLQuery::ColumnName(const QString &FieldName) const {
  const int I = const_cast<TMySQLQuery *>(this)->FieldDefs().IndexOf(FieldName);
  return I >= 0 && size_t(I) < FColumns.size() ? FColumns[size_t(I)].Origin : QString();
}

// Uses the same index match as ColumnName; an unknown field gets a default TServerColumn.
TServerColumn TMySQLQuery::ServerColumn(const QString &FieldName) const {
  const int I = const_cast<TMySQLQuery *>(this)->FieldDefs().IndexOf(FieldName);
  return I >= 0 && size_t(I) < FColumns.size() ? FColumns[size_t(I)].Server : TServerColumn();
}

// A backtick inside the name is doubled so that it does not end the identifier: a`b becomes
// `a``b`.
QString TMySQLQuery::PSQuoteIdentifier(const QString &Name) const {
  return QLatin1Char('`') + QString(Name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

void TMySQLQuery::PSStartTransaction() {
  if (!FConnection)
    Error(QString::fromLatin1(SNoConnection));
  FConnection->StartTransaction();
}

// Without a connection there is no transaction to end, so this returns quietly where
// PSStartTransaction throws.
void TMySQLQuery::PSEndTransaction(bool Commit) {
  if (!FConnection)
    return;
  if (Commit)
    FConnection->Commit();
  else
    FConnection->Rollback();
}

// ---------------------------------------------------------------------------
// Opening: field definitions and the row store

void TMySQLQuery::DefineFields(const MYSQL_FIELD *Fields, unsigned Count) {
  FieldDefs().Clear();
  FColumns.clear();
  FTableName.clear();
  bool OneTable = true;
  auto Text = [this](const char *P, unsigned Length) {
    return FConnection ? FConnection->Decode(P, qsizetype(Length)) : QString::fromUtf8(P, qsizetype(Length));
  };
  for (unsigned I = 0; I < Count; ++I) {
    const MYSQL_FIELD &F = Fields[I];
    const bool Unsigned = F.flags & UNSIGNED_FLAG;
    // Character set 63 is MySQL's binary one; it tells BLOB and BINARY columns from TEXT and CHAR,
    // which share type codes.
    const bool Binary = F.charsetnr == 63;
    TFieldType Type = ftUnknown;
    TStoreKind Kind = TStoreKind::Int;
    int Size = 0, Precision = 0;
    TServerColumn Server;
    Server.Unsigned = Unsigned;
    Server.NotNull = F.flags & NOT_NULL_FLAG;
    Server.PrimaryKey = F.flags & PRI_KEY_FLAG;
    Server.AutoIncrement = F.flags & AUTO_INCREMENT_FLAG;
    // Fraction digits of a date-time or time (31: not told).
    const int Fraction = F.decimals <= 6 ? int(F.decimals) : 0;
    switch (F.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_YEAR:
      // Both fit 16 bits even when unsigned: a TINYINT reaches 255 at most.
      Type = ftSmallint;
      Server.Type = TServerType::Integer;
      break;
    case MYSQL_TYPE_SHORT:
      // An unsigned SMALLINT reaches 65535, beyond a signed 16-bit field, so it gets the next
      // wider type. The unsigned INT below moves to 64 bits for the same reason.
      Type = Unsigned ? ftInteger : ftSmallint;
      Server.Type = TServerType::Integer;
      break;
    case MYSQL_TYPE_INT24:
      Type = ftInteger;
      Server.Type = TServerType::Integer;
      break;
    case MYSQL_TYPE_LONG:
      Type = Unsigned ? ftLargeint : ftInteger;
      Server.Type = TServerType::Integer;
      break;
    case MYSQL_TYPE_LONGLONG:
      Type = ftLargeint;
      // No wider integer field is left for an unsigned BIGINT. It is parsed as its own kind, and a
      // value that does not fit fails the read as out of range.
      Kind = Unsigned ? TStoreKind::UInt : TStoreKind::Int;
      Server.Type = TServerType::Integer;
      break;
    case MYSQL_TYPE_BIT:
      Type = ftLargeint;
      Kind = TStoreKind::Bits;
      Server.Type = TServerType::Bit;
      break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      Type = ftFloat;
      Kind = TStoreKind::Double;
      Server.Type = F.type == MYSQL_TYPE_FLOAT ? TServerType::Float : TServerType::Double;
      break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      Type = ftBCD;
      Kind = TStoreKind::Bytes;
      Size = int(F.decimals);
      // The display length counts the decimal point and, for a signed column, the sign.
      // DECIMAL(10,2) reports 12, and 12 - 1 - 1 gives 10; unsigned it reports 11, and 11 - 1
      // gives 10.
      Precision = int(F.length) - (F.decimals > 0 ? 1 : 0) - (Unsigned ? 0 : 1);
      Server.Type = TServerType::Decimal;
      Server.Precision = Precision;
      Server.Scale = Size;
      break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      Type = ftDate;
      Kind = TStoreKind::Date;
      Server.Type = TServerType::Date;
      break;
    case MYSQL_TYPE_TIME:
      Type = ftTime;
      Kind = TStoreKind::Time;
      Server.Type = TServerType::Time;
      Server.Scale = Fraction;
      break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      Type = ftDateTime;
      Kind = TStoreKind::DateTime;
      Server.Type = TServerType::DateTime;
      Server.Scale = Fraction;
      break;
    case MYSQL_TYPE_NULL:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET: {
      Kind = TStoreKind::Bytes;
      // ENUM and SET values can arrive with a plain string type and only the flag set, so both are
      // looked at. They remain text even in the binary character set.
      const bool EnumOrSet = (F.flags & (ENUM_FLAG | SET_FLAG)) || F.type == MYSQL_TYPE_ENUM || F.type == MYSQL_TYPE_SET;
      Server.Type = Binary && !EnumOrSet ? TServerType::Binary : TServerType::Char;
      if (Binary && !EnumOrSet) {
        Type = F.type == MYSQL_TYPE_STRING ? ftBytes : ftVarBytes;
        Size = int(F.length);
      } else if (FUtf8Rows) {
        // Lengths come in bytes (4 per character); a character takes at most
        // two UTF-16 units, so the wide field holds half the byte length.
        Type = ftWideString;
        // A VARCHAR(50) in utf8mb4 reports 200 bytes and gets 100 units. The cap of 32767 keeps
        // the byte count, at most 65534, within the 16-bit length RowFieldData writes before the
        // text.
        Size = int(std::clamp<unsigned long>(F.length / 2, 1, 32767));
      } else {
        Type = ftString;
        Size = int(std::max<unsigned long>(1, F.length));
      }
      break;
    }
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      // As for VARCHAR: the text of a utf8mb4 connection is wide; a code-page memo would
      // turn every character cp1250 lacks into "?".
      Type = Binary ? ftBlob : FUtf8Rows ? ftWideMemo : ftMemo;
      Kind = TStoreKind::Bytes;
      Server.Type = Binary ? TServerType::Blob : TServerType::Text;
      break;
    case MYSQL_TYPE_GEOMETRY:
      Type = ftBlob;
      Kind = TStoreKind::Bytes;
      Server.Type = TServerType::Blob;
      break;
    default:
      Type = ftUnknown;
      Kind = TStoreKind::Bytes;
      break;
    }
    QString Name = FConnection ? FConnection->Decode(F.name, qsizetype(F.name_length)) : QString::fromUtf8(F.name);
    // A statement may repeat a column name; the definitions need unique ones.
    for (int N = 1; FieldDefs().IndexOf(Name) >= 0; ++N)
      Name = FConnection->Decode(F.name, qsizetype(F.name_length)) + QStringLiteral("_") + QString::number(N);
    TFieldDef *Def = FieldDefs().Add(Name, Type, Size, (F.flags & NOT_NULL_FLAG) && !(F.flags & AUTO_INCREMENT_FLAG));
    Def->SetPrecision(Precision);
    Def->SetRequired(false);
    TColumn Column{Kind, Type, Text(F.org_name, F.org_name_length), (F.flags & PRI_KEY_FLAG) != 0, Server};
    // A column with no table behind it, such as an expression, gets no origin and does not count
    // against the single table name.
    if (F.org_table_length > 0) {
      QString Table = Text(F.org_table, F.org_table_length);
      if (F.db_length > 0)
        Table = Text(F.db, F.db_length) + QLatin1Char('.') + Table;
      // FTableName survives only if all columns that have a table name the same one; a join of two
      // tables leaves it empty.
      if (FTableName.isEmpty() && OneTable)
        FTableName = Table;
      else if (FTableName != Table)
        OneTable = false;
    } else {
      Column.Origin.clear();
    }
    FColumns.push_back(std::move(Column));
  }
  if (!OneTable)
    FTableName.clear();
  // One null bit per column, rounded up to whole bytes. Ten columns need (10 + 7) / 8 = 2 null
  // bytes, and a row takes 2 + 80 = 82 bytes.
  FNullBytes = (FColumns.size() + 7) / 8;
  FRowSize = FNullBytes + 8 * FColumns.size();
}

// Converts one server row into the stored layout. Place copies a byte value somewhere lasting and
// returns the address of the copy, which goes into the slot; the copy starts with its length.
// FStore supplies Place for fully read rows and the ring for streamed ones. Throws when a value
// does not fit, leaving the row half filled.
template <class TPlace>
void TMySQLQuery::ParseRow(char **Values, const unsigned long *Lengths, uint8_t *Row, TPlace &&Place) {
  const size_t Cols = FColumns.size();
  // Only the null bits are cleared. The slot of a null column is left as it was, so readers must
  // test the bit first.
  memset(Row, 0, FNullBytes);
  uint8_t *Slots = Row + FNullBytes;
  for (size_t C = 0; C < Cols; ++C) {
    const char *V = Values[C];
    uint8_t *Slot = Slots + 8 * C;
    if (V && FColumns[C].Kind == TStoreKind::Bytes) {
      // A decimal of more digits than the field's 64 would read as 0: the
      // open fails instead (only a text that long can hold that many digits).
      if (TBcd Bcd; FColumns[C].Type == ftBCD && Lengths[C] > 64 && !TryStrToBcd(V, int(Lengths[C]), Bcd))
        Error(QString::fromLatin1(STooManyDigits).arg(FieldDefs()[int(C)]->Name(), QString::fromLatin1(V, qsizetype(Lengths[C]))));
      const uint8_t *At = Place(V, uint32_t(Lengths[C]));
      memcpy(Slot, &At, sizeof At);
      continue;
    }
    switch (V ? MySQLValues::ParseValue(FColumns[C].Kind, V, Lengths[C], Slot) : MySQLValues::TParseResult::Null) {
    case MySQLValues::TParseResult::Value: break;
    // A missing value and one that ParseValue reports as Null set the same bit. Column index 9
    // uses byte 1, mask 2.
    case MySQLValues::TParseResult::Null: Row[C >> 3] |= uint8_t(1u << (C & 7)); break;
    case MySQLValues::TParseResult::OutOfRange: {
      // A BIT value comes as raw bytes: it is named by its number.
      QString Value = QString::fromLatin1(V, qsizetype(Lengths[C]));
      if (FColumns[C].Kind == TStoreKind::Bits) {
        uint64_t X = 0;
        // The bytes are joined with the highest first, taking the last eight at most: 0x01 0x02
        // reads as 258.
        for (unsigned long I = Lengths[C] > 8 ? Lengths[C] - 8 : 0; I < Lengths[C]; ++I)
          X = (X << 8) | uint8_t(V[I]);
        Value = QString::number(X);
      }
      Error(QString::fromLatin1(SOutOfRange).arg(FieldDefs()[int(C)]->Name(), Value));
    }
    }
  }
}

// Reads the whole result into FStore. FRowCount grows only after a row was parsed, so it counts
// complete rows.
void TMySQLQuery::FetchAll(MYSQL_RES *Result) {
  while (MYSQL_ROW Row = FConnection->FetchRow(Result)) {
    ParseRow(Row, mysql_fetch_lengths(Result), FStore.AppendRow(),
             [this](const char *Data, uint32_t Length) { return FStore.AddBytes(Data, Length); });
    ++FRowCount;
  }
  MYSQL *H = FConnection->Handle();
  // A null row means either the end or a failure; only the error number tells them apart. Without
  // this test a broken read would look like a shorter result.
  if (mysql_errno(H))
    FConnection->RaiseLastError();
}

// Reads the next streamed row into the ring and returns false at the end, where the stream is
// released so that the connection can run other statements. Rows alternate between the two slots
// by the lowest bit of their number, so row 2 replaces row 0 while row 1 stays readable.
bool TMySQLQuery::FetchNext() {
  if (FStreamGivenUp)
    Error(QString::fromLatin1(SRowsGivenUp));
  if (!FStream)
    return false;
  try {
    MYSQL_ROW Values = FConnection->FetchRow(FStream);
    if (!Values) {
      if (mysql_errno(FConnection->Handle()))
        FConnection->RaiseLastError();
      ReleaseStream();
      return false;
    }
    const unsigned long *Lengths = mysql_fetch_lengths(FStream);
    TStreamRow &S = FRing[FFetched & 1];
    // The row's values are copied, so the row outlives the next fetch.
    size_t Need = 0;
    for (size_t C = 0; C < FColumns.size(); ++C)
      if (Values[C] && FColumns[C].Kind == TStoreKind::Bytes)
        Need += (size_t(Lengths[C]) + 4 + 3) & ~size_t(3);
    if (Need > S.Capacity) {
      // At least doubling the buffer keeps rows of slowly growing size from allocating each time.
      S.Capacity = std::max(Need, 2 * S.Capacity);
      S.Bytes.reset(new uint8_t[S.Capacity]);
    }
    size_t Used = 0;
    // The slot belongs to no row while it is being filled. If ParseRow throws, RowData will not
    // hand out the mixture of old and new values.
    S.Serial = -1;
    ParseRow(Values, Lengths, S.Row.data(), [&S, &Used](const char *Data, uint32_t Length) {
      uint8_t *At = S.Bytes.get() + Used;
      memcpy(At, &Length, 4);
      memcpy(At + 4, Data, Length);
      Used += (size_t(Length) + 4 + 3) & ~size_t(3);
      return static_cast<const uint8_t *>(At);
    });
    S.Serial = FFetched++;
    return true;
  } catch (...) {
    // The rest of the rows is lost with the error; a lost connection closes
    // itself and its queries (this one too).
    ReleaseStream();
    FConnection->DropIfLost();
    throw;
  }
}

// Tells whether the remaining rows may bypass the normal cursor. That needs a forward-only set in
// browse state with nothing that would notice the skipped moves: no data source, deciding filter,
// scroll or calculation handler, and no field other than a data field.
bool TMySQLQuery::CanReadRestAndClose() const {
  if (!Active() || !ForwardOnly() || State() != dsBrowse || HasDataSources() || FilterDecides())
    return false;
  if (BeforeScroll || AfterScroll || OnCalcFields)
    return false;
  for (int I = 0; I < FieldCount(); ++I)
    if (Fields()[I]->FieldKind() != fkData)
      return false;
  return true;
}

// Hands Take the current row and then the rest straight from the ring, without moving the cursor,
// and closes the data set in every case. Take has to finish with a row before it returns, since
// the slots are reused and then freed. CanReadRestAndClose states when this is allowed.
void TMySQLQuery::ReadRestAndClose(const std::function<void(const uint8_t *Row)> &Take) {
  try {
    if (!IsEmpty() && !Eof()) {
      Take(BufferRowData(ActiveBuffer()));
      while (FetchNext())
        Take(RowData(FFetched - 1));
    }
  } catch (...) {
    // The cursor's record is no longer in the ring: nothing may read it.
    Close();
    throw;
  }
  Close();
}

// Frees the unbuffered result, which makes the client library read off the unfetched rows, and
// then any further results. Until both are done the session accepts no new statement. Calling it
// again is harmless because FStream is null by then.
void TMySQLQuery::ReleaseStream() {
  if (!FStream)
    return;
  mysql_free_result(FStream);
  FStream = nullptr;
  DrainResults();
}

// For a stored result this is a plain bounds test. When streaming, a row already fetched must
// still be in the ring: after rows 0 to 2, rows 1 and 2 are found and row 0 raises the error. A
// position not yet fetched reads one more row.
bool TMySQLQuery::HasRow(int64_t Position) {
  if (!ForwardOnly())
    return Position < FRowCount;
  if (Position < FFetched) {
    if (FRing[Position & 1].Serial == Position)
      return true;
    Error(QString::fromLatin1(DBText::NotBidirectional));
  }
  return FetchNext();
}

// Returns null for a row that does not exist or has left the ring. The test for Row >= 0 matters
// when streaming too: an empty slot has Serial -1 and would otherwise match row -1.
const uint8_t *TMySQLQuery::RowData(int64_t Row) const {
  if (!ForwardOnly())
    return Row >= 0 && Row < FRowCount ? FStore.Row(Row) : nullptr;
  const TStreamRow &S = FRing[Row & 1];
  return Row >= 0 && S.Serial == Row ? S.Row.data() : nullptr;
}

// A record buffer holds just the address of the row, not its data. It is therefore valid only
// while FStore or the ring keeps that row.
void TMySQLQuery::FillRecord(int64_t Position, TRecordBuffer Buffer) {
  const uint8_t *Row = RowData(Position);
  memcpy(Buffer, &Row, sizeof Row);
}

// A row's id is its position, so the search is only a check that the row is still held.
int64_t TMySQLQuery::FindRow(int64_t Id, int64_t Hint) const {
  (void)Hint;
  return RowData(Id) ? Id : -1;
}

// Reads and drops the results that follow the first, as a CALL produces them; left unread, they
// would block the next statement. A part without rows has no result to free. It works on the
// current session and does nothing once that is disconnected.
void TMySQLQuery::DrainResults() {
  if (!FConnection->Connected())
    return;
  MYSQL *H = FConnection->Handle();
  while (mysql_next_result(H) == 0)
    if (MYSQL_RES *R = mysql_store_result(H))
      mysql_free_result(R);
}

// Runs the statement and sets up the rows, the definitions and the bound fields in that order. A
// failure before the cursor counts as open frees the result here; a later one is undone by
// InternalClose.
void TMySQLQuery::InternalOpen() {
  if (!FConnection)
    Error(QString::fromLatin1(SNoConnection));
  // Connected first: the parameters are escaped by the live session.
  FConnection->OpenForRead();
  const QByteArray Statement = StatementText();
  FConnection->RealQuery(Statement);
  MYSQL *H = FConnection->Handle();
  // Kept with the rows, because DefineFields and the later decoding must agree on the encoding.
  FUtf8Rows = FConnection->FUtf8;
  MYSQL_RES *Result = mysql_use_result(H);
  // No result has two causes: with a field count above 0 fetching it failed, with 0 the statement
  // returns no rows by nature.
  if (!Result) {
    try {
      if (mysql_field_count(H) != 0)
        FConnection->RaiseLastError();
    } catch (...) {
      FConnection->DropIfLost();
      throw;
    }
    DrainResults();
    Error(QString::fromLatin1(SNoRows));
  }
  FRowCount = 0;
  FFetched = 0;
  FStreamGivenUp = false;
  try {
    DefineFields(mysql_fetch_fields(Result), mysql_num_fields(Result));
    if (ForwardOnly()) {
      for (TStreamRow &S : FRing) {
        S.Serial = -1;
        S.Row.assign(FRowSize, 0);
      }
      FStream = Result;
      // FStream now owns the result; clearing the local pointer keeps the code below from freeing
      // it and draining the connection under the stream.
      Result = nullptr;
    } else {
      FStore.Reset(FRowSize);
      FetchAll(Result);
    }
  } catch (...) {
    // The result has to be freed before the drain, as the session cannot move to the next result
    // while this one is unread.
    if (Result)
      mysql_free_result(Result);
    DrainResults();
    FConnection->DropIfLost();
    FStore.Clear();
    FRowCount = 0;
    throw;
  }
  if (Result) {
    mysql_free_result(Result);
    // Further results of a procedure call are read and dropped.
    DrainResults();
    FConnection->DropIfLost();
  }
  FieldDefs().SetUpdated(true);
  FCursorOpen = true;
  try {
    if (DefaultFields())
      CreateFields();
    BindFields(true);
    for (int I = 0; I < FieldCount(); ++I) {
      TField *F = Fields()[I];
      // FieldNo counts from 1 and FColumns from 0; a field without a column is skipped. Primary
      // key columns are marked so that updates can find their row by them.
      if (F->FieldNo() >= 1 && size_t(F->FieldNo()) <= FColumns.size() && FColumns[size_t(F->FieldNo() - 1)].Key)
        F->SetProviderFlags(F->ProviderFlags() | pfInKey);
    }
  } catch (...) {
    InternalClose();
    throw;
  }
  // The cursor starts before the first row.
  SetCurrent(-1);
}

// Describes the columns without opening. With an open cursor it returns at once, because replacing
// FColumns would break the reading of the rows held. The parameters must be bound here too, since
// StatementText writes their values into the text.
void TMySQLQuery::InternalInitFieldDefs() {
  if (FCursorOpen)
    return;
  if (!FConnection)
    Error(QString::fromLatin1(SNoConnection));
  FConnection->OpenForRead();
  const QByteArray Statement = StatementText();
  MYSQL *H = FConnection->Handle();
  FUtf8Rows = FConnection->FUtf8;
  FConnection->CheckPacketSize(Statement);
  // Preparing the statement describes its columns without running it.
  MYSQL_STMT *Stmt = mysql_stmt_init(H);
  if (!Stmt)
    FConnection->RaiseLastError();
  if (mysql_stmt_prepare(Stmt, Statement.constData(), (unsigned long)Statement.size()) != 0) {
    // The code and the message are copied out before the statement handle that owns them is
    // closed.
    const int Code = int(mysql_stmt_errno(Stmt));
    const QByteArray Text = mysql_stmt_error(Stmt);
    mysql_stmt_close(Stmt);
    try {
      FConnection->RaiseError(Code, Text.constData());
    } catch (...) {
      FConnection->DropIfLost();
      throw;
    }
  }
  MYSQL_RES *Meta = mysql_stmt_result_metadata(Stmt);
  if (Meta) {
    DefineFields(mysql_fetch_fields(Meta), mysql_num_fields(Meta));
    mysql_free_result(Meta);
  } else {
    // A statement that returns no columns, such as an UPDATE, has no metadata and ends with empty
    // definitions.
    FieldDefs().Clear();
  }
  mysql_stmt_close(Stmt);
}

// Fields are unbound before the rows they read go away. The stream is released while the
// connection is still known, then both kinds of row storage and the counters are reset, so a later
// open starts from nothing. It also cleans up after a half-finished InternalOpen.
void TMySQLQuery::InternalClose() {
  BindFields(false);
  if (DefaultFields())
    DestroyFields();
  if (FStream && FConnection)
    ReleaseStream();
  FStream = nullptr;
  FStreamGivenUp = false;
  for (TStreamRow &S : FRing)
    S = TStreamRow();
  FFetched = 0;
  FStore.Clear();
  FRowCount = 0;
  SetCurrent(-1);
  FCursorOpen = false;
}

// ---------------------------------------------------------------------------
// Field data

bool TMySQLQuery::GetFieldData(const TField *Field, void *Buffer) const {
  const uint8_t *Buf = StateBuffer();
  if (!Buf)
    return false;
  // Calculated values live in the record buffer itself, after the row address; the other values
  // are read through that address.
  if (Field->IsCalcArea())
    return GetCalcFieldData(Buf + RecordDataSize(), Field, Buffer);
  return RowFieldData(BufferRowData(Buf), Field, Buffer);
}

// Copies one value from a stored row to Buffer in the form the field type expects. Returns false
// for a null, a missing row or a field without a column. A null Buffer only asks whether there is
// a value. The stored kind picks the decoding, the field's type the width written.
bool TMySQLQuery::RowFieldData(const uint8_t *P, const TField *Field, void *Buffer) const {
  const int C = Field->FieldNo() - 1;
  if (C < 0 || C >= int(FColumns.size()))
    return false;
  if (!P || (P[C >> 3] & (1u << (C & 7))))
    return false;
  if (!Buffer)
    return true;
  const uint8_t *Slot = P + FNullBytes + 8 * size_t(C);
  switch (FColumns[size_t(C)].Kind) {
  case TStoreKind::Int:
  case TStoreKind::UInt:
  case TStoreKind::Bits: {
    int64_t X;
    memcpy(&X, Slot, 8);
    switch (Field->DataType()) {
    case ftSmallint:
    case ftBoolean: {
      const int16_t V = int16_t(X);
      memcpy(Buffer, &V, 2);
      break;
    }
    case ftWord: {
      const uint16_t V = uint16_t(X);
      memcpy(Buffer, &V, 2);
      break;
    }
    case ftInteger:
    case ftAutoInc: {
      const int32_t V = int32_t(X);
      memcpy(Buffer, &V, 4);
      break;
    }
    default:
      memcpy(Buffer, &X, 8);
      break;
    }
    break;
  }
  case TStoreKind::Double:
  case TStoreKind::DateTime:
  case TStoreKind::Time:
    memcpy(Buffer, Slot, 8);
    break;
  case TStoreKind::Date: {
    int64_t X;
    memcpy(&X, Slot, 8);
    // The day number is stored in 8 bytes like other integers, but a date field takes 4.
    const int32_t V = int32_t(X);
    memcpy(Buffer, &V, 4);
    break;
  }
  case TStoreKind::Bytes: {
    const uint8_t *At;
    memcpy(&At, Slot, sizeof At);
    const uint32_t N = TRowStore::BytesLength(At);
    const char *Data = TRowStore::BytesData(At);
    auto *Out = static_cast<char *>(Buffer);
    switch (Field->DataType()) {
    case ftString:
    case ftFixedChar:
      if (N > size_t(Field->Size()))
        LongerThanField(Field, N, "bytes");
      AnsiFieldText::Write(Out, Field->Size(), Data, N);
      break;
    case ftWideString: {
      const size_t K = MySQLValues::Utf8ToUtf16(Data, N, Out + 2, size_t(Field->Size()));
      // A UTF-8 byte gives at most one UTF-16 unit: only a longer text can be cut.
      if (N > K) {
        std::vector<char16_t> Whole(N);
        if (const size_t All = MySQLValues::Utf8ToUtf16(Data, N, Whole.data(), N); All > K)
          LongerThanField(Field, All, "UTF-16 units");
      }
      // The wide text is preceded by its length in bytes, not in units.
      const uint16_t Bytes = uint16_t(2 * K);
      memcpy(Out, &Bytes, 2);
      break;
    }
    case ftBytes:
    case ftVarBytes: {
      const size_t Size = size_t(Field->Size());
      if (N > Size || N > UINT16_MAX)
        LongerThanField(Field, N, "bytes");
      // A fixed-length field is filled up with zeros: 2 bytes in a field of 4 get two zero bytes.
      // A variable one gets a 16-bit length in front instead, which is why longer values were
      // refused above.
      if (Field->DataType() == ftBytes) {
        memcpy(Out, Data, N);
        memset(Out + N, 0, Size - N);
      } else {
        const uint16_t K = uint16_t(N);
        memcpy(Out, &K, 2);
        memcpy(Out + 2, Data, K);
      }
      break;
    }
    case ftBCD: {
      TBcd V;
      if (!TryStrToBcd(Data, int(N), V))
        V = TBcd();
      memcpy(Out, &V, sizeof V);
      break;
    }
    default:
      break;
    }
    break;
  }
  }
  return true;
}

// Returns a copy of a byte or text value at any length. Value is emptied first, so a null, a
// missing row and a column not stored as bytes all give false with empty bytes.
bool TMySQLQuery::GetBlobData(const TField *Field, QByteArray &Value) const {
  Value.clear();
  const uint8_t *Buf = StateBuffer();
  const int C = Field->FieldNo() - 1;
  if (!Buf || C < 0 || C >= int(FColumns.size()) || FColumns[size_t(C)].Kind != TStoreKind::Bytes)
    return false;
  const uint8_t *P = BufferRowData(Buf);
  if (!P || (P[C >> 3] & (1u << (C & 7))))
    return false;
  const uint8_t *At;
  memcpy(&At, P + FNullBytes + 8 * size_t(C), sizeof At);
  Value = QByteArray(TRowStore::BytesData(At), qsizetype(TRowStore::BytesLength(At)));
  // A wide memo's bytes are UTF-16 in every data set.
  if (Field->DataType() == ftWideMemo)
    Value = TWideMemoField::ToUtf16Bytes(MemoText(Field, Value));
  return true;
}

// Decodes by the encoding the rows were read in, not by the connection's present setting.
QString TMySQLQuery::MemoText(const TField *Field, const QByteArray &Bytes) const {
  (void)Field;
  return FUtf8Rows ? QString::fromUtf8(Bytes) : AnsiToWide(Bytes);
}

void TMySQLQuery::SetFieldData(TField *Field, const void *Buffer) {
  // Only calculated fields take values: the rows themselves are read-only.
  if (Field->IsCalcArea() && (State() == dsCalcFields || State() == dsInternalCalc)) {
    SetCalcFieldData(CalcBuffer() + RecordDataSize(), Field, Buffer);
    return;
  }
  // Both ways end in an error; the state only decides whether it says that the set is not being
  // edited or that it is read-only.
  if (State() != dsEdit && State() != dsInsert && State() != dsSetKey)
    Error(QString::fromLatin1(DBText::NotEditing));
  Error(QString::fromLatin1(DBText::DataSetReadOnly));
}

// Describes where a field's value lies in the row, so that it can be read without GetFieldData.
// The offsets must match what ParseRow writes. With ten columns, column index 9 has null byte 1,
// mask 2 and offset 2 + 72 = 74. Calculated fields and those without a column use the inherited
// access.
TFieldAccess TMySQLQuery::FieldAccess(const TField *Field) const {
  const int C = Field->FieldNo() - 1;
  if (Field->IsCalcArea() || C < 0 || C >= int(FColumns.size()))
    return TRowArrayDataSet::FieldAccess(Field);
  TFieldAccess A;
  A.Form = TFieldAccess::RowSlot;
  A.NullByte = C >> 3;
  A.NullMask = uint8_t(1u << (C & 7));
  A.Offset = int32_t(FNullBytes + 8 * size_t(C));
  switch (FColumns[size_t(C)].Kind) {
  case TStoreKind::Int:
  case TStoreKind::UInt:
  case TStoreKind::Bits: A.Slot = TFieldAccess::SlotInt64; break;
  case TStoreKind::Double: A.Slot = TFieldAccess::SlotDouble; break;
  case TStoreKind::Date: A.Slot = TFieldAccess::SlotDays; break;
  case TStoreKind::Time: A.Slot = TFieldAccess::SlotMs; break;
  case TStoreKind::DateTime: A.Slot = TFieldAccess::SlotDateTime; break;
  case TStoreKind::Bytes:
    switch (Field->DataType()) {
    case ftString:
    // Code-page fields over UTF-8 rows still hold UTF-8 bytes, so the slot form follows the rows
    // rather than the field type.
    case ftFixedChar: A.Slot = FUtf8Rows ? TFieldAccess::SlotUtf8 : TFieldAccess::SlotAnsi; break;
    case ftWideString: A.Slot = TFieldAccess::SlotUtf8; break;
    case ftBCD: A.Slot = TFieldAccess::SlotDecimal; break;
    case ftBytes:
    case ftVarBytes: A.Slot = TFieldAccess::SlotBinary; break;
    // Blobs, memos and other types stored as bytes have no direct slot form here and go the
    // inherited way.
    default: return TRowArrayDataSet::FieldAccess(Field);
    }
    break;
  }
  return A;
}
