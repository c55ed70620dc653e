// Saved cube files: the tagged container, the cube body and the probe that
// recognises a saved stream, compressed or not.

#include "cube/engine/xhSavedFile_p.h"

#include "cube/engine/xhCompress.h"
#include "platform/rtl/ReplacingFileStream.h"

#include <optional>

namespace {
constexpr uint16_t tagBody = 0x500, tagBodyVersion = 0x505, tagFacts = 0x514, tagDims = 0x519, tagSums = 0x51E,
                   tagBodyEnd = 0x5FF;
// The flag lies above the 16 bits kept of the version, so one number carries both: version 445
// gives 445 for a plain stream and 0x400001BD for a compressed one.
constexpr int32_t CompressedFlag = 0x40000000;
} // namespace

// Only versions below the minimum are refused. A version above StreamVersion passes, and the read
// loops skip tags they do not know.
void CheckSavedVersion(TStream &S) {
  if (ReadInteger(S) < TCustomVorantis::MinStreamVersion)
    RaiseCubeError(CubeTexts::xhStreamVersionError);
}

// Container is set to the stream to read from: the caller's own when it is plain, otherwise the
// unpacked copy. The result owns that copy, so the caller must keep it alive for as long as it
// reads Container; for a plain stream it is null.
std::unique_ptr<TMemoryStream> OpenSavedContainer(TStream &Stream, TStream *&Container) {
  const int32_t Probe = ProbeSavedStream(Stream);
  if (Probe < 0)
    RaiseInvalidStreamFormat("not a saved cube");
  if (!(Probe & CompressedFlag)) {
    Container = &Stream;
    return nullptr;
  }
  auto Plain = std::make_unique<TMemoryStream>();
  if (!DecompressStream(Stream, *Plain))
    RaiseInvalidStreamFormat("the compressed image was cut");
  Plain->SetPosition(0);
  Container = Plain.get();
  return Plain;
}

void WriteContainerStart(TStream &Stream) {
  WriteTag(Stream, tagContainer);
  WriteTag(Stream, tagVersion);
  WriteValueType(Stream, svInt16); // the version is always written in 16 bits
  const int16_t Version = TCustomVorantis::StreamVersion;
  Stream.WriteBuffer(&Version, 2);
}

// The first byte decides. When it is zero it belongs to the container tag itself and is read
// again; when it is not, the tag is looked for right behind it, since a compressed image carries
// its first bytes unpacked there.
int32_t ProbeSavedStream(TStream &Stream) {
  const int64_t Start = Stream.Position();
  int32_t Result = -1;
  if (Stream.Size() - Start > 4) {
    uint8_t First = 0;
    Stream.ReadBuffer(&First, 1);
    if (First == 0)
      Stream.Seek(-1, TSeekOrigin::soCurrent);
    uint16_t Tag = 0;
    if (Stream.Read(&Tag, 2) == 2 && Tag == tagContainer) {
      Result = First ? CompressedFlag : 0;
      if (Stream.Read(&Tag, 2) == 2 && Tag == tagVersion) {
        // A version that cannot be read does not undo the recognition: the result then holds the
        // flag or 0 alone.
        try {
          Result += ReadInteger(Stream) & 0xFFFF;
        } catch (const Exception &) {
        }
      }
    }
  }
  Stream.SetPosition(Start);
  return Result;
}

// --- the body

int64_t TCustomVorantis::BodySize(bool WithFactTable) {
  if (!FActive || !FData.Dimensions || !FData.Summaries)
    return 0;
  // The 6 bytes are the three bare tags of WriteBody (start, version, end), two bytes each. This
  // sum must follow WriteBody item by item, because WriteBodySection raises when the two disagree.
  int64_t Size = 6 + IntegerStreamSize(StreamVersion) + ObjectStreamSize(FData.Dimensions.get()) +
                 ObjectStreamSize(FData.Summaries.get());
  if (WithFactTable)
    Size += ObjectStreamSize(FData.FactTable.get());
  return Size;
}

void TCustomVorantis::WriteBody(TStream &Stream, bool WithFactTable) {
  if (!FActive)
    RaiseCubeError(CubeTexts::xhCantSaveInactiveCube);
  WriteTag(Stream, tagBody);
  WriteTag(Stream, tagBodyVersion);
  WriteInteger(Stream, StreamVersion);
  // The lists go before the facts because ReadBodyData creates the fact table from the counts of
  // the lists it has read so far.
  WriteObject(Stream, FData.Dimensions.get(), tagDims);
  WriteObject(Stream, FData.Summaries.get(), tagSums);
  if (WithFactTable)
    WriteObject(Stream, FData.FactTable.get(), tagFacts);
  WriteTag(Stream, tagBodyEnd);
}

TCubeData TCustomVorantis::ReadBodyData(TStream &S) {
  TCubeData Data;
  CheckTag(S, tagBody);
  for (;;) {
    const uint16_t Tag = ReadTag(S);
    if (Tag == tagBodyEnd)
      break;
    switch (Tag) {
    case tagBodyVersion: CheckSavedVersion(S); break;
    case tagDims:
      Data.Dimensions = std::make_unique<TDimensions>();
      ReadObject(S, *Data.Dimensions);
      break;
    case tagSums:
      Data.Summaries = std::make_unique<TSummaries>();
      ReadObject(S, *Data.Summaries);
      break;
    case tagFacts:
      Data.FactTable = std::make_unique<TFactTable>(Data.Dimensions ? Data.Dimensions->Count() : 0,
                                                    Data.Summaries ? Data.Summaries->Count() : 0);
      ReadObject(S, *Data.FactTable);
      break;
    default: SkipValue(S);
    }
  }
  // Missing parts become empty ones, so the lists and the fact table are there for ValidateLoaded
  // and for the cube. Lookup fields and source rows are not part of a body and stay nil.
  if (!Data.Dimensions)
    Data.Dimensions = std::make_unique<TDimensions>();
  if (!Data.Summaries)
    Data.Summaries = std::make_unique<TSummaries>();
  // A body saved without its fact table (a grid file may be) holds no rows.
  if (!Data.FactTable)
    Data.FactTable = std::make_unique<TFactTable>(Data.Dimensions->Count(), Data.Summaries->Count());
  ValidateLoaded(Data);
  return Data;
}

// Raises on the first inconsistency and changes nothing, so it has to run before the data become
// the cube's.
void TCustomVorantis::ValidateLoaded(const TCubeData &Data) const {
  if (!Data.FactTable)
    return;
  const TFactTable &F = *Data.FactTable;
  if (F.DimensionCount() != Data.Dimensions->Count() || F.SummaryCount() != Data.Summaries->Count())
    RaiseInvalidStreamFormat("fact table counts differ from the lists");
  const int32_t Rows = F.Count(), Dims = F.DimensionCount();
  // Every record's member indexes lie within their dimensions: one pass over
  // the records.
  std::vector<uint32_t> Members(static_cast<size_t>(Dims));
  for (int32_t D = 0; D < Dims; ++D)
    Members[size_t(D)] = uint32_t(Data.Dimensions->Items(D)->MemberCount());
  const char *Record = static_cast<const char *>(F.Data());
  for (int32_t R = 0; R < Rows; ++R, Record += F.RecordSize()) {
    // The results are gathered without a branch for each dimension and tested once per record,
    // which keeps the pass cheap on large tables.
    uint32_t Bad = 0;
    for (int32_t D = 0; D < Dims; ++D) {
      uint32_t M;
      // A record starts with its member indexes, four bytes per dimension; memcpy reads them
      // without assuming alignment. With 10 members, index 10 is refused and 9 is accepted.
      std::memcpy(&M, Record + 4 * D, 4);
      Bad |= M >= Members[size_t(D)]; // a negative index is a large unsigned one
    }
    if (Bad)
      RaiseInvalidStreamFormat("a fact's member index out of range");
  }
  for (int32_t D = 0; D < Dims; ++D) {
    const TDimension &Dim = *Data.Dimensions->Items(D);
    // With 1000 facts a range-based dimension must hold exactly 1000 values and 1000 index
    // entries. Without facts it may lack them altogether.
    if (Dim.RangeBased && Rows > 0) {
      if (!Dim.RangeValues || Dim.RangeValues->Count() != Rows || !Dim.RangeValueIndex ||
          Dim.RangeValueIndex->Count() != Rows)
        RaiseInvalidStreamFormat("range values not one per fact");
      for (int32_t P = 0; P < Rows; ++P)
        if (Dim.RangeRows->Items(P) < 0 || Dim.RangeRows->Items(P) >= Rows)
          RaiseInvalidStreamFormat("a range row out of range");
    }
  }
}

// Swaps the data only after they were read and checked. Unlike AdoptLoadedData it fires no events,
// tells no view and leaves Active alone.
void TCustomVorantis::ReadBody(TStream &Stream) {
  TCubeData Data = ReadBodyData(Stream);
  FData = std::move(Data);
}

// --- the container

int64_t TCustomVorantis::CheckedBodySize(bool WithFactTable) {
  if (!FActive)
    RaiseCubeError(CubeTexts::xhCantSaveInactiveCube);
  // The cube section's size is a 32-bit field: a larger cube is refused before
  // anything is written.
  const int64_t Size = BodySize(WithFactTable);
  if (Size > MaxStreamedSize)
    RaiseCubeError(CubeTexts::xhCubeTooLargeToSave, {QString::number(Size), QString::number(MaxStreamedSize)});
  return Size;
}

void TCustomVorantis::TakeSummaryFormatsFromViews() {
  if (!FActive || !FData.Summaries)
    return;
  for (int32_t I = 0; I < FData.Summaries->Count(); ++I) {
    TSummary &Sum = *FData.Summaries->Items(I);
    // Views are asked in list order and the first one giving a full set of formats wins. A
    // destroyed view yields a null pointer, which the cast turns into a skip.
    for (const QPointer<QObject> &View : FViews) {
      const auto *Formats = dynamic_cast<const ISummaryFormatsView *>(View.data());
      if (!Formats)
        continue;
      QStringList Shown = Formats->SummaryFormats(Sum);
      if (Shown.size() == TSummary::SummaryFormatCount) {
        Sum.Formats = std::move(Shown);
        break;
      }
    }
  }
}

void TCustomVorantis::WriteBodySection(TStream &Stream, bool WithFactTable) {
  // The formats are streamed with the summaries, so they must be settled before the size is
  // measured.
  TakeSummaryFormatsFromViews();
  const int64_t Size = CheckedBodySize(WithFactTable);
  if (Size <= 0)
    return;
  WriteTag(Stream, tagCube);
  WriteValueType(Stream, svObject);
  const int32_t Size32 = int32_t(Size);
  Stream.WriteBuffer(&Size32, 4);
  // The position is taken behind the size field, because the stored size covers the body alone.
  const int64_t Start = Stream.Position();
  WriteBody(Stream, WithFactTable);
  if (Stream.Position() - Start != Size)
    throw EStreamError(QStringLiteral("Cube body size mismatch"));
}

void TCustomVorantis::WriteContainer(TStream &Stream, const QByteArray &UserData) {
  // Formats and size are settled before the container's first tag, so a refused cube leaves the
  // stream untouched.
  TakeSummaryFormatsFromViews();
  CheckedBodySize(true);
  WriteContainerStart(Stream);
  WriteBodySection(Stream, true);
  if (!UserData.isEmpty()) {
    WriteTag(Stream, tagUserData);
    WriteBinary(Stream, UserData.constData(), int32_t(UserData.size()));
  }
  WriteTag(Stream, tagContainerEnd);
}

TCubeData TCustomVorantis::ReadBodySection(TStream &Stream) {
  // The body is a nested object: type 19 and its size, which it must fill exactly.
  struct TBodyReader : TStreamedObject {
    TCustomVorantis *Cube;
    TCubeData Data;
    explicit TBodyReader(TCustomVorantis *C) : Cube(C) {}
    void LoadFromStream(TStream &S) override { Data = Cube->ReadBodyData(S); }
  } Reader(this);
  ReadObject(Stream, Reader);
  // The explicit move is needed because a member is not moved on return by itself, and TCubeData
  // cannot be copied.
  return std::move(Reader.Data);
}

// Expects data that were already checked. Deactivation comes first so that views hear of it while
// the old structures still exist; the assignment then frees what is left of them. FActive is set
// directly, since the data are complete and need no build from the data set.
void TCustomVorantis::AdoptLoadedData(TCubeData &&Data) {
  SetActive(false);
  if (CubeUiHooks().ProcessMessages)
    CubeUiHooks().ProcessMessages();
  Fire(BeforeOpen);
  FData = std::move(Data);
  FActive = true;
  Fire(AfterOpen);
  NotifyViews(TCubeChange::Restored);
}

QByteArray TCustomVorantis::ReadContainer(TStream &Stream) {
  // The whole container is read and checked into fresh structures before the
  // cube changes: a damaged stream leaves the cube exactly as it was.
  CheckTag(Stream, tagContainer);
  QByteArray UserData;
  // Stays empty when the container has no cube section; the cube is then left as it is and only
  // the user data are returned.
  std::optional<TCubeData> Loaded;
  for (;;) {
    const uint16_t Tag = ReadTag(Stream);
    if (Tag == tagContainerEnd)
      break;
    if (Tag == tagVersion) {
      CheckSavedVersion(Stream);
    } else if (Tag == tagCube) {
      Loaded = ReadBodySection(Stream);
    } else if (Tag == tagUserData) {
      UserData = ReadBinary(Stream);
    } else
      SkipValue(Stream);
  }
  if (Loaded)
    AdoptLoadedData(std::move(*Loaded));
  return UserData;
}

void TCustomVorantis::SaveToStream(TStream &Stream, const QByteArray &UserData) {
  // The container is built in memory first, so a cube that cannot be saved raises before Stream
  // receives a byte.
  TMemoryStream Plain;
  WriteContainer(Plain, UserData);
  Plain.SetPosition(0);
  CompressStreamFast(Plain, Stream);
}

QByteArray TCustomVorantis::LoadFromStream(TStream &Stream) {
  TStream *Container = nullptr;
  // Holder looks unused but owns the unpacked image that Container may point to, so it must live
  // until ReadContainer returns.
  auto Holder = OpenSavedContainer(Stream, Container);
  return ReadContainer(*Container);
}

void TCustomVorantis::SaveToFile(const QString &FileName, const QByteArray &UserData) {
  // The image is complete before the file is opened, so a refused save does not touch the disk.
  TMemoryStream Image;
  SaveToStream(Image, UserData);
  // The old file is replaced only by a complete new one that reached the disk.
  TReplacingFileStream File(FileName);
  File.WriteBuffer(Image.Memory(), Image.Size());
  File.Commit();
}

QByteArray TCustomVorantis::LoadFromFile(const QString &FileName) {
  return ReadSavedFile(FileName, [this](TStream &File) { return LoadFromStream(File); });
}

// Needs no cube: the cube section is skipped instead of being built, and the version is skipped
// unchecked, so the user data of a file too old to load can still be read. Without such a section
// the result is empty.
QByteArray TCustomVorantis::ReadUserDataFromFile(const QString &FileName) {
  return ReadSavedFile(FileName, [](TStream &File) {
    TStream *S = nullptr;
    auto Holder = OpenSavedContainer(File, S);
    CheckTag(*S, tagContainer);
    QByteArray Result;
    for (;;) {
      const uint16_t Tag = ReadTag(*S);
      if (Tag == tagContainerEnd)
        break;
      if (Tag == tagUserData) {
        Result = ReadBinary(*S);
      } else
        SkipValue(*S);
    }
    return Result;
  });
}
