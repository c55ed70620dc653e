/*
 * Runs a search while the user types. A change of the edit's text reaches EditChange, which starts
 * the timer; when it fires, Locate calls IncrementalLocate, which moves the data set through
 * LocateNearest and then writes the outcome back into the edit. That writing changes the text
 * again, so FBusy is set around it to keep a search from starting the next one. FSkipChange does
 * the same for the change a deleting key makes.
 */
#include "framework/controls/JSrch.h"

#include "framework/data/JDBSortAgent.h"
#include "framework/data/JDBUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QTimer>
#include <algorithm>

namespace {

TSoundHook &AsteriskSound() {
  static TSoundHook Hook = [] { QApplication::beep(); };
  return Hook;
}

// An empty Text matches whatever was found, an empty Found included; IncrementalLocate therefore
// needs its own Refused flag to tell a refused key from a match.
bool StartsAlike(const QString &Found, const QString &Text, bool CaseSensitive) {
  return CaseSensitive ? Found.startsWith(Text) : Found.toUpper().startsWith(Text.toUpper());
}

bool IsDigits(const QString &Text) {
  return !Text.isEmpty() && std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
}

// The data set's rows stand in the order of FieldName: its sort, as the sort agent
// reads it, starts with the field.
bool SortedOn(TDataSet *DataSet, const QString &FieldName) {
  const QString First = ExtractFirstFieldName(SortAgentFor(DataSet)->GetSortFieldOrIndexFieldNames());
  return !First.isEmpty() && First.compare(FieldName, Qt::CaseInsensitive) == 0;
}

} // namespace

void SetEditColor(QLineEdit *Edit, TColor Color) {
  if (!Edit)
    return;
  const QColor Wanted = ColorToQColor(Color);
  if (Edit->palette().color(QPalette::Base) == Wanted)
    return; // a new palette costs the widget a style update at every locate
  QPalette Palette = Edit->palette();
  Palette.setColor(QPalette::Base, Wanted);
  Edit->setPalette(Palette);
}

QColor EditColor(const QLineEdit *Edit) { return Edit ? Edit->palette().color(QPalette::Base) : QColor(); }

TSoundHook SetAsteriskSound(TSoundHook Hook) {
  TSoundHook Old = std::move(AsteriskSound());
  AsteriskSound() = std::move(Hook);
  return Old;
}

void LocateNearest(TDataSet *DataSet, const QString &Text, const QString &FieldName, QString &Found,
                   bool CaseSensitive, bool KeySearch) {
  Found.clear();
  if (!DataSet)
    return;
  auto *Client = qobject_cast<TClientDataSet *>(DataSet);
  // The nearest key serves only while the current index starts with the searched field.
  if (Client && KeySearch && !FieldName.isEmpty() && Client->IndexFieldCount() > 0 &&
      Client->IndexFields(0)->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0) {
    // Stands outside the try, so a pending edit that fails to post keeps its own exception type
    // and is not taken for a bad key, which IncrementalLocate swallows.
    Client->CheckBrowseMode();
    try {
      Client->FindNearest({Variant(CaseSensitive ? Text : Text.toUpper())});
    } catch (const Exception &E) {
      // What remains to fail is the key: a text the field cannot take.
      throw EConvertError(E.Message());
    }
    // The nearest key is the first at or after the text, not always a match: with rows Mars and
    // Moss the text Mi lands on Moss, which fails the test below and leaves the decision to the
    // other searches.
    Found = Client->IndexFields(0)->AsString();
    if (StartsAlike(Found, Text, CaseSensitive))
      return;
  }
  if (SortedOn(DataSet, FieldName))
    LocateSortedPrefix(DataSet, Text, FieldName, Found, CaseSensitive);
  else
    LocateFirstPrefix(DataSet, Text, FieldName, Found, CaseSensitive);
}

void IncrementalLocate(TDataSet *DataSet, QLineEdit *Edit, const QString &FieldName, bool ShowSelection,
                       bool CaseSensitive) {
  if (!DataSet || !DataSet->Active() || !Edit)
    return;
  const TField *Field = DataSet->FindField(FieldName);
  if (!Field)
    return;
  const QString Text = Edit->text();
  // Leaves edit, colour and record as they are for an empty text, a sign or a decimal point: -5
  // and 1.5 are not digits only.
  if (dynamic_cast<const TNumericField *>(Field) && !IsDigits(Text))
    return;
  const bool KeySearch = Field->DataType() != ftDateTime && Field->DataType() != ftTimeStamp;

  const TBookmark Saved = DataSet->Bookmark();
  QString Found;
  bool Refused = false;
  try {
    LocateNearest(DataSet, Text, FieldName, Found, CaseSensitive, KeySearch);
  } catch (const EConvertError &) {
    Edit->selectAll();
    Found.clear();
    Refused = true;
  }
  if (!Refused && StartsAlike(Found, Text, CaseSensitive)) {
    SetEditColor(Edit, clWindow);
    if (ShowSelection) {
      Edit->setText(Found);
      // Caret after the typed characters, the completed rest selected.
      Edit->setSelection(int(Found.size()), int(Text.size() - Found.size()));
    }
    Edit->setModified(false);
    return;
  }
  if (DataSet->BookmarkValid(Saved))
    DataSet->GotoBookmark(Saved);
  SetEditColor(Edit, clBtnFace);
  if (ShowSelection) {
    if (!Refused)
      Edit->end(false);
    if (AsteriskSound())
      AsteriskSound()();
  }
}

TSrchEdit::TSrchEdit(TComponent *AOwner) : TComponent(AOwner), FTimer(new QTimer(this)) {
  FTimer->setInterval(200);
  connect(FTimer, &QTimer::timeout, this, [this] {
    try {
      Locate();
    } catch (...) {
      ApplicationHandleException();
    }
  });
}

TSrchEdit::~TSrchEdit() { SetEditControl(nullptr); }

void TSrchEdit::SetEditControl(QLineEdit *Value) {
  if (FEdit == Value)
    return;
  if (FEdit) {
    FEdit->removeEventFilter(this);
    disconnect(FEditChanged);
  }
  FEdit = Value;
  if (FEdit) {
    FEdit->installEventFilter(this);
    FEditChanged = connect(FEdit, &QLineEdit::textChanged, this, [this] { EditChange(); });
  }
}

int TSrchEdit::Interval() const { return FTimer->interval(); }

void TSrchEdit::SetInterval(int Value) { FTimer->setInterval(std::max(0, Value)); }

void TSrchEdit::EditChange() {
  if (!FBusy && !FSkipChange)
    FTimer->start(); // restarts: the search runs one interval after the last change
  FSkipChange = false;
  ++FChangeCount;
}

bool TSrchEdit::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched != FEdit || Event->type() != QEvent::KeyPress)
    return TComponent::eventFilter(Watched, Event);
  auto *Key = static_cast<QKeyEvent *>(Event);
  switch (Key->key()) {
  case Qt::Key_PageDown:
  case Qt::Key_PageUp:
  case Qt::Key_Up:
  case Qt::Key_Down:
    if (FGridControl) {
      QKeyEvent Forward(QEvent::KeyPress, Key->key(), Key->modifiers());
      QCoreApplication::sendEvent(FGridControl, &Forward);
    }
    // Swallowed even without a grid, so these keys do not reach the edit.
    return true;
  case Qt::Key_Backspace: DeleteKey(Event, true); return true;
  case Qt::Key_Delete: DeleteKey(Event, false); return true;
  default: break;
  }
  return TComponent::eventFilter(Watched, Event);
}

void TSrchEdit::DeleteKey(QEvent *Event, bool Backspace) {
  QPointer<QLineEdit> Edit = FEdit;
  if (Backspace) {
    // The completed rest goes first, so Backspace then takes a typed character.
    if (Edit->hasSelectedText())
      Edit->del();
    SetEditColor(Edit, clWindow);
  }
  // Removing the completed rest above is itself a change and starts the timer, so the stop has to
  // come after it; it also drops a search still pending from typing.
  FTimer->stop();
  // EditChange clears the flag at the change it skips; the scope clears it when the key changes
  // nothing, or the next typed letter would be missed.
  TValueScope<bool> Skip(FSkipChange, true);
  // Called directly, because sendEvent would pass the key through eventFilter again and recurse
  // without end.
  static_cast<QObject *>(Edit.data())->event(Event);
}

void TSrchEdit::Locate() {
  // The timer repeats by default; without the stop it would search again every interval.
  FTimer->stop();
  if (!FDataSource)
    return;
  TValueScope<bool> Busy(FBusy, true);
  IncrementalLocate(FDataSource->DataSet(), FEdit, ExtractFirstListItem(FSrchFieldName), FShowSelection,
                    FCaseSensitive);
}

void TSrchEdit::FinalCheck() {
  if (!FDataSource || !FEdit)
    return;
  const QString Name = ExtractFirstListItem(FSrchFieldName);
  TDataSet *DataSet = FDataSource->DataSet();
  if (Name.isEmpty() || !DataSet || !DataSet->Active())
    return;
  const TField *Field = DataSet->FindField(Name);
  if (!Field)
    return;
  // Compares the whole text, not the beginning: Mi against a record Miller searches again.
  if (Field->AsString().compare(FEdit->text(), FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
    Locate();
}

void TSrchEdit::EditWordReset(const QString &Text) {
  if (!FEdit)
    return;
  // With FBusy set, the textChanged of setText is counted but starts no timer; ShowText leaves the
  // flag alone and so does start one.
  TValueScope<bool> Busy(FBusy, true);
  SetEditColor(FEdit, clWindow);
  FEdit->setText(Text);
  FEdit->end(false);
}

void TSrchEdit::ShowText(const QString &Text) {
  if (!FEdit)
    return;
  FEdit->setText(Text);
  FEdit->end(false);
}
