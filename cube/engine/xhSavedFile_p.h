#pragma once
// The saved-file container shared by cube and grid files: its tags, its start,
// and opening a saved stream compressed or not.

#include "cube/engine/xhVorantis.h"

constexpr uint16_t tagContainer = 0x1200, tagCube = 0x1205, tagPivotStates = 0x120A, tagCurrentState = 0x120F,
                   tagUserData = 0x1214, tagFunctionDefs = 0x1219, tagSubFunctionDefs = 0x121A,
                   tagVersion = 0x121E, tagContainerEnd = 0x12FF;

// The container's start tag and its version (always written in 16 bits).
void WriteContainerStart(TStream &Stream);
// Reads a version value; below the first readable version raises.
void CheckSavedVersion(TStream &Stream);
// The container as an uncompressed stream: Stream itself (nil returned), or a
// decompressed copy the caller keeps; "Invalid stream format" when Stream
// holds no saved container.
std::unique_ptr<TMemoryStream> OpenSavedContainer(TStream &Stream, TStream *&Container);

// Read(Stream) on the saved file FileName; a format error it raises is raised again
// naming the file ("Invalid stream format: "/path""), the failed check kept in its
// Detail: the users' text alone did not say which file was damaged.
template <class F> auto ReadSavedFile(const QString &FileName, F &&Read) {
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  try {
    return Read(File);
  } catch (const EStreamError &E) {
    throw EStreamError(QStringLiteral("%1: \"%2\"").arg(E.Message(), FileName), E.Detail());
  }
}
