// Input forms described in XML: the document as the writer makes it (attributes and
// their order, defaults left out), round trips of every field and editor kind, the
// reading rules, refusals that leave the form as it was, and seeded damage.

#include "ErrorOf.h"
#include "MutateText.h"
#include "PythonModule.h"

#include "framework/ui/JXML_Forms.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/GuiTestSupport.h"

#include <QFile>
#include <QMetaEnum>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A document with the three elements the form writes into.
void PrepareDocument(TXMLForm &Form) {
  TXmlElement &Root = Form.Document().Root();
  // Cleared first, so that a document used before does not end up with two elements of the same
  // name.
  Root.Clear();
  Root.Name = u"FORM"_qs;
  // The writer does not make these elements itself; without SETTINGS it raises EXmlError.
  Root.Add(u"SETTINGS"_qs);
  Root.Add(u"FIELDS"_qs);
  Root.Add(u"SECTIONS"_qs);
}

// Every published value of an object and its collections, one per line, to compare two
// forms property by property.
QString Outline(const QObject *O, const QString &Path = QString()) {
  QString R;
  // The meta object lists inherited properties too, so values published by a base class are
  // compared as well.
  const QMetaObject *M = O->metaObject();
  for (int I = 0; I < M->propertyCount(); ++I) {
    const QMetaProperty P = M->property(I);
    // This one comes from QObject itself and is no part of a form's data.
    if (qstrcmp(P.name(), "objectName") == 0)
      continue;
    const QVariant V = P.read(O);
    const QString Name = Path + u'.' + QLatin1String(P.name());
    // An object is followed instead of printed, since its address would differ between two equal
    // forms. The walk has no guard against cycles: a published property that led back to its owner
    // would never end. A null pointer falls through to the plain line below.
    if (auto *Child = V.value<QObject *>()) {
      // The object's own values come first, then the items of a collection with their index in the
      // path, such as "[2]" for the third.
      R += Outline(Child, Name);
      if (auto *C = qobject_cast<TCollection *>(Child))
        for (int J = 0; J < C->Count(); ++J)
          R += Outline(C->Items(J), Name + u'[' + QString::number(J) + u']');
      continue;
    }
    R += Name + u'=' + V.toString() + u'\n';
  }
  return R;
}

QString FormOutline(TXMLForm &Form) {
  // Fields and sections are walked separately below, under the short names "field0", "section0"
  // and so on, which makes a difference easy to find.
  QString R = Outline(&Form);
  for (int I = 0; I < Form.Fields()->FPC()->Count(); ++I)
    R += Outline(Form.Fields()->FPC()->Items(I), u"field"_qs + QString::number(I));
  for (int I = 0; I < Form.Sections()->Count(); ++I)
    R += Outline(Form.Sections()->Items(I), u"section"_qs + QString::number(I));
  return R;
}

// The attributes of an element as "name=value" in their order.
QStringList Attributes(const TXmlElement &E) {
  // Order is kept, so comparing two such lists checks the order of the attributes along with their
  // values.
  QStringList R;
  for (const TXmlAttribute &A : E.Attributes)
    R << A.Name + u'=' + A.Value;
  return R;
}

// A form holding every field-item and editor kind with values away from the defaults.
void FillEveryKind(TXMLForm &Form) {
  // Quotes, angle brackets and an ampersand need escaping in an attribute, and the Polish letters
  // test the encoding.
  Form.SetTitle(u"Zamówienie \"pilne\" <&>"_qs);
  Form.SetGrupa(u"SPRZEDAŻ"_qs);
  Form.SetFormId(u"ZAM_1"_qs);
  // The kinds are taken from the enum itself, so a new one joins the round trip unasked. The
  // counts of 16 in the Python check then have to change with it.
  const QMetaEnum Kinds = QMetaEnum::fromType<TEditDataType>();
  for (int K = 0; K < Kinds.keyCount(); ++K) {
    TRepFieldPropsItem *F = Form.Fields()->FPC()->Add();
    F->SetFieldName(u"Pole_"_qs + QString::number(K));
    F->SetFieldIndex(K);
    // The remainder runs through 0, 1 and 2, the three alignments.
    F->SetAlignment(TAlignment(K % 3));
    // An even K has a label equal to the field name, which the writer leaves out and the reader
    // must put back; an odd K has one of its own.
    F->SetDisplayLabel(K % 2 ? u"Opis ąę 'x' "_qs + QString::number(K) : F->FieldName());
    F->SetDisplayFormat(K % 4 == 1 ? u"#,##0.00"_qs : QString());
    F->SetDisplayWidth(10 + K);
    // Both K = 3 and K = 4 give 20, the size the writer leaves out; the others give sizes it must
    // write, 0 for the first.
    F->SetSize(K == 3 ? 20 : 5 * K);
    F->SetReadOnly(K % 2 == 0);
    F->SetVisible(K % 3 != 0);
    F->SetTag(K % 5);
    F->SetRequired(K % 4 == 0);
    F->SetDataType(K % 2 ? ftInteger : ftString);
    F->SetEditDataType(TEditDataType(Kinds.value(K)));
    // The lookup texts are set for one field only, so the others show that empty texts survive the
    // round trip too.
    F->SetLookUpField(K == 8 ? u"idn"_qs : QString());
    F->SetLookUpSource(K == 8 ? u"SELECT idn, nazwa FROM klienci"_qs : QString());
    F->SetLookUpDisplay(K == 8 ? u"nazwa"_qs : QString());
    // Line breaks inside an attribute: an XML parser turns raw ones into spaces, so they come back
    // only if they are written as character references.
    F->SetListValues(K == 5 ? u"1\r\n2\r\n3"_qs : QString());
    F->SetListItems(K == 5 ? u"jeden\r\ndwa\r\ntrzy"_qs : QString());
    F->SetDefaultValue(K == 13 ? u"1"_qs : QString());
    F->SetEditFormat(K == 1 ? u"0.00"_qs : QString());
  }
  TSectionItem *Top = Form.Sections()->Add();
  Top->SetSectionType(sectBox);
  Top->SetTitle(u"Nagłówek"_qs);
  for (int K = 0; K < Kinds.keyCount(); ++K) {
    TEditFieldItem *E = Top->Fields()->Add();
    E->SetFieldName(u"Pole_"_qs + QString::number(K));
    E->SetEditDataType(TEditDataType(Kinds.value(K)));
    // Editor 0 gets 16, the value an editor has at creation; the others move away from it by 8
    // each.
    E->SetLeft(16 + 8 * K);
    E->SetTop(24 + 30 * K);
    E->SetWidth(K % 2 ? 60 : 200);
    E->SetHeight(K == 2 ? 80 : 0);
    E->SetAlignment(TAlignment(K % 3));
    E->SetReadOnly(K == 4);
    // A colour with a name, one given by its number, and white for the rest.
    E->SetColor(K == 6 ? clYellow : K == 7 ? TColor(0x123456) : TColor(0xFFFFFF));
    E->SetDisplayLabel(K == 9 ? u"Data:"_qs : QString());
    // Only this editor gets a font of its own; the others keep the font they were created with.
    if (K == 10) {
      E->Font()->SetName(u"MS Sans Serif"_qs);
      E->Font()->SetSize(12);
      E->Font()->SetStyle(fsBold | fsItalic);
      E->Font()->SetPitch(fpFixed);
      E->Font()->SetCharset(238);
      E->Font()->SetColor(clRed);
    }
  }
  // Three levels deep, the innermost section holding an editor, so that nesting is tested beyond
  // one step.
  TSectionItem *Sub = Top->SubSections()->Add();
  Sub->SetSectionType(sectVARContainer);
  Sub->SubSections()->Add()->Fields()->Add()->SetFieldName(u"Pole_1"_qs);
  // A section with neither editors nor sub-sections.
  Form.Sections()->Add()->SetSectionType(sectParagraph);
}

} // namespace

// The writer's document as a table: a default editor carries its field name alone, a
// label equal to the name and size 20 are left out, every attribute in the writer's order.
TEST(XMLForm, WritesAttributesInOrderAndLeavesDefaultsOut) {
  TXMLForm Form;
  PrepareDocument(Form);
  TRepFieldPropsItem *Plain = Form.Fields()->FPC()->Add();
  Plain->SetFieldName(u"Nazwa"_qs);
  // Label and size are set to just the values that the writer leaves out.
  Plain->SetDisplayLabel(u"Nazwa"_qs);
  Plain->SetSize(20);
  Plain->SetDisplayWidth(30);
  TRepFieldPropsItem *Rich = Form.Fields()->FPC()->Add();
  Rich->SetFieldName(u"Kwota"_qs);
  Rich->SetFieldIndex(1);
  Rich->SetAlignment(taRightJustify);
  Rich->SetDisplayLabel(u"Kwota brutto"_qs);
  Rich->SetDisplayFormat(u"0.00"_qs);
  Rich->SetDisplayWidth(12);
  Rich->SetReadOnly(true);
  Rich->SetVisible(false);
  Rich->SetTag(2);
  Rich->SetRequired(true);
  Rich->SetDataType(ftFloat);
  Rich->SetEditDataType(edtComboValues);
  Rich->SetListValues(u"1"_qs);
  Rich->SetEditFormat(u"0.0"_qs);
  TSectionItem *S = Form.Sections()->Add();
  TEditFieldItem *Default = S->Fields()->Add();
  Default->SetFieldName(u"Nazwa"_qs);
  // An editor made in code starts with the platform's default font. Without this call a Font_Name
  // could be written and the list below would depend on the machine.
  SetXMLFormReferenceFont(*Default->Font());
  TEditFieldItem *E = S->Fields()->Add();
  E->SetFieldName(u"Kwota"_qs);
  SetXMLFormReferenceFont(*E->Font());
  E->SetAlignment(taCenter);
  E->SetTop(60);
  E->SetHeight(21);
  E->SetEditDataType(edtMemo);
  E->SetColor(clYellow);
  E->Font()->SetSize(12);
  E->Font()->SetStyle(fsBold);
  E->SetReadOnly(true);
  E->SetDisplayLabel(u"Kwota:"_qs);
  TSectionItem *Box = Form.Sections()->Add();
  Box->SetSectionType(sectBox);
  Box->SubSections()->Add();

  Form.WriteToXML();
  const TXmlElement &Root = Form.Document().Root();
  // Nothing was set here, yet all three are written: the settings have no values that are left
  // out.
  EXPECT_EQ(Attributes(*Root.Find(u"SETTINGS")),
            QStringList({u"Title=Formularz"_qs, u"Grupa=UNKNOWN"_qs, u"FormId=FORMULARZ"_qs}));
  const TXmlElement &Fields = *Root.Find(u"FIELDS");
  // The items are dereferenced next, so a wrong count has to end the test.
  ASSERT_EQ(Fields.Count(), 2);
  EXPECT_EQ(Fields.Items(0)->Name, u"ITEM"_qs);
  // A field index of 0 and the width are written, while the alignment and the flags at their
  // defaults are not.
  EXPECT_EQ(Attributes(*Fields.Items(0)),
            QStringList({u"FieldName=Nazwa"_qs, u"FieldIndex=0"_qs, u"DisplayWidth=30"_qs}));
  // A field's alignment is written as a number, 1 for taRightJustify, whereas an editor's is
  // written by name further down.
  EXPECT_EQ(Attributes(*Fields.Items(1)),
            QStringList({u"FieldName=Kwota"_qs, u"FieldIndex=1"_qs, u"Alignment=1"_qs, u"DisplayLabel=Kwota brutto"_qs,
                         u"DisplayFormat=0.00"_qs, u"DisplayWidth=12"_qs, u"Size=0"_qs, u"ReadOnly=True"_qs,
                         u"Visible=False"_qs, u"Tag=2"_qs, u"Required=True"_qs, u"DataType=ftFloat"_qs,
                         u"EditDataType=edtComboValues"_qs, u"ListValues=1"_qs, u"EditFormat=0.0"_qs}));
  const TXmlElement &Sections = *Root.Find(u"SECTIONS");
  ASSERT_EQ(Sections.Count(), 2);
  const TXmlElement &First = *Sections.Items(0);
  // Title and number were never set; they come from the section's position. The section type is
  // absent because it is the default.
  EXPECT_EQ(Attributes(First), QStringList({u"Title=Section 1"_qs, u"Number=1"_qs}));
  const TXmlElement &Editors = *First.Find(u"EDITFIELDS");
  EXPECT_EQ(Attributes(*Editors.Items(0)), QStringList({u"FieldName=Nazwa"_qs}));
  // Left and Width kept their values at creation and so are missing; the font appears only with
  // its size and style.
  EXPECT_EQ(Attributes(*Editors.Items(1)),
            QStringList({u"FieldName=Kwota"_qs, u"Alignment=taCenter"_qs, u"Top=60"_qs, u"Height=21"_qs,
                         u"EditDataType=edtMemo"_qs, u"Color=clYellow"_qs, u"Font_Size=12"_qs,
                         u"Font_Style=[fsBold]"_qs, u"ReadOnly=True"_qs, u"DisplayLabel=Kwota:"_qs}));
  // Sub-sections before the editors; a section without editors has no EDITFIELDS.
  const TXmlElement &Second = *Sections.Items(1);
  EXPECT_EQ(Attributes(Second), QStringList({u"SectionType=sectBox"_qs, u"Title=Section 2"_qs, u"Number=2"_qs}));
  ASSERT_EQ(Second.Count(), 1);
  EXPECT_EQ(Second.Items(0)->Name, u"SECTION"_qs);
  // Numbering starts again at 1 inside each parent section.
  EXPECT_EQ(Attributes(*Second.Items(0)), QStringList({u"Title=Section 1"_qs, u"Number=1"_qs}));
}

// An editor's font attributes are written where the font differs from the format's
// reference font (MS Sans Serif 8), whatever this platform's default is; an editor read
// without them has the reference font, and every font reads back as written.
TEST(XMLForm, EditorFontsAgainstTheReferenceFont) {
  // Taken at run time, so the expected name below is that of whatever platform runs the test.
  TFont PlatformDefault;
  // Written holds only the font attributes. The second row expects the name alone, so it relies on
  // the platform's default differing from the reference font in nothing else.
  const struct {
    const char *Name;
    std::function<void(TFont &)> Set;
    QStringList Written;
  } Cases[] = {
      {"the reference font", [](TFont &) {}, {}},
      {"the platform's default font", [&](TFont &F) { F.Assign(PlatformDefault); },
       {u"Font_Name="_qs + PlatformDefault.Name()}},
      {"size 12", [](TFont &F) { F.SetSize(12); }, {u"Font_Size=12"_qs}},
      {"bold and red", [](TFont &F) { F.SetStyle(fsBold); F.SetColor(clRed); },
       {u"Font_Style=[fsBold]"_qs, u"Font_Color=clRed"_qs}},
      {"another name, fixed pitch, Central European", [](TFont &F) {
         F.SetName(u"Courier New"_qs);
         F.SetPitch(fpFixed);
         F.SetCharset(238);
       },
       {u"Font_Name=Courier New"_qs, u"Font_Pitch=fpFixed"_qs, u"Font_Charset=238"_qs}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TXMLForm Form;
    PrepareDocument(Form);
    TEditFieldItem *E = Form.Sections()->Add()->Fields()->Add();
    E->SetFieldName(u"Kwota"_qs);
    // The reference font comes first and the case changes it afterwards; the other way round the
    // change would be lost.
    SetXMLFormReferenceFont(*E->Font());
    C.Set(*E->Font());
    Form.WriteToXML();
    const TXmlElement &Editor = *Form.Document().Root().Find(u"SECTIONS")->Items(0)->Find(u"EDITFIELDS")->Items(0);
    EXPECT_EQ(Attributes(Editor), QStringList{u"FieldName=Kwota"_qs} + C.Written);

    TXMLForm Back;
    // Goes through the saved text, so escaping and parsing are tested along with the attributes.
    Back.Document().LoadFromString(Form.Document().SaveToString());
    Back.ReadFromXML();
    const TFont &Read = *Back.Sections()->GetItem(0)->Fields()->GetItem(0)->Font();
    // Compares the whole font: what was not written must have come from the reference font, not
    // from the platform's default.
    EXPECT_TRUE(Read.SameAs(*E->Font())) << Read.Name().toStdString() << " " << Read.Size();
  }
}

// Every field-item and editor kind written, read into a fresh form and written again:
// the forms agree property by property and the documents byte for byte; the text is read
// by xmllint and by python's xml.etree with the same attributes.
TEST(XMLForm, EveryKindRoundTripsAndOtherReadersAgree) {
  TXMLForm Form;
  PrepareDocument(Form);
  FillEveryKind(Form);
  Form.WriteToXML();
  const QString Text = Form.Document().SaveToString();

  TXMLForm Back;
  Back.Document().LoadFromString(Text);
  Back.ReadFromXML();
  const QStringList Got = FormOutline(Back).split(u'\n'), Want = FormOutline(Form).split(u'\n');
  // Runs to the longer of the two, and value() gives an empty text past the end, so a missing line
  // shows up as a difference. It stops at the first one, as later lines may only be shifted.
  for (qsizetype I = 0; I < std::max(Got.size(), Want.size()); ++I)
    ASSERT_EQ(Got.value(I), Want.value(I)) << "line " << I;
  // The form's document still holds what was read, so this also shows that writing replaces the
  // old content and does not add to it.
  Back.WriteToXML();
  EXPECT_EQ(Back.Document().SaveToString(), Text);
  // Checked directly as well: two outlines that both lacked the font would agree with each other.
  EXPECT_EQ(Back.Sections()->GetItem(0)->Fields()->GetItem(10)->Font()->Size(), 12);
  EXPECT_EQ(Back.Sections()->GetItem(0)->Fields()->GetItem(10)->Font()->Name(), u"MS Sans Serif"_qs);

  // One byte for each character, which fits only as long as the saved text has none above U+00FF.
  const QByteArray Bytes = Text.toLatin1();
  const QString XmlLint = QStandardPaths::findExecutable(u"xmllint"_qs);
  // A missing tool fails the test instead of skipping it, so the comparison cannot drop out
  // unnoticed.
  ASSERT_FALSE(XmlLint.isEmpty()) << "xmllint is not installed (.ci/install-deps installs libxml2-utils)";
  QProcess Lint;
  Lint.start(XmlLint, {u"--noout"_qs, u"-"_qs});
  Lint.write(Bytes);
  // xmllint reads standard input to its end; with the channel left open it would wait until the
  // time limit of one minute below.
  Lint.closeWriteChannel();
  ASSERT_TRUE(Lint.waitForFinished(60000));
  EXPECT_EQ(Lint.exitCode(), 0) << Lint.readAllStandardError().toStdString();

  QTemporaryDir Dir;
  const QString Path = Dir.filePath(u"form.xml"_qs);
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Bytes);
  // Closed before Python starts, as data still in the buffer would be missing from the file.
  F.close();
  const QString Python = PythonWithModule(u"xml.etree.ElementTree"_qs);
  ASSERT_FALSE(Python.isEmpty());
  const TPythonResult Py = RunPython(Python,
                                     u"import sys, xml.etree.ElementTree as ET\n"
                                     "r = ET.parse(sys.argv[1]).getroot()\n"
                                     "print(r.find('SETTINGS').get('Title'))\n"
                                     "print(len(r.find('FIELDS')), len(r.find('SECTIONS/SECTION/EDITFIELDS')))\n"
                                     "print(list(r.find('SECTIONS/SECTION/EDITFIELDS')[10].attrib.items()))\n"_qs,
                                     {Path});
  ASSERT_EQ(Py.ExitCode, 0) << Py.Err.toStdString();
  // Editor 10 traced: 10 % 3 = 1 is taRightJustify, Left is 16 + 8 * 10 = 96, Top is 24 + 30 * 10
  // = 324, and an even number has width 200. White, the height of 0 and the reference font's name
  // are left out. "16 16" counts the fields and the editors of the first section.
  EXPECT_EQ(Py.Out, u"Zamówienie \"pilne\" <&>\n16 16\n[('FieldName', 'Pole_10'), ('Alignment', 'taRightJustify'), "
                    "('Left', '96'), ('Top', '324'), ('Width', '200'), ('EditDataType', 'edtDatePickerAndTime'), "
                    "('Font_Size', '12'), ('Font_Pitch', 'fpFixed'), "
                    "('Font_Style', '[fsBold,fsItalic]'), ('Font_Charset', '238'), ('Font_Color', 'clRed')]\n"_qs);
}

// The reading rules: any child of FIELDS and of EDITFIELDS counts, only SECTION children
// of SECTIONS do; nested sections become sub-sections; a section without EDITFIELDS has
// no editors; SECTIONS replaces the sections, a missing FIELDS keeps the fields; missing
// attributes keep an item's values at creation.
TEST(XMLForm, ReadingRules) {
  TXMLForm Form;
  // An old field and an old section, to show which of them survives a document that lacks FIELDS
  // but has SECTIONS.
  Form.Fields()->FPC()->Add()->SetFieldName(u"Stare"_qs);
  Form.Sections()->Add()->SetTitle(u"Stara"_qs);
  Form.Document().LoadFromString(u"<F><SETTINGS Title=\"T\"/>"
                                 "<SECTIONS><SECTION Title=\"A\"><SECTION Number=\"7\"/>"
                                 "<EDITFIELDS><EDITOR FieldName=\"x\"/><INNE FieldName=\"y\" Width=\"5\"/></EDITFIELDS>"
                                 "</SECTION><INNE Title=\"pominięta\"/><SECTION SectionType=\"sectAkapit\"/></SECTIONS>"
                                 "</F>"_qs);
  Form.ReadFromXML();
  EXPECT_EQ(Form.Title(), u"T"_qs);
  // The attribute is absent, so the form's own value stays.
  EXPECT_EQ(Form.Grupa(), u"UNKNOWN"_qs);
  ASSERT_EQ(Form.Fields()->FPC()->Count(), 1);
  EXPECT_EQ(Form.Fields()->FPC()->GetItem(0)->FieldName(), u"Stare"_qs);
  ASSERT_EQ(Form.Sections()->Count(), 2);
  TSectionItem *A = Form.Sections()->GetItem(0);
  EXPECT_EQ(A->Title(), u"A"_qs);
  // Without a Number attribute the position counts.
  EXPECT_EQ(A->Number(), u"1"_qs);
  ASSERT_EQ(A->Fields()->Count(), 2);
  EXPECT_EQ(A->Fields()->GetItem(1)->FieldName(), u"y"_qs);
  EXPECT_EQ(A->Fields()->GetItem(1)->Width(), 5);
  // Only Width was given for this editor; Left keeps its value at creation.
  EXPECT_EQ(A->Fields()->GetItem(1)->Left(), 16);
  ASSERT_EQ(A->SubSections()->Count(), 1);
  EXPECT_EQ(A->SubSections()->GetItem(0)->Number(), u"7"_qs);
  // The title follows the position among its siblings, not the Number of 7 that was read.
  EXPECT_EQ(A->SubSections()->GetItem(0)->Title(), u"Section 1"_qs);
  TSectionItem *B = Form.Sections()->GetItem(1);
  EXPECT_EQ(B->SectionType(), sectAkapit);
  // The skipped element between the two sections does not take up a number.
  EXPECT_EQ(B->Number(), u"2"_qs);
  EXPECT_EQ(B->Title(), u"Section 2"_qs);
  EXPECT_EQ(B->Fields()->Count(), 0);

  // Now the other way round: FIELDS replaces the old field, while the two sections stay because
  // SECTIONS is missing.
  Form.Document().LoadFromString(u"<F><FIELDS><X FieldName=\"a\"/><ITEM FieldName=\"b\"/></FIELDS></F>"_qs);
  Form.ReadFromXML();
  ASSERT_EQ(Form.Fields()->FPC()->Count(), 2);
  EXPECT_EQ(Form.Fields()->FPC()->GetItem(0)->FieldName(), u"a"_qs);
  EXPECT_EQ(Form.Sections()->Count(), 2);
  // A new field item's values at creation: the string type and the simple edit; what
  // the writer leaves out: a label equal to the name, the size 20.
  EXPECT_EQ(Form.Fields()->FPC()->GetItem(1)->DisplayLabel(), u"b"_qs);
  // A reading rule of its own: an item made in code and given no size is written as "Size=0", so
  // the reader has to supply the 20.
  EXPECT_EQ(Form.Fields()->FPC()->GetItem(1)->Size(), 20);
  EXPECT_EQ(Form.Fields()->FPC()->GetItem(1)->DataType(), ftString);
  EXPECT_EQ(Form.Fields()->FPC()->GetItem(1)->EditDataType(), edtSimpleEdit);

  // Here the document has FIELDS alone; the error names the first element the writer looks for.
  TXMLForm NoSettings;
  NoSettings.Document().LoadFromString(u"<F><FIELDS/></F>"_qs);
  EXPECT_EQ(ErrorOf<EXmlError>([&] { NoSettings.WriteToXML(); }),
            u"The form's document has no element \"SETTINGS\" to write the form into"_qs);
}

// A value that does not convert names element and attribute, and the form keeps
// everything it had, the title read before the fault included.
TEST(XMLForm, AValueThatDoesNotConvertLeavesTheFormAsItWas) {
  // The rows cover an integer outside its range, unknown names, a bad member within a set and a
  // fault two sections deep. An empty Font_Size is a fault as well and is not treated as a missing
  // attribute.
  const struct {
    const char *Element;
    const char *Expected;
  } Cases[] = {
      {"<FIELDS><ITEM FieldName=\"a\" FieldIndex=\"x1\"/></FIELDS>",
       "The attribute \"FieldIndex\" of the element \"ITEM\" holds \"x1\", which is not an integer"},
      {"<FIELDS><ITEM Alignment=\"3\"/></FIELDS>",
       "The attribute \"Alignment\" of the element \"ITEM\" holds \"3\", which is not an integer from 0 to 2"},
      {"<FIELDS><ITEM ReadOnly=\"tak\"/></FIELDS>",
       "The attribute \"ReadOnly\" of the element \"ITEM\" holds \"tak\", which is not a Boolean"},
      {"<FIELDS><ITEM DataType=\"ftNothing\"/></FIELDS>",
       "The attribute \"DataType\" of the element \"ITEM\" holds \"ftNothing\", which is not a name of TFieldType"},
      {"<SECTIONS><SECTION SectionType=\"sectRound\"/></SECTIONS>",
       "The attribute \"SectionType\" of the element \"SECTION\" holds \"sectRound\", which is not a name of "
       "TSectionType"},
      {"<SECTIONS><SECTION><SECTION><EDITFIELDS><EDITOR Color=\"clNoSuch\"/></EDITFIELDS></SECTION></SECTION>"
       "</SECTIONS>",
       "The attribute \"Color\" of the element \"EDITOR\" holds \"clNoSuch\", which is not TColor"},
      {"<SECTIONS><SECTION><EDITFIELDS><EDITOR Font_Style=\"[fsBold,fsShadow]\"/></EDITFIELDS></SECTION></SECTIONS>",
       "The attribute \"Font_Style\" of the element \"EDITOR\" holds \"[fsBold,fsShadow]\", which is not a set of "
       "TFontStyles"},
      {"<SECTIONS><SECTION><EDITFIELDS><EDITOR Font_Size=\"\"/></EDITFIELDS></SECTION></SECTIONS>",
       "The attribute \"Font_Size\" of the element \"EDITOR\" holds \"\", which is not an integer"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Element);
    TXMLForm Form;
    PrepareDocument(Form);
    // A well-filled form, so that any value lost or replaced by the failed reading shows in the
    // outline.
    FillEveryKind(Form);
    const QString Before = FormOutline(Form);
    // The new title stands before the faulty element, so a reader that stored values as it went
    // would leave "Nowy" behind. The text is well-formed, so loading succeeds and the fault arises
    // only in ReadFromXML.
    Form.Document().LoadFromString(u"<F><SETTINGS Title=\"Nowy\"/>"_qs + QString::fromUtf8(C.Element) + u"</F>"_qs);
    EXPECT_EQ(ErrorOf<EConvertError>([&] { Form.ReadFromXML(); }), QString::fromUtf8(C.Expected));
    EXPECT_EQ(FormOutline(Form), Before);
  }
}

// Seeded damage to a written form: reading never crashes, and a refused document leaves
// the form exactly as it was.
TEST(XMLFormFuzz, DamagedDocumentsReadWholeOrNotAtAll) {
  TXMLForm Source;
  PrepareDocument(Source);
  FillEveryKind(Source);
  Source.WriteToXML();
  const QString Text = Source.Document().SaveToString();
  // Some pieces break the structure, others only a value: 99999999999 is more than a 32-bit
  // integer holds, and "&#0;" names a character that XML does not allow.
  const char *const Inserts[] = {"<SECTION>", "</SECTION>", "\"", "=\"x\" ", "<EDITFIELDS><EDITOR/>",
                                 "Font_Size=\"99999999999\" ", "&#0;", "[fs"};
  // A fixed seed gives the same damage in each run, so a failing round can be repeated.
  std::mt19937 Rng(20261213);
  int Read = 0, Refused = 0;
  for (int Round = 0; Round < 400; ++Round) {
    const QString Damaged = MutateText(Text, Rng, Inserts, u"<SECTION>"_qs, 400);
    // Each round starts from a full form, because a successful reading changes it.
    TXMLForm Form;
    PrepareDocument(Form);
    FillEveryKind(Form);
    const QString Before = FormOutline(Form);
    // Text that is not XML at all is stopped here and counted neither way. An exception of another
    // type than the two caught leaves the test and fails it.
    try {
      Form.Document().LoadFromString(Damaged);
    } catch (const EXmlError &) {
      continue;
    }
    try {
      Form.ReadFromXML();
      ++Read;
    } catch (const EConvertError &) {
      ++Refused;
      ASSERT_EQ(FormOutline(Form), Before) << Damaged.toStdString();
    }
  }
  // Without both outcomes the loop would prove little: damage that is always refused, or never,
  // leaves one half of the rule untested.
  EXPECT_GT(Read, 0);
  EXPECT_GT(Refused, 0);
}

// The field items read from and applied to the fields of a data set.
TEST(XMLForm, FieldItemsReadAndApplyTheirEditingAttributes) {
  TClientDataSet DS;
  DS.FieldDefs().Add(u"Data"_qs, ftDateTime);
  DS.FieldDefs().Add(u"Chwila"_qs, ftTimeStamp);
  DS.FieldDefs().Add(u"Kwota"_qs, ftFloat);
  DS.FieldDefs().Add(u"Ilosc"_qs, ftInteger);
  // Makes the fields from the definitions, which FieldByName needs.
  DS.CreateDataSet();
  TRepFieldPropsCollection Items(nullptr);
  // The data type is taken from the field each time. The editor changes only for the simple edit
  // on a date-time field, which becomes a date picker; an editor chosen before is kept.
  const struct {
    const char *Field;
    TEditDataType Before, After;
    TFieldType Type;
  } Reads[] = {{"Data", edtSimpleEdit, edtDatePicker, ftDateTime},
               {"Chwila", edtDatePickerAndTime, edtDatePickerAndTime, ftTimeStamp},
               {"Kwota", edtMemo, edtMemo, ftFloat}};
  for (const auto &C : Reads) {
    SCOPED_TRACE(C.Field);
    TRepFieldPropsItem *Item = Items.Add();
    Item->SetEditDataType(C.Before);
    Item->ReadFromField(DS.FieldByName(QLatin1String(C.Field)));
    EXPECT_EQ(Item->EditDataType(), C.After);
    EXPECT_EQ(Item->DataType(), C.Type);
  }
  // The edit format falls back on the display format: "#,##0.00" alone gives "#0.#", without the
  // thousands separator. One given explicitly wins, as "0" does over "#,##0", and with neither the
  // field has none.
  const struct {
    const char *Field;
    const char *DisplayFormat, *EditFormat, *Applied;
  } Applies[] = {{"Kwota", "", "", ""}, {"Kwota", "#,##0.00", "", "#0.#"}, {"Ilosc", "#,##0", "0", "0"}};
  for (const auto &C : Applies) {
    SCOPED_TRACE(C.Applied);
    auto *Field = qobject_cast<TNumericField *>(DS.FieldByName(QLatin1String(C.Field)));
    // Two rows use the same field, so what an earlier row applied must not be read into the next
    // item.
    Field->SetEditFormat(QString());
    TRepFieldPropsItem *Item = Items.Add();
    Item->ReadFromField(Field);
    // Set after reading the field, so that the formats applied are those of the row and not those
    // just read.
    Item->SetDisplayFormat(QLatin1String(C.DisplayFormat));
    Item->SetEditFormat(QLatin1String(C.EditFormat));
    Item->ApplyToField(Field);
    EXPECT_EQ(Field->EditFormat(), QLatin1String(C.Applied));
  }
}
