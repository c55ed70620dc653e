// Reading the fact rows while a client data set's fill stores them: the keys
// of each dimension are numbered as the rows come (the server is still sending
// then), so the pass after the fill finds each distinct key's member once.

#include "cube/engine/xhCubeBuilder_p.h"

#include "platform/rtl/TextCompare.h"

#include <algorithm>

using namespace CubeBuild;

TFillFacts::TFillFacts(const TCustomVorantis *Cube, std::vector<TDim> Dims, int32_t SummaryCount)
    : Cube(Cube), Dims(std::move(Dims)),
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

void TFillFacts::Stored(const uint8_t *const *Records, int Count) noexcept {
  if (!Facts)
    return;
  try {
    TFactTable &T = *Facts;
    for (int R = 0; R < Count; ++R) {
      const uint8_t *Record = Records[R];
      const int32_t Row = T.Count();
      T.AppendRow();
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
        T.SetMember(int32_t(I), D.Ids.Id(Key, Row));
      }
    }
  } catch (...) {
    // More rows than a fact table holds, or no memory: the pass reads them itself.
    Facts.reset();
    Dims.clear();
  }
}

std::unique_ptr<TFillSink> TCustomVorantis::MakeFillSink(const std::vector<TFillColumn> &Columns) const {
  if (FActive || FOptions->Editable() || OnReadFactTable || BeforeReadFactTable)
    return nullptr;
  // Whatever fails here only means the pass reads the rows itself.
  try {
    TCubeData Plan;
    CreateDimensions(Plan);
    return MakeFillSink(Plan, Columns);
  } catch (const std::exception &) {
    return nullptr;
  }
}

std::unique_ptr<TFillSink> TCustomVorantis::MakeFillSink(const TCubeData &Plan, const std::vector<TFillColumn> &Columns) const {
  std::vector<TFillFacts::TDim> Dims;
  for (int32_t I = 0; I < Plan.Dimensions->Count(); ++I) {
    const TDimension &D = *Plan.Dimensions->Items(I);
    if (D.RangeBased)
      return nullptr;
    // The fields the dimension's reader will read, in its order.
    const QStringList Names = D.Composite ? ListItems(D.ComposedFields) : QStringList{D.BaseFieldName};
    std::vector<TFillFacts::TPart> Parts;
    int KeyBytes = 0;
    for (const QString &Name : Names) {
      const auto C = std::find_if(Columns.begin(), Columns.end(),
                                  [&](const TFillColumn &C) { return WideSameText(C.Name, Name); });
      if (C == Columns.end() || !C->InRecord)
        return nullptr;
      Parts.push_back({C->Offset, C->Size});
      KeyBytes += C->Size + 1;
    }
    if (Parts.empty())
      return nullptr;
    Dims.push_back({std::move(Parts), TKeyIds(KeyBytes)});
  }
  return std::make_unique<TFillFacts>(this, std::move(Dims), Plan.Summaries->Count());
}

TFillFacts *TCubeBuilder::FilledFacts(TDataSet *DS) const {
  // A pass that tells of its rows reads them one by one.
  if (!TakeFill || FCube.BeforeReadFactTable || FCube.OnReadFactTable)
    return nullptr;
  auto *Store = dynamic_cast<TClientDataSet *>(DS);
  auto *Fill = Store ? dynamic_cast<TFillFacts *>(Store->FilledSink()) : nullptr;
  if (!Fill || Fill->Cube != &FCube || !Fill->Facts || Fill->Facts->Count() != Store->OrderCount())
    return nullptr;
  return Fill;
}
