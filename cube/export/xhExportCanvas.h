#pragma once
// The grid drawn page by page on a canvas: each page shows the page header, the grid
// header (first row page), the header corner, the column and row headers, the data cells,
// the grid footer (last row page) and the page footer, with cell backgrounds, aligned
// texts, word-wrapped row-header texts and border lines. Descendants give the canvas: a
// picture of the whole grid on one page, or the printer. Lengths of the page model are
// turned into the device's pixels through the screen's pixels per inch and the device's
// own resolution, so a device with different horizontal and vertical resolutions draws
// cells, texts and lines that line up.

#include "cube/export/xhExport.h"
#include "cube/grid/xhInternalGridText.h"
#include "platform/gui/Canvas.h"

#include <QStringList>

class QPaintDevice;
#include <vector>

class TVorantisGridExportToCanvas : public TVorantisGridExport {
  Q_OBJECT
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_CLASSINFO("stored:AutoSize", "AutoSizeStored")

public:
  explicit TVorantisGridExportToCanvas(TComponent *AOwner = nullptr);
  ~TVorantisGridExportToCanvas() override;

  Q_INVOKABLE bool AutoSizeStored() const { return IsAutoSizeStored(); }

  // The output canvas; a descendant points it at its device's painter.
  TCanvas &Canvas() { return FCanvas; }
  int TextMargin() const { return FTextMargin; }
  double ScaleX() const { return FScaleX; }
  double ScaleY() const { return FScaleY; }
  int Zoom() const { return FZoom; }
  int PenWidth() const { return FPenWidth; }
  const TRect &PageRect() const { return FPageRect; }
  const TxhRect &PrintRect() const { return FPrintRect; }
  const TxhRect &DrawRect() const { return FDrawRect; }
  double CurrentTop() const { return FCurrentTop; }

  // Lines of Text each narrower than Width - 2 × TextMargin device pixels in the canvas's
  // font: broken at blanks, a word too long cut; nothing more when not one character fits.
  QStringList WrapText(const QString &Text, int Width);

protected:
  // ---- added virtual operations
  // ScaleX, ScaleY, PenWidth and PageRect from the canvas's device.
  virtual void InitDeviceMetrics();
  // Screen pixels to device pixels.
  virtual int ToDeviceX(double X) const;
  virtual int ToDeviceY(double Y) const;

  void GetCellSize(int Col, int Row, double &Width, double &Height) override;
  void BeginExport() override;
  void ExportPageRows(int ColPage, int RowPage) override;
  void ExportPage(int ColPage, int RowPage) override;
  void ExportColontitle(TxhColontitle *Colontitle) override;
  double GetColontitleHeight(TxhColontitle *Colontitle) override;

  void SetPageRect(const TRect &Value) { FPageRect = Value; }
  // The print area (and the drawing area with it) grown to at least Width × Height Units
  // from its top left corner: what a picture of the whole grid draws on.
  void GrowPrintRect(double Width, double Height);
  // The metrics of a device drawn on later (what the canvas records is played there).
  void InitDeviceMetrics(const QPaintDevice &Device);

  // Lengths in Units to device pixels and back.
  int DeviceX(double Length) const { return ToDeviceX(UnitsToPixels(Length)); }
  int DeviceY(double Length) const { return ToDeviceY(UnitsToPixels(Length)); }
  TRect DeviceRect(const TxhRect &R) const { return {DeviceX(R.Left), DeviceY(R.Top), DeviceX(R.Right), DeviceY(R.Bottom)}; }
  double UnitsFromDeviceX(int D) const;
  double UnitsFromDeviceY(int D) const;

  // Text aligned in Rect with the margins, clipped to Rect over a clear brush; the lines of
  // a text with line breaks as one block.
  void DrawCellText(const TRect &Rect, TVerticalPlacement VAlign, TAlignment HAlign, int MarginY, int MarginX,
                    const QString &Text);
  // Lines one under the other from Rect's top, each the height of "Gg" + TextMargin; a
  // line that would reach below Rect is not drawn, nor any after it.
  void DrawTextLines(const QStringList &Lines, const TRect &Rect, TAlignment HAlign);

private:
  // The canvas font: a font of the screen made as large on the device.
  void SetCanvasFont(const TFont &Font);
  void DrawBlock(const TxhRect &Area, int FirstCol, int LastCol, int FirstRow, int LastRow);
  void DrawCell(const TxhRect &Rect, int Col, int Row, int LastCol, int LastRow);
  void AddBorders(const TRect &R, uint8_t Borders);
  // Height of a grid header or footer in device pixels.
  int ColontitleDeviceHeight(TxhColontitle *Colontitle);

  TCanvas FCanvas;
  int FTextMargin = 2;
  double FScaleX = 1;
  double FScaleY = 1;
  int FZoom = 100;
  int FPenWidth = 1;
  TRect FPageRect;
  TxhRect FPrintRect;
  TxhRect FDrawRect;
  double FCurrentTop = 0;
  std::vector<int> FPageLines; // x1, y1, x2, y2 per segment
  std::vector<uint8_t> FCovered; // cells of the block under a drawn cell's span
};
