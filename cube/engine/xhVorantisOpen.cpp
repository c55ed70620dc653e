// Opening a cube: the fact-table pass. The readers of the dimension kinds are
// in files of their own (xhFact*.cpp), the lookup tables in xhLookupTables.cpp.

#include "cube/engine/xhCubeBuilder_p.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace CubeBuild {

int32_t KeyInt32(const TFieldReader &Key, const QString &Dimension) {
  int32_t V;
  if (Key.ExactInt32(V))
    return V;
  TField *F = Key.Field();
  if (Key.IsTemporal())
    RaiseCubeError(CubeTexts::xhecKeyNotNumber,
                   {Dimension, F->FieldName(), QString::fromLatin1(FieldTypeName(F->DataType())), F->AsWideString()});
  RaiseCubeError(CubeTexts::xhecKeyNotInteger, {Dimension, F->FieldName(), F->AsWideString()});
}

QStringList FieldsRead(const TDimension &D) {
  return D.Composite ? ListItems(D.ComposedFields) : QStringList{D.BaseFieldName};
}

QStringList ListItems(const QString &List) {
  QStringList Result;
  int Index = 1;
  while (Index <= List.size()) {
    QString Item;
    NextListItem(List, Index, Item);
    if (!Item.isEmpty())
      Result << Item;
  }
  return Result;
}

void UseOneAttribute(TDimension &D) {
  if (D.DefaultAttribute.isEmpty())
    D.DefaultAttribute = CubeText(CubeTexts::xhDefaultAttributeName);
  D.Attributes.Clear();
  D.Attributes.AddAttribute(D.DefaultAttribute);
  D.LinkCaptions();
}

bool KeepNullRow(const TPassContext &Context) {
  switch (Context.NullPolicy) {
  case dnIgnoreDimMember: return false;
  case dnException: RaiseCubeError(CubeTexts::xhDimMemberIsNullError, {Context.Dimension->DisplayName});
  case dnTreatAsZero:
  case dnCreateEmptyMember: break;
  }
  return true;
}

void NumberMembers(TDimension &D, int32_t N) {
  for (TIntegerArray *A : {&D.Keys, &D.DatabaseOrder}) {
    A->Clear();
    A->SetCount(N);
    A->FillIndexes();
  }
}

} // namespace CubeBuild

using namespace CubeBuild;

TCubeBuilder::TCubeBuilder(TCustomVorantis &Cube, TCubeData &Data, ICubeProgress *Progress)
    : FCube(Cube), FData(Data), FProgress(Progress) {}

TCubeBuilder::~TCubeBuilder() = default;

void TCubeBuilder::StartPhase(const QString &Caption) {
  if (!FProgress)
    return;
  FProgress->ResetProgress();
  FProgress->SetFormatText(CubeText(CubeTexts::xhRowsReadFormatStr));
  FProgress->SetCaption(Caption);
}

void TCubeBuilder::Step() {
  if (FProgress && FProgress->IncProgress() == -1)
    RaiseCubeError(CubeTexts::xhUserCanceledError);
}

TDimSum *TCubeBuilder::MapItem(const TDimension &Dimension) const {
  TDimSums *Map = FCube.DimensionMap();
  return Dimension.MapIndex >= 0 && Dimension.MapIndex < Map->Count() ? Map->Items(Dimension.MapIndex) : nullptr;
}

TDimensionReader TCubeBuilder::MakeReader(TDimension &D, TDataSet *DS) {
  const TPassContext Context{&D, MapItem(D), FCube.Options()->DimMemberIsNull(),
                             FCube.Options()->LookupHasntTheValue(), DS};
  if (D.RangeBased)
    return TDimensionReader(std::in_place_type<TRangeReader>, Context);
  if (D.HasLookup)
    return TDimensionReader(std::in_place_type<TLookupReader>, Context);
  if (D.Composite)
    return TDimensionReader(std::in_place_type<TCompositeReader>, Context, FData.LookupFields.get());
  if (D.StringKeyed)
    return TDimensionReader(std::in_place_type<TPlainTextReader>, Context);
  return TDimensionReader(std::in_place_type<TPlainIntReader>, Context);
}

// Called while a failure of opening or reading the fact data set is handled:
// only a failure of the connection is reported as having none; any other (a
// value its field cannot hold, a statement the server refused) goes on as it is.
namespace {
[[noreturn]] void RaiseReadFailure(const Exception &E) {
  if (const auto *M = dynamic_cast<const EMySQLError *>(&E); M && TMySQLConnection::IsConnectionFailure(M->ErrorCode()))
    RaiseCubeError(CubeTexts::xhecNotConnectedToDB, {E.Message()});
  throw;
}
} // namespace

// The fact data set, open. A data set the cube opens is read forward only (a
// query streams its rows instead of keeping them); one that a forward-only pass
// read before is opened again.
TDataSet *TCubeBuilder::OpenFactDataSet() {
  TDataSet *DS = FCube.DataSet();
  if (!DS)
    RaiseCubeError(CubeTexts::xhecNoFactDataSet);
  if (DS->Active() && DS->ForwardOnly())
    DS->Close();
  if (!DS->Active()) {
    try {
      DS->OpenForwardOnly();
    } catch (const Exception &E) {
      RaiseReadFailure(E);
    }
  }
  return DS;
}

void TCubeBuilder::CreateSourceRows() {
  auto Rows = std::make_unique<TDatasetArray>();
  const QStringList Vars = ListItems(FCube.VarFields());
  const QByteArray Types = FCube.StreamedVarFieldTypes();
  for (int I = 0; I < Vars.size(); ++I)
    Rows->AddField(Vars[I], I < Types.size() ? TFieldType(uint8_t(Types[I])) : ftUnknown, Vars[I]);
  for (int32_t I = 0; I < FData.Dimensions->Count(); ++I) {
    TDimension *D = FData.Dimensions->Items(I);
    if (D->Composite && D->Components) {
      for (int32_t J = 0; J < D->Components->Count(); ++J) {
        TDimComponent *C = D->Components->Items(J);
        if (C->FieldKind == fkData)
          Rows->AddField(C->FieldName, TFieldType(C->DataType), C->FieldName);
      }
    } else if (!D->Composite && D->BaseFieldKind == fkData)
      Rows->AddField(D->BaseFieldName, TFieldType(D->BaseFieldType), D->DisplayName);
  }
  for (int32_t I = 0; I < FData.Summaries->Count(); ++I) {
    TSummary *S = FData.Summaries->Items(I);
    if (S->BaseFieldKind == fkData)
      Rows->AddField(S->BaseFieldName, TFieldType(S->BaseFieldType), S->DisplayName);
  }
  if (Rows->FieldNames().Count() > 0)
    Rows->Activate();
  FData.SourceRows = std::move(Rows);
}

void TCubeBuilder::ReserveFactTable() {
  TDataSet *DS = FCube.DataSet();
  if (!DS || !DS->Active() || DS->ForwardOnly() || !FData.Dimensions || !FData.Summaries ||
      FData.Dimensions->Count() == 0 || FData.Summaries->Count() == 0 || FilledFacts(DS))
    return;
  try {
    const int Rows = DS->RecordCount();
    if (Rows <= 0)
      return;
    auto Facts = std::make_unique<TFactTable>(FData.Dimensions->Count(), FData.Summaries->Count());
    Facts->SetCapacity(std::min(Rows, Facts->MaxCount()));
    FData.FactTable = std::move(Facts);
  } catch (const std::exception &) {
    // The pass sizes the table itself and reports what fails then.
  }
}

void TCubeBuilder::ReadFactTable() {
  if (!FData.Summaries || FData.Summaries->Count() == 0)
    RaiseCubeError(CubeTexts::xhecNoSummariesDefined);
  if (!FData.Dimensions || FData.Dimensions->Count() == 0)
    RaiseCubeError(CubeTexts::xhecNoDimensionsDefined);
  TDataSet *DS = OpenFactDataSet();
  StartPhase(CubeText(CubeTexts::xhReadingFactTable));
  int EventFrequency = 1;
  if (FCube.BeforeReadFactTable)
    FCube.BeforeReadFactTable(&FCube, DS, EventFrequency);

  const int32_t DimCount = FData.Dimensions->Count(), SumCount = FData.Summaries->Count();
  std::vector<TFieldReader> Sums;
  for (int32_t I = 0; I < SumCount; ++I)
    Sums.emplace_back(DS->FieldByName(FData.Summaries->Items(I)->BaseFieldName));
  std::vector<TDimensionReader> Readers;
  Readers.reserve(size_t(DimCount));
  for (int32_t I = 0; I < DimCount; ++I)
    Readers.push_back(MakeReader(*FData.Dimensions->Items(I), DS));

  // A table reserved before the lookup tables were read is taken when it fits.
  const bool Reserved = FData.FactTable && FData.FactTable->Count() == 0 && FData.FactTable->Capacity() > 0 &&
                        FData.FactTable->DimensionCount() == DimCount && FData.FactTable->SummaryCount() == SumCount;
  if (!Reserved)
    FData.FactTable = std::make_unique<TFactTable>(DimCount, SumCount);
  // The table the pass fills; a fill's own when the pass takes it.
  TFactTable *Facts = FData.FactTable.get();
  std::vector<TField *> SourceFields;
  if (FCube.Options()->Editable()) {
    CreateSourceRows();
    for (int32_t F = 0; F < FData.SourceRows->FieldNames().Count(); ++F)
      SourceFields.push_back(DS->FieldByName(FData.SourceRows->GetFieldName(F)));
  } else
    FData.SourceRows.reset();
  TFillFacts *Fill = FilledFacts(DS);

  // While a forward-only data set reads, fetching a row is part of opening it:
  // its errors (a lost connection) are reported as the open's.
  const bool Streaming = DS->ForwardOnly();
  auto Move = [&](void (TDataSet::*Step)()) {
    if (!Streaming) {
      (DS->*Step)();
      return;
    }
    try {
      (DS->*Step)();
    } catch (const EDatabaseError &E) {
      RaiseReadFailure(E);
    }
  };

  std::vector<int32_t> Members(static_cast<size_t>(DimCount));
  int Processed = 0, Counter = 0;
  // The current record's values into the fact table, when every dimension accepts them.
  const auto TakeRow = [&] {
    bool Accepted = true;
    for (int32_t I = 0; I < DimCount; ++I) {
      const int32_t M = std::visit([](auto &R) { return R.MemberOfRow(); }, Readers[size_t(I)]);
      Members[size_t(I)] = M;
      if (M < 0) {
        Accepted = false;
        break;
      }
    }
    if (Accepted) {
      Facts->AppendRow();
      for (int32_t I = 0; I < DimCount; ++I) {
        const int32_t M = Members[size_t(I)];
        Facts->SetMember(I, M);
        std::visit([M](auto &R) { R.RowAccepted(M); }, Readers[size_t(I)]);
      }
      if (!SourceFields.empty()) {
        TDatasetArray &Rows = *FData.SourceRows;
        Rows.Append();
        for (int32_t F = 0; F < int32_t(SourceFields.size()); ++F) {
          TField *Field = SourceFields[size_t(F)];
          if (Field->IsNull())
            continue;
          switch (Rows.GetFieldTypeCode(F)) {
          case cubeInteger: Rows.SetAsInteger(F, Field->AsInteger()); break;
          case cubeBoolean: Rows.SetAsBoolean(F, Field->AsBoolean()); break;
          case cubeFloat: Rows.SetAsFloat(F, Field->AsFloat()); break;
          case cubeCurrency: Rows.SetAsCurrency(F, Field->AsCurrency()); break;
          case cubeDateTime: Rows.SetAsDateTime(F, double(Field->AsDateTime())); break;
          default: Rows.SetAsWideString(F, Field->AsWideString()); break;
          }
        }
      }
      // A NULL summary contributes 0 (and still counts).
      for (int32_t S = 0; S < SumCount; ++S)
        if (Sums[size_t(S)].Read())
          Facts->SetValue(S, Sums[size_t(S)].AsDouble());
    }
    ++Processed;
    if (FCube.OnReadFactTable && ++Counter == EventFrequency) {
      FCube.OnReadFactTable(&FCube, Processed);
      Counter = 0;
    }
    Step();
  };

  TControlsScope Controls(DS);
  // A client data set showing every record of its order, whose fields the pass
  // reads all lie in its record bytes, is read record by record from its store:
  // the same rows in the same order as its cursor would give, without the
  // cursor's buffers and scroll events for each. The cursor follows only where
  // a value is asked of a field itself (a new member's display text, an error
  // naming a value), and ends on the last record as after the walk through it.
  auto *Store = dynamic_cast<TClientDataSet *>(DS);
  bool Walk = Store && !Streaming && SourceFields.empty() && !FCube.OnReadFactTable && Store->ShowsWholeOrder();
  const auto CheckField = [&](TFieldReader &R) { Walk = Walk && R.InRecordBytes() && Store->InOrderRecord(R.Field()); };
  for (TFieldReader &R : Sums)
    CheckField(R);
  for (auto &R : Readers)
    std::visit([&](auto &Reader) { Reader.EachField(CheckField); }, R);
  // A fill that kept all the pass needs is taken without the records (the
  // data set may hold none of them).
  const bool Kept = Fill && Fill->KeepsRecords() && Store && !Streaming && SourceFields.empty();
  if (Fill && !((Walk || Kept) && FillFits(*Fill, Readers, DS))) {
    // Not this pass's: its memory goes now rather than with the data set.
    Fill->Release();
    Fill = nullptr;
  }
  // Room for every row up front; rows beyond the table's limit raise when appended.
  if (const int RecordCount = Reserved || Fill ? 0 : DS->RecordCount(); RecordCount > 0)
    Facts->SetCapacity(std::min(RecordCount, Facts->MaxCount()));
  if (Fill && Kept) {
    // Values the readers do not decode from a kept record's bytes (a new
    // member's display text) are asked of the fields showing that record.
    const uint8_t *Record = nullptr;
    int64_t Position = 0;
    TClientDataSet::TShownRecord Shown(*Store);
    const std::function<void()> Sync = [&] { Shown.Show(Record, Fill->RecordBytes()); };
    for (auto &R : Readers)
      std::visit([&](auto &Reader) { Reader.EachField([&](TFieldReader &F) { F.ReadRecordsAt(&Record, &Sync); }); }, R);
    Processed = TakeFilledFacts(*Fill, Readers, Sums, *Store, Record, Position);
    Facts = FData.FactTable.get();
    for (auto &R : Readers)
      std::visit([](auto &Reader) { Reader.EachField([](TFieldReader &F) { F.ReadRecordsAt(nullptr, nullptr); }); }, R);
  } else if (Walk) {
    const uint8_t *Record = nullptr;
    int64_t Position = 0;
    const std::function<void()> Sync = [&] {
      if (Store->RecNo() != Position + 1)
        Store->SetRecNo(int(Position + 1));
    };
    const auto ReadWalked = [&](TFieldReader &R) { R.ReadRecordsAt(&Record, &Sync); };
    for (TFieldReader &R : Sums)
      ReadWalked(R);
    for (auto &R : Readers)
      std::visit([&](auto &Reader) { Reader.EachField(ReadWalked); }, R);
    const int64_t Count = Store->OrderCount();
    constexpr int32_t Batch = 256;
    const uint8_t *Records[Batch];
    // A batch goes dimension by dimension (one dispatch per dimension, not per
    // row and dimension), each dimension reading only the rows every earlier
    // one accepted: each reader meets the same rows in the same order as row
    // by row.
    std::vector<int32_t> BatchMembers(size_t(DimCount) * Batch);
    int32_t Alive[Batch];
    // Each accepted row of the batch, the row in hand, in order.
    const auto ForEachAccepted = [&](int64_t First, int32_t Living, auto &&Do) {
      for (int32_t K = 0; K < Living; ++K) {
        Record = Records[Alive[K]];
        Position = First + Alive[K];
        Do(Alive[K]);
      }
    };
    const auto TakeBatch = [&](int64_t First, int32_t N) {
      int32_t Living = N;
      for (int32_t Row = 0; Row < N; ++Row)
        Alive[Row] = Row;
      for (int32_t I = 0; I < DimCount && Living > 0; ++I) {
        int32_t *Out = &BatchMembers[size_t(I) * Batch];
        std::visit(
            [&](auto &R) {
              int32_t Kept = 0;
              for (int32_t K = 0; K < Living; ++K) {
                const int32_t Row = Alive[K];
                Record = Records[Row];
                Position = First + Row;
                const int32_t M = R.MemberOfRow();
                Out[Row] = M;
                if (M >= 0)
                  Alive[Kept++] = Row;
              }
              Living = Kept;
            },
            Readers[size_t(I)]);
      }
      ForEachAccepted(First, Living, [&](int32_t Row) {
        Facts->AppendRow();
        for (int32_t I = 0; I < DimCount; ++I)
          Facts->SetMember(I, BatchMembers[size_t(I) * Batch + size_t(Row)]);
        for (int32_t S = 0; S < SumCount; ++S)
          if (Sums[size_t(S)].Read())
            Facts->SetValue(S, Sums[size_t(S)].AsDouble());
      });
      for (int32_t I = 0; I < DimCount; ++I)
        std::visit(
            [&](auto &R) {
              const int32_t *Members = &BatchMembers[size_t(I) * Batch];
              ForEachAccepted(First, Living, [&](int32_t Row) { R.RowAccepted(Members[Row]); });
            },
            Readers[size_t(I)]);
    };
    if (Fill) {
      Processed = TakeFilledFacts(*Fill, Readers, Sums, *Store, Record, Position);
      Facts = FData.FactTable.get();
    }
    while (Position < Count) {
      const int64_t First = Position;
      const int32_t N = int32_t(std::min<int64_t>(Batch, Count - First));
      Store->OrderRecords(First, N, Records);
      try {
        TakeBatch(First, N);
      } catch (...) {
        // The error row by row would have met first (an earlier row's, or a
        // full fact table's) is the one reported: the batch is read again
        // row by row, which raises it. Values decide every rejection and
        // error, so the readers' state from the batch changes neither.
        const std::exception_ptr Failed = std::current_exception();
        for (int32_t Row = 0; Row < N; ++Row) {
          Record = Records[Row];
          Position = First + Row;
          TakeRow();
        }
        std::rethrow_exception(Failed);
      }
      Processed += N;
      for (int32_t Row = 0; Row < N; ++Row)
        Step();
      Position = First + N;
    }
    if (Count > 0)
      Store->Last();
    const auto ReadCurrent = [](TFieldReader &R) { R.ReadRecordsAt(nullptr, nullptr); };
    for (TFieldReader &R : Sums)
      ReadCurrent(R);
    for (auto &R : Readers)
      std::visit([&](auto &Reader) { Reader.EachField(ReadCurrent); }, R);
  } else {
    for (Move(&TDataSet::First); !DS->Eof(); Move(&TDataSet::Next))
      TakeRow();
  }

  for (auto &R : Readers)
    std::visit([](auto &Reader) { Reader.Finish(); }, R);
  if (FCube.AfterReadFactTable)
    FCube.AfterReadFactTable(&FCube, Processed);
  for (int32_t I = 0; I < DimCount; ++I)
    BuildRangeMembers(I);
  Facts->First();
}
