#pragma once
// The one way the program reads XML: Qt's stream reader held to the limits every XML
// file the program reads keeps (stored texts and statement documents, XML forms, report
// templates and style sheets, the server registry, image tables and data packets).
// readNext stops the read as a well-formedness error would (atEnd and hasError true,
// errorString the reason, lineNumber and columnNumber where it stopped) when the
// document
// - declares an external entity (nothing outside the document is ever read),
// - refers to an entity it does not declare,
// - nests elements deeper than MaxDepth,
// - expands to more text than MaxExpansion times its own size plus 64 Ki characters,
//   attribute values and character data together. Each use of a declared entity stays
//   within QXmlStreamReader's own limit, but one entity used over and over does not: a
//   297 KB template grew to 400 million characters; no file of ours needs that. Qt
//   builds the text of an element whole before it reports it, so a document declaring
//   entities is weighed when its declarations are read, before any text is built: its
//   size plus each entity reference in it (counted in the raw document) times the
//   longest expansion of a declared entity. The texts as read are counted too.
// Every other member is QXmlStreamReader's. Its readNextStartElement and
// skipCurrentElement would read past the checks and are hidden; readElementText reads
// through them.

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

class TXmlReader : public QXmlStreamReader {
public:
  static constexpr int MaxDepth = 256;
  static constexpr qsizetype MaxExpansion = 4;

  explicit TXmlReader(const QByteArray &Bytes);
  explicit TXmlReader(const QString &Text);
  TXmlReader(const TXmlReader &) = delete;
  TXmlReader &operator=(const TXmlReader &) = delete;

  TokenType readNext();
  // The character data of the current start element up to its end element, which
  // becomes the current token; an element inside it stops the read.
  QString readElementText();

  bool readNextStartElement() = delete;
  void skipCurrentElement() = delete;

private:
  void Stop(const QString &Reason);
  void CountText(qsizetype Size);
  // At the document type: refuses a document whose entity references could expand
  // beyond the limit.
  void WeighEntities();
  // "&name;" in the raw document, the five predefined entities and character
  // references left out.
  qsizetype EntityReferences() const;

  QString FText;     // the document, as given
  QByteArray FBytes;
  qsizetype FMaxText;
  qsizetype FTextRead = 0;
  int FDepth = 0;
};
