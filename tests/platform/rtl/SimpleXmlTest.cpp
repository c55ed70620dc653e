/*
 * Checks the XML document class in both directions: building a tree, writing it and reading it
 * back, and loading documents made elsewhere. Outline flattens a tree into text, so whole
 * documents are compared as strings and a difference shows its element path. The failure tests
 * collect the message of the expected exception through ErrorOf. Loading must be all or nothing:
 * after a refused document the object still holds the tree it had before.
 */
#include "AllocationWatch.h"
#include "ErrorOf.h"
#include "platform/rtl/SimpleXml.h"

#include <gtest/gtest.h>

namespace {

// The element path of every element with its attributes and text, one per line.
QString Outline(const TXmlElement &E, const QString &Path = QString()) {
  // Only the root is called with an empty path, so its line is just its name and a child's line
  // reads "r/a".
  const QString Here = Path.isEmpty() ? E.Name : Path + QLatin1Char('/') + E.Name;
  QString R = Here;
  for (const TXmlAttribute &A : E.Attributes)
    R += QLatin1Char('[') + A.Name + QLatin1Char('=') + A.Value + QLatin1Char(']');
  // An element's text comes as one piece before its children, so for t<a/>u the outline says
  // "r=tu" and does not tell where the child stood.
  R += QLatin1Char('=') + E.Text + QLatin1Char('\n');
  for (int I = 0; I < E.Count(); ++I)
    R += Outline(*E.Items(I), Here);
  return R;
}

} // namespace

TEST(SimpleXml, WritesAsciiAndReadsEveryTextBack) {
  // Each text has something a careless writer or reader loses: markup characters, blanks at the
  // ends, a lone CR, letters outside ASCII, a surrogate pair, the end mark of CDATA, or nothing
  // but a blank.
  const QString Texts[] = {
      u"a<b>&c \"q\" 'a'"_qs, u"  two blanks  "_qs, u"line\r\nnext\rCR\nLF\tTAB"_qs, u"Zażółć gęślą jaźń €"_qs,
      u"\U0001F600 astral"_qs, u"]]> end of CDATA"_qs, u" "_qs,
  };
  TXmlDocument Doc;
  Doc.Root().Name = u"FORM"_qs;
  TXmlElement *Class = Doc.Root().Add(u"TSample"_qs);
  for (const QString &T : Texts)
    Class->Add(u"Text"_qs, T);
  // Attributes keep their order (not sorted) and every character of their values.
  TXmlElement *Attributed = Class->Add(u"Attributed"_qs);
  for (int I = 0; I < int(std::size(Texts)); ++I)
    Attributed->SetAttribute(u"z%1"_qs.arg(I), Texts[I]);
  // Added last although it sorts first, so a sorting writer would be caught. Setting z0 again must
  // change the value without moving the attribute behind the others.
  Attributed->SetAttribute(u"a"_qs, u"last"_qs);
  Attributed->SetAttribute(u"z0"_qs, u"replaced in its place"_qs);
  Attributed->Add(u"Child"_qs)->SetAttribute(u"Id"_qs, u"1"_qs);
  Class->Add(u"Empty"_qs);
  Class->Add(u"CollectionItems."_qs)->Add(u"TItem"_qs)->Add(u"Width"_qs, u"5"_qs);

  const QString Out = Doc.SaveToString();
  EXPECT_TRUE(Out.startsWith(u"<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<FORM>\n  <TSample>\n"_qs)) << Out.toStdString();
  // Pure ASCII output means the same in any code page that extends ASCII, which is why the Latin-1
  // bytes below agree with the declared windows-1250. A raw CR is not allowed either: an XML
  // parser would turn it into LF, so it has to be written as a reference.
  for (QChar C : Out)
    ASSERT_TRUE(C.unicode() < 0x7F && (C.unicode() >= 0x20 || C == u'\n' || C == u'\t')) << Out.toStdString();
  EXPECT_TRUE(Out.contains(u"<Empty/>"_qs));
  EXPECT_TRUE(Out.contains(u"<Attributed z0=\"replaced in its place\" z1="_qs)) << Out.toStdString();
  EXPECT_EQ(Doc.Root().Items(0)->Find(u"Attributed")->Attribute(u"a"), u"last"_qs);
  EXPECT_EQ(Doc.Root().Items(0)->Find(u"Attributed")->Attribute(u"none", u"default"_qs), u"default"_qs);

  TXmlDocument Back;
  Back.LoadFromString(Out);
  EXPECT_EQ(Outline(Back.Root()), Outline(Doc.Root()));
  // The same bytes in the declared code page.
  TXmlDocument FromBytes;
  FromBytes.LoadFromBytes(Out.toLatin1());
  EXPECT_EQ(Outline(FromBytes.Root()), Outline(Doc.Root()));
}

TEST(SimpleXml, RefusesToWriteCharactersXmlCannotHold) {
  const struct {
    const char *Name;
    QString Text;
    const char *Code;
  } Cases[] = {{"control", u"a\x01"_qs, "0001"},
               {"form feed", u"\f"_qs, "000c"},
               {"lone high surrogate", QString(QChar(0xD800)) + u"x"_qs, "d800"},
               {"lone low surrogate at the end", u"x"_qs + QChar(0xDC00), "dc00"},
               {"noncharacter", QString(QChar(0xFFFE)), "fffe"}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TXmlDocument Doc;
    Doc.Root().Name = u"FORM"_qs;
    Doc.Root().Add(u"Caption"_qs, C.Text);
    EXPECT_EQ(ErrorOf<EXmlError>([&] { Doc.SaveToString(); }),
              u"The text of element \"Caption\" holds the character U+%1, which XML cannot hold"_qs.arg(
                  QLatin1String(C.Code)));
    // The bad text has to go first, or the element would still hold it and the error could be
    // about the text instead of the attribute.
    Doc.Root().Items(0)->Text.clear();
    Doc.Root().Items(0)->SetAttribute(u"Value"_qs, C.Text);
    EXPECT_EQ(ErrorOf<EXmlError>([&] { Doc.SaveToString(); }),
              u"The attribute \"Value\" of element \"Caption\" holds the character U+%1, which XML cannot hold"_qs.arg(
                  QLatin1String(C.Code)));
  }
}

TEST(SimpleXml, ReadsDocumentsOfOtherWriters) {
  // The two Polish code pages differ in the bytes for ą, ś and ź, so a mixed-up encoding shows.
  // The UTF-16 row gives its length, 18, because the bytes contain zeros; 05 01 is U+0105 in
  // little-endian order. In attributes a literal tab or line break becomes a blank, while one
  // written as a reference stays. Blanks between elements vanish, but those inside <a> x </a> are
  // text.
  const struct {
    const char *Name;
    QByteArray Bytes;
    const char *Outline;
  } Cases[] = {
      {"windows-1250", "<?xml version='1.0' encoding='windows-1250'?>\n<r><a>\xb9\xea\x9c\x9f</a></r>",
       "r=\nr/a=ąęśź\n"},
      {"ISO-8859-2", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><r><a>\xb1\xea\xb6\xbc</a></r>",
       "r=\nr/a=ąęśź\n"},
      {"UTF-8 without declaration", "<r><a>\xc4\x85</a></r>", "r=\nr/a=ą\n"},
      {"UTF-16 with byte-order mark", QByteArray("\xff\xfe<\0r\0>\0\x05\x01<\0/\0r\0>\0", 18), "r=ą\n"},
      {"comments, CDATA, references, attributes",
       "<!-- head --><r x=\"1\"><a k='v'>1<!-- c -->2<![CDATA[<&>]]>&#261;&#x105;&lt;&amp;</a><?pi x?></r>",
       "r[x=1]=\nr/a[k=v]=12<&>ąą<&\n"},
      {"attribute values normalised as XML says, references kept",
       "<r a=\"x&#9;y&#10;z\" b='t\tu\nv' c=\"&lt;&amp;&quot;&#261;\"/>", "r[a=x\ty\nz][b=t u v][c=<&\"ą]=\n"},
      {"indentation between elements", "<r>\n\t<a> x </a>\n  <b/>\n</r>\n", "r=\nr/a= x \nr/b=\n"},
      {"text beside elements is kept", "<r>t<a/>u</r>", "r=tu\nr/a=\n"},
      {"internal entity", "<!DOCTYPE r [<!ENTITY e \"ent\">]><r>&e;</r>", "r=ent\n"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TXmlDocument Doc;
    ASSERT_NO_THROW(Doc.LoadFromBytes(C.Bytes));
    EXPECT_EQ(Outline(Doc.Root()), QString::fromUtf8(C.Outline));
  }
}

TEST(SimpleXml, RefusesHostileDocumentsAndKeepsThePreviousOne) {
  const QString Deep = u"<a>"_qs.repeated(10000) + u"</a>"_qs.repeated(10000);
  // Each level repeats the one before ten times: a is 10 characters, b 100, c 1,000, d 10,000 and
  // e 100,000, so the four uses in the root ask for 400,000.
  const QString Bomb = u"<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]><r>&e;&e;&e;&e;</r>"_qs;
  // One character over the limit, the smallest text that must be refused.
  const QString Huge = u"<r><a>"_qs + QString(TXmlDocument::MaxTextLength + 1, u'x') + u"</a></r>"_qs;
  // Each entity within QXmlStreamReader's limit, used 24,000 times in many elements: 96
  // million characters from 72 KB (721 KB took 1.9 GB and ended the program).
  const QString Spread = u"<!DOCTYPE r [<!ENTITY e \""_qs + QString(4000, u'e') + u"\">]><r>"_qs +
                         (u"<a>"_qs + u"&e;"_qs.repeated(20) + u"</a>"_qs).repeated(1200) + u"</r>"_qs;
  // External entities are refused for being declared: the PUBLIC row never uses its entity and
  // still fails.
  const struct {
    const char *Name;
    QString Text;
    const char *Reason;
  } Cases[] = {
      {"entity bomb", Bomb, "Entity expands to more characters than the entity expansion limit."},
      {"entities used many times", Spread, "its entities expand the text beyond 403280 characters"},
      {"external entity", u"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"_qs,
       "the external entity \"x\" is not read"},
      {"public external entity", u"<!DOCTYPE r [<!ENTITY x PUBLIC \"-//p\" \"http://h/x\">]><r/>"_qs,
       "the external entity \"x\" is not read"},
      {"undeclared entity", u"<r>&nope;</r>"_qs, "Entity 'nope' not declared."},
      {"10,000-deep nesting", Deep, "elements nested deeper than 256 levels"},
      {"truncated", u"<r><a>text</a"_qs, "Premature end of document."},
      {"two roots", u"<r/><s/>"_qs, "Extra content at end of document."},
      {"no element", u"<?xml version=\"1.0\"?>"_qs, "Premature end of document."},
      {"empty", QString(), "Premature end of document."},
      {"huge text", Huge, "the text of element \"a\" is longer than 16777216 characters"},
      {"mismatched tags", u"<r><a></b></r>"_qs, "Opening and ending tag mismatch."},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TXmlDocument Doc;
    // A known tree is loaded first, so that the last check of the loop can tell whether the failed
    // load touched it.
    Doc.LoadFromString(u"<kept><a>1</a></kept>"_qs);
    TAllocationWatch Watch; // under AddressSanitizer: no block beyond the document's few times
    const QString Error = ErrorOf<EXmlError>([&] { Doc.LoadFromString(C.Text); });
    // The huge text is left out because its own string, at two bytes a character, is already
    // larger than the bound.
    if (Watch.Active() && C.Text.size() < TXmlDocument::MaxTextLength) {
      EXPECT_LT(Watch.Largest(), size_t(16 * 1024 * 1024));
    }
    // Only the start and the end of the message are compared; the position between them is left
    // open.
    EXPECT_TRUE(Error.startsWith(u"XML error at line "_qs)) << Error.toStdString();
    EXPECT_TRUE(Error.endsWith(QString::fromUtf8(C.Reason))) << Error.toStdString();
    EXPECT_EQ(Outline(Doc.Root()), u"kept=\nkept/a=1\n"_qs);
  }
  // 256 levels are read.
  TXmlDocument Doc;
  Doc.LoadFromString(u"<a>"_qs.repeated(256) + u"x"_qs + u"</a>"_qs.repeated(256));
  const TXmlElement *E = &Doc.Root();
  // The root is level 1, so 255 steps down reach the element at level 256, which holds the text.
  for (int I = 1; I < 256; ++I)
    E = E->Items(0);
  EXPECT_EQ(E->Text, u"x"_qs);
}
