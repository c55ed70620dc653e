#pragma once
// A running spreadsheet application driven from outside, object by object, in the terms
// of the spreadsheet automation the program was written against: the application with
// its workbooks and active sheet, cells and ranges with font, interior, horizontal
// alignment, borders, number format, values and merging, the sheet's page setup and
// columns. Every object handed out is owned by the caller and released when it goes;
// every call that fails raises ESpreadsheetError naming the call.
//
// Values are those of that automation: colours 0x00BBGGRR, alignments, border indexes,
// line styles and weights, orientations and paper codes as the constants below; lengths
// in points; a column width in characters. An implementation maps them onto its own.
//
// Implementations: LibreOffice Calc over its UNO interface (CalcAutomation.h, a library
// loaded at run time) and a recording stand-in for tests (RecordingSpreadsheet.h).

#include "platform/rtl/Exception.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

KELMO_EXCEPTION(ESpreadsheetError, Exception)

namespace Spreadsheet {

// HorizontalAlignment.
constexpr int xlLeft = -4131;
constexpr int xlRight = -4152;
constexpr int xlCenter = -4108;
// Borders(Index).
constexpr int xlEdgeLeft = 7;
constexpr int xlEdgeTop = 8;
constexpr int xlEdgeBottom = 9;
constexpr int xlEdgeRight = 10;
// LineStyle.
constexpr int xlNone = -4142;
// Weight.
constexpr int xlHairline = 1;
constexpr int xlThin = 2;
constexpr int xlMedium = -4138;
constexpr int xlThick = 4;
// PageSetup.Orientation.
constexpr int xlPortrait = 1;
constexpr int xlLandscape = 2;

} // namespace Spreadsheet

// A cell's value: nothing, a number or a text (never read as a formula).
struct TSheetValue {
  enum TKind : uint8_t { Empty, Number, Text };
  TKind Kind = Empty;
  double NumberValue = 0;
  QString TextValue;

  static TSheetValue OfNumber(double V) { return {Number, V, {}}; }
  static TSheetValue OfText(const QString &V) { return {Text, 0, V}; }
  friend bool operator==(const TSheetValue &, const TSheetValue &) = default;
};

// The values of a block of cells, row by row.
class TSheetValues {
public:
  TSheetValues() = default;
  TSheetValues(int Rows, int Cols) : FRows(Rows), FCols(Cols), FItems(size_t(Rows) * size_t(Cols)) {}
  int Rows() const { return FRows; }
  int Cols() const { return FCols; }
  TSheetValue &At(int Row, int Col) { return FItems[size_t(Row) * size_t(FCols) + size_t(Col)]; }
  const TSheetValue &At(int Row, int Col) const { return FItems[size_t(Row) * size_t(FCols) + size_t(Col)]; }

private:
  int FRows = 0;
  int FCols = 0;
  std::vector<TSheetValue> FItems;
};

// A block of cells by its first and last row and column, counted from 1.
struct TSheetArea {
  int Top = 1, Left = 1, Bottom = 1, Right = 1;
  friend bool operator==(const TSheetArea &, const TSheetArea &) = default;
};

class ISheetFont {
public:
  virtual ~ISheetFont() = default;
  virtual QString Name() = 0;
  virtual void SetName(const QString &Value) = 0;
  virtual int Size() = 0;
  virtual void SetSize(int Value) = 0;
  virtual bool Bold() = 0;
  virtual void SetBold(bool Value) = 0;
  virtual bool Italic() = 0;
  virtual void SetItalic(bool Value) = 0;
  virtual bool Underline() = 0;
  virtual void SetUnderline(bool Value) = 0;
  virtual int32_t Color() = 0;
  virtual void SetColor(int32_t Value) = 0;
};

class ISheetInterior {
public:
  virtual ~ISheetInterior() = default;
  virtual int32_t Color() = 0;
  virtual void SetColor(int32_t Value) = 0;
};

// One edge of a range's cells (Borders(Index)), or all its borders (Borders).
class ISheetBorders {
public:
  virtual ~ISheetBorders() = default;
  virtual void SetWeight(int Value) = 0;
  virtual void SetLineStyle(int Value) = 0;
};

class ISheetRange {
public:
  virtual ~ISheetRange() = default;
  virtual TSheetArea Area() const = 0;
  virtual std::unique_ptr<ISheetFont> Font() = 0;
  virtual std::unique_ptr<ISheetInterior> Interior() = 0;
  virtual int HorizontalAlignment() = 0;
  virtual void SetHorizontalAlignment(int Value) = 0;
  // Every border of every cell of the range.
  virtual std::unique_ptr<ISheetBorders> Borders() = 0;
  // One edge (xlEdgeLeft ...) of every cell of the range.
  virtual std::unique_ptr<ISheetBorders> Borders(int Index) = 0;
  virtual void SetNumberFormat(const QString &Value) = 0;
  // The value of a single cell, or the values of the whole range (as many rows and columns).
  virtual void SetValue(const TSheetValue &Value) = 0;
  virtual void SetValues(const TSheetValues &Values) = 0;
  virtual void Merge() = 0;
  // Of a range of whole columns: their width in characters, or fitted to their contents.
  virtual void SetColumnWidth(int Characters) = 0;
  virtual void AutoFit() = 0;
};

class ISheetPageSetup {
public:
  virtual ~ISheetPageSetup() = default;
  // Margins in points.
  virtual void SetLeftMargin(double Value) = 0;
  virtual void SetRightMargin(double Value) = 0;
  virtual void SetTopMargin(double Value) = 0;
  virtual void SetBottomMargin(double Value) = 0;
  virtual void SetHeaderMargin(double Value) = 0;
  virtual void SetFooterMargin(double Value) = 0;
  virtual void SetOrientation(int Value) = 0;
  // A paper code, with that paper's portrait size in millimetres for an application that
  // sets paper by size.
  virtual void SetPaperSize(int Code, double WidthMM, double HeightMM) = 0;
  // Header and footer texts with the codes &P (page), &N (pages), &D (date), &T (time);
  // "&&" is an ampersand.
  virtual void SetCenterHeader(const QString &Value) = 0;
  virtual void SetCenterFooter(const QString &Value) = 0;
};

class ISheet {
public:
  virtual ~ISheet() = default;
  virtual std::unique_ptr<ISheetRange> Cells(int Row, int Col) = 0;
  // The block from one cell to another.
  virtual std::unique_ptr<ISheetRange> Range(const ISheetRange &First, const ISheetRange &Last) = 0;
  virtual std::unique_ptr<ISheetPageSetup> PageSetup() = 0;
  // All columns, or one (counted from 1).
  virtual std::unique_ptr<ISheetRange> Columns() = 0;
  virtual std::unique_ptr<ISheetRange> Columns(int Index) = 0;
};

class IWorkbook {
public:
  virtual ~IWorkbook() = default;
  // Saved in the format the file name's extension names.
  virtual void SaveAs(const QString &FileName) = 0;
};

class IWorkbooks {
public:
  virtual ~IWorkbooks() = default;
  // A new workbook, empty or made from a template; it becomes the active one.
  virtual std::unique_ptr<IWorkbook> Add() = 0;
  virtual std::unique_ptr<IWorkbook> Add(const QString &Template) = 0;
  // Closes every workbook without saving.
  virtual void Close() = 0;
};

class ISpreadsheetApplication {
public:
  virtual ~ISpreadsheetApplication() = default;
  virtual std::unique_ptr<IWorkbooks> Workbooks() = 0;
  virtual std::unique_ptr<IWorkbook> ActiveWorkbook() = 0;
  virtual std::unique_ptr<ISheet> ActiveSheet() = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual void Quit() = 0;
  // Calls that reached the application so far (for measuring).
  virtual int64_t CallCount() const = 0;
};
