// Hostile and damaged XML read into an object: a clear error or a complete
// read, never a crash, a loop or a half-changed object.

#include "AllocationWatch.h"
#include "MutateText.h"
#include "ErrorOf.h"
#include "XmlTestClasses.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Text written by the writer itself gives the mutations a well-formed start, so a refusal comes
// from the damage and not from the starting document.
QString GridXml() {
  TTextAll G;
  FillGrid(G);
  TObjReaderWriter RW;
  RW.WriteObject(&G);
  return VarToStr(RW.GetText());
}

// The fragments aim at different layers: unbalanced tags and unclosed sections for the parser, a
// surrogate and an undefined entity for reference handling, and values such as 99999999999, beyond
// 32 bits, for property conversion. Rng is passed by reference, so each call moves it on and the
// next text differs.
QString MutateXml(const QString &T, std::mt19937 &Rng) {
  static const char *const Inserts[] = {"<Count>",
                                  "</Count>",
                                  "<Count>99999999999</Count>",
                                  "<Options>opFirst,x</Options>",
                                  "<Columns><CollectionItems.>",
                                  "<TTextColumn><Width>1</Width></TTextColumn>",
                                  "</CollectionItems.>",
                                  "<![CDATA[",
                                  "]]>",
                                  "<!-- ",
                                  "&#",
                                  "&#xD800;",
                                  "&lt;",
                                  "&nope;",
                                  "$32",
                                  "<!DOCTYPE FORM [<!ENTITY a \"aaaa\">]>",
                                  "<?pi x?>",
                                  "<Value>12.5D</Value>",
                                  "<Stamp>2024-01-02</Stamp>",
                                  "\"",
                                  "<",
                                  ">"};
  return MutateText(T, Rng, Inserts, u"<TTextColumn>"_qs, 400);
}

} // namespace

TEST(ObjReaderWriterFuzz, HostileDocumentsChangeNothing) {
  // Each entity repeats the one before ten times: a has 10 characters, b 100, c 1000 and d 10,000.
  // The ten references in Caption would grow to 100,000 characters from a very short document.
  const QString Bomb = u"<!DOCTYPE FORM [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                       "]><FORM><TTextAll><Caption>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</Caption></TTextAll></FORM>"_qs;
  // One Font plus 10,000 more are opened and 10,001 closed, so the document is balanced and depth
  // is its only fault.
  const QString Deep = u"<FORM><TTextAll><Font>"_qs + u"<Font>"_qs.repeated(10000) + u"</Font>"_qs.repeated(10001) +
                       u"</TTextAll></FORM>"_qs;
  // One character over the limit, so the check is tried right at its edge.
  const QString Huge = u"<FORM><TTextAll><Caption>"_qs + QString(TXmlDocument::MaxTextLength + 1, u'x') +
                       u"</Caption></TTextAll></FORM>"_qs;
  const struct {
    const char *Name;
    QString Xml;
    const char *Reason; // nullptr: False without error
  } Cases[] = {
      {"entity bomb", Bomb, "Entity expands to more characters than the entity expansion limit."},
      {"external entity",
       u"<!DOCTYPE FORM [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><FORM><TTextAll><Caption>&x;</Caption>"
       "</TTextAll></FORM>"_qs,
       "the external entity \"x\" is not read"},
      {"10,000-deep nesting", Deep, "elements nested deeper than 256 levels"},
      {"truncated", GridXml().left(300), "Premature end of document."},
      {"two roots", u"<FORM><TTextAll><Count>1</Count></TTextAll></FORM><FORM/>"_qs,
       "Extra content at end of document."},
      {"text outside the root", u"<FORM><TTextAll><Count>1</Count></TTextAll></FORM>x"_qs,
       "Extra content at end of document."},
      {"huge text", Huge, "the text of element \"Caption\" is longer than 16777216 characters"},
      {"a root without the class element", u"<TTextAll><TTextAll2/></TTextAll>"_qs, nullptr},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTextAll G;
    // The object starts out filled, so a property overwritten or a collection cleared before the
    // error would show when the states are compared.
    FillGrid(G);
    const QString Before = StateOf(G);
    TObjReaderWriter RW;
    RW.SetText(Variant(C.Xml));
    if (C.Reason) {
      const QString Error = ErrorOf<EObjectReaderWriterError>([&] { RW.ReadObject(&G); });
      // The fixed start and the reason at the end are checked separately, which leaves the
      // reported position between them free.
      EXPECT_TRUE(Error.startsWith(u"Błąd zapisu do obiektu.\nXML error at line "_qs)) << Error.toStdString();
      EXPECT_TRUE(Error.endsWith(QString::fromUtf8(C.Reason))) << Error.toStdString();
    } else
      EXPECT_FALSE(RW.ReadObject(&G));
    EXPECT_EQ(StateOf(G), Before);
  }
}

TEST(ObjReaderWriterFuzz, DamagedDocumentsReadWholeOrNotAtAll) {
  const QString Original = GridXml();
  std::mt19937 Rng(0x584d4cu); // fixed: every run reads the same texts
  // Created before the loop, so it spans all the reads and not just one.
  TAllocationWatch Watch;
  int Read = 0, Refused = 0;
  for (int I = 0; I < 1500; ++I) {
    const QString Text = MutateXml(Original, Rng);
    TTextAll G;
    FillGrid(G);
    const QString Before = StateOf(G);
    TObjReaderWriter RW;
    RW.SetText(Variant(Text));
    try {
      // A successful read may change the object, so it skips the state comparison. Both a False
      // result and a refusal go on to it. False is counted in neither total, so the two need not
      // add up to 1500.
      if (RW.ReadObject(&G)) {
        ++Read;
        // One item per element at most.
        ASSERT_LE(G.Columns.Count(), Text.count(QLatin1Char('<'))) << "mutation " << I;
        continue;
      }
    } catch (const EObjectReaderWriterError &E) {
      ++Refused;
      ASSERT_TRUE(E.Message().startsWith(u"Błąd zapisu do obiektu.\n"_qs)) << "mutation " << I;
    } catch (const std::exception &E) {
      // Any other exception ends the test, and the whole text is printed so that the failing
      // document can be tried alone.
      FAIL() << "mutation " << I << ": " << E.what() << "\n" << Text.toStdString();
    }
    ASSERT_EQ(StateOf(G), Before) << "mutation " << I << " changed the object without reading it\n"
                                  << Text.toStdString();
  }
  // Both roads are taken.
  EXPECT_GT(Read, 40);
  // Without such floors the loop could pass while testing only one outcome. The counts depend on
  // the seed and the fragment list, so a change to either can move them.
  EXPECT_GT(Refused, 500);
  if (Watch.Active()) {
    // The limit is 4 MiB for a single allocation, so a short damaged text cannot make the reader
    // reserve memory out of proportion to it.
    EXPECT_LT(Watch.Largest(), size_t(4) << 20) << "a damaged document made a huge allocation";
  }
}
