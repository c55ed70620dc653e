#pragma once
// The summaries dialog of a view: which summaries, functions and display
// variants are shown, their format masks, the order of the summaries and the
// calculated summaries with their formulas; in design state also the lists of
// functions and display variants. It edits copies and applies them on OK.

#include "cube/grid/xhDialogTexts.h"
#include "cube/engine/gui/xhEditWatch.h"
#include "platform/gui/Form.h"

#include <QFont>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;
class TButton;
class TCheckListBox;
class TCustomVorantisGrid;
class TFunctionDefs;
class TGridInfo;
class TImageList;
class TPageControl;
class TSubFunctionDefs;
class TSubFunctionInfo;
class TSummaryInfo;
class TSummarySettings;
class TTreeNode;
class TxhTreeNode;
class TxhTreeView;

// The masks a format combo offers after the current one: two numbers, two
// currency masks in the shape of the format settings' currency format, two units.
QStringList FormatMaskChoices(const QString &Current);

class TfmAggregates : public TForm {
  Q_OBJECT

public:
  explicit TfmAggregates(QWidget *Owner = nullptr);
  ~TfmAggregates() override;

  // Page "subfun" or "fun" opens those pages (design state only), anything
  // else the summaries. True when the dialog closed with OK (then applied).
  // The function pages need the grid in design state.
  bool Execute(TCustomVorantisGrid *Grid, const QString &Page);
  // The same for a view whose owner component (when any) tells the design state.
  bool Execute(TGridInfo *View, const QString &Page);
  // Takes the copies and builds the tree; Execute does this before showing the form.
  void Prepare(TGridInfo *View, const QString &Page, bool Designing);

  TPageControl *PC;
  QWidget *tsSumSettings;
  QWidget *tsFunSettings;
  QWidget *tsSubFunSettings;
  TxhTreeView *tv;
  QLabel *pnSum;
  QToolButton *tbAddSummary;
  QToolButton *tbRemoveSummary;
  QToolButton *tbSelectAllSum;
  QToolButton *tbSelectNoneSum;
  QToolButton *tbInverseSum;
  QLabel *pnItemProps;
  QWidget *pnSummary;
  QLabel *lbFormatMask1;
  QComboBox *cbFormat1;
  QLabel *lbFormatExample1;
  QLabel *lbExample1;
  QWidget *FormulaPanel;
  QLabel *lbFormula;
  QTextEdit *edFormula;
  TButton *btnFormula;
  QLabel *lbHasErrors;
  QWidget *pnFormat;
  QLabel *lbFormatMask;
  QComboBox *cbFormat;
  QLabel *lbFormatExample;
  QLabel *lbExample;
  QLabel *pnNoProps;
  TCheckListBox *cbFunctions;
  QToolButton *tbAddFunction;
  QToolButton *tbFuncDelete;
  QToolButton *tbSelectAllFun;
  QToolButton *tbSelectNoneFun;
  QToolButton *tbInverseFun;
  QLineEdit *edFunName;
  QLabel *lbFunEnumName;
  TCheckListBox *cbSubFunctions;
  QToolButton *tbAddSubFunction;
  QToolButton *tbRemoveSubFunction;
  QToolButton *tbSelectAllSubFun;
  QToolButton *tbSelectNoneSubFun;
  QToolButton *tbInverseSubFun;
  QLineEdit *edSubFunName;
  QLabel *lbSubFunEnumName;
  TButton *btnOk;
  TButton *btnCancel;

  TSummarySettings *EditSettings() const { return FEditSettings.get(); }
  TFunctionDefs *EditFunctionDefs() const { return FEditFunctionDefs.get(); }
  TSubFunctionDefs *EditSubFunctionDefs() const { return FEditSubFunctionDefs.get(); }
  TSummaryInfo *CurrentSummary() const { return FSummary; }
  bool Designing() const { return FDesigning; }

protected:
  void showEvent(QShowEvent *Event) override;

private:
  // The grid's font for the new summary's name box, when opened for a grid.
  std::optional<QFont> FInputFont;
  void BuildTree();
  void AddSummaryNode(TSummaryInfo *Summary);
  // Every node's mark from its item's visibility.
  void RefreshChecks();
  void tvChange(TTreeNode *Node);
  void tvCheckTreeItem(TxhTreeNode *Node, bool Checked);
  void SelectAllSum(bool Checked);
  void tbInverseSumClick();
  void tbAddSummaryClick();
  void tbRemoveSummaryClick();
  void btnFormulaClick();
  void ShowFormula();
  void tvDragDrop();
  void FillFormatCombo(QComboBox *Combo, const QString &Current);
  void cbFormat1Change();
  void cbFormatChange();
  void FillDefLists();
  void cbFunctionsClick();
  void cbSubFunctionsClick();
  void FunctionChecks(bool Sub);
  void SetAllDefs(bool Sub, int Mode);
  void AddDef(bool Sub);
  void DeleteDef(bool Sub);
  void btnOkClick();

  TGridInfo *FView = nullptr;
  // Closes the form as Cancel when the view's cube data go: the copies would not fit,
  // and the view may be gone.
  TEditWatch FWatch{[this] {
    FView = nullptr;
    reject();
  }};
  bool FDesigning = false;
  bool FBuilding = false;
  std::unique_ptr<TSummarySettings> FEditSettings;
  std::unique_ptr<TFunctionDefs> FEditFunctionDefs;
  std::unique_ptr<TSubFunctionDefs> FEditSubFunctionDefs;
  TSummaryInfo *FSummary = nullptr;
  TSubFunctionInfo *FSubFunction = nullptr;
  std::unique_ptr<TImageList> FImages;
  int FFilling = 0;
};

namespace CubeTexts {
inline constexpr TKeyedText xhaAddNewSummary{u"xhaAddNewSummary", u"Add new calculated summary"};
inline constexpr TKeyedText xhaRemoveSummary{u"xhaRemoveSummary", u"Remove the calculated summary"};
inline constexpr TKeyedText xhSumSettings{u"xhSumSettings", u"Summary settings"};
inline constexpr TKeyedText xhFunSettings{u"xhFunSettings", u"Function settings"};
inline constexpr TKeyedText xhSubFunSettings{u"xhSubFunSettings", u"Sub-function settings"};
inline constexpr TKeyedText xhSummariesNode{u"xhSummariesNode", u"Summaries"};
inline constexpr TKeyedText xhItemProps{u"xhItemProps", u"Item properties"};
inline constexpr TKeyedText xhaSummarySettings{u"xhaSummarySettings", u"User formula:"};
inline constexpr TKeyedText xhaFormatMask{u"xhaFormatMask", u"Format mask:"};
inline constexpr TKeyedText xhEditFormula{u"xhEditFormula", u"Edit formula"};
inline constexpr TKeyedText xhInvalidFormula{u"xhInvalidFormula", u"Invalid formula"};
inline constexpr TKeyedText xhFormatExample{u"xhFormatExample", u"Format example:"};
inline constexpr TKeyedText xhaNewSummaryName{u"xhaNewSummaryName", u"New summary name:"};
inline constexpr TKeyedText xhaDefaultSummaryName{u"xhaDefaultSummaryName", u"Unnamed"};
} // namespace CubeTexts
