// Writing objects as XML.

#include "framework/core/JmStoreUtils.h"
#include "framework/core/JmStoreUtils_p.h"

#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"

#include <algorithm>

namespace {

// Variants: integers in decimal, floats and currency followed by "C", dates by
// "D" (both the shortest text that reads back the same value), Null and Empty
// as an empty text, anything else as its text.
QString VariantXmlText(const Variant &V) {
  if (VarIsNull(V) || VarIsEmpty(V))
    return QString();
  // Booleans count as ordinal too, so they are kept out here and reach VarToStr at the end of the
  // switch instead of being written as a number.
  if (VarIsOrdinal(V) && VarType(V) != varBoolean)
    return QString::number(V.AsInt64());
  switch (VarType(V)) {
  case varSingle: return ObjectText::SingleText(float(V.AsDouble())) + QLatin1Char('C');
  case varDouble: return ObjectText::FloatText(V.AsDouble()) + QLatin1Char('C');
  case varCurrency: return CurrToStr(V.AsCurrency(), XmlNumberSettings()) + QLatin1Char('C');
  case varDate: return ObjectText::FloatText(V.AsDateTime()) + QLatin1Char('D');
  default: return VarToStr(V);
  }
}

// The text of a value property; none for the kinds that are not written.
std::optional<QString> XmlValueText(const QObject *Object, const TPropInfo &Info) {
  // No value (nullopt) differs from an empty text: the first drops the property in any case, the
  // second only when SkipEmptyValues is on.
  switch (Info.Kind) {
  case TTypeKind::Integer:
  case TTypeKind::Char: return QString::number(GetOrdProp(Object, Info));
  case TTypeKind::Enumeration: return GetEnumName(Info, GetOrdProp(Object, Info));
  case TTypeKind::String: return GetStrProp(Object, Info);
  case TTypeKind::Set: {
    QStringList Names;
    SetToNames(Info, uint64_t(GetOrdProp(Object, Info)), Names);
    return Names.join(QLatin1Char(','));
  }
  case TTypeKind::Float:
    switch (Info.FloatType) {
    case TFloatType::Currency: return CurrToStr(GetCurrencyProp(Object, Info), XmlNumberSettings());
    case TFloatType::Single: return ObjectText::SingleText(float(GetFloatProp(Object, Info)));
    default: return ObjectText::FloatText(GetFloatProp(Object, Info));
    }
  case TTypeKind::Variant: return VariantXmlText(VariantFromQVariant(GetVariantProp(Object, Info)));
  default: return std::nullopt;
  }
}

bool IsOrdinalKind(TTypeKind Kind) {
  return Kind == TTypeKind::Integer || Kind == TTypeKind::Char || Kind == TTypeKind::Enumeration ||
         Kind == TTypeKind::Set;
}

} // namespace

// Returns false for a null object before anything is touched, so the last document and Text stay.
// Errors met while writing arrive as one EObjectReaderWriterError that carries their reason.
bool TObjReaderWriter::WriteToXml(QObject *Object) {
  if (!Object)
    return false;
  try {
    FXML.Clear();
    FXML.Root().Name = QStringLiteral("FORM");
    TXmlElement *Class = FXML.Root().Add(XmlClassName(Object));
    FPersist = GetStoredComponentPersist();
    FPath.clear();
    WriteElement(*Class, Object, 1);
    FPersist = nullptr;
    // Set last, so a write that fails half-way leaves the earlier Text in place.
    Text = Variant(FXML.SaveToString());
    return true;
  } catch (const std::exception &E) {
    FPersist = nullptr;
    // An exception skips the pop_back calls further down, which would leave pointers to objects in
    // FPath.
    FPath.clear();
    throw EObjectReaderWriterError(SObjectReadError + QLatin1Char('\n') + ReasonOf(E));
  }
}

// Object's element stands at depth Level + 1 and its property elements at Level + 2, so the check
// is made for the children before the first of them is added.
void TObjReaderWriter::WriteElement(TXmlElement &Element, QObject *Object, int Level) {
  // Level 1 is the class element, the second element of the document.
  if (Level + 2 > TXmlDocument::MaxDepth)
    throw Exception(QStringLiteral("%1: objects nested deeper than the document can hold").arg(ElementPath(Element)));
  // FPath holds the objects being written, from the outermost in. The pop afterwards matters: an
  // object met again in a sibling property is written again, and only one that contains itself is
  // left out.
  FPath.push_back(Object);
  for (const TXmlProp &Prop : XmlClassOf(Object->metaObject()).Props)
    WriteProperty(Element, Object, Level, Prop);
  FPath.pop_back();
}

void TObjReaderWriter::WriteProperty(TXmlElement &Element, QObject *Object, int Level, const TXmlProp &Prop) {
  const TPropInfo &Info = *Prop.Info;
  if (FPersist && !FPersist->IsPropertyStored(Info.Name))
    return;
  if (Prop.Stored == TXmlStored::Never || (Prop.Stored == TXmlStored::ByMethod && !IsStoredSpecifier(Object, Info.Prop)))
    return;
  if (Info.Kind == TTypeKind::Class) {
    switch (Info.ClassKind) {
    case TClassKind::StringList: {
      // A list goes out as one comma text and returns here, so an empty one still gets its element
      // even with SkipEmptyValues on.
      const TStringList Lines(GetStringsProp(Object, Info));
      Element.Add(Info.Name, Lines.CommaText());
      return;
    }
    case TClassKind::Collection:
    case TClassKind::Persistent:
    case TClassKind::Component: WriteObjectElement(Element, Info.Name, GetObjectProp(Object, Info), Level); return;
    default: return;
    }
  }
  std::optional<QString> Text = XmlValueText(Object, Info);
  if (!Text || (SkipEmptyValues && Text->isEmpty()))
    return;
  // A property without a declared default passes this test whatever its value. With a default of
  // 5, a value of 5 is left out and 6 is written.
  if (SkipDefaultValues && IsOrdinalKind(Info.Kind) && Prop.DefaultOrd && *Prop.DefaultOrd == GetOrdProp(Object, Info))
    return;
  Element.Add(Info.Name, EscapeText ? EscapeXmlValue(*Text) : *Text);
}

void TObjReaderWriter::WriteObjectElement(TXmlElement &Element, const QString &Name, QObject *Value, int Level) {
  // A nil object, and one being written further out (a cycle), are left out.
  if (!Value || std::find(FPath.begin(), FPath.end(), Value) != FPath.end())
    return;
  auto *Collection = qobject_cast<TCollection *>(Value);
  // Without CollectionElement a collection gets no element of its own: its properties and items go
  // straight into the parent's element, and Own is then Element itself.
  TXmlElement *Own = Collection && !CollectionElement ? &Element : Element.Add(Name);
  WriteElement(*Own, Value, Level + 1);
  if (Collection && Collection->Count() > 0) {
    TXmlElement *Items = Own->Add(QStringLiteral("CollectionItems."));
    // WriteElement has popped the collection by now. It is pushed again so that an item's property
    // leading back to it counts as a cycle.
    FPath.push_back(Collection);
    for (int I = 0; I < Collection->Count(); ++I) {
      TCollectionItem *Item = Collection->Items(I);
      // The collection counts as Level + 1 and the items' element as Level + 2, so an item is
      // Level + 3: from the class element, 4.
      WriteElement(*Items->Add(XmlClassName(Item)), Item, Level + 3);
    }
    FPath.pop_back();
  }
  // Below the class element an element left empty goes.
  if (Own != &Element && Level > 1 && Own->IsEmpty())
    Element.DeleteLast();
}
