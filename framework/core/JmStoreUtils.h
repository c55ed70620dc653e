#pragma once
// The object-to-XML reader and writer: the published properties of an object
// tree as an XML document and back. One instance, held as IObjReaderWriter in
// ObjReaderWriter from start-up to shutdown, serves every stored component
// whose state text is XML (TJStoredComponentPersist).
//
// The document (for an object of class C):
//
//   <?xml version="1.0" encoding="windows-1250"?>
//   <FORM>
//     <C>                               the class name (without a namespace)
//       <Caption>text</Caption>         one element per written property, in
//       <Lines>a,"b c"</Lines>          the class's property order (ancestors'
//       <Font><Size>10</Size></Font>    first); nested objects hold their own
//       <Columns>                       properties; a collection its own and,
//         <CollectionItems.>            when it has items, one element per item
//           <TColumn>...</TColumn>      named after the item's class
//         </CollectionItems.>
//       </Columns>
//     </C>
//   </FORM>
//
// Values: integers in decimal, characters as their code, enumerations by name
// (True/False), sets as names joined by "," (no brackets), floats and
// date-times (a day count) as the shortest text that reads back the same value
// with "." whatever the locale, currency exactly, strings as they are, string
// lists as their comma text, variants as integers in decimal, floats followed
// by "C", dates by "D", anything else as text. Written are the properties whose
// stored specifier holds (whatever their value) and that the outermost object
// admits through IStoredComponentPersist::IsPropertyStored; left out are empty
// texts, integer, character, enumeration and set values equal to a declared
// default, 64-bit integers and pointers to non-QObject types. Texts (not string
// lists) are escaped: "<" as "&lt;", ">" as "&gt;", two blanks as "$32" (so a
// text holding "$32", "&lt;" or "&gt;" literally does not come back as it
// was); the XML writer then escapes what XML needs. After its content, an
// element that holds neither text nor elements is removed unless it is a direct
// child of the class element or the element of a collection item (an item of
// defaults only is still an item). An object met again inside itself (a
// reference cycle) is not written again; objects nested deeper than the
// document's limit raise.
//
// Reading parses the whole text first (bounded: see SimpleXml.h) and finds the
// first element named C under the root (the root's name does not matter); each
// child element sets the writable published property of exactly its name
// (case-sensitive); other elements are ignored, as are empty texts of values.
// A collection is cleared and gets one item per child of "CollectionItems.",
// then its own properties. A variant becomes an integer when its text is a
// decimal integer, a double when it is a number followed by "C", a date when a
// number followed by "D" (also when it was a text that looked so), else text.
// Every value is converted before anything is set, so a document that does not
// fit the object (a value that is no number, an unknown enumeration or set
// element) changes nothing.
//
// Failures raise EObjectReaderWriterError: "Błąd odczytu z obiektu." when an
// object cannot be written, "Błąd zapisu do obiektu." when a text cannot be
// read into an object, each followed by a line with the reason.

#include "framework/core/JClasses.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SimpleXml.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

KELMO_EXCEPTION(EObjectReaderWriterError, EStreamIOError)

extern const QString SObjectReadError;  // "Błąd odczytu z obiektu."
extern const QString SObjectWriteError; // "Błąd zapisu do obiektu."

// An object whose state text goes through the reader and writer.
class IStoredComponentPersist : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{A15164B4-76DB-4AA4-9946-814CAFDEFE32}")
  virtual QString GetStoredText() = 0;
  virtual void SetStoredText(const QString &Text) = 0;
  // False leaves the property (of this object or any nested one) out of the XML.
  virtual bool IsPropertyStored(const QString &Name) = 0;
  virtual QObject *GetObject() = 0;
};

class IObjReaderWriter : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{3A8746A3-3BFD-47D1-A95E-236626E51802}")
  // The object behind Persist written; False for nil.
  virtual bool WriteIntf(IStoredComponentPersist *Persist) = 0;
  // Object written as the text; False for nil.
  virtual bool WriteObject(QObject *Object) = 0;
  virtual bool WriteObject2(QObject *Object) = 0;
  virtual bool ReadIntf(IStoredComponentPersist *Persist) = 0;
  // The text read into Object; False for nil, without a text or without the
  // object's class element (the object is then unchanged).
  virtual bool ReadObject(QObject *Object) = 0;
  virtual bool ReadObject2(QObject *Object) = 0;
  // The text: Null before anything was written or set.
  virtual Variant GetText() = 0;
  // A text, or the bytes of a document as an array of varByte elements
  // (decoded by their byte-order mark or declaration).
  virtual void SetText(const Variant &Value) = 0;
};

// Keeps the text.
class TStoredContainerPersist : public TJmInterfacedComponent, public IObjReaderWriter {
  Q_OBJECT

public:
  explicit TStoredContainerPersist(TComponent *AOwner = nullptr);
  ~TStoredContainerPersist() override;

  Variant GetText() override;
  void SetText(const Variant &Value) override;

protected:
  Variant Text = Variant::Null();
};

// The read and write operations over ReadFromXml and WriteToXml, and the
// writing options (all on; nothing turns them off).
class TObjectReaderWriter_ : public TStoredContainerPersist {
  Q_OBJECT

public:
  explicit TObjectReaderWriter_(TComponent *AOwner = nullptr);

  bool WriteIntf(IStoredComponentPersist *Persist) override;
  bool WriteObject(QObject *Object) override;
  bool WriteObject2(QObject *Object) override;
  bool ReadIntf(IStoredComponentPersist *Persist) override;
  bool ReadObject(QObject *Object) override;
  bool ReadObject2(QObject *Object) override;

  // The current object's IStoredComponentPersist; nil when it has none.
  virtual IStoredComponentPersist *GetStoredComponentPersist();
  virtual void SetCurrentObject(QObject *Object);
  virtual bool ReadFromXml(QObject *Object) = 0;
  virtual bool WriteToXml(QObject *Object) = 0;

  QObject *CurrentObject() const { return FCurrentObject; }

  bool SkipEmptyValues = true;
  bool EscapeText = true;
  // A collection's content inside an element of its own (else straight into
  // its owner's element).
  bool CollectionElement = true;
  bool SkipDefaultValues = true;

private:
  QPointer<QObject> FCurrentObject;
};

class TCollection;
class TObjReadPlan;
struct TXmlProp;

class TObjReaderWriter : public TObjectReaderWriter_ {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TObjReaderWriter(TComponent *AOwner = nullptr);
  ~TObjReaderWriter() override;

  bool ReadFromXml(QObject *Object) override;
  bool WriteToXml(QObject *Object) override;

  const TXmlDocument &XML() const { return FXML; }

protected:
  // Writes Object's properties into Element (Level 1: the class element).
  virtual void WriteElement(TXmlElement &Element, QObject *Object, int Level);
  // Checks Element's children against Object's properties and adds the
  // settings to Plan, which runs once the whole document has been checked.
  virtual void ReadElement(const TXmlElement &Element, QObject *Object, const QString &ElementName,
                           TObjReadPlan &Plan);

private:
  void WriteProperty(TXmlElement &Element, QObject *Object, int Level, const TXmlProp &Prop);
  void WriteObjectElement(TXmlElement &Element, const QString &Name, QObject *Value, int Level);
  void ReadProperty(const TXmlElement &Element, QObject *Object, const TXmlProp &Prop, TObjReadPlan &Plan);
  void ReadCollection(const TXmlElement &Element, TCollection *Collection, TObjReadPlan &Plan);

  TXmlDocument FXML;
  IStoredComponentPersist *FPersist = nullptr;
  // The objects being written, outermost first.
  std::vector<QObject *> FPath;
};

// The base of stored components whose state is XML. IsPropertyStored and the
// guards are hooks for descendants: the first leaves properties out of the XML,
// the guards can refuse reading or writing (False) or bracket it (called with
// True before and False after).
class TJStoredComponentPersist_ : public TJmInterfacedComponent, public IStoredComponentPersist {
  Q_OBJECT

public:
  explicit TJStoredComponentPersist_(TComponent *AOwner = nullptr);

  bool IsPropertyStored(const QString &Name) override;
  QObject *GetObject() override { return this; }
  virtual bool WriteGuard(bool Active);
  virtual bool ReadGuard(bool Active);
};

class TJStoredComponentPersist : public TJStoredComponentPersist_ {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TJStoredComponentPersist(TComponent *AOwner = nullptr);

  // Empty unless WriteGuard(True) allows and ObjReaderWriter is set: this
  // object written through it. WriteGuard(False) at the end.
  QString GetStoredText() override;
  // When ReadGuard(True) allows and ObjReaderWriter is set: Text read into this
  // object through it. ReadGuard(False) at the end.
  void SetStoredText(const QString &Text) override;
};

// The service; nil until start-up stores a TObjReaderWriter.
extern std::shared_ptr<IObjReaderWriter> ObjReaderWriter;

void JmStoreUtilsInitialization();
void JmStoreUtilsFinalization();
