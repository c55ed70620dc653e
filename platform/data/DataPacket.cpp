// The client data set's data packet: writing it as our own XML and reading it
// back, the whole packet checked before anything is handed out. The format is
// described in docs/ARCHITECTURE.md ("The data packet").

#include "platform/data/ClientDataSet_p.h"

#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/XmlReader.h"

#include <QMetaEnum>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The position of a name is its enum value: the writer indexes with the record's status, and the
// reader casts the position it found back to TUpdateStatus. The order must therefore follow the
// enum.
const char *const StatusNames[] = {"Unmodified", "Modified", "Inserted", "Deleted"};
// Indexed by TChangeKind in the same way. A further kind also needs the reader's loop over three
// names extended.
const char *const KindNames[] = {"Insert", "Modify", "Delete"};

// The longest value text (a blob of 192 MB in base64) and the deepest nesting
// of variant arrays either side accepts.
constexpr qsizetype MaxValueLength = 256 * 1024 * 1024;
// Also part of the limit on element nesting in the reader's NextTag, so raising it raises both.
constexpr int MaxVariantDepth = 32;

// Days of 0001-01-01 and 9999-12-31.
constexpr int32_t MinDays = -693593;
constexpr int32_t MaxDays = 2958465;

// Whether XML can hold every character of Text.
bool XmlHolds(QStringView Text) {
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const char16_t C = Text[I].unicode();
    // XML 1.0 has no place for these controls, not even as character references, so escaping
    // cannot save such a text.
    if (C < 0x20 && C != 0x9 && C != 0xA && C != 0xD)
      return false;
    if (C == 0xFFFE || C == 0xFFFF)
      return false;
    // A surrogate pair is taken in one step; half a pair is no character and makes the whole text
    // unfit.
    if (QChar::isHighSurrogate(C)) {
      if (I + 1 >= Text.size() || !QChar::isLowSurrogate(Text[I + 1].unicode()))
        return false;
      ++I;
    } else if (QChar::isLowSurrogate(C)) {
      return false;
    }
  }
  return true;
}

QString TypeName(TFieldType Type) { return QString::fromLatin1(FieldTypeName(Type)); }

// ---------------------------------------------------------------------------
// Writing

class TPacketWriter {
public:
  // The store is held by reference and must outlive the writer. Owner only puts a component's name
  // in front of error messages.
  TPacketWriter(const TClientDataStore &Store, const TComponent *Owner) : FStore(Store), FOwner(Owner) {}

  // Builds the whole packet in FOut and returns it at the end, so an error on the way leaves the
  // caller with nothing half written. FOut is not cleared first: a writer serves for one packet.
  // Fields come before the rows because the values carry no names, and rows before the log because
  // the log points at them by number.
  QByteArray Write(const TIndexDefs &IndexDefs) {
    const TCdsLayout &L = FStore.Layout();
    // An estimate that saves regrowing the buffer, no limit: 8 bytes for a row and 12 for each of
    // its values.
    FOut.reserve(qsizetype(64 + size_t(FStore.SlotCount()) * size_t(8 + 12 * L.Columns.size())));
    FOut += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"1\">\n  <METADATA>\n    <FIELDS>\n";
    // The order of the FIELD elements is the order of the values in each row; the reader matches
    // the two by position.
    for (const TCdsColumn &C : L.Columns) {
      FOut += "      <FIELD";
      Attribute("Name", C.Name);
      Attribute("Type", TypeName(C.Type));
      Attribute("Size", QString::number(C.Size));
      Attribute("Precision", QString::number(C.Precision));
      Attribute("Required", C.Required ? QStringLiteral("True") : QStringLiteral("False"));
      Attribute("ReadOnly", C.ReadOnly ? QStringLiteral("True") : QStringLiteral("False"));
      if (C.InternalCalc)
        Attribute("InternalCalc", QStringLiteral("True"));
      FOut += "/>\n";
    }
    FOut += "    </FIELDS>\n    <INDEXES>\n";
    const QMetaEnum Options = QMetaEnum::fromType<TIndexOptions>();
    for (int I = 0; I < IndexDefs.Count(); ++I) {
      const TIndexDef *Def = IndexDefs.GetItem(I);
      FOut += "      <INDEX";
      Attribute("Name", Def->Name());
      Attribute("Fields", Def->Fields());
      if (!Def->DescFields().isEmpty())
        Attribute("DescFields", Def->DescFields());
      if (!Def->CaseInsFields().isEmpty())
        Attribute("CaseInsFields", Def->CaseInsFields());
      // Qt joins the names of a set with '|', while the packet separates them with commas, where
      // the reader splits them again.
      if (Def->Options())
        Attribute("Options", QString::fromLatin1(Options.valueToKeys(int(Def->Options()))).replace(u'|', u','));
      if (Def->GroupingLevel() != 0)
        Attribute("GroupingLevel", QString::number(Def->GroupingLevel()));
      FOut += "/>\n";
    }
    FOut += "    </INDEXES>\n  </METADATA>\n  <ROWDATA>\n";
    const std::vector<uint32_t> Slots = FStore.SlotsInOrder();
    // Maps a slot of the store to its row number in the packet. Rows are written in SlotsInOrder's
    // order and the reader numbers its slots by row, so the log has to be translated: with the
    // order 2, 0 slot 2 becomes row 0 and slot 0 becomes row 1.
    std::vector<int64_t> RowOf(FStore.SlotCount(), -1);
    for (size_t I = 0; I < Slots.size(); ++I) {
      const uint32_t S = Slots[I];
      RowOf[S] = int64_t(I);
      FRow = int64_t(I);
      FOut += "    <ROW";
      // Left out for an unmodified record, which is what the reader assumes without a State.
      if (FStore.Status(S) != usUnmodified) {
        FOut += " State=\"";
        FOut += StatusNames[FStore.Status(S)];
        FOut += '"';
      }
      FOut += '>';
      Values(FStore.Image(S));
      FOut += "</ROW>\n";
    }
    FOut += "  </ROWDATA>\n  <CHANGELOG>\n";
    for (const TLogEntry &E : FStore.Log()) {
      FRow = RowOf[E.Slot];
      FOut += "    <CHANGE Row=\"";
      FOut += QByteArray::number(FRow);
      FOut += "\" Kind=\"";
      FOut += KindNames[int(E.Kind)];
      // A Modify carries the values from before the change. The other kinds carry none, and the
      // reader refuses an element inside them.
      if (E.Kind == TChangeKind::Modify) {
        FOut += "\">";
        Values({E.Previous->Bytes.data(), E.Previous->Side.data()});
        FOut += "</CHANGE>\n";
      } else {
        FOut += "\"/>\n";
      }
    }
    FOut += "  </CHANGELOG>\n</DATAPACKET>\n";
    return FOut;
  }

private:
  // FRow counts from 0, the message from 1. The field and the record are named because a packet
  // can hold many values of the same look.
  [[noreturn]] void Fail(const TCdsColumn &C, const QString &Reason) const {
    DatabaseError(QStringLiteral("Cannot write field '%1' of record %2 into the data packet: %3")
                      .arg(C.Name)
                      .arg(FRow + 1)
                      .arg(Reason),
                  FOwner);
  }

  // Escaped for element content (and attribute values): ASCII only, so the
  // packet reads the same in any code page; CR kept as a reference (readers
  // turn a raw one into LF).
  void Escaped(QStringView Text, bool InAttribute) {
    // Works on UTF-16 units and joins a surrogate pair into one reference: U+017C becomes
    // reference 380, U+1F600 becomes 128512. Callers test the text with XmlHolds first, so no lone
    // surrogate gets here.
    for (qsizetype I = 0; I < Text.size(); ++I) {
      const char16_t C = Text[I].unicode();
      switch (C) {
      case u'&': FOut += "&amp;"; continue;
      case u'<': FOut += "&lt;"; continue;
      case u'>': FOut += "&gt;"; continue;
      case u'\r': FOut += "&#13;"; continue;
      default: break;
      }
      // An XML reader turns a raw tab or line feed in an attribute into a space, so they go out as
      // references there. In element content they survive as they are.
      if (InAttribute && (C == u'"' || C == u'\t' || C == u'\n')) {
        FOut += C == u'"' ? "&quot;" : (C == u'\t' ? "&#9;" : "&#10;");
        continue;
      }
      if (C >= 0x20 && C < 0x7F) {
        FOut += char(C);
        continue;
      }
      if (C == u'\t' || C == u'\n') {
        FOut += char(C);
        continue;
      }
      char32_t Code = C;
      if (QChar::isHighSurrogate(C) && I + 1 < Text.size())
        Code = QChar::surrogateToUcs4(C, Text[++I].unicode());
      FOut += "&#";
      FOut += QByteArray::number(uint(Code));
      FOut += ';';
    }
  }

  void Attribute(const char *Name, const QString &Value) {
    // An attribute has no base64 form to fall back on, unlike a value, so a name with such
    // characters stops the writing.
    if (!XmlHolds(Value))
      DatabaseError(QStringLiteral("Cannot write '%1' into the data packet: it holds characters XML cannot hold")
                        .arg(Value),
                    FOwner);
    FOut += ' ';
    FOut += Name;
    FOut += "=\"";
    Escaped(Value, true);
    FOut += '"';
  }

  void Element(const char *Name, QStringView Text) {
    FOut += '<';
    FOut += Name;
    FOut += '>';
    Escaped(Text, false);
    FOut += "</";
    FOut += Name;
    FOut += '>';
  }

  // Appends the text without escaping. It is meant for what cannot contain markup characters:
  // numbers, dates, True and False, base64.
  void Latin1Element(const char *Name, const char *Text, size_t Length) {
    FOut += '<';
    FOut += Name;
    FOut += '>';
    FOut.append(Text, qsizetype(Length));
    FOut += "</";
    FOut += Name;
    FOut += '>';
  }

  void Base64(const char *Name, const QByteArray &Bytes, const TCdsColumn &C) {
    const QByteArray Text = Bytes.toBase64();
    // The limit is held against the encoded length, because that is what the reader counts. Base64
    // makes 4 characters of 3 bytes, so 192 MB reach it exactly.
    if (Text.size() > MaxValueLength)
      Fail(C, QStringLiteral("%1 bytes are more than a packet value holds").arg(Bytes.size()));
    Latin1Element(Name, Text.constData(), size_t(Text.size()));
  }

  // A text: as it is when XML can hold it, else its bytes in base64.
  void Text(const QString &Value, const QByteArray &Bytes, const TCdsColumn &C) {
    // Counted in UTF-16 units before escaping, as the reader counts them after decoding; a text of
    // many references is not cut short by its longer written form.
    if (Value.size() > MaxValueLength)
      Fail(C, QStringLiteral("%1 characters are more than a packet value holds").arg(Value.size()));
    if (XmlHolds(Value))
      Element("V", Value);
    else
      Base64("B", Bytes, C);
  }

  // For a double to_chars gives the shortest text that reads back as the same value, so 0.1 is
  // written as 0.1 and nothing is lost. It does not depend on the locale.
  template <class T> void Number(T Value) {
    char Buffer[64];
    const auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    Latin1Element("V", Buffer, size_t(R.ptr - Buffer));
  }

  // Copied out with memcpy because a value follows its flag byte directly and may stand at an
  // address unaligned for T.
  template <class T> T Read(const uint8_t *P) const {
    T V;
    memcpy(&V, P, sizeof V);
    return V;
  }

  void Date(int32_t Days, const TCdsColumn &C) {
    // The text has four year digits and the reader takes exactly ten characters, so a day outside
    // these years is refused here.
    if (Days < MinDays || Days > MaxDays)
      Fail(C, QStringLiteral("the day %1 lies outside the years 1 to 9999").arg(Days));
    int Y, M, D;
    DecodeDate(Days, Y, M, D);
    char Buffer[16];
    const int N = snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02d", Y, M, D);
    Latin1Element("V", Buffer, size_t(N));
  }

  // A signed duration, so the hours may pass 24. -5400500 ms becomes -1:30:00.500.
  void Time(int64_t MSecs) {
    const bool Negative = MSecs < 0;
    // Negated as an unsigned number, since the lowest int64 has no positive counterpart.
    const uint64_t A = Negative ? uint64_t(0) - uint64_t(MSecs) : uint64_t(MSecs);
    char Buffer[48];
    const int N = snprintf(Buffer, sizeof Buffer, "%s%llu:%02u:%02u.%03u", Negative ? "-" : "",
                           static_cast<unsigned long long>(A / 3600000), unsigned(A / 60000 % 60),
                           unsigned(A / 1000 % 60), unsigned(A % 1000));
    Latin1Element("V", Buffer, size_t(N));
  }

  void DateTime(double Value, const TCdsColumn &C) {
    // The finite test has to be there as well: a NaN passes both range comparisons and would reach
    // the decoding.
    if (!std::isfinite(Value) || Value < MinDays || Value >= double(MaxDays) + 1)
      Fail(C, QStringLiteral("the date-time %1 lies outside the years 1 to 9999").arg(Value));
    int Y, M, D, H, N, S, Z;
    DecodeDateTime(Value, Y, M, D, H, N, S, Z);
    // The decoded year is tested again because it is what gets printed, and it must fit the four
    // digits the reader expects.
    if (Y < 1 || Y > 9999)
      Fail(C, QStringLiteral("the date-time %1 lies outside the years 1 to 9999").arg(Value));
    char Buffer[40];
    const int L = snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", Y, M, D, H, N, S, Z);
    Latin1Element("V", Buffer, size_t(L));
  }

  // Writes one variant with its numeric type in T, which the reader needs to rebuild the same
  // type. An array becomes an element around its items, each written by a recursive call one level
  // deeper.
  void VariantValue(const Variant &V, const TCdsColumn &C, int Depth) {
    if (Depth > MaxVariantDepth)
      Fail(C, QStringLiteral("the variant nests arrays deeper than %1").arg(MaxVariantDepth));
    const TVarType Type = VarType(V);
    // Leaves the start tag open, so that the caller can add the lower bound or close the element
    // as empty.
    auto Open = [&](const char *Name) {
      FOut += '<';
      FOut += Name;
      FOut += " T=\"";
      FOut += QByteArray::number(Type);
      FOut += '"';
    };
    // Only the lower bound is written; the reader gets the upper one from the number of items. An
    // array without items has High below Low and writes an empty element.
    if (Type & varArray) {
      const int Low = VarArrayLowBound(V), High = VarArrayHighBound(V);
      Open("V");
      FOut += " L=\"";
      FOut += QByteArray::number(Low);
      FOut += "\">";
      for (int I = Low; I <= High; ++I)
        VariantValue(V[I], C, Depth + 1);
      FOut += "</V>";
      return;
    }
    QByteArray Text;
    switch (Type) {
    case varEmpty:
    case varNull:
      Open("V");
      FOut += "/>";
      return;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      Text = QByteArray::number(static_cast<long long>(V.AsInt64()));
      break;
    case varBoolean:
      Text = V.AsBoolean() ? "True" : "False";
      break;
    case varSingle:
    case varDouble:
    case varDate: {
      char Buffer[64];
      // A date inside a variant goes out as its raw number, not as a calendar date, so no year
      // limit applies and the fraction stays exact.
      const double D = Type == varDate ? V.AsDateTime() : V.AsDouble();
      Text = QByteArray(Buffer, qsizetype(std::to_chars(Buffer, Buffer + sizeof Buffer, D).ptr - Buffer));
      break;
    }
    case varCurrency:
      // The scaled integer is written, so a currency amount passes through no floating-point
      // rounding; the reader rebuilds it with FromScaled.
      Text = QByteArray::number(static_cast<long long>(V.AsCurrency().Scaled));
      break;
    case varString:
    case varOleStr:
    case varUString: {
      const QString S = V.AsString();
      // All string types fall back on base64 of their UTF-16 units, two bytes each, so even a lone
      // surrogate comes back unchanged. The element name B tells the reader which form it has.
      if (!XmlHolds(S)) {
        const QByteArray Utf16(reinterpret_cast<const char *>(S.utf16()), S.size() * 2);
        Open("B");
        FOut += '>';
        FOut += Utf16.toBase64();
        FOut += "</B>";
        return;
      }
      Open("V");
      FOut += '>';
      Escaped(S, false);
      FOut += "</V>";
      return;
    }
    default:
      // A type without a written form stops the packet instead of being dropped silently.
      Fail(C, QStringLiteral("a variant of type %1 has no form in a data packet").arg(VarTypeAsText(Type)));
    }
    Open("V");
    FOut += '>';
    FOut += Text;
    FOut += "</V>";
  }

  // Writes one element per column in layout order, whether or not it has a value, because the
  // reader counts positions. It serves both the current rows and the earlier images in the log.
  void Values(TImageRef Image) {
    for (const TCdsColumn &C : FStore.Layout().Columns) {
      const uint8_t *Row = Image.Bytes;
      // The byte at the column's offset is the flag, 0 for Null, and the value starts one byte
      // after it. Null has an element of its own, so an empty text stays distinct from it.
      if (!Row[C.Offset]) {
        FOut += "<N/>";
        continue;
      }
      const uint8_t *P = Row + C.Offset + 1;
      // Nil when the column keeps nothing beside the row or the image came without side values;
      // the cases below then write an empty value.
      const TSideValue *Side = C.Side >= 0 && Image.Side ? &Image.Side[C.Side] : nullptr;
      switch (C.Type) {
      case ftString:
      case ftFixedChar: {
        const QByteArray Bytes(reinterpret_cast<const char *>(P),
                               qsizetype(AnsiFieldText::Length(reinterpret_cast<const char *>(P), C.Size)));
        // The decoded text is tested for XML and the stored bytes go along for the base64 form, so
        // neither way changes the bytes.
        Text(AnsiToWide(Bytes), Bytes, C);
        break;
      }
      case ftWideString: {
        // The prefix counts bytes, not characters: 6 stands for three UTF-16 units, which begin
        // two bytes after P.
        const uint16_t Length = std::min<uint16_t>(Read<uint16_t>(P), uint16_t(2 * C.Size));
        QString Value(qsizetype(Length / 2), Qt::Uninitialized);
        memcpy(Value.data(), P + 2, size_t(Length / 2) * 2);
        Text(Value, QByteArray(reinterpret_cast<const char *>(P + 2), Length / 2 * 2), C);
        break;
      }
      case ftSmallint: Number(Read<int16_t>(P)); break;
      case ftWord: Number(Read<uint16_t>(P)); break;
      // Stored as a 16-bit number of which any non-zero value is True. The reader stores 1 for
      // True, so another non-zero value does not come back as it was.
      case ftBoolean: Latin1Element("V", Read<int16_t>(P) ? "True" : "False", Read<int16_t>(P) ? 4 : 5); break;
      case ftInteger:
      case ftAutoInc: Number(Read<int32_t>(P)); break;
      case ftLargeint: Number(Read<int64_t>(P)); break;
      case ftFloat:
      case ftCurrency: Number(Read<double>(P)); break;
      case ftBCD:
      case ftFMTBcd: {
        // The text keeps the stored fraction digits, so 12.50 comes back with its scale of 2 and
        // not as 12.5.
        const QByteArray Digits = BcdToBytes(Read<TBcd>(P));
        Latin1Element("V", Digits.constData(), size_t(Digits.size()));
        break;
      }
      case ftDate: Date(Read<int32_t>(P), C); break;
      case ftTime: Time(Read<int64_t>(P)); break;
      case ftDateTime:
      case ftTimeStamp: DateTime(Read<double>(P), C); break;
      case ftBytes: Base64("V", QByteArray(reinterpret_cast<const char *>(P), C.Size), C); break;
      case ftVarBytes: {
        const uint16_t Length = std::min<uint16_t>(Read<uint16_t>(P), uint16_t(C.Size));
        Base64("V", QByteArray(reinterpret_cast<const char *>(P + 2), Length), C);
        break;
      }
      case ftMemo:
      case ftFmtMemo: {
        const QByteArray Bytes = Side ? Side->Bytes : QByteArray();
        Text(AnsiToWide(Bytes), Bytes, C);
        break;
      }
      case ftWideMemo: {
        const QByteArray Bytes = Side ? Side->Bytes : QByteArray();
        // Whole code units only, as the field reads them.
        Text(TWideMemoField::FromUtf16Bytes(Bytes), Bytes.left(Bytes.size() & ~qsizetype(1)), C);
        break;
      }
      case ftVariant: VariantValue(Side ? Side->Value : Variant(), C, 0); break;
      // The types left over keep raw bytes beside the row. They are base64 under the name V; B is
      // kept for texts that XML cannot hold.
      default: Base64("V", Side ? Side->Bytes : QByteArray(), C); break;
      }
    }
  }

  const TClientDataStore &FStore;
  const TComponent *FOwner;
  QByteArray FOut;
  // The row being written, or the row a log entry refers to, kept here so that Fail can name the
  // record.
  int64_t FRow = 0;
};

// ---------------------------------------------------------------------------
// Reading

// The token source of the reader for packets in the form the writer gives them
// (a file written by this program): a strict subset of XML scanned directly from
// the UTF-8 bytes, several times faster than the general reader. Anything outside
// the subset (comments, processing instructions, sections, references other than
// the five entities and character references, raw CR, single quotes, namespaces,
// bad UTF-8) raises TOutsideTheForm, and the packet is read again by the general
// reader, which gives the same result or names the fault.
class TPacketScanner {
public:
  // Carries no reason, because the general reader goes over the same bytes and words the error
  // itself.
  struct TOutsideTheForm {};

  // The lower-case accessors have the names of Qt's attribute class, so TPacketReader's code
  // compiles against either token source.
  struct TAttribute {
    QString Name, Value;
    QStringView name() const { return Name; }
    QStringView value() const { return Value; }
  };
  // Count says how many entries belong to the current element. Items may be longer: entries of
  // earlier elements stay so that their strings' memory is used again, and must not be looked at
  // beyond Count.
  class TAttributes {
  public:
    const TAttribute *begin() const { return Items.data(); }
    const TAttribute *end() const { return Items.data() + Count; }
    bool hasAttribute(QLatin1String Name) const { return Find(Name) != nullptr; }
    QStringView value(QLatin1String Name) const {
      const TAttribute *A = Find(Name);
      return A ? QStringView(A->Value) : QStringView();
    }

  private:
    friend class TPacketScanner;
    const TAttribute *Find(QLatin1String Name) const {
      for (const TAttribute &A : *this)
        if (A.Name == Name)
          return &A;
      return nullptr;
    }
    std::vector<TAttribute> Items; // kept with their buffers between elements
    size_t Count = 0;
  };

  // Scans the caller's bytes in place. The names in FOpen are views into them, so the array must
  // stay alive and unchanged while the scanner is in use.
  explicit TPacketScanner(const QByteArray &Bytes)
      : P(Bytes.constData()), End(Bytes.constData() + Bytes.size()) {}

  // Gives the next token as QXmlStreamReader would. The tests run in this order because an owed
  // end tag comes before any further input, and the declaration before any element.
  QXmlStreamReader::TokenType readNext() {
    if (FPendingEnd) { // the end of an empty element <N/>
      FPendingEnd = false;
      Close();
      return FToken = QXmlStreamReader::EndElement;
    }
    if (FToken == QXmlStreamReader::NoToken) {
      // The declaration must match the writer's byte for byte; another spelling, or none, is left
      // to the general reader. This is why the version and encoding below can be constants.
      static const char Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
      const size_t N = sizeof Declaration - 1;
      if (size_t(End - P) < N || memcmp(P, Declaration, N) != 0)
        Outside();
      P += N;
      return FToken = QXmlStreamReader::StartDocument;
    }
    if (P == End) {
      // The end counts only after a root element with everything closed; a file cut off in the
      // middle ends up here or in one of the other tests for End.
      if (!FOpen.empty() || !FRootSeen)
        Outside();
      return FToken = QXmlStreamReader::EndDocument;
    }
    if (*P != '<')
      return Characters();
    ++P;
    if (P == End)
      Outside();
    if (*P == '/')
      return EndTag();
    return StartTag();
  }

  // Faults leave by exception, so there is no error state to report. The member exists because
  // TPacketReader asks after each token.
  bool hasError() const { return false; }
  QString errorString() const { return QString(); }
  qint64 lineNumber() const { return 0; } // only errors need it, and they are read again
  QStringView documentVersion() const { return u"1.0"; }
  QStringView documentEncoding() const { return u"UTF-8"; }
  QStringView name() const { return FName; }
  QStringView text() const { return FText; }
  bool isWhitespace() const { return FWhitespace; }
  const TAttributes &attributes() const { return FAttributes; }

private:
  [[noreturn]] static void Outside() { throw TOutsideTheForm(); }

  static bool NameStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
  static bool NameChar(char C) { return NameStart(C) || (C >= '0' && C <= '9') || C == '-' || C == '.'; }
  static bool Space(char C) { return C == ' ' || C == '\t' || C == '\n'; }

  // An ASCII name without a prefix, into Out; its bytes.
  std::string_view Name(QString &Out) {
    const char *S = P;
    if (P == End || !NameStart(*P))
      Outside();
    while (P != End && NameChar(*P))
      ++P;
    // A prefix would need namespace handling, which this scanner does not have.
    if (P != End && *P == ':')
      Outside();
    const std::string_view Bytes(S, size_t(P - S));
    Latin1(Bytes, Out);
    return Bytes;
  }

  static void Latin1(std::string_view Bytes, QString &Out) {
    Out.resize(qsizetype(Bytes.size()));
    QChar *D = Out.data();
    for (char C : Bytes)
      *D++ = QLatin1Char(C);
  }

  void SkipSpace() {
    while (P != End && Space(*P))
      ++P;
  }

  // Reads the name and the attributes into FName and FAttributes, then puts the element on FOpen.
  // Both are overwritten by a later tag, so the caller must take what it needs before reading on.
  QXmlStreamReader::TokenType StartTag() {
    if (FRootDone)
      Outside();
    const std::string_view Element = Name(FName);
    FAttributes.Count = 0;
    for (;;) {
      const char *Before = P;
      SkipSpace();
      if (P == End)
        Outside();
      if (*P == '>' || *P == '/')
        break;
      if (P == Before)
        Outside(); // attributes are separated by white space
      // Grows only when an element has more attributes than any before it.
      if (FAttributes.Count == FAttributes.Items.size())
        FAttributes.Items.emplace_back();
      TAttribute &A = FAttributes.Items[FAttributes.Count];
      Name(A.Name);
      // Names starting with xml have a meaning of their own in XML, such as xmlns for namespaces.
      if (A.Name.startsWith(u"xml", Qt::CaseInsensitive))
        Outside();
      // XML forbids the same attribute twice. Count does not yet include the new one, so it is not
      // compared with itself.
      for (size_t I = 0; I < FAttributes.Count; ++I)
        if (FAttributes.Items[I].Name == A.Name)
          Outside();
      SkipSpace();
      if (P == End || *P++ != '=')
        Outside();
      SkipSpace();
      if (P == End || *P++ != '"')
        Outside();
      Text(A.Value, '"');
      // Text returns here only when it stopped at a quote, so there is a character to step over.
      ++P; // the closing quote
      ++FAttributes.Count;
    }
    if (*P == '/') {
      if (++P == End || *P != '>')
        Outside();
      // An empty element has to show up as a start and an end. The end is owed to the next call of
      // readNext, and the element goes on FOpen like any other so that Close works for both.
      FPendingEnd = true;
    }
    ++P;
    FOpen.push_back(Element);
    FRootSeen = true;
    return FToken = QXmlStreamReader::StartElement;
  }

  QXmlStreamReader::TokenType EndTag() {
    ++P;
    const std::string_view Element = Name(FName);
    SkipSpace();
    // The name must be that of the innermost open element, which rules out crossed and surplus end
    // tags.
    if (P == End || *P++ != '>' || FOpen.empty() || FOpen.back() != Element)
      Outside();
    Close();
    return FToken = QXmlStreamReader::EndElement;
  }

  void Close() {
    // The name is taken from the stack because an empty element has no end tag to read it from.
    // Closing the last element marks the root as done, after which StartTag refuses another.
    Latin1(FOpen.back(), FName);
    FOpen.pop_back();
    FRootDone = FOpen.empty();
  }

  QXmlStreamReader::TokenType Characters() {
    const char *S = P;
    Text(FText, '<');
    // Outside the root element only white space may stand.
    if (FOpen.empty() && !FWhitespace)
      Outside();
    if (P == S)
      Outside();
    return FToken = QXmlStreamReader::Characters;
  }

  static bool XmlChar(char32_t C) {
    return C == 0x9 || C == 0xA || C == 0xD || (C >= 0x20 && C <= 0xD7FF) || (C >= 0xE000 && C <= 0xFFFD) ||
           (C >= 0x10000 && C <= 0x10FFFF);
  }

  void Append(QString &Out, char32_t C) {
    if (C >= 0x10000) {
      Out += QChar(QChar::highSurrogate(C));
      Out += QChar(QChar::lowSurrogate(C));
    } else
      Out += QChar(char16_t(C));
  }

  // Text up to Stop (not taken), its references and UTF-8 decoded, into Out;
  // FWhitespace tells whether it is white space only.
  void Text(QString &Out, char Stop) {
    Out.resize(0);
    FWhitespace = true;
    while (P != End && *P != Stop) {
      // A run of plain ASCII at once.
      const char *S = P;
      // Everything that needs a decision ends the run: controls, bytes from 0x80 on, the stop
      // character and the three markup characters. Most of a packet passes through this loop.
      while (P != End && uchar(*P) >= 0x20 && uchar(*P) < 0x80 && *P != Stop && *P != '&' && *P != '<' && *P != '>')
        ++P;
      if (P != S) {
        const qsizetype At = Out.size();
        Out.resize(At + (P - S));
        QChar *D = Out.data() + At;
        for (const char *C = S; C != P; ++C) {
          *D++ = QLatin1Char(*C);
          FWhitespace = FWhitespace && *C == ' ';
        }
        continue;
      }
      if (P == End || *P == Stop)
        break;
      const uchar C = uchar(*P);
      // In an attribute these two fall through to Outside, so the general reader does the
      // conversion to spaces.
      if ((C == '\t' || C == '\n') && Stop != '"') { // in a value XML makes them spaces
        Out += QLatin1Char(char(C));
        ++P;
      } else if (C == '&') {
        // A reference counts as content even if it stands for a blank.
        FWhitespace = false;
        Append(Out, Reference());
      } else if (C == '>') {
        // "]]>" may not stand in text.
        if (Out.endsWith(u"]]"))
          Outside();
        FWhitespace = false;
        Out += QLatin1Char('>');
        ++P;
      } else if (C >= 0x80) {
        FWhitespace = false;
        Append(Out, Utf8());
      } else {
        Outside(); // CR, other controls, "<" in an attribute
      }
    }
    // An attribute needs its closing quote. Element text may run to the end of the input; if
    // elements are still open, the next readNext refuses it.
    if (P == End && Stop == '"')
      Outside();
  }

  char32_t Reference() {
    ++P;
    // Looks ahead 12 bytes at most, enough for the highest code in decimal or hex with its
    // semicolon, so a stray ampersand does not start a search through the whole file.
    const char *Semi = static_cast<const char *>(memchr(P, ';', size_t(std::min<ptrdiff_t>(End - P, 12))));
    if (!Semi)
      Outside();
    const std::string_view R(P, size_t(Semi - P));
    P = Semi + 1;
    if (R == "amp")
      return '&';
    if (R == "lt")
      return '<';
    if (R == "gt")
      return '>';
    if (R == "quot")
      return '"';
    if (R == "apos")
      return '\'';
    if (R.size() < 2 || R[0] != '#')
      Outside();
    const bool Hex = R[1] == 'x';
    const std::string_view Digits = R.substr(Hex ? 2 : 1);
    uint32_t V = 0;
    // The digits must be used up entirely: #38x is refused although it starts with a number.
    // XmlChar then keeps out codes that no reference may name, such as 0.
    const auto Res = std::from_chars(Digits.data(), Digits.data() + Digits.size(), V, Hex ? 16 : 10);
    if (Digits.empty() || Res.ec != std::errc() || Res.ptr != Digits.data() + Digits.size() || !XmlChar(V))
      Outside();
    return V;
  }

  char32_t Utf8() {
    const uchar C = uchar(*P);
    int N;
    char32_t V;
    // The lead byte gives the number of bytes that follow and the first bits. 0xC0 and 0xC1 are
    // left out because they could only start overlong forms, and above 0xF4 the codes pass
    // 0x10FFFF.
    if (C >= 0xC2 && C <= 0xDF) {
      N = 1;
      V = C & 0x1F;
    } else if (C >= 0xE0 && C <= 0xEF) {
      N = 2;
      V = C & 0x0F;
    } else if (C >= 0xF0 && C <= 0xF4) {
      N = 3;
      V = C & 0x07;
    } else {
      Outside();
    }
    if (End - P <= N)
      Outside();
    for (int I = 1; I <= N; ++I) {
      const uchar K = uchar(P[I]);
      if ((K & 0xC0) != 0x80)
        Outside();
      // Each following byte adds six bits: C5 BC starts with 5 and gives 5 * 64 + 60 = 380, the
      // letter U+017C.
      V = (V << 6) | (K & 0x3F);
    }
    // Overlong forms, surrogates and what XML cannot hold.
    if ((N == 2 && V < 0x800) || (N == 3 && V < 0x10000) || !XmlChar(V))
      Outside();
    P += N + 1;
    return V;
  }

  // P is the next byte to read and End the one after the last. Reading *P needs a test against End
  // first, since nothing here relies on a terminator.
  const char *P, *End;
  QXmlStreamReader::TokenType FToken = QXmlStreamReader::NoToken;
  bool FPendingEnd = false, FRootSeen = false, FRootDone = false, FWhitespace = false;
  QString FName, FText;
  TAttributes FAttributes;
  std::vector<std::string_view> FOpen; // the open elements' names in the bytes
};

// Checks a packet and builds its store from the tokens of TScanner, which is either the quick
// scanner or the general XML reader. Values go through FText into the row buffers FBytes and FSide
// and from there into FStore. A fault anywhere raises EDatabaseError, and the object is then of no
// further use.
template <class TScanner> class TPacketReader {
public:
  template <class... TArgs> explicit TPacketReader(const TArgs &...Args) : X(Args...) {}

  // The order follows the dependencies: indexes, rows and log need the layout from the fields, the
  // log needs the number of rows, and the two checks at the end need the complete log. The store
  // is handed out only after all of them have passed.
  TLoadedPacket Read() {
    if (NextTag() != QXmlStreamReader::StartElement || X.name() != u"DATAPACKET")
      Fail(QStringLiteral("a data packet starts with the element DATAPACKET"));
    CheckAttributes({"Version"});
    if (Attr("Version", true) != u"1")
      Fail(QStringLiteral("the packet's version \"%1\" is not 1").arg(Attr("Version", true)));
    Start("METADATA");
    ReadFields();
    ReadIndexes();
    End("METADATA");
    Start("ROWDATA");
    ReadRows();
    // No End call for ROWDATA: ReadRows loops until NextTag gives something other than a start
    // element, and so has already taken the end tag. The other section readers work the same way.
    Start("CHANGELOG");
    ReadLog();
    End("DATAPACKET");
    if (NextTag() != QXmlStreamReader::EndDocument)
      Fail(QStringLiteral("text follows the packet"));
    CheckStates();
    CheckUniqueIndexes();
    TLoadedPacket Packet;
    Packet.Store = std::move(FStore);
    Packet.IndexDefs = std::move(FIndexDefs);
    return Packet;
  }

private:
  using TToken = QXmlStreamReader::TokenType;

  // Without a line the error names where the reader stands. Checks made after the reading pass the
  // line they remembered, since by then the reader is at the end.
  [[noreturn]] void Fail(const QString &Reason, int64_t Line = -1) const {
    throw EDatabaseError(QStringLiteral("line %1: %2").arg(Line >= 0 ? Line : X.lineNumber()).arg(Reason));
  }

  void CheckDeclaration() {
    // An empty version or encoding means that none was stated, which is accepted.
    if (X.documentVersion() != u"1.0" && !X.documentVersion().isEmpty())
      Fail(QStringLiteral("XML version %1 is not read").arg(X.documentVersion()));
    if (!X.documentEncoding().isEmpty() && X.documentEncoding().compare(u"UTF-8", Qt::CaseInsensitive) != 0)
      Fail(QStringLiteral("a data packet is UTF-8, not %1").arg(X.documentEncoding()));
  }

  // The next element boundary; white space, comments and processing
  // instructions between elements are passed over.
  TToken NextTag() {
    for (;;) {
      const TToken T = X.readNext();
      if (X.hasError())
        Fail(X.errorString());
      switch (T) {
      case QXmlStreamReader::StartDocument: CheckDeclaration(); continue;
      case QXmlStreamReader::DTD: Fail(QStringLiteral("a data packet holds no document type declaration"));
      case QXmlStreamReader::Characters:
        if (!X.isWhitespace())
          Fail(QStringLiteral("unexpected text \"%1\"").arg(X.text().left(40)));
        continue;
      case QXmlStreamReader::Comment:
      case QXmlStreamReader::ProcessingInstruction: continue;
      case QXmlStreamReader::StartElement:
        // Depth is counted in this method alone. ReadText takes an end tag without coming through
        // here, so its callers lower FDepth themselves; without that the count would climb with
        // every value until a correct packet failed at 40.
        if (++FDepth > 8 + MaxVariantDepth)
          Fail(QStringLiteral("elements nest too deeply"));
        return T;
      case QXmlStreamReader::EndElement: --FDepth; return T;
      case QXmlStreamReader::EndDocument: return T;
      default: Fail(QStringLiteral("unexpected content"));
      }
    }
  }

  void Start(const char *Name) {
    if (NextTag() != QXmlStreamReader::StartElement || X.name() != QLatin1String(Name))
      Fail(QStringLiteral("the element %1 is expected here").arg(QLatin1String(Name)));
    CheckAttributes({});
  }

  void End(const char *Name) {
    // The kind of token is enough: the token source has already matched the end tag with its start
    // tag.
    if (NextTag() != QXmlStreamReader::EndElement)
      Fail(QStringLiteral("the element %1 holds an unexpected element %2").arg(QLatin1String(Name), X.name()));
  }

  // The attributes are read only when they are asked for and let go at once:
  // a copy kept while the reader goes on makes it copy its own list anew.
  void CheckAttributes(std::initializer_list<const char *> Allowed) {
    const auto &Attributes = X.attributes();
    for (const auto &A : Attributes) {
      bool Known = false;
      for (const char *Name : Allowed)
        Known = Known || A.name() == QLatin1String(Name);
      // An unknown attribute is an error and not passed over, so data this reader does not
      // understand cannot get lost unnoticed.
      if (!Known)
        Fail(QStringLiteral("the element %1 has no attribute %2").arg(X.name(), A.name()));
    }
  }

  // An optional attribute that is absent gives a null string, which isEmpty does not tell from an
  // empty one. Where that matters, the caller asks hasAttribute.
  QString Attr(const char *Name, bool Required) {
    const auto &Attributes = X.attributes();
    if (!Attributes.hasAttribute(QLatin1String(Name))) {
      if (Required)
        Fail(QStringLiteral("the element %1 needs the attribute %2").arg(X.name(), QLatin1String(Name)));
      return QString();
    }
    return Attributes.value(QLatin1String(Name)).toString();
  }

  // Missing and empty both mean False; the writer leaves InternalCalc out in that case. Other
  // spellings, such as true or 1, are refused.
  bool Flag(const char *Name) {
    const QString V = Attr(Name, false);
    if (V.isEmpty() || V == u"False")
      return false;
    if (V == u"True")
      return true;
    Fail(QStringLiteral("%1=\"%2\" is neither True nor False").arg(QLatin1String(Name), V));
  }

  // Min and Max belong to the range. Text that is no number and a number outside it give the same
  // message.
  int64_t Integer(const QString &Text, const char *What, int64_t Min, int64_t Max) {
    int64_t V;
    if (!ParseInt(Text, V) || V < Min || V > Max)
      Fail(QStringLiteral("%1 \"%2\" is not a number from %3 to %4").arg(QLatin1String(What), Text).arg(Min).arg(Max));
    return V;
  }

  // Takes ASCII only and writes no terminator, so callers pass the length along. A text must be
  // shorter than the buffer.
  static bool ToLatin1(QStringView Text, char *Buffer, size_t Size) {
    if (size_t(Text.size()) >= Size)
      return false;
    for (qsizetype I = 0; I < Text.size(); ++I) {
      const char16_t C = Text[I].unicode();
      if (C >= 0x80)
        return false;
      Buffer[I] = char(C);
    }
    return true;
  }

  static bool ParseInt(QStringView Text, int64_t &Value) {
    char Buffer[32];
    if (Text.isEmpty() || !ToLatin1(Text, Buffer, sizeof Buffer))
      return false;
    // from_chars accepts a minus but neither a plus nor leading blanks, and reports an overflow.
    // Comparing the end pointer refuses trailing characters, so 12a is no number.
    const auto R = std::from_chars(Buffer, Buffer + Text.size(), Value);
    return R.ec == std::errc() && R.ptr == Buffer + Text.size();
  }

  static bool ParseDouble(QStringView Text, double &Value) {
    char Buffer[80];
    if (Text.isEmpty() || !ToLatin1(Text, Buffer, sizeof Buffer))
      return false;
    const auto R = std::from_chars(Buffer, Buffer + Text.size(), Value);
    return R.ec == std::errc() && R.ptr == Buffer + Text.size();
  }

  // Digits at Text[At .. At + Count) as a number; -1 when any is no digit.
  static int Digits(QStringView Text, qsizetype At, int Count) {
    // Does not look at the length: the caller must have made sure that Count characters stand at
    // At.
    int V = 0;
    for (int I = 0; I < Count; ++I) {
      const char16_t C = Text[At + I].unicode();
      if (C < u'0' || C > u'9')
        return -1;
      V = V * 10 + (C - u'0');
    }
    return V;
  }

  static bool ParseDate(QStringView T, int &Y, int &M, int &D) {
    // Looks at the first ten characters only, so that a date-time can use it too; callers check
    // the full length. A part with a non-digit comes back as -1 and fails the comparisons below,
    // and the month is tested before DaysInMonth gets it.
    if (T.size() < 10 || T[4] != u'-' || T[7] != u'-')
      return false;
    Y = Digits(T, 0, 4);
    M = Digits(T, 5, 2);
    D = Digits(T, 8, 2);
    return Y >= 1 && M >= 1 && D >= 1 && M <= 12 && D <= DaysInMonth(Y, M);
  }

  static bool ParseClock(QStringView T, qsizetype At, int &N, int &S, int &Z) {
    // Expects nn:ss.zzz from At to the end of the text, nine characters. The size is compared
    // first because the lines below index into it.
    if (T.size() != At + 9 || T[At + 2] != u':' || T[At + 5] != u'.')
      return false;
    N = Digits(T, At, 2);
    S = Digits(T, At + 3, 2);
    Z = Digits(T, At + 6, 3);
    return N >= 0 && N < 60 && S >= 0 && S < 60 && Z >= 0;
  }

  // --- structure

  void ReadFields() {
    Start("FIELDS");
    TCdsLayout L;
    const QMetaEnum Types = QMetaEnum::fromType<TFieldType>();
    for (TToken T = NextTag(); T == QXmlStreamReader::StartElement; T = NextTag()) {
      if (X.name() != u"FIELD")
        Fail(QStringLiteral("FIELDS holds FIELD elements, not %1").arg(X.name()));
      CheckAttributes({"Name", "Type", "Size", "Precision", "Required", "ReadOnly", "InternalCalc"});
      TCdsColumn C;
      C.Name = Attr("Name", true);
      const QString Type = Attr("Type", true);
      bool Ok = false;
      const int Value = Types.keyToValue(Type.toLatin1().constData(), &Ok);
      // The prefix is tested besides Ok because keyToValue also accepts a name with its scope in
      // front, which the writer does not produce.
      if (!Ok || !Type.startsWith(u"ft"))
        Fail(QStringLiteral("field '%1' has the unknown type \"%2\"").arg(C.Name, Type));
      C.Type = TFieldType(Value);
      C.Size = int(Integer(Attr("Size", true), "Size", 0, 65535));
      C.Precision = int(Integer(Attr("Precision", true), "Precision", 0, 64));
      C.Required = Flag("Required");
      C.ReadOnly = Flag("ReadOnly");
      C.InternalCalc = Flag("InternalCalc");
      if (L.Columns.size() >= size_t(CdsLimits::MaxColumns))
        Fail(QStringLiteral("a packet holds at most %1 fields").arg(CdsLimits::MaxColumns));
      L.Columns.push_back(C);
      if (NextTag() != QXmlStreamReader::EndElement)
        Fail(QStringLiteral("a FIELD element holds nothing"));
    }
    try {
      // The error is raised again through Fail so that it carries a line number. FStore exists
      // from here on, and the rows take their sizes from its layout.
      L.Compute(nullptr);
    } catch (const EDatabaseError &E) {
      Fail(E.Message());
    }
    FStore = std::make_shared<TClientDataStore>(std::move(L));
  }

  void ReadIndexes() {
    Start("INDEXES");
    FIndexDefs = std::make_unique<TIndexDefs>();
    const QMetaEnum Options = QMetaEnum::fromType<TIndexOptions>();
    for (TToken T = NextTag(); T == QXmlStreamReader::StartElement; T = NextTag()) {
      if (X.name() != u"INDEX")
        Fail(QStringLiteral("INDEXES holds INDEX elements, not %1").arg(X.name()));
      CheckAttributes({"Name", "Fields", "DescFields", "CaseInsFields", "Options", "GroupingLevel"});
      const QString Name = Attr("Name", true);
      // CheckUniqueIndexes and the messages tell indexes apart by name, so an empty or repeated
      // one is refused.
      if (Name.isEmpty() || FIndexDefs->IndexOf(Name) >= 0)
        Fail(QStringLiteral("the index name \"%1\" is empty or taken").arg(Name));
      TIndexDef *Def = FIndexDefs->AddIndexDef();
      Def->SetName(Name);
      Def->SetFields(Attr("Fields", true));
      Def->SetDescFields(Attr("DescFields", false));
      Def->SetCaseInsFields(Attr("CaseInsFields", false));
      int Bits = 0;
      // The bits of the names are joined into one set. Without the attribute there are no parts,
      // and the set is empty.
      for (const QString &Option : Attr("Options", false).split(u',', Qt::SkipEmptyParts)) {
        bool Ok = false;
        const int Bit = Options.keyToValue(Option.toLatin1().constData(), &Ok);
        if (!Ok || !Option.startsWith(u"ix"))
          Fail(QStringLiteral("index '%1' has the unknown option \"%2\"").arg(Name, Option));
        Bits |= Bit;
      }
      Def->SetOptions(TIndexOptions(Bits));
      const QString Level = Attr("GroupingLevel", false);
      Def->SetGroupingLevel(Level.isEmpty() ? 0 : int(Integer(Level, "GroupingLevel", 0, 64)));
      if (SplitFieldNames(Def->Fields()).isEmpty())
        Fail(QStringLiteral("index '%1' has no fields").arg(Name));
      try {
        // Called for their errors alone, the results are dropped: field names that do not suit the
        // layout come up now, with the line of the index.
        KeyPartsOf(FStore->Layout(), Def->Fields(), Def, nullptr);
        KeyPartsOf(FStore->Layout(), Def->DescFields(), nullptr, nullptr);
        KeyPartsOf(FStore->Layout(), Def->CaseInsFields(), nullptr, nullptr);
      } catch (const EDatabaseError &E) {
        Fail(QStringLiteral("index '%1': %2").arg(Name, E.Message()));
      }
      // One entry per index, in the order of FIndexDefs, so that CheckUniqueIndexes can name the
      // line later.
      FIndexLines.push_back(X.lineNumber());
      if (NextTag() != QXmlStreamReader::EndElement)
        Fail(QStringLiteral("an INDEX element holds nothing"));
    }
  }

  void ReadRows() {
    const TCdsLayout &L = FStore->Layout();
    // One pair of buffers serves all rows and log images. The sizes come from the layout and do
    // not change afterwards.
    FBytes.resize(size_t(L.RecordSize));
    FSide.resize(size_t(L.SideCount));
    for (TToken T = NextTag(); T == QXmlStreamReader::StartElement; T = NextTag()) {
      if (X.name() != u"ROW")
        Fail(QStringLiteral("ROWDATA holds ROW elements, not %1").arg(X.name()));
      CheckAttributes({"State"});
      TUpdateStatus Status = usUnmodified;
      // Asked this way so that an empty State is refused as unknown instead of passing for an
      // absent one.
      if (X.attributes().hasAttribute(QLatin1String("State"))) {
        const QString S = Attr("State", true);
        int Found = -1;
        for (int I = 0; I < 4; ++I)
          if (S == QLatin1String(StatusNames[I]))
            Found = I;
        if (Found < 0)
          Fail(QStringLiteral("the record state \"%1\" is unknown").arg(S));
        Status = TUpdateStatus(Found);
      }
      FRowLines.push_back(X.lineNumber());
      ReadValues("ROW");
      // Rows are appended in packet order, so a row's number is its slot. The log's Row attribute
      // and FRowLines both rest on that.
      FStore->AppendRow({FBytes.data(), FSide.data()}, Status);
    }
  }

  // The log must lead every record to the state it has: a record without
  // changes is unmodified, one whose first change is Insert is new, and so on.
  // Each change's state before it follows from the changes before it.
  void ReadLog() {
    const uint32_t Rows = FStore->SlotCount();
    // NoState is kept apart from usUnmodified, because an Insert is allowed only as the first
    // change of a record.
    FStates.assign(Rows, NoState);
    for (TToken T = NextTag(); T == QXmlStreamReader::StartElement; T = NextTag()) {
      if (X.name() != u"CHANGE")
        Fail(QStringLiteral("CHANGELOG holds CHANGE elements, not %1").arg(X.name()));
      CheckAttributes({"Row", "Kind"});
      TLogEntry E;
      // With no rows the upper bound is -1, so any change is refused before FStates is indexed.
      E.Slot = uint32_t(Integer(Attr("Row", true), "Row", 0, int64_t(Rows) - 1));
      const QString Kind = Attr("Kind", true);
      int Found = -1;
      for (int I = 0; I < 3; ++I)
        if (Kind == QLatin1String(KindNames[I]))
          Found = I;
      if (Found < 0)
        Fail(QStringLiteral("the change kind \"%1\" is unknown").arg(Kind));
      E.Kind = TChangeKind(Found);
      if (E.Kind == TChangeKind::Modify) {
        ReadValues("CHANGE");
        // The image gets its own copy, since the buffers are filled again by the next change.
        E.Previous = std::make_unique<TRowImage>(TRowImage{FBytes, FSide});
      } else if (NextTag() != QXmlStreamReader::EndElement) {
        Fail(QStringLiteral("only a Modify change holds values"));
      }
      int &S = FStates[E.Slot];
      if (E.Kind == TChangeKind::Insert) {
        if (S != NoState)
          Fail(QStringLiteral("record %1 is inserted after it was changed").arg(E.Slot));
        E.Before = usUnmodified;
        S = usInserted;
      } else {
        if (S == NoState)
          S = usUnmodified;
        if (S == usDeleted)
          Fail(QStringLiteral("record %1 is changed after it was deleted").arg(E.Slot));
        // Insert, Modify, Delete of one record give Before the values unmodified, inserted,
        // inserted, and leave the state deleted. A new record stays inserted however often it is
        // modified.
        E.Before = TUpdateStatus(S);
        if (E.Kind == TChangeKind::Delete)
          S = usDeleted;
        else if (S == usUnmodified) {
          // The first Modify of a record that was not inserted holds the values it had before all
          // changes, which become its original. Later ones find the state modified and leave the
          // original alone. This has to precede AppendLog, which E is moved into.
          FStore->SetOriginal(E.Slot, *E.Previous);
          S = usModified;
        }
      }
      FStore->AppendLog(std::move(E));
    }
  }

  void CheckStates() {
    for (uint32_t R = 0; R < FStore->SlotCount(); ++R) {
      // Compares the State written at the row with the one the log leads to; a record without log
      // entries has to be unmodified. After this the two accounts cannot contradict each other.
      const int Expected = FStates[R] == NoState ? usUnmodified : FStates[R];
      if (FStore->Status(R) != Expected)
        Fail(QStringLiteral("record %1 is %2, but its changes make it %3")
                 .arg(R)
                 .arg(QLatin1String(StatusNames[FStore->Status(R)]), QLatin1String(StatusNames[Expected])),
             FRowLines[R]);
    }
  }

  // Waits for the end of the reading because it needs all rows with their final states. Only
  // visible records take part.
  void CheckUniqueIndexes() {
    for (int I = 0; I < FIndexDefs->Count(); ++I) {
      const TIndexDef *Def = FIndexDefs->GetItem(I);
      if (!Def->IsUnique())
        continue;
      std::vector<uint32_t> Slots;
      for (uint32_t S = 0; S < FStore->SlotCount(); ++S)
        if (FStore->Visible(S))
          Slots.push_back(S);
      try {
        // Run for the error it raises; the sorted order is thrown away with Slots.
        SortSlots(*FStore, KeyPartsOf(FStore->Layout(), Def->Fields(), Def, nullptr), Slots, true, nullptr,
                  Def->Name());
      } catch (const EDatabaseError &E) {
        Fail(E.Message(), FIndexLines[size_t(I)]);
      }
    }
  }

  // --- values

  // Reads the element's text (no elements inside) into FText.
  void ReadText() {
    // The text may come in several pieces, for example around a comment, so they are collected up
    // to the end tag. That tag is consumed here, past NextTag, which is why callers lower FDepth.
    FText.truncate(0); // keeps the buffer
    for (;;) {
      const TToken T = X.readNext();
      if (X.hasError())
        Fail(X.errorString());
      if (T == QXmlStreamReader::Characters) {
        // Tested before appending, so FText does not grow beyond the limit.
        if (FText.size() + X.text().size() > MaxValueLength)
          Fail(QStringLiteral("a value is longer than %1 characters").arg(MaxValueLength));
        FText.append(X.text());
      } else if (T == QXmlStreamReader::EndElement) {
        return;
      } else if (T != QXmlStreamReader::Comment && T != QXmlStreamReader::ProcessingInstruction) {
        Fail(QStringLiteral("a value holds text only"));
      }
    }
  }

  // Base64 in its plain form (whole groups of four, "=" only at the end, no bits
  // left over) decoded directly; any other text goes to Qt's decoder, which says
  // whether it is base64 at all.
  static bool PlainBase64(QStringView Text, QByteArray &Out) {
    // Built once, at the first call. Characters outside the alphabet, '=' among them, map to -1.
    static const auto Table = [] {
      std::array<int8_t, 128> T;
      T.fill(-1);
      const char *Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      for (int I = 0; I < 64; ++I)
        T[size_t(uchar(Alphabet[I]))] = int8_t(I);
      return T;
    }();
    const qsizetype N = Text.size();
    if (N % 4 != 0)
      return false;
    // TQ== has a Pad of 2, so 4 characters give 4 / 4 * 3 - 2 = 1 byte. An empty text has no
    // padding and gives no bytes.
    const qsizetype Pad = N == 0 ? 0 : (Text[N - 1] == u'=') + (N >= 2 && Text[N - 1] == u'=' && Text[N - 2] == u'=');
    Out.resize(N / 4 * 3 - Pad);
    uchar *D = reinterpret_cast<uchar *>(Out.data());
    const char16_t *S = Text.utf16();
    // The last group is left out when it is padded and is decoded after the loop.
    const qsizetype Body = N - (Pad ? 4 : 0);
    const auto Value = [](char16_t C) { return C < 128 ? int(Table[C]) : -1; };
    for (qsizetype I = 0; I < Body; I += 4) {
      const int A = Value(S[I]), B = Value(S[I + 1]), C = Value(S[I + 2]), E = Value(S[I + 3]);
      // A single -1 makes the joined value negative, so one comparison tests all four characters.
      if ((A | B | C | E) < 0)
        return false;
      const uint32_t V = uint32_t(A) << 18 | uint32_t(B) << 12 | uint32_t(C) << 6 | uint32_t(E);
      *D++ = uchar(V >> 16);
      *D++ = uchar(V >> 8);
      *D++ = uchar(V);
    }
    if (Pad) {
      const int A = Value(S[Body]), B = Value(S[Body + 1]), C = Pad == 1 ? Value(S[Body + 2]) : 0;
      if ((A | B | C) < 0)
        return false;
      // TQ== has the values 19 and 16, which give 0x4D0000: the byte 0x4D and 16 low bits that
      // must be zero. With one '=' two bytes are taken and 8 bits must be zero.
      const uint32_t V = uint32_t(A) << 18 | uint32_t(B) << 12 | uint32_t(C) << 6;
      if ((Pad == 2 ? V & 0xFFFF : V & 0xFF) != 0)
        return false; // bits left over
      *D++ = uchar(V >> 16);
      if (Pad == 1)
        *D++ = uchar(V >> 8);
    }
    return true;
  }

  // Decodes FText. The copy made for Qt's decoder takes ASCII only, so a wider character is
  // reported instead of being cut to a byte.
  QByteArray Base64Text(const TCdsColumn &C) {
    QByteArray Plain;
    if (PlainBase64(FText, Plain))
      return Plain;
    QByteArray Latin(FText.size(), Qt::Uninitialized);
    for (qsizetype I = 0; I < FText.size(); ++I) {
      const char16_t Ch = FText[I].unicode();
      if (Ch >= 0x80)
        BadValue(C, QStringLiteral("is no base64 text"));
      Latin[I] = char(Ch);
    }
    auto Result = QByteArray::fromBase64Encoding(Latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!Result)
      BadValue(C, QStringLiteral("is no base64 text"));
    return *Result;
  }

  // Quotes at most 40 characters, since FText may hold a whole memo.
  [[noreturn]] void BadValue(const TCdsColumn &C, const QString &Reason) const {
    Fail(QStringLiteral("the value \"%1\" of field '%2' (%3) %4").arg(FText.left(40), C.Name, TypeName(C.Type), Reason));
  }

  template <class T> void Put(uint8_t *P, T Value) { memcpy(P, &Value, sizeof Value); }

  // Min and Max must lie within T, as the callers' limits do; the cast below then loses nothing.
  template <class T> void PutInteger(const TCdsColumn &C, uint8_t *P, int64_t Min, int64_t Max) {
    int64_t V;
    if (!ParseInt(FText, V) || V < Min || V > Max)
      BadValue(C, QStringLiteral("is not a whole number from %1 to %2").arg(Min).arg(Max));
    Put(P, T(V));
  }

  void ReadValues(const char *Owner) {
    const TCdsLayout &L = FStore->Layout();
    // Clearing makes all columns Null, as a flag of 0 says so, and removes what the previous row
    // left behind a shorter text.
    std::fill(FBytes.begin(), FBytes.end(), uint8_t(0));
    for (TSideValue &S : FSide)
      S = TSideValue();
    size_t Column = 0;
    for (TToken T = NextTag(); T == QXmlStreamReader::StartElement; T = NextTag()) {
      // Tested before the column is taken, so a surplus value does not index past the layout. Too
      // few values are found after the loop.
      if (Column >= L.Columns.size())
        Fail(QStringLiteral("%1 holds more values than the %2 fields").arg(QLatin1String(Owner)).arg(L.Columns.size()));
      ReadValue(L.Columns[Column++]);
    }
    if (Column != L.Columns.size())
      Fail(QStringLiteral("%1 holds %2 values for %3 fields").arg(QLatin1String(Owner)).arg(Column).arg(L.Columns.size()));
  }

  void ReadValue(const TCdsColumn &C) {
    const QStringView Name = X.name();
    // Noted now because the name belongs to the token source, which changes it when ReadText reads
    // on.
    const bool Base64 = Name == u"B";
    if (Name == u"N") {
      CheckAttributes({});
      if (NextTag() != QXmlStreamReader::EndElement)
        Fail(QStringLiteral("a Null value holds nothing"));
      // Nothing to store: ReadValues has already cleared the flag.
      return;
    }
    if (Name != u"V" && !Base64)
      Fail(QStringLiteral("values are V, B or N elements, not %1").arg(Name));
    uint8_t *P = FBytes.data() + C.Offset + 1;
    // Comes before the common path because a variant has attributes and may hold elements, both of
    // which that path refuses.
    if (C.Type == ftVariant) {
      FSide[size_t(C.Side)].Value = ReadVariant(C, 0);
      FBytes[size_t(C.Offset)] = 1;
      return;
    }
    CheckAttributes({});
    ReadText();
    // Balances the start tag that NextTag counted; ReadText took the end tag without counting.
    --FDepth;
    FBytes[size_t(C.Offset)] = 1;
    const bool TextType = C.Type == ftString || C.Type == ftFixedChar || C.Type == ftWideString || IsMemoType(C.Type);
    if (Base64 && !TextType)
      Fail(QStringLiteral("field '%1' (%2) has no B values").arg(C.Name, TypeName(C.Type)));
    switch (C.Type) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftFmtMemo: {
      QByteArray &Bytes = FAnsi;
      if (Base64) {
        Bytes = Base64Text(C);
      } else {
        Bytes.truncate(0);
        if (!AppendWideToAnsi(Bytes, FText))
          BadValue(C, QStringLiteral("holds characters code page 1250 cannot store"));
      }
      // A column with a side index keeps its bytes outside the row. They are copied and not
      // shared, so that FAnsi keeps its buffer to itself for the next value.
      if (C.Side >= 0) {
        FSide[size_t(C.Side)].Bytes = QByteArray(Bytes.constData(), Bytes.size());
        break;
      }
      // Refused, not cut: a shortened text would pass unnoticed. The size counts bytes, one for
      // each character in code page 1250.
      if (Bytes.size() > C.Size)
        BadValue(C, QStringLiteral("is longer than %1 bytes").arg(C.Size));
      AnsiFieldText::Write(reinterpret_cast<char *>(P), C.Size, Bytes.constData(), size_t(Bytes.size()));
      break;
    }
    case ftWideString:
    case ftWideMemo: {
      QByteArray Units;
      if (Base64) {
        Units = Base64Text(C);
        // UTF-16 units take two bytes each, so an odd number cannot be a text.
        if (Units.size() % 2 != 0)
          BadValue(C, QStringLiteral("holds an odd number of bytes"));
      } else {
        Units = TWideMemoField::ToUtf16Bytes(FText);
      }
      if (C.Side >= 0) {
        FSide[size_t(C.Side)].Bytes = std::move(Units);
        break;
      }
      // Size counts UTF-16 units here: 10 allows 20 bytes. The prefix stored below is the length
      // in bytes, as the writer reads it.
      if (Units.size() > 2 * qsizetype(C.Size))
        BadValue(C, QStringLiteral("is longer than %1 characters").arg(C.Size));
      Put(P, uint16_t(Units.size()));
      memcpy(P + 2, Units.constData(), size_t(Units.size()));
      break;
    }
    case ftSmallint: PutInteger<int16_t>(C, P, INT16_MIN, INT16_MAX); break;
    case ftWord: PutInteger<uint16_t>(C, P, 0, UINT16_MAX); break;
    case ftInteger:
    case ftAutoInc: PutInteger<int32_t>(C, P, INT32_MIN, INT32_MAX); break;
    case ftLargeint: PutInteger<int64_t>(C, P, INT64_MIN, INT64_MAX); break;
    case ftBoolean:
      if (FText != u"True" && FText != u"False")
        BadValue(C, QStringLiteral("is neither True nor False"));
      Put(P, int16_t(FText == u"True" ? 1 : 0));
      break;
    case ftFloat:
    case ftCurrency: {
      double V;
      if (!ParseDouble(FText, V))
        BadValue(C, QStringLiteral("is not a number"));
      Put(P, V);
      break;
    }
    case ftBCD:
    case ftFMTBcd: {
      TBcd V;
      char Buffer[80];
      // TryStrToBcd also accepts a comma, blanks around the number and a plus sign. The packet's
      // form has none of them, so they are refused beforehand.
      if (!ToLatin1(FText, Buffer, sizeof Buffer) || FText.contains(u',') || FText.contains(u' ') ||
          FText.contains(u'+') || !TryStrToBcd(Buffer, int(FText.size()), V))
        BadValue(C, QStringLiteral("is not a decimal number of at most 64 digits"));
      Put(P, V);
      break;
    }
    case ftDate: {
      int Y, M, D;
      // The length is tested because ParseDate would let characters after the tenth pass.
      if (FText.size() != 10 || !ParseDate(FText, Y, M, D))
        BadValue(C, QStringLiteral("is not a date yyyy-mm-dd"));
      Put(P, int32_t(EncodeDate(Y, M, D)));
      break;
    }
    case ftTime: {
      const qsizetype Sign = FText.startsWith(u'-') ? 1 : 0;
      const qsizetype Colon = FText.indexOf(u':');
      int64_t Hours;
      int N, S, Z;
      // The first test covers both a missing colon, which gives -1, and missing hours. Twelve
      // digits of hours stay below 3.6e18 ms, which fits an int64. A second minus sign makes Hours
      // negative and is refused.
      if (Colon <= Sign || Colon - Sign > 12 || !ParseInt(QStringView(FText).mid(Sign, Colon - Sign), Hours) ||
          Hours < 0 || !ParseClock(FText, Colon + 1, N, S, Z))
        BadValue(C, QStringLiteral("is not a time h:mm:ss.zzz"));
      // For -1:30:00.500 the parts 1, 30, 0 and 500 give 5400500 ms, and the sign is applied to
      // the whole in the next line.
      const int64_t MSecs = ((Hours * 60 + N) * 60 + S) * 1000 + Z;
      Put(P, Sign ? -MSecs : MSecs);
      break;
    }
    case ftDateTime:
    case ftTimeStamp: {
      int Y, M, D, H, N, S, Z;
      // Ten characters of date, T, two of hours, a colon and nine of clock make 23. The length is
      // tested first because the rest reads fixed positions.
      if (FText.size() != 23 || !ParseDate(FText, Y, M, D) || FText[10] != u'T' || (H = Digits(FText, 11, 2)) < 0 ||
          H > 23 || FText[13] != u':' || !ParseClock(FText, 14, N, S, Z))
        BadValue(C, QStringLiteral("is not a date-time yyyy-mm-ddThh:nn:ss.zzz"));
      Put(P, EncodeDateTime(Y, M, D, H, N, S, Z));
      break;
    }
    case ftBytes: {
      const QByteArray Bytes = Base64Text(C);
      // A fixed field is written at its full size, so any other length is wrong. The variable one
      // below may be shorter and stores its length in front.
      if (Bytes.size() != C.Size)
        BadValue(C, QStringLiteral("does not hold %1 bytes").arg(C.Size));
      memcpy(P, Bytes.constData(), size_t(Bytes.size()));
      break;
    }
    case ftVarBytes: {
      const QByteArray Bytes = Base64Text(C);
      if (Bytes.size() > C.Size)
        BadValue(C, QStringLiteral("holds more than %1 bytes").arg(C.Size));
      Put(P, uint16_t(Bytes.size()));
      memcpy(P + 2, Bytes.constData(), size_t(Bytes.size()));
      break;
    }
    default:
      // The types left keep their bytes beside the row, so C.Side must be a valid index here.
      FSide[size_t(C.Side)].Bytes = Base64Text(C);
      break;
    }
  }

  // A variant element (V or B with its type T), the start tag read.
  Variant ReadVariant(const TCdsColumn &C, int Depth) {
    // The depth starts at 0 and is counted as in the writer, so what the writer accepts is
    // accepted here.
    if (Depth > MaxVariantDepth)
      Fail(QStringLiteral("variant arrays nest deeper than %1").arg(MaxVariantDepth));
    const bool Base64 = X.name() == u"B";
    if (X.name() != u"V" && !Base64)
      Fail(QStringLiteral("variant values are V or B elements, not %1").arg(X.name()));
    CheckAttributes({"T", "L"});
    const TVarType Type = TVarType(Integer(Attr("T", true), "T", 0, 0xFFFF));
    if (Type & varArray) {
      // Half the int range leaves room for the upper bound: even with 16777216 items Low + size -
      // 1 does not overflow.
      const int Low = int(Integer(Attr("L", true), "L", INT32_MIN / 2, INT32_MAX / 2));
      const TVarType Element = Type & varTypeMask;
      std::vector<Variant> Items;
      // The loop ends on the array's own end tag, read by NextTag, so FDepth is already right and
      // needs no correction, unlike after ReadText below.
      for (TToken T = NextTag(); T == QXmlStreamReader::StartElement; T = NextTag()) {
        if (Items.size() >= 1u << 24)
          Fail(QStringLiteral("a variant array holds too many elements"));
        Items.push_back(ReadVariant(C, Depth + 1));
      }
      Variant A;
      try {
        // Low 1 with three items gives the bounds 1 and 3; without items the upper bound is Low -
        // 1.
        A = VarArrayCreate(Low, Low + int(Items.size()) - 1, Element);
        for (size_t I = 0; I < Items.size(); ++I) {
          if (Element == varVariant)
            A[Low + int(I)] = Items[I];
          else
            VarArrayPut(A, Items[I], Low + int(I));
        }
      } catch (const std::exception &E) {
        Fail(QStringLiteral("field '%1': the variant array cannot be made: %2").arg(C.Name, QString::fromUtf8(E.what())));
      }
      return A;
    }
    ReadText();
    --FDepth;
    if (Base64 && Type != varString && Type != varOleStr && Type != varUString)
      Fail(QStringLiteral("field '%1': only texts have B values").arg(C.Name));
    int64_t I64;
    double D;
    switch (Type) {
    case varEmpty:
    case varNull:
      // These two have no content and differ in T alone, so text inside is an error.
      if (!FText.isEmpty())
        BadValue(C, QStringLiteral("is no empty variant"));
      return Type == varNull ? Variant::Null() : Variant();
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      if (!ParseInt(FText, I64))
        BadValue(C, QStringLiteral("is not a whole number"));
      try {
        // Converted to the exact type that was written, so a byte comes back as a byte; a number
        // too large for it fails here instead of being cut.
        return VarAsType(Variant(static_cast<long long>(I64)), Type);
      } catch (const std::exception &) {
        BadValue(C, QStringLiteral("is out of the variant type's range"));
      }
    case varBoolean:
      if (FText != u"True" && FText != u"False")
        BadValue(C, QStringLiteral("is neither True nor False"));
      return Variant(FText == u"True");
    case varSingle:
    case varDouble:
    case varDate:
      if (!ParseDouble(FText, D))
        BadValue(C, QStringLiteral("is not a number"));
      // The number is taken as it stands for a date, as the writer put it out. A single was
      // written through a double, and the cast gives back the same value.
      return Type == varDate ? Variant::FromDate(D) : (Type == varSingle ? Variant(float(D)) : Variant(D));
    case varCurrency:
      if (!ParseInt(FText, I64))
        BadValue(C, QStringLiteral("is not a currency value"));
      return Variant(Currency::FromScaled(I64));
    case varString:
    case varOleStr:
    case varUString: {
      QString S = FText;
      if (Base64) {
        const QByteArray Units = Base64Text(C);
        // The bytes are UTF-16 units, for varString as well, matching what VariantValue encodes.
        if (Units.size() % 2 != 0)
          BadValue(C, QStringLiteral("holds an odd number of bytes"));
        S = QString(qsizetype(Units.size() / 2), Qt::Uninitialized);
        memcpy(S.data(), Units.constData(), size_t(Units.size()));
      }
      return Type == varString ? Variant(S) : VarAsType(Variant(S), Type);
    }
    default:
      Fail(QStringLiteral("field '%1': the variant type %2 is unknown").arg(C.Name).arg(Type));
    }
  }

  TScanner X;
  // The text of the value read last. The conversions take their input from it and BadValue quotes
  // it, so nothing may call ReadText in between.
  QString FText;
  QByteArray FAnsi;
  // Open elements as far as NextTag knows; see the corrections after ReadText.
  int FDepth = 0;
  std::shared_ptr<TClientDataStore> FStore;
  std::unique_ptr<TIndexDefs> FIndexDefs;
  std::vector<uint8_t> FBytes;
  std::vector<TSideValue> FSide;
  // The line of each row, indexed by slot, for errors found after the reading.
  std::vector<int64_t> FRowLines;
  static constexpr int NoState = -1;
  // Per slot the TUpdateStatus the log has led to so far, or NoState before the first change.
  std::vector<int> FStates;
  std::vector<int64_t> FIndexLines;
};

} // namespace

QByteArray WriteDataPacket(const TClientDataStore &Store, const TIndexDefs &IndexDefs, const TComponent *Owner) {
  return TPacketWriter(Store, Owner).Write(IndexDefs);
}

// Reads from Text when it is given, else from Bytes, one of which must be there. Bytes are tried
// with the quick scanner first. Each attempt has a reader of its own, so one that fails leaves
// nothing behind for the next.
TLoadedPacket ReadDataPacket(const QByteArray *Bytes, const QString *Text) {
  if (!Text) {
    try {
      return TPacketReader<TPacketScanner>(*Bytes).Read();
    } catch (...) {
      // Outside the writer's form, or damaged: the general reader gives the
      // result or names the fault.
    }
  }
  // The general token source: the program's one XML reader.
  return Text ? TPacketReader<TXmlReader>(*Text).Read() : TPacketReader<TXmlReader>(*Bytes).Read();
}
