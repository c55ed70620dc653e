#pragma once
// TVorantis, the non-visual cube component. It is bound to a fact data set,
// carries the dimension map and, on activation, builds the in-memory cube:
// run-time dimensions with their members, lookup tables and the fact table.
// Views register with it and are told of every change by the cube message.
// A cube can also be saved to and loaded from a compressed file.
//
// Opening, refreshing and loading build fresh structures and swap them in only
// when they are complete: a failed or cancelled build leaves the cube as it was
// (a failed activation: inactive).

#include "cube/engine/xhCubeError.h"
#include "cube/engine/xhCubeProgress.h"
#include "cube/engine/xhDimMap.h"
#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhFactTable.h"

#include <QEvent>
#include <QPointer>
#include <memory>
#include <vector>

// What the cube message tells its views; the numbers are those of the window
// message's first parameter.
enum class TCubeChange : uint8_t {
  StructureChanged = 1, // the dimension map changed
  ActiveChanged = 2,    // Active changed (also once on registration, with no cube)
  Restored = 3,         // the cube's data were restored from a stream
  DataChanged = 4,      // the fact data changed
};

// The cube message (window message 0x8800): the change and the cube.
class TCubeMessage : public QEvent {
public:
  static constexpr QEvent::Type MessageType = QEvent::Type(0x8800);
  TCubeMessage(TCubeChange Code, TCustomVorantis *Cube) : QEvent(MessageType), Code(Code), Cube(Cube) {}
  TCubeChange Code;
  TCustomVorantis *Cube;
};

using TBeforeReadFactTableEvent = std::function<void(TObject *Sender, TDataSet *DataSet, int &EventFrequency)>;
using TReadFactTableEvent = std::function<void(TObject *Sender, int ProcessedRecords)>;

// Everything an active cube holds; nil parts while inactive.
struct TCubeData {
  TCubeData();
  ~TCubeData();
  TCubeData(TCubeData &&) noexcept;
  TCubeData &operator=(TCubeData &&) noexcept;
  std::unique_ptr<TLookupFields> LookupFields;
  std::unique_ptr<TDimensions> Dimensions;
  std::unique_ptr<TSummaries> Summaries;
  std::unique_ptr<TDatasetArray> SourceRows;
  std::unique_ptr<TFactTable> FactTable;
};

class TCubeBuilder;
class TFillSink;
struct TFillColumn;


class TCustomVorantis : public TComponent {
  Q_OBJECT

public:
  static constexpr int StreamVersion = 445;
  static constexpr int MinStreamVersion = 400;
  static constexpr int MaxMembers = 0x40000;

  explicit TCustomVorantis(TComponent *AOwner = nullptr);
  ~TCustomVorantis() override;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *Value);
  TDimSums *DimensionMap() const { return FDimensionMap.get(); }
  void SetDimensionMap(TDimSums *Value);
  TVorantisOptions *Options() const { return FOptions.get(); }
  void SetOptions(TVorantisOptions *Value);
  TSourceFields &SourceFields() { return FSourceFields; }

  TDimensions *Dimensions() const { return FData.Dimensions.get(); }
  TSummaries *Summaries() const { return FData.Summaries.get(); }
  TFactTable *FactTable() const { return FData.FactTable.get(); }
  TDatasetArray *SourceRows() const { return FData.SourceRows.get(); }
  TLookupFields *LookupFields() const { return FData.LookupFields.get(); }

  // Extra fact fields kept for editing: ";"-separated names, and one character
  // per name holding its field type ordinal.
  const QString &VarFields() const { return FVarFields; }
  void SetVarFields(const QString &Value) { FVarFields = Value; }
  const QByteArray &VarFieldTypes() const { return FVarFieldTypes; }
  void SetVarFieldTypes(const QByteArray &Value) { FVarFieldTypes = Value; }
  // The values the component streams itself ("VarFields"/"VarFieldTypes",
  // read also as "KeyFields"/"KeyFieldTypes"): written only when VarFields is
  // not empty; the types are computed from the map when none are set.
  bool HasStreamedVarFields() const { return !FVarFields.isEmpty(); }
  QByteArray StreamedVarFieldTypes() const;
  // Streams them beside the published properties.
  void DefineProperties(TFiler &Filer) override;

  TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TBeforeReadFactTableEvent BeforeReadFactTable;
  TReadFactTableEvent OnReadFactTable, AfterReadFactTable;

  QString GetVersionText() const;

  // Views: any QObject that handles TCubeMessage. A view leaves the list when
  // it is destroyed (the list holds guarded pointers) or calls RemoveGridInfo.
  void AddGridInfo(QObject *View);
  void RemoveGridInfo(QObject *View);
  void NotifyViews(TCubeChange Code);
  void NotifyStructureChanged() { NotifyViews(TCubeChange::StructureChanged); }
  void NotifyDataChanged() { NotifyViews(TCubeChange::DataChanged); }
  // Reads the fact table again (keeping the lookup members), then code 4.
  void RefreshFactTable();

  bool ReadSourceFields();
  bool SyncDimensionMap();

  // Steps of the build, public for the map editor and the tests.
  void ReadFactTable();
  void BuildRangeMembers(int DimensionIndex);
  void BuildAllRangeMembers();

  // Saved cubes.
  void WriteContainer(TStream &Stream, const QByteArray &UserData = QByteArray());
  // Returns the user data section (empty when missing).
  QByteArray ReadContainer(TStream &Stream);
  void WriteBody(TStream &Stream, bool WithFactTable);
  void ReadBody(TStream &Stream);
  // In 64 bits: a body beyond the format's 32-bit size is refused when saving.
  int64_t BodySize(bool WithFactTable);
  // The container's cube section (tag, nested-object header, body); an
  // inactive cube or one too large for the format raises before anything is written.
  void WriteBodySection(TStream &Stream, bool WithFactTable);
  // Reads a cube section's value (after its tag) into fresh structures and
  // checks them; the cube does not change.
  TCubeData ReadBodySection(TStream &Stream);
  // Makes data read by ReadBodySection the cube's: deactivation (code 2),
  // pending messages, BeforeOpen, the swap, AfterOpen, code 3.
  void AdoptLoadedData(TCubeData &&Data);
  void SaveToStream(TStream &Stream, const QByteArray &UserData = QByteArray());
  QByteArray LoadFromStream(TStream &Stream);
  // Writes a temporary file beside FileName and renames it over the old file when complete.
  void SaveToFile(const QString &FileName, const QByteArray &UserData = QByteArray());
  QByteArray LoadFromFile(const QString &FileName);
  static QByteArray ReadUserDataFromFile(const QString &FileName);

protected:
  void Loaded() override;
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  friend class TCubeBuilder;
  friend class TVorantisOptions;
  friend class TDimSum;
  friend class TDimCollectionItem;

  void DoOpen();
  void DoClose();
  void FreeCubeData();
  void Fire(const TNotifyEvent &Event);
  // Runs Work under the progress dialog (when the option and a runner are
  // there) or directly under the wait cursor.
  void RunBuild(const std::function<void(ICubeProgress *)> &Work);
  void CheckMemberLimit(const TCubeData &Data) const;
  void CreateDimensions(TCubeData &Data) const;
  // A sink for the next fill of the fact data set (a client data set), when
  // the cube would read that fill's rows as they stand: not active, a map of
  // dimensions that are not range based, nothing to hear of each row.
  std::unique_ptr<TFillSink> MakeFillSink(const std::vector<TFillColumn> &Columns) const;
  void ValidateLoaded(const TCubeData &Data) const;
  TCubeData ReadBodyData(TStream &Stream);
  int64_t CheckedBodySize(bool WithFactTable);
  // Before a save: each summary takes the formats its first view shows it in
  // (a summary no view shows keeps those it has).
  void TakeSummaryFormatsFromViews();

  std::unique_ptr<TDimSums> FDimensionMap;
  TSourceFields FSourceFields;
  std::unique_ptr<TVorantisOptions> FOptions;
  bool FActive = false;
  bool FStreamedActive = false;
  TDataSet *FDataSet = nullptr;
  TCubeData FData;
  QList<QPointer<QObject>> FViews;
  QString FVarFields;
  QByteArray FVarFieldTypes;
};

class TVorantis : public TCustomVorantis {
  Q_OBJECT
  Q_PROPERTY(TDataSet *DataSet READ DataSet WRITE SetDataSet)
  Q_PROPERTY(TDimSums *DimensionMap READ DimensionMap WRITE SetDimensionMap)
  Q_PROPERTY(TVorantisOptions *Options READ Options WRITE SetOptions)
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_CLASSINFO("default:Active", "false")

public:
  Q_INVOKABLE explicit TVorantis(TComponent *AOwner = nullptr);

  // Map helpers: each returns the item it changed or created, nil when the named item is missing.
  TDimSum *SetFieldAsDimension(const QString &BaseFieldName, TDimGroup DimGroup);
  TDimSum *SetFieldAsSummary(const QString &BaseFieldName);
  TDimSum *SetLookupTable(TDimSum *Item, TDataSet *LookupDataSet, const QString &IDField, const QString &NameField,
                          const QString &ParentIDField);
  TDimSum *AddDimensionWithLookup(const QString &BaseFieldName, TDimGroup DimGroup, const QString &IDField,
                                  const QString &ParentIDField, const QString &NameField, TDataSet *LookupDataSet,
                                  const QStringList &AttributeNames = {});
  TDimSum *AddLookupDimension(const QString &BaseFieldName, const QString &DisplayName, TDimGroup DimGroup,
                              const QString &IDField, const QString &ParentIDField, const QString &NameField,
                              TDataSet *LookupDataSet, const QStringList &AttributeNames = {});
  TDimSum *AddCompositeDimension(const QString &DisplayName, TDimGroup DimGroup);
  TDimSum *AddCompositeField(const QString &CompositeDisplayName, const QString &FieldName);
  TDimSum *AddCompositeLookupField(const QString &CompositeDisplayName, const QString &FieldName,
                                   TDataSet *LookupDataSet, const QString &IDField, const QString &NameField);
};

// -1, or 0x40000000 for a compressed image plus the version's low 16 bits
// (when the version follows the start tag). The position is unchanged.
int32_t ProbeSavedStream(TStream &Stream);
