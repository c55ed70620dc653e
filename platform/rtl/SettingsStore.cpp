#include "platform/rtl/SettingsStore.h"

#include "platform/rtl/ConfigFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString &OverrideFileName() {
  static QString Name;
  return Name;
}

// "A\B\C" and "A/B/C" name the same group; empty parts are dropped.
QString GroupPath(const QString &Key, const QString &Ident) {
  QString Path = Key;
  Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QStringList Parts = Path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  Parts.append(Ident);
  return Parts.join(QLatin1Char('/'));
}

// QSettings reads the store's file only once it passed the check of configuration files:
// it would wait on a named pipe for ever. A missing file is an empty store.
void CheckStoreFile() {
  const QString FileName = SettingsStoreFileName();
  if (QFileInfo::exists(FileName) || QFileInfo(FileName).isSymLink())
    CheckConfigFile(FileName);
}

} // namespace

QString SettingsStoreFileName() {
  if (!OverrideFileName().isEmpty())
    return OverrideFileName();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Quistra/settings.ini");
}

void SetSettingsStoreFileName(const QString &FileName) { OverrideFileName() = FileName; }

bool ReadSettingsText(const QString &Key, const QString &Ident, QString &Value) {
  CheckStoreFile();
  QSettings Store(SettingsStoreFileName(), QSettings::IniFormat);
  const QVariant V = Store.value(GroupPath(Key, Ident));
  if (!V.isValid())
    return false;
  Value = V.toString();
  return true;
}

void WriteSettingsText(const QString &Key, const QString &Ident, const QString &Value) {
  CheckStoreFile();
  QSettings Store(SettingsStoreFileName(), QSettings::IniFormat);
  Store.setValue(GroupPath(Key, Ident), Value);
}

void DeleteSettingsValue(const QString &Key, const QString &Ident) {
  CheckStoreFile();
  QSettings Store(SettingsStoreFileName(), QSettings::IniFormat);
  Store.remove(GroupPath(Key, Ident));
}
