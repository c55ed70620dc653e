/*
 * Holds the settings of an export as properties of one persistent object, readable in code and by
 * name through Qt's meta-object system. Most values are plain fields behind inline accessors; the
 * fonts and the decimal separator go through setters that copy or check their input. The
 * class-info entries give, as text, the default of a property or the name of the method that tells
 * whether it is stored. Those texts repeat the field initialisers further down, so a default has
 * to be changed in both places.
 */
#pragma once
// The options every grid exporter publishes: which headers are exported, empty and zero
// cells, fonts and background colours of the three grid areas, borders, number texts,
// the character set of writers that name their encoding, merging and the exported area.

#include "platform/classes/Persistent.h"
#include "platform/gui/Font.h"

#include <QObject>
#include <QString>
#include <cstdint>


namespace XhOptionEnums {
// Gives the namespace a meta-object of its own, which Q_ENUM_NS needs to register enums declared
// outside a class.
Q_NAMESPACE

enum TExcelBordersWeight : uint8_t { bwHairline, bwMedium, bwThick, bwThin };
// The values follow declaration order, hairline 0, medium 1, thick 2, thin 3, which is not the
// order of line thickness. Don't compare them or write them out as weights; BordersWeightValue
// does the mapping.
Q_ENUM_NS(TExcelBordersWeight)

enum TCharacterSet : uint8_t { csWINDOWS, csKOI_8r, csUTF_8 };
// Registration makes the key names available as text, so an entry such as "csWINDOWS" in the class
// info can be matched to its value. Renaming a key means changing that text as well.
Q_ENUM_NS(TCharacterSet)

enum TExportArea : uint8_t { eaEntireGrid, eaSelectedRange, eaCustom };
Q_ENUM_NS(TExportArea)
} // namespace XhOptionEnums

using namespace XhOptionEnums;

// The compiler does not check the class-info strings against the code: a renamed
// IsCaptionFontStored, for example, would still build while its "stored:" entry named a method
// that no longer exists.
class TExportOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool PrintColCaptions READ PrintColCaptions WRITE SetPrintColCaptions)
  Q_PROPERTY(bool PrintRowCaptions READ PrintRowCaptions WRITE SetPrintRowCaptions)
  Q_PROPERTY(bool PrintEmptyWhenZero READ PrintEmptyWhenZero WRITE SetPrintEmptyWhenZero)
  Q_PROPERTY(bool UseFontStyles READ UseFontStyles WRITE SetUseFontStyles)
  Q_PROPERTY(bool DrawBorders READ DrawBorders WRITE SetDrawBorders)
  Q_PROPERTY(TFont *CaptionFont READ CaptionFont WRITE SetCaptionFont)
  Q_PROPERTY(TFont *LabelFont READ LabelFont WRITE SetLabelFont)
  Q_PROPERTY(TFont *DataFont READ DataFont WRITE SetDataFont)
  Q_PROPERTY(int CaptionColor READ CaptionColor WRITE SetCaptionColor)
  Q_PROPERTY(int LabelColor READ LabelColor WRITE SetLabelColor)
  Q_PROPERTY(int DataColor READ DataColor WRITE SetDataColor)
  Q_PROPERTY(TExcelBordersWeight BordersWeight READ BordersWeight WRITE SetBordersWeight)
  Q_PROPERTY(bool FormatNulls READ FormatNulls WRITE SetFormatNulls)
  Q_PROPERTY(QString DecimalSeparator READ DecimalSeparator WRITE SetDecimalSeparator)
  Q_PROPERTY(TCharacterSet CharacterSet READ CharacterSet WRITE SetCharacterSet)
  Q_PROPERTY(bool MergeCells READ MergeCells WRITE SetMergeCells)
  Q_PROPERTY(TExportArea ExportArea READ ExportArea WRITE SetExportArea)
  Q_PROPERTY(bool ExportFormatString READ ExportFormatString WRITE SetExportFormatString)
  Q_CLASSINFO("default:PrintColCaptions", "true")
  Q_CLASSINFO("default:PrintRowCaptions", "true")
  Q_CLASSINFO("default:PrintEmptyWhenZero", "false")
  Q_CLASSINFO("default:UseFontStyles", "false")
  Q_CLASSINFO("default:DrawBorders", "true")
  Q_CLASSINFO("stored:CaptionFont", "IsCaptionFontStored")
  Q_CLASSINFO("stored:LabelFont", "IsLabelFontStored")
  Q_CLASSINFO("stored:DataFont", "IsDataFontStored")
  Q_CLASSINFO("default:CaptionColor", "16777215")
  Q_CLASSINFO("default:LabelColor", "16777215")
  Q_CLASSINFO("default:DataColor", "16777215")
  Q_CLASSINFO("default:BordersWeight", "bwThin")
  Q_CLASSINFO("default:FormatNulls", "false")
  Q_CLASSINFO("default:CharacterSet", "csWINDOWS")
  Q_CLASSINFO("default:MergeCells", "true")
  Q_CLASSINFO("default:ExportArea", "eaEntireGrid")
  Q_CLASSINFO("default:ExportFormatString", "false")

public:
  // Three fonts of their own, white backgrounds, the system decimal separator.
  explicit TExportOptions(QObject *Parent = nullptr);
  ~TExportOptions() override;

  // From another TExportOptions: every published property but DecimalSeparator; a font
  // only when it was changed in Source.
  void Assign(TPersistent *Source) override;

  // The inline setters from here on store the value as given, with no range check and no change
  // notification.
  bool PrintColCaptions() const { return FPrintColCaptions; }
  void SetPrintColCaptions(bool V) { FPrintColCaptions = V; }
  bool PrintRowCaptions() const { return FPrintRowCaptions; }
  void SetPrintRowCaptions(bool V) { FPrintRowCaptions = V; }
  bool PrintEmptyWhenZero() const { return FPrintEmptyWhenZero; }
  void SetPrintEmptyWhenZero(bool V) { FPrintEmptyWhenZero = V; }
  bool UseFontStyles() const { return FUseFontStyles; }
  void SetUseFontStyles(bool V) { FUseFontStyles = V; }
  bool DrawBorders() const { return FDrawBorders; }
  void SetDrawBorders(bool V) { FDrawBorders = V; }
  // Returns the object's own font, not a copy. A caller can edit it in place without
  // SetCaptionFont, and the changed flag then depends on the font calling OnChange, so replacing
  // that handler would stop the tracking.
  TFont *CaptionFont() const { return FCaptionFont; }
  TFont *LabelFont() const { return FLabelFont; }
  TFont *DataFont() const { return FDataFont; }
  // Copy the given font into the owned one (nil is ignored).
  void SetCaptionFont(TFont *V);
  void SetLabelFont(TFont *V);
  void SetDataFont(TFont *V);
  // The colour properties are declared as int while the accessors use TColor, so the two types
  // must stay convertible into each other.
  TColor CaptionColor() const { return FCaptionColor; }
  void SetCaptionColor(TColor V) { FCaptionColor = V; }
  TColor LabelColor() const { return FLabelColor; }
  void SetLabelColor(TColor V) { FLabelColor = V; }
  TColor DataColor() const { return FDataColor; }
  void SetDataColor(TColor V) { FDataColor = V; }
  TExcelBordersWeight BordersWeight() const { return FBordersWeight; }
  void SetBordersWeight(TExcelBordersWeight V) { FBordersWeight = V; }
  // The spreadsheet's constant of BordersWeight: hairline 1, medium -4138, thick 4, thin 2.
  int BordersWeightValue() const;
  bool FormatNulls() const { return FFormatNulls; }
  void SetFormatNulls(bool V) { FFormatNulls = V; }
  QString DecimalSeparator() const { return FDecimalSeparator; }
  // Stores the value trimmed of blanks; a value empty after trimming is refused and the
  // separator stays (numbers would lose their separator: 1234,5 would read 12345).
  void SetDecimalSeparator(const QString &V);
  TCharacterSet CharacterSet() const { return FCharacterSet; }
  void SetCharacterSet(TCharacterSet V) { FCharacterSet = V; }
  bool MergeCells() const { return FMergeCells; }
  void SetMergeCells(bool V) { FMergeCells = V; }
  TExportArea ExportArea() const { return FExportArea; }
  void SetExportArea(TExportArea V) { FExportArea = V; }
  bool ExportFormatString() const { return FExportFormatString; }
  void SetExportFormatString(bool V) { FExportFormatString = V; }

  // Q_INVOKABLE lets these be called by the names given in the "stored:" entries. The answer is
  // whether the font was ever changed, not whether it differs from the default now: changing a
  // font and then changing it back still gives true.
  Q_INVOKABLE bool IsCaptionFontStored() const { return FCaptionFontChanged; }
  Q_INVOKABLE bool IsLabelFontStored() const { return FLabelFontChanged; }
  Q_INVOKABLE bool IsDataFontStored() const { return FDataFontChanged; }

private:
  // Set once in the constructor and never null afterwards, so the getters and Assign use them
  // unchecked.
  TFont *FCaptionFont;
  TFont *FLabelFont;
  TFont *FDataFont;
  // Copied from the format settings at construction; later changes there do not reach it. It has
  // no "default:" entry, as its starting value depends on those settings.
  QString FDecimalSeparator;
  // White is 16777215 in the class info: 255 × 65536 + 255 × 256 + 255.
  TColor FCaptionColor = clWhite;
  TColor FLabelColor = clWhite;
  TColor FDataColor = clWhite;
  // Starts as enum value 3, for which BordersWeightValue returns 2.
  TExcelBordersWeight FBordersWeight = bwThin;
  TCharacterSet FCharacterSet = csWINDOWS;
  TExportArea FExportArea = eaEntireGrid;
  bool FPrintColCaptions = true;
  bool FPrintRowCaptions = true;
  bool FPrintEmptyWhenZero = false;
  bool FUseFontStyles = false;
  bool FDrawBorders = true;
  bool FFormatNulls = false;
  bool FMergeCells = true;
  bool FExportFormatString = false;
  // Raised by the OnChange handlers and never lowered again, so a font once changed stays marked
  // for the life of the object.
  bool FCaptionFontChanged = false;
  bool FLabelFontChanged = false;
  bool FDataFontChanged = false;
};
