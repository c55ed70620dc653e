/*
 * Saves and restores component properties as text, filed by section and key through the
 * OnReadString, OnWriteString and OnEraseSection handlers. Run walks a list of
 * "Component.Property" items whose Objects hold the components, so UpdateStoredList must have
 * filled these pointers from the form first. For each item it sets Object and Prefix, which
 * StoreProperty and LoadProperty use to reach the value and build its key. Sub-objects and
 * collection items are handled by a nested storage with its own Object, Prefix and Section.
 * Storing and loading build their keys separately, so a change to one side needs the same change
 * on the other.
 */
#include "framework/core/JPropsStorage.h"

#include "framework/core/JClasses.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/Component.h"
#include "platform/classes/ObjectText.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/WideText.h"

#include <map>

// Part of the stored key, as in "Edit1_Text"; with another delimiter, values saved earlier would
// no longer be found.
const QString sPropNameDelimiter = QStringLiteral("_");

namespace {

// Fixed settings keep the stored numbers independent of the user's locale.
const TFormatSettings &DotSettings() {
  static const TFormatSettings S = TFormatSettings::English();
  return S;
}

// Reads a float written with "." (or the locale's separator).
bool ParseFloat(const QString &Text, double &Value) {
  // The dot form goes first because that is how values are stored; "1,5" fails there and is then
  // tried with the locale's separator.
  return TryStrToFloat(Text, Value, DotSettings()) || TryStrToFloat(Text, Value);
}

// An unnamed owner is known by its class without the leading T, so TMainForm gives "MainForm".
QString ReferenceOwnerName(const TComponent *Owner) {
  if (!Owner->Name().isEmpty())
    return Owner->Name();
  const QString Class = Owner->ClassName();
  return Class.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) ? Class.mid(1) : Class;
}

// Stops the recursion when objects refer back to each other through their properties, before the
// stack runs out.
constexpr int MaxDepth = 256;

} // namespace

QString CreateStoredItem(const QString &ComponentName, const QString &PropertyName) {
  if (ComponentName.isEmpty() || PropertyName.isEmpty())
    return QString();
  return ComponentName + QLatin1Char('.') + PropertyName;
}

// Splits at the first dot, so "Panel1.Font.Size" gives "Panel1" and "Font.Size". If a half is
// empty the result is false, though both outputs have been set.
bool ParseStoredItem(const QString &Item, QString &ComponentName, QString &PropertyName) {
  const qsizetype Dot = Item.indexOf(QLatin1Char('.'));
  if (Item.isEmpty() || Dot < 0)
    return false;
  ComponentName = Item.left(Dot).trimmed();
  PropertyName = Item.mid(Dot + 1).trimmed();
  return !ComponentName.isEmpty() && !PropertyName.isEmpty();
}

QString ReplaceComponentName(const QString &Item, const QString &NewName) {
  QString Component, Property;
  if (!ParseStoredItem(Item, Component, Property))
    return QString();
  return CreateStoredItem(NewName, Property);
}

// With FromForm, names are looked up under Root and the pointers stored in Objects; without it,
// the names are rewritten from those pointers, which follows renamed components. Items that do not
// parse or have no component are removed. The loop runs backwards so that a deletion does not
// shift items still to be visited.
void UpdateStoredList(TComponent *Root, TStrings &List, bool FromForm) {
  for (int I = List.Count() - 1; I >= 0; --I) {
    QString Component, Property;
    if (!ParseStoredItem(List.Strings(I), Component, Property)) {
      List.Delete(I);
      continue;
    }
    if (FromForm) {
      TComponent *Found = Root ? Root->FindComponent(Component) : nullptr;
      if (!Found)
        List.Delete(I);
      else
        List.SetObjects(I, Found);
      continue;
    }
    // The cast is unchecked, so Objects must hold live TComponent pointers or null.
    auto *Object = static_cast<TComponent *>(List.Objects(I));
    if (!Object)
      List.Delete(I);
    else
      List.SetStrings(I, ReplaceComponentName(List.Strings(I), Object->Name()));
  }
}

TPropsStorage::TPropsStorage() = default;
TPropsStorage::~TPropsStorage() = default;

// With no handler the result is empty text, not Default.
QString TPropsStorage::ReadString(const QString &ASection, const QString &Key, const QString &Default) {
  return OnReadString ? OnReadString(ASection, Key, Default) : QString();
}

void TPropsStorage::WriteString(const QString &ASection, const QString &Key, const QString &Value) {
  if (OnWriteString)
    OnWriteString(ASection, Key, Value);
}

void TPropsStorage::EraseSection(const QString &ASection) {
  if (OnEraseSection)
    OnEraseSection(ASection);
}

QString TPropsStorage::MakeKey(const QString &Name) const { return Prefix + Name; }

std::unique_ptr<TPropsStorage> TPropsStorage::CreateStorage() { return std::make_unique<TPropsStorage>(); }

std::unique_ptr<TPropsStorage> TPropsStorage::Nested(QObject *AObject, const QString &APrefix,
                                                     const QString &ASection) {
  // While loading, LoadProperty catches this exception and skips the property; while storing, it
  // reaches the caller.
  if (FDepth >= MaxDepth)
    throw Exception(
        QStringLiteral("Stored properties nested deeper than %1 levels under %2").arg(MaxDepth).arg(APrefix));
  std::unique_ptr<TPropsStorage> S = CreateStorage();
  S->OnReadString = OnReadString;
  S->OnWriteString = OnWriteString;
  S->OnEraseSection = OnEraseSection;
  S->OnSectionKeyCount = OnSectionKeyCount;
  S->Object = AObject;
  S->Prefix = APrefix;
  S->Section = ASection;
  S->FDepth = FDepth + 1;
  return S;
}

void TPropsStorage::StoreProperties(TComponent *Root, TStrings &List) { Run(Root, List, true); }

void TPropsStorage::LoadProperties(TComponent *Root, TStrings &List) { Run(Root, List, false); }

void TPropsStorage::Run(TComponent *Root, TStrings &List, bool Store) {
  UpdateStoredList(Root, List, false);
  // Caches the property list per component, so several items of one component build it once.
  std::map<QObject *, TPropInfoList> Props;
  Owner = Root;
  // Clears the object pointers on every way out, exceptions included, so none outlives the run.
  struct TEnd {
    TPropsStorage *S;
    ~TEnd() {
      S->Owner = nullptr;
      S->Object = nullptr;
    }
  } End{this};
  for (int I = 0; I < List.Count(); ++I) {
    QString Component, Property;
    // A component without a name gets an empty item from UpdateStoredList and is skipped here.
    if (!ParseStoredItem(List.Strings(I), Component, Property))
      continue;
    auto *Target = static_cast<TComponent *>(List.Objects(I));
    auto It = Props.find(Target);
    if (It == Props.end())
      It = Props.emplace(Target, TPropInfoList(Target, TTypeKinds::Properties())).first;
    Object = Target;
    Prefix = Target->Name() + sPropNameDelimiter;
    if (const TPropInfo *Info = It->second.Find(Property)) {
      if (Store)
        StoreProperty(*Info);
      else
        LoadProperty(*Info);
    }
  }
}

// The nested storage leaves this one's Object and Prefix unchanged, so the caller can go on with
// its next property after the recursion.
void TPropsStorage::StoreObjectProps(QObject *AObject, const QString &APrefix, const QString &ASection) {
  if (!AObject)
    return;
  const auto S = Nested(AObject, APrefix, ASection);
  const TPropInfoList List(AObject, TTypeKinds::Properties());
  for (int I = 0; I < List.Count(); ++I)
    S->StoreProperty(*List.Items(I));
}

void TPropsStorage::LoadObjectProps(QObject *AObject, const QString &APrefix, const QString &ASection) {
  if (!AObject)
    return;
  const auto S = Nested(AObject, APrefix, ASection);
  const TPropInfoList List(AObject, TTypeKinds::Properties());
  for (int I = 0; I < List.Count(); ++I)
    S->LoadProperty(*List.Items(I));
}

// --- Storing ----------------------------------------------------------------------

QString TPropsStorage::ValueText(const TPropInfo &Info) const {
  switch (Info.Kind) {
  case TTypeKind::Integer:
  case TTypeKind::Int64: return QString::number(GetOrdProp(Object, Info));
  case TTypeKind::Char:
  case TTypeKind::String: return GetStrProp(Object, Info);
  case TTypeKind::Enumeration: return GetEnumProp(Object, Info);
  case TTypeKind::Float:
    switch (Info.FloatType) {
    case TFloatType::Currency: return CurrToStr(GetCurrencyProp(Object, Info), DotSettings());
    // Narrowed to float first: 0.1 kept as a single widens to 0.10000000149011612 as a double.
    case TFloatType::Single: return ObjectText::SingleText(float(GetFloatProp(Object, Info)));
    default: return ObjectText::FloatText(GetFloatProp(Object, Info));
    }
  case TTypeKind::Set: return GetSetProp(Object, Info);
  case TTypeKind::Variant: return VarToStr(VariantFromQVariant(GetVariantProp(Object, Info)));
  default: return QString();
  }
}

// Class properties are handled outside the try, so their errors can reach the caller. A simple
// value that cannot be read counts as empty.
void TPropsStorage::StoreProperty(const TPropInfo &Info) {
  if (Info.Kind == TTypeKind::Class) {
    StoreClassProperty(Info);
    return;
  }
  QString Text;
  try {
    Text = WideTrim(ValueText(Info));
  } catch (const std::exception &) {
    Text.clear();
  }
  // Empty text is a real value for strings and chars. For other kinds nothing is written, and an
  // earlier stored value stays.
  if (!Text.isEmpty() || Info.Kind == TTypeKind::String || Info.Kind == TTypeKind::Char)
    WriteString(Section, MakeKey(Info.Name), Text);
}

// List lines and collection items get a section of their own: section "Form1", prefix "Memo1_" and
// property "Lines" give "Form1.Memo1_Lines".
void TPropsStorage::StoreClassProperty(const TPropInfo &Info) {
  const QString ItemSection = Section + QLatin1Char('.') + Prefix + Info.Name;
  switch (Info.ClassKind) {
  case TClassKind::StringList: {
    // Erased first, so a list that became shorter leaves no old lines behind.
    EraseSection(ItemSection);
    const QStringList Lines = GetStringsProp(Object, Info);
    if (Lines.isEmpty())
      return;
    WriteString(ItemSection, QStringLiteral("Count"), QString::number(Lines.size()));
    for (qsizetype I = 0; I < Lines.size(); ++I)
      WriteString(ItemSection, QStringLiteral("Item%1").arg(I), Lines[I]);
    return;
  }
  case TClassKind::Collection: {
    EraseSection(ItemSection);
    auto *Collection = qobject_cast<TCollection *>(GetObjectProp(Object, Info));
    if (!Collection)
      return;
    // The count lies in the parent section, under a key such as "Grid1_Columns.Count", while the
    // items' values go to ItemSection under keys such as "Item0_Width".
    WriteString(Section, MakeKey(Info.Name + QLatin1String(".Count")), QString::number(Collection->Count()));
    for (int I = 0; I < Collection->Count(); ++I)
      StoreObjectProps(Collection->Items(I), QStringLiteral("Item%1").arg(I) + sPropNameDelimiter, ItemSection);
    StoreObjectProps(Collection, Prefix + Info.Name, Section);
    return;
  }
  case TClassKind::Component: {
    const auto *C = qobject_cast<const TComponent *>(GetObjectProp(Object, Info));
    // The marker tells a reference that is null from one that was never stored.
    QString Text = QStringLiteral("(null)");
    if (C) {
      Text = C->Name();
      // A component of another owner is qualified, as in "DataModule1.Table1", so that loading
      // knows where to search.
      if (C->Owner() && C->Owner() != Owner)
        Text = ReferenceOwnerName(C->Owner()) + QLatin1Char('.') + Text;
    }
    WriteString(Section, MakeKey(Info.Name), Text);
    return;
  }
  // No delimiter follows the property name, so the size of a font is filed as "Label1_FontSize".
  case TClassKind::Persistent: StoreObjectProps(GetObjectProp(Object, Info), Prefix + Info.Name, Section); return;
  default: return;
  }
}

// --- Loading ----------------------------------------------------------------------

int TPropsStorage::StoredCount(const QString &Text, const QString &ItemSection) {
  // Returns -1 for text that is no count. When the handler is set, a count above the number of
  // keys in the section is refused too, so a damaged value cannot cause a huge allocation or loop.
  bool Ok = false;
  const int N = WideTrim(Text).toInt(&Ok);
  if (!Ok || N < 0)
    return -1;
  if (OnSectionKeyCount && N > OnSectionKeyCount(ItemSection))
    return -1;
  return N;
}

void TPropsStorage::LoadProperty(const TPropInfo &Info) {
  try {
    if (Info.Kind == TTypeKind::Class) {
      LoadClassProperty(Info);
      return;
    }
    // Tested after the class branch, because the contents of a read-only sub-object can still be
    // loaded.
    if (!Info.Writable())
      return;
    // The present value serves as the default, so a handler that returns the default for a missing
    // key leaves the property's value in place.
    const QString Default = WideTrim(ValueText(Info));
    const QString Value = WideTrim(ReadString(Section, MakeKey(Info.Name), Default));
    switch (Info.Kind) {
    case TTypeKind::Integer: {
      bool Ok = false;
      const qlonglong V = Value.toLongLong(&Ok);
      // Text that is no number or is out of range sets 0: with a range of 0 to 255, "300" and "-1"
      // both give 0. The V < 0 test keeps a permitted negative number from turning into a huge
      // unsigned one in the cast.
      SetOrdProp(Object, Info, Ok && V >= Info.MinValue && (V < 0 || uint64_t(V) <= Info.MaxValue) ? V : 0);
      return;
    }
    case TTypeKind::Int64: {
      bool Ok = false;
      const qlonglong V = Value.toLongLong(&Ok);
      if (Ok)
        SetInt64Prop(Object, Info, V);
      return;
    }
    case TTypeKind::Char:
      if (!Value.isEmpty())
        SetStrProp(Object, Info, Value.left(1));
      return;
    case TTypeKind::Enumeration: SetEnumProp(Object, Info, Value); return;
    case TTypeKind::Float: {
      if (Info.FloatType == TFloatType::Currency) {
        Currency C;
        if (TryStrToCurr(Value, C, DotSettings()) || TryStrToCurr(Value, C))
          SetCurrencyProp(Object, Info, C);
        return;
      }
      double V = 0;
      if (ParseFloat(Value, V))
        SetFloatProp(Object, Info, V);
      return;
    }
    case TTypeKind::String: SetStrProp(Object, Info, Value); return;
    case TTypeKind::Set: SetSetProp(Object, Info, Value); return;
    case TTypeKind::Variant:
      // Keeps an unset variant unset instead of turning it into an empty string.
      if (!Value.isEmpty() || GetVariantProp(Object, Info).isValid())
        SetVariantProp(Object, Info, QVariant(Value));
      return;
    default: return;
    }
  } catch (const std::exception &) {
    // One property's error leaves that property as it was.
  }
}

void TPropsStorage::LoadClassProperty(const TPropInfo &Info) {
  const QString ItemSection = Section + QLatin1Char('.') + Prefix + Info.Name;
  switch (Info.ClassKind) {
  case TClassKind::StringList: {
    const int N = StoredCount(ReadString(ItemSection, QStringLiteral("Count"), QStringLiteral("0")), ItemSection);
    // A count that is missing, zero or refused leaves the present lines alone.
    if (N <= 0 || !Info.Writable())
      return;
    QStringList Lines;
    Lines.reserve(N);
    for (int I = 0; I < N; ++I)
      Lines.append(ReadString(ItemSection, QStringLiteral("Item%1").arg(I), QString()));
    SetStringsProp(Object, Info, Lines);
    return;
  }
  case TClassKind::Collection: {
    auto *Collection = qobject_cast<TCollection *>(GetObjectProp(Object, Info));
    if (!Collection)
      return;
    const QString Current = QString::number(Collection->Count());
    // The present count is the default, and it is also used when the stored one is refused, so the
    // existing items are then kept and loaded in place.
    int N = StoredCount(ReadString(Section, MakeKey(Info.Name + QLatin1String(".Count")), Current), ItemSection);
    if (N < 0)
      N = Collection->Count();
    Collection->BeginUpdate();
    struct TEnd {
      TCollection *C;
      ~TEnd() { C->EndUpdate(); }
    } End{Collection};
    // With 3 items present and 5 stored, the collection is emptied and 5 are added. With equal
    // counts the items are reused and keep whatever was not stored.
    const bool Refill = N != Collection->Count();
    if (Refill)
      Collection->Clear();
    for (int I = 0; I < N; ++I) {
      TCollectionItem *Item = Refill ? Collection->Add() : Collection->Items(I);
      LoadObjectProps(Item, QStringLiteral("Item%1").arg(I) + sPropNameDelimiter, ItemSection);
    }
    LoadObjectProps(Collection, Prefix + Info.Name, Section);
    return;
  }
  case TClassKind::Component: {
    if (!Info.Writable())
      return;
    // Empty text means nothing was stored, so the reference stays; only "(null)" clears it.
    const QString Text = WideTrim(ReadString(Section, MakeKey(Info.Name), QString()));
    if (Text.isEmpty())
      return;
    if (Text.compare(QLatin1String("(null)"), Qt::CaseInsensitive) == 0) {
      SetObjectProp(Object, Info, nullptr);
      return;
    }
    const qsizetype Dot = Text.indexOf(QLatin1Char('.'));
    const QString OwnerName = Dot < 0 ? QString() : Text.left(Dot).trimmed();
    const QString Name = (Dot < 0 ? Text : Text.mid(Dot + 1)).trimmed();
    // A name without an owner part is searched in the root component of the run, a qualified one
    // in the form or data module found by name. If no container is found, the reference stays as
    // it was.
    QObject *Container = Owner;
    if (!OwnerName.isEmpty() && GuiSupport)
      Container = GuiSupport->FindFormOrDataModule(OwnerName);
    if (Container)
      SetObjectProp(Object, Info, FindOwnedComponent(Container, Name));
    return;
  }
  case TClassKind::Persistent: LoadObjectProps(GetObjectProp(Object, Info), Prefix + Info.Name, Section); return;
  default: return;
  }
}
