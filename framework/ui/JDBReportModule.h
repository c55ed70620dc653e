#pragma once
// The report service: prints any data set, or a shell's, as a table report built by a
// TColumnList over the template, after the settings dialog, keeping the per-report
// settings and the style sheet through the profile service when there is one. Reached
// through IDBReport in the variable DBReport.

#include "framework/core/JDataModuleIntf.h"
#include "framework/ui/JDBFReport.h"
#include "framework/ui/JPropContr.h"
#include "platform/rtl/Variant.h"

#include <memory>

// How a report goes out.
enum class TReportOutputMode : int {
  Print = 0,     // on the report's printer, without a dialog
  Preview = 1,   // also 2, 4, 5 and 6
  Pdf = 3,       // a PDF file named after the prefix and the title
};

class IDBReport : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{D11F8203-D9BF-4238-88A1-190109C83450}")
  // Shell becomes the column list's shell; then PrintDataSet with its data set.
  virtual bool PrintShell(const QString &ReportName, TPersistentDataSetShell *Shell, int Mode, const Variant &ValueA,
                          const Variant &FilePrefix, QObject *Owner, const QString &Title,
                          const QString &TemplateFile) = 0;
  // Builds and outputs the report; False in every case.
  virtual bool PrintDataSet(const QString &ReportName, TDataSet *DataSet, int Mode, const Variant &ValueA,
                            const Variant &FilePrefix, QObject *Owner, const QString &Title,
                            const QString &TemplateFile) = 0;
  // Running and page sums on, everything else off or empty.
  virtual void ResetReportParams() = 0;
  // The shell only when given.
  virtual void SetReportParams(bool SumAggActive, bool SumFolioActive, bool GroupActive, bool GroupShowFooter,
                               bool GroupBreakPage, const QString &GroupField, const QString &GroupExpr,
                               const QString &GroupSortFields, TPersistentDataSetShell *Shell) = 0;
};

class TDMDBReport : public TDataModuleIntf, public IDBReport {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TDMDBReport(TComponent *AOwner = nullptr);
  ~TDMDBReport() override;

  TColumnList *ColumnList() const { return FColumnList.get(); }
  TStoredContainer *StylesContainer() const { return FStylesContainer; }
  TPropsContainer *PropsContainerStyle() const { return FPropsContainerStyle; }

  bool PrintShell(const QString &ReportName, TPersistentDataSetShell *Shell, int Mode, const Variant &ValueA,
                  const Variant &FilePrefix, QObject *Owner, const QString &Title,
                  const QString &TemplateFile) override;
  bool PrintDataSet(const QString &ReportName, TDataSet *DataSet, int Mode, const Variant &ValueA,
                    const Variant &FilePrefix, QObject *Owner, const QString &Title,
                    const QString &TemplateFile) override;
  void ResetReportParams() override;
  void SetReportParams(bool SumAggActive, bool SumFolioActive, bool GroupActive, bool GroupShowFooter,
                       bool GroupBreakPage, const QString &GroupField, const QString &GroupExpr,
                       const QString &GroupSortFields, TPersistentDataSetShell *Shell) override;

  // Stored settings of ReportName through the profile service (nothing without one).
  void LoadSettings(const QString &ReportName);
  void SaveSettings(const QString &ReportName);

private:
  std::unique_ptr<TColumnList> FColumnList;
  TStoredContainer *FStylesContainer;
  TPropsContainer *FPropsContainerStyle;
};

// The PDF file of a report: Prefix, then Title with blanks for its separators, then
// "_p1.pdf"; "/", "," and ";" of the file name (never of the prefix's folder) become "_".
QString ReportPdfFileName(const QString &Prefix, const QString &Title);
// The filter that keeps the checked rows under OldFilter.
QString CheckedRowsFilter(const QString &OldFilter, const QString &CheckField);

// The "JDBReportModule" entry of the "UIServices" start-up slot (after "JfrxClass").
void InstallDBReportStartupUnits();
void DBReportModuleInitialization();
void DBReportModuleFinalization();
