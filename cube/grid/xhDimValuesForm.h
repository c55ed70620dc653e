#pragma once
// The members editor of one dimension of a view: which members are visible,
// which are gathered into member groups (dragged between the member tree and
// the group tree), the member order, the display attribute and the display
// name. Its trees show the state's own members until the first change of
// their shape or captions, which copies the member tree for the dialog to edit
// (copying 100,000 members at every opening took longer than showing them);
// check marks set before it wait beside the members. The copy, or the waiting
// marks, are written back only on OK, in one change batch.

#include "cube/grid/xhDialogTexts.h"
#include "cube/engine/gui/xhEditWatch.h"
#include "cube/engine/xhDimMembers.h"
#include "cube/engine/xhDimensionStates.h"
#include "platform/gui/Form.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class TButton;
class TCustomTreeView;
class TDimensionState;
class TImageList;
class TTreeNode;
class TxhTreeNode;
class TxhTreeView;

// True when Caption matches the "%" mask, ignoring case: the piece before the
// first "%" starts the caption, every later piece occurs after the previous
// match; text after the last piece is not tested. An empty mask matches all.
bool MatchesMemberMask(const QString &Caption, const QString &Mask);

class TDimValuesFRM : public TForm {
  Q_OBJECT

public:
  explicit TDimValuesFRM(QWidget *Owner = nullptr);
  ~TDimValuesFRM() override;

  // Takes State's settings and a copy of its member tree and builds the trees. The
  // form closes as Cancel when the state or its view's cube data go while it is open.
  void Init(TDimensionState *State);

  QLabel *pnDimMembers;
  QToolButton *tbSelectAll;
  QToolButton *tbSelectNone;
  QToolButton *tbInverse;
  QToolButton *tbSwitchFilterPanel;
  QComboBox *SortCombo;
  QWidget *FilterPanel;
  QToolButton *tbApplyFilter;
  QLineEdit *FilterEdit;
  TxhTreeView *Tr;
  QLabel *pnGroups;
  QToolButton *tbSelectAll2;
  QToolButton *tbSelectNone2;
  QToolButton *tbInverse2;
  QToolButton *tbNewGroup;
  QToolButton *tbDeleteItem;
  TxhTreeView *GroupTree;
  QLabel *pnDimSettings;
  QLabel *lbDisplayName;
  QLineEdit *DisplayNameEdit;
  QLabel *lbAttributeToDisplay;
  QComboBox *AttributeCombo;
  TButton *btnOK;
  TButton *btnCancel;

  TDimensionState *DimState() const { return FDimState; }
  // Recaptions the member tree's nodes by the attribute; whether it did.
  bool ChangeAttribute(TxhTreeView *Tree, const QString &Name);
  // Rebuilds both trees from the shown members, the member tree filtered by Mask.
  void BuildTrees(const QString &Mask);
  void Sort();
  // M's visibility as OK would write it: a waiting mark, else its own.
  bool MemberVisible(const TDimMember *M) const;

protected:
  void showEvent(QShowEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  // The state's members until the first change of shape or captions, the
  // dialog's copy after it. Nothing may change the state's own: every such
  // change starts with BeginEdit, and a visibility goes through SetMemberVisible.
  TDimMembers &ShownMembers();
  // Copies the state's member tree, points both trees' nodes at the copy and
  // gives the copy the waiting check marks.
  void BeginEdit();
  // Node's member (with its descendants when Deep) becomes visible or hidden:
  // a waiting mark while the trees show the state's members, else in the copy.
  void SetMemberVisible(TTreeNode *Node, bool Visible, bool Deep);
  // Notes the marks; false when a member has no place in the state's member
  // view (it is out of date): the caller then works on a copy, which takes
  // the marks noted so far.
  bool MarkVisible(TDimMember *M, bool Visible, bool Deep);
  // The state's members went with the state or the cube data: the trees'
  // nodes, pointing at them, go too.
  void MembersLost();
  void btnOkClick();
  void btnCancelClick();
  void SelectAll(TxhTreeView *Tree, bool Checked);
  void Inverse(TxhTreeView *Tree);
  void tbNewGroupClick();
  void tbDeleteItemClick();
  void GroupTreeDragDrop();
  void TrDragDrop();
  // Moves every leaf under Node (a group-tree node) back to the member tree.
  void MoveOutOfGroup(TTreeNode *Node, bool DeleteGroup);
  // Gives each of Leaves (in tree order) and its ancestors below Stop (nil:
  // all of them) a place under Top (nil: the top level) in Tree, with the
  // leaf's check mark: an ancestor's node already there is taken, else its
  // member is copied with a node of its own; a leaf is always copied (a
  // member is in one tree only).
  void PlaceLeaves(TCustomTreeView *Tree, TTreeNode *Top, const std::vector<TTreeNode *> &Leaves, TTreeNode *Stop);
  void TrCheckTreeItem(TxhTreeNode *Node, bool Checked);
  void tbSwitchFilterPanelClick();
  void tbApplyFilterClick();
  void UpdateCaption();
  // Negative, zero or positive, as A sorts before, with or after B.
  using TMemberCompare = std::function<int(const TDimMember *, const TDimMember *)>;
  // The order SortCombo asks for; empty when nothing is to be sorted.
  TMemberCompare SortCompare() const;
  void SortBy(const TMemberCompare &Compare);

  QPointer<TDimensionState> FDimState;
  bool FInitialized = false;
  TEditWatch FWatch{[this] {
    MembersLost();
    reject();
  }};
  TDimMembers FEditMembers;
  bool FEditing = false;
  // Gives each waiting mark to Target(its member) and drops them all.
  void TakeMarks(const std::function<TDimMember *(TDimMember *)> &Target);

  // The waiting check marks, by the member's position in the state's member
  // view (nullptr: none): the member and its new visibility. Pressing "check
  // all" on 100,000 members copied them all; most of the time went to fresh pages.
  struct TWaitingMarks {
    std::vector<TDimMember *> Members;
    std::vector<uint8_t> Visible;
    // The member view the positions are of; built again, it sends the marks into a copy.
    uint64_t Version = 0;
  } FMarks;
  std::unique_ptr<TImageList> FGroupImages;
};

// Shows the members editor for State modally, centred on the active window;
// the modal result (mrNone for a nil State).
TModalResult ShowDimensionMembersDialog(TDimensionState *State);
// The same with the editor's top left corner at ScreenPoint.
TModalResult ShowDimensionMembersDialogAt(TDimensionState *State, const QPoint &ScreenPoint);

namespace CubeTexts {
inline constexpr TKeyedText xhDimensionEditorCaption{u"xhDimensionEditorCaption", u"Dimension editor  -  "};
inline constexpr TKeyedText xhCreateNewGroup{u"xhCreateNewGroup", u"Create new group"};
inline constexpr TKeyedText xhDeleteItem{u"xhDeleteItem", u"Delete item"};
inline constexpr TKeyedText xhDimensionSettings{u"xhDimensionSettings", u"Dimension settings"};
inline constexpr TKeyedText xhDimensionMembers{u"xhDimensionMembers", u"Dimension members"};
inline constexpr TKeyedText xhGroups{u"xhGroups", u"Groups"};
inline constexpr TKeyedText xhDisplayName{u"xhDisplayName", u"Display name:"};
inline constexpr TKeyedText xhApplyFilter{u"xhApplyFilter", u"Apply filter"};
inline constexpr TKeyedText xhFilterEditHint{u"xhFilterEditHint", u"Enter the mask here. Use \"%\" symbol as a wildcard"};
inline constexpr TKeyedText xhHideFilterPanel{u"xhHideFilterPanel", u"Hide filter panel"};
inline constexpr TKeyedText xhShowFilterPanel{u"xhShowFilterPanel", u"Show filter panel"};
inline constexpr TKeyedText xhNewGroupCaption{u"xhNewGroupCaption", u"--- New group ---"};
} // namespace CubeTexts
