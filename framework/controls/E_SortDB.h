#pragma once
// The sort dialog ("Sortowanie"): fields are picked from the data set's fields, ordered
// and marked ascending or descending; on OK the sort agent applies them as one sort text.
// It opens on the data set's current sort. A field whose name holds ";" or "=" is never
// offered: the sort text could not name it.

#include "platform/gui/Form.h"

#include <memory>
#include <vector>

class QMenu;
class TActionCore;
class TButton;
class TCheckListBox;
class TDataSet;
class TField;
class TIndexDef;
class TListBox;

class TESortDB : public TForm {
  Q_OBJECT

public:
  explicit TESortDB(QWidget *AOwner = nullptr);
  ~TESortDB() override;

  // Reads the data set's current sort and fills both lists; False (nothing to show) for
  // nil, a data set without fields or one publishing no index definitions.
  bool Prepare(TDataSet *DataSet);
  // The sort text of the sort list: "NAME=0" / "NAME=1" joined by ";".
  QString SortText() const;
  // Hands the sort text to the sort agent.
  void ApplySort();

  TCheckListBox *LB;
  TListBox *LBSort;
  TButton *BtnAdd, *BtnRemove, *BtnUp, *BtnDown, *BtnOK, *BtnCancel;
  QMenu *LBMenu, *LBSortMenu;
  TActionCore *ActionAddToSort, *ActionRemoveFromSort, *ActionMoveUp, *ActionMoveDown, *ActionSetAZ, *ActionSetZA,
      *ActionShowUnVisibleFields;

  // The fields of the sort list in order, and those sorting descending.
  const std::vector<TField *> &SortFields() const { return FSort; }
  bool IsDescending(const TField *Field) const;
  // The field of an entry of the field list.
  TField *ListedField(int Index) const;

private:
  static bool Offered(const TField *Field);
  void FillFieldList();
  void ShowSortList();
  void UpdateActions();
  int SortIndexOf(const TField *Field) const;
  int ListIndexOf(const TField *Field) const;
  void FieldsChecked();
  void PaintSortEntry(QPainter &Painter, int Index, const QRect &Rect, bool Selected);

  TDataSet *FDataSet = nullptr;
  std::unique_ptr<TIndexDef> FWorkDef;
  std::vector<TField *> FSort;
  std::vector<TField *> FDesc;
  std::vector<TField *> FListed;
  bool FShowInvisible = false;
};

// Runs the dialog over DataSet: False for nil, a data set without fields or without
// index definitions (no dialog then), and for Cancel; True when the sort was applied.
bool ExecuteSortDialog(TDataSet *DataSet);
