#pragma once
// The incremental search over a data set: TSrchEdit turns a plain edit into a search
// that, a pause after each change of the text, finds the first record whose search
// field starts with the text, completes the edit with the rest of the found value
// (selected, so typing on replaces it) and colours the edit when nothing matches.
//
// Deleting (Backspace, Delete) searches nothing; PgUp, PgDn, Up and Down go to the
// grid control, so the user can browse from the edit. IncrementalLocate and
// LocateNearest are the locate itself, usable without an edit component.

#include "platform/classes/Component.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Color.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <functional>

class QTimer;
class TDataSet;

// The edit's background colour (its palette's base).
void SetEditColor(QLineEdit *Edit, TColor Color);
QColor EditColor(const QLineEdit *Edit);

// The sound of a search that found nothing (the system's asterisk sound,
// QApplication::beep); answers the one replaced.
using TSoundHook = std::function<void()>;
TSoundHook SetAsteriskSound(TSoundHook Hook);

// Moves DataSet to the first record whose FieldName text starts with Text (letter case
// aside unless CaseSensitive) and gives that text in Found. A client data set whose
// current index starts with the field is searched by its nearest key (the text
// upper-cased unless CaseSensitive); when that finds no record starting with the text,
// or for other data sets or with KeySearch off, LocateSortedPrefix searches the data set
// as sorted on the field when its sort (as the sort agent reads it) starts with the
// field, and otherwise the rows are walked front to back for the first one that starts
// with the text. A key the field cannot take raises EConvertError.
// A pending edit is posted first.
void LocateNearest(TDataSet *DataSet, const QString &Text, const QString &FieldName, QString &Found,
                   bool CaseSensitive, bool KeySearch = true);

// Locates Edit's text in FieldName of DataSet (nothing unless the data set is open and
// has the field; for a numeric field only a text of digits is searched; date-time fields
// are searched without the nearest key). A match colours the edit clWindow and, with
// ShowSelection, shows the found text with the caret after the typed characters and the
// rest selected. No match (or a key the field cannot take) puts the data set back on the
// record it was on, colours the edit clBtnFace and, with ShowSelection, puts the caret at
// the end (a refused key leaves the text selected) and plays the asterisk sound.
void IncrementalLocate(TDataSet *DataSet, QLineEdit *Edit, const QString &FieldName, bool ShowSelection,
                       bool CaseSensitive);

class TSrchEdit : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
  Q_PROPERTY(QWidget *GridControl READ GridControl WRITE SetGridControl)
  Q_PROPERTY(QLineEdit *EditControl READ EditControl WRITE SetEditControl)
  Q_PROPERTY(bool ShowSelection READ ShowSelection WRITE SetShowSelection)
  Q_CLASSINFO("default:ShowSelection", "true")
  Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
  Q_CLASSINFO("default:Interval", "200")
  Q_PROPERTY(QString SrchFieldName READ SrchFieldName WRITE SetSrchFieldName)
  Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE SetCaseSensitive)
  Q_CLASSINFO("default:CaseSensitive", "false")

public:
  explicit TSrchEdit(TComponent *AOwner = nullptr);
  ~TSrchEdit() override;

  TDataSource *DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource *Value) { FDataSource = Value; }
  // Receives PgUp, PgDn, Up and Down typed in the edit.
  QWidget *GridControl() const { return FGridControl; }
  void SetGridControl(QWidget *Value) { FGridControl = Value; }
  // Takes over the edit's key and change handling (and gives the former edit's back).
  QLineEdit *EditControl() const { return FEdit; }
  void SetEditControl(QLineEdit *Value);
  bool ShowSelection() const { return FShowSelection; }
  void SetShowSelection(bool Value) { FShowSelection = Value; }
  // The pause in milliseconds after the last change before the search runs.
  int Interval() const;
  void SetInterval(int Value);
  // A ";"-list may be given: the first name is searched.
  QString SrchFieldName() const { return FSrchFieldName; }
  void SetSrchFieldName(const QString &Value) { FSrchFieldName = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

  // Searches the edit's text now. An error of the timer's search goes to the
  // application's exception handler.
  void Locate();
  // Searches once more when the current record's text of the first search field
  // differs from the edit's (letter case aside unless CaseSensitive).
  void FinalCheck();
  // Shows Text (caret at the end, colour clWindow) without starting a search.
  void EditWordReset(const QString &Text);
  // Shows Text with the caret at the end; the change starts a search as typing does.
  void ShowText(const QString &Text);

  // While a search runs (text changes then start none).
  bool Locating() const { return FBusy; }
  // Text changes seen since the edit was taken over.
  int ChangeCount() const { return FChangeCount; }
  QTimer *Timer() const { return FTimer; }

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void EditChange();
  // Backspace or Delete: handled by the edit itself, the change it makes searches nothing.
  void DeleteKey(QEvent *Event, bool Backspace);

  QPointer<TDataSource> FDataSource;
  QPointer<QWidget> FGridControl;
  QPointer<QLineEdit> FEdit;
  QMetaObject::Connection FEditChanged;
  QTimer *FTimer;
  QString FSrchFieldName;
  bool FShowSelection = true;
  bool FCaseSensitive = false;
  bool FBusy = false;
  bool FSkipChange = false;
  int FChangeCount = 0;
};
