#pragma once
// Profile interfaces of the framework. The profile store itself (kept in the
// database) comes with the user-interface services; the framework core uses
// only the four operations declared here.

#include "platform/rtl/Interface.h"
#include "platform/rtl/Variant.h"

#include <QString>

class IProfileStored;

// The profile store: the current profile row and its text.
class IProfile : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{BE89D99B-8013-423F-B6A2-327C11D328B3}")
  // True when there is no current profile row or its text is empty.
  virtual bool IsProfileEmpty() = 0;
  // The current profile's text without the stored framing.
  virtual QString GetProfileText() = 0;
  // Keeps Text as the pending profile text (framed as ">/" + Text + "/<").
  virtual void SetProfileText(const QString &Text) = 0;
  // Writes the pending text and the name into the current profile row.
  virtual void SaveProfile() = 0;

  // The profile store's own operations (the table `profile`, one user and
  // owner). A store argument is the stored component whose text is kept.
  virtual bool GetFound() = 0;
  virtual void OpenProfile(int Kind, const QString &IdStored, const QString &Version) = 0;
  virtual bool SelectByIdn(const QString &Idn) = 0;
  virtual void SelectByKind(int Kind, const QString &IdStored) = 0;
  virtual void SaveValue() = 0;
  virtual void SaveAsName(const QString &Name) = 0;
  virtual void ReadStored(IProfileStored *Store) = 0;
  virtual void WriteStored(IProfileStored *Store) = 0;
  virtual void GetSectionText(QString &Text) = 0;
  virtual void GetIdn(QString &Text) = 0;
  virtual void AppendSection(const QString &Text) = 0;
  virtual QString GetUserIdn() = 0;
  virtual void SetUserIdn(const QString &Value) = 0;
  virtual QString GetOwnerGUID() = 0;
  virtual void SetOwnerGUID(const QString &Value) = 0;
  virtual void GetName(QString &Text) = 0;
  virtual bool IsEmptyValue() = 0;
  // The error count of the apply, -1 when it raised, 0 without changes.
  virtual int ApplyChanges() = 0;
  virtual void OpenForStored(IProfileStored *Store) = 0;
  virtual void LoadForStored(IProfileStored *Store) = 0;
  virtual void SaveForStored(IProfileStored *Store) = 0;
  virtual void SaveAsForStored(IProfileStored *Store, const QString &Name) = 0;
  virtual void RenameForStored(IProfileStored *Store, const QString &Name) = 0;
  virtual void SaveAsDialog(IProfileStored *Store) = 0;
  virtual void ChooseDialog(IProfileStored *Store) = 0;
  virtual void RenameDialog(IProfileStored *Store) = 0;
  // The profile dialog's modal result.
  virtual int EditProfile(IProfileStored *Store) = 0;
  // An XML data packet of name, idn and lastused, ordered by name.
  virtual void ListNames(int Kind, const QString &IdStored, QString &Text, const QString &Version) = 0;
  virtual void SaveCopyForStored(IProfileStored *Store, const QString &Name) = 0;
  virtual bool ChooseTemplate(IProfileStored *Store) = 0;
  virtual void SaveAsTemplate(IProfileStored *Store) = 0;
  virtual bool ManageTemplates(IProfileStored *Store) = 0;
};

// An object whose state text is stored in a profile (the stored components).
class IProfileStored : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{340424E1-22FF-11D6-B676-E0E6F4887422}")
  // An empty profile takes this object's state and is saved; otherwise the
  // object takes the profile's text. Nothing for a nil store.
  virtual void ExchangeWithStore(IProfile *Store) = 0;
  // Hands the state text to the store; the caller saves it.
  virtual void SaveToStore(IProfile *Store) = 0;
  virtual void SetStoredText(const QString &Text) = 0;
  virtual QString GetStoredText() = 0;
  virtual QString GetStored_Name() const = 0;
  virtual void SetStored_Name(const QString &Value) = 0;
  virtual QString GetStored_IdStored() const = 0;
  virtual void SetStored_IdStored(const QString &Value) = 0;
  virtual QString GetStored_Guid() const = 0;
  virtual void SetStored_Guid(const QString &Value) = 0;
  virtual int GetStored_Type() const = 0;
  virtual void SetStored_Type(int Value) = 0;
  virtual bool GetSupportLastUsed() = 0;
  // "6.0" when empty.
  virtual QString GetStored_Version() const = 0;
  virtual void SetStored_Version(const QString &Value) = 0;
  virtual void RestoreInitialProps() = 0;
};

class TColumnList;
class TReportObject;

// Asked of a table report's owner; nothing here implements it.
class IPresentRepClient : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{4FFC620D-D7F0-4F00-AF97-8900B6AC764A}")
  // May change any value the report asks for.
  virtual void GetValue(const QString &VarName, Variant &Value) = 0;
  // Before a memo, group header or group footer prints (After false), after a memo
  // printed (After true).
  virtual void PrintNotify(TReportObject *Sender, bool After) = 0;
  // The column list before the settings dialog.
  virtual void SetColumnList(TColumnList *ColumnList) = 0;
  // The text of a sum cell of the column of FieldName; True when given.
  virtual bool GetSumText(const QString &FieldName, QString &Text) = 0;
};
