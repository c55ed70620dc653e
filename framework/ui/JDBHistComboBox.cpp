/*
 * Keeps a combo's drop-down in step with one record of a history data set. Storing the field hands
 * its text to StoreValue, which reads the record afresh, appends the value, writes it back through
 * WriteHistory and lets Reload refill the list. The property setters reload too, so a
 * half-configured box just shows an empty list. Record access rests on LocateRecord, which moves
 * the history data set's cursor and so must run before the record is read or edited.
 */
#include "framework/ui/JDBHistComboBox.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Variant.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolTip>

QPointer<TDataSource> HistoryDataSource;

namespace {
QStringList SplitLines(const QString &Text) {
  // "\r\n" is tried first so that a Windows line end counts as one break: "a\r\nb\rc" gives a, b
  // and c.
  static const QRegularExpression Breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList Lines = Text.split(Breaks);
  Lines.removeAll(QString());
  return Lines;
}
} // namespace

TDBHistComboBox::TDBHistComboBox(QWidget *AOwner) : TDBComboBox(AOwner) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  FLink->OnLoad = [this] { setEditText(Field() ? Field()->Text() : QString()); };
  FLink->OnStore = [this] {
    TField *F = Field();
    if (!F)
      return;
    const QString Text = currentText();
    try {
      F->SetText(Text);
    } catch (const std::exception &) {
      // A text the field's own setter refuses goes in as a plain value.
      F->SetAsVariant(Variant(Text));
    }
    // The text is read back from the field, so the history keeps the field's own form of the value
    // rather than the raw typing.
    StoreValue(F->AsString());
  };
  // Without a field the box is a plain editable combo (the report settings' title box):
  // the link would put back the empty text of no field after every key.
  connect(this, &QComboBox::activated, this, [this] {
    if (Field())
      FLink->Modify();
  });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
    if (Field())
      FLink->Modify();
  });
}

void TDBHistComboBox::SetHistSource(TDataSource *Value) {
  FHistSource = Value;
  Reload();
}
void TDBHistComboBox::SetHistSysId(int Value) {
  FSysId = Value;
  Reload();
}
void TDBHistComboBox::SetHistSubId(int Value) {
  FSubId = Value;
  Reload();
}
void TDBHistComboBox::SetHistSysIdFieldName(const QString &Value) {
  FSysIdField = Value;
  Reload();
}
void TDBHistComboBox::SetHistSubIdFieldName(const QString &Value) {
  FSubIdField = Value;
  Reload();
}
void TDBHistComboBox::SetHistHistoryFieldName(const QString &Value) {
  FHistoryField = Value;
  Reload();
}

// Null unless the source still exists, its set is open and all three fields are found, so callers
// need just this one test.
TDataSet *TDBHistComboBox::HistoryDataSet() const {
  TDataSet *D = FHistSource ? FHistSource->DataSet() : nullptr;
  return D && D->Active() && D->FindField(FSysIdField) && D->FindField(FSubIdField) && D->FindField(FHistoryField)
             ? D
             : nullptr;
}

bool TDBHistComboBox::LocateRecord() const {
  TDataSet *D = HistoryDataSet();
  return D && !D->IsEmpty() &&
         D->Locate(FSysIdField + u';' + FSubIdField, VarArrayOf({Variant(FSysId), Variant(FSubId)}), {});
}

QStringList TDBHistComboBox::History() const {
  QStringList Items;
  for (int I = 0; I < count(); ++I)
    Items << itemText(I);
  return Items;
}

void TDBHistComboBox::Reload() {
  // clear() also wipes the edit line, so the text is saved here and put back after the refill.
  const QString Text = currentText();
  QStringList Lines;
  if (LocateRecord())
    Lines = SplitLines(HistoryDataSet()->FieldByName(FHistoryField)->AsString());
  blockSignals(true);
  clear();
  addItems(Lines);
  setEditText(Text);
  blockSignals(false);
}

// Needs a non-null HistoryDataSet(), which both callers test first. A missing record is appended
// with the two ids; an existing one is edited where LocateRecord left the cursor.
void TDBHistComboBox::WriteHistory(const QStringList &Lines) {
  TDataSet *D = HistoryDataSet();
  if (!LocateRecord()) {
    D->Append();
    D->FieldByName(FSysIdField)->SetAsVariant(FSysId);
    D->FieldByName(FSubIdField)->SetAsVariant(FSubId);
  } else {
    D->Edit();
  }
  // A refused text leaves the history record as it was.
  TScopeExit Cancel([D] {
    if (D->State() == dsEdit || D->State() == dsInsert)
      D->Cancel();
  });
  D->FieldByName(FHistoryField)->SetAsVariant(Variant(Lines.join(u'\r')));
  D->Post();
}

void TDBHistComboBox::StoreValue(const QString &Value) {
  TDataSet *D = HistoryDataSet();
  if (!D)
    return;
  // The comparison is case-sensitive, so "abc" and "ABC" are kept as two entries.
  QStringList Lines = LocateRecord() ? SplitLines(D->FieldByName(FHistoryField)->AsString()) : QStringList();
  if (Value.isEmpty() || Lines.contains(Value))
    return;
  Lines << Value;
  WriteHistory(Lines);
  Reload();
}

void TDBHistComboBox::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_D && Event->modifiers() == Qt::ControlModifier && HistoryDataSet() && LocateRecord()) {
    QStringList Lines = SplitLines(HistoryDataSet()->FieldByName(FHistoryField)->AsString());
    // A chosen item goes by its list text; with no current index the typed text is looked up
    // instead.
    Lines.removeOne(currentIndex() >= 0 ? itemText(currentIndex()) : currentText());
    WriteHistory(Lines);
    Reload();
  }
  TDBComboBox::keyPressEvent(Event);
}

bool TDBHistComboBox::event(QEvent *Event) {
  if (Event->type() == QEvent::ToolTip) {
    // The hint is the text, shown only when the text does not fit.
    auto *Help = static_cast<QHelpEvent *>(Event);
    const QString Text = currentText();
    if (lineEdit() && fontMetrics().horizontalAdvance(Text) > lineEdit()->width())
      QToolTip::showText(Help->globalPos(), Text, this);
    else
      QToolTip::hideText();
    return true;
  }
  return TDBComboBox::event(Event);
}
