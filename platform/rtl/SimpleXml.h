#pragma once
// A small XML document: a tree of elements, each with a name, its attributes
// in their order, its own text and child elements (comments, processing
// instructions and the document type are not kept). Written through
// QXmlStreamWriter and read through TXmlReader.
//
// Writing: the declaration names windows-1250 (the code page files are kept
// in), two blanks of indentation per level, and only ASCII characters: a
// carriage return and every character from U+007F on are character references,
// so the text survives being stored in any code page and reads back exactly
// (attribute values the same way, tabs and line breaks included). A
// character XML cannot hold at all (a control character other than tab, line
// feed and carriage return, U+FFFE, U+FFFF, a lone surrogate) raises EXmlError
// naming the element.
//
// Reading takes a text or the bytes of a document (decoded by its byte-order
// mark or declaration: UTF-8, UTF-16, windows-1250, ISO-8859-2, ...) through
// TXmlReader, the program's one XML reading path, with its limits (external
// entities, undeclared entities, nesting, expansion). An element's text is all
// character data directly inside it (CDATA and character references included);
// in an element with child elements, text that is only white space (indentation)
// is dropped. The whole document is read before the caller sees anything; it is
// refused with EXmlError (line, column and reason) when it is not well-formed,
// breaks a limit of TXmlReader, or holds an element text longer than
// MaxTextLength characters.

#include "platform/rtl/Exception.h"
#include "platform/rtl/XmlReader.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

KELMO_EXCEPTION(EXmlError, Exception)

struct TXmlAttribute {
  QString Name;
  QString Value;
};

class TXmlElement {
public:
  explicit TXmlElement(const QString &Name = QString(), TXmlElement *Parent = nullptr)
      : Name(Name), FParent(Parent) {}
  TXmlElement(const TXmlElement &) = delete;
  TXmlElement &operator=(const TXmlElement &) = delete;

  QString Name;
  QString Text;
  // In document order; a name at most once.
  std::vector<TXmlAttribute> Attributes;

  // The value of the attribute Name (case-sensitive); Default when it has none.
  QString Attribute(QStringView Name, const QString &Default = QString()) const;
  bool HasAttribute(QStringView Name) const;
  // Replaces the value in its place, or appends the attribute.
  void SetAttribute(const QString &Name, const QString &Value);

  TXmlElement *Parent() const { return FParent; }
  int Count() const { return int(FItems.size()); }
  TXmlElement *Items(int Index) const { return FItems[size_t(Index)].get(); }
  // Appends a child element.
  TXmlElement *Add(const QString &Name, const QString &Text = QString());
  // Removes and frees the last child element.
  void DeleteLast();
  // The first child element named Name (case-sensitive); nil when none.
  TXmlElement *Find(QStringView Name) const;
  // No text, no attributes and no child elements.
  bool IsEmpty() const { return Text.isEmpty() && Attributes.empty() && FItems.empty(); }
  void Clear();

private:
  friend class TXmlDocument;
  // Takes Other's name, text and children.
  void TakeFrom(TXmlElement &Other);

  TXmlElement *FParent;
  std::vector<std::unique_ptr<TXmlElement>> FItems;
};

class TXmlDocument {
public:
  // The deepest nesting a document is read with.
  static constexpr int MaxDepth = TXmlReader::MaxDepth;
  static constexpr qsizetype MaxTextLength = 16 * 1024 * 1024;

  TXmlElement &Root() { return FRoot; }
  const TXmlElement &Root() const { return FRoot; }
  // An empty root without a name.
  void Clear();

  QString SaveToString() const;
  // Replaces the document only once the whole text has been read.
  void LoadFromString(const QString &Text);
  void LoadFromBytes(const QByteArray &Bytes);

private:
  TXmlElement FRoot;
};
