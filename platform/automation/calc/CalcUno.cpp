// The spreadsheet automation over LibreOffice Calc's UNO interface, in a library of its
// own loaded at run time. The program's automation values become Calc's: colours as RGB,
// alignments and border weights as Calc's, number formats added to the document when it
// lacks them, header codes as Calc's text fields, column widths in characters of 6 points,
// paper by its size, the file format by the file's extension. Every failing call raises
// ESpreadsheetError naming the call and the office's reason.

#include "platform/automation/SpreadsheetAutomation.h"

#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XHeaderFooterContent.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/util/MalformedNumberFormatException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

// Both string types hold UTF-16, so the code units are copied with an explicit length and no
// conversion; an embedded zero does not cut the text short.
OUString ToOU(const QString &S) { return OUString(reinterpret_cast<const sal_Unicode *>(S.utf16()), sal_Int32(S.size())); }
QString FromOU(const OUString &S) { return QString::fromUtf16(reinterpret_cast<const char16_t *>(S.getStr()), S.getLength()); }

// Calls that crossed to the office (property reads and writes, interface queries, method
// calls), counted where they are made.
std::atomic<int64_t> UnoCalls{0};
// Called just before the office is asked, so a call that then fails has been counted too. The
// counter is atomic and one for the whole library, not one for each connection.
void Crossed(int64_t N = 1) { UnoCalls += N; }

// Name must be plain ASCII, as createFromAscii expects. The value comes back as an Any; callers
// take it out with get<T>(), which raises a UNO RuntimeException when the type differs, so they do
// this inside Guarded.
Any Prop(const Reference<css::beans::XPropertySet> &P, const char *Name) {
  Crossed();
  return P->getPropertyValue(OUString::createFromAscii(Name));
}
void SetProp(const Reference<css::beans::XPropertySet> &P, const char *Name, const Any &Value) {
  Crossed();
  P->setPropertyValue(OUString::createFromAscii(Name), Value);
}
// Another interface of an office object.
template <class T, class U> Reference<T> Query(const U &Object) {
  // UNO_QUERY_THROW makes a missing interface an exception rather than a null reference, so the
  // result can be used without a check. Places where a missing interface is acceptable build the
  // Reference with UNO_QUERY instead.
  Crossed();
  return Reference<T>(Object, UNO_QUERY_THROW);
}

// What the objects of one connection share.
struct TSession {
  Reference<css::uno::XComponentContext> Context;
  Reference<css::frame::XDesktop2> Desktop;
  std::vector<Reference<css::lang::XComponent>> Documents; // opened here, the last one active
  // The key is the document's address together with the format code, because a number format key
  // has a meaning only within its own document. The address does not keep the document alive, so
  // entries must be erased before the document is dropped, as Close does.
  std::map<std::pair<css::lang::XComponent *, QString>, sal_Int32> FormatKeys;

  // Active means the document loaded last, not the one whose window has the focus. After Load
  // appends a document, sheets, page setups and number formats all refer to that one.
  Reference<css::lang::XComponent> Active() const {
    if (Documents.empty())
      throw ESpreadsheetError(QStringLiteral("LibreOffice Calc has no workbook open"));
    return Documents.back();
  }

  // The key of a number format in the active document. The program's format codes are
  // written as in English (a point before decimals, a comma between thousands); the
  // document gets them in its own language, so they show its separators.
  sal_Int32 FormatKey(const QString &Code) {
    const Reference<css::lang::XComponent> Document = Active();
    const auto Known = FormatKeys.find({Document.get(), Code});
    // A code used on many ranges costs calls to the office only the first time; later uses are
    // answered from the map.
    if (Known != FormatKeys.end())
      return Known->second;
    const Reference<css::util::XNumberFormats> Formats =
        Query<css::util::XNumberFormatsSupplier>(Document)->getNumberFormats();
    const css::lang::Locale English(OUString::createFromAscii("en"), OUString::createFromAscii("US"), OUString());
    const css::lang::Locale Own; // the document's default language
    sal_Int32 Key = -1;
    try {
      // Converts the code from English to the document's own language while adding it, and gives
      // the new key.
      Key = Formats->addNewConverted(ToOU(Code), English, Own);
    } catch (const css::util::MalformedNumberFormatException &) {
      // A code that cannot be parsed is the caller's error and must not reach the lookup below; it
      // goes on to Guarded, which names the range and the code.
      throw;
    } catch (const css::uno::RuntimeException &) {
      // The document has it already (a template's, say): as written in English.
      Key = Formats->queryKey(ToOU(Code), English, false);
      // queryKey gives a negative number when the code is not found; only then is it added as an
      // English format. If that fails too, the exception leaves before anything is stored in the
      // map.
      if (Key < 0)
        Key = Formats->addNew(ToOU(Code), English);
    }
    FormatKeys[{Document.get(), Code}] = Key;
    return Key;
  }
};
using TSessionPtr = std::shared_ptr<TSession>;

// Runs a call into the office; its failures become ESpreadsheetError naming What.
template <class F> auto Guarded(TSession &, const QString &What, F &&Body) -> decltype(Body()) {
  try {
    return Body();
  } catch (const css::uno::Exception &E) {
    throw ESpreadsheetError(QStringLiteral("LibreOffice Calc failed at %1: %2").arg(What, FromOU(E.Message)));
  }
}

// 0x00BBGGRR and Calc's 0x00RRGGBB.
sal_Int32 ToCalcColor(int32_t C) { return sal_Int32(((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF)); }
// The swap is its own inverse, so the same function serves both directions.
int32_t FromCalcColor(sal_Int32 C) { return ToCalcColor(int32_t(C)); }

// Hundredths of a millimetre.
sal_Int32 PointsToCalc(double Points) { return sal_Int32(std::lround(Points / 72 * 2540)); }


// Reads and writes the character properties of the range it was made from. It holds that range's
// property set, not a copy of the font, so each getter asks the office again. FName is the range's
// name, used only to build error messages.
class TCalcFont final : public ISheetFont {
public:
  TCalcFont(TSessionPtr S, Reference<css::beans::XPropertySet> Props, QString Name)
      : S(std::move(S)), P(std::move(Props)), FName(std::move(Name)) {}
  QString Name() override {
    return Guarded(*S, FName + u".Font.Name"_qs, [&] { return FromOU(Prop(P, "CharFontName").get<OUString>()); });
  }
  void SetName(const QString &V) override {
    Guarded(*S, FName + u".Font.Name"_qs, [&] { SetProp(P, "CharFontName", Any(ToOU(V))); });
  }
  int Size() override {
    // Calc keeps the height as a float, while the interface speaks of whole points: 10.5 is
    // reported as 11.
    return Guarded(*S, FName + u".Font.Size"_qs, [&] { return int(std::lround(Prop(P, "CharHeight").get<float>())); });
  }
  void SetSize(int V) override { Guarded(*S, FName + u".Font.Size"_qs, [&] { SetProp(P, "CharHeight", Any(float(V))); }); }
  bool Bold() override {
    // Weights run on a scale, so semi-bold and everything heavier counts as bold, not just the
    // exact value SetBold writes.
    return Guarded(*S, FName + u".Font.Bold"_qs,
                   [&] { return Prop(P, "CharWeight").get<float>() >= css::awt::FontWeight::SEMIBOLD; });
  }
  void SetBold(bool V) override {
    Guarded(*S, FName + u".Font.Bold"_qs, [&] {
      SetProp(P, "CharWeight", Any(V ? css::awt::FontWeight::BOLD : css::awt::FontWeight::NORMAL));
    });
  }
  bool Italic() override {
    return Guarded(*S, FName + u".Font.Italic"_qs, [&] {
      const auto Slant = Prop(P, "CharPosture").get<css::awt::FontSlant>();
      // Calc tells a true italic from a slanted upright face; the interface has one flag, so both
      // answer true.
      return Slant == css::awt::FontSlant_ITALIC || Slant == css::awt::FontSlant_OBLIQUE;
    });
  }
  void SetItalic(bool V) override {
    Guarded(*S, FName + u".Font.Italic"_qs, [&] {
      SetProp(P, "CharPosture", Any(V ? css::awt::FontSlant_ITALIC : css::awt::FontSlant_NONE));
    });
  }
  bool Underline() override {
    // Any kind of underline answers true, a double or dotted one included, although SetUnderline
    // writes only a single line.
    return Guarded(*S, FName + u".Font.Underline"_qs,
                   [&] { return Prop(P, "CharUnderline").get<sal_Int16>() != css::awt::FontUnderline::NONE; });
  }
  void SetUnderline(bool V) override {
    Guarded(*S, FName + u".Font.Underline"_qs, [&] {
      SetProp(P, "CharUnderline", Any(sal_Int16(V ? css::awt::FontUnderline::SINGLE : css::awt::FontUnderline::NONE)));
    });
  }
  int32_t Color() override {
    return Guarded(*S, FName + u".Font.Color"_qs, [&] {
      const sal_Int32 C = Prop(P, "CharColor").get<sal_Int32>();
      // The test must come before the byte swap, which would turn the negative marker into an
      // ordinary colour.
      return C < 0 ? 0 : FromCalcColor(C); // automatic: black
    });
  }
  void SetColor(int32_t V) override {
    Guarded(*S, FName + u".Font.Color"_qs, [&] { SetProp(P, "CharColor", Any(ToCalcColor(V))); });
  }

private:
  TSessionPtr S;
  Reference<css::beans::XPropertySet> P;
  QString FName;
};

class TCalcInterior final : public ISheetInterior {
public:
  TCalcInterior(TSessionPtr S, Reference<css::beans::XPropertySet> Props, QString Name)
      : S(std::move(S)), P(std::move(Props)), FName(std::move(Name)) {}
  int32_t Color() override {
    return Guarded(*S, FName + u".Interior.Color"_qs, [&] {
      const sal_Int32 C = Prop(P, "CellBackColor").get<sal_Int32>();
      // A cell without a fill reads as white, the same answer as for a cell filled with white; the
      // two cannot be told apart through this interface.
      return C < 0 ? 0xFFFFFF : FromCalcColor(C); // transparent: the sheet's white
    });
  }
  void SetColor(int32_t V) override {
    Guarded(*S, FName + u".Interior.Color"_qs, [&] { SetProp(P, "CellBackColor", Any(ToCalcColor(V))); });
  }

private:
  TSessionPtr S;
  Reference<css::beans::XPropertySet> P;
  QString FName;
};

// Builds a solid black single line of the given weight. Widths are in hundredths of a millimetre:
// 26 is about 0.75 point, 62 about 1.75 and 88 about 2.5. An unknown weight gives the thin line.
css::table::BorderLine2 Line(int Weight) {
  css::table::BorderLine2 L;
  L.Color = 0;
  L.InnerLineWidth = 0;
  L.LineDistance = 0;
  L.LineStyle = css::table::BorderLineStyle::SOLID;
  sal_Int16 Width = 26; // thin: 0.75 point
  switch (Weight) {
  case Spreadsheet::xlHairline:
    Width = 2;
    break;
  case Spreadsheet::xlMedium:
    Width = 62;
    break;
  case Spreadsheet::xlThick:
    Width = 88;
    break;
  default:
    break;
  }
  // The width is set both as the outer line's and as the total; with no inner line and no distance
  // the two are equal.
  L.OuterLineWidth = Width;
  L.LineWidth = sal_uInt32(Width);
  return L;
}

css::table::BorderLine2 NoLine() {
  css::table::BorderLine2 L;
  L.LineStyle = css::table::BorderLineStyle::NONE;
  return L;
}

// All borders of a range's cells, or one edge (Index) of each.
class TCalcBorders final : public ISheetBorders {
public:
  TCalcBorders(TSessionPtr S, Reference<css::beans::XPropertySet> Props, QString Name, int Index)
      : S(std::move(S)), P(std::move(Props)), FName(std::move(Name)), FIndex(Index) {}
  void SetWeight(int V) override { Apply(u".Weight"_qs, Line(V)); }
  void SetLineStyle(int V) override { Apply(u".LineStyle"_qs, V == Spreadsheet::xlNone ? NoLine() : Line(Spreadsheet::xlThin)); }

private:
  void Apply(const QString &What, const css::table::BorderLine2 &L) {
    Guarded(*S, FName + What, [&] {
      const char *Edge = FIndex == Spreadsheet::xlEdgeLeft     ? "LeftBorder2"
                         : FIndex == Spreadsheet::xlEdgeTop    ? "TopBorder2"
                         : FIndex == Spreadsheet::xlEdgeRight  ? "RightBorder2"
                         : FIndex == Spreadsheet::xlEdgeBottom ? "BottomBorder2"
                                                               : nullptr;
      // A known edge index is a property of the cells themselves, so every cell in the range gets
      // that edge. Index 0, which Borders() passes, matches no edge and goes on to the table
      // border below.
      if (Edge) {
        SetProp(P, Edge, Any(L));
        return;
      }
      css::table::TableBorder2 B;
      // The four outer lines and the two inner ones together reach every border of every cell: the
      // horizontal and vertical lines are those between neighbouring cells of the range.
      B.TopLine = B.BottomLine = B.LeftLine = B.RightLine = B.HorizontalLine = B.VerticalLine = L;
      // Calc takes over only the parts marked valid. Distance is left invalid so that the cells'
      // inner spacing stays as it is.
      B.IsTopLineValid = B.IsBottomLineValid = B.IsLeftLineValid = B.IsRightLineValid = true;
      B.IsHorizontalLineValid = B.IsVerticalLineValid = true;
      B.Distance = 0;
      B.IsDistanceValid = false;
      SetProp(P, "TableBorder2", Any(B));
    });
  }

  TSessionPtr S;
  Reference<css::beans::XPropertySet> P;
  QString FName;
  int FIndex;
};

// A block of cells held as a live reference into the document. FArea keeps the position counted
// from 1 for TCalcSheet::Range, which builds larger blocks from it without asking the office.
// Font, interior and border objects receive the same property set and stay usable after the range
// is released.
class TCalcRange final : public ISheetRange {
public:
  TCalcRange(TSessionPtr S, Reference<css::table::XCellRange> Range, TSheetArea Area, QString Name)
      : S(std::move(S)), R(std::move(Range)), FArea(Area), FName(std::move(Name)) {}
  TSheetArea Area() const override { return FArea; }
  // Props() may already call the office here, so a failure can come from asking for the font and
  // not only from using it.
  std::unique_ptr<ISheetFont> Font() override { return std::make_unique<TCalcFont>(S, Props(), FName); }
  std::unique_ptr<ISheetInterior> Interior() override { return std::make_unique<TCalcInterior>(S, Props(), FName); }
  int HorizontalAlignment() override {
    return Guarded(*S, FName + u".HorizontalAlignment"_qs, [&] {
      switch (Prop(Props(), "HoriJustify").get<css::table::CellHoriJustify>()) {
      case css::table::CellHoriJustify_LEFT:
        return Spreadsheet::xlLeft;
      case css::table::CellHoriJustify_CENTER:
        return Spreadsheet::xlCenter;
      case css::table::CellHoriJustify_RIGHT:
        return Spreadsheet::xlRight;
      default:
        // Standard, block and repeated alignment all answer 1, the general alignment. Passing 1 to
        // SetHorizontalAlignment gives Calc's standard alignment, as any value other than the
        // three constants does.
        return 1; // general
      }
    });
  }
  void SetHorizontalAlignment(int V) override {
    Guarded(*S, FName + u".HorizontalAlignment"_qs, [&] {
      const css::table::CellHoriJustify J = V == Spreadsheet::xlLeft     ? css::table::CellHoriJustify_LEFT
                                            : V == Spreadsheet::xlCenter ? css::table::CellHoriJustify_CENTER
                                            : V == Spreadsheet::xlRight  ? css::table::CellHoriJustify_RIGHT
                                                                         : css::table::CellHoriJustify_STANDARD;
      SetProp(Props(), "HoriJustify", Any(J));
    });
  }
  std::unique_ptr<ISheetBorders> Borders() override {
    return std::make_unique<TCalcBorders>(S, Props(), FName + u".Borders"_qs, 0);
  }
  std::unique_ptr<ISheetBorders> Borders(int Index) override {
    return std::make_unique<TCalcBorders>(S, Props(), FName + u".Borders(%1)"_qs.arg(Index), Index);
  }
  void SetNumberFormat(const QString &V) override {
    // The format code is part of the name, so a malformed code shows up in the error text.
    // FormatKey works on the active document, and its key fits this range only when the range
    // belongs to that document.
    Guarded(*S, FName + u".NumberFormat := "_qs + V, [&] { SetProp(Props(), "NumberFormat", Any(S->FormatKey(V))); });
  }
  void SetValue(const TSheetValue &V) override {
    Guarded(*S, FName + u".Value"_qs, [&] {
      Crossed(2); // the cell, and its value or text
      // The position is relative to the range, so this is its first cell; the interface promises a
      // range of a single cell here.
      const Reference<css::table::XCell> Cell = R->getCellByPosition(0, 0);
      switch (V.Kind) {
      case TSheetValue::Number:
        Cell->setValue(V.NumberValue);
        break;
      case TSheetValue::Text: {
        const Reference<css::text::XText> Text = Query<css::text::XText>(Cell);
        Text->setString(ToOU(V.TextValue)); // a text, never a formula
        break;
      }
      case TSheetValue::Empty:
        // Clears numbers, dates, texts and formulas only. Formatting is not among the flags, so
        // fonts, borders and number formats stay.
        Query<css::sheet::XSheetOperation>(R)
            ->clearContents(css::sheet::CellFlags::VALUE | css::sheet::CellFlags::DATETIME |
                            css::sheet::CellFlags::STRING | css::sheet::CellFlags::FORMULA);
        break;
      }
    });
  }
  // Sends the whole block in one call: fifteen cells in 5 rows of 3 cost one interface query and
  // one write instead of a write for each cell. Calc demands exactly as many rows and columns as
  // the range has and raises otherwise.
  void SetValues(const TSheetValues &V) override {
    Guarded(*S, FName + u".Value"_qs, [&] {
      Sequence<Sequence<Any>> Rows(V.Rows());
      Sequence<Any> *Row = Rows.getArray();
      for (int I = 0; I < V.Rows(); ++I) {
        Row[I].realloc(V.Cols());
        // Taken after realloc, since changing the size of a sequence may move its elements.
        Any *Cell = Row[I].getArray();
        for (int J = 0; J < V.Cols(); ++J) {
          const TSheetValue &Value = V.At(I, J);
          // A text stays a text; an empty text leaves the cell empty.
          if (Value.Kind == TSheetValue::Number)
            Cell[J] <<= Value.NumberValue;
          else
            Cell[J] <<= ToOU(Value.TextValue);
        }
      }
      Crossed();
      Query<css::sheet::XCellRangeData>(R)->setDataArray(Rows);
    });
  }
  void Merge() override {
    Guarded(*S, FName + u".Merge"_qs, [&] {
      Crossed();
      // True merges the cells into one; false would split them again.
      Query<css::util::XMergeable>(R)->merge(true);
    });
  }
  void SetColumnWidth(int Characters) override {
    Guarded(*S, FName + u".ColumnWidth"_qs, [&] {
      // Values outside 0 to 255 are brought to the nearer limit. A width of 10 gives 60 points,
      // which is 2117 hundredths of a millimetre.
      const int N = std::clamp(Characters, 0, 255); // a character is 6 points
      SetProp(Columns(), "Width", Any(PointsToCalc(N * 6.0)));
    });
  }
  void AutoFit() override {
    Guarded(*S, FName + u".EntireColumn.AutoFit"_qs, [&] { SetProp(Columns(), "OptimalWidth", Any(true)); });
  }

private:
  // The range's properties, asked for only when a call needs them.
  const Reference<css::beans::XPropertySet> &Props() {
    if (!P.is())
      P = Guarded(*S, FName, [&] { return Query<css::beans::XPropertySet>(R); });
    return P;
  }
  // Gives the whole columns the range touches, however few rows it covers. This is why
  // TCalcSheet::Columns can describe columns by their first row alone. The result is not kept;
  // each width call asks again.
  Reference<css::beans::XPropertySet> Columns() {
    Crossed();
    return Query<css::beans::XPropertySet>(Query<css::table::XColumnRowRange>(R)->getColumns());
  }

  TSessionPtr S;
  Reference<css::table::XCellRange> R;
  Reference<css::beans::XPropertySet> P;
  TSheetArea FArea;
  QString FName;
};

// The page style of the active sheet, with the page's settings in the program's terms: a
// top margin to the body and a header margin to the header, where Calc counts the header
// inside the top margin.
class TCalcPageSetup final : public ISheetPageSetup {
public:
  TCalcPageSetup(TSessionPtr S, Reference<css::beans::XPropertySet> Style) : S(std::move(S)), P(std::move(Style)) {}
  void SetLeftMargin(double V) override { Set(u"LeftMargin"_qs, [&] { SetProp(P, "LeftMargin", Any(PointsToCalc(V))); }); }
  void SetRightMargin(double V) override {
    Set(u"RightMargin"_qs, [&] { SetProp(P, "RightMargin", Any(PointsToCalc(V))); });
  }
  void SetTopMargin(double V) override {
    // Stored before the office is called, since ApplyVertical reads the field. The other three
    // vertical margins follow the same pattern.
    FTop = V;
    Set(u"TopMargin"_qs, [&] { ApplyVertical(); });
  }
  void SetBottomMargin(double V) override {
    FBottom = V;
    Set(u"BottomMargin"_qs, [&] { ApplyVertical(); });
  }
  void SetHeaderMargin(double V) override {
    FHeader = V;
    Set(u"HeaderMargin"_qs, [&] { ApplyVertical(); });
  }
  void SetFooterMargin(double V) override {
    FFooter = V;
    Set(u"FooterMargin"_qs, [&] { ApplyVertical(); });
  }
  void SetOrientation(int V) override {
    Set(u"Orientation"_qs, [&] {
      const bool Landscape = V == Spreadsheet::xlLandscape;
      auto Size = Prop(P, "Size").get<css::awt::Size>();
      // Swaps only when the paper's shape disagrees with the wanted orientation, so setting the
      // same orientation twice changes nothing. A paper of 21000 by 29700 set to landscape becomes
      // 29700 by 21000.
      if ((Size.Width > Size.Height) != Landscape)
        std::swap(Size.Width, Size.Height);
      SetProp(P, "IsLandscape", Any(Landscape));
      SetProp(P, "Size", Any(Size));
    });
  }
  void SetPaperSize(int, double WidthMM, double HeightMM) override {
    Set(u"PaperSize"_qs, [&] {
      // The size given is the portrait one, so it is turned when the page is already landscape.
      // Together with the swap in SetOrientation this gives the same page whichever of the two is
      // called first. The paper code itself is not used.
      const bool Landscape = Prop(P, "IsLandscape").get<bool>();
      css::awt::Size Size(sal_Int32(std::lround(WidthMM * 100)), sal_Int32(std::lround(HeightMM * 100)));
      if (Landscape)
        std::swap(Size.Width, Size.Height);
      SetProp(P, "Size", Any(Size));
    });
  }
  void SetCenterHeader(const QString &V) override {
    Set(u"CenterHeader"_qs, [&] { SetCenter("HeaderIsOn", "RightPageHeaderContent", "LeftPageHeaderContent", V); });
  }
  void SetCenterFooter(const QString &V) override {
    Set(u"CenterFooter"_qs, [&] { SetCenter("FooterIsOn", "RightPageFooterContent", "LeftPageFooterContent", V); });
  }

private:
  template <class F> void Set(const QString &Name, F &&Body) { Guarded(*S, u"PageSetup."_qs + Name, Body); }
  // A header shown takes the space from its margin to the body's; without one the body
  // starts at the top margin.
  void ApplyVertical() {
    const auto Place = [&](double Body, double Edge, const char *On, const char *Margin, const char *Height) {
      // A negative value means the body margin has not been set through this object. The style
      // then keeps its own value, and a header margin given first just waits for the top margin.
      if (Body < 0)
        return;
      const bool Shown = Prop(P, On).get<bool>();
      // With a top margin of 72 points, a header margin of 36 and a header shown, the page margin
      // becomes 1270 and the header height 1270, so the body starts at 2540. If the header margin
      // is unknown or not smaller than the top margin, the page margin alone becomes 2540.
      if (Shown && Edge >= 0 && Edge < Body) {
        SetProp(P, Margin, Any(PointsToCalc(Edge)));
        // The header gets at least 1 millimetre: margins of 72 and 70 points leave 2 points, which
        // is 71 units, and are raised to 100.
        SetProp(P, Height, Any(std::max(PointsToCalc(Body - Edge), sal_Int32(100))));
      } else
        SetProp(P, Margin, Any(PointsToCalc(Body)));
    };
    Place(FTop, FHeader, "HeaderIsOn", "TopMargin", "HeaderHeight");
    Place(FBottom, FFooter, "FooterIsOn", "BottomMargin", "FooterHeight");
  }
  // Reads the codes from left to right, collecting plain text in Run and replacing each known code
  // by a text field. "Strona &P" becomes the text "Strona " followed by a page number field. An
  // empty text still switches the header or footer on, with nothing in the centre.
  void SetCenter(const char *On, const char *Right, const char *Left, const QString &Text) {
    SetProp(P, On, Any(true));
    const Reference<css::sheet::XHeaderFooterContent> Content = Query<css::sheet::XHeaderFooterContent>(Prop(P, Right));
    const Reference<css::text::XText> Center = Content->getCenterText();
    // Removes the earlier centre text, so a second call replaces it instead of adding to it. The
    // left and right parts of the header are not touched.
    Center->setString(OUString());
    const Reference<css::text::XTextCursor> Cursor = Center->createTextCursor();
    const Reference<css::text::XTextRange> At(Cursor.get()); // the cursor's end, where insertions go
    // Text fields must be created by the document they are inserted into, hence the document's own
    // factory.
    const Reference<css::lang::XMultiServiceFactory> Factory = Query<css::lang::XMultiServiceFactory>(S->Active());
    QString Run;
    const auto Flush = [&] {
      if (!Run.isEmpty())
        Center->insertString(At, ToOU(Run), false);
      Run.clear();
    };
    for (qsizetype I = 0; I < Text.size(); ++I) {
      const QChar C = Text[I];
      // A null character after the last one, so an ampersand at the end matches no code and is
      // kept as text.
      const QChar Next = I + 1 < Text.size() ? Text[I + 1] : QChar();
      const char *Field = nullptr;
      if (C == u'&') {
        // Codes are accepted in either case: "&p" works like "&P".
        switch (Next.toUpper().unicode()) {
        case u'P':
          Field = "com.sun.star.text.TextField.PageNumber";
          break;
        case u'N':
          Field = "com.sun.star.text.TextField.PageCount";
          break;
        case u'D':
          Field = "com.sun.star.text.TextField.Date";
          break;
        case u'T':
          Field = "com.sun.star.text.TextField.Time";
          break;
        case u'&':
          Run += u'&';
          // Steps over the second ampersand; otherwise it could join the next letter, and "&&P"
          // would give a page number instead of "&P".
          ++I;
          continue;
        default:
          break;
        }
      }
      // Also reached by an ampersand before an unknown letter: "&X" is written out as it stands,
      // the letter following in the next round.
      if (!Field) {
        Run += C;
        continue;
      }
      // The text collected so far must go in before the field, or the two would change places.
      Flush();
      const Reference<css::text::XTextContent> F(Factory->createInstance(OUString::createFromAscii(Field)),
                                                 UNO_QUERY_THROW);
      Center->insertTextContent(At, F, false);
      // Skips the letter of the code, which would otherwise be printed after the field.
      ++I;
    }
    Flush();
    // The content object is a working copy: the page style changes only when it is written back.
    // It goes to right and left pages alike, so odd and even pages carry the same text.
    SetProp(P, Right, Any(Content));
    SetProp(P, Left, Any(Content));
  }

  TSessionPtr S;
  Reference<css::beans::XPropertySet> P;
  double FTop = -1, FBottom = -1, FHeader = -1, FFooter = -1;
};

// Turns the caller's rows and columns, counted from 1, into ranges. Ranges hold their own
// reference to the cells, so the sheet object may be released before them.
class TCalcSheet final : public ISheet {
public:
  TCalcSheet(TSessionPtr S, Reference<css::sheet::XSpreadsheet> Sheet) : S(std::move(S)), FSheet(std::move(Sheet)) {}
  std::unique_ptr<ISheetRange> Cells(int Row, int Col) override {
    return Make({Row, Col, Row, Col}, u"Cells(%1,%2)"_qs.arg(Row).arg(Col));
  }
  std::unique_ptr<ISheetRange> Range(const ISheetRange &First, const ISheetRange &Last) override {
    // Takes the upper left corner of First and the lower right corner of Last, so First must not
    // lie below or to the right of Last. Only their positions are used: cells (5,3) and (9,5) give
    // rows 5 to 9 and columns 3 to 5.
    const TSheetArea A{First.Area().Top, First.Area().Left, Last.Area().Bottom, Last.Area().Right};
    return Make(A, u"Range(R%1C%2:R%3C%4)"_qs.arg(A.Top).arg(A.Left).arg(A.Bottom).arg(A.Right));
  }
  std::unique_ptr<ISheetPageSetup> PageSetup() override {
    return Guarded(*S, u"PageSetup"_qs, [&] {
      // A sheet only names its page style; the settings live in the document's style family and
      // are looked up there by that name. Every sheet using the same style is changed along with
      // this one.
      const OUString Style = Prop(Query<css::beans::XPropertySet>(FSheet), "PageStyle").get<OUString>();
      const Reference<css::style::XStyleFamiliesSupplier> Families = Query<css::style::XStyleFamiliesSupplier>(S->Active());
      const Reference<css::container::XNameAccess> Pages = Query<css::container::XNameAccess>(
          Families->getStyleFamilies()->getByName(OUString::createFromAscii("PageStyles")));
      return std::make_unique<TCalcPageSetup>(
          S, Query<css::beans::XPropertySet>(Pages->getByName(Style)));
    });
  }
  std::unique_ptr<ISheetRange> Columns() override {
    // Asked of the sheet rather than assumed, as the number of columns depends on the office. It
    // is asked again on each call.
    const int Last = LastColumn();
    return Make({1, 1, 1, Last}, u"Columns"_qs);
  }
  std::unique_ptr<ISheetRange> Columns(int Index) override { return Make({1, Index, 1, Index}, u"Columns(%1)"_qs.arg(Index)); }

private:
  std::unique_ptr<ISheetRange> Make(const TSheetArea &A, const QString &Name) {
    return Guarded(*S, Name, [&] {
      Crossed();
      // Calc counts from 0 and takes the column before the row: cell (5,3) becomes column 2, row
      // 4. A position outside the sheet raises and is reported under Name.
      return std::make_unique<TCalcRange>(
          S, FSheet->getCellRangeByPosition(A.Left - 1, A.Top - 1, A.Right - 1, A.Bottom - 1), A, Name);
    });
  }
  int LastColumn() {
    return Guarded(*S, u"Columns"_qs, [&] {
      return int(Query<css::table::XColumnRowRange>(FSheet)->getColumns()->getCount());
    });
  }

  TSessionPtr S;
  Reference<css::sheet::XSpreadsheet> FSheet;
};

class TCalcWorkbook final : public IWorkbook {
public:
  TCalcWorkbook(TSessionPtr S, Reference<css::lang::XComponent> Document) : S(std::move(S)), FDocument(std::move(Document)) {}
  void SaveAs(const QString &FileName) override {
    const QFileInfo File(FileName);
    // The extension is compared in lower case, so "Report.XLS" is saved as xls.
    const QString Extension = File.suffix().toLower();
    const char *Filter = Extension == u"xls"_qs    ? "MS Excel 97"
                         : Extension == u"xlsx"_qs ? "Calc MS Excel 2007 XML"
                         : Extension == u"ods"_qs  ? "calc8"
                                                   : nullptr;
    // Checked before the office is called, so an unsupported extension writes nothing.
    if (!Filter)
      throw ESpreadsheetError(
          QStringLiteral("Cannot save \"%1\": a workbook is saved as .xls, .xlsx or .ods").arg(FileName));
    Guarded(*S, u"SaveAs(%1)"_qs.arg(FileName), [&] {
      Sequence<css::beans::PropertyValue> Args(2);
      Args.getArray()[0].Name = OUString::createFromAscii("FilterName");
      Args.getArray()[0].Value <<= OUString::createFromAscii(Filter);
      Args.getArray()[1].Name = OUString::createFromAscii("Overwrite");
      Args.getArray()[1].Value <<= true;
      // storeToURL writes a copy and leaves the document's own location as it was. The path is
      // made absolute here because the office is a separate process with its own current
      // directory; encoding it fully lets spaces and national letters pass in the URL.
      Query<css::frame::XStorable>(FDocument)
          ->storeToURL(ToOU(QUrl::fromLocalFile(File.absoluteFilePath()).toString(QUrl::FullyEncoded)), Args);
    });
  }

private:
  TSessionPtr S;
  Reference<css::lang::XComponent> FDocument;
};

class TCalcWorkbooks final : public IWorkbooks {
public:
  explicit TCalcWorkbooks(TSessionPtr S) : S(std::move(S)) {}
  std::unique_ptr<IWorkbook> Add() override {
    return Guarded(*S, u"Workbooks.Add"_qs, [&] {
      // From here on the document is listed in the session, so Close will close it even if
      // switching off a header below fails.
      auto Document = Load(u"private:factory/scalc"_qs, false);
      // A new workbook prints without header and footer, as the program's own do.
      const Reference<css::style::XStyleFamiliesSupplier> Families = Query<css::style::XStyleFamiliesSupplier>(Document);
      const Reference<css::container::XNameAccess> Pages = Query<css::container::XNameAccess>(
          Families->getStyleFamilies()->getByName(OUString::createFromAscii("PageStyles")));
      const Sequence<OUString> Names = Pages->getElementNames();
      // All page styles are changed, not just the one the first sheet uses, so a sheet given
      // another style also prints without them. A workbook made from a template keeps the
      // template's own headers and footers.
      for (const OUString &Name : Names) {
        const Reference<css::beans::XPropertySet> Style = Query<css::beans::XPropertySet>(Pages->getByName(Name));
        SetProp(Style, "HeaderIsOn", Any(false));
        SetProp(Style, "FooterIsOn", Any(false));
      }
      return std::make_unique<TCalcWorkbook>(S, Document);
    });
  }
  std::unique_ptr<IWorkbook> Add(const QString &Template) override {
    return Guarded(*S, u"Workbooks.Add(%1)"_qs.arg(Template), [&] {
      // Tested here to give a clear message; the exception is already an ESpreadsheetError and
      // leaves Guarded unchanged.
      if (!QFileInfo::exists(Template))
        throw ESpreadsheetError(QStringLiteral("The template \"%1\" does not exist").arg(Template));
      const QString Url = QUrl::fromLocalFile(QFileInfo(Template).absoluteFilePath()).toString(QUrl::FullyEncoded);
      return std::make_unique<TCalcWorkbook>(S, Load(Url, true));
    });
  }
  void Close() override {
    Guarded(*S, u"Workbooks.Close"_qs, [&] {
      while (!S->Documents.empty()) {
        // A plain query: a document that cannot be closed this way gives a null reference and is
        // merely dropped from the list.
        const Reference<css::util::XCloseable> Document(S->Documents.back(), UNO_QUERY);
        // Its format keys go with it: a later document may come at the same address.
        std::erase_if(S->FormatKeys, [&](const auto &Key) { return Key.first.first == S->Documents.back().get(); });
        // Removed from the list before it is closed, so a close that raises cannot leave the
        // document as the active one. The remaining documents stay listed, and a further Close
        // goes on with them.
        S->Documents.pop_back();
        // True hands ownership on: if something in the office objects to closing, that party
        // becomes responsible for closing the document later.
        if (Document.is())
          Document->close(true);
      }
    });
  }

private:
  // Both ways of adding a workbook come through here. Documents open hidden and appear only on
  // SetVisible. Opened as a template, a file yields a new untitled document, so the template
  // itself is not the one being edited.
  Reference<css::lang::XComponent> Load(const QString &Url, bool AsTemplate) {
    Sequence<css::beans::PropertyValue> Args(2);
    Args.getArray()[0].Name = OUString::createFromAscii("Hidden");
    Args.getArray()[0].Value <<= true;
    Args.getArray()[1].Name = OUString::createFromAscii("AsTemplate");
    Args.getArray()[1].Value <<= AsTemplate;
    const Reference<css::lang::XComponent> Document =
        S->Desktop->loadComponentFromURL(ToOU(Url), OUString::createFromAscii("_blank"), 0, Args);
    // The office opens other kinds of file as well, such as a text document. Only a spreadsheet
    // enters the list, so the code that works on the active document can rely on its interfaces.
    if (!Document.is() || !Reference<css::sheet::XSpreadsheetDocument>(Document, UNO_QUERY).is())
      throw ESpreadsheetError(QStringLiteral("\"%1\" is not a spreadsheet").arg(Url));
    S->Documents.push_back(Document);
    return Document;
  }

  TSessionPtr S;
};

class TCalcApplication final : public ISpreadsheetApplication {
public:
  explicit TCalcApplication(TSessionPtr S) : S(std::move(S)) {}
  std::unique_ptr<IWorkbooks> Workbooks() override { return std::make_unique<TCalcWorkbooks>(S); }
  std::unique_ptr<IWorkbook> ActiveWorkbook() override {
    return Guarded(*S, u"ActiveWorkbook"_qs, [&] { return std::make_unique<TCalcWorkbook>(S, S->Active()); });
  }
  std::unique_ptr<ISheet> ActiveSheet() override {
    return Guarded(*S, u"ActiveSheet"_qs, [&] {
      const Reference<css::frame::XModel> Model = Query<css::frame::XModel>(S->Active());
      // The view knows which sheet is selected. A document without a spreadsheet view gives a null
      // reference here, and the first sheet is taken instead.
      const Reference<css::sheet::XSpreadsheetView> View(Model->getCurrentController(), UNO_QUERY);
      if (View.is())
        return std::make_unique<TCalcSheet>(S, View->getActiveSheet());
      const Reference<css::container::XIndexAccess> Sheets = Query<css::container::XIndexAccess>(
          Query<css::sheet::XSpreadsheetDocument>(Model)->getSheets());
      return std::make_unique<TCalcSheet>(S, Query<css::sheet::XSpreadsheet>(Sheets->getByIndex(0)));
    });
  }
  void SetVisible(bool Value) override {
    Guarded(*S, u"Visible"_qs, [&] {
      // Applies to the documents open at this moment; one added later starts hidden whatever was
      // set before. With no document open nothing happens.
      for (const auto &Document : S->Documents) {
        const Reference<css::frame::XModel> Model = Query<css::frame::XModel>(Document);
        Model->getCurrentController()->getFrame()->getContainerWindow()->setVisible(Value);
      }
    });
  }
  void Quit() override {
    Guarded(*S, u"Quit"_qs, [&] {
      try {
        S->Desktop->terminate();
      } catch (const css::lang::DisposedException &) {
        // the office went while answering: it has quit
      }
    });
  }
  // The total of the whole library since it was loaded; to measure one piece of work, take the
  // difference of two readings.
  int64_t CallCount() const override { return UnoCalls; }

private:
  TSessionPtr S;
};

} // namespace

// The application of the office listening on the pipe PipeName: connection attempts until
// one succeeds, Alive turns false or TimeoutMs pass.
extern "C" __attribute__((visibility("default"))) ISpreadsheetApplication *
KelmoConnectCalc(const QString &PipeName, int TimeoutMs, const std::function<bool()> &Alive) {
  auto S = std::make_shared<TSession>();
  try {
    // The local runtime, the one this library is linked with, knows the office's types from
    // its own type libraries; the office answering may be another installation.
    const QString Program = QUrl::fromLocalFile(QStringLiteral(KELMO_UNO_PROGRAM_DIR)).toString(QUrl::FullyEncoded);
    // Must be set before the local context is created, which reads it while starting up.
    rtl::Bootstrap::set(OUString::createFromAscii("URE_MORE_TYPES"), ToOU(u"<"_qs + Program + u"/types>*"_qs));
    const Reference<css::uno::XComponentContext> Local =
        cppu::defaultBootstrap_InitialComponentContext(ToOU(Program + u"/unorc"_qs));
    const Reference<css::bridge::XUnoUrlResolver> Resolver = css::bridge::UnoUrlResolver::create(Local);
    const OUString Url = ToOU(u"uno:pipe,name=%1;urp;StarOffice.ComponentContext"_qs.arg(PipeName));
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
      try {
        // Gives the component context of the running office, reached over the pipe. Only a refused
        // connection is tried again; any other UNO exception goes to the handler at the end.
        S->Context.set(Resolver->resolve(Url), UNO_QUERY_THROW);
        break;
      } catch (const css::connection::NoConnectException &) {
        // Asked before the deadline is looked at, so an office that has ended is reported as such
        // at once instead of after the full wait.
        if (!Alive())
          throw ESpreadsheetError(QStringLiteral("LibreOffice ended before it accepted a connection"));
        // Looked at only after a failed attempt, so even a timeout of 0 makes one try. The wait
        // may run over the limit by the length of the last pause and attempt.
        if (std::chrono::steady_clock::now() > Deadline)
          throw ESpreadsheetError(
              QStringLiteral("LibreOffice did not accept a connection within %1 s").arg(TimeoutMs / 1000));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    // Made from the office's context, not the local one, so that it is the desktop of the running
    // office. Documents are loaded through it, and Quit ends it.
    S->Desktop = css::frame::Desktop::create(S->Context);
  } catch (const css::uno::Exception &E) {
    throw ESpreadsheetError(QStringLiteral("LibreOffice Calc cannot be reached: %1").arg(FromOU(E.Message)));
  }
  return new TCalcApplication(S);
}
