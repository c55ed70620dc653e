#pragma once
// The grid as a spreadsheet of one sheet in Excel's binary format, without Excel: a BIFF8
// workbook (the "Workbook" stream of a compound file) or a bare BIFF4 sheet stream. The
// cell walk only collects cells, fonts, number formats, cell formats and merged ranges in
// the XLS model; when it is over every record is written into memory in one pass, and the
// finished file goes to the output in one write, so a failure leaves nothing behind.
//
// Sheets are at most 256 columns by 65,536 rows (BIFF keeps 16-bit positions); a larger
// export is refused before anything is written.

#include "cube/export/xhExport.h"
#include "cube/export/xhXLS.h"

#include <QByteArray>
#include <memory>

namespace XhXLSEnums {
Q_NAMESPACE
enum TBIFF_Version : uint8_t { BIFF4, BIFF8 };
Q_ENUM_NS(TBIFF_Version)
} // namespace XhXLSEnums

using namespace XhXLSEnums;

class TXLSRecordWriter;

using TGetSheetNameEvent = std::function<void(TObject *Sender, QString &SheetName)>;

class TVorantisGridExportToXLS : public TVorantisGridExport {
  Q_OBJECT
  Q_PROPERTY(bool Protect READ Protect WRITE SetProtect)
  Q_PROPERTY(TBIFF_Version BiffVersion READ BiffVersion WRITE SetBiffVersion)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
  Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)
  Q_CLASSINFO("default:Protect", "false")
  Q_CLASSINFO("default:BiffVersion", "BIFF8")
  Q_CLASSINFO("type:BorderColor", "TColor")
  Q_CLASSINFO("default:BorderColor", "536870911")
  Q_CLASSINFO("stored:SheetName", "SheetNameStored")

public:
  // Extension "xls", BIFF8, borders in the automatic colour.
  explicit TVorantisGridExportToXLS(TComponent *AOwner = nullptr);
  ~TVorantisGridExportToXLS() override;

  // BIFF4 only: the sheet is protected.
  bool Protect() const { return FProtect; }
  void SetProtect(bool V) { FProtect = V; }
  TBIFF_Version BiffVersion() const { return FBiffVersion; }
  void SetBiffVersion(TBIFF_Version V) { FBiffVersion = V; }
  // clDefault: the automatic colour (index 64).
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor V) { FBorderColor = V; }
  // "VorantisGrid" while none is set.
  QString SheetName() const;
  void SetSheetName(const QString &V) { FSheetName = V; }
  Q_INVOKABLE bool SheetNameStored() const;

  // Changes the sheet name just before it is written (BIFF8).
  TGetSheetNameEvent OnGetSheetName;

  // The model of the running export (nil outside one).
  TXLSGlobal *Model() const { return FModel.get(); }

protected:
  void GetCellSize(int Col, int Row, double &Width, double &Height) override;
  void CalcPageBreaks() override;
  void BeginExport() override;
  void EndExport() override;
  void ExportCell(int Col, int Row) override;
  void ExportColontitle(TxhColontitle *Colontitle) override;
  void ExportColWidth(int Col) override;

private:
  // Collects the merged range of the prepared cell at the sheet's Col, Row.
  void AddMerge(int Col, int Row);
  void WriteGlobals(TXLSRecordWriter &W);
  void WriteFormats(TXLSRecordWriter &W);
  void WriteSheet(TXLSRecordWriter &W);
  void WriteColontitle(TXLSRecordWriter &W, uint16_t Id, TxhColontitle *Colontitle);

  bool FProtect = false;
  TBIFF_Version FBiffVersion = BIFF8;
  TColor FBorderColor = clDefault;
  QString FSheetName;

  std::unique_ptr<TXLSGlobal> FModel;
  int FMaxRecordData = 8224;
  uint8_t FLineStyle = 1;
  uint8_t FBorderColorIndex = 64;
  int FTitleRow = 0;                // 1 when the grid header takes row 0
  std::unique_ptr<TXLSRecordWriter> FWriter; // while EndExport writes
};
