#pragma once
// Shared vocabulary of the cube library: keyed texts and the enumerations.

#include <QString>

// Every user-visible text of the cube library is fetched by key; the built-in
// English Text is the fallback when no translation is installed.
QString GetLocalizedText(const QString &Key, const QString &Text);

class TWideStringArray;

// A host's translations of the keyed texts: Keys sorted case-insensitively,
// Texts parallel to them. Nil (the default) means the built-in English texts;
// the library never installs one itself.
struct TTranslationTable {
  TWideStringArray *Keys = nullptr;
  TWideStringArray *Texts = nullptr;
};
extern TTranslationTable *TranslationTable;
