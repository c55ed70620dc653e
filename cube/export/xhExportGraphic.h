#pragma once
// The grid drawn as one picture of the whole grid on one page, white behind it, as large
// as the page or, without a page size, as the grid with its margins. A descendant gives
// the picture (Graphic) for one export; without one the export raises an error.

#include "cube/export/xhExportCanvas.h"
#include "platform/gui/Graphic.h"

#include <QPainter>
#include <memory>

// The clipboard format the picture exporters name: "Picture".
extern const TClipboardFormat CF_PICTURE;

class TVorantisGridExportToGraphic : public TVorantisGridExportToCanvas {
  Q_OBJECT

public:
  explicit TVorantisGridExportToGraphic(TComponent *AOwner = nullptr);
  ~TVorantisGridExportToGraphic() override;

  TGraphic *Graphic() const { return FGraphic; }

  // EInvalidOperation without a Graphic.
  void Export() override;
  // The picture goes to the clipboard under the Graphic's format.
  void ExportToClipboard() override;

protected:
  // The picture drawn on; the descendant's, not owned.
  void SetGraphic(TGraphic *Value) { FGraphic = Value; }
  // A new picture of the size, with a new painter on it.
  virtual void SetImageSize(int Width, int Height);

  void CalcPageBreaks() override;
  void BeginExport() override;
  void EndExport() override;

private:
  void BeginPainting();
  void EndPainting();

  TGraphic *FGraphic = nullptr;
  std::unique_ptr<QPainter> FPainter;
  bool FDrawn = false;
};
