/*
 * Passes each token of Qt's reader through checks that turn a broken limit into a reader error.
 * The document is kept beside the parser, because its entity references are counted in the raw
 * form when the DTD token arrives. Depth and text length are added up in members over the whole
 * document, so one object reads one document from start to end. readElementText goes through
 * readNext and shares these counts.
 */
#include "platform/rtl/XmlReader.h"

#include <QHash>
#include <QStringDecoder>
#include <functional>

namespace {

bool IsPredefinedEntity(QStringView Name) {
  return Name == u"amp" || Name == u"lt" || Name == u"gt" || Name == u"apos" || Name == u"quot";
}

char16_t CharAt(const QString &Text, qsizetype I) { return Text[I].unicode(); }
char16_t CharAt(const QByteArray &Text, qsizetype I) { return uint8_t(Text[I]); }

// "&name;" of Text (UTF-16, or bytes of an encoding that keeps ASCII as it is), the
// predefined ones and character references left out.
template <class TChars> qsizetype CountReferences(const TChars &Text) {
  qsizetype Count = 0;
  const qsizetype N = Text.size();
  for (qsizetype I = 0; I + 1 < N; ++I) {
    if (CharAt(Text, I) != u'&' || CharAt(Text, I + 1) == u'#')
      continue;
    QString Name;
    // Eight characters are enough: predefined names have at most four, and a longer name cut short
    // still differs from them.
    for (qsizetype K = I + 1; K < N && K - I <= 8 && CharAt(Text, K) != u';'; ++K)
      Name += QChar(CharAt(Text, K));
    if (!IsPredefinedEntity(Name))
      ++Count;
  }
  return Count;
}

} // namespace

TXmlReader::TXmlReader(const QByteArray &Bytes)
    : QXmlStreamReader(Bytes), FBytes(Bytes), FMaxText(MaxExpansion * Bytes.size() + 64 * 1024) {}

TXmlReader::TXmlReader(const QString &Text)
    : QXmlStreamReader(Text), FText(Text), FMaxText(MaxExpansion * Text.size() + 64 * 1024) {}

qsizetype TXmlReader::EntityReferences() const {
  if (!FBytes.isEmpty()) {
    // UTF-16 and UTF-32 are read as text; every other encoding keeps "&", ";" and the
    // ASCII letters of names as single bytes.
    const auto Wide = QStringConverter::encodingForData(FBytes, u'<');
    if (Wide && *Wide != QStringConverter::Utf8) {
      QStringDecoder Decode(*Wide);
      return CountReferences(QString(Decode(FBytes)));
    }
    return CountReferences(FBytes);
  }
  return CountReferences(FText);
}

void TXmlReader::WeighEntities() {
  QHash<QString, QString> Values;
  for (const QXmlStreamEntityDeclaration &D : entityDeclarations())
    Values.insert(D.name().toString(), D.value().toString());
  // Each entity's whole expansion, up to one past Qt's limit (Qt refuses such an
  // entity when it is used). Entities nested deeper than 64 (a cycle among them) are
  // not followed: such a one counts as the most Qt lets an entity expand to.
  const qsizetype Limit = entityExpansionLimit();
  const qsizetype Beyond = Limit + 1;
  QHash<QString, qsizetype> Lengths;
  // Adds up the expansion of Name recursively and keeps each finished total in Lengths, so a
  // shared entity is worked out once. With a = "xx" and b = "&a;&a;y", b gives 2 + 2 + 1 = 5.
  std::function<qsizetype(const QString &, int)> Length = [&](const QString &Name, int Depth) -> qsizetype {
    if (const auto Known = Lengths.constFind(Name); Known != Lengths.constEnd())
      return *Known;
    const auto Value = Values.constFind(Name);
    if (Value == Values.constEnd())
      return 0; // undeclared: Qt refuses it
    if (Depth > 64)
      return Limit;
    const QString &V = *Value;
    qsizetype Total = 0;
    for (qsizetype I = 0; I < V.size() && Total < Beyond; ++I) {
      const qsizetype Semicolon = V[I] == u'&' ? V.indexOf(u';', I + 1) : -1;
      if (Semicolon < 0) {
        ++Total;
        continue;
      }
      const QString Inner = V.mid(I + 1, Semicolon - I - 1);
      Total += IsPredefinedEntity(Inner) ? 1 : Length(Inner, Depth + 1);
      I = Semicolon;
    }
    Total = std::min(Total, Beyond);
    Lengths.insert(Name, Total);
    return Total;
  };
  qsizetype Longest = 0;
  for (auto It = Values.constBegin(); It != Values.constEnd(); ++It)
    if (const qsizetype L = Length(It.key(), 0); L < Beyond)
      Longest = std::max(Longest, L);
  // Also keeps the division below from dividing by zero, when the declared entities are empty or
  // too long to use.
  if (Longest == 0)
    return;
  const qsizetype Size = FBytes.isEmpty() ? FText.size() : FBytes.size();
  const qsizetype References = EntityReferences();
  // Dividing avoids a product that could overflow. A document of 10,000 characters has the limit
  // 105,536; with a longest entity of 4,000, 95,536 / 4,000 gives 23, so 24 references stop the
  // read.
  if (References > (FMaxText - Size) / Longest)
    Stop(QStringLiteral("its entities expand the text beyond %1 characters").arg(FMaxText));
}

void TXmlReader::Stop(const QString &Reason) {
  // The first error stays, so a parser error is not replaced by a later reason.
  if (!hasError())
    raiseError(Reason);
}

void TXmlReader::CountText(qsizetype Size) {
  FTextRead += Size;
  if (FTextRead > FMaxText)
    Stop(QStringLiteral("its entities expand the text beyond %1 characters").arg(FMaxText));
}

// The base method is not virtual: the checks run only for calls made through this type.
QXmlStreamReader::TokenType TXmlReader::readNext() {
  const TokenType Token = QXmlStreamReader::readNext();
  switch (Token) {
  case DTD:
    for (const QXmlStreamEntityDeclaration &D : entityDeclarations())
      if (!D.systemId().isEmpty() || !D.publicId().isEmpty() || !D.notationName().isEmpty()) {
        Stop(QStringLiteral("the external entity \"%1\" is not read").arg(D.name()));
        return Invalid;
      }
    if (!entityDeclarations().isEmpty())
      WeighEntities();
    break;
  case StartElement:
    // The root element is level 1, so level 257 is the first refused.
    if (++FDepth > MaxDepth) {
      Stop(QStringLiteral("elements nested deeper than %1 levels").arg(MaxDepth));
      return Invalid;
    }
    for (const QXmlStreamAttribute &A : attributes())
      CountText(A.value().size());
    break;
  case EndElement: --FDepth; break;
  case Characters: CountText(text().size()); break;
  case EntityReference:
    Stop(QStringLiteral("the entity \"%1\" is not resolved").arg(name().toString()));
    break;
  default: break;
  }
  // A check may have raised an error after the token was read; the caller then gets Invalid in its
  // place.
  return hasError() ? Invalid : Token;
}

// Joins the pieces around comments and processing instructions: "x", a comment, then "y" gives
// "xy". After an error it returns what was gathered so far, so the caller tells a full text by
// hasError.
QString TXmlReader::readElementText() {
  if (!isStartElement()) {
    Stop(QStringLiteral("the text of an element is read at its start"));
    return QString();
  }
  QString Text;
  for (;;) {
    switch (readNext()) {
    case Characters: Text += text(); break;
    case EndElement: return Text;
    case Comment:
    case ProcessingInstruction: break;
    case StartElement:
      Stop(QStringLiteral("the element \"%1\" stands where only text belongs").arg(name().toString()));
      return Text;
    default: return Text; // an error, raised above or by the reader
    }
  }
}
