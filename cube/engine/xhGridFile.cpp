// Saved grid files: the cube, the pivot-state list, the current layout and
// the function definitions as sections of the saved-file container.

#include "cube/engine/xhGridInfo.h"

#include "cube/engine/xhCompress.h"
#include "cube/engine/xhCubeError.h"
#include "cube/engine/xhPivotStates.h"
#include "cube/engine/xhSavedFile_p.h"
#include "platform/rtl/ReplacingFileStream.h"

#include <optional>

namespace {
// The flags that each produce a section. HiddenMembersOnly and VisibleMembersOnly are left out
// because they only shape the current layout, so on their own they write nothing.
constexpr TGridSections WrittenSections = TGridSection::Cube | TGridSection::PivotStates |
                                          TGridSection::CurrentState | TGridSection::FunctionDefs |
                                          TGridSection::SubFunctionDefs;

// A definition list as a nested object of the container.
template <class TDefs, void (*Save)(TStream &, TDefs *), void (*Load)(TStream &, TDefs *), int32_t (*Size)(TDefs *)>
class TDefsSection : public TStreamedObject {
public:
  // Borrows the list, which must outlive this adapter; WriteObject and ReadObject can then handle
  // it like any other streamed object.
  explicit TDefsSection(TDefs *Defs) : FDefs(Defs) {}
  void SaveToStream(TStream &Stream) override { Save(Stream, FDefs); }
  void LoadFromStream(TStream &Stream) override { Load(Stream, FDefs); }
  int64_t GetStreamSize() override { return Size(FDefs); }

private:
  TDefs *FDefs;
};
using TFunctionDefsSection = TDefsSection<TFunctionDefs, SaveFunctionDefs, LoadFunctionDefs, FunctionDefsStreamSize>;
using TSubFunctionDefsSection =
    TDefsSection<TSubFunctionDefs, SaveSubFunctionDefs, LoadSubFunctionDefs, SubFunctionDefsStreamSize>;

TMemberSaveMode MemberModeOf(TGridSections Sections) {
  const bool Hidden = Sections.testFlag(TGridSection::HiddenMembersOnly);
  const bool Visible = Sections.testFlag(TGridSection::VisibleMembersOnly);
  // Equal flags cover both and neither in one test; after that Visible is the opposite of Hidden,
  // so Hidden alone decides.
  return Hidden == Visible ? TMemberSaveMode::All
         : Hidden          ? TMemberSaveMode::HiddenOnly
                           : TMemberSaveMode::VisibleOnly;
}
} // namespace

void TGridInfo::SaveToStream(TStream &Stream, TGridSections Sections, bool WithFactTable, const QByteArray &UserData) {
  if (!(Sections & WrittenSections))
    return;
  // The container is built in memory first, so the exception for an inactive grid comes before a
  // single byte reaches Stream.
  TMemoryStream Plain;
  WriteContainer(Plain, Sections, WithFactTable, UserData);
  // Writing left the position at the end; the compression has to start at the first byte.
  Plain.SetPosition(0);
  CompressStreamFast(Plain, Stream);
}

void TGridInfo::WriteContainer(TStream &Plain, TGridSections Sections, bool WithFactTable, const QByteArray &UserData) {
  if (!(Sections & WrittenSections))
    return;
  if (!IsActive())
    throw Exception(CubeText(CubeTexts::xhecCantSaveInactiveGrid));
  WriteContainerStart(Plain);
  // The cube goes before the layouts: LoadFromStream accepts a layout in an inactive view only
  // when it has already read a cube section.
  if (Sections.testFlag(TGridSection::Cube))
    FCube->WriteBodySection(Plain, WithFactTable);
  if (Sections.testFlag(TGridSection::PivotStates))
    WriteObject(Plain, FPivotStates.get(), tagPivotStates);
  if (Sections.testFlag(TGridSection::CurrentState)) {
    std::unique_ptr<TPivotState> State = CapturePivotState(MemberModeOf(Sections));
    WriteObject(Plain, State.get(), tagCurrentState);
  }
  if (Sections.testFlag(TGridSection::FunctionDefs)) {
    TFunctionDefsSection Defs(FFunctionDefs.get());
    WriteObject(Plain, &Defs, tagFunctionDefs);
  }
  if (Sections.testFlag(TGridSection::SubFunctionDefs)) {
    TSubFunctionDefsSection Defs(FSubFunctionDefs.get());
    WriteObject(Plain, &Defs, tagSubFunctionDefs);
  }
  // Empty user data gets no tag at all; loading then returns its default empty array.
  if (!UserData.isEmpty()) {
    WriteTag(Plain, tagUserData);
    WriteBinary(Plain, UserData.constData(), int32_t(UserData.size()));
  }
  // The reader's loop ends only at this tag, so it is written even when no user data follows the
  // sections.
  WriteTag(Plain, tagContainerEnd);
}

void TGridInfo::SaveToFile(const QString &FileName, TGridSections Sections, const QByteArray &UserData) {
  // Nothing to write leaves the old file alone.
  if (!(Sections & WrittenSections))
    return;
  // The image is finished before the file object is made, so an inactive grid raises without
  // touching the disk.
  TMemoryStream Image;
  SaveToStream(Image, Sections, true, UserData);
  TReplacingFileStream File(FileName);
  File.WriteBuffer(Image.Memory(), Image.Size());
  File.Commit();
}

QByteArray TGridInfo::LoadFromStream(TStream &Stream, TMemberRestoreMode RestoreMode) {
  TStream *Container = nullptr;
  // Stays in scope to the end of the load, since S may refer to a stream it owns.
  auto Holder = OpenSavedContainer(Stream, Container);
  TStream &S = *Container;
  CheckTag(S, tagContainer);
  // Everything is read and checked aside first.
  std::optional<TCubeData> CubeData;
  std::unique_ptr<TPivotStates> States;
  std::unique_ptr<TPivotState> Current;
  std::unique_ptr<TFunctionDefs> Functions;
  std::unique_ptr<TSubFunctionDefs> SubFunctions;
  QByteArray UserData;
  // Sections are told apart by tag, so each may be absent; a repeated one replaces what was read
  // before it.
  for (;;) {
    const uint16_t Tag = ReadTag(S);
    if (Tag == tagContainerEnd)
      break;
    switch (Tag) {
    case tagVersion: CheckSavedVersion(S); break;
    case tagCube:
      if (!FCube)
        throw Exception(CubeText(CubeTexts::xhCantRestoreCubeWithoutCube));
      // Only parsed here; the cube keeps its present data until AdoptLoadedData below.
      CubeData = FCube->ReadBodySection(S);
      break;
    case tagPivotStates:
    case tagCurrentState:
      // A layout needs dimensions to bind to: those of a cube section read earlier in this stream,
      // or those of the cube already open.
      if (!CubeData && !IsActive())
        throw Exception(CubeText(CubeTexts::xhCantRestoreInactiveGrid));
      if (Tag == tagPivotStates) {
        States = std::make_unique<TPivotStates>();
        ReadObject(S, *States);
      } else {
        Current = std::make_unique<TPivotState>();
        ReadObject(S, *Current);
      }
      break;
    case tagFunctionDefs: {
      // Made without a view, so filling it cannot reach this one; Assign hands the content over
      // once the whole stream has been read.
      Functions = std::make_unique<TFunctionDefs>(nullptr);
      TFunctionDefsSection Section(Functions.get());
      ReadObject(S, Section);
      break;
    }
    case tagSubFunctionDefs: {
      SubFunctions = std::make_unique<TSubFunctionDefs>(nullptr);
      TSubFunctionDefsSection Section(SubFunctions.get());
      ReadObject(S, Section);
      break;
    }
    case tagUserData: UserData = ReadBinary(S); break;
    // An unknown tag is passed over with its value, so the sections after it can still be read.
    default: SkipValue(S);
    }
  }

  // All of it is good: now the view changes.
  if (CubeData)
    FCube->AdoptLoadedData(std::move(*CubeData));
  if (Functions)
    FFunctionDefs->Assign(Functions.get());
  if (SubFunctions)
    FSubFunctionDefs->Assign(SubFunctions.get());
  if (States && IsActive())
    FPivotStates = std::move(States);
  if (Current && IsActive()) {
    // This runs in an update bracket of its own, which rebuilds the view, so new definitions need
    // a separate update only when no layout is applied.
    ApplyPivotState(*Current, RestoreMode);
  } else if ((Functions || SubFunctions) && IsActive()) {
    // Which functions users may choose decides the data columns.
    TGridUpdate Update(this, TViewChange::SubLevels);
  }
  return UserData;
}

QByteArray TGridInfo::LoadFromFile(const QString &FileName, TMemberRestoreMode RestoreMode) {
  return ReadSavedFile(FileName, [&](TStream &File) { return LoadFromStream(File, RestoreMode); });
}

void TGridInfo::ApplyInitPivotState() {
  // Taking the arguments empties the member, so a second call finds nothing to load.
  const std::unique_ptr<TInitPivotStateArgs> Args = TakeInitPivotStateArgs();
  if (Args && Args->Stream)
    LoadFromStream(*Args->Stream, Args->RestoreMode);
}
