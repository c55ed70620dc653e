#pragma once
// Stored components: non-visual components whose whole persistent state is one
// text, kept in a file, a stream or a profile of the database. Descendants in the
// higher layers (filter sets, data-set settings, SQL histories, statements)
// choose the text's form:
//
//   TPersistStoredComponent  identity of the saved entry and the profile exchange
//   TStoredComponent         the state as an INI text of listed properties, or a
//                            raw or custom text a descendant builds
//   TStoredContainer         the state as object-text blocks of other components
//   TPersistStoreComponent   any persistent object to object text and back
//
// State texts are Unicode in memory. Files and streams hold them as Windows-1250
// bytes: saving a character the code page cannot hold raises, naming it, before
// anything is written, and SaveToFile replaces the file only once the new one
// is complete.

#include "framework/core/JClasses.h"
#include "framework/core/JIntf.h"
#include "platform/classes/Component.h"
#include "platform/classes/Object.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <functional>
#include <memory>

class TDataSet;
class TStream;

class TPersistStoredComponent : public TJmInterfacedComponent, public IProfileStored {
  Q_OBJECT
  Q_PROPERTY(QString Stored_Name READ GetStored_Name WRITE SetStored_Name)
  Q_CLASSINFO("default:Stored_Name", "<domyślny>")
  Q_PROPERTY(QString Stored_IdStored READ GetStored_IdStored WRITE SetStored_IdStored)
  Q_PROPERTY(int Stored_Type READ GetStored_Type WRITE SetStored_Type)
  Q_PROPERTY(QString Stored_Version READ GetStored_Version WRITE SetStored_Version)
  Q_CLASSINFO("default:Stored_Version", "6.0")
  Q_PROPERTY(QString CoreID READ CoreID WRITE SetCoreID STORED false)
  Q_PROPERTY(QString Title READ Title WRITE SetTitle STORED false)

public:
  Q_INVOKABLE explicit TPersistStoredComponent(TComponent *AOwner = nullptr);

  // IProfileStored
  void ExchangeWithStore(IProfile *Store) override;
  void SaveToStore(IProfile *Store) override;
  void SetStoredText(const QString &Text) override;
  QString GetStoredText() override;
  QString GetStored_Name() const override { return FStored_Name; }
  void SetStored_Name(const QString &Value) override { FStored_Name = Value; }
  QString GetStored_IdStored() const override { return FStored_IdStored; }
  void SetStored_IdStored(const QString &Value) override { FStored_IdStored = Value; }
  QString GetStored_Guid() const override { return FStored_Guid; }
  void SetStored_Guid(const QString &Value) override { FStored_Guid = Value; }
  int GetStored_Type() const override { return FStored_Type; }
  void SetStored_Type(int Value) override { FStored_Type = Value; }
  Q_INVOKABLE bool GetSupportLastUsed() override;
  QString GetStored_Version() const override;
  void SetStored_Version(const QString &Value) override { FStored_Version = Value; }
  void RestoreInitialProps() override;

  QString CoreID() const { return FCoreID; }
  void SetCoreID(const QString &Value) { FCoreID = Value; }
  QString Title() const { return FTitle; }
  void SetTitle(const QString &Value) { FTitle = Value; }

  virtual QString GetPropsText();
  virtual void SetPropsText(const QString &Text);
  // Hooks around writing a state to a stream and after reading one.
  virtual void DoBeforeSave();
  virtual void DoAfterLoad();
  virtual void DoAfterRestoreInitialProps();
  // A new entry: ClearStored (descendants then set their defaults).
  virtual void NewStored();
  // Empties the content; nothing in the base.
  virtual void ClearStored();

protected:
  bool RawTextMode = false;
  bool CustomTextMode = false;

private:
  QString FStored_Name = QStringLiteral("<domyślny>");
  QString FStored_IdStored;
  int FStored_Type = 3000;
  QString FStored_Version = QStringLiteral("6.0");
  QString FStored_Guid = QStringLiteral("{0}");
  QString FCoreID;
  QString FTitle;
};

class TStoredComponent;

// The property store of a TStoredComponent: an in-memory INI text and the list of
// stored-property entries "Component.Property" with their components.
class TCustomStoreProps {
public:
  explicit TCustomStoreProps(TStoredComponent *Root);
  virtual ~TCustomStoreProps();
  TCustomStoreProps(const TCustomStoreProps &) = delete;
  TCustomStoreProps &operator=(const TCustomStoreProps &) = delete;

  static const QString MainSection;

  virtual QString ReadString(const QString &Section, const QString &Key, const QString &Default);
  virtual void WriteString(const QString &Section, const QString &Key, const QString &Value);

  // Empties the list; the root becomes the current component.
  void Clear();
  void SetPropsComponent(TComponent *Component);
  // Adds "<current component's name, or NameText>.PropName" with the current
  // component attached; nothing without a component or a property name.
  void AddProp(const QString &PropName);
  // Writes the listed properties into the INI (which is not emptied first).
  void StoreProps();
  // Reads the listed properties from the INI.
  void LoadProps();
  QString GetIniText() const { return FIni.GetText(); }
  void SetIniText(const QString &Text) { FIni.SetText(Text); }
  TStringList &Items() { return FItems; }

  // Replaces the current component's name in new entries when not empty.
  QString NameText;

private:
  TMemIniFile FIni;
  TStringList FItems;
  TStoredComponent *FRoot;
  TComponent *FCurrent;
};

using TGetStoredDataSetEvent = std::function<void(TObject *Sender, TDataSet *&aDataSet)>;
using TWantEditProfileEvent = std::function<void(TObject *Sender, bool &Accept)>;
using TWantChoiceProfileEvent = std::function<void(TObject *Sender, QString &aIdn, bool &Accept)>;

class TStoredComponent : public TPersistStoredComponent {
  Q_OBJECT
  Q_PROPERTY(QString Descryption MEMBER FDescryption)

public:
  Q_INVOKABLE explicit TStoredComponent(TComponent *AOwner = nullptr);
  ~TStoredComponent() override;

  TNotifyEvent OnAfterSetProps;
  TNotifyEvent OnBeforeGetProps;
  // Published for the application; nothing here fires them.
  TGetStoredDataSetEvent OnGetStoredDataSet;
  TNotifyEvent OnCheckDataSetProfile;
  TNotifyEvent OnToVisual;
  TNotifyEvent OnFromVisual;
  TWantEditProfileEvent OnWantEditProfile;
  TWantChoiceProfileEvent OnWantChoiceProfile;
  TNotifyEvent OnAfterRestoreInitialProps;
  TNotifyEvent OnBeforeEditorProps;

  QString Descryption() const { return FDescryption; }
  void SetDescryption(const QString &Value) { FDescryption = Value; }
  TCustomStoreProps &StoreList() { return *FStoreProps; }

  // StoreProps, then the custom text, the raw text or the whole INI text.
  QString GetPropsText() override;
  // The text into the custom hook, the raw text or the INI, then LoadProps
  // (whose errors are swallowed).
  void SetPropsText(const QString &Text) override;
  // OnBeforeGetProps, then GetPropsText.
  QString GetStoredText() override;
  // SaveInitialProps, SetPropsText, OnAfterSetProps.
  void SetStoredText(const QString &Text) override;
  // With a kept initial state: SetStoredText with it, then the two hooks.
  void RestoreInitialProps() override;
  void DoAfterRestoreInitialProps() override;

  virtual int GetStoredKind();
  // Empties the entry list; descendants add their entries with AddProp.
  virtual void DefineStoredProps();
  virtual void StoreProps();
  virtual void LoadProps();
  virtual void DoStoredHook();
  // The handler's answer (False without one).
  virtual bool DoWantEditProfile();
  virtual bool DoWantChoiceProfile(QString &aIdn);
  virtual QString GetCustomText();
  virtual void SetCustomText(const QString &Text);
  // With KeepInitialState and no kept state yet: keeps GetStoredText.
  virtual void SaveInitialProps();
  virtual void DoBeforeEditorProps();
  virtual void DoFromVisual();
  virtual void DoToVisual();

  // The state text's bytes as they are (Windows-1250), no length or header.
  void SaveToStream(TStream &Stream);
  // ClearStored, every byte to the stream's end as the state, DoAfterLoad.
  void LoadFromStream(TStream &Stream);
  void SaveToFile(const QString &FileName);
  void LoadFromFile(const QString &FileName);

  bool KeepInitialState = false;
  QString InitialText;
  QString RawText;

protected:
  void Loaded() override;

private:
  std::unique_ptr<TCustomStoreProps> FStoreProps;
  QString FDescryption;
};

// A stored component whose state is a sequence of object-text blocks, one per
// component it keeps (the layout of each grid of a form, say). A block runs
// from the line "object " + the component's whole name (then ":" or the line's
// end) to the first following line that is exactly "end".
class TStoredContainer : public TPersistStoredComponent {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TStoredContainer(TComponent *AOwner = nullptr);

  QString GetPropsText() override { return ContainerText; }
  void SetPropsText(const QString &Text) override { ContainerText = Text; }

  // Writes Component (without children, through the filters) and replaces its
  // earlier blocks by the new one at the end. Name is not used. A component
  // that cannot be written raises and leaves the container as it was.
  void StoreComponent(const QString &Name, TComponent *Component, const QString &PropertyFilter = QString(),
                      const QString &ObjectFilter = QString());
  // Reads the block of Name (empty: the component's own name) into Component;
  // nothing when there is none. Every error is swallowed and leaves Component
  // as it was.
  void LoadComponent(const QString &Name, TComponent *Component, const QString &PropertyFilter = QString());
  // Deletes the empty lines at the very beginning and the first block of Name;
  // true when it found one.
  bool RemoveObjectBlock(const QString &Name);

  QString ContainerText;
  QString LastBlock;
  QString FilterText;
};

// Turns any persistent object into object text and back: the object's properties
// appear as lines "SomeObject.<property> = <value>".
class TPersistStoreComponent : public TJmInterfacedComponent {
  Q_OBJECT
  Q_PROPERTY(TPersistent *SomeObject READ SomeObject WRITE SetSomeObject)

public:
  Q_INVOKABLE explicit TPersistStoreComponent(TComponent *AOwner = nullptr);

  TPersistent *SomeObject() const { return FSomeObject; }
  void SetSomeObject(TPersistent *Value) { FSomeObject = Value; }
  // Reads Text into this component (so into SomeObject); nothing without SomeObject.
  void LoadFromText();
  // Text := this component as object text, with children, without filters.
  void SaveToText();

  QString Text;

private:
  TPersistent *FSomeObject = nullptr;
};
