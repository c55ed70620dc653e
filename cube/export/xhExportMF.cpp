/*
 * Lends the picture exporter a metafile that exists for one export only, and chooses the file
 * extension and clipboard format by the Enhanced setting.
 */
#include "cube/export/xhExportMF.h"

#include "platform/gui/Metafile.h"

TVorantisGridExportToMF::TVorantisGridExportToMF(TComponent *AOwner) : TVorantisGridExportToGraphic(AOwner) {}

TVorantisGridExportToMF::~TVorantisGridExportToMF() = default;

QString TVorantisGridExportToMF::GetFileExtension() const {
  return FEnhanced ? QStringLiteral("emf") : QStringLiteral("wmf");
}

TClipboardFormat TVorantisGridExportToMF::GetClipboardFormat() const {
  return FEnhanced ? CF_ENHMETAFILE : CF_METAFILEPICT;
}

void TVorantisGridExportToMF::WithMetafile(bool AEnhanced, const std::function<void()> &Run) {
  TMetafile Metafile(AEnhanced);
  SetGraphic(&Metafile);
  // Declared after Metafile and so destroyed before it: the pointer is cleared while the metafile
  // still exists, also when Run throws.
  struct TGraphicGuard {
    TVorantisGridExportToMF *Self;
    ~TGraphicGuard() { Self->SetGraphic(nullptr); }
  } Guard{this};
  Run();
}

void TVorantisGridExportToMF::ExportToStream(TStream *S) {
  // The qualified name reaches the base method; an unqualified call would come back here and
  // recurse.
  WithMetafile(FEnhanced, [&] { TVorantisGridExportToGraphic::ExportToStream(S); });
}

void TVorantisGridExportToMF::ExportToClipboard() {
  WithMetafile(true, [&] { TVorantisGridExportToGraphic::ExportToClipboard(); });
}
