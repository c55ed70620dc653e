/*
 * Keeps an INI text as a list of sections, each with its entries in order, and finds both through
 * hashes from lower-case names to positions. Reads go through Find, while writes go through Open,
 * which adds a missing section. SetText parses a text into these lists and GetText writes them out
 * again; both split lines with ForEachLine, so a value's own line breaks survive the round trip.
 * The hashes hold positions, so whatever shifts sections or entries must renew them.
 */
#include "platform/rtl/IniFiles.h"

namespace {

// Trims characters up to the blank, as the platform's Trim does.
QStringView Trimmed(QStringView S) {
  qsizetype B = 0, E = S.size();
  while (B < E && S[B].unicode() <= 32)
    ++B;
  while (E > B && S[E - 1].unicode() <= 32)
    --E;
  return S.mid(B, E - B);
}

// Calls Line(text, break after it) for each line of Text.
template <class F> void ForEachLine(QStringView Text, F &&Line) {
  // Breaks are handed over as they stand: "a\r\n\nb" gives ("a", CR LF), ("", LF) and ("b", no
  // break). A text that ends with a break yields no empty line after it.
  qsizetype Start = 0;
  const qsizetype N = Text.size();
  for (qsizetype I = 0; I < N; ++I) {
    const QChar C = Text[I];
    if (C != u'\r' && C != u'\n')
      continue;
    const qsizetype BreakLength = (C == u'\r' && I + 1 < N && Text[I + 1] == u'\n') ? 2 : 1;
    Line(Text.mid(Start, I - Start), Text.mid(I, BreakLength));
    // Steps over the LF of a CR LF, which would otherwise count as a second, empty line.
    I += BreakLength - 1;
    Start = I + 1;
  }
  if (Start < N)
    Line(Text.mid(Start), QStringView());
}

} // namespace

TMemIniFile::TMemIniFile() = default;
TMemIniFile::~TMemIniFile() = default;

// The pointer stays good while other sections are added, because the vector holds unique_ptrs and
// only those move. It ends with EraseSection of that section or Clear.
TMemIniFile::TSection *TMemIniFile::Find(const QString &Section) const {
  const auto It = FSectionIndex.constFind(Section.toLower());
  return It == FSectionIndex.cend() ? nullptr : FSections[size_t(*It)].get();
}

TMemIniFile::TSection &TMemIniFile::Open(const QString &Section) {
  if (TSection *S = Find(Section))
    return *S;
  // The size before the push is the position the new section gets.
  FSectionIndex.insert(Section.toLower(), int(FSections.size()));
  FSections.push_back(std::make_unique<TSection>());
  FSections.back()->Name = Section;
  return *FSections.back();
}

QString TMemIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const {
  const TSection *S = Find(Section);
  if (!S)
    return Default;
  const auto It = S->Keys.constFind(Key.toLower());
  if (It == S->Keys.cend())
    return Default;
  // With a repeated key this is its first line; if that one has no "=", Default is returned even
  // when a later line has a value.
  const TEntry &E = S->Entries[size_t(*It)];
  return E.HasValue ? E.Value : Default;
}

void TMemIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value) {
  TSection &S = Open(Section);
  const QString Lower = Key.toLower();
  const auto It = S.Keys.constFind(Lower);
  if (It != S.Keys.cend()) {
    TEntry &E = S.Entries[size_t(*It)];
    E.Value = Value;
    E.HasValue = true;
    return;
  }
  S.Keys.insert(Lower, int(S.Entries.size()));
  S.Entries.push_back({Key, Value, true});
}

void TMemIniFile::EraseSection(const QString &Section) {
  const auto It = FSectionIndex.constFind(Section.toLower());
  if (It == FSectionIndex.cend())
    return;
  // Sections behind the erased one move down by one, so the whole index is built anew below.
  FSections.erase(FSections.begin() + *It);
  FSectionIndex.clear();
  for (size_t I = 0; I < FSections.size(); ++I)
    FSectionIndex.insert(FSections[I]->Name.toLower(), int(I));
}

bool TMemIniFile::SectionExists(const QString &Section) const { return Find(Section) != nullptr; }

int TMemIniFile::KeyCount(const QString &Section) const {
  const TSection *S = Find(Section);
  return S ? int(S->Entries.size()) : 0;
}

QStringList TMemIniFile::Sections() const {
  QStringList Result;
  for (const auto &S : FSections)
    Result.append(S->Name);
  return Result;
}

void TMemIniFile::Clear() {
  FSections.clear();
  FSectionIndex.clear();
}

QString TMemIniFile::GetText() const {
  QString Out;
  for (const auto &S : FSections) {
    Out += QLatin1Char('[');
    Out += S->Name;
    Out += QLatin1String("]\r\n");
    for (const TEntry &E : S->Entries) {
      Out += E.Key;
      if (E.HasValue) {
        Out += QLatin1Char('=');
        bool First = true;
        ForEachLine(E.Value, [&](QStringView Line, QStringView Break) {
          if (!First)
            Out += QLatin1Char('\t');
          Out += Line;
          Out += Break;
          First = false;
        });
        // A value that ends with a break continues on one empty line.
        if (!E.Value.isEmpty() && (E.Value.back() == u'\r' || E.Value.back() == u'\n'))
          Out += QLatin1Char('\t');
      }
      Out += QLatin1String("\r\n");
    }
    Out += QLatin1String("\r\n");
  }
  return Out;
}

void TMemIniFile::SetText(const QString &Text) {
  Clear();
  // Set only from Open, so it stays valid while later lines add sections.
  TSection *Current = nullptr;
  int Continued = -1; // the entry whose value a TAB line continues
  QString FirstLine;  // its key line's value, not trimmed at the right
  QStringView PreviousBreak;
  ForEachLine(Text, [&](QStringView Raw, QStringView Break) {
    const QStringView Before = PreviousBreak;
    PreviousBreak = Break;
    if (Continued >= 0 && Raw.startsWith(u'\t')) {
      TEntry &E = Current->Entries[size_t(Continued)];
      // Only the first continuation swaps in the untrimmed text; null then marks it as used, so
      // further lines append. For "k=a", LF, TAB "b" the value becomes "a", then "a" LF "b".
      if (!FirstLine.isNull()) {
        E.Value = FirstLine;
        FirstLine = QString();
      }
      E.Value += Before;
      E.Value += Raw.mid(1);
      return;
    }
    Continued = -1;
    const QStringView Line = Trimmed(Raw);
    if (Line.isEmpty() || Line.startsWith(u';'))
      return;
    // A single character cannot pass both tests, so at least two are there to cut off.
    if (Line.startsWith(u'[') && Line.endsWith(u']')) {
      Current = &Open(Trimmed(Line.mid(1, Line.size() - 2)).toString());
      return;
    }
    if (!Current)
      return;
    const qsizetype Eq = Line.indexOf(u'=');
    TEntry E;
    if (Eq < 0) {
      E.Key = Line.toString();
      E.HasValue = false;
    } else {
      E.Key = Trimmed(Line.left(Eq)).toString();
      E.Value = Trimmed(Line.mid(Eq + 1)).toString();
      E.HasValue = true;
      // Blanks before a line break belong to a continued value, so the right end is kept here; a
      // value that stays on one line keeps the trimmed form.
      const QStringView Rest = Raw.mid(Raw.indexOf(u'=') + 1);
      qsizetype Lead = 0;
      while (Lead < Rest.size() && Rest[Lead].unicode() <= 32)
        ++Lead;
      FirstLine = Rest.mid(Lead).toString();
      // An empty first line must not be null, or it would pass for one already used.
      if (FirstLine.isNull())
        FirstLine = QLatin1String("");
    }
    const QString Lower = E.Key.toLower();
    // A repeated key keeps pointing at its first entry; the later line is still stored, counted
    // and written out.
    if (!Current->Keys.contains(Lower))
      Current->Keys.insert(Lower, int(Current->Entries.size()));
    if (E.HasValue)
      Continued = int(Current->Entries.size());
    Current->Entries.push_back(std::move(E));
  });
}
