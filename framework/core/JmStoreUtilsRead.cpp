// Reading XML into objects: every value is converted and every collection item
// made aside first (the plan); only a document that fits the object as a whole
// is then applied.

#include "framework/core/JmStoreUtils.h"
#include "framework/core/JmStoreUtils_p.h"

#include "framework/core/JSysUtils.h"
#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/StringList.h"

#include <functional>
#include <limits>

// The settings a read makes, in document order. Items made for collections stay
// the plan's until their collection takes them.
class TObjReadPlan {
public:
  // The collection to refill and the positions of its new items in FStaged. Positions are used
  // because FStaged grows while the document is checked, which would invalidate pointers into it.
  struct TRefill {
    QPointer<TCollection> Collection;
    std::vector<size_t> Slots;
  };

  TObjReadPlan() = default;
  // The recorded steps capture this plan's address and its destructor deletes items, so a copy
  // would run steps on the wrong plan and delete items twice.
  TObjReadPlan(const TObjReadPlan &) = delete;
  TObjReadPlan &operator=(const TObjReadPlan &) = delete;
  // Deletes the items no collection has taken, as happens when a later value of the document is
  // rejected. Slots already handed over are null and are skipped.
  ~TObjReadPlan() {
    for (TStaged &S : FStaged)
      // An item whose collection went meanwhile cannot be unlinked safely; it is left.
      if (S.Item && S.Collection)
        delete S.Item;
  }

  // Step runs only while Target exists.
  void Then(QObject *Target, std::function<void()> Step) {
    // An earlier step may destroy the target, for example by clearing the collection it belongs
    // to; the QPointer then turns null and the step is skipped.
    FSteps.push_back([Guard = QPointer<QObject>(Target), Step = std::move(Step)] {
      if (Guard)
        Step();
    });
  }

  // Opens the collection's update bracket, clears it and inserts the items
  // staged for it.
  std::shared_ptr<TRefill> BeginRefill(TCollection *Collection) {
    // Shared with the recorded step because the slots are filled later by Stage; when the step
    // runs it sees every item added since.
    auto Refill = std::make_shared<TRefill>();
    Refill->Collection = Collection;
    FSteps.push_back([this, Refill] {
      TCollection *C = Refill->Collection;
      if (!C)
        return;
      C->BeginUpdate();
      // Noted as open only after BeginUpdate has returned, so the clean-up in Run does not close a
      // bracket that failed to open.
      FOpen.push_back(C);
      // The old items go only here, when the plan runs, so a document that fails its checks leaves
      // them in place.
      C->Clear();
      for (size_t Slot : Refill->Slots) {
        C->InsertCreated(FStaged[Slot].Item);
        // From here the item belongs to the collection; a slot still set would make the destructor
        // delete it.
        FStaged[Slot].Item = nullptr;
      }
    });
    return Refill;
  }

  // The slot is the position the item is about to get: with three items staged already, the new
  // one has slot 3.
  void Stage(TRefill &Refill, TCollectionItem *Item) {
    Refill.Slots.push_back(FStaged.size());
    FStaged.push_back({Item, Refill.Collection});
  }

  // Must be called after the settings of the items and of the collection itself have been added,
  // so that the update bracket spans them all.
  void EndRefill(const std::shared_ptr<TRefill> &Refill) {
    FSteps.push_back([this, Refill] {
      FOpen.pop_back();
      if (Refill->Collection)
        Refill->Collection->EndUpdate();
    });
  }

  // Runs the steps; a failing one still closes the open update brackets.
  void Run() {
    // Steps run in the order they were added. When one throws, the open brackets are closed
    // innermost first and the same exception goes on to the caller; settings made by earlier steps
    // are not undone.
    try {
      for (const auto &Step : FSteps)
        Step();
    } catch (...) {
      for (auto It = FOpen.rbegin(); It != FOpen.rend(); ++It)
        if (*It)
          (*It)->EndUpdate();
      FOpen.clear();
      throw;
    }
  }

private:
  struct TStaged {
    TCollectionItem *Item;
    QPointer<TCollection> Collection;
  };
  std::vector<std::function<void()>> FSteps;
  std::vector<TStaged> FStaged;
  // The collections inside their update bracket, the innermost last.
  std::vector<QPointer<TCollection>> FOpen;
};

namespace {

// A decimal integer: an integer variant; a number followed by "C" or "D": a
// double or a date; anything else: text.
Variant VariantOfXmlText(const QString &Text) {
  // Starts false for an empty text. The code check limits digits to 0 to 9, since isDigit also
  // accepts digits of other scripts. A lone "-" passes the loop with nothing to test and is
  // therefore excluded below.
  bool Digits = !Text.isEmpty();
  for (qsizetype I = Text.startsWith(QLatin1Char('-')) ? 1 : 0; Digits && I < Text.size(); ++I)
    Digits = Text[I].isDigit() && Text[I].unicode() < 0x80;
  if (Digits && Text != QLatin1String("-")) {
    bool Ok = false;
    // 2147483647 becomes an int and 2147483648 a 64-bit integer. A number too long for 64 bits
    // fails here and goes on to TextToVariant.
    const qlonglong N = Text.toLongLong(&Ok);
    if (Ok)
      return N >= std::numeric_limits<int>::min() && N <= std::numeric_limits<int>::max() ? Variant(int(N))
                                                                                           : Variant(N);
  }
  return TextToVariant(Text);
}

// Lets "1,5" be read like "1.5". A comma is thus never a thousands mark: "1,234" means 1.234.
QString DotDecimal(const QString &Text) {
  QString T = Text;
  return T.replace(QLatin1Char(','), QLatin1Char('.'));
}

[[noreturn]] void NotAValue(const QString &Text, const QString &What) {
  throw EConvertError(QStringLiteral("\"%1\" is not %2").arg(Text, What));
}

double FloatOfXmlText(const QString &Text) {
  double V = 0;
  if (!TryStrToFloat(DotDecimal(Text), V, XmlNumberSettings()))
    NotAValue(Text, QStringLiteral("a number"));
  return V;
}

// A day count, or else a date text.
double DateTimeOfXmlText(const QString &Text) {
  double V = 0;
  // The number is tried first, so "1.5" is a day and a half of the day count; only a text that is
  // no number is converted as a date.
  if (TryStrToFloat(DotDecimal(Text), V, XmlNumberSettings()))
    return V;
  return VarToDateTime(Variant(Text));
}

int64_t OrdinalInRange(const TPropInfo &Info, const QString &Text, int64_t Min, uint64_t Max) {
  const int64_t V = Variant(Text).AsInt64();
  // Max is unsigned, so only positive values are compared with it. Without that test a permitted
  // -3 would turn into a huge unsigned number and be refused.
  if (V < Min || (V > 0 && uint64_t(V) > Max))
    throw EConvertError(QStringLiteral("%1 lies outside the range of %2 (%3 .. %4)")
                            .arg(V)
                            .arg(Info.Name)
                            .arg(Min)
                            .arg(Max));
  return V;
}

// "A, B" gives the bits of both elements. Blanks around names and empty parts are ignored and a
// repeated name changes nothing, so a text of only commas gives the empty set.
uint64_t SetOfXmlText(const TPropInfo &Info, const QString &Text) {
  uint64_t Bits = 0;
  for (const QString &Part : Text.split(QLatin1Char(','))) {
    const QString Name = Part.trimmed();
    uint64_t Bit = 0;
    if (Name.isEmpty())
      continue;
    if (!SetElementBit(Info, Name, Bit))
      NotAValue(Name, QStringLiteral("an element of the set"));
    Bits |= Bit;
  }
  return Bits;
}

} // namespace

bool TObjReaderWriter::ReadFromXml(QObject *Object) {
  if (!Object || !VarHasValue(Text))
    return false;
  try {
    if (VarIsArray(Text)) {
      QByteArray Bytes;
      // Uses the array's own bounds, as its first index need not be 0.
      for (int I = VarArrayLowBound(Text); I <= VarArrayHighBound(Text); ++I)
        Bytes.append(char(uint8_t(Text[I].AsInteger())));
      if (Bytes.isEmpty())
        return false;
      FXML.LoadFromBytes(Bytes);
    } else {
      const QString S = VarToStr(Text);
      if (S.isEmpty())
        return false;
      FXML.LoadFromString(S);
    }
    const QString Name = XmlClassName(Object);
    const TXmlElement *Class = FXML.Root().Find(Name);
    if (!Class)
      return false;
    // Local to this call, so when a check or a step throws, items not yet taken are released
    // before the error is reported.
    TObjReadPlan Plan;
    ReadElement(*Class, Object, Name, Plan);
    // Up to here the document was only checked and values converted; the properties are set in
    // this call.
    Plan.Run();
    return true;
  } catch (const std::exception &E) {
    // Errors of the parser, the checks and the property setters all leave as this one type, with
    // the original reason on the second line.
    throw EObjectReaderWriterError(SObjectWriteError + QLatin1Char('\n') + ReasonOf(E));
  }
}

void TObjReaderWriter::ReadElement(const TXmlElement &Element, QObject *Object, const QString &, TObjReadPlan &Plan) {
  const TXmlClass &Class = XmlClassOf(Object->metaObject());
  for (int I = 0; I < Element.Count(); ++I) {
    const TXmlElement &Child = *Element.Items(I);
    // An unknown name gives a null pointer and is passed over. An element that occurs twice adds
    // two settings, and the later one runs last.
    if (const TXmlProp *Prop = Class.ByName.value(Child.Name))
      ReadProperty(Child, Object, *Prop, Plan);
  }
}

// Converts the element's text now and adds the setting to the plan for later. Nested objects and
// collections are filled in place and not replaced, so their properties need not be writable.
void TObjReaderWriter::ReadProperty(const TXmlElement &Element, QObject *Object, const TXmlProp &Prop,
                                    TObjReadPlan &Plan) {
  const TPropInfo *Info = Prop.Info;
  if (Info->Kind == TTypeKind::Class) {
    switch (Info->ClassKind) {
    case TClassKind::StringList: {
      if (!Info->Writable())
        return;
      TStringList Lines;
      // This comes before the test for empty texts, so an empty element sets an empty list. The
      // text is taken without removing the stored escapes.
      Lines.SetCommaText(Element.Text);
      Plan.Then(Object, [Object, Info, L = Lines.ToStringList()] { SetStringsProp(Object, *Info, L); });
      return;
    }
    case TClassKind::Collection:
      if (auto *Collection = qobject_cast<TCollection *>(GetObjectProp(Object, *Info)))
        ReadCollection(Element, Collection, Plan);
      return;
    case TClassKind::Persistent:
    case TClassKind::Component:
      if (QObject *Nested = GetObjectProp(Object, *Info))
        ReadElement(Element, Nested, Info->Name, Plan);
      return;
    default: return;
    }
  }
  if (!Info->Writable() || Element.Text.isEmpty())
    return;
  // Undoes the stored escapes such as "$32".
  const QString T = EscapeText ? UnescapeXmlValue(Element.Text) : Element.Text;
  try {
    switch (Info->Kind) {
    case TTypeKind::Integer: {
      const int64_t V = OrdinalInRange(*Info, T, Info->MinValue, Info->MaxValue);
      Plan.Then(Object, [Object, Info, V] { SetOrdProp(Object, *Info, V); });
      return;
    }
    case TTypeKind::Char: {
      // The text is the decimal code of one UTF-16 unit: "65" sets "A", while "65536" is refused.
      const int64_t V = OrdinalInRange(*Info, T, 0, 0xFFFF);
      Plan.Then(Object, [Object, Info, V] { SetOrdProp(Object, *Info, V); });
      return;
    }
    case TTypeKind::Int64: {
      const int64_t V = Variant(T).AsInt64();
      Plan.Then(Object, [Object, Info, V] { SetInt64Prop(Object, *Info, V); });
      return;
    }
    case TTypeKind::Enumeration: {
      int64_t V = 0;
      // An unknown name raises here, during the check, so it cannot leave the object half changed.
      if (!GetEnumValue(*Info, T.trimmed(), V))
        NotAValue(T, QStringLiteral("a value of %1").arg(Info->Name));
      Plan.Then(Object, [Object, Info, V] { SetOrdProp(Object, *Info, V); });
      return;
    }
    case TTypeKind::Set: {
      const uint64_t Bits = SetOfXmlText(*Info, T);
      Plan.Then(Object, [Object, Info, Bits] { SetOrdProp(Object, *Info, int64_t(Bits)); });
      return;
    }
    case TTypeKind::Float:
      switch (Info->FloatType) {
      // The amount stays a Currency from text to property and does not pass through a double,
      // which could round it.
      case TFloatType::Currency: {
        Currency C;
        if (!TryStrToCurr(DotDecimal(T), C, XmlNumberSettings()))
          NotAValue(T, QStringLiteral("an amount"));
        Plan.Then(Object, [Object, Info, C] { SetCurrencyProp(Object, *Info, C); });
        return;
      }
      case TFloatType::DateTime: {
        const double V = DateTimeOfXmlText(T);
        Plan.Then(Object, [Object, Info, V] { SetFloatProp(Object, *Info, V); });
        return;
      }
      default: {
        const double V = FloatOfXmlText(T);
        Plan.Then(Object, [Object, Info, V] { SetFloatProp(Object, *Info, V); });
        return;
      }
      }
    case TTypeKind::String: Plan.Then(Object, [Object, Info, T] { SetStrProp(Object, *Info, T); }); return;
    case TTypeKind::Variant: {
      const QVariant V = VariantToQVariant(VariantOfXmlText(T));
      Plan.Then(Object, [Object, Info, V] { SetVariantProp(Object, *Info, V); });
      return;
    }
    default: return;
    }
  } catch (const Exception &E) {
    // Puts the path in front of the reason, as in "FORM/TFoo/Width: "abc" is not a number". Nested
    // elements are handled before this try block, so the path is added only once.
    throw EConvertError(ElementPath(Element) + QLatin1String(": ") + E.Message());
  }
}

// Records the refill in a fixed order: open and clear, set the properties of each item, set the
// collection's own properties, close. The items are therefore already in the collection when their
// properties are set.
void TObjReaderWriter::ReadCollection(const TXmlElement &Element, TCollection *Collection, TObjReadPlan &Plan) {
  const std::shared_ptr<TObjReadPlan::TRefill> Refill = Plan.BeginRefill(Collection);
  // Without this element the collection is still cleared and stays empty.
  if (const TXmlElement *Items = Element.Find(u"CollectionItems.")) {
    for (int I = 0; I < Items->Count(); ++I) {
      // The collection decides the class of the item; the name of the child element is not
      // compared with it.
      TCollectionItem *Item = Collection->ItemClass().Create(Collection);
      // Handed to the plan before its content is read, so the plan can delete it if that content
      // is rejected.
      Plan.Stage(*Refill, Item);
      ReadElement(*Items->Items(I), Item, XmlClassName(Item), Plan);
    }
  }
  // Goes over the same children again for the collection's own properties; "CollectionItems." is
  // ignored there, as no property can have a name with a dot.
  ReadElement(Element, Collection, Element.Name, Plan);
  Plan.EndRefill(Refill);
}
