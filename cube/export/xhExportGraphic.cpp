/*
 * Draws the whole grid on the one picture a descendant supplies, through a QPainter that lives
 * only for the run. Export checks the picture and guards the painter; BeginExport first paints on
 * the picture as it stands in order to measure, then sizes it and starts again on a white ground;
 * EndExport ends the painter before the picture is saved, and the clipboard copy follows the
 * finished run.
 */
#include "cube/export/xhExportGraphic.h"

#include <algorithm>

const TClipboardFormat CF_PICTURE =
    RegisterClipboardFormat(QStringLiteral("Picture"), QStringLiteral("application/x-kelmo-picture"));

TVorantisGridExportToGraphic::TVorantisGridExportToGraphic(TComponent *AOwner) : TVorantisGridExportToCanvas(AOwner) {
  FClipboardFormat = CF_PICTURE;
}

TVorantisGridExportToGraphic::~TVorantisGridExportToGraphic() = default;

void TVorantisGridExportToGraphic::BeginPainting() {
  FPainter = std::make_unique<QPainter>();
  if (!FPainter->begin(FGraphic->PaintDevice()))
    throw EInvalidOperation(QStringLiteral("The picture of the grid cannot be drawn: its device does not paint"));
  Canvas().SetPainter(FPainter.get());
}

void TVorantisGridExportToGraphic::EndPainting() {
  Canvas().SetPainter(nullptr);
  // Runs a second time from the guard after EndExport, and also after a failed begin, so a missing
  // or inactive painter must be accepted.
  if (FPainter && FPainter->isActive())
    FPainter->end();
  FPainter.reset();
}

void TVorantisGridExportToGraphic::Export() {
  if (!FGraphic)
    throw EInvalidOperation(QStringLiteral("The grid's picture export has no picture to draw on"));
  FDrawn = false;
  struct TPaintingGuard {
    TVorantisGridExportToGraphic *Self;
    ~TPaintingGuard() { Self->EndPainting(); }
  } Guard{this};
  TVorantisGridExportToCanvas::Export();
}

void TVorantisGridExportToGraphic::ExportToClipboard() {
  Export();
  // FDrawn is set only in EndExport, so a run that does not get there leaves the clipboard as it
  // was.
  if (FDrawn)
    SetClipboardData(FGraphic->ClipboardFormat(), FGraphic->ClipboardData());
}

void TVorantisGridExportToGraphic::CalcPageBreaks() {
  ColPageBreaks()->Clear();
  RowPageBreaks()->Clear();
  AddColPageBreak(LastCol());
  AddRowPageBreak(LastRow());
}

void TVorantisGridExportToGraphic::SetImageSize(int Width, int Height) {
  // The old painter must be gone before the device under it changes size.
  EndPainting();
  FGraphic->SetSize(Width, Height);
  BeginPainting();
}

void TVorantisGridExportToGraphic::BeginExport() {
  // The picture's device measures before its size is known.
  BeginPainting();
  TVorantisGridExportToCanvas::BeginExport();
  // One page holds the whole grid: a page narrower or shorter than the grid with its grid
  // header and footer grows to it, so no column or row is cut at the page's edge.
  const double Header = GridHeader()->Visible() ? GetColontitleHeight(GridHeader()) : 0;
  const double Footer = GridFooter()->Visible() ? GetColontitleHeight(GridFooter()) : 0;
  GrowPrintRect(TotalWidth(), Header + TotalHeight() + Footer);
  const TxhPageMargins &M = *Page()->Margins();
  const int W = std::max(PageWidth() > 0 ? DeviceX(PageWidth()) : 0, DeviceX(PrintRect().Right + M.Right()));
  const int H = std::max(PageHeight() > 0 ? DeviceY(PageHeight()) : 0, DeviceY(PrintRect().Bottom + M.Bottom()));
  SetPageRect({0, 0, W, H});
  // The extra pixel keeps the coordinates W and H inside the picture: a page 800 device units wide
  // with a print area and right margin reaching 950 gives W = 950 and a picture 951 wide.
  SetImageSize(W + 1, H + 1);
  Canvas().Brush = {clWhite, bsSolid};
  Canvas().FillRect(PageRect());
}

void TVorantisGridExportToGraphic::EndExport() {
  EndPainting(); // a metafile is complete once its painter ends
  TVorantisGridExportToCanvas::EndExport();
  FDrawn = true;
  if (Stream())
    FGraphic->SaveToStream(*Stream());
}
