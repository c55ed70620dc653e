#pragma once
// Shared vocabulary of the cube library: keyed texts and the enumerations.

#include <QString>

// Every user-visible text of the cube library is fetched by key; the built-in
// English Text is the fallback when no translation is installed.
QString GetLocalizedText(const QString &Key, const QString &Text);
