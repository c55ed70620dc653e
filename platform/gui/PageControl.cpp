/*
 * Keeps a tab bar and a stack of pages in step, one tab per page at the same index. A change of
 * tab in the bar arrives through currentChanged, which switches the page and raises OnChange.
 * Calls from code raise FSetting while they touch the bar, so that handler then does nothing. The
 * stack decides which page is active, since the active page's tab may be hidden while the bar has
 * another one selected.
 */
#include "platform/gui/PageControl.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

TPageControl::TPageControl(QWidget *Parent) : QWidget(Parent), FTabs(new QTabBar(this)), FPages(new QStackedWidget(this)) {
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(FTabs);
  Layout->addWidget(FPages, 1);
  FTabs->setDrawBase(false);
  connect(FTabs, &QTabBar::currentChanged, this, [this](int Index) {
    if (FSetting > 0 || Index < 0)
      return;
    FPages->setCurrentIndex(Index);
    if (OnChange)
      OnChange(this);
  });
}

int TPageControl::AddPage(QWidget *Page, const QString &Caption) {
  // QTabBar selects its first tab by itself, which without the guard would raise OnChange.
  ++FSetting;
  FPages->addWidget(Page);
  const int Index = FTabs->addTab(Caption);
  FTabs->setCurrentIndex(FPages->currentIndex());
  --FSetting;
  UpdateTabRow();
  return Index;
}

int TPageControl::PageCount() const { return FPages->count(); }

QWidget *TPageControl::Page(int Index) const { return FPages->widget(Index); }

void TPageControl::SetCaption(int Index, const QString &Caption) { FTabs->setTabText(Index, Caption); }

QString TPageControl::Caption(int Index) const { return FTabs->tabText(Index); }

bool TPageControl::TabVisible(int Index) const { return FTabs->isTabVisible(Index); }

void TPageControl::SetTabVisible(int Index, bool Value) {
  ++FSetting;
  FTabs->setTabVisible(Index, Value);
  // Hiding the current tab moves the bar's choice; the page stays.
  if (FPages->currentIndex() >= 0 && FTabs->isTabVisible(FPages->currentIndex()))
    FTabs->setCurrentIndex(FPages->currentIndex());
  --FSetting;
  UpdateTabRow();
}

QWidget *TPageControl::ActivePage() const { return FPages->currentWidget(); }

int TPageControl::ActivePageIndex() const { return FPages->currentIndex(); }

void TPageControl::SetActivePage(QWidget *Page) {
  // Null or a widget that is not a page gives -1 and changes nothing.
  const int Index = FPages->indexOf(Page);
  if (Index < 0)
    return;
  ++FSetting;
  FPages->setCurrentIndex(Index);
  if (FTabs->isTabVisible(Index))
    FTabs->setCurrentIndex(Index);
  --FSetting;
}

void TPageControl::UpdateTabRow() {
  bool Any = false;
  for (int I = 0; I < FTabs->count(); ++I)
    Any = Any || FTabs->isTabVisible(I);
  // With no tabs at all Any stays false, so an empty control shows no row.
  FTabs->setVisible(Any);
}
