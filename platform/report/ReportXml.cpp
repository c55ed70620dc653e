// The template and style files: XML of our own (docs/ARCHITECTURE.md, "Report engine").
// Readers fill a fresh object and hand it over only when the whole text was read, so a
// damaged file changes nothing; every value is checked against its range.

#include "platform/report/Report.h"

#include "platform/rtl/ConfigFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFileStream.h"
#include "platform/rtl/XmlReader.h"

#include <QStringList>
#include <QXmlStreamWriter>
#include <cmath>

namespace {

// Limits of the values a file may hold: a page of a few metres, fonts a page high.
constexpr double MaxPixels = 20000;
// Paper sizes and margins are held to this, in millimetres; positions and sizes of bands and memos
// are held to MaxPixels instead.
constexpr double MaxMillimetres = 5000;
constexpr int MaxFontSize = 1000;
// Counts the styles of one set, the sets of one sheet, and the bands and memos of one report taken
// together.
constexpr int MaxObjects = 100000;

// Marks damage in the text itself, as opposed to a failure to get at the file. The LoadFromFile
// methods catch this type alone and raise a plain Exception that names the file; LoadFromText lets
// it through as it is. Being local to this namespace, it can be caught elsewhere only as
// Exception.
class TXmlReadError : public Exception {
public:
  using Exception::Exception;
};

// Never returns, which is why functions with a result may end in a call of it. The position is
// where the reader stands now, so just past the token at fault. Why goes in last, so a "%1" that
// came with it from the file is not taken for a place to fill.
[[noreturn]] void Fail(const QXmlStreamReader &R, const QString &Why) {
  throw TXmlReadError(QStringLiteral("line %1, column %2: %3").arg(R.lineNumber()).arg(R.columnNumber()).arg(Why));
}

// An absent attribute and an empty one both give an empty string; where the difference matters,
// ask HasAttr first. The reader must still stand on the start element, as attributes are gone once
// it moves on.
QString Attr(const QXmlStreamReader &R, const char *Name) {
  return R.attributes().value(QLatin1String(Name)).toString();
}

bool HasAttr(const QXmlStreamReader &R, const char *Name) { return R.attributes().hasAttribute(QLatin1String(Name)); }

// The bounds are inclusive and apply to what the file says; Default is returned unchecked. An
// attribute that is present but empty is an error, not a default.
double Number(const QXmlStreamReader &R, const char *Name, double Default, double Min, double Max) {
  if (!HasAttr(R, Name))
    return Default;
  bool Ok = false;
  const double V = Attr(R, Name).toDouble(&Ok);
  // The text "nan" converts without error and compares false with both bounds, so only isfinite
  // stops it.
  if (!Ok || !std::isfinite(V) || V < Min || V > Max)
    Fail(R, QStringLiteral("the attribute \"%1\" is not a number from %2 to %3").arg(QLatin1String(Name)).arg(Min).arg(Max));
  return V;
}

// A fraction is accepted and rounded: "9.4" gives 9. Since both bounds are whole numbers, rounding
// cannot carry a value out of the range.
int Integer(const QXmlStreamReader &R, const char *Name, int Default, int Min, int Max) {
  return int(std::lround(Number(R, Name, Default, Min, Max)));
}

// Strict on purpose of the format: "true", "yes" or an empty value raise an error and do not fall
// back to Default.
bool Flag(const QXmlStreamReader &R, const char *Name, bool Default) {
  if (!HasAttr(R, Name))
    return Default;
  const QString V = Attr(R, Name);
  if (V == QLatin1String("1"))
    return true;
  if (V == QLatin1String("0"))
    return false;
  Fail(R, QStringLiteral("the attribute \"%1\" is not 0 or 1").arg(QLatin1String(Name)));
}

// Turns a word into the enumerator whose number is the word's place in Names. The comparison is
// case-sensitive, and an unknown word is an error.
template <class E, size_t N>
E Choice(const QXmlStreamReader &R, const char *Name, E Default, const char *const (&Names)[N]) {
  if (!HasAttr(R, Name))
    return Default;
  const QString V = Attr(R, Name);
  for (size_t I = 0; I < N; ++I)
    if (V == QLatin1String(Names[I]))
      return E(I);
  // Both texts go in with one call of arg, so a "%1" inside the file's value stays as it is.
  Fail(R, QStringLiteral("the attribute \"%1\" has an unknown value \"%2\"").arg(QLatin1String(Name), V));
}

// The name tables from here to OrientationNames serve both directions: saving indexes them with
// the enumerator's number, Choice turns the index back into the enumerator. Their order must
// therefore follow the enumerations exactly, and a new enumerator needs its name at the same
// place. For example "masterData" stands at index 3 and is read as TBandKind(3).
const char *const BandKindNames[] = {"title",       "pageHeader",  "masterHeader", "masterData",
                                     "groupHeader", "groupFooter", "columnFooter", "pageFooter"};
const char *const HAlignNames[] = {"left", "right", "center"};
const char *const VAlignNames[] = {"top", "center", "bottom"};
const char *const StretchNames[] = {"none", "actualHeight", "maxHeight"};
const char *const FormatKindNames[] = {"text", "numeric"};
const char *const OrientationNames[] = {"portrait", "landscape"};

// TColor keeps red in its lowest byte, while the text puts red first. So 0x0080FF is written as
// "#ff8000": FF from the low byte, 80 from the middle, 00 from the top.
QString ColorText(TColor C) {
  if (C == clReportNone)
    return QStringLiteral("none");
  // Compared as unsigned, so numbers with the top bit set count as large. Eight padded digits
  // after "0x" make the ten characters that ColorOf looks for.
  if (uint32_t(C) > 0xFFFFFF) // a colour of the desktop's scheme, by its number
    return QStringLiteral("0x%1").arg(uint32_t(C), 8, 16, QLatin1Char('0'));
  return QStringLiteral("#%1%2%3")
      .arg(C & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((C >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((C >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// The inverse of ColorText; it takes the three forms written there and raises an error for others.
TColor ColorOf(const QXmlStreamReader &R, const char *Name, TColor Default) {
  if (!HasAttr(R, Name))
    return Default;
  const QString V = Attr(R, Name);
  if (V == QLatin1String("none"))
    return clReportNone;
  if (V.startsWith(QLatin1String("0x")) && V.size() == 10) {
    bool Ok = false;
    const uint32_t C = V.mid(2).toUInt(&Ok, 16);
    // A number outside this range is not refused here but falls through to the test for "#", which
    // it cannot pass, and so ends in Fail.
    if (Ok && C >= 0x80000000u && C <= 0x800000FFu)
      return TColor(C);
  }
  // The length is tested first, so V[0] is not touched when the attribute is empty.
  bool Ok = V.size() == 7 && V[0] == QLatin1Char('#');
  const uint32_t Rgb = Ok ? V.mid(1).toUInt(&Ok, 16) : 0;
  if (!Ok)
    Fail(R, QStringLiteral("the attribute \"%1\" is not a colour \"#rrggbb\", \"0x800000nn\" or \"none\"").arg(QLatin1String(Name)));
  // Swaps red and blue and leaves green in place: "#ff8000" is Rgb 0xFF8000, which gives FF | 8000
  // | 0 = 0x0080FF.
  return TColor(((Rgb >> 16) & 0xFF) | (Rgb & 0xFF00) | ((Rgb & 0xFF) << 16));
}

// A name's place is the number of its bit: left 1, top 2, right 4, bottom 8. FontStyleNames relies
// in the same way on the bits of TFontStyles, so neither table may be reordered.
const char *const SideNames[] = {"left", "top", "right", "bottom"};
const char *const FontStyleNames[] = {"bold", "italic", "underline", "strikeout"};

// Lists the names of the set bits, lowest first, with one space between: for the sides 10 = 2 + 8
// gives "top bottom". No bits give an empty text, which BitsOf reads back as 0.
QString BitsText(unsigned Bits, const char *const (&Names)[4]) {
  QStringList L;
  for (int I = 0; I < 4; ++I)
    if (Bits & (1u << I))
      L << QLatin1String(Names[I]);
  return L.join(QLatin1Char(' '));
}

// The words may come in any order, with extra spaces or repeated, since each only sets its bit. A
// missing attribute gives 0.
unsigned BitsOf(const QXmlStreamReader &R, const char *Name, const char *const (&Names)[4]) {
  unsigned Bits = 0;
  for (const QString &Word : Attr(R, Name).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    int I = 0;
    while (I < 4 && Word != QLatin1String(Names[I]))
      ++I;
    if (I == 4)
      Fail(R, QStringLiteral("the attribute \"%1\" has an unknown word \"%2\"").arg(QLatin1String(Name), Word));
    Bits |= 1u << I;
  }
  return Bits;
}

// Fonts are kept by their stored name and their size in points at 96 pixels per inch,
// whatever the screen.
void WriteFont(QXmlStreamWriter &W, const TFont &F) {
  W.writeAttribute(QStringLiteral("font"), F.Name());
  W.writeAttribute(QStringLiteral("size"), QString::number(std::abs(F.Height()) * 0.75)); // exact: pixels × 3/4
  // Left out for a plain font; ReadFont takes the missing attribute as no styles.
  if (F.Style())
    W.writeAttribute(QStringLiteral("fontStyle"), BitsText(unsigned(F.Style().toInt()), FontStyleNames));
  W.writeAttribute(QStringLiteral("fontColor"), ColorText(F.Color()));
}

// A missing name or size leaves what the font already has, while style and colour are always set,
// to plain and black when the file is silent.
void ReadFont(const QXmlStreamReader &R, TFont &F) {
  if (HasAttr(R, "font"))
    F.SetName(Attr(R, "font"));
  // Points go back to pixels at 96 per inch and are stored negative. Size 8 gives 10.67, rounded
  // to 11, so the height is -11; WriteFont then writes 8.25, which comes back as exactly 11.
  if (HasAttr(R, "size"))
    F.SetHeight(-int(std::lround(Number(R, "size", 8, 0.5, MaxFontSize) * 96.0 / 72.0)));
  F.SetStyle(TFontStyles::fromInt(int(BitsOf(R, "fontStyle", FontStyleNames))));
  F.SetColor(ColorOf(R, "fontColor", clBlack));
}

void WriteFrame(QXmlStreamWriter &W, const TReportFrame &F) {
  W.writeAttribute(QStringLiteral("frame"), BitsText(F.Sides, SideNames));
  W.writeAttribute(QStringLiteral("frameWidth"), QString::number(F.Width));
  W.writeAttribute(QStringLiteral("frameColor"), ColorText(F.Color));
}

// Sides missing from the file mean no frame lines; width and colour are set all the same, to 1 and
// black.
void ReadFrame(const QXmlStreamReader &R, TReportFrame &F) {
  F.Sides = uint8_t(BitsOf(R, "frame", SideNames));
  F.Width = Number(R, "frameWidth", 1, 0, 100);
  F.Color = ColorOf(R, "frameColor", clBlack);
}

// The same element is the root of a text of one set, a child of a style sheet and a child of a
// report, so a change of its form touches all three formats.
void WriteStyles(QXmlStreamWriter &W, const TReportStyles &S) {
  W.writeStartElement(QStringLiteral("styleSet"));
  W.writeAttribute(QStringLiteral("name"), S.Name);
  for (const TReportStyle &St : S.Items) {
    W.writeStartElement(QStringLiteral("style"));
    W.writeAttribute(QStringLiteral("name"), St.Name);
    WriteFont(W, St.Font);
    W.writeAttribute(QStringLiteral("color"), ColorText(St.Color));
    WriteFrame(W, St.Frame);
    W.writeEndElement();
  }
  W.writeEndElement();
}

// Reads the children of an element that may hold none: only elements, no text.
bool NextChild(TXmlReader &R) {
  // Stops on the child's start, or on the end of the parent. The caller must read each child
  // through to its own end before calling again, or the child's end would be taken for the
  // parent's. Comments are passed over.
  while (!R.atEnd()) {
    R.readNext();
    if (R.isStartElement())
      return true;
    if (R.isEndElement())
      return false;
    // Blank text has to pass, since WriteDocument indents its output.
    if (R.isCharacters() && !R.isWhitespace())
      Fail(R, QStringLiteral("text where an element belongs"));
  }
  // The loop ends without a return only when the reader is finished or has met malformed XML, so
  // both remaining paths fail.
  if (R.hasError())
    Fail(R, R.errorString());
  Fail(R, QStringLiteral("the text ends early"));
}

void Expect(QXmlStreamReader &R, const char *Name) {
  if (R.name() != QLatin1String(Name))
    Fail(R, QStringLiteral("\"%1\" where \"%2\" belongs").arg(R.name().toString(), QLatin1String(Name)));
}

// The reader must stand on the styleSet start and is left on its end. Styles are appended to S
// without clearing it, so callers pass an empty set.
void ReadStyles(TXmlReader &R, TReportStyles &S) {
  Expect(R, "styleSet");
  S.Name = Attr(R, "name");
  while (NextChild(R)) {
    Expect(R, "style");
    // Tested before adding, so a set of exactly MaxObjects styles still loads.
    if (S.Items.size() >= size_t(MaxObjects))
      Fail(R, QStringLiteral("too many styles"));
    TReportStyle &St = S.Items.emplace_back();
    St.Name = Attr(R, "name");
    ReadFont(R, St.Font);
    St.Color = ColorOf(R, "color", clReportNone);
    ReadFrame(R, St.Frame);
    // Needed even though a style has no children: it moves the reader to the style's end. Without
    // it the loop above would meet that end and stop after the first style.
    if (NextChild(R))
      Fail(R, QStringLiteral("an element inside a style"));
  }
}

// Reads a whole document whose root is Root with Body; raises TXmlReadError.
template <class F> void ReadDocument(const QString &Text, const char *Root, F &&Body) {
  TXmlReader R(Text);
  // Passes the XML declaration and comments before the root.
  while (!R.atEnd() && !R.isStartElement())
    R.readNext();
  if (!R.isStartElement())
    Fail(R, R.hasError() ? R.errorString() : QStringLiteral("no element"));
  Expect(R, Root);
  // Body starts on the root's start element and must leave the reader on the root's end, or the
  // rest of its content would be refused below.
  Body(R);
  // Reads on to the very end, so that damage behind the root is found before the caller takes over
  // the result.
  while (!R.atEnd()) {
    R.readNext();
    if (R.isStartElement() || (R.isCharacters() && !R.isWhitespace()))
      Fail(R, QStringLiteral("more after the document's end"));
  }
  if (R.hasError())
    Fail(R, R.errorString());
}

QString ReadFileText(const QString &FileName) { return QString::fromUtf8(ReadConfigFile(FileName)); }

// Commit comes after the whole text is written; if WriteBuffer raises an error, it is not reached.
void WriteFileText(const QString &FileName, const QString &Text) {
  TReplacingFileStream S(FileName);
  const QByteArray Bytes = Text.toUtf8();
  S.WriteBuffer(Bytes.constData(), Bytes.size());
  S.Commit();
}

// Body writes the root element with all its content; the declaration and the indentation of one
// space per level are added here.
template <class F> QString WriteDocument(F &&Body) {
  QString Out;
  QXmlStreamWriter W(&Out);
  W.setAutoFormatting(true);
  W.setAutoFormattingIndent(1);
  W.writeStartDocument();
  Body(W);
  W.writeEndDocument();
  return Out;
}

} // namespace

QString TReportStyles::SaveToText() const {
  return WriteDocument([&](QXmlStreamWriter &W) { WriteStyles(W, *this); });
}

void TReportStyles::LoadFromText(const QString &Text) {
  TReportStyles S;
  // The root must be the styleSet itself, so the text of a whole sheet is refused here.
  ReadDocument(Text, "styleSet", [&](TXmlReader &R) { ReadStyles(R, S); });
  *this = std::move(S);
}

QString TStyleSheet::SaveToText() const {
  return WriteDocument([&](QXmlStreamWriter &W) {
    W.writeStartElement(QStringLiteral("styleSheet"));
    for (const TReportStyles &S : Sets)
      WriteStyles(W, S);
    W.writeEndElement();
  });
}

// A sheet without sets is valid and leaves Sets empty.
void TStyleSheet::LoadFromText(const QString &Text) {
  std::vector<TReportStyles> Read;
  ReadDocument(Text, "styleSheet", [&](TXmlReader &R) {
    while (NextChild(R)) {
      // This limits the sets; the styles are counted afresh within each set.
      if (Read.size() >= size_t(MaxObjects))
        Fail(R, QStringLiteral("too many style sets"));
      ReadStyles(R, Read.emplace_back());
    }
  });
  Sets = std::move(Read);
}

void TStyleSheet::LoadFromFile(const QString &FileName) {
  // Read outside the try, so a failure to read the file keeps its own message and is not reported
  // as damage.
  const QString Text = ReadFileText(FileName);
  try {
    LoadFromText(Text);
  } catch (const TXmlReadError &E) {
    throw Exception(QStringLiteral("The style file \"%1\" is damaged: %2").arg(FileName, E.Message()));
  }
}

// The text is complete before WriteFileText opens its stream, so an error while building it does
// not touch the file.
void TStyleSheet::SaveToFile(const QString &FileName) const { WriteFileText(FileName, SaveToText()); }

// --- the template

QString TReport::SaveToText() const {
  // Attributes skipped here are those whose absence LoadFromText reads as the same value. A new
  // attribute needs a matching line there, with a default that suits files written without it.
  return WriteDocument([&](QXmlStreamWriter &W) {
    W.writeStartElement(QStringLiteral("report"));
    W.writeAttribute(QStringLiteral("name"), Name);
    W.writeAttribute(QStringLiteral("version"), QStringLiteral("%1.%2.%3.%4")
                                                    .arg(VersionMajor)
                                                    .arg(VersionMinor)
                                                    .arg(VersionRelease)
                                                    .arg(VersionBuild));
    W.writeAttribute(QStringLiteral("doublePass"), DoublePass ? QStringLiteral("1") : QStringLiteral("0"));
    W.writeStartElement(QStringLiteral("page"));
    W.writeAttribute(QStringLiteral("paper"), QString::number(Page.PaperSize));
    W.writeAttribute(QStringLiteral("width"), QString::number(Page.PaperWidth));
    W.writeAttribute(QStringLiteral("height"), QString::number(Page.PaperHeight));
    W.writeAttribute(QStringLiteral("orientation"), QLatin1String(OrientationNames[Page.Orientation]));
    W.writeAttribute(QStringLiteral("left"), QString::number(Page.LeftMargin));
    W.writeAttribute(QStringLiteral("right"), QString::number(Page.RightMargin));
    W.writeAttribute(QStringLiteral("top"), QString::number(Page.TopMargin));
    W.writeAttribute(QStringLiteral("bottom"), QString::number(Page.BottomMargin));
    // The order of the elements is the only record of the order of bands and memos.
    for (const auto &B : FBands) {
      W.writeStartElement(QStringLiteral("band"));
      W.writeAttribute(QStringLiteral("kind"), QLatin1String(BandKindNames[int(B->Kind)]));
      W.writeAttribute(QStringLiteral("name"), B->Name);
      W.writeAttribute(QStringLiteral("height"), QString::number(B->Height));
      W.writeAttribute(QStringLiteral("stretched"), B->Stretched ? QStringLiteral("1") : QStringLiteral("0"));
      W.writeAttribute(QStringLiteral("visible"), B->Visible ? QStringLiteral("1") : QStringLiteral("0"));
      if (!B->Condition.isEmpty())
        W.writeAttribute(QStringLiteral("condition"), B->Condition);
      if (B->StartNewPage)
        W.writeAttribute(QStringLiteral("newPage"), QStringLiteral("1"));
      // A connected data set gives its present name; without one, the remembered name is written,
      // so a report loaded and saved without its data keeps the link.
      if (const QString D = B->DataSet ? B->DataSet->Name : B->DataSetName; !D.isEmpty())
        W.writeAttribute(QStringLiteral("dataSet"), D);
      for (int I = 0; I < B->MemoCount(); ++I) {
        const TMemoView *M = B->Memo(I);
        W.writeStartElement(QStringLiteral("memo"));
        W.writeAttribute(QStringLiteral("name"), M->Name);
        W.writeAttribute(QStringLiteral("left"), QString::number(M->Left));
        W.writeAttribute(QStringLiteral("top"), QString::number(M->Top));
        W.writeAttribute(QStringLiteral("width"), QString::number(M->Width));
        W.writeAttribute(QStringLiteral("height"), QString::number(M->Height));
        W.writeAttribute(QStringLiteral("visible"), M->Visible ? QStringLiteral("1") : QStringLiteral("0"));
        if (!M->Style().isEmpty())
          W.writeAttribute(QStringLiteral("style"), M->Style());
        WriteFont(W, M->Font);
        W.writeAttribute(QStringLiteral("color"), ColorText(M->Color));
        WriteFrame(W, M->Frame);
        W.writeAttribute(QStringLiteral("hAlign"), QLatin1String(HAlignNames[int(M->HAlign)]));
        W.writeAttribute(QStringLiteral("vAlign"), QLatin1String(VAlignNames[int(M->VAlign)]));
        W.writeAttribute(QStringLiteral("wordWrap"), M->WordWrap ? QStringLiteral("1") : QStringLiteral("0"));
        W.writeAttribute(QStringLiteral("stretch"), QLatin1String(StretchNames[int(M->StretchMode)]));
        W.writeAttribute(QStringLiteral("autoWidth"), M->AutoWidth ? QStringLiteral("1") : QStringLiteral("0"));
        W.writeAttribute(QStringLiteral("gapX"), QString::number(M->GapX));
        W.writeAttribute(QStringLiteral("gapY"), QString::number(M->GapY));
        W.writeAttribute(QStringLiteral("formatKind"), QLatin1String(FormatKindNames[int(M->DisplayFormat.Kind)]));
        if (!M->DisplayFormat.FormatStr.isEmpty())
          W.writeAttribute(QStringLiteral("format"), M->DisplayFormat.FormatStr);
        // The text is the element's content and so must follow the last attribute.
        W.writeCharacters(M->Text);
        W.writeEndElement();
      }
      W.writeEndElement();
    }
    W.writeEndElement();
    WriteStyles(W, FStyles);
    W.writeEndElement();
  });
}

void TReport::LoadFromText(const QString &Text) {
  TReport Read;
  // Bands and memos share this one count across the whole report.
  int Objects = 0;
  ReadDocument(Text, "report", [&](TXmlReader &R) {
    Read.Name = Attr(R, "name");
    // A report without a version is accepted and keeps the numbers of a fresh TReport.
    if (HasAttr(R, "version")) {
      // Empty parts are kept by split, so "1..2.3" has four parts and is refused below because the
      // empty one is no number.
      const QStringList Parts = Attr(R, "version").split(QLatin1Char('.'));
      int *Fields[] = {&Read.VersionMajor, &Read.VersionMinor, &Read.VersionRelease, &Read.VersionBuild};
      if (Parts.size() != 4)
        Fail(R, QStringLiteral("the version is not four numbers"));
      for (int I = 0; I < 4; ++I) {
        bool Ok = false;
        *Fields[I] = Parts[I].toInt(&Ok);
        if (!Ok || *Fields[I] < 0)
          Fail(R, QStringLiteral("the version is not four numbers"));
      }
    }
    Read.DoublePass = Flag(R, "doublePass", false);
    bool HavePage = false, HaveStyles = false;
    while (NextChild(R)) {
      // The set may stand before or after the page, or be missing. A second one fails this test
      // and is refused by Expect as an element where "page" belongs.
      if (R.name() == QLatin1String("styleSet") && !HaveStyles) {
        HaveStyles = true;
        ReadStyles(R, Read.FStyles);
        continue;
      }
      Expect(R, "page");
      if (HavePage)
        Fail(R, QStringLiteral("a second page"));
      HavePage = true;
      TReportPage &P = Read.Page;
      // The defaults describe a portrait sheet of 210 by 297 mm with margins of 10 mm, for
      // attributes the file leaves out.
      P.PaperSize = Integer(R, "paper", 9, 1, 0x7FFF);
      P.PaperWidth = Number(R, "width", 210, 1, MaxMillimetres);
      P.PaperHeight = Number(R, "height", 297, 1, MaxMillimetres);
      P.Orientation = Choice(R, "orientation", poPortrait, OrientationNames);
      P.LeftMargin = Number(R, "left", 10, 0, MaxMillimetres);
      P.RightMargin = Number(R, "right", 10, 0, MaxMillimetres);
      P.TopMargin = Number(R, "top", 10, 0, MaxMillimetres);
      P.BottomMargin = Number(R, "bottom", 10, 0, MaxMillimetres);
      while (NextChild(R)) {
        Expect(R, "band");
        // Counted before the object is made: number 100000 still passes, the next one fails.
        if (++Objects > MaxObjects)
          Fail(R, QStringLiteral("too many bands and memos"));
        const auto Kind = Choice(R, "kind", TBandKind::MasterData, BandKindNames);
        TReportBand *B = Read.AddBand(Kind, Attr(R, "name"));
        B->Height = Number(R, "height", 20, 0, MaxPixels);
        B->Stretched = Flag(R, "stretched", false);
        B->Visible = Flag(R, "visible", true);
        B->Condition = Attr(R, "condition");
        B->StartNewPage = Flag(R, "newPage", false);
        // Only the name is stored here; no data set is looked up while reading.
        B->DataSetName = Attr(R, "dataSet");
        while (NextChild(R)) {
          Expect(R, "memo");
          if (++Objects > MaxObjects)
            Fail(R, QStringLiteral("too many bands and memos"));
          TMemoView *M = B->AddMemo(Attr(R, "name"));
          // Positions may be negative, unlike sizes.
          M->Left = Number(R, "left", 0, -MaxPixels, MaxPixels);
          M->Top = Number(R, "top", 0, -MaxPixels, MaxPixels);
          M->Width = Number(R, "width", 100, 0, MaxPixels);
          M->Height = Number(R, "height", 16, 0, MaxPixels);
          M->Visible = Flag(R, "visible", true);
          ReadFont(R, M->Font);
          M->Color = ColorOf(R, "color", clReportNone);
          ReadFrame(R, M->Frame);
          M->HAlign = Choice(R, "hAlign", THAlign::Left, HAlignNames);
          M->VAlign = Choice(R, "vAlign", TVAlign::Top, VAlignNames);
          M->WordWrap = Flag(R, "wordWrap", true);
          M->StretchMode = Choice(R, "stretch", TStretchMode::None, StretchNames);
          M->AutoWidth = Flag(R, "autoWidth", false);
          M->GapX = Number(R, "gapX", 2, 0, MaxPixels);
          M->GapY = Number(R, "gapY", 1, 0, MaxPixels);
          M->DisplayFormat.Kind = Choice(R, "formatKind", TFormatKind::Text, FormatKindNames);
          M->DisplayFormat.FormatStr = Attr(R, "format");
          // Taken before the text, because readElementText moves the reader to the memo's end,
          // where the attributes are no longer at hand.
          const QString StyleName = Attr(R, "style");
          // Leaves the reader on the memo's end, as NextChild needs. An element inside the memo
          // sets the reader's error, which the next line raises.
          M->Text = R.readElementText();
          if (R.hasError())
            Fail(R, R.errorString());
          M->SetStyle(StyleName);
        }
      }
    }
    // The page is required; the style set is not.
    if (!HavePage)
      Fail(R, QStringLiteral("no page"));
  });
  // Memos keep their own look; the style names are only remembered.
  CopyFrom(Read);
}

void TReport::LoadFromFile(const QString &FileName) {
  const QString Text = ReadFileText(FileName);
  try {
    LoadFromText(Text);
  } catch (const TXmlReadError &E) {
    throw Exception(QStringLiteral("The report template \"%1\" is damaged: %2").arg(FileName, E.Message()));
  }
  // Reached only after a successful load, so a damaged file leaves the former name in place.
  FFileName = FileName;
}

// Saving does not change FFileName; the report stays tied to the file it was loaded from.
void TReport::SaveToFile(const QString &FileName) const { WriteFileText(FileName, SaveToText()); }
