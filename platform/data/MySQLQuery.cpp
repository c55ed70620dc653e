#include "platform/data/MySQL.h"

#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FloatText.h"

#include <mysql.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char *const SNoConnection = "No connection assigned";
const char *const SNoRows = "The statement returned no rows";
const char *const SNoParamValue = "No value for parameter '%1'";

constexpr int BufferTail = 1; // the bookmark flag after the row and the calculated fields

const char *const SNotFinite = "Parameter '%1': %2 cannot be written as an SQL number";
const char *const SOutOfRange = "Field '%1': the value %2 is beyond the range of a 64-bit integer";

} // namespace

TMySQLQuery::TMySQLQuery(TComponent *AOwner) : TDataSet(AOwner) {}

TMySQLQuery::~TMySQLQuery() {
  CloseOnDestroy();
  SetConnection(nullptr);
}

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

void TMySQLQuery::Notification(TComponent *AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FConnection)
    SetConnection(nullptr);
}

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
  FieldDefs().SetUpdated(false);
}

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
    if (Place.Name.isEmpty()) {
      Out += ':';
      continue;
    }
    const TParam *P = FParams.ParamByName(Place.Name);
    if (!P->Bound())
      Error(QString::fromLatin1(SNoParamValue).arg(P->Name()));
    const Variant &V = P->Value();
    if (P->IsNull()) {
      Out += "NULL";
      continue;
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
      Out += QByteArray::number(V.AsDouble(), 'g', 17);
      break;
    case varDate: {
      const TDateTime D = V.AsDateTime();
      if (!std::isfinite(D))
        Error(QString::fromLatin1(SNotFinite).arg(P->Name(), FloatToStr(D)));
      const char *Pattern = P->DataType() == ftDate   ? "yyyy-mm-dd"
                            : P->DataType() == ftTime ? "hh:nn:ss.zzz"
                                                      : "yyyy-mm-dd hh:nn:ss.zzz";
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
  Out += FConnection->Encode(FSQL.mid(Pos));
  return Out;
}

int64_t TMySQLQuery::ExecSQL() {
  if (!FConnection)
    Error(QString::fromLatin1(SNoConnection));
  // Connected first: the parameters are escaped by the live session.
  FConnection->Open();
  const QByteArray Statement = StatementText();
  FRowsAffected = FConnection->ExecStatement(Statement);
  return FRowsAffected;
}

// ---------------------------------------------------------------------------
// Opening: field definitions and the row store

void TMySQLQuery::DefineFields(const MYSQL_FIELD *Fields, unsigned Count) {
  FieldDefs().Clear();
  FColumns.clear();
  for (unsigned I = 0; I < Count; ++I) {
    const MYSQL_FIELD &F = Fields[I];
    const bool Unsigned = F.flags & UNSIGNED_FLAG;
    const bool Binary = F.charsetnr == 63;
    TFieldType Type = ftUnknown;
    TStoreKind Kind = TStoreKind::Int;
    int Size = 0, Precision = 0;
    switch (F.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_YEAR:
      Type = ftSmallint;
      break;
    case MYSQL_TYPE_SHORT:
      Type = Unsigned ? ftInteger : ftSmallint;
      break;
    case MYSQL_TYPE_INT24:
      Type = ftInteger;
      break;
    case MYSQL_TYPE_LONG:
      Type = Unsigned ? ftLargeint : ftInteger;
      break;
    case MYSQL_TYPE_LONGLONG:
      Type = ftLargeint;
      Kind = Unsigned ? TStoreKind::UInt : TStoreKind::Int;
      break;
    case MYSQL_TYPE_BIT:
      Type = ftLargeint;
      Kind = TStoreKind::Bits;
      break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      Type = ftFloat;
      Kind = TStoreKind::Double;
      break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      Type = ftBCD;
      Kind = TStoreKind::Bytes;
      Size = int(F.decimals);
      Precision = int(F.length) - (F.decimals > 0 ? 1 : 0) - (Unsigned ? 0 : 1);
      break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      Type = ftDate;
      Kind = TStoreKind::Date;
      break;
    case MYSQL_TYPE_TIME:
      Type = ftTime;
      Kind = TStoreKind::Time;
      break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      Type = ftDateTime;
      Kind = TStoreKind::DateTime;
      break;
    case MYSQL_TYPE_NULL:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET: {
      Kind = TStoreKind::Bytes;
      const bool EnumOrSet = (F.flags & (ENUM_FLAG | SET_FLAG)) || F.type == MYSQL_TYPE_ENUM || F.type == MYSQL_TYPE_SET;
      if (Binary && !EnumOrSet) {
        Type = F.type == MYSQL_TYPE_STRING ? ftBytes : ftVarBytes;
        Size = int(F.length);
      } else if (FUtf8Rows) {
        // Lengths come in bytes (4 per character); a character takes at most
        // two UTF-16 units, so the wide field holds half the byte length.
        Type = ftWideString;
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
      Type = Binary ? ftBlob : ftMemo;
      Kind = TStoreKind::Bytes;
      break;
    case MYSQL_TYPE_GEOMETRY:
      Type = ftBlob;
      Kind = TStoreKind::Bytes;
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
    FColumns.push_back({Kind, Type});
  }
  FNullBytes = (FColumns.size() + 7) / 8;
  FRowSize = FNullBytes + 8 * FColumns.size();
}

void TMySQLQuery::FetchAll(MYSQL_RES *Result) {
  const size_t Cols = FColumns.size();
  while (MYSQL_ROW Row = mysql_fetch_row(Result)) {
    const unsigned long *Len = mysql_fetch_lengths(Result);
    uint8_t *P = FStore.AppendRow();
    memset(P, 0, FNullBytes);
    uint8_t *Slots = P + FNullBytes;
    for (size_t C = 0; C < Cols; ++C) {
      const char *V = Row[C];
      uint8_t *Slot = Slots + 8 * C;
      if (V && FColumns[C].Kind == TStoreKind::Bytes) {
        const uint8_t *At = FStore.AddBytes(V, uint32_t(Len[C]));
        memcpy(Slot, &At, sizeof At);
        continue;
      }
      switch (V ? MySQLValues::ParseValue(FColumns[C].Kind, V, Len[C], Slot) : MySQLValues::TParseResult::Null) {
      case MySQLValues::TParseResult::Value: break;
      case MySQLValues::TParseResult::Null: P[C >> 3] |= uint8_t(1u << (C & 7)); break;
      case MySQLValues::TParseResult::OutOfRange:
        Error(QString::fromLatin1(SOutOfRange).arg(FieldDefs()[int(C)]->Name(), QString::fromLatin1(V, qsizetype(Len[C]))));
      }
    }
    ++FRowCount;
  }
  MYSQL *H = FConnection->Handle();
  if (mysql_errno(H))
    FConnection->RaiseLastError();
}

void TMySQLQuery::DrainResults() {
  if (!FConnection->Connected())
    return;
  MYSQL *H = FConnection->Handle();
  while (mysql_next_result(H) == 0)
    if (MYSQL_RES *R = mysql_store_result(H))
      mysql_free_result(R);
}

void TMySQLQuery::InternalOpen() {
  if (!FConnection)
    Error(QString::fromLatin1(SNoConnection));
  // Connected first: the parameters are escaped by the live session.
  FConnection->Open();
  const QByteArray Statement = StatementText();
  FConnection->RealQuery(Statement);
  MYSQL *H = FConnection->Handle();
  FUtf8Rows = FConnection->FUtf8;
  MYSQL_RES *Result = mysql_use_result(H);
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
  try {
    DefineFields(mysql_fetch_fields(Result), mysql_num_fields(Result));
    FStore.Reset(FRowSize);
    FetchAll(Result);
  } catch (...) {
    mysql_free_result(Result);
    DrainResults();
    FConnection->DropIfLost();
    FStore.Clear();
    FRowCount = 0;
    throw;
  }
  mysql_free_result(Result);
  // Further results of a procedure call are read and dropped.
  DrainResults();
  FConnection->DropIfLost();
  FieldDefs().SetUpdated(true);
  FCursorOpen = true;
  try {
    if (DefaultFields())
      CreateFields();
    BindFields(true);
  } catch (...) {
    InternalClose();
    throw;
  }
  FCurrent = -1;
}

void TMySQLQuery::InternalInitFieldDefs() {
  if (FCursorOpen)
    return;
  if (!FConnection)
    Error(QString::fromLatin1(SNoConnection));
  FConnection->Open();
  const QByteArray Statement = StatementText();
  MYSQL *H = FConnection->Handle();
  FUtf8Rows = FConnection->FUtf8;
  // Preparing the statement describes its columns without running it.
  MYSQL_STMT *Stmt = mysql_stmt_init(H);
  if (!Stmt)
    FConnection->RaiseLastError();
  if (mysql_stmt_prepare(Stmt, Statement.constData(), (unsigned long)Statement.size()) != 0) {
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
    FieldDefs().Clear();
  }
  mysql_stmt_close(Stmt);
}

void TMySQLQuery::InternalClose() {
  BindFields(false);
  if (DefaultFields())
    DestroyFields();
  FStore.Clear();
  FRowCount = 0;
  FCurrent = -1;
  FCursorOpen = false;
}

// ---------------------------------------------------------------------------
// Record buffers and the cursor

TRecordBuffer TMySQLQuery::AllocRecordBuffer() { return new uint8_t[size_t(8 + CalcFieldsSize() + BufferTail)](); }

void TMySQLQuery::FreeRecordBuffer(TRecordBuffer &Buffer) {
  delete[] Buffer;
  Buffer = nullptr;
}

void TMySQLQuery::InternalInitRecord(TRecordBuffer Buffer) {
  memset(Buffer, 0, size_t(8 + CalcFieldsSize() + BufferTail));
  const int64_t None = -1;
  memcpy(Buffer, &None, 8);
}

void TMySQLQuery::ClearCalcFields(TRecordBuffer Buffer) { memset(Buffer + 8, 0, size_t(CalcFieldsSize())); }

int64_t TMySQLQuery::BufferRow(const uint8_t *Buffer) const {
  int64_t Row;
  memcpy(&Row, Buffer, 8);
  return Row;
}

void TMySQLQuery::GetBookmarkData(TRecordBuffer Buffer, TBookmark &Bookmark) const {
  Bookmark = QByteArray(reinterpret_cast<const char *>(Buffer), 8);
}

void TMySQLQuery::SetBookmarkData(TRecordBuffer Buffer, const TBookmark &Bookmark) {
  int64_t Row = -1;
  if (Bookmark.size() == 8)
    memcpy(&Row, Bookmark.constData(), 8);
  memcpy(Buffer, &Row, 8);
}

TBookmarkFlag TMySQLQuery::GetBookmarkFlag(TRecordBuffer Buffer) const {
  return TBookmarkFlag(Buffer[8 + CalcFieldsSize()]);
}

void TMySQLQuery::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
  Buffer[8 + CalcFieldsSize()] = uint8_t(Value);
}

bool TMySQLQuery::IsAccepted(int64_t Row) {
  if (!Filtered() || !OnFilterRecord() || Row < 0 || Row >= FRowCount)
    return true;
  memcpy(TempBuffer(), &Row, 8);
  const TDataSetState Old = SetTempState(dsFilter);
  bool Accept = true;
  try {
    OnFilterRecord()(this, Accept);
  } catch (...) {
    InternalHandleException();
  }
  RestoreState(Old);
  return Accept;
}

TGetResult TMySQLQuery::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  TGetResult Result = grOK;
  switch (GetMode) {
  case gmCurrent:
    if (FCurrent < 0 || FCurrent >= FRowCount || !IsAccepted(FCurrent))
      Result = grError;
    break;
  case gmNext:
    for (int64_t P = FCurrent + 1;; ++P) {
      if (P >= FRowCount) {
        FCurrent = FRowCount;
        Result = grEOF;
        break;
      }
      if (IsAccepted(P)) {
        FCurrent = P;
        break;
      }
    }
    break;
  case gmPrior:
    for (int64_t P = std::min(FCurrent, FRowCount) - 1;; --P) {
      if (P < 0) {
        FCurrent = -1;
        Result = grBOF;
        break;
      }
      if (IsAccepted(P)) {
        FCurrent = P;
        break;
      }
    }
    break;
  }
  if (Result == grError && DoCheck)
    Error(QString::fromLatin1(DBText::RecordNotFound));
  if (Result != grOK)
    return Result;
  memcpy(Buffer, &FCurrent, 8);
  Buffer[8 + CalcFieldsSize()] = bfCurrent;
  GetCalcFields(Buffer);
  return grOK;
}

void TMySQLQuery::InternalSetToRecord(TRecordBuffer Buffer) {
  const int64_t Row = BufferRow(Buffer);
  if (Row >= 0 && Row < FRowCount)
    FCurrent = Row;
}

void TMySQLQuery::InternalGotoBookmark(const TBookmark &Bookmark) {
  int64_t Row = -1;
  if (Bookmark.size() == 8)
    memcpy(&Row, Bookmark.constData(), 8);
  if (Row >= 0 && Row < FRowCount && IsAccepted(Row))
    FCurrent = Row;
}

bool TMySQLQuery::BookmarkValid(const TBookmark &Value) const {
  if (!FCursorOpen || Value.size() != 8)
    return false;
  int64_t Row;
  memcpy(&Row, Value.constData(), 8);
  return Row >= 0 && Row < FRowCount;
}

int TMySQLQuery::CompareBookmarks(const TBookmark &A, const TBookmark &B) const {
  const bool HasA = A.size() == 8, HasB = B.size() == 8;
  if (!HasA || !HasB)
    return HasA == HasB ? 0 : (HasA ? 1 : -1);
  int64_t RA, RB;
  memcpy(&RA, A.constData(), 8);
  memcpy(&RB, B.constData(), 8);
  return RA < RB ? -1 : (RA > RB ? 1 : 0);
}

int TMySQLQuery::RecNo() const {
  if (!FCursorOpen)
    return -1;
  const_cast<TMySQLQuery *>(this)->UpdateCursorPos();
  if (FRowCount == 0)
    return 0;
  return int(std::clamp<int64_t>(FCurrent, 0, FRowCount - 1) + 1);
}

void TMySQLQuery::SetRecNo(int Value) {
  CheckBrowseMode();
  if (Value < 1 || Value > FRowCount)
    return;
  DoBeforeScroll();
  FCurrent = Value - 1;
  Resync(TResyncMode());
  DoAfterScroll();
}



// ---------------------------------------------------------------------------
// Field data

bool TMySQLQuery::GetFieldData(const TField *Field, void *Buffer) const {
  const uint8_t *Buf = StateBuffer();
  if (!Buf)
    return false;
  if (Field->IsCalcArea())
    return GetCalcFieldData(Buf + 8, Field, Buffer);
  const int C = Field->FieldNo() - 1;
  if (C < 0 || C >= int(FColumns.size()))
    return false;
  const int64_t Row = BufferRow(Buf);
  if (Row < 0 || Row >= FRowCount)
    return false;
  const uint8_t *P = RowData(Row);
  if (P[C >> 3] & (1u << (C & 7)))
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
    case ftFixedChar: {
      const size_t K = std::min<size_t>(N, size_t(Field->Size()));
      memcpy(Out, Data, K);
      Out[K] = 0;
      break;
    }
    case ftWideString: {
      char16_t *Units = reinterpret_cast<char16_t *>(Out + 2);
      const size_t K = MySQLValues::Utf8ToUtf16(Data, N, Units, size_t(Field->Size()));
      const uint16_t Bytes = uint16_t(2 * K);
      memcpy(Out, &Bytes, 2);
      break;
    }
    case ftBytes: {
      const size_t K = std::min<size_t>(N, size_t(Field->Size()));
      memcpy(Out, Data, K);
      memset(Out + K, 0, size_t(Field->Size()) - K);
      break;
    }
    case ftVarBytes: {
      const uint16_t K = uint16_t(std::min<size_t>(N, size_t(Field->Size())));
      memcpy(Out, &K, 2);
      memcpy(Out + 2, Data, K);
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

bool TMySQLQuery::GetBlobData(const TField *Field, QByteArray &Value) const {
  Value.clear();
  const uint8_t *Buf = StateBuffer();
  const int C = Field->FieldNo() - 1;
  if (!Buf || C < 0 || C >= int(FColumns.size()) || FColumns[size_t(C)].Kind != TStoreKind::Bytes)
    return false;
  const int64_t Row = BufferRow(Buf);
  if (Row < 0 || Row >= FRowCount)
    return false;
  const uint8_t *P = RowData(Row);
  if (P[C >> 3] & (1u << (C & 7)))
    return false;
  const uint8_t *At;
  memcpy(&At, P + FNullBytes + 8 * size_t(C), sizeof At);
  Value = QByteArray(TRowStore::BytesData(At), qsizetype(TRowStore::BytesLength(At)));
  return true;
}

QString TMySQLQuery::MemoText(const TField *Field, const QByteArray &Bytes) const {
  (void)Field;
  return FUtf8Rows ? QString::fromUtf8(Bytes) : AnsiToWide(Bytes);
}

void TMySQLQuery::SetFieldData(TField *Field, const void *Buffer) {
  // Only calculated fields take values: the rows themselves are read-only.
  if (Field->IsCalcArea() && (State() == dsCalcFields || State() == dsInternalCalc)) {
    SetCalcFieldData(CalcBuffer() + 8, Field, Buffer);
    return;
  }
  if (State() != dsEdit && State() != dsInsert && State() != dsSetKey)
    Error(QString::fromLatin1(DBText::NotEditing));
  Error(QString::fromLatin1(DBText::DataSetReadOnly));
}
