#pragma once
// An INI text held in memory (no file behind it): named sections of key=value
// lines. Section and key names ignore case.
//
// Written form (GetText): each section in order of creation as a line
// "[" + name + "]", its lines "key=value" in order of first write, then an empty
// line; every line ends with CR LF. Writing a key again replaces its value in
// place. A value holding line breaks continues on lines that begin with a TAB,
// the break kept as it was, so it reads back whole and no line of it can become
// a key or a section.
//
// Read form (SetText, which replaces the whole content): lines end at CR LF, LF
// or CR and are trimmed; empty lines and lines beginning with ";" are skipped; a
// line "[" ... "]" opens the section named by the trimmed text between the
// brackets (an existing one again when the name repeats); other lines belong to
// the open section (lines before the first section are dropped). In a line with
// "=" the texts before and after the first "=" are trimmed; a line without "="
// is a key without value (kept in the text, never read). A line beginning with
// a TAB right after a key line or its continuation continues that value.

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TMemIniFile {
public:
  TMemIniFile();
  ~TMemIniFile();
  TMemIniFile(const TMemIniFile &) = delete;
  TMemIniFile &operator=(const TMemIniFile &) = delete;

  // The key's value; Default when the section or the key is missing.
  QString ReadString(const QString &Section, const QString &Key, const QString &Default) const;
  void WriteString(const QString &Section, const QString &Key, const QString &Value);
  void EraseSection(const QString &Section);
  bool SectionExists(const QString &Section) const;
  // The lines of a section (keys with or without value); 0 when it is missing.
  int KeyCount(const QString &Section) const;
  QStringList Sections() const;
  void Clear();

  QString GetText() const;
  void SetText(const QString &Text);

private:
  struct TEntry {
    QString Key;
    QString Value;
    bool HasValue;
  };
  struct TSection {
    QString Name;
    std::vector<TEntry> Entries;
    QHash<QString, int> Keys; // lower-case key -> first entry
  };
  TSection *Find(const QString &Section) const;
  TSection &Open(const QString &Section);

  std::vector<std::unique_ptr<TSection>> FSections;
  QHash<QString, int> FSectionIndex; // lower-case name -> position
};
