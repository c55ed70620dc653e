// The one XML reading path: documents within the limits read token by token as Qt's
// reader reads them; entities used over and over (weighed before any text is built,
// and counted as the texts are read), external and undeclared entities and deep
// nesting stop the read with the reason and the place.

#include "AllocationWatch.h"
#include "HostileXml.h"
#include "MutateText.h"

#include "platform/rtl/XmlReader.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

// Every token's kind and name or text, until the end or an error ("!" and the reason).
QString Walk(TXmlReader &R) {
  QString Out;
  while (!R.atEnd()) {
    switch (R.readNext()) {
    case QXmlStreamReader::StartElement: Out += u'<' + R.name().toString(); break;
    case QXmlStreamReader::EndElement: Out += u'>'; break;
    case QXmlStreamReader::Characters:
      if (!R.isWhitespace())
        Out += R.text().toString();
      break;
    default: break;
    }
  }
  if (R.hasError())
    Out += QStringLiteral("!%1:%2 %3").arg(R.lineNumber()).arg(R.columnNumber()).arg(R.errorString());
  return Out;
}

TEST(XmlReader, ReadsDocumentsWithinItsLimits) {
  TXmlReader Bytes(QByteArray("<?xml version=\"1.0\" encoding=\"windows-1250\"?><r a=\"\xb9\"><b>x&amp;&#261;</b></r>"));
  EXPECT_EQ(Walk(Bytes), u"<r<bx&ą>>"_qs);
  TXmlReader Entities(u"<!DOCTYPE r [<!ENTITY e \"ent\">]><r>&e;&e;</r>"_qs);
  EXPECT_EQ(Walk(Entities), u"<rentent>"_qs);
  TXmlReader Deepest(u"<a>"_qs.repeated(TXmlReader::MaxDepth) + u"</a>"_qs.repeated(TXmlReader::MaxDepth));
  EXPECT_FALSE(Walk(Deepest).contains(u'!'));
  TXmlReader Text(u"<r><m>one<!-- c -->two</m><n/></r>"_qs);
  Text.readNext();
  Text.readNext();
  Text.readNext();
  EXPECT_EQ(Text.readElementText(), u"onetwo"_qs);
  EXPECT_TRUE(Text.isEndElement());
  EXPECT_EQ(Walk(Text), u"<n>>"_qs);
}

TEST(XmlReader, StopsHostileDocumentsWithTheReason) {
  QString Chain = u"<!DOCTYPE r [<!ENTITY e0 \"x\">"_qs;
  for (int I = 1; I < 10000; ++I)
    Chain += QStringLiteral("<!ENTITY e%1 \"&e%2;\">").arg(I).arg(I - 1);
  Chain += u"]><r>&e9999;</r>"_qs;
  const struct {
    const char *Name;
    QString Text;
    const char *Error;
  } Cases[] = {
      {"an entity used 10,000 times in a text",
       HostileXml::RepeatedEntity(u"r"_qs, u"<r><m>"_qs, u"</m></r>"_qs, 10000),
       "its entities expand the text beyond"},
      {"the same in an attribute",
       HostileXml::RepeatedEntity(u"r"_qs, u"<r a=\""_qs, u"\"/>"_qs, 10000),
       "its entities expand the text beyond"},
      {"an external entity", HostileXml::ExternalEntity(u"r"_qs, u"<r>"_qs, u"</r>"_qs),
       "the external entity \"x\" is not read"},
      {"an undeclared entity", u"<r>&nope;</r>"_qs, "Entity 'nope' not declared."},
      {"an element too deep", u"<a>"_qs.repeated(10000) + u"</a>"_qs.repeated(10000),
       "elements nested deeper than 256 levels"},
      {"a chain of 10,000 entities", Chain, "its entities expand the text beyond"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TAllocationWatch Watch; // under AddressSanitizer: nothing near the expanded text
    TXmlReader R(C.Text);
    const QString Walked = Walk(R);
    EXPECT_TRUE(Walked.contains(u'!') && Walked.contains(QString::fromUtf8(C.Error))) << Walked.left(200).toStdString();
    EXPECT_TRUE(R.atEnd());
    if (Watch.Active()) {
      EXPECT_LT(Watch.Largest(), size_t(16 * 1024 * 1024));
    }
  }
}

TEST(XmlReader, TextsAreCountedAsTheyAreRead) {
  // An entity used once in the document, in a default attribute every element takes.
  const QString Defaults = u"<!DOCTYPE r [<!ENTITY e \""_qs + QString(4000, u'e') +
                           u"\"><!ATTLIST m a CDATA \"&e;\">]><r>"_qs + u"<m/>"_qs.repeated(10000) + u"</r>"_qs;
  TXmlReader R(Defaults);
  int Read = 0;
  while (!R.atEnd())
    if (R.readNext() == QXmlStreamReader::StartElement && R.name() == u"m")
      ++Read;
  EXPECT_TRUE(R.errorString().startsWith(u"its entities expand the text beyond"_qs)) << R.errorString().toStdString();
  EXPECT_GT(Read, 0);
  EXPECT_LT(Read, 100);
  TXmlReader Nested(u"<r><m>a<n/>b</m></r>"_qs);
  Nested.readNext();
  Nested.readNext();
  Nested.readNext();
  EXPECT_EQ(Nested.name(), u"m"_qs);
  Nested.readElementText();
  EXPECT_EQ(Nested.errorString(), u"the element \"n\" stands where only text belongs"_qs);
}

} // namespace

namespace {

// Seeded damage of documents that declare entities and default attributes, read as text
// and as UTF-8 and UTF-16 bytes: each read ends, and the texts it hands out together stay
// within the limit, whatever the damage.
TEST(XmlReaderFuzz, DamagedDocumentsEndWithinTheLimit) {
  const QString Seed = u"<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&#66;&amp;\">"
                       "<!ATTLIST m k CDATA \"&b;\">]><r x=\"&a;\"><m>&b;&a;</m><m k=\"v\">&lt;t&gt;</m></r>"_qs;
  static const char *const Inserts[] = {"&a;",  "&b;", "&c;", "&#0;", "&#x41;", "&amp;", "<!ENTITY c \"&b;&b;&b;\">",
                                        "<m>", "</m>", "<m/>", "<!ATTLIST m j CDATA \"&a;&b;\">", "]>", "<!DOCTYPE",
                                        "\"", "<", ">", ";", "&"};
  std::mt19937 Rng(0x7a11u);
  int Read = 0, Stopped = 0;
  for (int I = 0, N = FuzzIterations(1500); I < N; ++I) {
    const QString Text = MutateText(Seed, Rng, Inserts, u"<m>&b;&b;&b;&b;</m>"_qs, 3000);
    SCOPED_TRACE(Text.left(300).toStdString());
    const QByteArray Utf16(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
    for (int Form = 0; Form < 3; ++Form) {
      TAllocationWatch Watch;
      const QByteArray Bytes = Form == 1 ? Text.toUtf8() : QByteArray("\xff\xfe") + Utf16;
      const qsizetype Size = Form == 0 ? Text.size() : Bytes.size();
      const auto R = Form == 0 ? std::make_unique<TXmlReader>(Text) : std::make_unique<TXmlReader>(Bytes);
      qsizetype Texts = 0;
      while (!R->atEnd()) {
        const auto T = R->readNext();
        if (T == QXmlStreamReader::Characters)
          Texts += R->text().size();
        else if (T == QXmlStreamReader::StartElement)
          for (const QXmlStreamAttribute &A : R->attributes())
            Texts += A.value().size();
      }
      R->hasError() ? ++Stopped : ++Read;
      ASSERT_LE(Texts, TXmlReader::MaxExpansion * Size + 64 * 1024 + 4096) << "form " << Form;
      if (Watch.Active()) {
        ASSERT_LT(Watch.Largest(), size_t(16 * 1024 * 1024));
      }
    }
  }
  EXPECT_GT(Read, 0);
  EXPECT_GT(Stopped, 0);
}

} // namespace
