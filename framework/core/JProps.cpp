/*
 * Moves a component's state between its properties and one text, and that text to and from
 * profiles, streams and files. Saving lists the properties, writes their values into an in-memory
 * INI and returns its text, or the custom or raw text instead; loading takes the text in first and
 * then reads the properties. Profile exchange goes through GetStoredText and SetStoredText, which
 * fire the events and keep the initial state, while streams and files use GetPropsText and
 * SetPropsText with the save and load hooks around them.
 */
#include "framework/core/JProps.h"

#include "framework/core/JPropsStorage.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/ConfigFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFileStream.h"
#include "platform/rtl/Stream.h"


// --- TPersistStoredComponent ---------------------------------------------------------

TPersistStoredComponent::TPersistStoredComponent(TComponent *AOwner) : TJmInterfacedComponent(AOwner) {}

// The store alone decides the direction: once it has content, Self's current state is overwritten.
// SaveToStore is the call that pushes the state the other way.
void ExchangeStoredText(IProfileStored &Self, IProfile *Store) {
  if (!Store)
    return;
  if (Store->IsProfileEmpty()) {
    Store->SetProfileText(Self.GetStoredText());
    Store->SaveProfile();
  } else
    Self.SetStoredText(Store->GetProfileText());
}

void TPersistStoredComponent::ExchangeWithStore(IProfile *Store) { ExchangeStoredText(*this, Store); }

// Only hands the text over; unlike ExchangeStoredText it does not call SaveProfile itself.
void TPersistStoredComponent::SaveToStore(IProfile *Store) {
  if (Store)
    Store->SetProfileText(GetStoredText());
}

void TPersistStoredComponent::SetStoredText(const QString &Text) { SetPropsText(Text); }

QString TPersistStoredComponent::GetStoredText() { return GetPropsText(); }

bool TPersistStoredComponent::GetSupportLastUsed() { return true; }

QString TPersistStoredComponent::GetStored_Version() const {
  return FStored_Version.isEmpty() ? QStringLiteral("6.0") : FStored_Version;
}

void TPersistStoredComponent::RestoreInitialProps() {}
QString TPersistStoredComponent::GetPropsText() { return QString(); }
void TPersistStoredComponent::SetPropsText(const QString &) {}
void TPersistStoredComponent::DoBeforeSave() {}
void TPersistStoredComponent::DoAfterLoad() {}
void TPersistStoredComponent::DoAfterRestoreInitialProps() {}
// The virtual call reaches a descendant's ClearStored, so overriding that one method serves both
// new entries and LoadFromStream.
void TPersistStoredComponent::NewStored() { ClearStored(); }
void TPersistStoredComponent::ClearStored() {}

// --- TCustomStoreProps ---------------------------------------------------------------

const QString TCustomStoreProps::MainSection = QStringLiteral("StoredSection");

TCustomStoreProps::TCustomStoreProps(TStoredComponent *Root) : FRoot(Root), FCurrent(Root) {}

TCustomStoreProps::~TCustomStoreProps() = default;

QString TCustomStoreProps::ReadString(const QString &Section, const QString &Key, const QString &Default) {
  return FIni.ReadString(Section, Key, Default);
}

void TCustomStoreProps::WriteString(const QString &Section, const QString &Key, const QString &Value) {
  FIni.WriteString(Section, Key, Value);
}

// The INI values and NameText survive; only the list and the current component are reset, so a
// definition pass starts at the root whatever component the last one ended on.
void TCustomStoreProps::Clear() {
  FItems.Clear();
  FCurrent = FRoot;
}

void TCustomStoreProps::SetPropsComponent(TComponent *Component) { FCurrent = Component; }

void TCustomStoreProps::AddProp(const QString &PropName) {
  if (!FCurrent || PropName.isEmpty())
    return;
  // NameText changes only the written name, the attached object stays FCurrent: with NameText
  // "Main" and a current component "Grid1", the property "Color" is listed as "Main.Color" but
  // belongs to Grid1.
  FItems.AddObject(CreateStoredItem(NameText.isEmpty() ? FCurrent->Name() : NameText, PropName), FCurrent);
}

// Values pass through the virtual WriteString, so a descendant can redirect or change them;
// erasing a section goes straight to the INI. The callbacks capture this, which is sound because
// Storage lives only for this call.
void TCustomStoreProps::StoreProps() {
  TPropsStorage Storage;
  Storage.Section = MainSection;
  Storage.OnWriteString = [this](const QString &S, const QString &K, const QString &V) { WriteString(S, K, V); };
  Storage.OnEraseSection = [this](const QString &S) { FIni.EraseSection(S); };
  Storage.StoreProperties(FRoot, FItems);
}

// The mirror of StoreProps: values come through the virtual ReadString, while key counts are taken
// directly from the INI.
void TCustomStoreProps::LoadProps() {
  TPropsStorage Storage;
  Storage.Section = MainSection;
  Storage.OnReadString = [this](const QString &S, const QString &K, const QString &D) { return ReadString(S, K, D); };
  Storage.OnSectionKeyCount = [this](const QString &S) { return FIni.KeyCount(S); };
  Storage.LoadProperties(FRoot, FItems);
}

// --- TStoredComponent ----------------------------------------------------------------

TStoredComponent::TStoredComponent(TComponent *AOwner)
    : TPersistStoredComponent(AOwner), FStoreProps(std::make_unique<TCustomStoreProps>(this)) {
  // A constructor cannot reach a descendant's override, hence the qualified call. Descendants'
  // entries join later, when StoreProps or LoadProps calls DefineStoredProps again.
  TStoredComponent::DefineStoredProps();
}

TStoredComponent::~TStoredComponent() = default;

QString TStoredComponent::GetPropsText() {
  // Runs in every mode, before the text is chosen, so an overridden StoreProps can still prepare
  // the custom or raw text. Custom mode wins when both flags are set.
  StoreProps();
  if (CustomTextMode)
    return GetCustomText();
  if (RawTextMode)
    return RawText;
  return FStoreProps->GetIniText();
}

void TStoredComponent::SetPropsText(const QString &Text) {
  if (CustomTextMode)
    SetCustomText(Text);
  else if (RawTextMode)
    RawText = Text;
  else
    FStoreProps->SetIniText(Text);
  // Only LoadProps is guarded; an error from SetCustomText or SetIniText above still reaches the
  // caller.
  try {
    LoadProps();
  } catch (const std::exception &) {
    // A text that does not read leaves what it lacks unchanged.
  }
}

QString TStoredComponent::GetStoredText() {
  if (OnBeforeGetProps)
    OnBeforeGetProps(this);
  return GetPropsText();
}

void TStoredComponent::SetStoredText(const QString &Text) {
  // Must come before the new text is applied, or the state kept as initial would be the new one.
  SaveInitialProps();
  SetPropsText(Text);
  if (OnAfterSetProps)
    OnAfterSetProps(this);
}

void TStoredComponent::RestoreInitialProps() {
  if (InitialText.isEmpty())
    return;
  // InitialText is not empty here, so the SaveInitialProps inside SetStoredText keeps the original
  // snapshot.
  SetStoredText(InitialText);
  DoAfterRestoreInitialProps();
  DoBeforeEditorProps();
}

void TStoredComponent::DoAfterRestoreInitialProps() {
  if (OnAfterRestoreInitialProps)
    OnAfterRestoreInitialProps(this);
}

int TStoredComponent::GetStoredKind() { return 0; }

void TStoredComponent::DefineStoredProps() { FStoreProps->Clear(); }

void TStoredComponent::StoreProps() {
  // The list is rebuilt before each pass because its entries carry plain component pointers, and
  // the components to store may have changed since the last one.
  DefineStoredProps();
  FStoreProps->StoreProps();
}

void TStoredComponent::LoadProps() {
  DefineStoredProps();
  FStoreProps->LoadProps();
}

void TStoredComponent::DoStoredHook() {}

bool TStoredComponent::DoWantEditProfile() {
  bool Accept = false;
  if (OnWantEditProfile)
    OnWantEditProfile(this, Accept);
  return Accept;
}

// The handler gets aIdn by reference, so it can alter the caller's value even when it leaves
// Accept False.
bool TStoredComponent::DoWantChoiceProfile(QString &aIdn) {
  bool Accept = false;
  if (OnWantChoiceProfile)
    OnWantChoiceProfile(this, aIdn, Accept);
  return Accept;
}

QString TStoredComponent::GetCustomText() { return QString(); }
void TStoredComponent::SetCustomText(const QString &) {}

void TStoredComponent::SaveInitialProps() {
  // An empty InitialText doubles as the "nothing kept yet" mark, so a state whose text is empty is
  // taken again on the next call. Taking it fires OnBeforeGetProps.
  if (KeepInitialState && InitialText.isEmpty())
    InitialText = GetStoredText();
}

void TStoredComponent::DoBeforeEditorProps() {
  if (OnBeforeEditorProps)
    OnBeforeEditorProps(this);
}

void TStoredComponent::DoFromVisual() {
  if (OnFromVisual)
    OnFromVisual(this);
}

void TStoredComponent::DoToVisual() {
  if (OnToVisual)
    OnToVisual(this);
}

void TStoredComponent::Loaded() {
  // Taken before the inherited Loaded, so the snapshot holds the state as it stood on entry.
  SaveInitialProps();
  TPersistStoredComponent::Loaded();
}

namespace {

// The state text as Windows-1250 bytes; a character the code page cannot hold
// raises before anything is written.
QByteArray StateBytes(const QString &Text, const TComponent *Owner) {
  bool Ok = false;
  QByteArray Bytes = WideToAnsi(Text, &Ok);
  if (Ok)
    return Bytes;
  // The conversion has already failed; this loop only finds the first offending character for the
  // message. An omega, for example, is reported as U+03A9, padded to four digits and in capitals.
  for (QChar C : Text)
    if (!IsAnsiRepresentable(QString(C)))
      throw EConvertError(QStringLiteral("The state of %1 holds the character '%2' (U+%3), which the Windows-1250 "
                                         "code page cannot hold")
                              .arg(Owner->Name().isEmpty() ? Owner->ClassName() : Owner->Name(), QString(C),
                                   QStringLiteral("%1").arg(C.unicode(), 4, 16, QLatin1Char('0')).toUpper()));
  return Bytes;
}

} // namespace

void TStoredComponent::SaveToStream(TStream &Stream) {
  DoBeforeSave();
  // GetPropsText rather than GetStoredText, so OnBeforeGetProps does not fire here; preparation
  // for a save belongs in DoBeforeSave.
  const QByteArray Bytes = StateBytes(GetPropsText(), this);
  Stream.WriteBuffer(Bytes.constData(), Bytes.size());
}

void TStoredComponent::LoadFromStream(TStream &Stream) {
  ClearStored();
  const int64_t Count = Stream.Remaining();
  // A negative remainder counts as zero. An empty stream skips the read but still applies an empty
  // text and calls DoAfterLoad.
  QByteArray Bytes(qsizetype(std::max<int64_t>(Count, 0)), Qt::Uninitialized);
  if (!Bytes.isEmpty())
    Stream.ReadBuffer(Bytes.data(), Bytes.size());
  SetPropsText(AnsiToWide(Bytes));
  DoAfterLoad();
}

void TStoredComponent::SaveToFile(const QString &FileName) {
  // The whole state is built in memory first, so an error while collecting or converting it leaves
  // the existing file untouched.
  TMemoryStream Memory;
  SaveToStream(Memory);
  TReplacingFileStream::SaveBytes(FileName, Memory.Memory(), Memory.Size());
}

void TStoredComponent::LoadFromFile(const QString &FileName) {
  // The file is read before LoadFromStream calls ClearStored, so an exception from the reading
  // leaves the component's state as it was.
  TBytesStream Stream(ReadConfigFile(FileName));
  LoadFromStream(Stream);
}
