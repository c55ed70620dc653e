#pragma once
// The record-choice dialogs: a browser frame over a data-set shell in which the
// user picks one record, ticks several or edits records in place. All are modal
// and answer True when the user confirmed with OK; the shell's current record is
// then the choice.
//
// Width and Height: 0 keeps the dialog's designed size, -1 takes the screen's
// work area less 5 pixels, any other value is the size. IconIndex: an image of
// the application module's 16-pixel list shown as the form's icon and, without a
// graphic callback, in the rows' first column; 0 or less for none. CellColor
// colours cells after the frame's own colouring; Graphic gives the rows'
// graphic. Text is typed into the grid's search once the dialog is visible
// ("'" counts as no text).

#include <QString>

#include "framework/controls/E_OkCancelDlg.h"
#include "framework/controls/JDBGrid.h"
#include "framework/controls/JDBGridEH.h"

#include <QPixmap>
#include <QPointer>

class QAction;
class QLabel;
class TDataSet;
class TDBNavigator;
class TFGridList;
class TPersistentDataSetShell;

enum class TDBChoiceMode : uint8_t { Choose, ChooseChecked, Edit, EditChecked };

class TEDBChoice : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEDBChoice(QWidget *AOwner = nullptr);
  ~TEDBChoice() override;

  TFGridList *FGL() const { return FFrame; }
  TDBNavigator *Navigator() const { return FNavigator; }
  QLabel *StatusPanel(int Index) const { return FPanels[Index]; }

  // Everything the set-up needs, before Execute.
  void Prepare(const QString &Caption, TPersistentDataSetShell *Shell, TDBChoiceMode Mode, int Width, int Height,
               int IconIndex, const TGetCellEhParamsEvent &CellColor, const TGridNeedGraphicEvent &Graphic,
               const QString &Text);
  // Printing is offered (the two print actions are visible).
  bool PrintAllowed = true;

  // The actions, by caption.
  QAction *ActDelete, *ActPrint, *ActPreview, *ActCheck, *ActCheckAll, *ActUncheck, *ActUncheckAll;
  const QList<QAction *> &Actions() const { return FActions; }

protected:
  void showEvent(QShowEvent *Event) override;
  void changeEvent(QEvent *Event) override;

private:
  QAction *AddAction(const QString &Caption, const QKeySequence &Key, std::function<void()> Run);
  void UpdateStatus();

  TFGridList *FFrame;
  TDBNavigator *FNavigator;
  QLabel *FPanels[3];
  QList<QAction *> FActions;
  QPointer<TPersistentDataSetShell> FShell;
  TDBChoiceMode FMode = TDBChoiceMode::Choose;
  int FWidth = 0, FHeight = 0;
  QPixmap FIcon;
  QString FText;
  TGetCellEhParamsEvent FCellColor;
  TGridNeedGraphicEvent FGraphic;
  bool FSearched = false;
};

// Wraps DataSet in a temporary browse shell (printing allowed, deleting not) and
// runs ChooseRecord on it; the shell is freed also on failure.
bool ChooseRecordFromDataSet(const QString &Caption, TDataSet *DataSet, int Width, int Height, int IconIndex,
                             const TGetCellEhParamsEvent &CellColor, const TGridNeedGraphicEvent &Graphic,
                             const QString &Text);
// One record; Delete is never offered.
bool ChooseRecord(const QString &Caption, TPersistentDataSetShell *Shell, int Width, int Height, int IconIndex,
                  const TGetCellEhParamsEvent &CellColor, const TGridNeedGraphicEvent &Graphic, const QString &Text);
// Several records ticked in the shell's check field.
bool ChooseCheckedRecords(const QString &Caption, TPersistentDataSetShell *Shell, int Width, int Height,
                          int IconIndex, const TGetCellEhParamsEvent &CellColor, const TGridNeedGraphicEvent &Graphic,
                          const QString &Text);
// Editing in the grid; Delete is offered when the shell allows deleting.
bool EditRecords(const QString &Caption, TPersistentDataSetShell *Shell, int Width, int Height, int IconIndex,
                 const TGetCellEhParamsEvent &CellColor, const TGridNeedGraphicEvent &Graphic, const QString &Text);
// Ticking and editing: only fields whose name contains WritableText (ignoring
// case) and the check field are writable meanwhile; every field's own ReadOnly
// is put back afterwards. False without showing anything when the shell has no
// check field.
bool EditCheckedRecords(const QString &Caption, TPersistentDataSetShell *Shell, int Width, int Height,
                        const QString &WritableText, int IconIndex, const TGetCellEhParamsEvent &CellColor,
                        const TGridNeedGraphicEvent &Graphic, const QString &Text);
