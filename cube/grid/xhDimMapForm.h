#pragma once
// The dimension map editor: the row, column and page dimensions of a view in
// one tree, moved between the areas by dragging, with each dimension's total
// appearance, member order, display attribute and range settings. Nothing
// reaches the view before OK; OK rebuilds the range dimensions whose settings
// changed and lays out the view in one update.

#include "cube/grid/xhDialogTexts.h"
#include "cube/engine/gui/xhEditWatch.h"
#include "platform/gui/Form.h"

#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TButton;
class TDimensionState;
class TGridInfo;
class TImageList;
class TTreeNode;
class TUpDown;
class TxhTreeView;

// The edit copy of one dimension's settings.
class TDimStateData {
public:
  explicit TDimStateData(TDimensionState *State) { Load(State); }
  void Load(TDimensionState *State);

  TDimSortType SortType = dsDatabase;
  TTotalAppearance TotalAppearance = taLast;
  QString Attribute;
  TDimensionState *State = nullptr;
  bool IsRange = false;
  int RangeMemberCount = 0;
  TTransformMethod RangeMethod = tmEqualDensity;
};

class TfmDimMap : public TForm {
  Q_OBJECT

public:
  explicit TfmDimMap(QWidget *Owner = nullptr);
  ~TfmDimMap() override;

  // Builds the tree from View's layout and shows the form modally.
  TModalResult Execute(TGridInfo *View);
  // Builds the tree; Execute does this before showing the form.
  void Prepare(TGridInfo *View);

  TxhTreeView *tvDimMap;
  QLabel *pnDimensions;
  QLabel *pnItemProp;
  QLabel *pnNoProps;
  QWidget *pnDimensionProps;
  QLabel *lblTA;
  QComboBox *TACombo;
  QLabel *lblSortMethod;
  QComboBox *SortCombo;
  QLabel *lblAttribute;
  QComboBox *AttributeCombo;
  QGroupBox *TransformGroupBox;
  QLabel *lblRBD;
  QLabel *lblMemberCount;
  QLineEdit *scMemberCountEdit;
  TUpDown *UpDown1;
  QRadioButton *EqualDensityRB;
  QRadioButton *EqualRangeRB;
  TButton *btnOk;
  TButton *btnCancel;

  TTreeNode *CurrentNode() const { return FCurrent; }
  static TDimStateData *DataOf(TTreeNode *Node);

protected:
  void showEvent(QShowEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void tvDimMapChange(TTreeNode *Node);
  void tvDimMapDragOver(int X, int Y, bool &Accept);
  void tvDimMapDragDrop();
  void tvDimMapDblClick(TTreeNode *Node);
  void btnOkClick();
  void btnCancelClick();
  void ShowNode(TTreeNode *Node);
  // Raises when the member count is not an integer (nothing saved then).
  void SaveNode(TTreeNode *Node);

  TGridInfo *FView = nullptr;
  // The node data point at the view's dimension states: gone with its cube data. The
  // form then closes as Cancel and lets go of the nodes and the view.
  TEditWatch FWatch{[this] { Forget(); }};
  void Forget();
  TTreeNode *FCurrent = nullptr;
  std::unique_ptr<TImageList> FImages;
  std::vector<std::unique_ptr<TDimStateData>> FData;
};

namespace CubeTexts {
inline constexpr TKeyedText xhDimMapEditor{u"xhDimMapEditor", u"Dimension Map Editor"};
inline constexpr TKeyedText xhDimMapEditorTreeHint{u"xhDimMapEditorTreeHint", u"Move with mouse to another tree area..."};
inline constexpr TKeyedText xhDimensions{u"xhDimensions", u"Dimension Map"};
inline constexpr TKeyedText xhDimensionProps{u"xhDimensionProps", u"Dimension properties"};
inline constexpr TKeyedText xhTotalAppearance{u"xhTotalAppearance", u"Total appearance:"};
inline constexpr TKeyedText xhSortOrder{u"xhSortOrder", u"Sort order:"};
inline constexpr TKeyedText xhRangeBaseDimension{u"xhRangeBaseDimension", u"Range-based dimension"};
inline constexpr TKeyedText xhMemberCount{u"xhMemberCount", u"Member count"};
} // namespace CubeTexts

// Fills Combo with the attribute names of State's dimension and selects
// Selected (none when absent); a dimension without attributes gets the single
// item "Default attribute", selected. Returns whether the dimension has attributes.
bool FillAttributeCombo(QComboBox *Combo, const TDimensionState *State, const QString &Selected);
