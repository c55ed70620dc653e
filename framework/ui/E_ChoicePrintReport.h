#pragma once
// The report choice: a popup menu's visible, enabled items listed like a menu, folders
// (items with sub-items) opened with "Dalej >" and left with "< &Wróć"; the chosen
// report's Tag is the answer.

#include "platform/gui/Form.h"

#include <QPixmap>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMenuItem;
class TPopupMenu;

class TEChoicePrintReport : public TForm {
  Q_OBJECT

public:
  explicit TEChoicePrintReport(QWidget *AOwner = nullptr);
  // Lists the items of Menu (a menu item: its sub-items).
  void ListMenu(TMenuItem *Menu);
  // Builds the form's own popup menu from "Caption=ImageIndex" lines (";" also ends a line).
  void SetItemsText(const QString &ItemsText);
  void SetPicture(const QPixmap &Picture);
  TMenuItem *CurrentMenu() const { return FCurrentMenu; }
  TMenuItem *ChosenItem() const { return FChosenItem; }
  TPopupMenu *OwnMenu() const { return FOwnMenu; }

  QLabel *imgCaller, *imgPrinter, *lblInfo;
  QTreeWidget *lvReports;
  QPushButton *btCancel, *btChoose, *btBack, *btNext;

private:
  void RowSelected(QTreeWidgetItem *Row);
  void Next();
  void Back();
  TMenuItem *FCurrentMenu = nullptr;
  TMenuItem *FChosenItem = nullptr;
  TPopupMenu *FOwnMenu;
};

// True when a report was chosen; Index := its Tag. False at once when Menu is no popup menu.
bool ChoosePrintFromMenuDialog(int &Index, QObject *Menu, const QString &Caption, const QPixmap &Picture);
// The same over "Caption=ImageIndex" items; False at once when ItemsText is empty.
bool ChoosePrintReportDialog(int &Index, const QString &ItemsText, const QString &Caption, const QPixmap &Picture);
