#pragma once
// Table reports in tests: a data set of numbered rows, the shipped style sheet, a fixed
// measurer so that geometry comes out in round numbers, and a profile store that keeps
// each stored component's text under its identity.

#include "UiTestSupport.h"

#include "MemoryProfile.h"
#include "framework/core/JClasses.h"
#include "framework/core/JProps.h"
#include "framework/ui/JDBFReport.h"
#include "platform/data/ClientDataSetTestSupport.h"
#include "platform/gui/TextMeasurer.h"

#include <QProcess>
#include <QStandardPaths>
#include <map>

namespace DBReportTest {

inline QString SourceFile(const char *Name) {
  return qEnvironmentVariable("KELMO_SOURCE_DIR") + QStringLiteral("/framework/ui/") + QLatin1String(Name);
}

// The shipped style file for a scope.
struct TStylesFileScope {
  QString Old = ReportStylesFileName;
  explicit TStylesFileScope(const QString &Name = SourceFile("DBReportStyles.XML")) { ReportStylesFileName = Name; }
  ~TStylesFileScope() { ReportStylesFileName = Old; }
};

struct TRow {
  int Id;
  QString Name;
  int64_t Cents;
  QString Country;
  int Checked;
};

// Amounts exact in cents; countries in runs; every third row checked.
inline std::vector<TRow> MakeRows(int Count) {
  static const char *const Countries[] = {"Austria", "Belgia", "Czechy", "Dania"};
  std::vector<TRow> Rows;
  for (int I = 1; I <= Count; ++I)
    Rows.push_back({I, QStringLiteral("Pozycja %1").arg(I), int64_t(I) * 7919 % 100003 - 30000,
                    QString::fromLatin1(Countries[(I - 1) * 4 / Count]), I % 3 == 0 ? 1 : 0});
  return Rows;
}

// ID, NAZWA, KWOTA (float, "0.00"), KRAJ, ZAZN (the check field).
inline TClientDataSet *MakeData(TComponent *Owner, const std::vector<TRow> &Rows) {
  TClientDataSet *D = MakeClientDataSet(
      Owner, {{"ID", ftInteger}, {"NAZWA", ftString, 30}, {"KWOTA", ftFloat}, {"KRAJ", ftString, 20}, {"ZAZN", ftInteger}});
  for (const TRow &R : Rows)
    D->AppendRecord({Variant(R.Id), Variant(R.Name), Variant(double(R.Cents) / 100), Variant(R.Country), Variant(R.Checked)});
  static_cast<TNumericField *>(D->FieldByName(QStringLiteral("KWOTA")))->SetDisplayFormat(QStringLiteral("0.00"));
  D->FieldByName(QStringLiteral("NAZWA"))->SetDisplayLabel(QStringLiteral("Nazwa"));
  D->FieldByName(QStringLiteral("KWOTA"))->SetDisplayLabel(QStringLiteral("Kwota"));
  D->FieldByName(QStringLiteral("KRAJ"))->SetDisplayLabel(QStringLiteral("Kraj"));
  D->FieldByName(QStringLiteral("ZAZN"))->SetVisible(false);
  D->First();
  return D;
}

// A profile store keeping the text of each stored component under its identity.
class TStoredProfile : public TMemoryProfile {
public:
  std::map<QString, QString> Entries;
  int Loads = 0, StoredSaves = 0;
  void LoadForStored(IProfileStored *Store) override {
    ++Loads;
    auto It = Entries.find(Store->GetStored_IdStored());
    if (It != Entries.end())
      Store->SetStoredText(It->second);
  }
  void SaveForStored(IProfileStored *Store) override {
    ++StoredSaves;
    Entries[Store->GetStored_IdStored()] = Store->GetStoredText();
  }
};

// The standard output of a program (empty when it is missing or fails).
inline QString RunTool(const QString &Program, const QStringList &Args, int *ExitCode = nullptr) {
  QProcess P;
  P.start(QStandardPaths::findExecutable(Program), Args);
  P.waitForFinished(120000);
  if (ExitCode)
    *ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
  return QString::fromUtf8(P.readAllStandardOutput());
}

inline QString PdfPageText(const QString &File, int Page) {
  return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(Page),
                                           QStringLiteral("-l"), QString::number(Page), File, QStringLiteral("-")});
}

inline bool HavePdfTools() {
  for (const char *T : {"pdftotext", "pdfinfo", "qpdf"})
    if (QStandardPaths::findExecutable(QLatin1String(T)).isEmpty())
      return false;
  return true;
}

} // namespace DBReportTest
