#pragma once
// Property storage: writes chosen published properties of components as
// key/value texts into named sections of any key/value store, reached through
// three callbacks (read, write, erase a section), and reads them back. What to
// store is a list of stored-property entries "Component.Property", each with
// its component attached (the list's objects).
//
// Layout for a component C with a property P in the main section S (the prefix
// of a listed component is C followed by "_"):
//
//   simple value          S: C_P=value
//   nested object         S: C_P<sub-property>=..., recursively (prefix C_P)
//   string list           S.C_P: Count=n, Item0=..., Item1=... (nothing when empty)
//   collection            S: C_P.Count=n; S.C_P: Item0_<item property>=..., recursively
//   component reference   S: C_P=Name or OwnerName.Name, "(null)" for nil
//
// Value texts: integers in decimal, characters as themselves, enumerations and
// Booleans by name, floats as the shortest text that reads back the same value
// with "." whatever the locale (currency exact), sets "[a,b]", variants as their
// text. Texts are trimmed of blanks and control characters; an empty text is
// written only for strings and characters.
//
// Loading takes the current value's text as the default, so a missing key keeps
// the property. Errors of one property (a text that is not a number, a failing
// setter) are swallowed and the property keeps its value; an integer that is
// not a number becomes 0. A string list's "Count" or a collection's ".Count"
// that is negative or exceeds the keys of its item section counts as not a
// number (the list is kept, the collection keeps its count).

#include "platform/classes/TypInfo.h"

#include <QString>
#include <functional>
#include <memory>

class TComponent;
class TStrings;

// The text that ends the key prefix of a listed component and of a collection item.
extern const QString sPropNameDelimiter;

// ComponentName + "." + PropertyName; empty when either name is empty.
QString CreateStoredItem(const QString &ComponentName, const QString &PropertyName);
// Splits Item at its first "." into trimmed halves; true when both are not empty.
bool ParseStoredItem(const QString &Item, QString &ComponentName, QString &PropertyName);
// The item with its component name replaced; empty when Item does not parse.
QString ReplaceComponentName(const QString &Item, const QString &NewName);
// Walks List from its last entry to its first, deleting entries that do not parse.
// FromForm: each entry's object becomes the component of its name among Root's
// components (no such component: the entry goes). Otherwise an entry with an
// object takes the object's current name and one without goes.
void UpdateStoredList(TComponent *Root, TStrings &List, bool FromForm);

class TPropsStorage {
public:
  using TReadString = std::function<QString(const QString &Section, const QString &Key, const QString &Default)>;
  using TWriteString = std::function<void(const QString &Section, const QString &Key, const QString &Value)>;
  using TEraseSection = std::function<void(const QString &Section)>;
  using TSectionKeyCount = std::function<int(const QString &Section)>;

  TPropsStorage();
  virtual ~TPropsStorage();

  // List: stored-property entries with their components as objects.
  void StoreProperties(TComponent *Root, TStrings &List);
  void LoadProperties(TComponent *Root, TStrings &List);
  // Every property of Object (none for nil) in name order, under Prefix in Section.
  void StoreObjectProps(QObject *Object, const QString &Prefix, const QString &Section);
  void LoadObjectProps(QObject *Object, const QString &Prefix, const QString &Section);

  QObject *Object = nullptr;
  // The root of the current run; nil between runs and in nested storages.
  TComponent *Owner = nullptr;
  QString Prefix;
  QString Section;
  TReadString OnReadString;           // without it every read is empty
  TWriteString OnWriteString;         // without it writes are dropped
  TEraseSection OnEraseSection;       // without it erasing does nothing
  TSectionKeyCount OnSectionKeyCount; // without it stored counts are not bounded

protected:
  virtual QString ReadString(const QString &ASection, const QString &Key, const QString &Default);
  virtual void WriteString(const QString &ASection, const QString &Key, const QString &Value);
  virtual void EraseSection(const QString &ASection);
  virtual QString MakeKey(const QString &Name) const;
  // A storage for nested objects; the caller copies the callbacks into it.
  virtual std::unique_ptr<TPropsStorage> CreateStorage();

private:
  std::unique_ptr<TPropsStorage> Nested(QObject *AObject, const QString &APrefix, const QString &ASection);
  QString ValueText(const TPropInfo &Info) const;
  void StoreProperty(const TPropInfo &Info);
  void LoadProperty(const TPropInfo &Info);
  void StoreClassProperty(const TPropInfo &Info);
  void LoadClassProperty(const TPropInfo &Info);
  // The stored count of an item section; -1 when it is not a number.
  int StoredCount(const QString &Text, const QString &ItemSection);
  void Run(TComponent *Root, TStrings &List, bool Store);

  int FDepth = 0;
};
