// The records of the collected cells: the shared string table with its CONTINUE records
// and index, and the cell records with runs of numbers and of blanks.

#include "cube/export/xhExportXLS_p.h"
#include "cube/export/xhXLS.h"

#include "platform/rtl/AnsiCodePage.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

enum : uint16_t {
  XlsSST = 0x00FC,
  XlsContinue = 0x003C,
  XlsExtSST = 0x00FF,
  XlsBlank = 0x0201,
  XlsMulBlank = 0x00BE,
  XlsLabelSST = 0x00FD,
  XlsLabel = 0x0204,
  XlsNumber = 0x0203,
  XlsRK = 0x027E,
  XlsMulRK = 0x00BD,
};

// The longest shared string, in characters.
constexpr qsizetype XlsMaxStringLength = 32767;
// A run of blanks or numbers covers at most a sheet's 256 columns.
constexpr int XlsMaxRun = 256;

// The characters of an SST string: at most 32,767, never half a surrogate pair.
qsizetype XlsStringLength(const QString &Text) {
  qsizetype N = std::min(Text.size(), XlsMaxStringLength);
  if (N < Text.size() && N > 0 && Text[N - 1].isHighSurrogate())
    --N;
  return N;
}

} // namespace

bool XLSEncodeRK(double X, uint32_t &RK) {
  if (!std::isfinite(X))
    return false;
  for (uint32_t Flag = 0; Flag < 2; ++Flag) {
    const double Y = Flag ? X * 100 : X;
    // A reader divides by 100 again: only when that gives X back.
    if (Flag && Y / 100 != X)
      continue;
    uint64_t Bits;
    std::memcpy(&Bits, &Y, 8);
    if ((Bits & 0x3FFFFFFFFull) == 0) { // the high 32 bits hold the whole double
      RK = uint32_t(Bits >> 32) | Flag;
      return true;
    }
    if (Y == std::floor(Y) && Y >= -536870912.0 && Y <= 536870911.0) {
      RK = uint32_t(int32_t(Y)) << 2 | 2 | Flag;
      return true;
    }
  }
  return false;
}

QByteArray XLSBytes8(QStringView Text) {
  QByteArray Bytes;
  AppendWideToAnsi(Bytes, Text.left(255), TUndefinedBytes::Refused);
  return Bytes;
}

void XLSWriteSST(TXLSRecordWriter &W, TXLSSST &SST) {
  const int Max = W.MaxRecordData;
  int Remaining = Max;
  W.Begin(XlsSST);
  int64_t RecordStart = W.RecordStart();
  W.Put32(uint32_t(SST.TotalCount()));
  W.Put32(uint32_t(SST.Count()));
  Remaining -= 8;
  const auto StartContinue = [&] {
    W.Patch16(RecordStart + 2, uint16_t(Max - Remaining));
    W.Begin(XlsContinue);
    RecordStart = W.RecordStart();
    Remaining = Max;
  };
  TXLSExtSST Ext;
  Ext.SetBucketSize(SST.Count());
  // The index stays one record: a bucket that would not fit is left out (readers then
  // search from the bucket before).
  const int MaxBuckets = (Max - 2) / 8;
  for (int32_t I = 0; I < SST.Count(); ++I) {
    const TXLSSSTRec &S = *SST.Items(I);
    if (Remaining <= 15) // a string's header never splits, and some characters follow it
      StartContinue();
    if (I % Ext.BucketSize() == 0 && Ext.Count() < MaxBuckets)
      Ext.AddBucket(uint32_t(W.Position()), uint16_t(W.Position() - RecordStart));
    const qsizetype Length = XlsStringLength(S.Text);
    const uint8_t Options = S.Unicode ? 1 : 0;
    W.Put16(uint16_t(Length));
    W.Put8(Options);
    Remaining -= 3;
    const int CharBytes = S.Unicode ? 2 : 1;
    for (qsizetype Done = 0;;) {
      // A UTF-16 character never splits: one byte of room may stay empty.
      const qsizetype Take = std::min<qsizetype>(Length - Done, Remaining / CharBytes);
      const QStringView Whole = QStringView(S.Text).left(Length);
      if (S.Unicode)
        W.PutUTF16(Whole, Done, Take);
      else
        W.PutLatin1(Whole.mid(Done, Take));
      Remaining -= int(Take) * CharBytes;
      Done += Take;
      if (Done == Length)
        break;
      StartContinue();
      W.Put8(Options); // the rest of the string says again how it is stored
      Remaining -= 1;
    }
  }
  W.Patch16(RecordStart + 2, uint16_t(Max - Remaining));
  W.Begin(XlsExtSST);
  W.Put16(Ext.BucketSize());
  for (int32_t I = 0; I < Ext.Count(); ++I) {
    W.Put32(Ext.Items(I).StreamPos);
    W.Put16(Ext.Items(I).RecordOffset);
    W.Put16(0);
  }
  W.End();
}

void XLSWriteCells(TXLSRecordWriter &W, TXLSCells &Cells, bool BIFF8) {
  const bool B8 = BIFF8;
  // The pending run of RK numbers of one row.
  struct TRKCell {
    uint16_t XF;
    uint32_t RK;
  };
  std::array<TRKCell, XlsMaxRun> Run;
  int RunCount = 0;
  uint16_t RunRow = 0, RunFirst = 0, RunLast = 0;
  const auto Flush = [&] {
    if (RunCount == 1) {
      W.Begin(XlsRK);
      W.Put16(RunRow);
      W.Put16(RunFirst);
      W.Put16(Run[0].XF);
      W.Put32(Run[0].RK);
      W.End();
    } else if (RunCount > 1) {
      W.Begin(XlsMulRK);
      W.Put16(RunRow);
      W.Put16(RunFirst);
      for (int I = 0; I < RunCount; ++I) {
        W.Put16(Run[I].XF);
        W.Put32(Run[I].RK);
      }
      W.Put16(RunLast);
      W.End();
    }
    RunCount = 0;
  };
  const int32_t N = Cells.Count();
  for (int32_t I = 0; I < N;) {
    const TXLSCell *Cell = Cells.Items(I);
    const auto Row = uint16_t(Cell->Row);
    const auto Col = uint16_t(Cell->Col);
    const auto XF = uint16_t(Cell->XFIndex());
    if (RunCount > 0 && (Row != RunRow || Cell->Kind() != TXLSCellKind::Number))
      Flush();
    switch (Cell->Kind()) {
    case TXLSCellKind::Blank: {
      // The blanks that follow it side by side in its row.
      int32_t J = I + 1;
      while (J < N && J - I < XlsMaxRun) {
        const TXLSCell *Next = Cells.Items(J);
        if (Next->Kind() != TXLSCellKind::Blank || Next->Row != Cell->Row || Next->Col != Cells.Items(J - 1)->Col + 1)
          break;
        ++J;
      }
      if (J - I == 1) {
        W.Begin(XlsBlank);
        W.Put16(Row);
        W.Put16(Col);
        W.Put16(XF);
      } else {
        W.Begin(XlsMulBlank);
        W.Put16(Row);
        W.Put16(Col);
        for (int32_t K = I; K < J; ++K)
          W.Put16(uint16_t(Cells.Items(K)->XFIndex()));
        W.Put16(uint16_t(Cells.Items(J - 1)->Col));
      }
      W.End();
      I = J;
      continue;
    }
    case TXLSCellKind::String: {
      const auto *S = static_cast<const TXLSStringCell *>(Cell);
      if (B8) {
        W.Begin(XlsLabelSST);
        W.Put16(Row);
        W.Put16(Col);
        W.Put16(XF);
        W.Put32(uint32_t(S->SST->Index));
      } else {
        const QByteArray Bytes = XLSBytes8(S->GetText());
        W.Begin(XlsLabel);
        W.Put16(Row);
        W.Put16(Col);
        W.Put16(XF);
        W.Put16(uint16_t(Bytes.size()));
        W.PutBytes(Bytes.constData(), Bytes.size());
      }
      W.End();
      break;
    }
    case TXLSCellKind::Number: {
      const double Value = static_cast<const TXLSNumberCell *>(Cell)->Value;
      uint32_t RK;
      if (B8 && XLSEncodeRK(Value, RK) && (RunCount == 0 || (RunLast + 1 == Col && RunCount < XlsMaxRun))) {
        if (RunCount == 0) {
          RunRow = Row;
          RunFirst = Col;
        }
        Run[size_t(RunCount++)] = {XF, RK};
        RunLast = Col;
        break;
      }
      Flush();
      W.Begin(XlsNumber);
      W.Put16(Row);
      W.Put16(Col);
      W.Put16(XF);
      W.PutDouble(Value);
      W.End();
      break;
    }
    }
    ++I;
  }
  Flush();
}
