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
