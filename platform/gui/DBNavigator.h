#pragma once
// The navigator of a data source: a row of buttons that move the data set
// (first, prior, next, last), insert, delete, edit, post, cancel and refresh
// it, each enabled only when the data set's state allows it. An error of the
// data set goes to the application's exception handler.

#include <QWidget>
#include <memory>

class QToolButton;
class TDataSource;

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

class TDBNavigator : public QWidget {
  Q_OBJECT

public:
  explicit TDBNavigator(QWidget *Parent = nullptr);
  ~TDBNavigator() override;

  TDataSource *DataSource() const;
  void SetDataSource(TDataSource *Value);
  // Object names "First", "Prior", ..., "Refresh".
  QToolButton *Button(TNavigateBtn Index) const { return FButtons[size_t(Index)]; }
  // What a click on the button does.
  void BtnClick(TNavigateBtn Index);

private:
  class TNavigatorLink;
  void UpdateButtons();

  std::unique_ptr<TNavigatorLink> FLink;
  QToolButton *FButtons[10];
};
