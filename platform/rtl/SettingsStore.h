#pragma once
// The per-user settings store that stands where the registry stood: one INI
// file under the user's configuration folder. A key path written with "\"
// ("Programy Quistra\kelmo\Reports") is a group path; values are texts.
// Readers that want numbers, dates or booleans convert the text themselves.

#include <QString>

// The store's file: <user configuration folder>/Quistra/settings.ini unless
// set otherwise (tests point it at a temporary file; empty restores the default).
QString SettingsStoreFileName();
void SetSettingsStoreFileName(const QString &FileName);

// False (and Value untouched) when the key or the value does not exist.
bool ReadSettingsText(const QString &Key, const QString &Ident, QString &Value);
void WriteSettingsText(const QString &Key, const QString &Ident, const QString &Value);
void DeleteSettingsValue(const QString &Key, const QString &Ident);
