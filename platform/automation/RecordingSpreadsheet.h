#pragma once
// A spreadsheet application that records every automation call as one line of text,
// for tests of what a caller asks and in which order: "Workbooks.Add()", "Cells(5,3)",
// "Range(C5:E9).Font.Bold := True", "C6.Borders(7).LineStyle := -4142",
// "Range(C5:E9).Value := [5x3]", "PageSetup.CenterHeader := Strona &P". Cells and ranges
// are named by their A1 address. A property read ("Range(C5:E9).Font.Name?") answers the
// last value written to a block holding the one asked, else the new sheet's default.
// A call can be made to fail, and the objects handed out are counted while they live.

#include "platform/automation/SpreadsheetAutomation.h"

#include <QStringList>
#include <memory>

struct TRecordingState;

class TRecordingSpreadsheet : public ISpreadsheetApplication {
public:
  TRecordingSpreadsheet();
  ~TRecordingSpreadsheet() override;

  std::unique_ptr<IWorkbooks> Workbooks() override;
  std::unique_ptr<IWorkbook> ActiveWorkbook() override;
  std::unique_ptr<ISheet> ActiveSheet() override;
  void SetVisible(bool Value) override;
  void Quit() override;
  int64_t CallCount() const override;

  // The calls so far, one line each.
  const QStringList &Calls() const;
  // The calls whose line starts with Prefix.
  QStringList CallsStartingWith(const QString &Prefix) const;
  // The call of that number (from 1) raises ESpreadsheetError "Automation call failed: ...";
  // 0: none does.
  void SetFailAt(int Call);
  // Every call whose line contains Text raises.
  void SetFailOn(const QString &Text);
  // Objects handed out and not released yet.
  int LiveObjects() const;
  // The values last given to a range as a whole, and that range.
  const TSheetValues &LastValues() const;
  TSheetArea LastValuesArea() const;

  // "C5", or "C5:E9" for a block.
  static QString Address(const TSheetArea &Area);

private:
  std::shared_ptr<TRecordingState> FState;
};
