/*
 * Reads a parsed object tree into a live component in two passes. The first walks the nodes,
 * checks names and values, creates missing components and collection items, and queues closures in
 * FActions, so an error found there is raised before any queued step has run. ReadRoot then runs
 * the queue in order and resolves component references last, when the new components are in the
 * root. FStaged owns created objects until a step hands them over. Values outside the published
 * properties are read through the filer callbacks, from a stack of cursors over the value being
 * planned.
 */
#include "platform/classes/Reader.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/Component.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TextCompare.h"

#include <QDateTime>
#include <QPointer>
#include <cmath>
#include <limits>

using namespace ObjectText;

// A reference to a component, kept as text because its target may come later in the tree. Instance
// turns null if the holder is destroyed before the references are resolved.
struct TReader::TFixup {
  QPointer<QObject> Instance;
  const TPropInfo *Info;
  QString Ref;
};

// While Committed is false the reader owns Object and deletes it in its destructor; afterwards its
// new container answers for it.
struct TReader::TStaged {
  QObject *Object;
  bool Committed;
};

TReader::TReader(TUnknownProperties UnknownProperties) : FUnknownProperties(UnknownProperties) {}

TReader::~TReader() {
  // Newest first: an item made inside another staged item goes before its container.
  for (auto It = FStaged.rbegin(); It != FStaged.rend(); ++It)
    if (!It->Committed)
      delete It->Object;
}

void TReader::ReadRoot(TComponent *Root, const TNode &Node) {
  // A reader serves one read: the root, the queue and the staged objects are not reset afterwards.
  Q_ASSERT(Root && !FRoot);
  FRoot = Root;
  // Planning comes before BeginLoading, so an error here leaves no loading state to undo.
  PlanObject(Root, Node, Node.Name);
  Root->BeginLoading();
  try {
    for (const auto &Step : FActions)
      Step();
    // Still inside the loading state, so references are in place when EndLoading runs.
    ResolveFixups();
  } catch (...) {
    // A failed step can leave collections between BeginUpdate and EndUpdate; they are closed
    // before loading ends.
    CloseUpdates();
    try {
      Root->EndLoading();
    } catch (...) {
      // The read's own error is the one to report.
    }
    throw;
  }
  Root->EndLoading();
}

// --- First pass -------------------------------------------------------------------

void TReader::PlanObject(TComponent *Target, const TNode &Node, const QString &Context) {
  // Properties are queued before children, so a component's own values are set before those of the
  // components inside it.
  for (const TProperty &P : Node.Properties)
    PlanProperty(Target->PublishedObject(), P, Context);
  for (const TNode &Child : Node.Children)
    PlanChild(Target, Child, Context);
}

void TReader::PlanChild(TComponent *Parent, const TNode &Node, const QString &Context) {
  TComponent *Child = nullptr;
  if (!Node.Name.isEmpty()) {
    // A component the root already has is reused and only gets new values. One planned earlier in
    // this read is not in the root yet, so it is sought in FNewChildren, whose keys are lower case
    // to ignore case.
    Child = FRoot->FindComponent(Node.Name);
    if (!Child)
      Child = FNewChildren.value(Node.Name.toLower(), nullptr);
  }
  if (!Child) {
    const QMetaObject *Class = FindClass(Node.ClassName);
    if (!Class)
      throw EClassNotFound(QStringLiteral("Class %1 not found (object %2 on line %3)")
                               .arg(Node.ClassName, Node.Name.isEmpty() ? QStringLiteral("without name") : Node.Name)
                               .arg(Node.Line));
    // Created without an owner: until the insert step runs, the staged slot alone is responsible
    // for it.
    Child = CreateComponent(*Class, nullptr);
    const size_t Slot = Stage(Child);
    try {
      // The name is set while planning, so a refused name is reported with the object's line
      // before the queue starts.
      Child->SetName(Node.Name);
    } catch (const Exception &E) {
      throw EFilerError(QStringLiteral("Object on line %1: %2").arg(Node.Line).arg(E.Message()));
    }
    if (!Node.Name.isEmpty())
      FNewChildren.insert(Node.Name.toLower(), Child);
    // Slot is an index, which stays right as FStaged grows. Committed is set only after
    // InsertComponent returns, so a child whose insertion throws is still the reader's to delete.
    // The child enters loading by itself, because the root's BeginLoading ran before it was
    // inserted.
    FActions.push_back([this, Child, Slot] {
      FRoot->InsertComponent(Child);
      FStaged[Slot].Committed = true;
      Child->BeginLoading();
    });
  }
  // Queued after the insert step and before the child's properties, so these are set with the
  // parent known. A reused component also gets the parent its place in the tree gives it.
  Then(Child, [Child, Parent] { Child->SetParentComponent(Parent); });
  const QString Inner = Context.isEmpty() ? Node.Name : Context + QLatin1Char('.') + Node.Name;
  PlanObject(Child, Node, Inner);
}

void TReader::PlanProperty(QObject *Instance, const TProperty &Property, const QString &Context) {
  // Kept for error messages: context "Form1" and property "Font.Size" give "Form1.Font.Size".
  FPropName = Context.isEmpty() ? Property.Name : Context + QLatin1Char('.') + Property.Name;
  FPropLine = Property.Line;
  const QList<QStringView> Parts = QStringView(Property.Name).split(u'.');
  QObject *Object = Instance;
  // Walks all parts but the last. For "A.B.C" it visits A and B, and Last is true at B, where I +
  // 2 is 3.
  for (qsizetype I = 0; I + 1 < Parts.size(); ++I) {
    const TPropInfo *Info = GetPropInfo(Object, Parts[I]);
    if (!Info)
      return UnknownProperty(Object);
    const bool Last = I + 2 == Parts.size();
    switch (Info->ClassKind) {
    case TClassKind::Persistent:
    case TClassKind::Collection:
      // The walk follows the live objects during planning. When a sub-object is null, the property
      // is skipped without an error.
      Object = GetObjectProp(Object, *Info);
      if (!Object)
        return;
      continue;
    case TClassKind::StringList:
      // A string list takes its lines under exactly one further part, "Strings"; a read-only list
      // is then skipped before its value is looked at.
      if (!Last || Parts.back().compare(QLatin1String("Strings"), Qt::CaseInsensitive) != 0)
        return UnknownProperty(Object);
      if (!Info->Writable())
        return;
      if (Property.Value.Kind != TValueKind::List)
        ValueError(Property.Value, QStringLiteral("a list of strings expected"));
      {
        QStringList Lines;
        Lines.reserve(qsizetype(Property.Value.List.size()));
        for (const TValue &Line : Property.Value.List) {
          if (Line.Kind != TValueKind::String)
            ValueError(Line, QStringLiteral("a string expected"));
          Lines.append(Line.Text);
        }
        Then(Object, [Object, Info, Lines = std::move(Lines)] { SetStringsProp(Object, *Info, Lines); });
      }
      return;
    case TClassKind::DefinedValues: {
      if (!Last)
        return UnknownProperty(Object);
      // Target is a bare pointer, so the steps queued for it are guarded by Object, which holds
      // it. Without a procedure or a target the value is skipped.
      const TDefineValuesProc *Define = FindDefinedValues(*Info);
      void *Target = GetDefinedValuesProp(Object, *Info);
      if (Define && Target &&
          !PlanDefined(Object, Parts.back().toString(), Property.Value,
                       [Define, Target](TFiler &Filer) { (*Define)(Target, Filer); }))
        UnknownProperty(Object);
      return;
    }
    default: return UnknownProperty(Object);
    }
  }
  const TPropInfo *Info = GetPropInfo(Object, Parts.back());
  // A published property of a known kind comes first; DefineProperties is asked only when there is
  // none or its kind is Unknown.
  if (Info && Info->Kind != TTypeKind::Unknown) {
    PlanValue(Object, *Info, Property.Value);
    return;
  }
  auto *Persistent = qobject_cast<TPersistent *>(Object);
  const bool Defined = Persistent && PlanDefined(Object, Parts.back().toString(), Property.Value,
                                                 [Persistent](TFiler &Filer) { Persistent->DefineProperties(Filer); });
  // A property that exists but has an Unknown kind is passed over in silence, even where unknown
  // names are refused.
  if (!Defined && !Info)
    UnknownProperty(Object);
}

// Returns normally unless the reader was set to Refused, so callers must be able to go on with the
// property skipped.
void TReader::UnknownProperty(const QObject *Object) const {
  if (FUnknownProperties == TUnknownProperties::Refused)
    PropertyError(QStringLiteral("%1 has no such property").arg(QString::fromLatin1(Object->metaObject()->className())));
}

namespace {

bool IsNumber(TValueKind K) {
  return K == TValueKind::Integer || K == TValueKind::Extended || K == TValueKind::Single ||
         K == TValueKind::Currency || K == TValueKind::Date;
}

// Callers check IsNumber first: the default branch would read Float from a value of another kind.
double NumberOf(const TValue &V) {
  switch (V.Kind) {
  case TValueKind::Integer: return double(V.Int);
  case TValueKind::Currency: return Currency::FromScaled(V.Int).ToDouble();
  default: return V.Float;
  }
}

} // namespace

void TReader::PlanValue(QObject *Instance, const TPropInfo &Info, const TValue &Value) {
  // The queued steps keep this pointer, so the property info must live until the queue has run.
  const TPropInfo *P = &Info;
  // A collection is filled in place and needs no setter. Other read-only properties are skipped
  // here, before their value is checked.
  const bool InPlace = Info.ClassKind == TClassKind::Collection;
  if (!Info.Writable() && !InPlace)
    return;
  switch (Info.Kind) {
  case TTypeKind::Integer:
  case TTypeKind::Int64: {
    int64_t V = 0;
    if (Value.Kind == TValueKind::Integer) {
      V = Value.Int;
      const bool Unsigned = Info.MinValue == 0;
      if (Info.Kind == TTypeKind::Integer) {
        // A hexadecimal literal may spell the bits of a negative value ($FFFFFFFF).
        const uint64_t Span = Info.MaxValue - uint64_t(Info.MinValue);
        // With a range of -32768 to 32767 Span is 65535, so $FFFF is accepted, while decimal 65535
        // is refused as above 32767.
        const uint64_t Max = Value.Hex ? Span : Info.MaxValue;
        if (V < Info.MinValue || (V > 0 && uint64_t(V) > Max))
          ValueError(Value, QStringLiteral("%1 is out of the property's range").arg(V));
        if (!Unsigned && uint64_t(V) > Info.MaxValue)
          V = V - int64_t(Span) - 1;
      } else if (Unsigned && V < 0)
        ValueError(Value, QStringLiteral("%1 is out of the property's range").arg(V));
    } else if (Value.Kind == TValueKind::Ident && Info.Kind == TTypeKind::Integer) {
      int Named = 0;
      if (!IdentToInt(Info, Value.Text, Named))
        ValueError(Value, QStringLiteral("'%1' is not a value of the property").arg(Value.Text));
      V = Named;
    } else
      ValueError(Value, QStringLiteral("an integer expected"));
    Then(Instance, [Instance, P, V] { SetOrdProp(Instance, *P, V); });
    return;
  }
  case TTypeKind::Char:
    // The size counts UTF-16 units, so a character that needs a surrogate pair has size 2 and is
    // refused.
    if (Value.Kind != TValueKind::String || Value.Text.size() != 1)
      ValueError(Value, QStringLiteral("one character expected"));
    Then(Instance, [Instance, P, S = Value.Text] { SetStrProp(Instance, *P, S); });
    return;
  case TTypeKind::Enumeration: {
    int64_t V = 0;
    // Booleans are enumerations here, but take only the False and True tokens; other enumerations
    // take only identifiers.
    if (Info.IsBoolean() && (Value.Kind == TValueKind::False || Value.Kind == TValueKind::True))
      V = Value.Kind == TValueKind::True;
    else if (Value.Kind == TValueKind::Ident && !Info.IsBoolean()) {
      if (!GetEnumValue(Info, Value.Text, V))
        ValueError(Value, QStringLiteral("'%1' is not a value of the property").arg(Value.Text));
    } else
      ValueError(Value, Info.IsBoolean() ? QStringLiteral("False or True expected")
                                         : QStringLiteral("an identifier expected"));
    Then(Instance, [Instance, P, V] { SetOrdProp(Instance, *P, V); });
    return;
  }
  case TTypeKind::Float: {
    if (!IsNumber(Value.Kind))
      ValueError(Value, QStringLiteral("a number expected"));
    if (Info.FloatType == TFloatType::Currency) {
      Currency C;
      // A currency literal carries its scaled integer and is taken exactly; other numbers go
      // through double and may fall outside the range.
      if (Value.Kind == TValueKind::Currency)
        C = Currency::FromScaled(Value.Int);
      else if (!Currency::TryFromDouble(NumberOf(Value), C))
        ValueError(Value, QStringLiteral("the number is out of the currency range"));
      Then(Instance, [Instance, P, C] { SetCurrencyProp(Instance, *P, C); });
      return;
    }
    const double V = NumberOf(Value);
    // Only finite numbers are checked: 1e39 is refused, while an infinity or NaN passes on to the
    // setter.
    if (Info.FloatType == TFloatType::Single && std::isfinite(V) && std::fabs(V) > std::numeric_limits<float>::max())
      ValueError(Value, QStringLiteral("the number is out of the single range"));
    Then(Instance, [Instance, P, V] { SetFloatProp(Instance, *P, V); });
    return;
  }
  case TTypeKind::String:
    if (Value.Kind != TValueKind::String)
      ValueError(Value, QStringLiteral("a string expected"));
    Then(Instance, [Instance, P, S = Value.Text] { SetStrProp(Instance, *P, S); });
    return;
  case TTypeKind::Set: {
    if (Value.Kind != TValueKind::Set)
      ValueError(Value, QStringLiteral("a set expected"));
    uint64_t Bits = 0;
    for (const TValue &Element : Value.List) {
      uint64_t Bit = 0;
      if (!SetElementBit(Info, Element.Text, Bit))
        ValueError(Element, QStringLiteral("'%1' is not an element of the set").arg(Element.Text));
      // Elements are joined with OR, so naming one twice changes nothing and an empty list gives
      // 0.
      Bits |= Bit;
    }
    Then(Instance, [Instance, P, Bits] { SetOrdProp(Instance, *P, int64_t(Bits)); });
    return;
  }
  case TTypeKind::Variant: {
    // Converted now, not in the step, so a value that no variant can hold fails during planning.
    QVariant V = VariantOf(Value);
    Then(Instance, [Instance, P, V = std::move(V)] { SetVariantProp(Instance, *P, V); });
    return;
  }
  case TTypeKind::Class: break;
  case TTypeKind::Unknown: return;
  }
  switch (Info.ClassKind) {
  case TClassKind::Component:
    // nil needs no lookup and is set in queue order; a name waits for ResolveFixups.
    if (Value.Kind == TValueKind::Nil)
      Then(Instance, [Instance, P] { SetObjectProp(Instance, *P, nullptr); });
    else if (Value.Kind == TValueKind::Ident)
      FFixups.push_back({Instance, P, Value.Text});
    else
      ValueError(Value, QStringLiteral("a component name expected"));
    return;
  case TClassKind::Collection: PlanCollection(Instance, Info, Value, FPropName); return;
  default: ValueError(Value, QStringLiteral("the property takes its values under dotted names"));
  }
}

// Context is a copy because the caller passes FPropName, which PlanProperty overwrites for each
// property of the items.
void TReader::PlanCollection(QObject *Instance, const TPropInfo &Info, const TValue &Value, QString Context) {
  if (Value.Kind != TValueKind::Collection)
    ValueError(Value, QStringLiteral("a collection expected"));
  auto *Collection = qobject_cast<TCollection *>(GetObjectProp(Instance, Info));
  if (!Collection)
    return;
  // The clearing step is queued before the items exist and needs their slots when it runs, so both
  // sides share this list, which the loop below fills.
  auto Slots = std::make_shared<std::vector<size_t>>();
  Slots->reserve(Value.Items.size());
  QPointer<TCollection> Guard(Collection);
  FActions.push_back([this, Guard, Slots] {
    if (!Guard)
      return;
    Guard->BeginUpdate();
    // Recorded right after BeginUpdate, so CloseUpdates can end the update if Clear, an insertion
    // or a later step throws.
    FOpenUpdates.push_back(Guard);
    Guard->Clear();
    for (size_t Slot : *Slots) {
      Guard->InsertItem(static_cast<TCollectionItem *>(FStaged[Slot].Object));
      FStaged[Slot].Committed = true;
    }
  });
  // The property steps of the items land between the insertion and the EndUpdate step, so items
  // get their values while already in the collection. Until the queue runs, the old items stay
  // untouched.
  for (size_t I = 0; I < Value.Items.size(); ++I) {
    TCollectionItem *Item = Collection->ItemClass().Create(Collection);
    Slots->push_back(Stage(Item));
    const QString ItemContext = QStringLiteral("%1[%2]").arg(Context).arg(I);
    for (const TProperty &P : Value.Items[I].Properties)
      PlanProperty(Item, P, ItemContext);
  }
  FActions.push_back([this, Guard] {
    FOpenUpdates.pop_back();
    if (Guard)
      Guard->EndUpdate();
  });
}

// Runs Define with this reader as the filer. The callbacks compare each defined name with
// FDefineName, and the first match takes the value; the result tells whether there was one.
bool TReader::PlanDefined(QObject *Instance, const QString &Name, const TValue &Value,
                          const std::function<void(TFiler &)> &Define) {
  FDefineName = Name;
  FDefineValue = &Value;
  FDefineHandled = false;
  // Cleans up on an exception too. The null FDefineValue makes later define calls do nothing, and
  // no cursor is left pointing into the tree.
  struct TEnd {
    TReader *R;
    ~TEnd() {
      R->FDefineValue = nullptr;
      R->FCursor.clear();
      R->FCursorAt.clear();
    }
  } End{this};
  FDefineTarget = Instance;
  Define(*this);
  return FDefineHandled;
}

QVariant TReader::VariantOf(const TValue &V) const {
  switch (V.Kind) {
  // Nil becomes the empty variant, while Null becomes a valid variant holding nullptr, so the two
  // stay distinct.
  case TValueKind::Nil: return QVariant();
  case TValueKind::Null: return QVariant::fromValue(nullptr);
  case TValueKind::False: return QVariant(false);
  case TValueKind::True: return QVariant(true);
  case TValueKind::Integer:
    // Integers that fit become int: 2147483647 does, 2147483648 becomes a qlonglong.
    if (V.Int >= std::numeric_limits<int>::min() && V.Int <= std::numeric_limits<int>::max())
      return QVariant(int(V.Int));
    return QVariant(qlonglong(V.Int));
  case TValueKind::Extended: return QVariant(V.Float);
  case TValueKind::Single: return QVariant(float(V.Float));
  case TValueKind::Currency: return QVariant(Currency::FromScaled(V.Int).ToDouble());
  case TValueKind::Date: return QVariant(DateTimeToQDateTime(V.Float));
  case TValueKind::String: return QVariant(V.Text);
  case TValueKind::List: {
    QVariantList List;
    for (const TValue &Item : V.List)
      List.append(VariantOf(Item));
    return List;
  }
  default: ValueError(V, QStringLiteral("the value cannot be held by a variant"));
  }
}

// The target is checked when the step runs, since an earlier step may have destroyed it; its step
// is then dropped.
void TReader::Then(QObject *Target, std::function<void()> Step) {
  FActions.push_back([Guard = QPointer<QObject>(Target), Step = std::move(Step)] {
    if (Guard)
      Step();
  });
}

size_t TReader::Stage(QObject *Object) {
  FStaged.push_back({Object, false});
  return FStaged.size() - 1;
}

// --- Second pass ------------------------------------------------------------------

void TReader::ResolveFixups() {
  for (const TFixup &F : FFixups) {
    if (!F.Instance)
      continue;
    TComponent *Found = nullptr;
    // Without a dot the name is sought in the root, and "Owner" means the root itself. With one,
    // only the first dot splits: "Form1.Edit1" seeks Edit1 in the root if that is named Form1,
    // else in a global component Form1.
    const qsizetype Dot = F.Ref.indexOf(QLatin1Char('.'));
    if (Dot < 0)
      Found = SameText(F.Ref, QStringLiteral("Owner")) ? FRoot : FindOwnedComponent(FRoot, F.Ref);
    else {
      const QString OwnerName = F.Ref.left(Dot);
      const QString Name = F.Ref.mid(Dot + 1);
      if (!FRoot->Name().isEmpty() && SameText(OwnerName, FRoot->Name()))
        Found = FindOwnedComponent(FRoot, Name);
      else
        Found = FindOwnedComponent(FindGlobalComponent(OwnerName), Name);
    }
    // A target that is not found, or is not of the property's class, leaves the property as it was
    // and raises no error.
    if (Found && (!F.Info->ClassType || F.Info->ClassType->cast(Found)))
      SetObjectProp(F.Instance, *F.Info, Found);
  }
}

void TReader::CloseUpdates() noexcept {
  while (!FOpenUpdates.empty()) {
    TCollection *C = FOpenUpdates.back();
    // Popped before EndUpdate is called, so one that throws is not tried again and the loop still
    // ends.
    FOpenUpdates.pop_back();
    try {
      if (C)
        C->EndUpdate();
    } catch (...) {
      // The read's own error is the one to report.
    }
  }
}

// --- Values of defined properties ---------------------------------------------------

void TReader::DefineProperty(const QString &Name, TReaderProc ReadData, TWriterProc, bool) {
  // Matching ignores case, and FDefineHandled lets only the first definition of a name read the
  // value.
  if (!FDefineValue || FDefineHandled || Name.compare(FDefineName, Qt::CaseInsensitive) != 0)
    return;
  FDefineHandled = true;
  // The bottom of the cursor stack is a span of just the one value, so scalars and lists are read
  // the same way.
  FCursor.assign(1, std::span<const TValue>(FDefineValue, 1));
  FCursorAt.assign(1, 0);
  // ReadData runs during planning and should only read: what it returns is queued as the step that
  // changes the object.
  TReaderCommit Commit = ReadData(*this);
  // The value must be consumed and each list opened must be closed again, or the stack depth or
  // position differs.
  if (FCursor.size() != 1 || FCursorAt.front() != 1)
    PropertyError(QStringLiteral("the value was not read whole"));
  if (Commit)
    Then(FDefineTarget, std::move(Commit));
}

void TReader::DefineBinaryProperty(const QString &Name, TStreamProc ReadData, TStreamProc, bool) {
  if (!FDefineValue || FDefineHandled || Name.compare(FDefineName, Qt::CaseInsensitive) != 0)
    return;
  FDefineHandled = true;
  if (FDefineValue->Kind != TValueKind::Binary)
    ValueError(*FDefineValue, QStringLiteral("binary data expected"));
  // Unlike DefineProperty, ReadData itself runs in the second pass. The step captures the bytes
  // because FDefineValue is cleared when planning of this property ends.
  Then(FDefineTarget, [Bytes = FDefineValue->Bytes, ReadData = std::move(ReadData)] {
    TBytesStream Stream(Bytes);
    ReadData(Stream);
  });
}

const TValue &TReader::ReadValue() {
  if (FCursor.empty() || FCursorAt.back() >= FCursor.back().size())
    PropertyError(QStringLiteral("a value is missing"));
  return FCursor.back()[FCursorAt.back()++];
}

// Looks at the kind without moving the cursor, so a callback can choose the matching read call. At
// the end of a list it raises; test EndOfList first.
TValueKind TReader::NextValue() const {
  if (FCursor.empty() || FCursorAt.back() >= FCursor.back().size())
    PropertyError(QStringLiteral("a value is missing"));
  return FCursor.back()[FCursorAt.back()].Kind;
}

int64_t TReader::ReadInteger() {
  const TValue &V = ReadValue();
  if (V.Kind != TValueKind::Integer)
    ValueError(V, QStringLiteral("an integer expected"));
  return V.Int;
}

bool TReader::ReadBoolean() {
  const TValue &V = ReadValue();
  if (V.Kind != TValueKind::False && V.Kind != TValueKind::True)
    ValueError(V, QStringLiteral("False or True expected"));
  return V.Kind == TValueKind::True;
}

QString TReader::ReadString() {
  const TValue &V = ReadValue();
  if (V.Kind != TValueKind::String)
    ValueError(V, QStringLiteral("a string expected"));
  return V.Text;
}

QString TReader::ReadIdent() {
  const TValue &V = ReadValue();
  // False, True, nil and Null have kinds of their own, so they are turned back into names in one
  // fixed spelling.
  switch (V.Kind) {
  case TValueKind::Ident: return V.Text;
  case TValueKind::False: return QStringLiteral("False");
  case TValueKind::True: return QStringLiteral("True");
  case TValueKind::Nil: return QStringLiteral("nil");
  case TValueKind::Null: return QStringLiteral("Null");
  default: ValueError(V, QStringLiteral("an identifier expected"));
  }
}

double TReader::ReadFloat() {
  const TValue &V = ReadValue();
  if (!IsNumber(V.Kind))
    ValueError(V, QStringLiteral("a number expected"));
  return NumberOf(V);
}

void TReader::ReadListBegin() {
  const TValue &V = ReadValue();
  if (V.Kind != TValueKind::List)
    ValueError(V, QStringLiteral("a list expected"));
  // ReadValue has already moved the outer cursor past the list, so ReadListEnd only has to pop.
  // The span points into the parsed tree and copies nothing.
  FCursor.emplace_back(V.List);
  FCursorAt.push_back(0);
}

// Outside a list the stack is one deep and the answer is true, so a loop on it stops.
bool TReader::EndOfList() const { return FCursor.size() < 2 || FCursorAt.back() >= FCursor.back().size(); }

void TReader::ReadListEnd() {
  if (FCursor.size() < 2)
    PropertyError(QStringLiteral("ReadListEnd without ReadListBegin"));
  if (!EndOfList())
    ValueError(FCursor.back()[FCursorAt.back()], QStringLiteral("the list holds more values than belong"));
  FCursor.pop_back();
  FCursorAt.pop_back();
}

void TReader::PropertyError(const QString &Why) const {
  throw EFilerError(QStringLiteral("Property %1 on line %2: %3").arg(FPropName).arg(FPropLine).arg(Why));
}

void TReader::ValueError(const TValue &Value, const QString &Why) const {
  // A value without a line of its own, marked by 0, is reported on the line of its property.
  throw EFilerError(
      QStringLiteral("Property %1 on line %2: %3").arg(FPropName).arg(Value.Line ? Value.Line : FPropLine).arg(Why));
}

// The reader and the parsed tree are temporaries that live until ReadRoot returns, so pointers and
// spans into the tree hold for the whole read.
void TextToComponent(QStringView Text, TComponent *Component) { TReader().ReadRoot(Component, Parse(Text)); }
