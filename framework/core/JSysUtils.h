#pragma once
// Small text and value helpers used throughout the framework: GUID texts,
// tolerant number and date parsing, variant tests, comparison and their
// persistent text form, splitting and joining, character removal and
// replacement, padding, numeric masks, words, case-insensitive wildcard
// matching, rounding to a power of ten and a file check that warns the user.
// None keeps state between calls.
//
// Character sets hold byte values of the ANSI code page (Windows-1250), so a
// set built of "ń" matches the character "ń".

#include "platform/classes/CollectionItem.h"
#include "platform/classes/Component.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <bitset>

using TCharSet = std::bitset<256>;
// The set of the characters of Chars (characters outside the code page are left out).
TCharSet CharSetOf(const QString &Chars);
bool CharInSet(QChar C, const TCharSet &Set);

// --- Identifiers and variants ---------------------------------------------

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case; empty when none can be made.
QString NewGUIDString();
// The same; with Plain the 32 hexadecimal digits alone.
QString NewGUIDText(bool Plain);

// False for Null and Empty.
bool VarHasValue(const Variant &V);
// Both without a value: 1; exactly one: -1. Otherwise V2 is converted to V1's
// type (unless either is an array; a failing conversion raises), different
// types give -1, texts compare in the program's collation (with or without
// case), one-dimensional arrays element by element (other bounds: -1), other
// values give -1, 0 or 1.
int CompareVariants(const Variant &V1, const Variant &V2, bool CaseSensitive);
// Integers and doubles by FormatFloat, currency by FormatCurr, dates by
// FormatDateTime, anything else unformatted.
QString FormatVariant(const Variant &V, const QString &Format);
// The persistent text of a value: "" for Null/Empty, integers in decimal,
// floats and currency as FloatToDotText + "C", dates as their day number + "D",
// anything else as its text.
QString VariantToText(const Variant &V);
// The reverse: a text that is a dotted number followed by a last "C" (its
// only "C") is a double, one followed by "D" a date; any other text stays text.
Variant TextToVariant(const QString &Text);
// Dates and floats as they are; anything else as its text with the locale's
// separators (thousands removed), then as a date (raising when neither reads).
// The result is a double.
Variant VariantToFloat(const Variant &V);
// Components and persistent objects answer the interfaces they implement;
// other objects none. The interface lives by the object.
template <class I> bool SupportsInterface(QObject *Instance, I *&Intf) {
  Intf = nullptr;
  if (qobject_cast<TComponent *>(Instance) || qobject_cast<TPersistent *>(Instance))
    Intf = dynamic_cast<I *>(Instance);
  return Intf != nullptr;
}

// --- Numbers and dates --------------------------------------------------------

// "," and "." both read as the decimal separator; thousands separators and
// blanks removed. Default when the text does not read; 0 for an empty text.
double TolerantStrToFloat(const QString &Text, double Default);
// "," and "." both read as the decimal separator; 0 for an empty text or one
// that does not read.
double TextToFloatDef0(const QString &Text);
// Reads a number with "." or "," as its decimal point; false when it does not read.
bool TryTextToFloat(const QString &Text, double &Value);
// Text in double quotes: a literal inside a date or number format pattern.
QString DoubleQuoted(const QString &Text);
// FloatToStr with "." as the decimal separator.
QString FloatToDotText(double X);
// Rounds to a multiple of 10^Digits (-2: hundredths), halves away from zero.
double RoundHalfAway(double X, int Digits);
// "#,##0" or "0", then "." and Decimals zeros: NumericMask(2, true) = "#,##0.00".
QString NumericMask(int Decimals, bool Thousands);
// A text with exactly one decimal separator, "." or "," is a day number;
// otherwise a date text, and a day number again when it is none (today when
// it does not read either).
TDateTime TextToDate(const QString &Text);
// Null/Empty: today; dates and doubles as they are; texts of 8 characters or
// more through TextToDate, shorter ones today; anything else 0.
TDateTime VarToDateDef(const Variant &V);
// Without the locale's date separator in Text, every "-", "." and "/" becomes it.
QString NormalizeDateSeparators(const QString &Text);

// --- Splitting and joining -------------------------------------------------------

// A + Separator + B when both are non-empty, else the non-empty one.
QString JoinNonEmpty(const QString &A, const QString &B, const QString &Separator);
// Left before the first Delimiter, Right after it; without it Text and "".
void SplitAtFirst(const QString &Delimiter, const QString &Text, QString &Left, QString &Right);
// True when Ch occurs: Left before its first occurrence, Right all after it.
// False leaves Left and Right as they were.
bool SplitAtChar(const QString &Text, QChar Ch, QString &Left, QString &Right);
QString TextBeforeChar(const QString &Text, QChar Ch);
// All after the first Ch; "" without it.
QString TextAfterChar(const QString &Text, QChar Ch);
QString TextBetweenChars(const QString &Text, QChar First, QChar Last);
// Fills List with every text between OpenMark and the next CloseMark, in order
// (without duplicates, compared ignoring case, unless AllowDuplicates).
void ExtractDelimited(const QString &Text, TStrings &List, const QString &OpenMark, const QString &CloseMark,
                      bool AllowDuplicates);
// Every text between two Marks ("#Name#").
void ExtractMarked(const QString &Text, TStrings &List, const QString &Mark, bool AllowDuplicates);
QString SemicolonsToLines(const QString &Text);
QString LinesToSemicolons(const QString &Text);
// Words are maximal runs of characters outside Delimiters; N counts from 1.
int WordCount(const QString &Text, const TCharSet &Delimiters);
// 1-based position of the N-th word's first character, 0 when there is none.
int WordPosition(int N, const QString &Text, const TCharSet &Delimiters);
QString ExtractWord(int N, const QString &Text, const TCharSet &Delimiters);

// --- Characters --------------------------------------------------------------------

QString ReplaceChar(const QString &Text, QChar OldCh, QChar NewCh);
QString ReplaceCharsInSet(const QString &Text, const TCharSet &Chars, QChar NewCh);
QString RemoveChar(const QString &Text, QChar Ch);
QString RemoveCharsInSet(const QString &Text, const TCharSet &Chars);
// Every Old (with case) replaced left to right; an empty Old changes nothing.
QString ReplaceAllText(const QString &Text, const QString &Old, const QString &New);
// Position (1-based) of the first Ch at or after Start; Length + 1 when none;
// 0 when Start lies beyond the text.
int CharPosFrom(const QString &Text, QChar Ch, int Start);
// Occurrences of Ch in Text (every character counted).
int CountChar(const QString &Text, QChar Ch);
QString CharString(QChar Ch, int Count);
QString PadLeft(QChar Ch, const QString &Text, int Width);
QString PadRight(QChar Ch, const QString &Text, int Width);
// First Width characters of a longer text, else padded on the right.
QString FitLeft(const QString &Text, int Width, QChar Ch);
// Last Width characters of a longer text, else padded on the left.
QString FitRight(const QString &Text, int Width, QChar Ch);
QString UnderscoreToEmpty(const QString &Text);
QString EmptyToUnderscore(const QString &Text);

// --- Comparison ------------------------------------------------------------------------

// ASCII letters compared without case.
bool SameTextCI(const QString &A, const QString &B);
// False when exactly one is empty; else the shorter is a prefix of the longer (with case).
bool SameLeading(const QString &A, const QString &B);

// Case-insensitive match of the whole Text: "*" any run, "?" one character,
// "[set]" one of a set of characters and ranges ("[a-f]"), "[!set]" or
// "[^set]" one character outside it.
bool MatchesWildcard(const QString &Pattern, const QString &Text);
// The match's result code: 1 match, 2 the pattern ended before the text, 3 the
// text ended before the pattern, 4 a set did not match, 5 a character did not
// match, 6 a malformed pattern. Compares with case; MatchesWildcard lowers both.
int WildcardMatchCode(const QString &Pattern, const QString &Text);

// --- Warning ------------------------------------------------------------------------------

// True when the file exists; otherwise tells the user through GuiSupport
// (when there is one) "Nie odnaleziono pliku \r\n"<name>"" and returns False.
bool FileExistsOrWarn(const QString &FileName);

// --- Numbers carried by string-list items ------------------------------------------

// Lists whose items carry a number as their object.
inline void *NumberObject(int N) { return reinterpret_cast<void *>(intptr_t(N)); }
inline int ObjectNumber(void *Obj) { return int(reinterpret_cast<intptr_t>(Obj)); }

// A collection item holding lines of text and a note.
class TTextItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Note READ GetNote WRITE SetNote)

public:
  explicit TTextItem(TCollection *Collection);
  ~TTextItem() override;

  virtual QString GetNote() const;
  virtual void SetNote(const QString &Value);

  TStringList &GetStrings() { return FStrings; }
  const TStringList &GetStrings() const { return FStrings; }
  // Copies the lines.
  void SetStrings(const TStrings &Value);
  QString GetText() const { return FStrings.Text(); }
  void SetText(const QString &Value) { FStrings.SetText(Value); }

  // From another TTextItem: its lines and note, in one update of the collection.
  void Assign(TPersistent *Source) override;

protected:
  // "Strings<index>" while there are no lines, else the first line.
  QString GetDisplayName() const override;
  // Called after the lines or the note changed; nothing in the base.
  virtual void TextChanged() {}

private:
  TStringList FStrings;
  QString FNote;
};
