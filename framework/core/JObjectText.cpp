/*
 * Turns components into object text and back, and finds one component's block inside a longer
 * text. Writing goes through TWriter and ToText, reading through Parse and TReader, and both
 * directions pass the text through NormalizeObjectTextO. ReadComponentFromText joins these steps:
 * it looks for the named block and, failing that, may put the component's own header on the text
 * before reading it.
 */
#include "framework/core/JObjectText.h"

#include "platform/classes/Component.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/StringList.h"

namespace {

// The Windows-1250 byte of C when it is 128 to 255; 0 otherwise.
int HighAnsiByte(QChar C) {
  if (C.unicode() < 128)
    return 0;
  bool Ok = false;
  const QByteArray B = WideToAnsi(QString(C), &Ok);
  // A character that Windows-1250 cannot hold also gives 0, so the caller copies it unchanged.
  return Ok && B.size() == 1 ? int(uint8_t(B[0])) : 0;
}

} // namespace

QString ObjectBinaryToTextFiltered(const ObjectText::TNode &Input, const QString &PropertyFilter,
                                   const QString &ObjectFilter) {
  // An empty filter string leaves its callback unset. Otherwise the test is whether the name
  // occurs anywhere in the filter string, so "Left" is also found in a filter that lists only
  // "LeftMargin".
  ObjectText::TFilter Filter;
  if (!PropertyFilter.isEmpty())
    Filter.Property = [&PropertyFilter](const QString &Name) { return PropertyFilter.contains(Name); };
  if (!ObjectFilter.isEmpty())
    Filter.Object = [&ObjectFilter](const QString &Name) { return ObjectFilter.contains(Name); };
  return ObjectText::ToText(Input, Filter);
}

QString ComponentToObjectText(TComponent *Component, bool IgnoreChildren, const QString &PropertyFilter,
                              const QString &ObjectFilter) {
  QString Text =
      ObjectBinaryToTextFiltered(TWriter().WriteRoot(Component, IgnoreChildren), PropertyFilter, ObjectFilter);
  NormalizeObjectTextO(Text);
  return Text;
}

QString WriteComponentText(const QString &, TComponent *Component, bool IgnoreChildren, const QString &PropertyFilter,
                           const QString &ObjectFilter) {
  return ComponentToObjectText(Component, IgnoreChildren, PropertyFilter, ObjectFilter);
}

void ObjectTextToComponent(TComponent *Instance, const QString &Text) {
  QString Normalized = Text;
  NormalizeObjectTextO(Normalized);
  TReader().ReadRoot(Instance, ObjectText::Parse(Normalized));
}

// Rewrites a doubled quote followed by a character of bytes 128 to 255 as a character code between
// quotes. As "ą" is byte 185 in Windows-1250, x''ąb becomes x'#185'b. A doubled quote before a
// plain ASCII character stays as it is.
void NormalizeObjectTextO(QString &Text) {
  const qsizetype First = Text.indexOf(QLatin1String("''"));
  if (First < 0)
    return;
  QString Out;
  Out.reserve(Text.size());
  Out += QStringView(Text).left(First);
  const qsizetype N = Text.size();
  for (qsizetype I = First; I < N;) {
    const int Byte = I + 2 < N && Text[I] == u'\'' && Text[I + 1] == u'\'' ? HighAnsiByte(Text[I + 2]) : 0;
    if (Byte == 0) {
      Out += Text[I++];
      continue;
    }
    // If a quote and "#" come next, another code follows directly and the two are joined without
    // quotes between them: ''ą'#10 becomes '#185#10. Five characters are then consumed instead of
    // three.
    const bool CodeFollows = I + 4 < N && Text[I + 3] == u'\'' && Text[I + 4] == u'#';
    Out += QLatin1String("'#");
    Out += QString::number(Byte);
    Out += QLatin1Char(CodeFollows ? '#' : '\'');
    I += CodeFollows ? 5 : 3;
  }
  Text = std::move(Out);
}

// Makes the first line name this component and its class, replacing whatever header stood there;
// the other lines are kept. Empty text stays empty and does not become a lone header.
QString FixObjectHeader(const QString &Text, const TComponent *Component) {
  if (Text.isEmpty())
    return Text;
  // An unnamed component is written "object Class": "object : Class" would not read.
  const QString Header = Component->Name().isEmpty()
                             ? QStringLiteral("object ") + Component->ClassName()
                             : QStringLiteral("object %1: %2").arg(Component->Name(), Component->ClassName());
  TStringList Lines;
  Lines.SetText(Text);
  // The whole line must be the header: one naming another component or class
  // that merely begins the same ("object Q1: TJSQBCube") is replaced.
  if (Lines.Count() > 0 && Lines.Strings(0).trimmed() == Header)
    return Text;
  if (Lines.Count() == 0)
    Lines.Add(Header);
  else
    Lines.SetStrings(0, Header);
  return Lines.Text();
}

qsizetype FindObjectBlock(const QString &Text, const QString &Name) {
  if (Name.isEmpty())
    return -1;
  const QString Start = QStringLiteral("object ") + Name;
  for (qsizetype At = Text.indexOf(Start); At >= 0; At = Text.indexOf(Start, At + 1)) {
    // The header must begin its line without indentation, so indented child objects are passed
    // over. The name must also end there: a search for "Q1" does not stop at "object Q10:".
    const bool LineStart = At == 0 || Text[At - 1] == u'\n' || Text[At - 1] == u'\r';
    const qsizetype After = At + Start.size();
    const bool WholeName = After == Text.size() || Text[After] == u':' || Text[After] == u'\r' || Text[After] == u'\n';
    if (LineStart && WholeName)
      return At;
  }
  return -1;
}

void ReadComponentFromText(const QString &Text, const QString &Name, TComponent *Component) {
  const QString Wanted = Name.isEmpty() ? Component->Name() : Name;
  const qsizetype At = FindObjectBlock(Text, Wanted);
  if (At >= 0) {
    // Hands over everything from the found header to the end of the text, not just the one block.
    ObjectTextToComponent(Component, Text.mid(At));
    return;
  }
  // The fallback applies only when the component's own name was wanted and the text begins with an
  // object header. That header is then replaced, so text saved under another name can still be
  // read. For any other wanted name the component is left unchanged.
  if (Wanted != Component->Name() || !Text.startsWith(QLatin1String("object ")))
    return;
  ObjectTextToComponent(Component, FixObjectHeader(Text, Component));
}
