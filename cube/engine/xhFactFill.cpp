// Reading the fact rows while a client data set's fill stores them: the keys
// of each dimension are numbered as the rows come (the server is still sending
// then), so the pass after the fill finds each distinct key's member once.

#include "cube/engine/xhCubeBuilder_p.h"

#include "platform/rtl/TextCompare.h"

#include <algorithm>

using namespace CubeBuild;

TFillFacts::TFillFacts(std::vector<TDim> Dims, int32_t SummaryCount)
    : Dims(std::move(Dims)),
      Facts(std::make_unique<TFactTable>(int32_t(this->Dims.size()), SummaryCount)) {
  size_t Widest = 0;
  for (const TDim &D : this->Dims) {
    size_t Bytes = 0;
    for (const TPart &P : D.Parts)
      Bytes += size_t(P.Size) + 1;
    Widest = std::max(Widest, Bytes);
  }
  FScratch.resize(Widest);
}

TFillFacts::TFillFacts(std::vector<TDim> Dims, std::vector<TFieldReader> Sums, int RecordBytes)
    : TFillFacts(std::move(Dims), int32_t(Sums.size())) {
  FSums = std::move(Sums);
  FRecordBytes = RecordBytes;
  for (TFieldReader &S : FSums)
    S.ReadRecordsAt(&FRecord, nullptr);
}

void TFillFacts::Stored(const uint8_t *const *Records, int Count) noexcept {
  if (!Facts)
    return;
  try {
    TFactTable &T = *Facts;
    for (int R = 0; R < Count; ++R) {
      const uint8_t *Record = Records[R];
      const int32_t Row = T.Count();
      T.AppendRow();
      bool NewId = false;
      for (size_t I = 0; I < Dims.size(); ++I) {
        TDim &D = Dims[I];
        const uint8_t *Key = Record + D.Parts[0].Offset;
        if (D.Parts.size() > 1) {
          auto *To = reinterpret_cast<uint8_t *>(FScratch.data());
          Key = To;
          for (const TPart &P : D.Parts) {
            std::memcpy(To, Record + P.Offset, size_t(P.Size) + 1);
            To += P.Size + 1;
          }
        }
        const int32_t Known = D.Ids.Count();
        T.SetMember(int32_t(I), D.Ids.Id(Key, Row));
        NewId = NewId || D.Ids.Count() > Known;
      }
      if (FRecordBytes == 0)
        continue;
      // The record goes with this batch: what the pass needs of it stays.
      FRecord = Record;
      for (size_t S = 0; S < FSums.size(); ++S)
        if (FSums[S].Read())
          T.SetValueAt(Row, int32_t(S), FSums[S].AsDouble());
      if (NewId) {
        FKept.insert(FKept.end(), Record, Record + FRecordBytes);
        FKeptRows.push_back(Row);
      }
    }
  } catch (...) {
    // More rows than a fact table holds, or no memory: the pass reads them itself.
    Dims.clear();
    Release();
  }
}

void TFillFacts::Release() {
  Facts.reset();
  FKept = {};
  FKeptRows = {};
}

const uint8_t *TFillFacts::KeptRecord(int32_t Row) const {
  const auto It = std::lower_bound(FKeptRows.begin(), FKeptRows.end(), Row);
  if (It == FKeptRows.end() || *It != Row)
    return nullptr;
  return FKept.data() + size_t(It - FKeptRows.begin()) * size_t(FRecordBytes);
}

std::unique_ptr<TFillSink> TCustomVorantis::MakeFillSink(const std::vector<TFillColumn> &Columns) const {
  if (FActive || FOptions->Editable() || OnReadFactTable || BeforeReadFactTable)
    return nullptr;
  TCubeData Plan;
  try {
    CreateDimensions(Plan);
  } catch (const std::exception &) {
    return nullptr; // no map yet: the pass will say what is missing
  }
  const auto Column = [&Columns](const QString &Name) {
    return std::find_if(Columns.begin(), Columns.end(), [&](const TFillColumn &C) { return WideSameText(C.Name, Name); });
  };
  std::vector<TFillFacts::TDim> Dims;
  for (int32_t I = 0; I < Plan.Dimensions->Count(); ++I) {
    const TDimension &D = *Plan.Dimensions->Items(I);
    if (D.RangeBased)
      return nullptr;
    std::vector<TFillFacts::TPart> Parts;
    int KeyBytes = 0;
    for (const QString &Name : FieldsRead(D)) {
      const auto C = Column(Name);
      if (C == Columns.end() || !C->InRecord)
        return nullptr;
      Parts.push_back({C->Offset, C->Size});
      KeyBytes += C->Size + 1;
    }
    if (Parts.empty())
      return nullptr;
    const bool OneWord = Parts.size() == 1 && Parts[0].Size == 4;
    Dims.push_back({std::move(Parts), TKeyIds(KeyBytes, OneWord)});
  }
  // Summaries whose values the record bytes give as numbers are kept as the
  // rows come, and with them the fill keeps all the pass needs.
  std::vector<TFieldReader> Sums;
  for (int32_t I = 0; I < Plan.Summaries->Count(); ++I) {
    const auto C = Column(Plan.Summaries->Items(I)->BaseFieldName);
    if (C == Columns.end() || !C->InRecord || !Sums.emplace_back().BindColumn(C->Type, C->Offset + 1))
      return std::make_unique<TFillFacts>(std::move(Dims), Plan.Summaries->Count());
  }
  int RecordBytes = 0;
  for (const TFillColumn &C : Columns)
    RecordBytes = std::max(RecordBytes, C.Offset + 1 + (C.InRecord ? C.Size : 0));
  return std::make_unique<TFillFacts>(std::move(Dims), std::move(Sums), RecordBytes);
}

TFillFacts *TCubeBuilder::FilledFacts(TDataSet *DS) const {
  // A pass that tells of its rows reads them one by one.
  if (!TakeFill || FCube.BeforeReadFactTable || FCube.OnReadFactTable)
    return nullptr;
  auto *Store = dynamic_cast<TClientDataSet *>(DS);
  auto *Fill = Store ? dynamic_cast<TFillFacts *>(Store->FilledSink()) : nullptr;
  if (!Fill || !Fill->Facts)
    return nullptr;
  // The records are the data set's, or were handed to the fill.
  const bool Handed = Store->HandedRecordCount() >= 0;
  if (Fill->Facts->Count() != (Handed ? Store->HandedRecordCount() : Store->OrderCount()) ||
      (Handed && !Fill->KeepsRecords()))
    return nullptr;
  return Fill;
}

bool TCubeBuilder::FillFits(const TFillFacts &Fill, std::vector<TDimensionReader> &Readers, TDataSet *DS) const {
  const size_t DimCount = Readers.size();
  if (Fill.Dims.size() != DimCount || size_t(Fill.Facts->DimensionCount()) != DimCount ||
      Fill.Facts->SummaryCount() != FData.Summaries->Count())
    return false;
  for (size_t I = 0; I < DimCount; ++I) {
    if (std::holds_alternative<TRangeReader>(Readers[I]))
      return false;
    const std::vector<TFillFacts::TPart> &Parts = Fill.Dims[I].Parts;
    size_t Part = 0;
    bool Same = true;
    std::visit(
        [&](auto &Reader) {
          Reader.EachField([&](TFieldReader &R) {
            Same = Same && Part < Parts.size() && R.InRecordBytes() &&
                   DS->FieldAccess(R.Field()).Offset == Parts[Part].Offset + 1;
            ++Part;
          });
        },
        Readers[I]);
    if (!Same || Part != Parts.size())
      return false;
  }
  return true;
}

int TCubeBuilder::TakeFilledFacts(TFillFacts &Fill, std::vector<TDimensionReader> &Readers,
                                  std::vector<TFieldReader> &Sums, TClientDataSet &Store, const uint8_t *&Record,
                                  int64_t &Position) {
  // Per dimension the readers meet the values in the order the pass over the
  // records would, each once. A rejected row or a value that raises makes the
  // cube be built without the fill, which meets them as it should.
  std::vector<std::vector<int32_t>> Map{Readers.size()};
  const bool Kept = Fill.KeepsRecords();
  try {
    for (size_t I = 0; I < Readers.size(); ++I) {
      const TKeyIds &Ids = Fill.Dims[I].Ids;
      std::vector<int32_t> &Of = Map[I];
      Of.resize(size_t(Ids.Count()));
      std::visit(
          [&](auto &R) {
            for (int32_t K = 0; K < Ids.Count(); ++K) {
              Position = Ids.FirstRow(K);
              if (Kept)
                Record = Fill.KeptRecord(int32_t(Position));
              else
                Store.OrderRecords(Position, 1, &Record);
              Of[size_t(K)] = R.MemberOfRow();
              if (Of[size_t(K)] < 0)
                throw TFillNotTaken();
            }
          },
          Readers[I]);
    }
  } catch (...) {
    Fill.Release();
    throw TFillNotTaken();
  }
  // Every row is accepted; the readers that note accepted rows (lookup tables)
  // only mark the member used, so once per key is enough.
  for (size_t I = 0; I < Readers.size(); ++I)
    std::visit(
        [&](auto &R) {
          for (const int32_t M : Map[I])
            R.RowAccepted(M);
        },
        Readers[I]);
  FData.FactTable = std::move(Fill.Facts);
  Fill.Taken = true;
  TFactTable &Facts = *FData.FactTable;
  if (Kept) {
    // The summaries came with the rows.
    Record = nullptr;
    Fill.Release();
    for (int32_t Row = 0; Row < Facts.Count(); ++Row) {
      for (int32_t I = 0; I < int32_t(Readers.size()); ++I)
        Facts.SetMemberAt(Row, I, Map[size_t(I)][size_t(Facts.GetMemberAt(Row, I))]);
      Step();
    }
    Position = Facts.Count();
    return Facts.Count();
  }
  const int64_t Count = Store.OrderCount();
  constexpr int32_t Batch = 256;
  const uint8_t *Records[Batch];
  for (int64_t First = 0; First < Count; First += Batch) {
    const int32_t N = int32_t(std::min<int64_t>(Batch, Count - First));
    Store.OrderRecords(First, N, Records);
    for (int32_t Row = 0; Row < N; ++Row) {
      const int32_t FactRow = int32_t(First + Row);
      for (int32_t I = 0; I < int32_t(Readers.size()); ++I)
        Facts.SetMemberAt(FactRow, I, Map[size_t(I)][size_t(Facts.GetMemberAt(FactRow, I))]);
      Record = Records[Row];
      Position = FactRow;
      // A NULL summary contributes 0.
      for (int32_t S = 0; S < int32_t(Sums.size()); ++S) {
        Sums[size_t(S)].Read();
        Facts.SetValueAt(FactRow, S, Sums[size_t(S)].AsDouble());
      }
      Step();
    }
  }
  Position = Count;
  return int(Count);
}
