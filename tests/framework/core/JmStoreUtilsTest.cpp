/*
 * Checks that object properties survive the trip into an XML text and back, and that input which
 * cannot be read leaves the target as it was. Small helpers write an object, parse the result into
 * name and text pairs, or wrap a fragment into a document and read it, so a case states little
 * beyond its own values. The later tests go through stored components, whose guard calls bracket
 * the reading and writing. Those need the shared ObjReaderWriter service, which exists between
 * JmStoreUtilsInitialization and JmStoreUtilsFinalization, and the final test relies on its
 * absence.
 */
#include "ErrorOf.h"
#include "XmlTestClasses.h"

#include "framework/core/JStartup.h"

#include <gtest/gtest.h>

namespace {

// An exception from the writer passes through to the caller, while a plain false answer is
// recorded as a failure and the text is still returned. A new writer per call keeps the text of an
// earlier object out of the result.
QString WrittenText(QObject *Object) {
  TObjReaderWriter RW;
  EXPECT_TRUE(RW.WriteObject(Object));
  return VarToStr(RW.GetText());
}

// The class element's children as "Name=Text" (the document parsed back).
QStringList ClassChildren(const QString &Xml) {
  TXmlDocument Doc;
  Doc.LoadFromString(Xml);
  QStringList R;
  // Items(0) of the root is the class element, so the document must hold at least one. Only direct
  // children are listed: an element with nested ones and no text of its own, such as Font, shows
  // as "Font=". Parsing has already resolved XML's own escaping, so escapes still visible in a
  // result are the writer's.
  const TXmlElement *Class = Doc.Root().Items(0);
  for (int I = 0; I < Class->Count(); ++I)
    R << Class->Items(I)->Name + u"="_qs + Class->Items(I)->Text;
  return R;
}

// Reads Xml into Object; the answer of ReadObject.
bool ReadXml(QObject *Object, const QString &Xml) {
  TObjReaderWriter RW;
  RW.SetText(Variant(Xml));
  return RW.ReadObject(Object);
}

// Content is inserted as it stands, so it may hold nested elements, and a text in it must already
// be escaped for XML. The result carries no declaration.
QString Doc(const QString &Class, const QString &Content) {
  return u"<FORM><"_qs + Class + u">"_qs + Content + u"</"_qs + Class + u"></FORM>"_qs;
}

} // namespace

TEST(ObjReaderWriter, AnObjectOfDefaultsGivesAnEmptyClassElement) {
  TXmlDefaults D;
  const QString Xml = WrittenText(&D);
  // The whole text is compared, so the declaration, the indentation by two blanks and the final
  // line break are part of the contract.
  EXPECT_EQ(Xml, u"<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<FORM>\n  <TXmlDefaults/>\n</FORM>\n"_qs);
  // Any value other than the default is written.
  D.Width = 0;
  // A character property is written as its code, not as the character: '#' comes out as Mark=35.
  D.Mark = u'#';
  D.Kind = TXmlDefaults::kdNone;
  D.Parts = {};
  D.Visible = false;
  D.Hint = u" "_qs;
  // An integer 0 inside a variant is a value and gives Data=0; a null variant would be left out.
  D.Data = QVariant(0);
  // (an empty set is an empty text, which is left out)
  EXPECT_EQ(ClassChildren(WrittenText(&D)), QStringList({u"Width=0"_qs, u"Mark=35"_qs, u"Kind=kdNone"_qs,
                                                         u"Visible=False"_qs, u"Hint= "_qs, u"Data=0"_qs}));
}

// Repeats its tests under each setting from BothLocales, since a document must not depend on the
// decimal separator in force when it is written or read.
class ObjReaderWriterLocales : public ::testing::TestWithParam<TFormatSettings> {
protected:
  // As a member, the scope is set up before the test body runs and lasts until the fixture is
  // destroyed.
  TFormatSettingsScope Locale{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(BothLocales, ObjReaderWriterLocales, ::testing::ValuesIn(BothLocales()),
                         [](const auto &Info) { return LocaleName(Info.param); });

TEST_P(ObjReaderWriterLocales, ValuesAreWrittenAsThePartsOfTheFormatSay) {
  TTextAll G;
  FillGrid(G);
  // The separator is ';' and so gives 59, and the set is a list of its names. Scale is a plain
  // number, while a double inside the variant Value gets the suffix C so that reading can tell it
  // from a text. Caption holds "a<b>  c" with two blanks: the brackets get the writer's own
  // escapes and the pair of blanks becomes $32. Lines is treated differently: it is a
  // comma-separated list with quoted items, and its '<' carries no second escape.
  EXPECT_EQ(ClassChildren(WrittenText(&G)),
            QStringList({u"Tag=5"_qs, u"Count=3"_qs, u"Separator=59"_qs, u"Enabled=False"_qs, u"Align=alRight"_qs,
                         u"Ratio=0.5"_qs, u"Scale=2.5"_qs, u"Price=12.3456"_qs, u"Stamp=45000.25"_qs,
                         u"Caption=a&lt;b&gt;$32c & \"q\""_qs, u"Options=opFirst,opThird"_qs, u"Value=12.5C"_qs,
                         u"Lines=x<y,\"a,b\",\"say \"\"hi\"\"\",\"two  blanks\",&amp"_qs, u"Font="_qs,
                         u"Columns="_qs}));
  // A double 0 without declared default is a value.
  TTextAll Zero;
  EXPECT_TRUE(ClassChildren(WrittenText(&Zero)).contains(u"Scale=0"_qs));
}

TEST_P(ObjReaderWriterLocales, EveryKindComesBackPropertyByProperty) {
  TTextAll A;
  FillGrid(A);
  // Three items that strain the list text: one with a blank, an empty one, and one made of
  // characters that are special to XML or to the quoting.
  A.Lines << u"$ 1"_qs << QString() << u"<&>\"',"_qs;
  // The target holds other values and more items, which all go.
  TTextAll B;
  B.Caption = u"old"_qs;
  // Five old columns stand against the two that are read. Appending would leave seven and
  // overwriting in place five, so the count of 2 below proves that the old items were removed.
  for (int I = 0; I < 5; ++I)
    static_cast<TTextColumn *>(B.Columns.Add())->Title = u"old"_qs;
  XmlCopy(&A, &B);
  EXPECT_EQ(B.Tag(), 5);
  EXPECT_EQ(B.Count, 3);
  EXPECT_EQ(B.Separator, u';');
  EXPECT_FALSE(B.Enabled);
  EXPECT_EQ(B.Align, TTextAll::alRight);
  EXPECT_EQ(B.Ratio, 0.5f);
  EXPECT_EQ(B.Scale, 2.5);
  // Scaled counts ten-thousandths, so 12.3456 is the whole number 123456 and compares exactly.
  EXPECT_EQ(B.Price.Scaled, 123456);
  EXPECT_EQ(B.Stamp, 45000.25);
  EXPECT_EQ(B.Caption, A.Caption);
  EXPECT_EQ(B.Options, A.Options);
  EXPECT_EQ(B.Value, QVariant(12.5));
  EXPECT_EQ(B.Lines, A.Lines);
  EXPECT_EQ(B.Font.Color, 0xFF);
  EXPECT_EQ(B.Font.Name, A.Font.Name);
  EXPECT_EQ(B.Font.Size, 10);
  EXPECT_EQ(B.Font.Style, A.Font.Style);
  // A fatal check, because the lines below index the columns.
  ASSERT_EQ(B.Columns.Count(), 2);
  EXPECT_EQ(B.Column(0)->Title, u"T1"_qs);
  EXPECT_EQ(B.Column(0)->Width, 7);
  ASSERT_EQ(B.Column(0)->Cells.Count(), 2) << "an item of defaults only is still an item";
  EXPECT_EQ(static_cast<TTextCell *>(B.Column(0)->Cells.Items(0))->Text, u"c1"_qs);
  EXPECT_EQ(B.Column(1)->Title, QString());
  EXPECT_EQ(B.Column(1)->Cells.Count(), 0);
  // Compares the two states as a whole, after the single checks above have had the chance to name
  // the property that differs.
  EXPECT_EQ(StateOf(B), StateOf(A));
}

TEST_P(ObjReaderWriterLocales, FloatsAndDatesKeepEveryDigit) {
  // Values that a short number format would damage: 0.1 + 0.2 needs 17 significant digits to
  // differ from 0.3, 4.9e-324 is the smallest subnormal double, and 123456789012345678 lies beyond
  // the range where doubles hold each whole number.
  const double Values[] = {2.5, 0.1 + 0.2, 1e300, -4.9e-324, 123456789012345678.0, 1.0 / 3};
  for (double V : Values) {
    SCOPED_TRACE(V);
    TTextAll A, B;
    A.Scale = V;
    A.Stamp = V;
    A.Ratio = float(V);
    XmlCopy(&A, &B);
    EXPECT_EQ(B.Scale, V);
    EXPECT_EQ(B.Stamp, V);
    EXPECT_EQ(B.Ratio, float(V));
  }
  // Either separator reads, as other writers use them.
  TTextAll G;
  // The commas must be understood under both settings. Price ends up in ten-thousandths, so 3,25
  // becomes 32500.
  EXPECT_TRUE(ReadXml(&G, Doc(u"TTextAll"_qs, u"<Scale>2,5</Scale><Stamp>1,5</Stamp><Price>3,25</Price>"_qs)));
  EXPECT_EQ(G.Scale, 2.5);
  EXPECT_EQ(G.Stamp, 1.5);
  EXPECT_EQ(G.Price.Scaled, 32500);
}

TEST_P(ObjReaderWriterLocales, VariantsReadAsTheValuesTheirTextsName) {
  const QDateTime Noon = VariantToQVariant(Variant::FromDate(45000.5)).toDateTime();
  // Written goes into the variant, Text is its element and Read is what comes back. The last two
  // suffixes to know are C for a double and D for a date; a text gets no mark of its own. That is
  // why the text "12C" returns as the double 12 and "-007" as the integer -7.
  const struct {
    const char *Name;
    QVariant Written;
    const char *Text;
    QVariant Read;
  } Cases[] = {
      {"integer", QVariant(7), "7", QVariant(7)},
      {"64-bit integer", QVariant(qlonglong(1) << 40), "1099511627776", QVariant(qlonglong(1) << 40)},
      {"double", QVariant(12.5), "12.5C", QVariant(12.5)},
      {"date", QVariant(Noon), "45000.5D", QVariant(Noon)},
      {"text", QVariant(u"abc"_qs), "abc", QVariant(u"abc"_qs)},
      {"text that looks like a double", QVariant(u"12C"_qs), "12C", QVariant(12.0)},
      {"text that looks like an integer", QVariant(u"-007"_qs), "-007", QVariant(-7)},
      {"text with blanks and brackets", QVariant(u"<a>  b"_qs), "&lt;a&gt;$32b", QVariant(u"<a>  b"_qs)},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTextAll A, B;
    A.Value = C.Written;
    EXPECT_TRUE(ClassChildren(WrittenText(&A)).contains(u"Value="_qs + QString::fromUtf8(C.Text)));
    XmlCopy(&A, &B);
    // The types are compared separately, because QVariant treats numbers of different types as
    // equal when their values match: an integer 7 would pass for a double 7.0.
    EXPECT_EQ(B.Value.metaType(), C.Read.metaType());
    EXPECT_EQ(B.Value, C.Read);
  }
  // Null and Empty write nothing.
  TTextAll Null;
  Null.Value = QVariant::fromValue(nullptr);
  // The tag is left open in the search text so that it matches both <Value> and <Value/>.
  EXPECT_FALSE(WrittenText(&Null).contains(u"<Value"_qs));
}

TEST(ObjReaderWriter, EmptyElementsGoBelowTheClassElementOnly) {
  TTextAll G;
  G.Columns.Add();
  const QString Xml = WrittenText(&G);
  // Font (defaults only) and Columns stay; inside the item, the empty Font and
  // Cells go; the item of defaults only stays.
  EXPECT_TRUE(Xml.contains(u"    <Font/>\n"_qs)) << Xml.toStdString();
  // The blanks matter here, as they show the item nested below CollectionItems., whose trailing
  // dot belongs to the element name. Width is written although it is 0.
  EXPECT_TRUE(Xml.contains(u"<CollectionItems.>\n        <TTextColumn>\n          <Width>0</Width>\n"
                           "        </TTextColumn>\n      </CollectionItems.>"_qs))
      << Xml.toStdString();
  // An empty collection is an empty element, which empties the collection it is read into.
  TTextAll Empty, Full;
  Full.Columns.Add();
  XmlCopy(&Empty, &Full);
  EXPECT_EQ(Full.Columns.Count(), 0);
}

TEST(ObjReaderWriter, ReadingFollowsTheDocument) {
  TTextAll G;
  FillGrid(G);
  // FillGrid gives the same state each time, so this one snapshot serves all the failing cases
  // below, which fill a grid of their own.
  const QString Before = StateOf(G);
  // Check is null where the read must answer false; the loop then compares the target with Before
  // instead of calling it.
  const struct {
    const char *Name;
    QString Xml;
    bool Result;
    std::function<void(const TTextAll &)> Check;
  } Cases[] = {
      {"unknown and wrongly cased elements are ignored",
       Doc(u"TTextAll"_qs, u"<Nope>1</Nope><count>9</count><Count>4</Count>"_qs), true,
       [](const TTextAll &T) { EXPECT_EQ(T.Count, 4); }},
      {"the root's name plays no part", u"<Other><TTextAll><Count>8</Count></TTextAll></Other>"_qs, true,
       [](const TTextAll &T) { EXPECT_EQ(T.Count, 8); }},
      {"the first class element is read", Doc(u"TTextAll"_qs, u"<Count>1</Count>"_qs).replace(
                                              u"</FORM>"_qs, u"<TTextAll><Count>2</Count></TTextAll></FORM>"_qs),
       true, [](const TTextAll &T) { EXPECT_EQ(T.Count, 1); }},
      {"empty values set nothing", Doc(u"TTextAll"_qs, u"<Caption/><Count></Count>"_qs), true,
       [](const TTextAll &T) { EXPECT_EQ(T.Caption, u"a<b>  c & \"q\""_qs); }},
      {"an empty string list empties the list", Doc(u"TTextAll"_qs, u"<Lines/>"_qs), true,
       [](const TTextAll &T) { EXPECT_TRUE(T.Lines.isEmpty()); }},
      {"a set reads its names", Doc(u"TTextAll"_qs, u"<Options> opSecond , opThird</Options>"_qs), true,
       [](const TTextAll &T) { EXPECT_EQ(T.Options, TTextAll::TOptions(TTextAll::opSecond | TTextAll::opThird)); }},
      {"three item elements give three items",
       Doc(u"TTextAll"_qs, u"<Columns><CollectionItems.><TTextColumn/><X/><TTextColumn><Width>3</Width>"
                           "</TTextColumn></CollectionItems.></Columns>"_qs),
       true,
       [](const TTextAll &T) {
         // The <X/> between the two columns counts as an item although its name is not that of the
         // item class, so the column with Width 3 is the third, at index 2. The fatal check guards
         // that index.
         ASSERT_EQ(T.Columns.Count(), 3);
         EXPECT_EQ(T.Column(2)->Width, 3);
       }},
      {"a collection without items element is emptied", Doc(u"TTextAll"_qs, u"<Columns><Z/></Columns>"_qs), true,
       [](const TTextAll &T) { EXPECT_EQ(T.Columns.Count(), 0); }},
      {"no class element: nothing read", Doc(u"TOther"_qs, u"<Count>1</Count>"_qs), false, nullptr},
      {"a class element one level too deep", u"<FORM><X><TTextAll><Count>1</Count></TTextAll></X></FORM>"_qs,
       false, nullptr},
      {"the class element as root", u"<TTextAll><Count>1</Count></TTextAll>"_qs, false, nullptr},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTextAll T;
    FillGrid(T);
    EXPECT_EQ(ReadXml(&T, C.Xml), C.Result);
    if (C.Check)
      C.Check(T);
    else
      EXPECT_EQ(StateOf(T), Before);
  }
}

TEST(ObjReaderWriter, AValueThatDoesNotFitChangesNothing) {
  // Reason is the start of the message after its headline, beginning with the path to the failing
  // element; entries that end in a colon and a blank leave the rest open. The numbers lie outside
  // their types: 2147483648 is one more than a 32-bit int holds, and 70000 exceeds the 65535 of a
  // 16-bit character. In the first case and in the Columns case a valid value comes before the bad
  // one, and it must not stay in the object either.
  const struct {
    const char *Content;
    const char *Reason;
  } Cases[] = {
      {"<Caption>x</Caption><Count>12x</Count>", "FORM/TTextAll/Count: "},
      {"<Count>2147483648</Count>", "FORM/TTextAll/Count: 2147483648 lies outside the range of Count"},
      {"<Separator>70000</Separator>", "FORM/TTextAll/Separator: 70000 lies outside the range of Separator"},
      {"<Align>alMiddle</Align>", "FORM/TTextAll/Align: \"alMiddle\" is not a value of Align"},
      {"<Enabled>1</Enabled>", "FORM/TTextAll/Enabled: \"1\" is not a value of Enabled"},
      {"<Options>opFirst,opTenth</Options>", "FORM/TTextAll/Options: \"opTenth\" is not an element of the set"},
      {"<Scale>1,5.5</Scale>", "FORM/TTextAll/Scale: \"1,5.5\" is not a number"},
      {"<Price>abc</Price>", "FORM/TTextAll/Price: \"abc\" is not an amount"},
      {"<Stamp>soon</Stamp>", "FORM/TTextAll/Stamp: "},
      {"<Columns><CollectionItems.><TTextColumn><Width>1</Width></TTextColumn><TTextColumn><Width>x</Width>"
       "</TTextColumn></CollectionItems.></Columns>",
       "FORM/TTextAll/Columns/CollectionItems./TTextColumn/Width: "},
      {"<Font><Size>big</Size></Font>", "FORM/TTextAll/Font/Size: "},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Content);
    TTextAll T;
    FillGrid(T);
    const QString Before = StateOf(T);
    const QString Error =
        ErrorOf<EObjectReaderWriterError>([&] { ReadXml(&T, Doc(u"TTextAll"_qs, QString::fromUtf8(C.Content))); });
    EXPECT_TRUE(Error.startsWith(u"Błąd zapisu do obiektu.\n"_qs + QString::fromUtf8(C.Reason)))
        << Error.toStdString();
    EXPECT_EQ(StateOf(T), Before);
  }
}

TEST(ObjReaderWriter, NilObjectsAndMissingTextsAnswerFalse) {
  TObjReaderWriter RW;
  TTextAll G;
  EXPECT_TRUE(VarIsNull(RW.GetText()));
  EXPECT_FALSE(RW.ReadObject(&G)) << "no text yet";
  EXPECT_FALSE(RW.WriteObject(nullptr));
  EXPECT_FALSE(RW.ReadObject(nullptr));
  EXPECT_FALSE(RW.WriteIntf(nullptr));
  EXPECT_FALSE(RW.ReadIntf(nullptr));
  RW.SetText(Variant(QString()));
  EXPECT_FALSE(RW.ReadObject(&G));
  // The bounds 0 to -1 make a byte array without elements, which counts as no text just like the
  // empty string above.
  RW.SetText(VarArrayCreate(0, -1, varByte));
  EXPECT_FALSE(RW.ReadObject(&G));
  // Writing replaces the empty array, so the read below finds a document. The object can still be
  // asked for through CurrentObject after the call has returned.
  EXPECT_TRUE(RW.WriteObject2(&G));
  EXPECT_EQ(RW.CurrentObject(), &G);
  EXPECT_TRUE(RW.ReadObject2(&G));
}

TEST(ObjReaderWriter, TheBytesOfADocumentAreDecodedByItsDeclaration) {
  // The same two letters in three encodings. The last document has no declaration, and XML then
  // takes the bytes as UTF-8.
  const struct {
    const char *Name;
    QByteArray Bytes;
  } Cases[] = {
      {"windows-1250", "<?xml version=\"1.0\" encoding=\"windows-1250\"?><FORM><TTextAll><Caption>\xb9\x9c</Caption>"
                       "</TTextAll></FORM>"},
      {"ISO-8859-2", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><FORM><TTextAll><Caption>\xb1\xb6</Caption>"
                     "</TTextAll></FORM>"},
      {"UTF-8", "<FORM><TTextAll><Caption>\xc4\x85\xc5\x9b</Caption></TTextAll></FORM>"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Variant Bytes = VarArrayCreate(0, int(C.Bytes.size()) - 1, varByte);
    // Going through uint8_t keeps the bytes between 0 and 255: where char is signed, \xb9 would
    // otherwise arrive as -71 instead of 185.
    for (int I = 0; I < C.Bytes.size(); ++I)
      VarArrayPut(Bytes, Variant(int(uint8_t(C.Bytes[I]))), I);
    TObjReaderWriter RW;
    RW.SetText(Bytes);
    TTextAll G;
    ASSERT_TRUE(RW.ReadObject(&G));
    EXPECT_EQ(G.Caption, u"ąś"_qs);
  }
}

TEST(ObjReaderWriter, ReferencesAreWrittenAsNestedObjectsOnce) {
  TComponent Owner;
  auto *A = new TTextAll(&Owner);
  auto *B = new TTextAll(&Owner);
  A->Link = B;
  A->Outside = A; // a cycle: not written again
  B->Count = 4;
  // B points back at A while A is still being written, so following this link would never end.
  B->Link = A;
  const QString Xml = WrittenText(A);
  // The properties of the referenced object stand directly in the Link element, with no class
  // element between them.
  EXPECT_TRUE(Xml.contains(u"<Link>\n      <Count>4</Count>"_qs)) << Xml.toStdString();
  EXPECT_FALSE(Xml.contains(u"<Outside"_qs));
  // Reading goes into the referenced object.
  B->Count = 0;
  EXPECT_TRUE(ReadXml(A, Xml));
  EXPECT_EQ(B->Count, 4);
}

TEST(ObjReaderWriter, TextsXmlCannotHoldFailToWrite) {
  TTextAll G;
  G.Caption = u"bell \a"_qs;
  // The exception leaves WrittenText before its own check sees a result. XML 1.0 allows no control
  // characters below U+0020 except tab, line feed and carriage return.
  EXPECT_EQ(ErrorOf<EObjectReaderWriterError>([&] { WrittenText(&G); }),
            u"Błąd odczytu z obiektu.\nThe text of element \"Caption\" holds the character U+0007, which XML "
            "cannot hold"_qs);
}

// A text holding the escapes themselves comes back as it was; texts without
// them are written as the files always held them, and such files read as before.
TEST(ObjReaderWriter, TextsHoldingTheEscapesComeBackAsTheyWere) {
  // Only a '$' directly before 32 and an '&' that begins one of the escapes are escaped
  // themselves. In "$3 $$32 $" just the third '$' changes, giving "$3 $&#36;32 $", and "a & b;
  // 100$ ; &l" stays as it is. Blanks are replaced in pairs from the left: three of them give $32
  // and one blank.
  const struct {
    QString Caption;
    const char *Written; // the element's text as an XML reader sees it
  } Cases[] = {
      {u"a<b>  c"_qs, "a&lt;b&gt;$32c"},
      {u"$32 &lt;"_qs, "&#36;32 &amp;lt;"},
      {u"&gt;&amp;&#36;"_qs, "&amp;gt;&amp;amp;&amp;#36;"},
      {u"$3 $$32 $"_qs, "$3 $&#36;32 $"},
      {u"   $32"_qs, "$32 &#36;32"},
      {u"$  "_qs, "$$32"},
      {u"a & b; 100$ ; &l"_qs, "a & b; 100$ ; &l"},
      {u"&&lt;<"_qs, "&&amp;lt;&lt;"},
      {u"\u0105 <\u00f3>"_qs, "\u0105 &lt;\u00f3&gt;"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Caption.toStdString());
    TTextAll A, B;
    A.Caption = C.Caption;
    EXPECT_TRUE(ClassChildren(WrittenText(&A)).contains(u"Caption="_qs + QString::fromUtf8(C.Written)))
        << WrittenText(&A).toStdString();
    XmlCopy(&A, &B);
    EXPECT_EQ(B.Caption, C.Caption);
  }
  // A stored file's escapes read as they always did.
  TTextAll Old;
  // Two layers are undone in turn: XML parsing gives "x&lt;y&gt;$32$ &", then the writer's escapes
  // become brackets and two blanks. The lone '$' and '&' begin no escape and stay.
  ASSERT_TRUE(ReadXml(&Old, Doc(u"TTextAll"_qs, u"<Caption>x&amp;lt;y&amp;gt;$32$ &amp;</Caption>"_qs)));
  EXPECT_EQ(Old.Caption, u"x<y>  $ &"_qs);
}

TEST(JStoredComponentPersist, StatesGoThroughTheServiceBetweenTheGuards) {
  JmStoreUtilsInitialization();
  // A local object ends the service even when a fatal check returns early; a service left running
  // would break the next test, which needs it gone.
  struct TEnd {
    ~TEnd() { JmStoreUtilsFinalization(); }
  } End;
  ASSERT_TRUE(ObjReaderWriter);
  TXmlStored A;
  A.Title = u"T"_qs;
  // Hidden is not part of the stored state: it is missing from the text below and stays 0 in the
  // component that reads it.
  A.Hidden = 3;
  A.Rate = 1.5;
  A.Font.Name = u"N"_qs;
  A.Font.Size = 12;
  A.Refuse = {u"Name"_qs}; // also the nested font's
  const QString Text = A.GetStoredText();
  EXPECT_EQ(A.Guards, QStringList({u"write on"_qs, u"write off"_qs}));
  EXPECT_EQ(ClassChildren(Text), QStringList({u"Title=T"_qs, u"Rate=1.5"_qs, u"Font="_qs}));
  EXPECT_TRUE(Text.contains(u"<Size>12</Size>"_qs));
  EXPECT_FALSE(Text.contains(u"<Name>"_qs));

  // Rate is still 1.5, so it is the rule and not the value that keeps it out.
  A.StoreRate = false;
  EXPECT_FALSE(A.GetStoredText().contains(u"Rate"_qs)) << "the stored rule decides";

  TXmlStored B;
  B.SetStoredText(Text);
  EXPECT_EQ(B.Guards, QStringList({u"read on"_qs, u"read off"_qs}));
  EXPECT_EQ(B.Title, u"T"_qs);
  EXPECT_EQ(B.Rate, 1.5);
  EXPECT_EQ(B.Font.Size, 12);
  EXPECT_EQ(B.Hidden, 0);

  // Refusing guards: no text out, nothing in; the closing call still comes.
  TXmlStored C;
  C.RefuseWrite = C.RefuseRead = true;
  C.Title = u"C"_qs;
  EXPECT_EQ(C.GetStoredText(), QString());
  C.SetStoredText(Text);
  EXPECT_EQ(C.Title, u"C"_qs);
  EXPECT_EQ(C.Guards, QStringList({u"write on"_qs, u"write off"_qs, u"read on"_qs, u"read off"_qs}));
  // A failing read still closes the bracket.
  TXmlStored D;
  // The exception must reach the caller, and "read off" must be logged on the way out.
  EXPECT_THROW(D.SetStoredText(u"<FORM><TXmlStored><Rate>x</Rate></TXmlStored></FORM>"_qs),
               EObjectReaderWriterError);
  EXPECT_EQ(D.Guards, QStringList({u"read on"_qs, u"read off"_qs}));
}

TEST(JStoredComponentPersist, WithoutTheServiceTheStateIsEmpty) {
  // Guards the premise of the test: with a service present, the checks below would prove nothing.
  ASSERT_FALSE(ObjReaderWriter);
  TXmlStored S;
  S.Title = u"T"_qs;
  EXPECT_EQ(S.GetStoredText(), QString());
  S.SetStoredText(u"<FORM><TXmlStored><Title>U</Title></TXmlStored></FORM>"_qs);
  EXPECT_EQ(S.Title, u"T"_qs);
}
