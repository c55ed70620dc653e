/*
 * Holds the framework's shared service pointers and supplies plain defaults for application
 * support and translation. The translation primitives here find and store nothing, so the methods
 * built on them give back their fallback text. A reference counter hands the counting to a
 * component's owner when there is one. JClassesInitialization creates the two defaults, and
 * JClassesFinalization releases the services.
 */
#include "framework/core/JClasses.h"

#include "platform/rtl/ProcessInfo.h"

std::shared_ptr<IApplicationSupport> ApplicationSupport;
std::shared_ptr<IDebugLog> DebugLog;
std::shared_ptr<IGuiSupport> GuiSupport;
std::shared_ptr<IProfile> ProfileService;
std::shared_ptr<IAppLanguages> AppLanguages;
std::shared_ptr<IAppModule> AppModule;
std::shared_ptr<IProgressWizard> ProgressWizard;

std::function<std::shared_ptr<IProfile>()> CreateProfile;
std::function<std::shared_ptr<IProgressWizard>()> CreateProgressWizard;

QString PrintSignatureFormat;
QString CurrentLanguage = QStringLiteral("pl");

// --- TApplicationSupportClass -------------------------------------------

QString TApplicationSupportClass::GetPrintSignature(bool, const QString &) { return QString(); }

bool TApplicationSupportClass::IsDebuggerPresent() { return IsDebuggerAttached(); }

// --- TAppLanguagesPersist ------------------------------------------------

TAppLanguagesPersist::TAppLanguagesPersist() {
  SetBaseLanguage(QStringLiteral("pl"));
  // CurrentLanguage is read at construction, so it must hold the wanted code before
  // JClassesInitialization creates the object.
  SetLanguage(CurrentLanguage);
}

bool TAppLanguagesPersist::LocateTranslation(const QString &, const QString &, int) { return false; }

bool TAppLanguagesPersist::WriteTranslation(const QString &, const QString &, const QString &, int) { return false; }

bool TAppLanguagesPersist::AddTranslation(const QString &, const QString &, const QString &, int) { return false; }

bool TAppLanguagesPersist::ReadTranslation(const QString &, const QString &, QString &Translation, int) {
  Translation.clear();
  return false;
}

bool TAppLanguagesPersist::GetTranslation(const QString &Text, const QString &Language, QString &Translation,
                                          int Context) {
  const QString Lang = Language.isEmpty() ? GetLanguage() : Language;
  bool Found = LocateTranslation(Text, Lang, Context);
  if (!Found)
    Found = LocateTranslation(Text, Lang, 0);
  // On a miss the && stops before ReadTranslation, which clears its output, so the caller's
  // Translation stays as passed in.
  return Found && ReadTranslation(Text, Lang, Translation, Context);
}

bool TAppLanguagesPersist::SetTranslation(const QString &Text, const QString &Language, const QString &Translation,
                                          int Context) {
  const QString Lang = Language.isEmpty() ? GetLanguage() : Language;
  // The lookup uses the exact Context, without a retry under 0, so a text known only under 0 gets
  // an entry of its own.
  if (LocateTranslation(Text, Lang, Context))
    return WriteTranslation(Text, Lang, Translation, Context);
  return AddTranslation(Text, Lang, Translation, Context);
}

QString TAppLanguagesPersist::TranslateTo(const QString &Text, const QString &Language, int Context) {
  QString Result;
  if (!GetTranslation(Text, Language, Result, Context))
    Result = Text;
  return Result;
}

QString TAppLanguagesPersist::TranslateText(const QString &Text, const QString &Default, int Context) {
  QString Result;
  // The language asked for is fixed to "pl", whatever the current one is. On a miss with Text
  // "Save", Default "Zapisz" wins; an empty Default gives "Save".
  if (!GetTranslation(Text, QStringLiteral("pl"), Result, Context))
    Result = Default.isEmpty() ? Text : Default;
  return Result;
}

void TAppLanguagesPersist::TranslateValue(const QString &Text, Variant &Value, const QString &TargetLanguage,
                                          int Context) {
  QString Working = VarIsStr(Value) ? Value.AsString() : QString();
  // Leaving here keeps Value untouched, including its type when it is not a string.
  if (!GetTranslation(Text, QStringLiteral("pl"), Working, Context))
    return;
  Value = Variant(Working);
  if (!TargetLanguage.isEmpty() && AppLanguages) {
    // The second step goes through the global service and takes the text already translated as its
    // source, not Text.
    Working = AppLanguages->TranslateTo(Working, TargetLanguage, 0);
    Value = Variant(Working);
  }
}

// --- Reference counting ---------------------------------------------------

void TRefCount::BindOwner(QObject *Owner) {
  // Kept apart from the interface pointer: an owner that does not count still switches off the
  // component's own counting.
  FHasOwner = Owner != nullptr;
  FOwnerInterface = dynamic_cast<IRefCounted *>(Owner);
}

int TRefCount::AddRef() {
  // With an owner the count returned is the owner's, or -1 when it keeps none; FRefCount is not
  // touched.
  if (FHasOwner)
    return FOwnerInterface ? FOwnerInterface->_AddRef() : -1;
  if (!RefCounted)
    return -1;
  return ++FRefCount;
}

int TRefCount::Release(bool &DestroyNow) {
  DestroyNow = false;
  if (FHasOwner)
    return FOwnerInterface ? FOwnerInterface->_Release() : -1;
  if (!RefCounted)
    return -1;
  const int Count = --FRefCount;
  // Set only by the component's own count reaching exactly 0: a release from 2 gives 1 and False,
  // the next gives 0 and True.
  DestroyNow = Count == 0;
  return Count;
}

TJmInterfacedComponent::TJmInterfacedComponent(TComponent *AOwner) : TComponent(AOwner) {
  FRefCount.BindOwner(AOwner);
}

int TJmInterfacedComponent::_AddRef() { return FRefCount.AddRef(); }

int TJmInterfacedComponent::_Release() {
  bool DestroyNow;
  // Count is a local because the object may be gone after Free, when no member can be read.
  const int Count = FRefCount.Release(DestroyNow);
  if (DestroyNow)
    Free();
  return Count;
}

int ReportActionToOutputMode(uint8_t Kind) {
  switch (Kind) {
  case 1: return 0;
  case 2: return 1;
  case 3: return 2;
  case 4: return 8;
  case 5: return 9;
  default: return 7;
  }
}

// --- Start-up -----------------------------------------------------------------

void JClassesInitialization() {
  PrintSignatureFormat = QStringLiteral(" (Quistra) Wydrukowano programem %s %s firmy %s (wer.%s) %s");
  ProfileService = nullptr;
  // Both stores are unconditional: whatever an earlier unit stored is released.
  ApplicationSupport = std::make_shared<TApplicationSupportClass>();
  AppLanguages = std::make_shared<TAppLanguagesPersist>();
}

void JClassesFinalization() {
  ProgressWizard = nullptr;
  AppModule = nullptr;
  AppLanguages = nullptr;
  ProfileService = nullptr;
  GuiSupport = nullptr;
  DebugLog = nullptr;
  // Released last of the services, so it is still set while the others are being destroyed.
  ApplicationSupport = nullptr;
  PrintSignatureFormat.clear();
}
