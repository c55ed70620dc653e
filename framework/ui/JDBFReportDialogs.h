#pragma once
// The dialogs of the table reports: the report settings ("Ustawienia dotyczące
// raportu") and one style set's sections ("Sekcje wydruku raportu").

#include "framework/controls/E_OkCancelDlg.h"
#include "framework/ui/JDBFReport.h"

#include <functional>

class QCheckBox;
class QPrinter;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDBHistComboBox;

class TECustomWDReport : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TECustomWDReport(QWidget *AOwner = nullptr);
  ~TECustomWDReport() override;

  // Fills the controls from Page and List (the change handlers quiet meanwhile); a list
  // without a report is reset first (its printer gives the papers).
  void LoadFrom(TReportPage &Page, TColumnList &List);
  // Writes the controls back.
  void ApplyTo(TReportPage &Page, TColumnList &List);

  QTabWidget *Tabs;
  // The title box keeps the titles entered before while HistoryDataSource is set (system
  // id: the browse shell's ActivityIdent, -1 without one; SubId 1001).
  TDBHistComboBox *cbTitle;
  QComboBox *cbPaper, *cbWrapData, *cbWrapTitle, *cbGroupField;
  QLabel *lblPrinter, *lblStyle;
  QDoubleSpinBox *edWidth, *edHeight, *edLeft, *edRight, *edTop, *edBottom;
  QRadioButton *rbPortrait, *rbLandscape;
  QCheckBox *chShowLP, *chLocalLP, *chSumAgg, *chSumFolio, *chGroupActive, *chGroupFooter, *chGroupBreak,
      *chGroupValue, *chGroupLabel, *chFitLast, *chDateStamp, *chAllSums, *chPageNo;
  QListWidget *lbStyles;
  QPushButton *btPrinterSetup, *btPageSetup;
  QPushButton *btSetDefault, *btEditSelected, *btEditCurrent, *btCopyStyle, *btDeleteStyle;
  QWidget *pbHeader, *pbBody, *pbSummary;
  // The owned copy of the settings as published properties.
  TSavedRepParams *SavedParams;

private:
  void FillPapers();
  void PrinterChanged(const QPrinter &Printer);
  void FillStyles(const QString &Selected);
  void StyleSelected();
  void PaperChosen();
  void GroupingChanged();
  TColumnList *FList = nullptr;
  TReportPage *FPage = nullptr;
  bool FLoading = false, FInPaper = false;
};

class TEStylesWDReport : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEStylesWDReport(QWidget *AOwner = nullptr);
  void LoadFrom(const TReportStyles &Styles);
  TReportStyles Styles;

  QListWidget *lbSections;
  QComboBox *cbFont;
  QPushButton *btColor, *btTop, *btBottom, *btLeft, *btRight, *btAll, *btNone;
  QWidget *pbPreview;

private:
  TReportStyle *Current();
  void ShowCurrent();
  void ToggleSide(uint8_t Side);
};

// The page setup dialog on Printer (margins and paper); True on OK. Tests replace it.
extern std::function<bool(QPrinter &Printer)> ReportPageSetupDialog;

// Draws a cell of Style with Text into Rect (the previews).
void PaintStyleCell(QPainter &Painter, const QRect &Rect, const TReportStyle &Style, const QString &Text,
                    Qt::Alignment Align);
