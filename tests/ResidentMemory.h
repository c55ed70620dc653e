#pragma once
// The resident memory of this process, from /proc/self/status: now (VmRSS) and
// at its peak (VmHWM), in MB. ResetPeak starts the peak again from now, so a
// check can take the peak of one operation (false where the system cannot).

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstring>

inline double ProcessStatusMB(const char *Field) {
  QFile Status(QStringLiteral("/proc/self/status"));
  if (!Status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &Line : Status.readAll().split('\n'))
    if (Line.startsWith(Field))
      return Line.mid(qsizetype(strlen(Field))).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

inline double ResidentNowMB() { return ProcessStatusMB("VmRSS:"); }
// The peak of this process image: getrusage's peak also keeps that of the
// process before exec, so a child started by a large parent would report the parent's.
inline double PeakMB() { return ProcessStatusMB("VmHWM:"); }

inline bool ResetPeak() {
  QFile ClearRefs(QStringLiteral("/proc/self/clear_refs"));
  return ClearRefs.open(QIODevice::WriteOnly) && ClearRefs.write("5") == 1;
}

// The peak resident memory added since the watch was made (the peak started
// again then where the system allows).
class TPeakWatch {
public:
  TPeakWatch() : FReset(ResetPeak()), FBefore(FReset ? ResidentNowMB() : PeakMB()) {}
  double AddedMB() const { return PeakMB() - FBefore; }

private:
  bool FReset;
  double FBefore;
};
