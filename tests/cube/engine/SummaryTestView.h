/*
 * Answers the summary settings' questions from memory, so that settings and formulas can be tried
 * with no cube behind them. A test fills Map and Values and adds summaries to Settings, which call
 * back through the view interface. A value is then found by cell handle, the summary's field name
 * and function, and the flag of each reported change is kept in Changes in call order.
 */
#pragma once
// A pivot view stand-in for the summary settings and formula tests: values per
// cell, field and function, a dimension map, and a log of change notifications.
// Cells are opaque handles: the settings never look inside an address.

#include "cube/engine/xhSummarySettings.h"
#include "platform/classes/Component.h"

#include <QHash>

class TTestSummaryView : public TSummaryView {
public:
  TTestSummaryView() : Settings(this) {}

  TSummarySettings *SummarySettings() const override { return const_cast<TSummarySettings *>(&Settings); }
  TComponent *ViewOwner() const override { return const_cast<TComponent *>(&Owner); }
  void SummarySettingsChanged(bool StructureChanged) override { Changes.append(StructureChanged); }
  bool GetAggregateValue(const TIntegerArray *CellAddress, const TSummaryInfo *Summary, TFunction Function,
                         double &Value) override {
    // A miss returns false and leaves Value as the caller had it. A calculated summary is sought
    // under its caption, which AddCalculated also sets as its field name.
    const auto It = Values.constFind(Key(CellAddress, Summary->FieldName(), Function));
    if (It == Values.constEnd())
      return false;
    Value = *It;
    return true;
  }
  // Undoes State(): State(2) is address 48, and 48 / 16 - 1 gives 2 again; null gives -1.
  int SummaryStateIndex(const TSummaryState *State) const override {
    return int(reinterpret_cast<uintptr_t>(State) / 16) - 1;
  }
  int DimensionMapCount() const override { return int(Map.size()); }
  TDimensionMapEntry DimensionMapItem(int Index) const override { return Map[Index]; }

  // The + 1 keeps cell 0 at address 16, apart from null. The pointer must never be dereferenced.
  static const TIntegerArray *Cell(int N) { return reinterpret_cast<const TIntegerArray *>(uintptr_t(N + 1) * 16); }
  static TSummaryState *State(int N) { return reinterpret_cast<TSummaryState *>(uintptr_t(N + 1) * 16); }
  static QString Key(const TIntegerArray *Cell, const QString &Field, TFunction F) {
    return QStringLiteral("%1|%2|%3").arg(reinterpret_cast<uintptr_t>(Cell)).arg(Field).arg(int(F));
  }
  void SetValue(int CellNo, const QString &Field, double Value, TFunction F = stSum) {
    Values.insert(Key(Cell(CellNo), Field, F), Value);
  }

  // A stored summary: its field, caption and dimension-map index.
  TSummaryInfo *AddStored(const QString &Field, const QString &Caption, int MapIndex) {
    TSummaryInfo *Info = Settings.Add();
    Info->SetFieldName(Field);
    Info->SetDisplayName(Caption);
    Info->SetDimensionMapIndex(MapIndex);
    Info->InitFormats();
    return Info;
  }
  TSummaryInfo *AddCalculated(const QString &Caption, const QString &Formula) {
    TSummaryInfo *Info = Settings.Add();
    Info->SetFieldName(Caption);
    Info->SetDisplayName(Caption);
    Info->SetFormula(Formula);
    Info->InitFormats();
    return Info;
  }

  // Declared ahead of Settings, so it already exists when Settings is constructed with this view.
  TComponent Owner;
  TSummarySettings Settings;
  QList<TDimensionMapEntry> Map;
  QList<bool> Changes;
  QHash<QString, double> Values;
};
