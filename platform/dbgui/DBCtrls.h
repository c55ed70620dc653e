#pragma once
// Data-aware editors: each shows one field of its data source's current record
// (DataSource, DataField) and writes the user's change back into it.
//
// Every editor reads its field whenever the record moves or the field changes.
// The first change the user makes puts the data set into edit state (a data set
// or field that cannot be edited puts the field's value back); the change is
// written into the field when the user leaves the editor, presses Enter (not in
// the memo, where Enter is a new line) or the data set posts. A value the field
// refuses raises the field's error: on leaving or Enter it goes to the
// application's exception handler, the editor keeps its text and takes the focus
// back (the editor is then Refused until its value changes). Escape puts the
// field's value back and is left to the window (a dialog cancels). An empty
// editor writes Null.

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <memory>

#include "platform/data/FieldDataLink.h"
#include "platform/gui/CalcEdit.h"
#include "platform/gui/DateEdit.h"

class TDataSource;
class TField;

// The link of one editor to its field: loads the field into the control and
// stores the control into the field.
class TDBEditorLink : public TFieldDataLink {
public:
  explicit TDBEditorLink(QWidget *Control);
  ~TDBEditorLink() override;

  QWidget *Control() const { return FControl; }
  // Shows Field() in the control (a nil field: the control emptied).
  std::function<void()> OnLoad;
  // Writes the control into Field(); raises the field's error.
  std::function<void()> OnStore;
  // Whether Enter writes the value (not in a memo).
  bool CommitOnEnter = true;

  // The control holds a change not yet written.
  bool Modified() const { return FModified; }
  // The change the control holds was refused and the user told so.
  bool Refused() const { return FRefused; }
  // The field exists and the data set lets it change.
  bool CanModify() const;
  // The user changed the control: the data set goes into edit state and the
  // change is kept; when it cannot, the control shows the field again (false).
  bool Modify();
  // Writes a pending change. A refusal goes to the application's exception
  // handler and the control takes the focus back; false then.
  bool Commit();
  // Drops a pending change: the control shows the field again.
  void Reset();
  // Loads the field into the control (Modified cleared).
  void Load();

protected:
  void UpdateData() override;

private:
  class TEventFilter;
  void Store();

  QWidget *FControl;
  std::unique_ptr<TEventFilter> FFilter;
  bool FModified = false;
  bool FRefused = false;
  bool FLoading = false;
  bool FStartingEdit = false;
};

// The editor side every data-aware editor shares.
class TDBFieldControl {
public:
  virtual ~TDBFieldControl() = default;
  TDataSource *DataSource() const { return FLink->DataSource(); }
  void SetDataSource(TDataSource *Value) { FLink->SetDataSource(Value); }
  QString DataField() const { return FLink->FieldName(); }
  void SetDataField(const QString &Value) { FLink->SetFieldName(Value); }
  TField *Field() const { return FLink->Field(); }
  TDBEditorLink *Link() const { return FLink.get(); }

protected:
  explicit TDBFieldControl(QWidget *Self) : FLink(std::make_unique<TDBEditorLink>(Self)) {}
  std::unique_ptr<TDBEditorLink> FLink;
};

// The data-aware editor a widget is, or nil.
TDBFieldControl *DBFieldControlOf(QWidget *W);

// One line of the field's edit text; a string field's size limits the length.
class TDBEdit : public QLineEdit, public TDBFieldControl {
  Q_OBJECT
public:
  explicit TDBEdit(QWidget *AOwner = nullptr);
};

// Lines of text (the field's whole text, a memo's included).
class TDBMemo : public QPlainTextEdit, public TDBFieldControl {
  Q_OBJECT
public:
  explicit TDBMemo(QWidget *AOwner = nullptr);
};

// A number with the drop-down calculator. A text that is no number, or that
// has a fraction for an integer field, is refused with the field's error.
class TDBCalcEdit : public TCalcEdit, public TDBFieldControl {
  Q_OBJECT
public:
  explicit TDBCalcEdit(QWidget *AOwner = nullptr);
};

// A date, or with ShowTime a date and a time, with the drop-down calendar; a
// time field shows and takes its time only. A text that is none is refused with
// the field's error.
class TDBDateEdit : public TDateEdit, public TDBFieldControl {
  Q_OBJECT
public:
  explicit TDBDateEdit(QWidget *AOwner = nullptr);
  bool ShowTime() const { return FShowTime; }
  void SetShowTime(bool Value);

protected:
  void keyPressEvent(QKeyEvent *Event) override;

private:
  void HookPopup();
  bool FShowTime = false;
};

// A boolean field; Null shows the third (grey) state, a click gives True or False.
// With values set, any field: the checked and the unchecked value are its texts (a
// text that is neither shows grey).
class TDBCheckBox : public QCheckBox, public TDBFieldControl {
  Q_OBJECT
public:
  explicit TDBCheckBox(QWidget *AOwner = nullptr);
  void SetValues(const QString &Checked, const QString &Unchecked);
  bool HasValues() const { return FHasValues; }
  const QString &ValueChecked() const { return FValueChecked; }
  const QString &ValueUnchecked() const { return FValueUnchecked; }

protected:
  void nextCheckState() override;

private:
  bool FHasValues = false;
  QString FValueChecked;
  QString FValueUnchecked;
};

// The text of a blob (its Windows-1250 bytes) on one line.
class TDBBlobEdit : public QLineEdit, public TDBFieldControl {
  Q_OBJECT
public:
  explicit TDBBlobEdit(QWidget *AOwner = nullptr);
};

// The picture a blob holds, scaled into the control (bytes that are no picture
// show nothing). Ctrl+V pastes the clipboard's picture (stored as PNG), Delete
// empties the field.
class TDBImage : public QFrame, public TDBFieldControl {
  Q_OBJECT
public:
  explicit TDBImage(QWidget *AOwner = nullptr);
  // The picture shown (null when none).
  const QImage &Picture() const { return FPicture; }
  // A picture put in by the user, as pasting does (a null image empties).
  void SetPicture(const QImage &Value);

protected:
  void keyPressEvent(QKeyEvent *Event) override;
  void paintEvent(QPaintEvent *Event) override;

private:
  QImage FPicture;
  QByteArray FBytes; // what the field gets: the loaded bytes, or the pasted picture as PNG
};
