#pragma once
// A data-aware lookup list: the records of a list source as rows, its list fields (a
// ";"-list) as columns, and one record chosen by the value of its key field. The rows
// are the data link's window of the list data set (as many records as RowCount); the
// keys, the wheel, the scroll bar and a click move the list data set, and the record
// under the cursor becomes the chosen one. Setting KeyValue goes to the record with
// that key (none is chosen when no record has it).
//
// The data grid's lookup drop-down and the lookup combo box show one; OnChoose hears
// a choice made with the mouse (a click on a row).

#include "platform/gui/Grid.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TField;

class TDBLookupListBox : public TCustomGrid {
  Q_OBJECT

public:
  explicit TDBLookupListBox(QWidget *AOwner = nullptr);
  ~TDBLookupListBox() override;

  TDataSource *ListSource() const;
  void SetListSource(TDataSource *Value);
  TDataSet *ListDataSet() const;
  const QString &KeyField() const { return FKeyFieldName; }
  void SetKeyField(const QString &Value);
  // The fields shown, as a ";"-list; empty: the key field.
  const QString &ListField() const { return FListFieldNames; }
  void SetListField(const QString &Value);
  // Which list field gives the chosen record's text (clamped to the fields).
  int ListFieldIndex() const { return FListFieldIndex; }
  void SetListFieldIndex(int Value);
  // Rows shown at once (at least 1).
  int VisibleRows() const { return FRows; }
  void SetVisibleRows(int Value);
  // The height of the rows (one line of the font plus the line under it).
  int RowHeight() const;

  // The chosen record's key value (Null when none is chosen).
  const Variant &KeyValue() const { return FKeyValue; }
  void SetKeyValue(const Variant &Value);
  // The chosen record's text of the list field at ListFieldIndex.
  const QString &SelectedText() const { return FSelectedText; }
  bool HasSelection() const { return FHasSelection; }
  std::vector<TField *> ListFields() const;
  TField *KeyFieldObject() const;
  // Sum of the list fields' display widths in the font's "0" (plus 4 each).
  int ListFieldsWidth() const;
  // Column widths in pixels (0 or missing: from the field's display width) and the
  // column that takes the rest of the list's width (-1: none). By default every width
  // comes from the fields and the last column takes the rest.
  void SetColumnWidths(std::vector<int> Widths, int FillColumn);
  int ColumnWidth(int Index) const;

  // The choice changed (keys, a click, KeyValue set).
  TNotifyEvent OnChange;
  // A row was clicked.
  TNotifyEvent OnChoose;

  // Moves the chosen record by Distance records (keys, the wheel); True when it moved.
  bool MoveSelection(int Distance);

protected:
  void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
  void KeyDown(TKey &Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void DrivenScroll(TScrollBarKind Kind, TScrollCode Code, int Pos) override;
  void Resize() override;
  void FontChanged() override;

private:
  class TListLink;
  friend class TListLink;

  void LinkChanged();
  void BindFields();
  // The chosen record is the data set's current one: key, text and current row follow.
  void SelectCurrent();
  void UpdateLayout();
  void UpdateScrollBar();

  std::unique_ptr<TListLink> FLink;
  QString FKeyFieldName;
  QString FListFieldNames;
  int FListFieldIndex = 0;
  int FRows = 7;
  std::vector<int> FColumnWidths;
  int FFillColumn = LastColumn;
  static constexpr int LastColumn = -2;
  std::vector<QPointer<TField>> FListFields;
  QPointer<TField> FKeyFieldObject;
  Variant FKeyValue;
  QString FSelectedText;
  bool FHasSelection = false;
  bool FLocating = false;
};
