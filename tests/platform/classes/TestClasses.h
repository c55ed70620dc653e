/*
 * Gives the tests small persistents, components and collections whose overridden hooks leave
 * traces in public fields, string logs and recorded definitions, which a test reads back after
 * driving the base classes. Copying is split between a destination's Assign and a source's
 * AssignTo. Notifications and loading calls are logged as they arrive, while the filer subclass
 * keeps definitions instead of streaming them. The property classes tie defaults and stored rules
 * to properties through class-info strings, so those strings and the fields' initial values have
 * to be kept in step by hand.
 */
#pragma once
// Small descendants of the component model used by the tests of this folder.

#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/rtl/Stream.h"

#include <QStringList>
#include <QVariant>

// --- Assign ---------------------------------------------------------------

class TPoint : public TPersistent {
  Q_OBJECT
public:
  int X = 0, Y = 0;
  void Assign(TPersistent *Source) override {
    // The cast gives null for a null Source as well as for another class, so both go on to the
    // inherited Assign.
    if (auto *P = qobject_cast<TPoint *>(Source)) {
      X = P->X;
      Y = P->Y;
      return;
    }
    TPersistent::Assign(Source);
  }
};

// Knows how to copy itself into a TPoint, which does not know it.
class TPolarPoint : public TPersistent {
  Q_OBJECT
public:
  int Radius = 0;

protected:
  void AssignTo(TPersistent *Dest) override {
    if (auto *P = qobject_cast<TPoint *>(Dest)) {
      // A radius of 5 gives X = 5, Y = 0. Y is written too, so nothing of the destination's
      // earlier position survives.
      P->X = Radius;
      P->Y = 0;
      return;
    }
    TPersistent::AssignTo(Dest);
  }
};

// --- Components -------------------------------------------------------------

// Writes every Notification and Loaded it receives into a shared log.
class TLogComponent : public TComponent {
  Q_OBJECT
public:
  TLogComponent(TComponent *AOwner, const QString &AName, QStringList *ALog) : TComponent(AOwner), Log(ALog) {
    SetName(AName);
  }
  // Borrowed. Null turns logging off; otherwise the list must outlive the component.
  QStringList *Log;
  bool FailLoaded = false;
  // States seen by Loaded: csLoading and csReading.
  QString LoadedState;

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // News about the component itself is left out. When A hears that B is going away the entry
    // reads "A:rem B".
    if (Log && AComponent != this)
      Log->append(QStringLiteral("%1:%2 %3").arg(Name(), Operation == opInsert ? "ins" : "rem", AComponent->Name()));
  }
  void Loaded() override {
    // Taken before the inherited step can change the state: "LR" means both flags were set, "L-"
    // csLoading alone.
    LoadedState = QStringLiteral("%1%2").arg(ComponentState() & csLoading ? "L" : "-",
                                              ComponentState() & csReading ? "R" : "-");
    if (Log)
      Log->append(QStringLiteral("Loaded %1").arg(Name()));
    // Fails before the inherited step, which would clear csLoading.
    if (FailLoaded)
      throw Exception(QStringLiteral("failed ") + Name());
    TComponent::Loaded();
  }
};

// A receiver that asks what kind of component is going away and holds a pointer to it.
class TLinkHolder : public TComponent {
  Q_OBJECT
public:
  using TComponent::TComponent;
  TComponent *Link = nullptr;
  QString LastRemovedClass;
  TComponentState LastRemovedState;
  // Drops the registration with the old link before making one with the new, and null just clears
  // it. Assigning Link directly would skip the registration.
  void SetLink(TComponent *Value) {
    if (Link)
      Link->RemoveFreeNotification(this);
    Link = Value;
    if (Link)
      Link->FreeNotification(this);
  }

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
      return;
    // Recorded for whichever component is removed, linked or not, so each removal overwrites the
    // one before.
    LastRemovedClass = AComponent->ClassName();
    LastRemovedState = AComponent->ComponentState();
    if (AComponent == Link)
      Link = nullptr;
  }
};

// Adds no behaviour, but its own meta-object lets a class check tell it from a plain TComponent.
class TDataSetLike : public TComponent {
  Q_OBJECT
public:
  using TComponent::TComponent;
};

// --- DefineProperties ----------------------------------------------------------

// Streams a computed text and a blob beside its published properties.
class TCubeLike : public TComponent {
  Q_OBJECT
public:
  using TComponent::TComponent;
  QString VarFields;
  QByteArray Blob;

  void DefineProperties(TFiler &Filer) override {
    TComponent::DefineProperties(Filer);
    Filer.DefineProperty(
        QStringLiteral("VarFields"), [](TReader &) -> TReaderCommit { return {}; }, [](TWriter &) {},
        !VarFields.isEmpty());
    // The callbacks capture this, so a filer that keeps them must not run them after the component
    // is gone.
    Filer.DefineBinaryProperty(
        QStringLiteral("Blob"),
        [this](TStream &S) {
          // The length is whatever remains in the stream, so the stream must end where the blob
          // ends. Resizing comes first because ReadBuffer fills Blob's own storage.
          Blob.resize(qsizetype(S.Remaining()));
          S.ReadBuffer(Blob.data(), Blob.size());
        },
        [this](TStream &S) { S.WriteBuffer(Blob.constData(), Blob.size()); }, !Blob.isEmpty());
  }
};

class TRecordingFiler : public TFiler {
public:
  struct TDefinition {
    QString Name;
    bool Binary;
    bool HasData;
    // Empty for entries made by DefineProperty.
    TStreamProc ReadBinary, WriteBinary;
  };
  std::vector<TDefinition> Definitions;

  void DefineProperty(const QString &Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override {
    // Both callbacks are required whatever HasData says. They are checked but not kept, so just
    // the binary pair can be run later.
    EXPECT_TRUE(ReadData && WriteData);
    Definitions.push_back({Name, false, HasData, {}, {}});
  }
  void DefineBinaryProperty(const QString &Name, TStreamProc ReadData, TStreamProc WriteData,
                            bool HasData) override {
    Definitions.push_back({Name, true, HasData, std::move(ReadData), std::move(WriteData)});
  }
};

// --- Stored properties -------------------------------------------------------

class TStoredProps : public TPersistent {
  Q_OBJECT
public:
  enum TOrientation { poPortrait, poLandscape };
  Q_ENUM(TOrientation)
  enum TFrameKind { fkLeft = 0x1, fkTop = 0x2, fkRight = 0x4, fkBottom = 0x8 };
  Q_DECLARE_FLAGS(TFrameKinds, TFrameKind)
  Q_FLAG(TFrameKinds)

private:
  // A class info finds its property by the name after the colon, and the compiler does not check
  // that text, so renaming a property silently detaches its default.
  Q_PROPERTY(TOrientation Orientation MEMBER Orientation)
  Q_CLASSINFO("default:Orientation", "poPortrait")
  Q_PROPERTY(TFrameKinds FrameKinds READ GetFrameKinds WRITE SetFrameKinds)
  Q_CLASSINFO("default:FrameKinds", "fkTop")
  Q_PROPERTY(TFrameKinds Anchors READ GetAnchors WRITE SetAnchors)
  Q_CLASSINFO("default:Anchors", "")
  Q_PROPERTY(int Count MEMBER Count)
  Q_CLASSINFO("default:Count", "0")
  Q_PROPERTY(int Width MEMBER Width)
  Q_PROPERTY(bool Visible MEMBER Visible)
  Q_CLASSINFO("default:Visible", "true")
  Q_PROPERTY(double Left MEMBER Left)
  Q_CLASSINFO("default:Left", "20")
  Q_PROPERTY(double Height MEMBER Height)
  Q_PROPERTY(QString Caption MEMBER Caption)
  Q_PROPERTY(QString Format MEMBER Format)
  Q_CLASSINFO("default:Format", "%s")
  Q_PROPERTY(double MinValue MEMBER MinValue)
  Q_CLASSINFO("stored:MinValue", "IsMinValueStored")
  Q_PROPERTY(int Secret MEMBER Secret STORED false)
  Q_PROPERTY(qint64 Big MEMBER Big)
  Q_PROPERTY(TPersistent *Link MEMBER Link)
  Q_PROPERTY(QVariant LastValue MEMBER LastValue)

public:
  // Each initial value equals the default declared above, where there is one: Left starts at 20,
  // Format at "%s". Change both together.
  TOrientation Orientation = poPortrait;
  TFrameKinds FrameKinds = fkTop;
  TFrameKinds Anchors;
  int Count = 0, Width = 0, Secret = 0;
  bool Visible = true;
  double Left = 20, Height = 0, MinValue = 0;
  QString Caption, Format = QStringLiteral("%s");
  qint64 Big = 0;
  TPersistent *Link = nullptr;
  QVariant LastValue;
  bool UseMinValue = false;

  // Looked up by the name given in the stored:MinValue class info, so it must stay invokable under
  // this name. MinValue itself plays no part in the answer.
  Q_INVOKABLE bool IsMinValueStored() const { return UseMinValue; }
  // moc cannot read or write set properties through MEMBER.
  TFrameKinds GetFrameKinds() const { return FrameKinds; }
  void SetFrameKinds(TFrameKinds Value) { FrameKinds = Value; }
  TFrameKinds GetAnchors() const { return Anchors; }
  void SetAnchors(TFrameKinds Value) { Anchors = Value; }
};

// Redeclares a default of its parent.
class TStoredPropsEx : public TStoredProps {
  Q_OBJECT
  Q_CLASSINFO("default:Count", "5")
};

// The default names an enumerator that TOrientation lacks, so it cannot be resolved to a value.
class TBadDefault : public TStoredProps {
  Q_OBJECT
  Q_CLASSINFO("default:Orientation", "poSideways")
};

// --- Collections --------------------------------------------------------------

class TTestItem : public TCollectionItem {
  Q_OBJECT
public:
  using TCollectionItem::TCollectionItem;
  using TCollectionItem::Changed;
  int Value = 0;
  void Assign(TPersistent *Source) override {
    if (auto *Item = qobject_cast<TTestItem *>(Source)) {
      Value = Item->Value;
      return;
    }
    TCollectionItem::Assign(Source);
  }
};

class TOtherItem : public TCollectionItem {
  Q_OBJECT
public:
  using TCollectionItem::TCollectionItem;
};

// Logs Update and Notify as "U<id>" / "U*" (whole collection) and "+<id>", "x<id>", "-<id>".
class TTestCollection : public TOwnedCollection {
  Q_OBJECT
public:
  explicit TTestCollection(TPersistent *AOwner = nullptr,
                           TCollectionItemClass ItemClass = TCollectionItemClass::Of<TTestItem>())
      : TOwnedCollection(AOwner, std::move(ItemClass)) {}
  // Clearing here lets Notify and Update still reach this class while Log exists. In the base
  // destructor, virtual calls would no longer arrive here.
  ~TTestCollection() override { Clear(); }
  // Null for an item of another class, such as TOtherItem.
  TTestItem *Item(int Index) const { return qobject_cast<TTestItem *>(Items(Index)); }
  QStringList Log;

protected:
  void Update(TCollectionItem *Item) override {
    Log.append(Item ? QStringLiteral("U%1").arg(Item->ID()) : QStringLiteral("U*"));
  }
  void Notify(TCollectionItem *Item, TCollectionNotification Action) override {
    const char *Sign = Action == cnAdded ? "+" : Action == cnExtracting ? "x" : "-";
    Log.append(QLatin1String(Sign) + QString::number(Item->ID()));
  }
};

class TCollectionOwner : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TTestCollection *Items READ Items)
public:
  // As a member, FItems is destroyed before the TComponent base it names as owner.
  explicit TCollectionOwner(TComponent *AOwner = nullptr) : TComponent(AOwner), FItems(this) {}
  TTestCollection *Items() { return &FItems; }

private:
  TTestCollection FItems;
};

// --- A property redeclared by a descendant ----------------------------------

// Caption is kept but never written here; Width follows it.
class TCaptionBase : public TComponent {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption STORED false)
  Q_PROPERTY(int Width MEMBER Width)
public:
  // Not virtual: a call through TCaptionBase reads BaseCaption even on a TCaptionHeld.
  QString Caption() const { return BaseCaption; }
  void SetCaption(const QString &Value) { BaseCaption = Value; }
  QString BaseCaption;
  int Width = 0;
};

// Keeps its caption elsewhere and writes it when not empty.
class TCaptionHeld : public TCaptionBase {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(int Height MEMBER Height)
public:
  // Hides the base accessor. The redeclared property binds to this pair and drops STORED false.
  QString Caption() const { return HeldCaption; }
  void SetCaption(const QString &Value) { HeldCaption = Value; }
  QString HeldCaption;
  int Height = 0;
};
