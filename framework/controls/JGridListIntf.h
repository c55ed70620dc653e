#pragma once
// The vocabulary between the framework's actions and the views they reach: the
// data-view command codes, the find parameters a list grid keeps, the list-grid
// interface (answered by the list grid and by frames hosting one) and the
// optional viewer interface. The actions and the list grid both build on it.

#include "platform/rtl/Interface.h"

#include <QObject>
#include <QString>
#include <cstdint>

class QWidget;
class TAction;
class TDataSet;
class TField;

namespace JDBGUITypes {
Q_NAMESPACE
// Commands on data views; the byte is stored on forms, so the order is fixed.
enum TDBGUIType : uint8_t {
  gtEditSelectAll,
  gtEditCopy,
  gtEditCut,
  gtEditPaste,
  gtRefreshF5,
  gtRefreshAll,
  gtExport,
  gtFilter,
  gtSortAZ,
  gtSortZA,
  gtCheck,
  gtUnCheck,
  gtCheckAll,
  gtUnCheckAll,
  gtPushPin,
  gtRepushPin,
  gtEditorProperties,
  gtEditorSort,
  gtEditorColumns,
  gtEditorDostosuj,
  gtShowPulpit,
  gtShowSummaryArea,
  gtShowFilters
};
Q_ENUM_NS(TDBGUIType)
} // namespace JDBGUITypes
using JDBGUITypes::TDBGUIType;
using enum JDBGUITypes::TDBGUIType;

// The parameters of the last find on a list grid, so that find-next continues
// where the last find stopped.
struct TDataSetFindRec {
  QString Text;
  // The record last found; empty when none.
  QString Bookmark;
  // Bit 0: ignore case; bit 1: match a part of the field.
  uint8_t Options = 0;
  // 1 = downwards.
  uint8_t Direction = 1;
  // The field the last search found the text in; may be none.
  TField *Field = nullptr;
};

// A list grid, or a frame that hosts one and forwards to it.
class IGridList : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{8FD30420-2FB7-11D6-B676-946856A444C8}")
  virtual void SelectAll() = 0;
  virtual void CopySelectedRecords() = 0;
  virtual QWidget *GetControl() = 0;
  virtual void PasteRecords() = 0;
  // The object carrying the interface: the grid, or the hosting frame.
  virtual QObject *GetHost() = 0;
  virtual int GetSelectedCount() = 0;
  virtual bool HandlesGUIType(TDBGUIType Type) = 0;
  // Execute set: runs the command; clear: sets the action's Enabled and Checked.
  virtual void ExecuteGUIType(TAction *Action, TDBGUIType Type, bool Execute) = 0;
  virtual void DoGUIType(TDBGUIType Type) = 0;
  virtual bool HasData() = 0;
  virtual bool Focused() = 0;
  virtual QWidget *GetGrid() = 0;
  virtual TDataSet *GetDataSet() = 0;
  virtual void GetFindRec(TDataSetFindRec &Rec) = 0;
  virtual void SetFindRec(const TDataSetFindRec &Rec) = 0;
};

// A viewer control that offers the clipboard commands (none in the framework
// itself; an application's viewer may answer it).
class IDBGUIViewer : public virtual IInterface {
public:
  virtual void SelectAll() = 0;
  virtual void CopyToClipboard() = 0;
  virtual void CutToClipboard() = 0;
  virtual void PasteFromClipboard() = 0;
  virtual int GetSelLength() = 0;
};
