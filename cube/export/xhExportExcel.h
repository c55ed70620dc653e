#pragma once
// The grid put into a running spreadsheet application through its automation interface:
// a new workbook (or one from a template), whole ranges formatted first (corner, column
// and row captions, data, the whole block), a cell's own call only where its font,
// colour, alignment or borders differ, every value sent in one array at the end, then
// merges, page setup and column widths. ExportToFile starts a private application,
// saves the workbook under the file name and ends the application whatever happens;
// ExportToApplication works in an application the caller holds and leaves the workbook
// open.

#include "cube/export/xhExport.h"
#include "platform/automation/SpreadsheetAutomation.h"

#include <functional>
#include <memory>

class TVorantisGridExportToExcel : public TVorantisGridExport {
  Q_OBJECT
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(QString Template READ Template WRITE SetTemplate)
  Q_PROPERTY(int StartExcelCol READ StartExcelCol WRITE SetStartExcelCol)
  Q_PROPERTY(int StartExcelRow READ StartExcelRow WRITE SetStartExcelRow)
  Q_CLASSINFO("stored:AutoSize", "AutoSizeStored")
  Q_CLASSINFO("default:Template", "")
  Q_CLASSINFO("default:StartExcelCol", "1")
  Q_CLASSINFO("default:StartExcelRow", "1")

public:
  using TStarter = std::function<std::unique_ptr<ISpreadsheetApplication>()>;

  explicit TVorantisGridExportToExcel(TComponent *AOwner = nullptr);
  ~TVorantisGridExportToExcel() override;

  Q_INVOKABLE bool AutoSizeStored() const { return IsAutoSizeStored(); }
  QString Template() const { return FTemplate; }
  void SetTemplate(const QString &Value) { FTemplate = Value; }
  int StartExcelCol() const { return FStartExcelCol; }
  void SetStartExcelCol(int Value) { FStartExcelCol = Value; }
  int StartExcelRow() const { return FStartExcelRow; }
  void SetStartExcelRow(int Value) { FStartExcelRow = Value; }

  // What ExportToFile starts: LibreOffice Calc (StartCalc) unless replaced.
  void SetStarter(TStarter Value) { FStarter = std::move(Value); }

  // A new workbook in a started application, saved as FileName (its extension names the
  // format); the workbooks are closed and the application quits whatever happens. With
  // nothing to export no file is written.
  void ExportToFile(const QString &AFileName) override;
  // Into App with the grid's first cell at sheet column Col and row Row (from 1); the
  // workbook stays open.
  void ExportToApplication(ISpreadsheetApplication *App, int Col, int Row);

  ISpreadsheetApplication *App() const { return FApp; }

  // The application's horizontal alignment of a cell's.
  static int ExcelAlignment(TAlignment Alignment);
  // Names equal without regard to case, colour, size and styles equal.
  static bool FontsEqual(const TFont &A, const TFont &B);

protected:
  void CalcPageBreaks() override;
  void BeginExport() override;
  void EndExport() override;
  void ExportCell(int Col, int Row) override;
  void ExportColontitle(TxhColontitle *Colontitle) override;
  void ExportColWidth(int Col) override;
  void ExportPageHeader(int PageIndex) override;
  void ExportPageFooter(int PageIndex) override;
  QString GetMacroValue(const QString &Name, const QString &Value) override;

private:
  // Each property read first and written only when it differs; the colour unless clDefault.
  void SetFont(ISheetFont &Target, const TFont &Font);
  std::unique_ptr<ISheetRange> SheetRange(int Top, int Left, int Bottom, int Right);
  void FormatRange(int Top, int Left, int Bottom, int Right, const TFont &Font, TColor Color);
  int DataTopRow() const;
  void MergeArea(int Left, int Top, int Right, int Bottom);
  void MergeRange(int Top, int Left, int Bottom, int Right);
  void ReleaseRun();
  // Run prepares a page header or footer: its macros become the application's codes.
  void WithPageCodes(const std::function<void()> &Run);

  QString FTemplate;
  int FStartExcelCol = 1;
  int FStartExcelRow = 1;
  TStarter FStarter;

  ISpreadsheetApplication *FApp = nullptr;
  int FOriginCol = 1;
  int FOriginRow = 1;
  std::unique_ptr<IWorkbook> FWorkbook;
  std::unique_ptr<ISheet> FSheet;
  TSheetValues FDataArray;
  bool FWorkbookMade = false;
  bool FPageColontitle = false; // a page header or footer is being prepared
};
