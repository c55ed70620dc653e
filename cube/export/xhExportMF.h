#pragma once
// The grid as an enhanced metafile (EMF) or, with Enhanced off, a classic Windows metafile
// (WMF with a placeable header), to a stream or file; the clipboard always receives an
// enhanced one.

#include "cube/export/xhExportGraphic.h"

class TVorantisGridExportToMF : public TVorantisGridExportToGraphic {
  Q_OBJECT
  Q_PROPERTY(bool Enhanced READ Enhanced WRITE SetEnhanced)
  Q_CLASSINFO("default:Enhanced", "true")

public:
  explicit TVorantisGridExportToMF(TComponent *AOwner = nullptr);
  ~TVorantisGridExportToMF() override;

  bool Enhanced() const { return FEnhanced; }
  void SetEnhanced(bool Value) { FEnhanced = Value; }

  void ExportToStream(TStream *S) override;
  void ExportToClipboard() override;

protected:
  // "emf", or "wmf" when not Enhanced.
  QString GetFileExtension() const override;
  // The enhanced or the classic metafile's format.
  TClipboardFormat GetClipboardFormat() const override;

private:
  // Run draws on a metafile of that kind made for it.
  void WithMetafile(bool AEnhanced, const std::function<void()> &Run);

  bool FEnhanced = true;
};
