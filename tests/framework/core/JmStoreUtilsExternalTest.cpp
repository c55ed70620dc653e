// The XML checked by readers and writers nobody here wrote: xmllint and
// python3's xml.etree.

#include "XmlTestClasses.h"

#include "platform/rtl/AnsiCodePage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Exit stays -1 unless the tool ran to its end, so a missing or hanging tool fails the callers'
// check for 0, with the cause in Err.
struct TToolRun {
  int Exit = -1;
  QByteArray Out;
  QString Err;
};

TToolRun RunTool(const QString &Program, const QStringList &Args, const QByteArray &Input) {
  QProcess P;
  P.start(Program, Args);
  TToolRun R;
  if (!P.waitForStarted(10000)) {
    R.Err = Program + u" did not start"_qs;
    return R;
  }
  P.write(Input);
  // Closing the channel gives the tool its end of input. xmllint and the scripts read standard
  // input to the end and would otherwise wait until the timeout.
  P.closeWriteChannel();
  if (!P.waitForFinished(60000)) {
    R.Err = Program + u" did not finish"_qs;
    return R;
  }
  R.Exit = P.exitCode();
  R.Out = P.readAllStandardOutput();
  R.Err = QString::fromUtf8(P.readAllStandardError());
  return R;
}

// -I makes Python ignore its environment variables and the user's own packages, and -S skips the
// site module, so the result depends only on the standard library.
TToolRun Python(const char *Script, const QByteArray &Input) {
  return RunTool(u"python3"_qs, {u"-I"_qs, u"-S"_qs, u"-c"_qs, QString::fromUtf8(Script)}, Input);
}

// Every element as "path=text", the text of an element with children only when
// it is more than indentation.
const char *const OutlineScript = R"(
import json, sys, xml.etree.ElementTree as ET
out = []
def walk(e, path):
    path = path + '/' + e.tag if path else e.tag
    text = e.text or ''
    if len(e) and not text.strip():
        text = ''
    out.append(path + '=' + text)
    for c in e:
        walk(c, path)
walk(ET.fromstring(sys.stdin.buffer.read()), '')
print(json.dumps(out))
)";

} // namespace

TEST(ObjReaderWriterExternal, XmllintAcceptsOurOutputAndPythonReadsItsTree) {
  TTextAll G;
  FillGrid(G);
  // An XML parser turns a raw carriage return into a line feed, so "\r\n" comes back intact only
  // if the writer puts the CR out as a character reference.
  G.Caption += u"\r\nZażółć €"_qs;
  TObjReaderWriter RW;
  ASSERT_TRUE(RW.WriteObject(&G));
  bool Ok = false;
  // The tools read bytes, so the text is encoded first, and the test stops if that fails.
  const QByteArray Bytes = WideToAnsi(VarToStr(RW.GetText()), &Ok);
  ASSERT_TRUE(Ok);

  const TToolRun Lint = RunTool(u"xmllint"_qs, {u"--noout"_qs, u"-"_qs}, Bytes);
  EXPECT_EQ(Lint.Exit, 0) << Lint.Err.toStdString();
  // xmllint can print a warning and still exit with 0, so its error output has to be empty too.
  EXPECT_EQ(Lint.Err, QString());

  const TToolRun Tree = Python(OutlineScript, Bytes);
  ASSERT_EQ(Tree.Exit, 0) << Tree.Err.toStdString();
  // The script lists a parent before its children in document order, so the comparison below
  // checks order and nesting as well as values.
  QStringList Outline;
  for (const QJsonValue &V : QJsonDocument::fromJson(Tree.Out).array())
    Outline << V.toString();
  // The dot at the end of "CollectionItems." belongs to the element name. Only the slashes
  // separate levels.
  const QString C = u"FORM/TTextAll/Columns/CollectionItems./TTextColumn"_qs;
  // These are the texts after ElementTree has resolved the references in the file, so the "&lt;"
  // in Caption is literal text at this point. Lines is a comma-separated list in which items with
  // commas, blanks or quotes are quoted and inner quotes are doubled.
  EXPECT_EQ(Outline, QStringList({
                         u"FORM="_qs,
                         u"FORM/TTextAll="_qs,
                         u"FORM/TTextAll/Tag=5"_qs,
                         u"FORM/TTextAll/Count=3"_qs,
                         u"FORM/TTextAll/Separator=59"_qs,
                         u"FORM/TTextAll/Enabled=False"_qs,
                         u"FORM/TTextAll/Align=alRight"_qs,
                         u"FORM/TTextAll/Ratio=0.5"_qs,
                         u"FORM/TTextAll/Scale=2.5"_qs,
                         u"FORM/TTextAll/Price=12.3456"_qs,
                         u"FORM/TTextAll/Stamp=45000.25"_qs,
                         u"FORM/TTextAll/Caption=a&lt;b&gt;$32c & \"q\"\r\nZażółć €"_qs,
                         u"FORM/TTextAll/Options=opFirst,opThird"_qs,
                         u"FORM/TTextAll/Value=12.5C"_qs,
                         u"FORM/TTextAll/Lines=x<y,\"a,b\",\"say \"\"hi\"\"\",\"two  blanks\",&amp"_qs,
                         u"FORM/TTextAll/Font="_qs,
                         u"FORM/TTextAll/Font/Color=255"_qs,
                         u"FORM/TTextAll/Font/Name=Zażółć"_qs,
                         u"FORM/TTextAll/Font/Size=10"_qs,
                         u"FORM/TTextAll/Font/Style=fsBold,fsUnderline"_qs,
                         u"FORM/TTextAll/Columns="_qs,
                         u"FORM/TTextAll/Columns/CollectionItems.="_qs,
                         C + u"="_qs,
                         C + u"/Title=T1"_qs,
                         C + u"/Width=7"_qs,
                         C + u"/Cells="_qs,
                         C + u"/Cells/CollectionItems.="_qs,
                         C + u"/Cells/CollectionItems./TTextCell="_qs,
                         C + u"/Cells/CollectionItems./TTextCell/Text=c1"_qs,
                         C + u"/Cells/CollectionItems./TTextCell="_qs,
                         C + u"="_qs,
                         C + u"/Width=0"_qs,
                     }));
}

TEST(ObjReaderWriterExternal, DocumentsOfOtherWritersReadBack) {
  // The raw string starts right at the declaration because XML allows nothing before it, not even
  // a line break. The document mixes CDATA, character references, comments, attributes, an empty
  // element and an unknown one, none of which may upset the values read.
  const QByteArray Source = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a document written elsewhere -->
<FORM version="1">
	<TTextAll id="x">
		<Caption><![CDATA[a<b & "c"]]> &#x105;ż</Caption>
		<Count>12</Count>
		<Lines>x,"y z",&#x142;</Lines>
		<Font size="big">
			<!-- nested -->
			<Name>Zażółć</Name>
			<Size>10</Size>
		</Font>
		<Columns>
			<CollectionItems.>
				<TTextColumn><Title>T&amp;1</Title></TTextColumn>
				<TTextColumn/>
			</CollectionItems.>
		</Columns>
		<Unknown a="1">ignored</Unknown>
	</TTextAll>
</FORM>
)";
  // All three tools run while this array is being filled, before the loop starts. A tool that
  // fails is reported in the loop under its own name.
  const struct {
    const char *Name;
    TToolRun Run;
  } Writers[] = {
      {"xml.etree, windows-1250, indented",
       Python("import sys, xml.etree.ElementTree as ET\n"
              "r = ET.fromstring(sys.stdin.buffer.read())\n"
              "ET.indent(r, space='   ')\n"
              "sys.stdout.buffer.write(ET.tostring(r, encoding='windows-1250', xml_declaration=True))\n",
              Source)},
      {"the text in windows-1250 with comments and CDATA",
       Python("import sys\n"
              "t = sys.stdin.buffer.read().decode('utf-8').replace('UTF-8', 'windows-1250')\n"
              "sys.stdout.buffer.write(t.encode('cp1250'))\n",
              Source)},
      {"xmllint --encode ISO-8859-2", RunTool(u"xmllint"_qs, {u"--encode"_qs, u"ISO-8859-2"_qs, u"-"_qs}, Source)},
  };
  for (const auto &W : Writers) {
    SCOPED_TRACE(W.Name);
    ASSERT_EQ(W.Run.Exit, 0) << W.Run.Err.toStdString();
    // Makes sure the text really was converted, so the reader has to follow the declared encoding.
    // The choice matters: "ą" is byte B9 in windows-1250 but B1 in ISO-8859-2.
    ASSERT_FALSE(W.Run.Out.contains("UTF-8"));
    // The upper bound is inclusive, hence the minus one. The document goes in as bytes and not as
    // a string, so decoding it is left to the reader.
    Variant Bytes = VarArrayCreate(0, int(W.Run.Out.size()) - 1, varByte);
    // char may be signed, so each byte passes through uint8_t. Otherwise the "ł" byte B3 would
    // arrive as -77 and not 179.
    for (int I = 0; I < W.Run.Out.size(); ++I)
      VarArrayPut(Bytes, Variant(int(uint8_t(W.Run.Out[I]))), I);
    TObjReaderWriter RW;
    RW.SetText(Bytes);
    TTextAll G;
    ASSERT_TRUE(RW.ReadObject(&G));
    // The CDATA section, the blank, the reference &#x105; and the literal "ż" must join into one
    // text.
    EXPECT_EQ(G.Caption, u"a<b & \"c\" ąż"_qs);
    EXPECT_EQ(G.Count, 12);
    EXPECT_EQ(G.Lines, QStringList({u"x"_qs, u"y z"_qs, u"ł"_qs}));
    EXPECT_EQ(G.Font.Name, u"Zażółć"_qs);
    // The size attribute "big" on the Font element must not be taken for its Size child.
    EXPECT_EQ(G.Font.Size, 10);
    // An empty TTextColumn element still makes an item, with an empty title.
    ASSERT_EQ(G.Columns.Count(), 2);
    EXPECT_EQ(G.Column(0)->Title, u"T&1"_qs);
    EXPECT_EQ(G.Column(1)->Title, QString());
  }
}
