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
// Beside them, plain profile objects: TProfileStored (a state text and its
// identity), TUpodobaniaPersistent (the user's preferences as Name=Value lines)
// and TReadWriteDSSupport, a typed name/value store over a data set.
//
// State texts are Unicode in memory. Files and streams hold them as Windows-1250
// bytes: saving a character the code page cannot hold raises, naming it, before
// anything is written, and SaveToFile replaces the file only once the new one
// is complete.

#include "framework/core/JClasses.h"
#include "framework/core/JIntf.h"
#include "platform/classes/Component.h"
#include "platform/classes/Object.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FieldType.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <functional>
#include <memory>

class TDataSet;
class TStream;

class TPersistStoredComponent : public TJmInterfacedComponent, public IProfileStored {
  Q_OBJECT
  // The identity comes first in every stored text; readers take either order.
  Q_PROPERTY(QString Stored_IdStored READ GetStored_IdStored WRITE SetStored_IdStored)
  Q_PROPERTY(QString Stored_Name READ GetStored_Name WRITE SetStored_Name)
  Q_CLASSINFO("default:Stored_Name", "<domyślny>")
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

// --- Profile objects and the name/value store ---------------------------------------

// Keeps the text of any exchange of IProfileStored with a store: an empty
// store takes Self's text and is saved; otherwise Self takes the store's text.
// Nothing for a nil store.
void ExchangeStoredText(IProfileStored &Self, IProfile *Store);

// An IProfileStored over plain fields: it only keeps its state text and
// identity. The version reads "6.0" while empty.
class TProfileStored : public virtual IProfileStored {
public:
  TProfileStored();
  ~TProfileStored() override;

  void ExchangeWithStore(IProfile *Store) override { ExchangeStoredText(*this, Store); }
  void SaveToStore(IProfile *Store) override;
  void SetStoredText(const QString &Text) override;
  QString GetStoredText() override;
  QString GetStored_Name() const override { return FName; }
  void SetStored_Name(const QString &Value) override { FName = Value; }
  QString GetStored_IdStored() const override { return FIdStored; }
  void SetStored_IdStored(const QString &Value) override { FIdStored = Value; }
  QString GetStored_Guid() const override { return FGuid; }
  void SetStored_Guid(const QString &Value) override { FGuid = Value; }
  int GetStored_Type() const override { return FType; }
  void SetStored_Type(int Value) override { FType = Value; }
  bool GetSupportLastUsed() override { return true; }
  QString GetStored_Version() const override;
  void SetStored_Version(const QString &Value) override { FVersion = Value; }
  void RestoreInitialProps() override {}

private:
  QString FStoredText;
  QString FVersion;
  QString FGuid;
  QString FIdStored;
  QString FName;
  int FType = 0;
};

// A typed name/value store over a data set (not owned), one row per name: the
// fields "Name" (the key, found by an exact, case-sensitive Locate), "Value",
// "ValueList", "ValueMemo", "type" (the type code) and "Adres". A value and its
// type are written in one post of the named row. Reading a missing or empty
// name stores the default. The data set's errors pass (none set, a missing
// field, a failing post).
class IRWSupport : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{268ABCA1-2EF5-11D6-B676-444553540000}")
  // The row's Value; empty without a row.
  virtual QString ReadString(const QString &Name) = 0;
  virtual void WriteString(const QString &Name, const QString &Value) = 0;
  virtual TDataSet *GetDataSet() = 0;
  virtual void SetDataSet(TDataSet *DataSet) = 0;
  // Without a row, Default is written first.
  virtual QString ReadStringDef(const QString &Name, const QString &Default) = 0;
  virtual void WriteStringTyped(const QString &Name, const QString &Value) = 0;
  // The number in the row's Value, Default when it is none.
  virtual int ReadInteger(const QString &Name, int Default) = 0;
  virtual void WriteInteger(const QString &Name, int Value) = 0;
  virtual bool ReadBool(const QString &Name, bool Default) = 0;
  virtual void WriteBool(const QString &Name, bool Value) = 0;
  // Whole days: the time of day is not kept.
  virtual TDateTime ReadDate(const QString &Name, TDateTime Default) = 0;
  virtual void WriteDate(const QString &Name, TDateTime Value) = 0;
  virtual int ReadInteger2(const QString &Name, int Default) = 0;
  virtual void WriteInteger2(const QString &Name, int Value) = 0;
  // Object's state from the row's memo as object text; without one the row is
  // made from Object.
  virtual void ReadObject(const QString &Name, TPersistent *Object) = 0;
  // Object as object text into the memo, with TypeCode (0: 367).
  virtual void WriteObject(const QString &Name, int TypeCode, TPersistent *Object) = 0;
  // 0 for a stored text that is not a number.
  virtual double ReadFloat(const QString &Name, double Default) = 0;
  virtual void WriteFloat(const QString &Name, double Value) = 0;
  // The row's ValueMemo; Default without a row (nothing written).
  virtual QString ReadMemo(const QString &Name, const QString &Default) = 0;
  virtual void WriteMemo(const QString &Name, const QString &Value) = 0;
  virtual bool WriteValueList(const QString &Name, const QString &ValueList, int TypeCode) = 0;
  // Only an existing row takes the address; False without one.
  virtual bool WriteAddress(const QString &Name, const QString &Address) = 0;
  virtual QString GetSampleText() = 0;
  // By the variant type code: see TReadWriteDSSupport.
  virtual void ReadVariant(const QString &Name, int VarType, const Variant &Default, Variant &Value) = 0;
  virtual void WriteVariant(const QString &Name, int VarType, const Variant &Value) = 0;
};

// Declared for the application's stores; nothing here implements it.
class IReadWriteDSSupport : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{268ABCA0-2EF5-11D6-B676-444553540000}")
};

// Type codes of the store's "type" field.
enum TRWTypeCode : int {
  rwtInteger = 3,
  rwtFloat = 5,
  rwtDate = 7,
  rwtBoolean = 11,
  rwtString = 256,
  rwtMemo = 266,
  rwtInteger2 = 279,
  rwtObject = 367,
};

// The variant type code of a field type: small integer 2, integer and word 3,
// float 5, currency 6, date, time, date-time and time stamp 7, any other 256.
int FieldTypeToVarType(TFieldType FieldType);

// ReadVariant by VarType: 0, 1 Null; 2, 3, 16..20 ReadInteger; 4..6 ReadFloat;
// 7, 277, 278, 280 ReadDate; 11 ReadBool; 266, 267 ReadMemo; 279 ReadInteger2;
// 8, 12, 256 and any other ReadStringDef. WriteVariant likewise, writing only a
// value that is neither Null nor Empty, except the texts (8, 12, 256 and any
// other code: WriteStringTyped, Null as an empty text).
class TReadWriteDSSupport : public IRWSupport {
public:
  explicit TReadWriteDSSupport(TDataSet *DataSet = nullptr) : FDataSet(DataSet) {}

  QString ReadString(const QString &Name) override;
  void WriteString(const QString &Name, const QString &Value) override;
  TDataSet *GetDataSet() override { return FDataSet; }
  void SetDataSet(TDataSet *DataSet) override { FDataSet = DataSet; }
  QString ReadStringDef(const QString &Name, const QString &Default) override;
  void WriteStringTyped(const QString &Name, const QString &Value) override;
  int ReadInteger(const QString &Name, int Default) override;
  void WriteInteger(const QString &Name, int Value) override;
  bool ReadBool(const QString &Name, bool Default) override;
  void WriteBool(const QString &Name, bool Value) override;
  TDateTime ReadDate(const QString &Name, TDateTime Default) override;
  void WriteDate(const QString &Name, TDateTime Value) override;
  int ReadInteger2(const QString &Name, int Default) override;
  void WriteInteger2(const QString &Name, int Value) override;
  void ReadObject(const QString &Name, TPersistent *Object) override;
  void WriteObject(const QString &Name, int TypeCode, TPersistent *Object) override;
  double ReadFloat(const QString &Name, double Default) override;
  void WriteFloat(const QString &Name, double Value) override;
  QString ReadMemo(const QString &Name, const QString &Default) override;
  void WriteMemo(const QString &Name, const QString &Value) override;
  bool WriteValueList(const QString &Name, const QString &ValueList, int TypeCode) override;
  bool WriteAddress(const QString &Name, const QString &Address) override;
  QString GetSampleText() override { return QStringLiteral("Cos XXX"); }
  void ReadVariant(const QString &Name, int VarType, const Variant &Default, Variant &Value) override;
  void WriteVariant(const QString &Name, int VarType, const Variant &Value) override;

private:
  bool Locate(const QString &Name);
  // The named row (appended when there is none) with Field := Value and, when
  // TypeCode is not negative, its type, in one post.
  void PostValue(const QString &Name, const QString &Field, const QString &Value, int TypeCode = -1);
  // Writes Default's text when the row is missing or its Value empty; the Value then.
  QString ReadOrStore(const QString &Name, const QString &Default);

  TDataSet *FDataSet;
};

// The user's preferences: lines Name=Value in the stored text.
class IUpodobania : public virtual IProfileStored {
public:
  KELMO_INTERFACE_ID("{945C11A0-2DE9-11D6-B676-444553540000}")
  // The value of the first line named Name (case ignored); empty when none.
  virtual QString GetValue(const QString &Name) = 0;
  // Replaces the line's value, adds a line, or removes it for an empty value.
  virtual void SetValue(const QString &Name, const QString &Value) = 0;
  virtual bool EditValues() = 0;
  virtual std::shared_ptr<IRWSupport> GetRWSupport() = 0;
};

// The editor of a preferences text, installed by the user-interface services: True
// and the edited text on OK. Nil: preferences are not edited.
extern bool (*PreferencesEditor)(QString &Text);

class TUpodobaniaPersistent : public TProfileStored, public IUpodobania {
public:
  TUpodobaniaPersistent();
  ~TUpodobaniaPersistent() override;

  QString GetValue(const QString &Name) override;
  // Refuses (EConvertError, the text unchanged) an empty name, a name holding
  // "=" or a line break and a value holding a line break: they would make or
  // break other lines.
  void SetValue(const QString &Name, const QString &Value) override;
  // The stored text through PreferencesEditor; on OK the edited text is stored back.
  // False without an editor.
  bool EditValues() override;
  std::shared_ptr<IRWSupport> GetRWSupport() override { return RWSupport; }

  // A store without a data set until the application sets one.
  std::shared_ptr<IRWSupport> RWSupport;
};
