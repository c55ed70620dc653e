// The arrays' values in object text.

#include "cube/engine/xhArrays.h"

#include "platform/classes/Component.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TypInfo.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/AnsiCodePage.h"

#include <limits>

namespace {

// Both callers rely on this to consume the list's begin and end marks along with its texts, so the
// reader stands after the whole value when it returns. A list without texts gives an empty
// QStringList.
QStringList ReadStringList(TReader &Reader) {
  QStringList Lines;
  Reader.ReadListBegin();
  while (!Reader.EndOfList())
    Lines.append(Reader.ReadString());
  Reader.ReadListEnd();
  return Lines;
}

// "Strings" and "WideStrings": one text (its lines) or a list of texts.
TReaderCommit ReadStrings(TReader &Reader, TCustomStringArray &Array) {
  // The kind of the coming value decides the shape before anything is consumed: a single string is
  // a whole text, anything else is read as a list.
  if (Reader.NextValue() == ObjectText::TValueKind::String) {
    QString Text = Reader.ReadString();
    // Reading only gathers the text. The array is changed when the returned function runs, so it
    // must still exist then, since it is captured by reference.
    return [&Array, Text = std::move(Text)] { Array.SetText(Text); };
  }
  QStringList Lines = ReadStringList(Reader);
  return [&Array, Lines = std::move(Lines)] {
    // Clearing first makes the value replace the items instead of extending them.
    Array.Clear();
    for (const QString &Line : Lines)
      Array.Add(Line);
  };
}

// Writes the list shape even for one item, so an item that contains a line break comes back whole
// through the list branch of ReadStrings instead of being split by SetText.
void WriteStrings(TWriter &Writer, const TCustomStringArray &Array) {
  Writer.WriteListBegin();
  for (int32_t I = 0; I < Array.Count(); ++I)
    Writer.WriteString(Array.Strings(I));
  Writer.WriteListEnd();
}

// A text whose characters stand for bytes: a character up to 255 is its code,
// any other the byte of the ANSI code page that shows it.
bool BytesOf(const QString &Text, QByteArray &Bytes) {
  // When the result is false, Bytes holds just the part converted before the failing character, so
  // it is usable only after true.
  Bytes.clear();
  for (QChar C : Text) {
    // Codes up to 255 bypass the code page: U+00E9 gives byte E9 directly. U+20AC is above 255 and
    // goes through WideToAnsi, which on code page 1252 gives byte 80.
    if (C.unicode() <= 0xFF) {
      Bytes.append(char(C.unicode()));
      continue;
    }
    bool Ok = false;
    const QByteArray B = WideToAnsi(QString(C), &Ok);
    if (!Ok)
      return false;
    Bytes.append(B);
  }
  return true;
}

} // namespace

// The value is a list that starts with its own count: the items 5, 7, 9 are written as 3, 5, 7, 9.
// The reader gathers and checks all of it before it returns the function that changes the array.
void DefineArrayProperties(TIntegerArray &Array, TFiler &Filer) {
  Filer.DefineProperty(
      QStringLiteral("Integers"),
      [&Array](TReader &Reader) -> TReaderCommit {
        Reader.ReadListBegin();
        const int64_t Count = Reader.ReadInteger();
        std::vector<int32_t> Items;
        while (!Reader.EndOfList()) {
          const int64_t V = Reader.ReadInteger();
          // The range is tested on the 64-bit value, before narrowing: 2147483648 is reported
          // here, where the cast alone would turn it into -2147483648.
          if (V < std::numeric_limits<int32_t>::min() || V > std::numeric_limits<int32_t>::max())
            Reader.PropertyError(QStringLiteral("%1 is not a 32-bit integer").arg(V));
          Items.push_back(int32_t(V));
        }
        Reader.ReadListEnd();
        // The leading count is not an item. A list of 3, 5, 7 announces three items but brings
        // two, which is reported.
        if (Count != int64_t(Items.size()))
          Reader.PropertyError(
              QStringLiteral("the count %1 differs from the %2 items that follow").arg(Count).arg(Items.size()));
        return [&Array, Items = std::move(Items)] {
          Array.Fill(0);
          // The count is set before the items are stored, because SetItems addresses positions
          // below the new count.
          Array.SetCount(int32_t(Items.size()));
          for (size_t I = 0; I < Items.size(); ++I)
            Array.SetItems(int32_t(I), Items[I]);
        };
      },
      [&Array](TWriter &Writer) {
        Writer.WriteListBegin();
        Writer.WriteInteger(Array.Count());
        for (int32_t I = 0; I < Array.Count(); ++I)
          Writer.WriteInteger(Array.Items(I));
        Writer.WriteListEnd();
      },
      Array.Count() > 0);
}

void DefineArrayProperties(TStringArray &Array, TFiler &Filer) {
  Filer.DefineProperty(
      QStringLiteral("Strings"), [&Array](TReader &Reader) { return ReadStrings(Reader, Array); },
      [&Array](TWriter &Writer) { WriteStrings(Writer, Array); }, Array.Count() > 0);
}

// Three names are accepted when reading, but "WideStrings" is the one with a writer. Text stored
// under "Strings" or "WideStringsW" is therefore written back as "WideStrings".
void DefineArrayProperties(TWideStringArray &Array, TFiler &Filer) {
  const auto Read = [&Array](TReader &Reader) { return ReadStrings(Reader, Array); };
  Filer.DefineProperty(QStringLiteral("Strings"), Read, nullptr, false);
  Filer.DefineProperty(
      QStringLiteral("WideStrings"), Read, [&Array](TWriter &Writer) { WriteStrings(Writer, Array); },
      Array.Count() > 0);
  Filer.DefineProperty(
      QStringLiteral("WideStringsW"),
      [&Array](TReader &Reader) -> TReaderCommit {
        QStringList Lines;
        for (const QString &Encoded : ReadStringList(Reader)) {
          QByteArray Bytes;
          if (!BytesOf(Encoded, Bytes))
            Reader.PropertyError(QStringLiteral("a character of '%1' stands for no byte").arg(Encoded));
          // The characters were turned into bytes, and those bytes are UTF-8: the two characters
          // U+00C3 U+00A9 become bytes C3 A9, which decode to the single character U+00E9.
          Lines.append(QString::fromUtf8(Bytes));
        }
        // The state is taken now because the returned function does not hold the reader. Without a
        // root the array counts as not being designed.
        const bool Designing = Reader.Root() && (Reader.Root()->ComponentState() & csDesigning);
        return [&Array, Lines = std::move(Lines), Designing] {
          // Tested when the function runs, not while reading, so items stored in the meantime
          // under another name count too. Outside the designer they win over this value; in the
          // designer this value replaces them.
          if (Array.Count() > 0 && !Designing)
            return;
          Array.Clear();
          for (const QString &Line : Lines)
            Array.Add(Line);
        };
      },
      nullptr, false);
}

// The template argument selects which DefineArrayProperties overload the address refers to, so a
// new array type needs both its own overload and a line here.
bool RegisterArrayProperties() {
  RegisterDefinedValues<TIntegerArray>(&DefineArrayProperties);
  RegisterDefinedValues<TStringArray>(&DefineArrayProperties);
  RegisterDefinedValues<TWideStringArray>(&DefineArrayProperties);
  return true;
}
