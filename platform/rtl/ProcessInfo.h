#pragma once
// Facts about the running program and the system it runs on, read from Linux
// (/proc and uname) where the original read Windows.

#include <QString>

// Full path of the executable (/proc/self/exe); empty when unreadable.
QString ExecutablePath();
// True while a tracer (debugger) is attached: TracerPid in /proc/self/status
// is not zero.
bool IsDebuggerAttached();

// The kernel's name, release and version (uname).
struct TSystemRelease {
  QString SysName; // "Linux"
  QString Release; // "6.1.0-18-amd64"
  QString Version; // "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)"
};
TSystemRelease SystemRelease();

// Processors this program may run on that other programs leave idle: those
// it may use (its affinity) less the system's load of the last minute,
// counting the calling thread as idle; at least 1.
int IdleProcessors();
