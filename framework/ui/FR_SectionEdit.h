#pragma once
// One section of an XML input form laid out as a panel of data-aware editors over one
// data set: a header with the section's number and title, a strip with the button that
// closes and opens the section, and a scroll box holding an editor per editor item (its
// kind from the item's EditDataType; lists, lookups and labels from the form's field
// item of the same field name) with a caption label above each. Sub-sections become
// nested frames in the box.
//
// Placement: an item's Left, Top and Width; a negative Top places the editor 20
// pixels below the lowest editor made so far (20 for the first). The frame is as high
// as its editors, at most 400 pixels.

#include "framework/data/JEditVariants.h"

#include <QFrame>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TDBEdit;
class TEditFieldItem;
class TRepFieldPropsItem;
class TSectionItem;
class TXMLForm;

class TFRSectionEdit : public QFrame {
  Q_OBJECT

public:
  static constexpr int BorderWidth = 6;
  static constexpr int HeaderHeight = 18;
  static constexpr int StripWidth = 18;
  static constexpr int MaxHeight = 400;
  static constexpr int MaxLookupListHeight = 160;

  explicit TFRSectionEdit(QWidget *AOwner = nullptr);
  ~TFRSectionEdit() override;

  // Makes the editors of Section in Box (nil: the frame's own box) and the frames of
  // its sub-sections. Form must be set first.
  void Build(int Level, int Tag, QWidget *Box, TSectionItem *Section);
  void SetDataSet(TDataSet *DataSet);
  void SetCollapsed(bool Value);
  bool Collapsed() const { return FCollapsed; }

  TXMLForm *Form = nullptr;
  TDataSet *DataSet() const { return FDataSet; }
  TSectionItem *Section() const { return FSection; }
  int Level() const { return FLevel; }
  int Tag() const { return FTag; }
  // Controls made so far (names end with it).
  int Count() const { return FCount; }
  int MaxBottom() const { return FMaxBottom; }
  int OpenHeight() const { return FOpenHeight; }
  QWidget *FirstControl() const { return FFirstControl; }
  // Raised whenever an editor of the frame gets the focus.
  std::function<void(TFRSectionEdit *Sender)> OnEnterControl;

  QLabel *Header() const { return FHeader; }
  QToolButton *ToggleButton() const { return FToggle; }
  QScrollArea *ScrollBox() const { return FScroll; }
  QWidget *BoxContents() const { return FContents; }
  TDataSource *Source() const { return FSource.get(); }
  // The frames of the sub-sections.
  const std::vector<TFRSectionEdit *> &SubFrames() const { return FSubFrames; }

protected:
  void resizeEvent(QResizeEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  struct TPlaced;
  void MakeEditor(QWidget *Box, TEditFieldItem *Item, int &LocalBottom);
  QWidget *MakeControl(QWidget *Box, TEditFieldItem *Item, TRepFieldPropsItem *Props, TPlaced &Place);
  void MakeCaptionLabel(QWidget *Box, TEditFieldItem *Item, TRepFieldPropsItem *Props, const QWidget *Control);
  QString LabelText(TEditFieldItem *Item, TRepFieldPropsItem *Props) const;
  TRepFieldPropsItem *FieldItem(const QString &FieldName) const;
  void Bind(QWidget *Control, TEditFieldItem *Item);
  void Watch(QWidget *Control);
  void LoadFile(const QString &FieldName);
  void EditCheckList(const QString &FieldName, TRepFieldPropsItem *Props);
  void Layout();

  TDataSet *FDataSet = nullptr;
  std::unique_ptr<TDataSource> FSource;
  // The private tables of the lookup lists and their sources (the sources go first).
  std::vector<std::unique_ptr<TClientDataSet>> FLists;
  std::vector<std::unique_ptr<TDataSource>> FListSources;
  TSectionItem *FSection = nullptr;
  int FLevel = 0;
  int FTag = 0;
  int FCount = 0;
  int FMaxBottom = 0;
  int FOpenHeight = 0;
  bool FCollapsed = false;
  QWidget *FFirstControl = nullptr;
  QWidget *FStrip;
  QToolButton *FToggle;
  QLabel *FHeader;
  QScrollArea *FScroll;
  QWidget *FContents;
  TDBEdit *FBindingEdit;
  std::vector<TFRSectionEdit *> FSubFrames;
};
