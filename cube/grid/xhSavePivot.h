#pragma once
// The pivot-state drop-down: a small borderless window under the grid's
// pivot-states button with the saved states of the view in a combo box (a
// state chosen is applied at once) and buttons to save the current layout
// under a name and to delete the chosen state. It closes and frees itself as
// soon as it loses activation, like a drop-down list.

#include "cube/grid/xhDialogTexts.h"
#include "cube/engine/gui/xhEditWatch.h"
#include "platform/gui/Form.h"

#include <QPointer>
#include <functional>

class QComboBox;
class QToolButton;
class TGridInfo;

class TfmIcons : public TForm {
  Q_OBJECT

public:
  explicit TfmIcons(QWidget *Owner = nullptr);

  // Fills the combo from View's states and shows the window without
  // modality, with the focus; the caller has placed it. SaveState is the
  // grid's operation that asks for a name and saves the layout under it. The window
  // closes when the view's cube data or the view go (its list no longer fits).
  void ShowFor(TGridInfo *View, std::function<void()> SaveState);

  QWidget *ToolPanel;
  QToolButton *btDeletePivot;
  QToolButton *btSavePivot;
  QComboBox *cbPivotStates;

protected:
  void showEvent(QShowEvent *Event) override;
  void changeEvent(QEvent *Event) override;
  // Closing hides and frees the window; it has no modal result to give.
  void closeEvent(QCloseEvent *Event) override;

private:
  void FillStates();
  void SelectCurrent();
  void cbPivotStates1Change(int Index);
  void btSavePivotClick();
  void btDeletePivotClick();

  QPointer<TGridInfo> FView;
  std::function<void()> FSaveState;
  TEditWatch FWatch{[this] { close(); }};
};

namespace CubeTexts {
inline constexpr TKeyedText xhSavePivotStateButtonHint{u"xhSavePivotStateButtonHint", u"Save current pivot state"};
inline constexpr TKeyedText xhDeletePivotStateButtonHint{u"xhDeletePivotStateButtonHint",
                                                         u"Delete active pivot state"};
inline constexpr TKeyedText xhPivotStatesComboHint{u"xhPivotStatesComboHint", u"Available pivot states"};
} // namespace CubeTexts
