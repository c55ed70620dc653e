#pragma once
// Routines that work on any data set, used by shells, grids and dialogs:
// state tests, edit brackets, positions, detail data sets, refreshing, copying
// values and records, searching, unique values, and making fields. Each does
// nothing (or answers the neutral result) for a nil data set.

#include "framework/data/JmFields.h"
#include "platform/data/DataSet.h"

#include <QFlags>
#include <QPointer>
#include <QString>
#include <vector>

// The first item of a ";"-list (the whole text without ";").
QString ExtractFirstListItem(const QString &Text);

enum class TDataSetStatus { NoDataSet, Closed, Empty, HasRecords };
TDataSetStatus GetDataSetStatus(const TDataSet *DataSet);
// Open and not both Bof and Eof.
bool DataSetHasRecords(const TDataSet *DataSet);
// Nil, closed, or both Bof and Eof.
bool IsDataSetEmpty(const TDataSet *DataSet);
// In edit or insert state.
bool IsDataSetEditing(const TDataSet *DataSet);
// Edit unless editing or inserting; Cancel or Post when editing or inserting.
// Each answers the data set.
TDataSet *EditDataSet(TDataSet *DataSet);
TDataSet *CancelDataSet(TDataSet *DataSet);
TDataSet *PostDataSet(TDataSet *DataSet);

// CreateDataSetField.
inline TField *CreateField(TFieldFactory FieldClass, TDataSet *DataSet, const QString &FieldName,
                           TProviderFlags ProviderFlags, TFieldKind FieldKind, const QString &DisplayLabel) {
  return CreateDataSetField(FieldClass, DataSet, FieldName, ProviderFlags, FieldKind, DisplayLabel);
}
// The data set's field of that name, else a new one (CreateField).
TField *FindOrCreateField(TFieldFactory FieldClass, TDataSet *DataSet, const QString &FieldName, TFieldKind FieldKind,
                          TProviderFlags ProviderFlags, const QString &DisplayLabel);

// Detail data sets recorded by position: the ones that were open, none for
// the closed ones. A detail destroyed meanwhile reads as none.
using TDetailDataSetList = std::vector<QPointer<TDataSet>>;
// Every detail data set of DataSet gets Active; List records each that was open.
void CloseDetailDataSets(TDataSet *DataSet, bool Active, TDetailDataSetList &List);
// Reopens the details that List recorded at the same position.
void RestoreDetailDataSets(TDataSet *DataSet, const TDetailDataSetList &List);

// Reads the records again with the controls disabled (unless they were
// already): a data set running SQL (IProviderSupport) is closed and opened,
// another is refreshed when open and opened when closed.
void RefreshDataSet(TDataSet *DataSet);

// From Source's first record on, appends to Dest one posted record per change
// of FieldName's value (its display text into Dest's DisplayField when one is
// named); Dest's field takes Source's text handlers. Source's position is
// kept; its controls are disabled meanwhile.
void CopyDistinctFieldValues(TDataSet *Source, TDataSet *Dest, const QString &FieldName, const QString &DisplayField);
void CopyFieldValue(TField *Source, TField *Dest);
// Pairwise by position when both ";"-lists name the same number of fields (a
// missing name raises the field-not-found error).
void CopyFieldValuesByLists(TDataSet *Source, TDataSet *Dest, const QString &SourceFields, const QString &DestFields);

// Disables the controls (and, when asked, AutoCalcFields) and answers the
// current bookmark (empty for nil). RestoreDataSetPosition goes back to a valid
// bookmark (to the first record when that record cannot be reached, as when a
// filter hides it now), always enables the controls and answers whether it
// went back; AutoCalcFields is the caller's to switch on.
TBookmark SaveDataSetPosition(TDataSet *DataSet, bool SwitchOffAutoCalc);
bool RestoreDataSetPosition(TDataSet *DataSet, const TBookmark &Bookmark);
// Not empty and valid for the data set.
bool IsBookmarkValid(const TDataSet *DataSet, const TBookmark &Bookmark);

// Every value of Source's record into the same-named data field of Dest
// (Append or Edit first, no Post), except read-only and auto-increment fields
// and the fields named in the ";"-list Exclude (a whole item, letter case aside).
void CopyRecordValues(TDataSet *Source, TDataSet *Dest, const QString &Exclude, bool Append);
// For every field of Template, Source's same-named value into Dest when both
// have the field (no Edit or Post).
void CopyFieldValuesByTemplate(TDataSet *Dest, TDataSet *Source, TDataSet *Template);

enum TMatchOption { moCaseInsensitive = 0x1, moContained = 0x2 };
Q_DECLARE_FLAGS(TMatchOptions, TMatchOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMatchOptions)
// From the current record (or the next one with SkipCurrent) forward or
// backward, the first record in which a string or memo field holds Text (the
// whole value, or contained with moContained; letter case aside with
// moCaseInsensitive): answers that field, the record current. Browse mode
// first; controls disabled meanwhile; without a match the start record is
// current again and the answer is nil.
TField *FindNextMatchingRecord(TDataSet *DataSet, bool Forward, bool SkipCurrent, TMatchOptions Options,
                               const QString &Text);

// In a data set sorted by FieldName, the first record whose text starts with
// Prefix, compared as the sort compares (the platform's text comparison,
// letter case aside unless CaseSensitive): a binary search over record
// numbers for text fields (a walk when the data set has none); fields whose
// text order is not their sort order (numbers, dates) are searched front to
// back by their display text. Found gets the field's text. Without a match the
// start record is current again. An empty prefix counts as found.
bool LocateSortedPrefix(TDataSet *DataSet, const QString &Prefix, const QString &FieldName, QString &Found,
                        bool CaseSensitive);
// The same search over rows in no order of FieldName: the first record, front to
// back, whose text starts with Prefix.
bool LocateFirstPrefix(TDataSet *DataSet, const QString &Prefix, const QString &FieldName, QString &Found,
                       bool CaseSensitive);

// For a string field: Result becomes the first "Value(n)" (n = 1, 2, ...) that no
// record holds and that fits the field's size; False when none fits (Result
// unchanged) and for fields of other types. The current record stays.
bool MakeUniqueFieldValue(TDataSet *DataSet, TField *Field, const QString &Value, QString &Result);

// With ClearFirst the fields are destroyed first (the data set must be
// closed); a data set without fields gets one per definition that has one
// (TFieldDef::HasField: no unknown or object types, hidden columns only with
// HiddenFields), owned by the data set.
void CreateFieldsFromDefs(TDataSet *DataSet, bool ClearFirst);
// Destroys Dest's fields; each data field of Source is copied into a field
// of the same class owned by Owner (name, type, kind, provider flags,
// AutoGenerateValue, ReadOnly, Size, lookup settings, Alignment, label,
// width, BCD precision), its component name Dest's name and the field name,
// appended to Dest (which must be closed). A nil Owner makes Dest the owner.
void CloneFields(TComponent *Owner, TDataSet *Source, TDataSet *Dest);
