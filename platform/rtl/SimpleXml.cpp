/*
 * Keeps a tree of XML elements, writes it as indented ASCII text and builds it from a document. A
 * parent owns its children through FItems, while each child holds a plain pointer back, which
 * Parse follows upwards at an end tag. Saving refuses characters XML cannot hold and turns those
 * outside ASCII into numeric references. Loading fills a separate tree and moves it into FRoot
 * only after Parse has succeeded, so a failed load leaves the document as it was.
 */
#include "platform/rtl/SimpleXml.h"

#include <QXmlStreamWriter>

// --- TXmlElement -------------------------------------------------------------------

TXmlElement *TXmlElement::Add(const QString &AName, const QString &AText) {
  // The vector holds pointers, so an element returned here keeps its address while later siblings
  // are added.
  FItems.push_back(std::make_unique<TXmlElement>(AName, this));
  FItems.back()->Text = AText;
  return FItems.back().get();
}

void TXmlElement::DeleteLast() {
  // The child goes with its whole subtree; pointers into it are dead afterwards.
  if (!FItems.empty())
    FItems.pop_back();
}

TXmlElement *TXmlElement::Find(QStringView AName) const {
  for (const auto &Item : FItems)
    if (Item->Name == AName)
      return Item.get();
  return nullptr;
}

QString TXmlElement::Attribute(QStringView AName, const QString &Default) const {
  for (const TXmlAttribute &A : Attributes)
    if (A.Name == AName)
      return A.Value;
  // A stored value equal to Default looks the same as a missing attribute; HasAttribute tells them
  // apart.
  return Default;
}

bool TXmlElement::HasAttribute(QStringView AName) const {
  for (const TXmlAttribute &A : Attributes)
    if (A.Name == AName)
      return true;
  return false;
}

void TXmlElement::SetAttribute(const QString &AName, const QString &Value) {
  for (TXmlAttribute &A : Attributes)
    if (A.Name == AName) {
      A.Value = Value;
      return;
    }
  Attributes.push_back({AName, Value});
}

// The element's own Name stays; TXmlDocument::Clear empties the root's name separately.
void TXmlElement::Clear() {
  Text.clear();
  Attributes.clear();
  FItems.clear();
}

// The children still point to Other, a local variable in the loading methods, so their parent must
// be set anew. Deeper levels need nothing, since their parents are not moved in memory. This
// element's own parent is unchanged, and its former children are freed.
void TXmlElement::TakeFrom(TXmlElement &Other) {
  Name = std::move(Other.Name);
  Text = std::move(Other.Text);
  Attributes = std::move(Other.Attributes);
  FItems = std::move(Other.FItems);
  for (auto &Item : FItems)
    Item->FParent = this;
}

// --- Writing ------------------------------------------------------------------------

namespace {

// Expects a whole code point: a surrogate that reaches this test has no partner and is refused.
bool IsXmlChar(char32_t C) {
  if (C < 0x20)
    return C == '\t' || C == '\n' || C == '\r';
  return (C < 0xD800 || C > 0xDFFF) && C != 0xFFFE && C != 0xFFFF;
}

[[noreturn]] void BadCharacter(const TXmlElement &E, char32_t C, const QString &Attribute = QString()) {
  const QString Where = Attribute.isEmpty()
                            ? QStringLiteral("The text of element \"%1\"").arg(E.Name)
                            : QStringLiteral("The attribute \"%1\" of element \"%2\"").arg(Attribute, E.Name);
  // The code is padded to four hexadecimal digits, so character 1 is reported as U+0001.
  throw EXmlError(
      QStringLiteral("%1 holds the character U+%2, which XML cannot hold").arg(Where).arg(uint(C), 4, 16, QLatin1Char('0')));
}

// Checks what XML cannot hold before the writer sees it: it would write it as it stands.
void CheckAttribute(const TXmlElement &E, const TXmlAttribute &A) {
  const QString &T = A.Value;
  for (qsizetype I = 0; I < T.size(); ++I) {
    const char16_t U = T[I].unicode();
    char32_t C = U;
    // A valid pair is joined before the test, which would refuse either half alone.
    if (QChar::isHighSurrogate(U) && I + 1 < T.size() && QChar::isLowSurrogate(T[I + 1].unicode()))
      C = QChar::surrogateToUcs4(U, T[++I].unicode());
    if (!IsXmlChar(C))
      BadCharacter(E, C, A.Name);
  }
}

// The writer escapes markup, tabs and line breaks in attribute values but
// leaves other characters as they are: those from U+007F on become references
// here, in the part of the output that holds the attributes.
void ReferNonAscii(QString &Out, qsizetype From) {
  // Works on the finished output because the writer would escape the ampersand of a reference
  // passed in a value. With From at the start of the attributes, é there becomes &#233;.
  QString Tail;
  bool Changed = false;
  for (qsizetype I = From; I < Out.size(); ++I) {
    const char16_t U = Out[I].unicode();
    if (U < 0x7F) {
      Tail += QChar(U);
      continue;
    }
    char32_t C = U;
    if (QChar::isHighSurrogate(U) && I + 1 < Out.size() && QChar::isLowSurrogate(Out[I + 1].unicode()))
      C = QChar::surrogateToUcs4(U, Out[++I].unicode());
    Tail += QStringLiteral("&#%1;").arg(uint(C));
    Changed = true;
  }
  if (Changed)
    Out.replace(From, Out.size() - From, Tail);
}

// The text with carriage returns and non-ASCII characters as character references.
void WriteText(QXmlStreamWriter &W, const TXmlElement &E) {
  const QString &T = E.Text;
  const qsizetype N = T.size();
  // Run is the start of plain text not yet written. For "aéb" the writer gets "a", then the
  // reference #233, then "b".
  qsizetype Run = 0;
  for (qsizetype I = 0; I < N; ++I) {
    const char16_t U = T[I].unicode();
    if ((U >= 0x20 && U < 0x7F) || U == '\t' || U == '\n')
      continue;
    if (I > Run)
      W.writeCharacters(QStringView(T).mid(Run, I - Run).toString());
    char32_t C = U;
    if (QChar::isHighSurrogate(U) && I + 1 < N && QChar::isLowSurrogate(T[I + 1].unicode()))
      C = QChar::surrogateToUcs4(U, T[++I].unicode());
    else if (!IsXmlChar(C))
      BadCharacter(E, C);
    // A carriage return must go out as &#13;, since an XML reader turns a literal one into a line
    // feed.
    W.writeEntityReference(QLatin1Char('#') + QString::number(uint(C)));
    Run = I + 1;
  }
  if (N > Run)
    W.writeCharacters(Run == 0 ? T : QStringView(T).mid(Run).toString());
}

void WriteElement(QXmlStreamWriter &W, QString &Out, const TXmlElement &E) {
  W.writeStartElement(E.Name);
  if (!E.Attributes.empty()) {
    // Marks where this element's attributes begin in Out. ReferNonAscii must run before text or
    // children are written, as it rewrites everything from here to the end.
    const qsizetype From = Out.size();
    for (const TXmlAttribute &A : E.Attributes) {
      CheckAttribute(E, A);
      W.writeAttribute(A.Name, A.Value);
    }
    ReferNonAscii(Out, From);
  }
  if (!E.Text.isEmpty())
    WriteText(W, E);
  for (int I = 0; I < E.Count(); ++I)
    WriteElement(W, Out, *E.Items(I));
  W.writeEndElement();
}

} // namespace

void TXmlDocument::Clear() {
  FRoot.Clear();
  FRoot.Name.clear();
}

QString TXmlDocument::SaveToString() const {
  QString Out = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>");
  QXmlStreamWriter W(&Out);
  W.setAutoFormatting(true);
  W.setAutoFormattingIndent(2);
  // A character XML cannot hold raises from here, and the partly built Out is lost with it.
  WriteElement(W, Out, FRoot);
  Out += QLatin1Char('\n');
  return Out;
}

// --- Reading ------------------------------------------------------------------------

namespace {

bool IsWhiteSpace(const QString &Text) {
  for (QChar C : Text)
    if (C != u' ' && C != u'\t' && C != u'\n' && C != u'\r')
      return false;
  return true;
}

[[noreturn]] void ReadError(const QXmlStreamReader &R, const QString &Reason) {
  throw EXmlError(
      QStringLiteral("XML error at line %1, column %2: %3").arg(R.lineNumber()).arg(R.columnNumber()).arg(Reason));
}

// Root must be a fresh element without a parent: Current is null before the root's start tag and
// becomes null again at its end tag.
void Parse(TXmlReader &R, TXmlElement &Root) {
  TXmlElement *Current = nullptr;
  while (!R.atEnd()) {
    switch (R.readNext()) {
    case QXmlStreamReader::StartElement:
      if (!Current) {
        Root.Name = R.name().toString();
        Current = &Root;
      } else
        Current = Current->Add(R.name().toString());
      for (const QXmlStreamAttribute &A : R.attributes())
        Current->Attributes.push_back({A.qualifiedName().toString(), A.value().toString()});
      break;
    case QXmlStreamReader::Characters:
      if (Current) {
        // Text can arrive in several pieces, so the limit is checked on the sum before each one is
        // appended.
        if (Current->Text.size() + R.text().size() > TXmlDocument::MaxTextLength)
          ReadError(R, QStringLiteral("the text of element \"%1\" is longer than %2 characters")
                           .arg(Current->Name)
                           .arg(TXmlDocument::MaxTextLength));
        Current->Text += R.text();
      }
      break;
    case QXmlStreamReader::EndElement:
      // Only at the end tag is it known whether the element has children. Blanks in <a>  </a> are
      // kept as its text; those around the child in <a> <b/> </a> are dropped.
      if (Current->Count() > 0 && IsWhiteSpace(Current->Text))
        Current->Text.clear();
      Current = Current->Parent();
      break;
    default: break;
    }
  }
  // The loop also ends on a reading error, so reaching the end does not yet mean success.
  if (R.hasError())
    ReadError(R, R.errorString());
  if (Root.Name.isEmpty())
    ReadError(R, QStringLiteral("the document has no element"));
}

} // namespace

void TXmlDocument::LoadFromString(const QString &Text) {
  TXmlReader R(Text);
  TXmlElement Read;
  Parse(R, Read);
  FRoot.TakeFrom(Read);
}

void TXmlDocument::LoadFromBytes(const QByteArray &Bytes) {
  TXmlReader R(Bytes);
  TXmlElement Read;
  Parse(R, Read);
  FRoot.TakeFrom(Read);
}
