#pragma once
// Pages with a row of tabs. A page whose tab is hidden can still be the
// active page; with every tab hidden the tab row disappears and the active
// page fills the control. OnChange fires when the user picks another tab.

#include <QWidget>
#include <functional>

class QStackedWidget;
class QTabBar;

class TPageControl : public QWidget {
  Q_OBJECT

public:
  explicit TPageControl(QWidget *Parent = nullptr);

  // Adds Page (the control takes it as a child) with a tab of that caption.
  int AddPage(QWidget *Page, const QString &Caption);
  int PageCount() const;
  QWidget *Page(int Index) const;
  void SetCaption(int Index, const QString &Caption);
  QString Caption(int Index) const;
  bool TabVisible(int Index) const;
  void SetTabVisible(int Index, bool Value);
  QWidget *ActivePage() const;
  int ActivePageIndex() const;
  void SetActivePage(QWidget *Page);
  QTabBar *Tabs() const { return FTabs; }

  std::function<void(TPageControl *Sender)> OnChange;

private:
  void UpdateTabRow();

  QTabBar *FTabs;
  QStackedWidget *FPages;
  int FSetting = 0;
};
