#pragma once
// The aggregates frame: for a client-data-set browse shell, the totals its
// aggregate links define, over all rows and over the checked rows, refreshed
// continuously (Timer2 rebuilds the table, Timer1 shows the status), copied to
// the clipboard, with commands that check rows. TAggregatesDlg hosts it in the
// floating "Podsumowanie" window.
//
// A recalculation never starts while one runs, and the timers and activation
// repaint instead of processing pending events, so nothing re-enters.

#include "framework/controls/E_OkCancelDlg.h"
#include "framework/controls/JDBGrid.h"
#include "framework/data/JDBCalc.h"
#include "framework/data/JDBClientShell.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QPushButton;
class QTimer;
class TClientDataSet;
class TDBNavigator;
class TDataSource;
class THTMLLabel;

class TFRAggregates : public QWidget {
  Q_OBJECT

public:
  static inline const QString CheckedSeparator = QStringLiteral(" | zazn.: ");
  static constexpr TColor CheckedColor = 0x510000;
  static constexpr TColor LabelColor = 0xE6E6E6;

  explicit TFRAggregates(QWidget *Parent = nullptr);
  ~TFRAggregates() override;

  TClientDataSetBrowseShell *Shell() const { return FShell; }
  // Binds the shell (only when it differs): the totals are loaded from its links.
  void SetShell(TClientDataSetBrowseShell *Value);
  // Checked rows are tracked: the shell has a check field.
  bool TracksChecked() const;

  // Rebuilds the table from the totals (activating them first when needed).
  void CalculateTable();
  const QString &StatusText() const { return FStatusText; }
  // The timers' work, callable by hand.
  void Timer1Timer();
  void Timer2Timer();
  QTimer *Timer1() const { return FTimer1; }
  QTimer *Timer2() const { return FTimer2; }

  // One table row as a clipboard line.
  QString CurrentLine() const;
  // Every row, joined by CR LF; the position is kept.
  QString AllLines() const;

  TClientDataSet *CDSAgg() const { return FCDSAgg; }
  TGridList *GL() const { return FGL; }
  TAggConteners *Aggregates() const { return FAgg; }
  THTMLLabel *StatusLabel() const { return FStatus; }
  QPushButton *CheckButton() const { return FCheckButton; }
  QMenu *ContextMenu() const { return FMenu; }

  // The commands, by caption.
  QAction *ActRecalc, *ActCopy, *ActCopyValue, *ActNext, *ActPrior, *ActCheck, *ActUncheck, *ActToggle, *ActCheckAll,
      *ActUncheckAll, *ActShowInvisible, *ActSortByName, *ActSortByOrder, *ActFieldValues, *ActExpressions;

private:
  void SetStatus(const QString &Text, bool ShowNow);
  void UpdateFilter();
  void StopTimers();
  void StartTimers();
  // Runs a checking command with the timers stopped, then rebuilds the table.
  void RunCheck(const QString &Status, const std::function<void()> &Work);
  void UpdateCheckCommands();
  QString LineOfRow() const;

  QPointer<TClientDataSetBrowseShell> FShell;
  TAggConteners *FAgg;
  TDataSource *FShellSource;
  TClientDataSet *FCDSAgg;
  TDataSource *FAggSource;
  TGridList *FGL;
  QPushButton *FCheckButton;
  THTMLLabel *FStatus;
  TDBNavigator *FNavigator;
  QWidget *FBottom;
  QMenu *FMenu;
  QTimer *FTimer1, *FTimer2;
  QString FStatusText;
  bool FBusy = false;
};

// The frame in a window "Podsumowanie", with "OK" alone in the place of "Anuluj".
class TAggregatesDlg : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TAggregatesDlg(QWidget *AOwner = nullptr);
  TFRAggregates *Frame() const { return FFrame; }
  void SetModalResult(TModalResult Value) override;

protected:
  void changeEvent(QEvent *Event) override;

private:
  TFRAggregates *FFrame;
};

// The floating, stay-on-top, non-modal aggregates window of Shell (OK, Escape and the
// title bar's button close it); nil for nil.
TAggregatesDlg *ShowAggregatesWindow(TClientDataSetBrowseShell *Shell);
