#pragma once
// Data-aware controls that show a field or choose its value from a list: a label, a list
// box, a radio panel and a combo box. The list controls pair each shown item with the
// value stored for it (Values); without values an item stores its own text. A field
// whose text matches no value shows no choice. A choice the user makes is written into
// the record at once (the data set goes into edit state; the post is the caller's).

#include "platform/dbgui/DBCtrls.h"
#include "platform/dbgui/DBLookupList.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QGridLayout;

// The field's display text, read only.
class TDBText : public QLabel, public TDBFieldControl {
  Q_OBJECT
public:
  explicit TDBText(QWidget *AOwner = nullptr);
};

// The items shown and the values stored for them.
class TDBChoiceList {
public:
  const QStringList &Items() const { return FItems; }
  const QStringList &Values() const { return FValues; }
  // The value stored for item Index (its text when it has none); empty past the items.
  QString ValueOf(int Index) const;
  // The item of a stored value; -1 when none has it.
  int IndexOfValue(const QString &Value) const;

protected:
  QStringList FItems;
  QStringList FValues;
};

class TDBListBox : public QListWidget, public TDBFieldControl, public TDBChoiceList {
  Q_OBJECT
public:
  explicit TDBListBox(QWidget *AOwner = nullptr);
  void SetItems(const QStringList &Items);
  void SetValues(const QStringList &Values);
};

// Radio buttons in Columns columns, filled row by row.
class TDBRadioGroup : public QWidget, public TDBFieldControl, public TDBChoiceList {
  Q_OBJECT
public:
  explicit TDBRadioGroup(QWidget *AOwner = nullptr);
  void SetItems(const QStringList &Items);
  void SetValues(const QStringList &Values);
  int Columns() const { return FColumns; }
  void SetColumns(int Value);
  // The checked button; -1 when none.
  int ItemIndex() const;
  QAbstractButton *Button(int Index) const;

private:
  void Rebuild();
  QGridLayout *FGrid;
  QButtonGroup *FGroup;
  int FColumns = 1;
};

class TDBComboBox : public QComboBox, public TDBFieldControl, public TDBChoiceList {
  Q_OBJECT
public:
  explicit TDBComboBox(QWidget *AOwner = nullptr);
  void SetItems(const QStringList &Items);
  void SetValues(const QStringList &Values);
};

// A lookup list whose chosen key is the field's value: the field's value chooses the
// row, a row the user chooses (keys or a click) writes its key.
class TDBLookupListField : public TDBLookupListBox, public TDBFieldControl {
  Q_OBJECT
public:
  explicit TDBLookupListField(QWidget *AOwner = nullptr);

private:
  bool FLoading = false;
};
