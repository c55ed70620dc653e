#pragma once
// The application module: the table of the program's cores (named functions
// with captions, hints, image keys, visibility and access levels), their tree
// for menus and explorers, the image lists in four sizes filled from the image
// table, and the actors that execute cores. Made without owner by the
// "JAppModule" start-up entry and reached through AppModule.
//
// The cores file ("cores.cds") and the image table ("Images.xml") are client
// data set packets. A damaged cores file raises naming it and changes
// nothing. A picture of the image table that cannot be decoded is skipped and
// named once (key and size); the others load.
//
// Image keys are looked up without regard to letter case; a key keeps the
// first picture it was given in each size.

#include "framework/core/JClasses.h"
#include "framework/core/JDataModuleIntf.h"
#include "framework/data/JDBRights.h"
#include "platform/gui/ImageList.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <memory>

class TField;
class TJClientDataSet;

class TDAppModule : public TDataModuleIntf, public IAppModule {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TDAppModule(TComponent *AOwner = nullptr);
  ~TDAppModule() override;

  // IAppModule
  void LoadCores(const QString &FileName) override;
  void LoadImages(const QString &FileName) override;
  int GetImageIndex(int SizeIndex, const QString &Key) override;
  void GetIcon(int SizeIndex, const QString &Key, TIcon &Icon) override;
  void GetIconByIndex(int SizeIndex, int Index, TIcon &Icon) override;
  void GetBitmap(int SizeIndex, const QString &Key, QPixmap &Bitmap) override;
  void GetBitmapByIndex(int SizeIndex, int Index, QPixmap &Bitmap) override;
  void SetActionImage(QObject *Action) override;
  TImageList *GetImageList16() override { return FLists[0].get(); }
  TImageList *GetImageList24() override { return FLists[1].get(); }
  TImageList *GetImageList32() override { return FLists[2].get(); }
  TImageList *GetImageList48() override { return FLists[3].get(); }
  TClientDataSet *GetCores() override;
  void ApplyCoreToAction(QObject *Action) override;
  void ApplyCoresToActionList(QObject *ActionList) override;
  bool GetCoreCaption(const QString &CoreId, QString &Text) override;
  bool GetCoreImageKey(const QString &CoreId, QString &Text) override;
  bool GetCoreHint(const QString &CoreId, QString &Text) override;
  bool GetCoreBitmap(const QString &CoreId, int SizeIndex, QPixmap &Bitmap) override;
  bool GetCoreIcon(const QString &CoreId, int SizeIndex, TIcon &Icon) override;
  bool ApplyCoreToForm(const QString &CoreId, QWidget *Form) override;
  bool IsCoreVisible(const QString &CoreId, int Kind) override;
  bool IsCoreEnabled(const QString &CoreId) override;
  // The packet is the XML text of a client data set (XMLData).
  void SetCoresData(const Variant &DataPacket) override;
  void BuildTree(const Variant &DataPacket) override;
  TClientDataSet *GetTreeView() override;
  void AddActor(QObject *Actor) override;
  void RemoveActor(QObject *Actor) override;
  void ExecuteCore(QObject *Sender, const QString &CoreId) override;
  // The actors get the request's parameter as an array of the core and Param.
  void ExecuteCoreEx(QObject *Sender, const Variant &CoreId, const Variant &Param) override;
  void NotifyCoreChanged() override;
  void GetCurrentCore(QString &Text) override { Text = FCurrentCore; }
  void FilterTreeClone(TClientDataSet *DataSet, const QString &ExtraFilter) override;
  TClientDataSet *CreateTreeClone(const QString &ExtraFilter) override;
  // Raises EXmlError for an Id that is no XML name; the document is replaced
  // only by a complete tree. An Id met again on the way down is written once.
  void ExportCoreTree(TXmlDocument &Document, TClientDataSet *DataSet, const QString &RootId) override;
  void ApplyAccessLevels() override;

  // Own routines.
  bool LocateCore(const QString &CoreId);
  void SetCurrentCore(const QString &CoreId);
  void FillTreeFromCores(TDataSet *DataSet);
  // Decodes the picture of Field (ICO or BMP) into List; the new index, or -1
  // for no picture or another kind. EInvalidGraphic for damaged bytes.
  int AddGraphicToImageList(TImageList *List, TField *Field, int IconSize);

  TJClientDataSet *cdsApp;
  TClientDataSet *cdsTV;
  TClientDataSet *cdsTVClone;
  TClientDataSet *cdsImg;
  // The pictures the loads skipped: "KEY (NN px): fault".
  const QStringList &SkippedPictures() const { return FSkippedPictures; }
  int CloneCount() const { return FCloneCount; }

private:
  void ApplyCoreAccess();
  void ChooseTreeImages(TDataSet *DataSet, const QString &First, const QString &Second);
  QString CoreText(const char *FieldName) const;
  int CoreInt(const char *FieldName) const;

  std::array<std::unique_ptr<TImageList>, 4> FLists;
  // Per size: the folded key to its image index.
  std::array<QHash<QString, int>, 4> FKeyIndexes;
  TActorList FActors;
  QString FCurrentCore = QStringLiteral("-999");
  int FCloneCount = 0;
  QStringList FSkippedPictures;
};

// The "JAppModule" start-up routines: the module made and stored in AppModule;
// at the end AppModule released.
void AppModuleInitialization();
void AppModuleFinalization();
// Appends the "JAppModule" entry to the "UIServices" slot (after the UI
// services' own entries).
void InstallAppModuleStartupUnit();
