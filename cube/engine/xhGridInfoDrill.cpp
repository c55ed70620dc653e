// Drill-through: the fact rows behind a cell, the data sets that show or
// edit them, and summary values written back after in-place editing.

#include "cube/engine/xhGridInfo_p.h"

#include "cube/engine/xhCubeError.h"
#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhSummaryStates.h"
#include "cube/engine/xhVorantis.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/TextCompare.h"

#include <cmath>
#include <cstring>
#include <numeric>

namespace {

// Types the in-memory data set holds as the source field has them; the
// others by the kind of value the source rows keep. An auto-increment field
// becomes a plain integer: the drilled rows keep their own values.
TFieldType DrillFieldType(TFieldType Source, uint8_t CubeType) {
  switch (Source) {
  case ftString:
  case ftFixedChar:
  case ftSmallint:
  case ftWord:
  case ftBoolean:
  case ftInteger:
  case ftDate:
  case ftTime:
  case ftFloat:
  case ftCurrency:
  case ftDateTime:
  case ftLargeint:
  case ftBCD:
  case ftWideString: return Source;
  default: return TFieldType(CubeType); // the cube types are field-type ordinals
  }
}

bool IsTextField(TFieldType T) { return T == ftString || T == ftFixedChar || T == ftWideString; }

// Field names made unique ignoring case: Amount, Amount1, Amount2, ...
QString UniqueName(const QStringList &Used, const QString &Name) {
  auto Taken = [&](const QString &N) {
    for (const QString &U : Used)
      if (WideSameText(U, N))
        return true;
    return false;
  };
  if (!Taken(Name))
    return Name;
  for (int I = 1;; ++I)
    if (const QString N = Name + QString::number(I); !Taken(N))
      return N;
}

inline constexpr TKeyedText xhDrillOutOfMemory{u"xhDrillOutOfMemory",
                                               u"The fact rows of this cell do not fit in the memory left"};

// Finds a cell's rows and builds their data set: memory the system refuses on
// the way ends the drill with a message, not the program. (The data set
// refuses its record block itself when it exceeds the memory left.)
template <class TBuild> std::unique_ptr<TxhMemoDataSet> Drill(TBuild &&Build) {
  try {
    return Build();
  } catch (const std::bad_alloc &) {
    RaiseCubeError(xhDrillOutOfMemory);
  }
}

// Enables the data set's controls and puts it on its first record however filling ends.
struct TFillScope {
  TxhMemoDataSet &DS;
  explicit TFillScope(TxhMemoDataSet &D) : DS(D) { DS.DisableControls(); }
  ~TFillScope() {
    DS.EnableControls();
    if (DS.Active())
      DS.First();
  }
  TFillScope(const TFillScope &) = delete;
  TFillScope &operator=(const TFillScope &) = delete;
};

// Whether a source field keeps its values as text (SetFieldFromSourceRow sets them as wide strings).
bool IsSourceText(char TypeCode) {
  switch (TypeCode) {
  case cubeInteger:
  case cubeBoolean:
  case cubeFloat:
  case cubeCurrency:
  case cubeDateTime: return false;
  default: return true;
  }
}

} // namespace

bool TGridInfo::IsDataCell(int DataRow, int DataCol) const {
  return IsActive() && FDimensionStates && DataRow >= 0 && DataCol >= 0 && DataRow < DataRowCount() &&
         DataCol < std::max<int>(int(FDataColumns.size()), 1);
}

std::unique_ptr<TIntegerArray> TGridInfo::CellFactRows(const TIntegerArray &CellAddress) {
  auto Result = std::make_unique<TIntegerArray>();
  Result->SetDuplicates(dupIgnore);
  Result->SetSorted(true);
  if (!IsActive() || !FDimensionStates || CellAddress.Count() != ActiveCount())
    return Result;
  // Per dimension that leaves rows out, whether a row on each member belongs.
  struct TFilter {
    int32_t Offset;
    uint32_t Members;
    const uint8_t *Belongs;
  };
  std::vector<std::vector<uint8_t>> Tables;
  std::vector<TFilter> Filters;
  Tables.reserve(size_t(FDimensionStates->Count()));
  for (int32_t D = 0; D < FDimensionStates->Count(); ++D) {
    const TDimensionState &S = *FDimensionStates->Items(D);
    const int A = ActivePosition(D);
    const int32_t At = A >= 0 ? CellAddress.Items(A) : -1;
    if (At < 0 && S.IncludesAllMembers())
      continue;
    const std::vector<int32_t> &Positions = S.PositionsOfMembers();
    std::vector<uint8_t> &Table = Tables.emplace_back(Positions.size());
    for (size_t M = 0; M < Positions.size(); ++M) {
      const int32_t P = Positions[M];
      Table[M] = P >= 0 && S.IsIncluded(P) && (At < 0 || P == At || S.IsDescendant(P, At));
    }
    Filters.push_back(TFilter{4 * D, uint32_t(Table.size()), Table.data()});
  }
  const TFactTable &Facts = *FCube->FactTable();
  const int32_t Rows = Facts.Count(), Size = Facts.RecordSize();
  if (Filters.empty()) {
    // Nothing leaves a row out (the grand total of a view showing everything).
    Result->SetCount(Rows);
    std::iota(static_cast<int32_t *>(Result->Data()), static_cast<int32_t *>(Result->Data()) + Rows, 0);
    return Result;
  }
  const char *Record = static_cast<const char *>(Facts.Data());
  std::vector<int32_t> Found;
  for (int32_t R = 0; R < Rows; ++R, Record += Size) {
    bool Belongs = true;
    for (const TFilter &F : Filters) {
      int32_t M;
      std::memcpy(&M, Record + F.Offset, 4);
      if (uint32_t(M) >= F.Members || !F.Belongs[M]) {
        Belongs = false;
        break;
      }
    }
    if (Belongs)
      Found.push_back(R);
  }
  Result->SetCount(int32_t(Found.size()));
  if (!Found.empty())
    std::memcpy(Result->Data(), Found.data(), Found.size() * sizeof(int32_t));
  return Result;
}

std::unique_ptr<TIntegerArray> TGridInfo::CellFactRowsAt(int DataRow, int DataCol) {
  if (!IsDataCell(DataRow, DataCol))
    return std::make_unique<TIntegerArray>();
  TIntegerArray Address;
  Address.Assign(GetCellAddressAt(DataRow, DataCol));
  return CellFactRows(Address);
}

std::unique_ptr<TxhMemoDataSet> TGridInfo::CreateFactDataSet(int DataRow, int DataCol) {
  return Drill([&]() -> std::unique_ptr<TxhMemoDataSet> {
    const std::unique_ptr<TIntegerArray> Rows = CellFactRowsAt(DataRow, DataCol);
    return Rows->Count() > 0 ? FactDataSetOf(*Rows) : nullptr;
  });
}

std::unique_ptr<TxhMemoDataSet> TGridInfo::CreateFactDataSetForCells(const TIntegerArray &CellAddress) {
  return Drill([&]() -> std::unique_ptr<TxhMemoDataSet> {
    const std::unique_ptr<TIntegerArray> Rows = CellFactRows(CellAddress);
    return Rows->Count() > 0 ? FactDataSetOf(*Rows) : nullptr;
  });
}

std::unique_ptr<TxhMemoDataSet> TGridInfo::FactDataSetOf(const TIntegerArray &Rows) {
  struct TColumn {
    const TDimensionState *State = nullptr; // nil: a summary
    int32_t Summary = -1;                   // the cube summary; -1: linked to none
    QString Label;
    int32_t Kept = -1; // the summary's field among the kept source rows; -1: none
  };
  // The fact table holds a Null summary as 0; the source rows an editable cube keeps
  // tell it apart.
  TDatasetArray *Kept = FCube->Options()->Editable() && FCube->SourceRows() && FCube->SourceRows()->IsActive()
                            ? FCube->SourceRows()
                            : nullptr;
  auto DS = std::make_unique<TxhMemoDataSet>();
  std::vector<TColumn> Columns;
  QStringList Names;
  for (int32_t D = 0; D < FDimensionStates->Count(); ++D) {
    const TDimensionState *S = FDimensionStates->Items(D);
    const TDimension &Dim = *S->Dimension();
    if (Dim.Composite)
      continue;
    Names << UniqueName(Names, Dim.BaseFieldName);
    if (Dim.RangeBased) {
      DS->FieldDefs().Add(Names.back(), ftFloat);
    } else {
      // Room for the longest caption: a caption is never cut.
      int Longest = DrillThroughTextSize();
      for (int P = 0; P < S->ViewSize(); ++P)
        Longest = std::max<int>(Longest, int(S->GetMemberCaption(P).size()));
      DS->FieldDefs().Add(Names.back(), ftWideString, Longest);
    }
    Columns.push_back(TColumn{S, -1, S->DisplayName()});
  }
  for (int I = 0; I < FSummarySettings->Count(); ++I) {
    const TSummaryInfo *Info = FSummarySettings->Items(I);
    if (Info->IsCalculated())
      continue;
    Names << UniqueName(Names, Info->FieldName());
    DS->FieldDefs().Add(Names.back(), ftFloat);
    Columns.push_back(TColumn{nullptr, Info->GetSummaryIndex(), Info->DisplayName(),
                              Kept ? Kept->IndexOfField(Info->FieldName()) : -1});
  }
  DS->SetCapacity(Rows.Count());
  DS->SetIncCapacity(1);
  DS->Open();
  std::vector<TField *> Fields;
  for (size_t C = 0; C < Columns.size(); ++C) {
    Fields.push_back(DS->Fields()[int(C)]);
    Fields.back()->SetDisplayLabel(Columns[C].Label);
  }
  const TFactTable &Facts = *FCube->FactTable();
  // A member's caption is kept once and each record holds its number: the
  // records cost what they show, and a caption is made once per member, not per row.
  std::vector<std::vector<int32_t>> TextOf(Columns.size());
  for (size_t C = 0; C < Columns.size(); ++C)
    if (Columns[C].State && !Columns[C].State->Dimension()->RangeBased)
      TextOf[C].assign(size_t(Columns[C].State->ViewSize()), -1);
  TFillScope Scope(*DS);
  for (int32_t I = 0; I < Rows.Count(); ++I) {
    const int32_t Row = Rows.Items(I);
    const int Record = DS->AppendBlank(Row);
    for (size_t C = 0; C < Columns.size(); ++C) {
      const TColumn &Col = Columns[C];
      if (Col.State) {
        const TDimension &Dim = *Col.State->Dimension();
        if (Dim.RangeBased) {
          DS->PutFloat(Record, Fields[C], Dim.RangeValues->Items(Dim.RangeValueIndex->Items(Row)));
        } else if (const int P = Col.State->PositionOfMember(Facts.GetMemberAt(Row, Col.State->DimID())); P >= 0) {
          int32_t &Text = TextOf[C][size_t(P)];
          if (Text < 0)
            Text = DS->TextId(Col.State->GetMemberCaption(P));
          DS->PutText(Record, Fields[C], Text);
        }
      } else if (Col.Summary >= 0) {
        if (Col.Kept >= 0) {
          Kept->GoToRecord(Row);
          if (Kept->IsNull(Col.Kept))
            continue;
        }
        const double V = Facts.GetValueAt(Row, Col.Summary);
        if (!std::isnan(V)) // NaN is no value
          DS->PutFloat(Record, Fields[C], V);
      }
    }
  }
  return DS;
}

std::unique_ptr<TxhMemoDataSet> TGridInfo::CreateDrillDownDataSet(int DataRow, int DataCol) {
  if (!IsDataCell(DataRow, DataCol) || !FCube->Options()->Editable() || !FCube->SourceRows() ||
      !FCube->SourceRows()->IsActive())
    return nullptr;
  return Drill([&]() -> std::unique_ptr<TxhMemoDataSet> {
    const std::unique_ptr<TIntegerArray> Rows = CellFactRowsAt(DataRow, DataCol);
    return Rows->Count() > 0 ? DrillDownDataSetOf(*Rows) : nullptr;
  });
}

std::unique_ptr<TxhMemoDataSet> TGridInfo::DrillDownDataSetOf(const TIntegerArray &Rows) {
  TDatasetArray &Source = *FCube->SourceRows();
  const int32_t N = Source.FieldCount();
  auto DS = std::make_unique<TxhMemoDataSet>();
  std::vector<TFieldType> Types;
  std::vector<int> Sizes(size_t(N), 0);
  std::vector<int32_t> Texts;
  for (int32_t F = 0; F < N; ++F)
    Types.push_back(DrillFieldType(Source.GetFieldType(F), uint8_t(Source.GetFieldTypeCode(F))));
  for (int32_t F = 0; F < N; ++F)
    if (IsTextField(Types[size_t(F)])) {
      // At least the usual size, and room for the longest value: a text cut
      // here would be written back cut.
      Sizes[size_t(F)] = DrillThroughTextSize();
      Texts.push_back(F);
    }
  if (!Texts.empty())
    for (int32_t I = 0; I < Rows.Count(); ++I) {
      Source.GoToRecord(Rows.Items(I));
      for (const int32_t F : Texts)
        Sizes[size_t(F)] = std::max<int>(Sizes[size_t(F)], int(Source.WideStringAt(F).size()));
    }
  for (int32_t F = 0; F < N; ++F)
    DS->FieldDefs().Add(Source.GetFieldName(F), Types[size_t(F)], Sizes[size_t(F)]);
  DS->SetIncCapacity(1);
  DS->SetCapacity(Rows.Count());
  DS->Open();
  std::vector<TField *> Fields;
  for (int32_t F = 0; F < N; ++F) {
    Fields.push_back(DS->Fields()[F]);
    Fields.back()->SetDisplayLabel(Source.GetCaption(F));
  }
  // Each value goes through its field's setter (its conversion and checks),
  // but not through the cursor. A text the source keeps as text is converted
  // and checked once: later records with the same text copy what the first
  // one stored (per field, the record that first held each text). The
  // previous record's text is tried before the look-up: a cell's rows often
  // share one (the cell's own members).
  struct TFirstWith {
    QHash<QString, int> Records;
    const QString *Last = nullptr;
    int LastRecord = -1;
  };
  std::vector<TFirstWith> FirstWith(static_cast<size_t>(N));
  std::vector<bool> ByText(static_cast<size_t>(N));
  for (int32_t F = 0; F < N; ++F)
    ByText[size_t(F)] = IsSourceText(Source.GetFieldTypeCode(F));
  TFillScope Scope(*DS);
  for (int32_t I = 0; I < Rows.Count(); ++I) {
    const int32_t Row = Rows.Items(I);
    Source.GoToRecord(Row);
    const int Record = DS->AppendBlank(Row);
    DS->PutThroughFields(Record, [&] {
      for (int32_t F = 0; F < N; ++F) {
        if (Source.IsNull(F))
          continue;
        if (ByText[size_t(F)]) {
          const QString &Text = Source.WideStringAt(F);
          TFirstWith &First = FirstWith[size_t(F)];
          int From = First.Last && *First.Last == Text ? First.LastRecord : -1;
          if (From < 0)
            if (const auto It = First.Records.constFind(Text); It != First.Records.constEnd())
              From = It.value();
          if (From >= 0) {
            DS->CopyFieldValue(From, Record, Fields[size_t(F)]);
          } else {
            Fields[size_t(F)]->SetAsWideString(Text);
            First.Records.insert(QString(Text.constData(), Text.size()), Record);
            From = Record;
          }
          First.Last = &Text;
          First.LastRecord = From;
          continue;
        }
        SetFieldFromSourceRow(Fields[size_t(F)], Source, F);
      }
    });
  }
  return DS;
}

void SetFieldFromSourceRow(TField *To, const TDatasetArray &Source, int32_t F) {
  if (Source.IsNull(F))
    return;
  switch (Source.GetFieldTypeCode(F)) {
  case cubeInteger: To->SetAsInteger(Source.AsInteger(F)); break;
  case cubeBoolean: To->SetAsBoolean(Source.AsBoolean(F)); break;
  case cubeFloat: To->SetAsFloat(Source.AsFloat(F)); break;
  case cubeCurrency: To->SetAsCurrency(Source.AsCurrency(F)); break;
  case cubeDateTime: To->SetAsDateTime(TDateTime(Source.AsDateTime(F))); break;
  default: To->SetAsWideString(Source.AsWideString(F));
  }
}

void TGridInfo::WriteBackSummary(TxhMemoDataSet *DataSet, TSummaryInfo *SummaryInfo) {
  if (!DataSet || !SummaryInfo || !IsActive() || !DataSet->Active())
    return;
  TField *Field = DataSet->FindField(SummaryInfo->FieldName());
  if (!Field)
    return;
  TFactTable &Facts = *FCube->FactTable();
  const int Summary = SummaryInfo->GetSummaryIndex();
  TDatasetArray *Source = FCube->SourceRows();
  const int32_t SourceField =
      Source && Source->IsActive() ? Source->IndexOfField(SummaryInfo->FieldName()) : -1;
  DataSet->DisableControls();
  struct TEnable {
    TxhMemoDataSet *DS;
    ~TEnable() { DS->EnableControls(); }
  } Enable{DataSet};
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    // Records the user inserted, or with a tag that is no fact row, have no place to go.
    const int32_t Row = DataSet->RecordTag(DataSet->RecNo() - 1);
    if (Row < 0 || Row >= Facts.Count())
      continue;
    const bool Null = Field->IsNull();
    const double V = Null ? 0.0 : Field->AsFloat();
    if (Summary >= 0)
      Facts.SetValueAt(Row, Summary, V);
    if (SourceField < 0)
      continue;
    Source->GoToRecord(Row);
    const char Type = Source->GetFieldTypeCode(SourceField);
    if (Type != cubeInteger && Type != cubeFloat && Type != cubeCurrency)
      continue;
    if (Null) {
      Source->SetNull(SourceField);
      continue;
    }
    // A value the field cannot hold leaves it as it was.
    if (Type == cubeInteger) {
      const double R = RoundHalfEven(V);
      if (R >= INT32_MIN && R <= INT32_MAX)
        Source->SetAsInteger(SourceField, int32_t(R));
    } else if (Type == cubeFloat) {
      Source->SetAsFloat(SourceField, V);
    } else if (Currency C; Currency::TryFromDouble(V, C)) {
      Source->SetAsCurrency(SourceField, C);
    }
  }
}

// --- the argument objects

void TEditCellEventArgs::Reset() {
  Result = false;
  DataSet = nullptr;
}

void TEditCellEventArgs::Assign(const TEventArgs &Source) {
  const auto *From = dynamic_cast<const TEditCellEventArgs *>(&Source);
  if (!From || From == this)
    return;
  Result = From->Result;
  DataSet = From->DataSet;
  GridRow = From->GridRow;
  GridCol = From->GridCol;
  FunctionType = From->FunctionType;
  SubFunction = From->SubFunction;
  SummaryInfo = From->SummaryInfo;
  DataRow = From->DataRow;
  DataCol = From->DataCol;
  CellAddress = From->CellAddress;
}

void TOnGetFactTableEditorEventArgs::Reset() {
  Editor = nullptr;
  DataSet = nullptr;
  FreeEditor = false;
}

void TOnGetFactTableEditorEventArgs::Assign(const TEventArgs &Source) {
  const auto *From = dynamic_cast<const TOnGetFactTableEditorEventArgs *>(&Source);
  if (!From || From == this)
    return;
  Editor = From->Editor;
  DataSet = From->DataSet;
  FreeEditor = From->FreeEditor;
}
