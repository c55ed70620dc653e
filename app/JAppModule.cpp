/*
 * Serves the application's table of cores, the tree built from it, the pictures both refer to and
 * the execution of a core by registered actors. Most core queries go through LocateCore, which
 * moves the one cursor of cdsApp, and CoreText and CoreInt then read whatever record it stands on.
 * BuildTree copies captions, flags and picture indexes out of the cores and image lists, so both
 * should be loaded before it. LoadImages fills the lists and the key maps behind GetImageIndex. A
 * handled execution makes its core the current one and tells the actors.
 */
#include "app/JAppModule.h"

#include "framework/controls/JAction.h"
#include "framework/core/JStartup.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBUtils.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/ActionList.h"
#include "platform/gui/Icon.h"
#include "platform/rtl/ConfigFile.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SimpleXml.h"

#include <QFileInfo>
#include <QIcon>
#include <QSet>
#include <QWidget>
#include <QtDebug>

#include <algorithm>
#include <iterator>

namespace {

// The position in this array is the size slot, and PictureFields, IndexFields, FLists and
// FKeyIndexes are indexed by the same slot, so their orders must agree.
constexpr int IconSizes[4] = {16, 24, 32, 48};
const char *const PictureFields[4] = {"Img16", "Img24", "Img32", "Img48"};
const char *const IndexFields[4] = {"IL_Idx16", "IL_Idx24", "IL_Idx32", "IL_Idx48"};
const QString VisibleFilter = QStringLiteral("(Active = 1) AND (UnVisible = 0) AND (Disabled = 0)");

// A size index counts by its low seven bits; anything beyond the four sizes
// picks none.
int SizeSlot(int SizeIndex) {
  // For example 0x82 gives slot 2, the 32 pixel size, while 5 and -1 (which masks to 127) give -1.
  const int Slot = SizeIndex & 0x7F;
  return Slot < 4 ? Slot : -1;
}

// Keys are folded both when LoadImages stores them and when GetImageIndex looks them up, so letter
// case never decides whether a picture is found.
QString FoldKey(const QString &Key) { return Key.toCaseFolded(); }

// Tells whether an Id can serve as an element name in the exported tree: "a1" and "_1" pass, "1a",
// an empty text and names beginning with "xml" in any case do not. A colon is refused too.
bool IsXmlName(const QString &Text) {
  if (Text.isEmpty())
    return false;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text[I];
    const bool Start = C.isLetter() || C == u'_';
    if (!(Start || (I > 0 && (C.isDigit() || C == u'-' || C == u'.'))))
      return false;
  }
  return !Text.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

// Copies a whole subtree by recursion. Children are added to those To already has, so To should
// start without any.
void CopyElement(const TXmlElement &From, TXmlElement &To) {
  To.Name = From.Name;
  To.Text = From.Text;
  To.Attributes = From.Attributes;
  for (int I = 0; I < From.Count(); ++I)
    CopyElement(*From.Items(I), *To.Add(From.Items(I)->Name));
}

// The persistent fields of the core tree: name, type, size, label.
struct TTreeField {
  const char *Name;
  TFieldType Type;
  int Size;
  // Null leaves the field's display label as it was created.
  const char *Label;
};

const TTreeField TreeFields[] = {
    {"Id", ftString, 20, nullptr},        {"ParentId", ftString, 20, nullptr},   {"Core_Id", ftString, 50, nullptr},
    {"Caption", ftString, 100, "Zestaw"}, {"ImageIndex16", ftInteger, 0, nullptr}, {"ImageIndex32", ftInteger, 0, nullptr},
    {"Active", ftInteger, 0, "Widoczny?"}, {"UnVisible", ftInteger, 0, nullptr},  {"Disabled", ftInteger, 0, nullptr},
    {"Img_Id", ftString, 50, nullptr},    {"Editor_Name", ftString, 250, nullptr}, {"Editor_Tab", ftString, 50, nullptr},
    {"ShowMode", ftInteger, 0, nullptr},  {"Description", ftMemo, 0, nullptr},    {"Separator", ftInteger, 0, nullptr},
    {"IdnExtra", ftInteger, 0, nullptr},  {"HintHelp", ftMemo, 0, nullptr},       {"Index", ftInteger, 0, nullptr},
    {"Tag", ftInteger, 0, nullptr},
};

} // namespace

TDAppModule::TDAppModule(TComponent *AOwner) : TDataModuleIntf(AOwner) {
  SetName(QStringLiteral("DAppModule"));
  for (int I = 0; I < 4; ++I)
    FLists[size_t(I)] = std::make_unique<TImageList>(IconSizes[I], IconSizes[I]);

  cdsApp = new TJClientDataSet(this);
  cdsApp->SetName(QStringLiteral("cdsApp"));

  cdsTV = new TClientDataSet(this);
  cdsTV->SetName(QStringLiteral("cdsTV"));
  for (const TTreeField &F : TreeFields)
    cdsTV->FieldDefs().Add(QString::fromLatin1(F.Name), F.Type, F.Size);
  for (int I = 0; I < cdsTV->FieldDefs().Count(); ++I) {
    TField *Field = cdsTV->FieldDefs().Items(I)->CreateField(this);
    if (TreeFields[I].Label)
      Field->SetDisplayLabel(QString::fromUtf8(TreeFields[I].Label));
  }
  cdsTV->SetFiltered(true);

  cdsTVClone = new TClientDataSet(this);
  cdsTVClone->SetName(QStringLiteral("cdsTVClone"));

  cdsImg = new TClientDataSet(this);
  cdsImg->SetName(QStringLiteral("cdsImg"));
  cdsImg->FieldDefs().Add(QStringLiteral("Id"), ftString, 38);
  cdsImg->FieldDefs().Add(QStringLiteral("Description"), ftString, 100);
  cdsImg->FieldDefs().Add(QStringLiteral("Grupa"), ftString, 20);
  for (const char *Name : {"img16", "Img24", "img32", "img48"})
    cdsImg->FieldDefs().Add(QString::fromLatin1(Name), ftGraphic);
  for (const char *Name : IndexFields)
    cdsImg->FieldDefs().Add(QString::fromLatin1(Name), ftInteger);
  for (int I = 0; I < cdsImg->FieldDefs().Count(); ++I)
    cdsImg->FieldDefs().Items(I)->CreateField(this);
  cdsImg->FieldByName(QStringLiteral("Description"))->SetDisplayWidth(50);
}

TDAppModule::~TDAppModule() {
  for (auto &List : FLists)
    List->Clear();
}

// ---------------------------------------------------------------------------
// Cores

void TDAppModule::LoadCores(const QString &FileName) {
  const QString Name = FileName.isEmpty() ? QStringLiteral("SysCores.xml") : FileName;
  CheckConfigFile(Name);
  cdsApp->LoadFromFile(Name);
}

TClientDataSet *TDAppModule::GetCores() { return cdsApp; }

// True means that cdsApp now stands on the core, which is what CoreText and CoreInt rely on. Any
// later lookup may move the cursor, so values needed afterwards have to be read first.
bool TDAppModule::LocateCore(const QString &CoreId) {
  if (!cdsApp->Active() || cdsApp->IsEmpty())
    return false;
  // Callers often ask for the same core several times in a row, as ApplyCoreToAction does through
  // IsCoreEnabled and IsCoreVisible, and this check spares them the search.
  if (cdsApp->FieldByName(QStringLiteral("Core_Id"))->AsString() == CoreId)
    return true;
  return cdsApp->Locate(QStringLiteral("Core_Id"), CoreId, {});
}

QString TDAppModule::CoreText(const char *FieldName) const {
  return cdsApp->FieldByName(QString::fromLatin1(FieldName))->AsString();
}

int TDAppModule::CoreInt(const char *FieldName) const {
  return cdsApp->FieldByName(QString::fromLatin1(FieldName))->AsInteger();
}

void TDAppModule::SetCurrentCore(const QString &CoreId) {
  if (CoreId == FCurrentCore)
    return;
  // Stored before the notice goes out, because NotifyCoreChanged sends this field, and an actor
  // that sets the same core again in response stops at the check above.
  FCurrentCore = CoreId;
  NotifyCoreChanged();
}

void TDAppModule::SetActionImage(QObject *Action) {
  auto *A = qobject_cast<TAction *>(Action);
  // The action's Tag, written as a decimal number, is the Core_Id. A core without a 16 pixel
  // picture sets the index to -1.
  if (A && LocateCore(QString::number(A->Tag())))
    A->SetImageIndex(GetImageIndex(0, CoreText("Img_Id")));
}

// Looks for the core by the action's own CoreId first and by a non-zero Tag second. When neither
// names a known core the action keeps its caption and state.
void TDAppModule::ApplyCoreToAction(QObject *Action) {
  auto *Q = qobject_cast<TActionQuistra *>(Action);
  auto *A = qobject_cast<TAction *>(Action);
  const bool HasCoreId = Q && !Q->CoreId().isEmpty();
  bool Found = HasCoreId && LocateCore(Q->CoreId());
  if (!Found) {
    if (A && A->Tag() != 0)
      Found = LocateCore(QString::number(A->Tag()));
    else if (HasCoreId)
      Found = LocateCore(Q->CoreId());
  }
  if (!Found)
    return;
  const QString Caption = CoreText("Caption");
  if (Q && Q->NumSection() >= 0) {
    const QStringList Sections = Caption.split(QLatin1Char('|'));
    // With the caption "A|B|C", section 1 gives "B", while section 3 lies past the end and gives
    // the whole caption.
    const QString Text = Q->NumSection() < Sections.size() ? Sections[Q->NumSection()] : Caption;
    // Taken from the record and not from the action, since the core may have been found by the Tag
    // while the action's CoreId is empty or unknown.
    const QString CoreId = CoreText("Core_Id");
    Q->SetCaption(Text);
    Q->SetHint(Text);
    Q->SetEnabled(IsCoreEnabled(CoreId));
    // The section number doubles as the Kind of IsCoreVisible, so sections 0 to 2 are shown by
    // access level and higher ones by the UnVisible flag.
    Q->SetVisible(IsCoreVisible(CoreId, Q->NumSection()));
  } else if (A) {
    A->SetCaption(Caption);
    A->SetHint(Caption);
    A->SetEnabled(CoreInt("Disabled") == 0);
    A->SetVisible(CoreInt("UnVisible") == 0);
  }
}

void TDAppModule::ApplyCoresToActionList(QObject *ActionList) {
  auto *List = qobject_cast<TActionList *>(ActionList);
  if (!List || !cdsApp->Active())
    return;
  for (int I = 0; I < List->ActionCount(); ++I)
    ApplyCoreToAction(List->Actions(I));
}

// Like the other core getters below, it answers false for an unknown core and then leaves the
// output argument as the caller passed it.
bool TDAppModule::GetCoreCaption(const QString &CoreId, QString &Text) {
  if (!LocateCore(CoreId))
    return false;
  Text = CoreText("Caption");
  return true;
}

bool TDAppModule::GetCoreImageKey(const QString &CoreId, QString &Text) {
  if (!LocateCore(CoreId))
    return false;
  Text = CoreText("Img_Id");
  return true;
}

bool TDAppModule::GetCoreHint(const QString &CoreId, QString &Text) {
  if (!LocateCore(CoreId))
    return false;
  Text = CoreText("Hint");
  return true;
}

// True says only that the core exists. When its picture key is not in the list of this size,
// Bitmap stays as it was; GetCoreIcon treats Icon the same way.
bool TDAppModule::GetCoreBitmap(const QString &CoreId, int SizeIndex, QPixmap &Bitmap) {
  if (!LocateCore(CoreId))
    return false;
  GetBitmap(SizeIndex, CoreText("Img_Id"), Bitmap);
  return true;
}

bool TDAppModule::GetCoreIcon(const QString &CoreId, int SizeIndex, TIcon &Icon) {
  if (!LocateCore(CoreId))
    return false;
  GetIcon(SizeIndex, CoreText("Img_Id"), Icon);
  return true;
}

// With a null Form it just answers whether the core exists. A core without a 32 pixel picture
// changes the title and leaves the window icon alone.
bool TDAppModule::ApplyCoreToForm(const QString &CoreId, QWidget *Form) {
  if (!LocateCore(CoreId))
    return false;
  if (Form) {
    QPixmap Picture;
    GetBitmap(2, CoreText("Img_Id"), Picture);
    if (!Picture.isNull())
      Form->setWindowIcon(QIcon(Picture));
    Form->setWindowTitle(CoreText("Caption"));
  }
  return true;
}

bool TDAppModule::IsCoreVisible(const QString &CoreId, int Kind) {
  // An unknown core counts as visible, and IsCoreEnabled likewise takes it as enabled, so only a
  // core present in the table can restrict anything.
  if (!LocateCore(CoreId))
    return true;
  // Level 1 passes kind 2 only, levels 2 to 4 pass kinds 0 and 2, and level 5 passes all three.
  // Level 0 passes none of them.
  switch (Kind) {
  case 0: return CoreInt("Poziom") > 1;
  case 1: return CoreInt("Poziom") == 5;
  case 2: return CoreInt("Poziom") > 0;
  default: return CoreInt("UnVisible") == 0;
  }
}

bool TDAppModule::IsCoreEnabled(const QString &CoreId) { return !LocateCore(CoreId) || CoreInt("Disabled") == 0; }

void TDAppModule::SetCoresData(const Variant &DataPacket) { cdsApp->SetXMLData(VarToStr(DataPacket)); }

void TDAppModule::ApplyAccessLevels() {
  if (!UserRights || !cdsApp->Active())
    return;
  // The column is optional: without it no core gets a level. Cores where it is null or negative
  // are left out as well and keep their Poziom and UnVisible values.
  TField *Kind = cdsApp->FindField(QStringLiteral("upr_rodzaj"));
  if (!Kind)
    return;
  TControlsScope Controls(cdsApp);
  for (cdsApp->First(); !cdsApp->Eof(); cdsApp->Next())
    if (!Kind->IsNull() && Kind->AsInteger() >= 0)
      ApplyCoreAccess();
}

void TDAppModule::ApplyCoreAccess() {
  // A core that is already hidden is not evaluated. One hidden below for level 0 is therefore
  // skipped by a later pass too, until its UnVisible value is set back.
  if (CoreInt("UnVisible") != 0)
    return;
  // The default belongs to this one core, so it has to be set just before the level is asked for;
  // otherwise the previous core's default would still stand.
  UserRights->SetDefaultAccessLevel(CoreInt("Default_Upr_Poziom"));
  const int Level = UserRights->GetAccessLevel(CoreText("Core_Id"));
  cdsApp->Edit();
  cdsApp->FieldByName(QStringLiteral("Poziom"))->SetAsInteger(Level);
  // Level 0 hides the core, any other level leaves it visible.
  cdsApp->FieldByName(QStringLiteral("UnVisible"))->SetAsInteger(Level != 0 ? 0 : 1);
  cdsApp->Post();
}

// ---------------------------------------------------------------------------
// The core tree

void TDAppModule::BuildTree(const Variant &DataPacket) {
  cdsTV->Close();
  cdsTV->SetIndexFieldNames(QString());
  cdsTV->CreateDataSet();
  {
    TClientDataSet Packet;
    Packet.SetXMLData(VarToStr(DataPacket));
    for (Packet.First(); !Packet.Eof(); Packet.Next()) {
      CopyRecordValues(&Packet, cdsTV, QString(), true);
      cdsTV->Post();
    }
  }
  // Has to precede FillTreeFromCores, which numbers the rows in the order it walks them.
  cdsTV->SetIndexFieldNames(QStringLiteral("Id"));
  // The clone is a second cursor over the same records with a filter of its own, so what
  // FillTreeFromCores writes through cdsTV afterwards is seen through the clone as well.
  cdsTVClone->CloneCursor(cdsTV, true);
  cdsTVClone->SetFilter(VisibleFilter);
  cdsTVClone->SetFiltered(true);
  cdsTVClone->SetIndexFieldNames(QStringLiteral("Id"));
  FillTreeFromCores(cdsTV);
}

TClientDataSet *TDAppModule::GetTreeView() { return cdsTVClone; }

// Each size falls back by itself: if First has only a 16 pixel picture, the 32 pixel index comes
// from Second. A size found under neither key keeps the value in its field. The record must
// already be in edit state.
void TDAppModule::ChooseTreeImages(TDataSet *DataSet, const QString &First, const QString &Second) {
  int Index16 = First.isEmpty() ? -1 : GetImageIndex(0, First);
  int Index32 = First.isEmpty() ? -1 : GetImageIndex(2, First);
  if (Index16 == -1)
    Index16 = GetImageIndex(0, Second);
  if (Index32 == -1)
    Index32 = GetImageIndex(2, Second);
  if (Index16 != -1)
    DataSet->FieldByName(QStringLiteral("ImageIndex16"))->SetAsInteger(Index16);
  if (Index32 != -1)
    DataSet->FieldByName(QStringLiteral("ImageIndex32"))->SetAsInteger(Index32);
}

void TDAppModule::FillTreeFromCores(TDataSet *DataSet) {
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty())
    return;
  // Hidden rows need their values too, and a row whose UnVisible flag is changed during the walk
  // must not drop out of it. The filter is left off afterwards.
  DataSet->SetFiltered(false);
  TField *CoreId = DataSet->FieldByName(QStringLiteral("Core_Id"));
  TField *ImageKey = DataSet->FieldByName(QStringLiteral("Img_Id"));
  int Ordinal = 0;
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next(), ++Ordinal) {
    DataSet->Edit();
    // Caption and flags of a known core replace those of the row, but its hint only fills an empty
    // HintHelp, so a text given in the tree wins.
    if (LocateCore(CoreId->AsString())) {
      for (const char *Name : {"Caption", "UnVisible", "Disabled"})
        DataSet->FieldByName(QString::fromLatin1(Name))
            ->SetAsVariant(cdsApp->FieldByName(QString::fromLatin1(Name))->AsVariant());
      TField *HintHelp = DataSet->FieldByName(QStringLiteral("HintHelp"));
      if (HintHelp->AsString().isEmpty())
        HintHelp->SetAsString(CoreText("Hint"));
      // The core's picture is preferred and the row's own key is the fallback. A row without a
      // known core has only its own key.
      ChooseTreeImages(DataSet, CoreText("Img_Id"), ImageKey->AsString());
    } else {
      ChooseTreeImages(DataSet, ImageKey->AsString(), QString());
    }
    DataSet->Post();
    DataSet->Edit();
    // Rows get 0, 1, 2 and so on by their place in the current index order.
    DataSet->FieldByName(QStringLiteral("IdnExtra"))->SetAsInteger(Ordinal);
    DataSet->Post();
  }
}

void TDAppModule::FilterTreeClone(TClientDataSet *DataSet, const QString &ExtraFilter) {
  if (!DataSet)
    return;
  // The cursor is cloned before the filter is set, so the filter below is applied to the tree's
  // records and not to what DataSet held before.
  DataSet->CloneCursor(cdsTV, true, false);
  QString Filter = QLatin1Char('(') + VisibleFilter + QLatin1Char(')');
  // The brackets keep an OR inside the extra condition from letting hidden rows through: the
  // result reads (visible)AND (a OR b).
  if (!ExtraFilter.isEmpty())
    Filter += QStringLiteral("AND (") + ExtraFilter + QLatin1Char(')');
  DataSet->SetFilter(Filter);
  DataSet->SetFiltered(true);
}

TClientDataSet *TDAppModule::CreateTreeClone(const QString &ExtraFilter) {
  auto *Clone = new TClientDataSet(this);
  // The counter only grows, giving CDSTVClone1, CDSTVClone2 and so on, so no two clones of this
  // module share a name.
  Clone->SetName(QStringLiteral("CDSTVClone") + QString::number(++FCloneCount));
  FilterTreeClone(Clone, ExtraFilter);
  return Clone;
}

// Writes the rows below RootId as nested elements named by their Ids, with the field texts as
// attributes. A filter active on DataSet still limits the rows, and its filter and position are
// put back at the end. RootId itself gets no element.
void TDAppModule::ExportCoreTree(TXmlDocument &Document, TClientDataSet *DataSet, const QString &RootId) {
  if (!DataSet)
    return;
  // The tree is built apart from Document, so an exception on a bad Id leaves the caller's
  // document as it was.
  TXmlDocument Aside;
  Aside.Root().Name = QStringLiteral("CoreTree");
  Aside.Root().SetAttribute(QStringLiteral("Title"), QStringLiteral("AppTree"));
  TXmlElement *Nodes = Aside.Root().Add(QStringLiteral("NODES"));

  const QString StartFilter = DataSet->Filter();
  const bool StartFiltered = DataSet->Filtered();
  const TBookmark StartRecord = DataSet->GetBookmark();
  TControlsScope Controls(DataSet);
  // Runs on an exception too. Being declared after Controls it is destroyed first, so the filter
  // and the record are back before that scope ends.
  TScopeExit Restore([&] {
    DataSet->SetFiltered(false);
    DataSet->SetFilter(StartFilter);
    DataSet->SetFiltered(StartFiltered);
    if (IsBookmarkValid(DataSet, StartRecord))
      DataSet->GotoBookmark(StartRecord);
  });

  // A node's children are read whole before any is written, so the walk
  // below them may move the cursor and change the filter freely.
  struct TChild {
    QString Id;
    std::vector<TXmlAttribute> Attributes;
  };
  // An Id is exported once. This ends the recursion when rows name each other as parents, for
  // example A under B and B under A.
  QSet<QString> Visited;
  // A std::function, since the lambda calls itself by name for the children.
  std::function<void(TXmlElement *, const QString &)> WriteNodes = [&](TXmlElement *Parent, const QString &ParentId) {
    const QString Condition = QStringLiteral("ParentId=") + QuoteFilterText(ParentId);
    DataSet->SetFiltered(false);
    // A filter "X" that was switched on gives (X) and (ParentId=...). One that was set but
    // switched off is ignored.
    DataSet->SetFilter(StartFiltered && !StartFilter.isEmpty()
                           ? QLatin1Char('(') + StartFilter + QStringLiteral(") and (") + Condition + QLatin1Char(')')
                           : QLatin1Char('(') + Condition + QLatin1Char(')'));
    DataSet->SetFiltered(true);
    std::vector<TChild> Children;
    TField *IdField = DataSet->FieldByName(QStringLiteral("Id"));
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
      TChild Child{IdField->AsString(), {}};
      if (Visited.contains(Child.Id))
        continue;
      if (!IsXmlName(Child.Id))
        throw EXmlError(QStringLiteral("Cannot export the core tree: the Id \"%1\" is no XML name").arg(Child.Id));
      Visited.insert(Child.Id);
      for (int I = 0; I < DataSet->FieldCount(); ++I) {
        TField *Field = DataSet->Fields().Fields(I);
        Child.Attributes.push_back({Field->FieldName(), Field->Text()});
      }
      Children.push_back(std::move(Child));
    }
    for (TChild &Child : Children) {
      TXmlElement *Element = Parent->Add(Child.Id);
      // Only the attributes are moved out of Child; its Id is still needed for the call below.
      Element->Attributes = std::move(Child.Attributes);
      WriteNodes(Element, Child.Id);
    }
  };
  WriteNodes(Nodes, RootId);
  // Reached only when the whole walk succeeded. The clearing also matters because CopyElement adds
  // to existing children.
  Document.Clear();
  CopyElement(Aside.Root(), Document.Root());
}

// ---------------------------------------------------------------------------
// Actors

void TDAppModule::AddActor(QObject *Actor) { FActors.AddActor(Actor); }

void TDAppModule::RemoveActor(QObject *Actor) {
  if (Actor)
    FActors.RemoveActor(Actor);
}

void TDAppModule::ExecuteCore(QObject *Sender, const QString &CoreId) { ExecuteCoreEx(Sender, CoreId, Variant()); }

// Sends the core and its parameter as a two-element array. The core becomes the current one only
// if somebody reports the request as handled, and the change notice therefore follows the
// execution.
void TDAppModule::ExecuteCoreEx(QObject *Sender, const Variant &CoreId, const Variant &Param) {
  bool Handled = false;
  const Variant Request = VarArrayOf({CoreId, Param});
  // Places is asked only while no actor is registered. Once there is one, a request the actors
  // leave unhandled does not go on to Places.
  if (FActors.Count() == 0) {
    if (Places)
      Places->Execute(Sender, QStringLiteral("EXECUTE_SYSID"), Request, true, Handled);
  } else {
    FActors.Execute(Sender, QStringLiteral("EXECUTE_SYSID"), Request, true, Handled);
  }
  if (Handled)
    SetCurrentCore(VarToStr(CoreId));
}

// Sends the same array shape as an execution request, with the second element empty. Only the
// actors hear of the change, not Places.
void TDAppModule::NotifyCoreChanged() {
  bool Handled = false;
  FActors.Execute(this, QStringLiteral("CHANGED_SYSID"), VarArrayOf({Variant(FCurrentCore), Variant()}), false,
                  Handled);
}

// ---------------------------------------------------------------------------
// Images

int TDAppModule::GetImageIndex(int SizeIndex, const QString &Key) {
  const int Slot = SizeSlot(SizeIndex);
  return Slot < 0 ? -1 : FKeyIndexes[size_t(Slot)].value(FoldKey(Key), -1);
}

void TDAppModule::GetIconByIndex(int SizeIndex, int Index, TIcon &Icon) {
  const int Slot = SizeSlot(SizeIndex);
  if (Slot >= 0 && Index >= 0)
    FLists[size_t(Slot)]->GetIcon(Index, Icon);
}

void TDAppModule::GetIcon(int SizeIndex, const QString &Key, TIcon &Icon) {
  GetIconByIndex(SizeIndex, GetImageIndex(SizeIndex, Key), Icon);
}

void TDAppModule::GetBitmapByIndex(int SizeIndex, int Index, QPixmap &Bitmap) {
  const int Slot = SizeSlot(SizeIndex);
  if (Slot >= 0 && Index >= 0)
    FLists[size_t(Slot)]->GetBitmap(Index, Bitmap);
}

void TDAppModule::GetBitmap(int SizeIndex, const QString &Key, QPixmap &Bitmap) {
  GetBitmapByIndex(SizeIndex, GetImageIndex(SizeIndex, Key), Bitmap);
}

// Returns the picture's index in List, or -1 when there is nothing to add: no list, no field, a
// null value or bytes of no known kind. A decoder may instead throw EInvalidGraphic, which
// LoadImages catches.
int TDAppModule::AddGraphicToImageList(TImageList *List, TField *Field, int IconSize) {
  if (!List || !Field || Field->IsNull())
    return -1;
  auto *Blob = qobject_cast<TBlobField *>(Field);
  // A field that is no blob carries its bytes as characters, one Latin-1 character per byte.
  const QByteArray Bytes = Blob ? Blob->AsBytes() : Field->AsString().toLatin1();
  switch (GraphicKindOf(Bytes)) {
  case TGraphicKind::Icon: return List->AddIcon(DecodeIcon(Bytes, IconSize));
  case TGraphicKind::Bitmap: {
    const QImage Image = DecodeBitmap(Bytes);
    // The colour of the bottom left pixel, at (0, 15) in a 16 pixel high bitmap, is taken as the
    // transparent one.
    return List->AddMasked(Image, Image.pixel(0, Image.height() - 1));
  }
  default: return -1;
  }
}

// May be called for several files in turn. For a given key and size the first picture loaded
// stays, and later files only supply sizes still missing. A file that does not exist is passed
// over silently.
void TDAppModule::LoadImages(const QString &FileName) {
  if (!QFileInfo::exists(FileName))
    return;
  CheckConfigFile(FileName);
  TClientDataSet File;
  File.LoadFromFile(FileName);
  if (!cdsImg->Active())
    cdsImg->CreateDataSet();
  // The pictures enter the lists in this order, so it also decides the indexes they get.
  File.SetIndexFieldNames(QStringLiteral("Grupa;Id"));
  TField *FileId = File.FieldByName(QStringLiteral("Id"));
  TField *Pictures[4];
  // A file may lack a size column. The pointer is then null and AddGraphicToImageList answers -1
  // for it.
  for (int S = 0; S < 4; ++S)
    Pictures[S] = File.FindField(QString::fromLatin1(PictureFields[S]));
  TControlsScope Controls(cdsImg);
  for (File.First(); !File.Eof(); File.Next()) {
    const QString Id = FileId->AsString();
    const QString Key = FoldKey(Id);
    // The pictures first, so that the row is written once with their indexes.
    int Added[4] = {-1, -1, -1, -1};
    for (int S = 0; S < 4; ++S) {
      // With a 16 pixel picture known from an earlier file, slot 0 is skipped while the other
      // three can still be filled.
      if (FKeyIndexes[size_t(S)].contains(Key))
        continue;
      try {
        Added[S] = AddGraphicToImageList(FLists[size_t(S)].get(), Pictures[S], IconSizes[S]);
      } catch (const EInvalidGraphic &E) {
        const QString Text = QStringLiteral("%1 (%2 px): %3").arg(Id).arg(IconSizes[S]).arg(E.Message());
        // A broken picture costs only its own size, and its key stays unregistered, so another
        // file can still supply it. The list of texts keeps the same warning from being logged
        // twice.
        if (!FSkippedPictures.contains(Text)) {
          qWarning().noquote() << "Image table" << FileName << "skips" << Text;
          FSkippedPictures << Text;
        }
      }
    }
    const bool AnyAdded = std::any_of(std::begin(Added), std::end(Added), [](int Index) { return Index >= 0; });
    if (!cdsImg->Locate(QStringLiteral("Id"), Id, {})) {
      cdsImg->Append();
      // The index columns are copied from the file as they are; the loop further down overwrites
      // those whose picture was added just now.
      for (const char *Name : {"Id", "Description", "Grupa", "IL_Idx16", "IL_Idx24", "IL_Idx32", "IL_Idx48"})
        if (TField *Source = File.FindField(QString::fromLatin1(Name)))
          cdsImg->FieldByName(QString::fromLatin1(Name))->SetAsString(Source->AsString());
    } else if (AnyAdded) {
      cdsImg->Edit();
    } else {
      // The row exists and no picture is new, so there is nothing to write.
      continue;
    }
    for (int S = 0; S < 4; ++S)
      if (Added[S] >= 0)
        cdsImg->FieldByName(QString::fromLatin1(IndexFields[S]))->SetAsInteger(Added[S]);
    cdsImg->Post();
    // The keys become known only after the row is posted, so a failed post leaves none of them
    // pointing at a picture without a row.
    for (int S = 0; S < 4; ++S)
      if (Added[S] >= 0)
        FKeyIndexes[size_t(S)].insert(Key, Added[S]);
  }
}

// ---------------------------------------------------------------------------
// Start-up

void AppModuleInitialization() {
  // The global AppModule keeps a reference to the counted module, and AppModuleFinalization gives
  // that reference up.
  AppModule = GetInterface<IAppModule>(TDataModuleIntf::CreateRefCounted<TDAppModule>());
}

void AppModuleFinalization() { AppModule = nullptr; }

// Only registers the two functions above under the unit's name; the module is not created by this
// call itself.
void InstallAppModuleStartupUnit() {
  InstallStartupUnit(QStringLiteral("UIServices"), QStringLiteral("JAppModule"), AppModuleInitialization,
                     AppModuleFinalization);
}
