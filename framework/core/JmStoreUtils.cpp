/*
 * Carries everything around the XML conversion itself: the cached property table of each class,
 * the stored text escapes, the error text helpers and the calls that lead to ReadFromXml and
 * WriteToXml. A stored component passes its state through the one shared ObjReaderWriter, which
 * start-up must have created; without it the state text is empty and setting one does nothing
 * beyond the guard calls. The shared object holds the text between two calls: SetText comes before
 * ReadIntf, and GetText after WriteIntf.
 */
#include "framework/core/JmStoreUtils.h"

#include "framework/core/JmStoreUtils_p.h"
#include "platform/classes/PublishedProperty.h"

#include <QMetaObject>
#include <iterator>
#include <mutex>
#include <unordered_map>

const QString SObjectReadError = QStringLiteral("Błąd odczytu z obiektu.");
const QString SObjectWriteError = QStringLiteral("Błąd zapisu do obiektu.");

std::shared_ptr<IObjReaderWriter> ObjReaderWriter;

// --- Shared helpers -------------------------------------------------------------------

namespace {

// The declared default as a number that an ordinal value can be compared with; no value for other
// kinds or when no default is declared. A character default counts as the code of its first
// character, so "A" gives 65 and an empty text gives 0.
std::optional<int64_t> DefaultOrdinal(const QMetaObject *Meta, const TPropInfo &Info) {
  switch (Info.Kind) {
  case TTypeKind::Integer:
  case TTypeKind::Char:
  case TTypeKind::Enumeration:
  case TTypeKind::Set: break;
  default: return std::nullopt;
  }
  const std::optional<QString> Text = PropertyDefault(Meta, Info.Prop.name());
  if (!Text)
    return std::nullopt;
  if (Info.Kind == TTypeKind::Char)
    return Text->isEmpty() ? 0 : int64_t(Text->at(0).unicode());
  try {
    return PropertyDefaultValue(Info.Prop, *Text).toLongLong();
  } catch (const Exception &) {
    // A default that is no value of the type compares with nothing.
    return std::nullopt;
  }
}

} // namespace

// The property table is built on the first request for a class and then kept. The map holds
// pointers to the tables, so a returned reference stays valid when later classes make the map
// grow.
const TXmlClass &XmlClassOf(const QMetaObject *Meta) {
  static std::mutex Lock;
  static std::unordered_map<const QMetaObject *, std::unique_ptr<TXmlClass>> Cache;
  const std::lock_guard<std::mutex> Guard(Lock);
  std::unique_ptr<TXmlClass> &Entry = Cache[Meta];
  // The entry is filled last, so an exception during the build leaves it null and the next call
  // builds the table again.
  if (!Entry) {
    auto Class = std::make_unique<TXmlClass>();
    // The table keeps pointers to these infos, so the list that GetPropInfos refers to must live
    // as long as the cache.
    const std::vector<TPropInfo> &Infos = GetPropInfos(Meta);
    Class->Props.reserve(Infos.size());
    for (const TPropInfo &Info : Infos) {
      // A property declared as not stored is Never, even if a "stored:" class info names it. For
      // Caption the class info key looked up is "stored:Caption".
      TXmlStored Stored = TXmlStored::Always;
      if (!Info.Prop.isStored())
        Stored = TXmlStored::Never;
      else if (Meta->indexOfClassInfo(("stored:" + QByteArray(Info.Prop.name())).constData()) >= 0)
        Stored = TXmlStored::ByMethod;
      Class->Props.push_back({&Info, Stored, DefaultOrdinal(Meta, Info)});
    }
    // ByName points into Props, so it is filled once Props is complete, and Props must not grow
    // afterwards.
    for (const TXmlProp &P : Class->Props)
      Class->ByName.insert(P.Info->Name, &P);
    Entry = std::move(Class);
  }
  return *Entry;
}

// "A::TFoo" gives "TFoo": the last colon is at index 2 and the name starts at 3. A name without a
// colon is returned whole.
QString XmlClassName(const QObject *Object) {
  const QString Name = QString::fromLatin1(Object->metaObject()->className());
  const qsizetype Colon = Name.lastIndexOf(QLatin1Char(':'));
  return Colon < 0 ? Name : Name.mid(Colon + 1);
}

// The stored escapes: "<" "&lt;", ">" "&gt;", two blanks "$32". A text that
// holds an escape literally has its "&" written "&amp;" or its "$" written
// "&#36;" there, so it comes back as it was; every other text is written as
// files always had it.
namespace {

// Runs parallel to AmpDecoded: an index found here picks the decoded character there, so both
// lists must keep the same order.
const QLatin1String AmpEscapes[] = {QLatin1String("&lt;"), QLatin1String("&gt;"), QLatin1String("&amp;"),
                                    QLatin1String("&#36;")};
const QLatin1Char AmpDecoded[] = {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('&'), QLatin1Char('$')};

// The index in AmpEscapes of the escape starting at At, or -1.
int AmpEscapeAt(QStringView Text, qsizetype At) {
  for (int I = 0; I < int(std::size(AmpEscapes)); ++I)
    if (Text.mid(At).startsWith(AmpEscapes[I]))
      return I;
  return -1;
}

bool BlanksEscapeAt(QStringView Text, qsizetype At) { return Text.mid(At).startsWith(QLatin1String("$32")); }

} // namespace

// Three blanks in a row become "$32" and one blank, "a < b" becomes "a &lt; b", and "AT&T" stays
// as it is because its "&" starts no escape. A literal "$32" becomes "&#36;32".
QString EscapeXmlValue(const QString &Text) {
  if (!Text.contains(QLatin1Char('<')) && !Text.contains(QLatin1Char('>')) && !Text.contains(QLatin1String("  ")) &&
      !Text.contains(QLatin1Char('&')) && !Text.contains(QLatin1Char('$')))
    return Text;
  QString R;
  R.reserve(Text.size() + 8);
  const qsizetype N = Text.size();
  for (qsizetype I = 0; I < N; ++I) {
    const QChar C = Text[I];
    if (C == u'<')
      R += QLatin1String("&lt;");
    else if (C == u'>')
      R += QLatin1String("&gt;");
    else if (C == u' ' && I + 1 < N && Text[I + 1] == u' ') {
      R += QLatin1String("$32");
      // Skips the second blank of the pair, which "$32" already covers.
      ++I;
    } else if (C == u'&' && AmpEscapeAt(Text, I) >= 0)
      R += QLatin1String("&amp;");
    else if (C == u'$' && BlanksEscapeAt(Text, I))
      R += QLatin1String("&#36;");
    else
      R += C;
  }
  return R;
}

// Decodes in a single pass and never scans its own output again, so "&amp;lt;" gives the text
// "&lt;" and not "<". An "&" or "$" that starts no known escape is copied.
QString UnescapeXmlValue(const QString &Text) {
  if (!Text.contains(QLatin1Char('&')) && !Text.contains(QLatin1Char('$')))
    return Text;
  QString R;
  R.reserve(Text.size());
  const qsizetype N = Text.size();
  for (qsizetype I = 0; I < N;) {
    if (const int E = Text[I] == u'&' ? AmpEscapeAt(Text, I) : -1; E >= 0) {
      R += AmpDecoded[E];
      I += AmpEscapes[E].size();
    } else if (Text[I] == u'$' && BlanksEscapeAt(Text, I)) {
      R += QLatin1String("  ");
      I += 3;
    } else {
      R += Text[I++];
    }
  }
  return R;
}

// Fixed settings keep numbers in the XML independent of the user's locale.
const TFormatSettings &XmlNumberSettings() {
  static const TFormatSettings S = TFormatSettings::English();
  return S;
}

QString ReasonOf(const std::exception &E) {
  if (const auto *Ex = dynamic_cast<const Exception *>(&E))
    return Ex->Message();
  return QString::fromUtf8(E.what());
}

// Climbs from the element to the root and puts each parent's name in front, giving for example
// "FORM/TFoo/Font/Size".
QString ElementPath(const TXmlElement &Element) {
  QString Path = Element.Name;
  for (const TXmlElement *E = Element.Parent(); E; E = E->Parent())
    Path = E->Name + QLatin1Char('/') + Path;
  return Path;
}

// --- TStoredContainerPersist -------------------------------------------------------

TStoredContainerPersist::TStoredContainerPersist(TComponent *AOwner) : TJmInterfacedComponent(AOwner) {}

TStoredContainerPersist::~TStoredContainerPersist() { Text = Variant::Null(); }

Variant TStoredContainerPersist::GetText() { return Text; }

void TStoredContainerPersist::SetText(const Variant &Value) { Text = Value; }

// --- TObjectReaderWriter_ ------------------------------------------------------------

TObjectReaderWriter_::TObjectReaderWriter_(TComponent *AOwner) : TStoredContainerPersist(AOwner) {}

// A nil interface, or one without an object, returns False before the current object is changed.
bool TObjectReaderWriter_::WriteIntf(IStoredComponentPersist *Persist) {
  QObject *Object = Persist ? Persist->GetObject() : nullptr;
  return Object && WriteObject(Object);
}

// The object is remembered first so that GetStoredComponentPersist answers for it while WriteToXml
// runs.
bool TObjectReaderWriter_::WriteObject(QObject *Object) {
  SetCurrentObject(Object);
  return WriteToXml(Object);
}

bool TObjectReaderWriter_::WriteObject2(QObject *Object) { return WriteObject(Object); }

bool TObjectReaderWriter_::ReadIntf(IStoredComponentPersist *Persist) {
  QObject *Object = Persist ? Persist->GetObject() : nullptr;
  return Object && ReadObject(Object);
}

bool TObjectReaderWriter_::ReadObject(QObject *Object) {
  SetCurrentObject(Object);
  return ReadFromXml(Object);
}

bool TObjectReaderWriter_::ReadObject2(QObject *Object) { return ReadObject(Object); }

// FCurrentObject becomes null when the object is destroyed, and the cast then gives nil too.
IStoredComponentPersist *TObjectReaderWriter_::GetStoredComponentPersist() {
  return dynamic_cast<IStoredComponentPersist *>(FCurrentObject.data());
}

void TObjectReaderWriter_::SetCurrentObject(QObject *Object) { FCurrentObject = Object; }

// --- TObjReaderWriter: the parts that are not writing or reading ---------------------

TObjReaderWriter::TObjReaderWriter(TComponent *AOwner) : TObjectReaderWriter_(AOwner) {}

TObjReaderWriter::~TObjReaderWriter() = default;

// --- TJStoredComponentPersist ------------------------------------------------------------

TJStoredComponentPersist_::TJStoredComponentPersist_(TComponent *AOwner) : TJmInterfacedComponent(AOwner) {}

bool TJStoredComponentPersist_::IsPropertyStored(const QString &) { return true; }

bool TJStoredComponentPersist_::WriteGuard(bool) { return true; }

bool TJStoredComponentPersist_::ReadGuard(bool) { return true; }

TJStoredComponentPersist::TJStoredComponentPersist(TComponent *AOwner) : TJStoredComponentPersist_(AOwner) {}

namespace {

// Calls Guard(false) when the scope ends, however it ends.
struct TGuardEnd {
  // Runs inside a destructor, so it must not throw: an exception leaving it would end the program.
  std::function<void()> End;
  ~TGuardEnd() { End(); }
};

} // namespace

QString TJStoredComponentPersist::GetStoredText() {
  QString Result;
  // Set up before the guard is asked, so WriteGuard(False) also follows a refusal. An override
  // must accept that call without a successful True before it.
  const TGuardEnd End{[this] { WriteGuard(false); }};
  if (WriteGuard(true) && ObjReaderWriter) {
    ObjReaderWriter->WriteIntf(this);
    Result = VarToStr(ObjReaderWriter->GetText());
  }
  return Result;
}

void TJStoredComponentPersist::SetStoredText(const QString &Text) {
  const TGuardEnd End{[this] { ReadGuard(false); }};
  // The guard is asked first, even when there is no ObjReaderWriter. A False from ReadIntf, as for
  // an empty text, is not reported; the component stays as it was.
  if (ReadGuard(true) && ObjReaderWriter) {
    ObjReaderWriter->SetText(Variant(Text));
    ObjReaderWriter->ReadIntf(this);
  }
}

// --- Start-up ---------------------------------------------------------------------------

void JmStoreUtilsInitialization() {
  // Created without an owner component, so its life hangs on the references held to it.
  ObjReaderWriter = GetInterface<IObjReaderWriter>(TJmInterfacedComponent::CreateRefCounted<TObjReaderWriter>(nullptr));
}

void JmStoreUtilsFinalization() { ObjReaderWriter = nullptr; }
