/*
 * Builds the option object with its three fonts and copies settings between such objects. The font
 * setters and Assign copy into the fonts made by the constructor and never swap the pointers. One
 * flag per font, raised through OnChange, decides whether Assign passes that font on.
 */
#include "cube/export/xhOptions.h"

#include "platform/gui/Font.h"
#include "platform/rtl/FormatSettings.h"

// The handlers are attached after the fonts exist, so building them leaves the three flags false.
TExportOptions::TExportOptions(QObject *Parent)
    : TPersistent(Parent), FCaptionFont(new TFont(this)), FLabelFont(new TFont(this)), FDataFont(new TFont(this)),
      FDecimalSeparator(FormatSettings().DecimalSeparator) {
  FCaptionFont->OnChange = [this](TObject *) { FCaptionFontChanged = true; };
  FLabelFont->OnChange = [this](TObject *) { FLabelFontChanged = true; };
  FDataFont->OnChange = [this](TObject *) { FDataFontChanged = true; };
}

TExportOptions::~TExportOptions() = default;

void TExportOptions::Assign(TPersistent *Source) {
  // The cast also yields null for a null Source, so that case goes to the base class too.
  const auto *S = qobject_cast<TExportOptions *>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FPrintColCaptions = S->FPrintColCaptions;
  FPrintRowCaptions = S->FPrintRowCaptions;
  FPrintEmptyWhenZero = S->FPrintEmptyWhenZero;
  FUseFontStyles = S->FUseFontStyles;
  FDrawBorders = S->FDrawBorders;
  // An unchanged source font leaves the target's font as it is, even a customised one; nothing is
  // reset to the default.
  if (S->FCaptionFontChanged)
    FCaptionFont->Assign(*S->FCaptionFont);
  if (S->FLabelFontChanged)
    FLabelFont->Assign(*S->FLabelFont);
  if (S->FDataFontChanged)
    FDataFont->Assign(*S->FDataFont);
  FCaptionColor = S->FCaptionColor;
  FLabelColor = S->FLabelColor;
  FDataColor = S->FDataColor;
  FBordersWeight = S->FBordersWeight;
  FFormatNulls = S->FFormatNulls;
  FCharacterSet = S->FCharacterSet;
  FMergeCells = S->FMergeCells;
  FExportArea = S->FExportArea;
  FExportFormatString = S->FExportFormatString;
}

void TExportOptions::SetCaptionFont(TFont *V) {
  if (V)
    FCaptionFont->Assign(*V);
}

void TExportOptions::SetLabelFont(TFont *V) {
  if (V)
    FLabelFont->Assign(*V);
}

void TExportOptions::SetDataFont(TFont *V) {
  if (V)
    FDataFont->Assign(*V);
}

int TExportOptions::BordersWeightValue() const {
  switch (FBordersWeight) {
  case bwHairline:
    return 1;
  case bwMedium:
    return -4138;
  case bwThick:
    return 4;
  case bwThin:
    // Thin shares the final return with any value outside the enum, so both give 2.
    break;
  }
  return 2;
}

void TExportOptions::SetDecimalSeparator(const QString &V) {
  // " , " is stored as ","; several characters are kept whole.
  const QString Trimmed = V.trimmed();
  if (!Trimmed.isEmpty())
    FDecimalSeparator = Trimmed;
}
