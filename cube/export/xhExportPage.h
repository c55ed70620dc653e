#pragma once
// The page model every grid exporter owns: page margins, the header and footer blocks
// (page header and footer, and the lines above and below the grid), the page with its
// paper, orientation and size, and the macros replaced in header and footer texts.
// Lengths are in the owning exporter's measurement unit, which converts them when that
// unit changes.
//
// Margins, blocks and page signal their changes alike: BeginUpdate raises an update
// counter, EndUpdate lowers it and signals; a signalled change reaches OnChange only
// while the counter is 0. The page sets the callbacks of its parts, so a change in any
// of them is a change of the page.

#include "cube/export/xhPrnInfo.h"
#include "platform/classes/Object.h"
#include "platform/classes/Persistent.h"
#include "platform/gui/Font.h"
#include "platform/gui/PrinterOrientation.h"
#include "platform/rtl/StringList.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TVorantisGridExport;

namespace XhExportEnums {
Q_NAMESPACE

// Millimetres, inches, or dots (points of 1/72 inch).
enum TMeasureUnits : uint8_t { muMM, muInch, muDot };
Q_ENUM_NS(TMeasureUnits)
} // namespace XhExportEnums

using namespace XhExportEnums;

// A rectangle of lengths (exporter units): Right and Bottom are edges, not sizes.
struct TxhRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
};

// The update counter and change callback the page's parts share.
class TxhPageElement : public TPersistent {
  Q_OBJECT

public:
  explicit TxhPageElement(QObject *Parent = nullptr) : TPersistent(Parent) {}

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  TNotifyEvent OnChange;

protected:
  void Changed();

private:
  int FUpdateCount = 0;
};

class TxhPageMargins : public TxhPageElement {
  Q_OBJECT
  Q_PROPERTY(double Left READ Left WRITE SetLeft)
  Q_PROPERTY(double Top READ Top WRITE SetTop)
  Q_PROPERTY(double Right READ Right WRITE SetRight)
  Q_PROPERTY(double Bottom READ Bottom WRITE SetBottom)
  Q_CLASSINFO("default:Left", "20")
  Q_CLASSINFO("default:Top", "20")
  Q_CLASSINFO("default:Right", "20")
  Q_CLASSINFO("default:Bottom", "20")

public:
  explicit TxhPageMargins(QObject *Parent = nullptr) : TxhPageElement(Parent) {}

  // Left, Right, Top, Bottom in one update.
  void Assign(TPersistent *Source) override;

  // By index: 0 Left, 1 Top, 2 Right, 3 Bottom.
  double Margin(int Index) const { return FMargins[Index]; }
  // Stores and signals only a value different from the current one.
  void SetMargin(int Index, double Value);
  double Left() const { return FMargins[0]; }
  void SetLeft(double V) { SetMargin(0, V); }
  double Top() const { return FMargins[1]; }
  void SetTop(double V) { SetMargin(1, V); }
  double Right() const { return FMargins[2]; }
  void SetRight(double V) { SetMargin(2, V); }
  double Bottom() const { return FMargins[3]; }
  void SetBottom(double V) { SetMargin(3, V); }

private:
  friend class TVorantisGridExport; // converts the lengths quietly when the units change
  double FMargins[4] = {20, 20, 20, 20};
};

// A header or footer: lines of text in a font, with a margin (the distance from the page
// edge, or the height of a grid header or footer that is not sized by its text).
class TxhColontitle : public TxhPageElement {
  Q_OBJECT
  Q_PROPERTY(double Margin READ Margin WRITE SetMargin)
  Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
  Q_PROPERTY(QStringList Text READ TextLines WRITE SetTextLines)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_CLASSINFO("stored:Font", "IsFontStored")
  Q_CLASSINFO("stored:Visible", "IsVisibleStored")

public:
  explicit TxhColontitle(QObject *Parent = nullptr);
  ~TxhColontitle() override;

  // In one update: Margin; Visible only when set explicitly in Source; Font only when
  // changed in Source; Text always.
  void Assign(TPersistent *Source) override;

  double Margin() const { return FMargin; }
  void SetMargin(double Value);
  TFont *Font() const { return FFont; }
  // Copies Value (nil is ignored); a real change signals through the font's notification.
  void SetFont(TFont *Value);
  // The lines; changing them signals a change.
  TStringList *Text() const { return FText; }
  void SetText(const TStrings &Value) { FText->Assign(Value); }
  QStringList TextLines() const { return FText->ToStringList(); }
  void SetTextLines(const QStringList &Lines);
  // The lines as one text without the final line break.
  QString GetText() const;
  // Replaces the lines by Value split at its line breaks.
  void SetTextString(const QString &Value) { FText->SetText(Value); }

  // Once set, the set value; until then True exactly when there is text. Setting the
  // value it already reads changes nothing (it stays implicit).
  bool Visible() const { return FVisibleSet ? FVisible : FText->Count() > 0; }
  void SetVisible(bool Value);
  bool VisibleSet() const { return FVisibleSet; }
  bool FontChanged() const { return FFontChanged; }

  Q_INVOKABLE bool IsFontStored() const { return FFontChanged; }
  Q_INVOKABLE bool IsVisibleStored() const { return FVisibleSet && FVisible != (FText->Count() > 0); }

private:
  friend class TVorantisGridExport;
  TFont *FFont;
  TStringList *FText;
  double FMargin = 0;
  bool FVisible = false;
  bool FVisibleSet = false;
  bool FFontChanged = false;
};

class TxhPage : public TxhPageElement {
  Q_OBJECT
  Q_PROPERTY(TPrinterOrientation Orientation READ Orientation WRITE SetOrientation)
  Q_PROPERTY(double Height READ Height WRITE SetHeight)
  Q_PROPERTY(double Width READ Width WRITE SetWidth)
  Q_PROPERTY(TxhPageMargins *Margins READ Margins WRITE SetMargins)
  Q_PROPERTY(TxhColontitle *Header READ Header WRITE SetHeader)
  Q_PROPERTY(TxhColontitle *Footer READ Footer WRITE SetFooter)
  Q_CLASSINFO("default:Orientation", "poPortrait")

public:
  // A4 (210 × 297) in portrait, margins 20, empty header and footer.
  explicit TxhPage(QObject *Parent = nullptr);
  ~TxhPage() override;

  // PaperCode, Orientation, Height, Width, Margins, Header and Footer in one update.
  void Assign(TPersistent *Source) override;

  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value);
  // The sheet as it stands in portrait; Orientation turns it.
  double Height() const { return FHeight; }
  void SetHeight(double Value);
  double Width() const { return FWidth; }
  void SetWidth(double Value);
  TxhPageMargins *Margins() const { return FMargins; }
  void SetMargins(TxhPageMargins *Value);
  TxhColontitle *Header() const { return FHeader; }
  void SetHeader(TxhColontitle *Value);
  TxhColontitle *Footer() const { return FFooter; }
  void SetFooter(TxhColontitle *Value);

  // The platform's paper code; TxhPrinterInfo::UserPaper for a size of the user's own.
  int PaperCode() const { return FPaperCode; }
  void SetPaperCode(int Value) { FPaperCode = Value; }
  const TxhPrinterInfo &PrinterInfo() const { return FPrinterInfo; }
  // PaperCode := the paper of that size in millimetres.
  void SetPaperBySize(double Width, double Height) { FPaperCode = FPrinterInfo.FindPaper(Width, Height); }
  // The page inside its margins, the orientation applied.
  TxhRect PrintableRect() const;

private:
  friend class TVorantisGridExport;
  TxhPrinterInfo FPrinterInfo;
  TxhPageMargins *FMargins;
  TxhColontitle *FHeader;
  TxhColontitle *FFooter;
  double FWidth = 0;
  double FHeight = 0;
  int FPaperCode = TxhPrinterInfo::DefaultPaper;
  TPrinterOrientation FOrientation = poPortrait;
};

// Names and values of the macros of header and footer texts ("&[Page]", "&[Pages]",
// "&[Date]", "&[Time]"); names are found without regard to case.
class TxhMacros {
public:
  int Count() const { return int(FNames.size()); }
  QString GetName(int I) const { return FNames.at(I); }
  QString GetValue(int I) const { return FValues.at(I); }
  // Replaces the value of an existing name, else appends the pair.
  void SetMacro(const QString &Name, const QString &Value);
  void Clear();
  int IndexOf(const QString &Name) const;

private:
  QStringList FNames;
  QStringList FValues;
};
