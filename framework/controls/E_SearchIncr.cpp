/*
 * Runs a modal search in which a combo box lists the records of a data set and each key chosen
 * moves that data set to the matching record. Prepare settles the search field first, then the key
 * fields, then the combo's columns, and binds the combo's own value last, to a one-record scratch
 * data set, so editing the combo never edits the searched records. Showing or activating the
 * window then replays the first character of the starting text as a key press. Accepting a row in
 * the drop-down closes the dialog as OK.
 */
#include "framework/controls/E_SearchIncr.h"

#include "framework/data/JDBClient.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/data/JDataSetShell.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/LookupComboBox.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

// Up to this many fields are all offered as columns; above it the first ColumnsOfMany are taken,
// so 4 fields give 4, 7 give 7 and 30 give 10, before invisible ones are dropped.
constexpr int ManyFields = 4;
constexpr int ColumnsOfMany = 10;

// The part of a column name made from a field name: its letters, digits and "_".
QString NamePart(const QString &FieldName) {
  QString Part;
  for (QChar C : FieldName)
    if (C.isLetterOrNumber() || C == u'_')
      Part += C;
  return Part;
}

} // namespace

TESearchIncr::TESearchIncr(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("ESearchIncr"));
  setWindowTitle(QStringLiteral("Szukanie elementu w kartotece"));
  resize(420, DialogHeight);
  Label = new QLabel(QStringLiteral("Wypisz pierwsze znaki &szukanej sekwencji"), ClientArea());
  ClientLayout()->addWidget(Label);
  Combo = new TLookupComboBox(ClientArea());
  Combo->setObjectName(QStringLiteral("cxLookupComboBox"));
  Combo->setMinimumHeight(22);
  ClientLayout()->addWidget(Combo);
  Label->setBuddy(Combo);
  CaseBox = new QCheckBox(QStringLiteral("&Uwzględniaj wielkość liter"), ClientArea());
  ClientLayout()->addWidget(CaseBox);
  ClientLayout()->addStretch(1);
  Combo->SetListSource(&Source);
  Scratch = new TClientDataSet(nullptr);
  Scratch->setParent(this);
  // A variant, because the key is one plain value for a single key field and an array of values
  // for several.
  Scratch->FieldDefs().Add(QStringLiteral("ID"), ftVariant);
  ScratchSource.SetDataSet(Scratch);
  connect(CaseBox, &QCheckBox::toggled, this, [this](bool On) { Combo->SetCaseSensitiveSearch(On); });
  // Moves the searched data set to the key as it changes. A null key is skipped, so the clearing
  // done in StartTyping leaves the current record where it is.
  Combo->OnEditValueChanged = [this](TObject *) {
    const Variant Key = Combo->EditValue();
    if (FDataSet && FDataSet->Active() && !VarIsNull(Key) && !FKeyFieldNames.isEmpty())
      FDataSet->Locate(FKeyFieldNames, Key, {});
  };
  Combo->OnCloseUp = [this](TObject *, bool Accepted) {
    if (Accepted)
      SetModalResult(mrOk);
  };
}

// The combo is a child widget, destroyed by the base class after the member ScratchSource is gone,
// so it has to be unbound from that source here.
TESearchIncr::~TESearchIncr() { Combo->SetDataSource(nullptr); }

// The sources are tried from the most to the least specific, and the first that yields a name
// wins. Several flagged fields are joined with ";", the form OpenScratch and BuildColumns split
// again.
QString TESearchIncr::DetermineKeyFields(TDataSet *DataSet, const QString &SearchFieldName) {
  if (auto *Client = dynamic_cast<TJClientDataSet *>(DataSet))
    if (auto *Shell = dynamic_cast<TPersistentDataSetShell *>(Client->Shell()); Shell && !Shell->KeyFieldNames.isEmpty())
      return Shell->KeyFieldNames;
  QStringList Keys;
  for (int I = 0; I < DataSet->FieldCount(); ++I)
    if (const TField *F = DataSet->Fields()[I]; F->ProviderFlags() & pfInKey)
      Keys << F->FieldName();
  if (!Keys.isEmpty())
    return Keys.join(u';');
  for (const QString &Name : {QStringLiteral("GUID"), QStringLiteral("idn")})
    if (const TField *F = DataSet->FindField(Name))
      return F->FieldName();
  return SearchFieldName;
}

void TESearchIncr::Prepare(TDataSet *DataSet, const QString &KeyFieldNames, const QString &StartText, int Top,
                           int Left, const QString &SearchFieldName) {
  FDataSet = DataSet;
  FStartText = StartText;
  FActivated = false;
  // Top and Left both 0 mean "no position given" and centre the dialog; one non-zero value is
  // enough to place it.
  if (Top != 0 || Left != 0) {
    SetPosition(poDesigned);
    move(Left, Top);
  } else
    SetPosition(poScreenCenter);
  Source.SetDataSet(DataSet);
  FSearchFieldName = ExtractFirstFieldName(SearchFieldName);
  if (FSearchFieldName.isEmpty()) {
    // With no search field given, the first field of the current sort is used, and the data set is
    // re-sorted ascending by that field alone. Without a current sort the name stays empty.
    TDBSortAgent *Agent = SortAgentFor(DataSet);
    QString First;
    if (Agent->ReadCurrentSort() && Agent->GetSortField(First) && !First.isEmpty()) {
      Agent->SortByFields(First, TSortDirection::Ascending, false);
      FSearchFieldName = First;
    }
  }
  // Must follow the choice of the search field, which is the last resort for the key.
  FKeyFieldNames = KeyFieldNames.isEmpty() ? DetermineKeyFields(DataSet, FSearchFieldName) : KeyFieldNames;
  Combo->BeginUpdate();
  Combo->SetKeyFieldNames(FKeyFieldNames);
  Combo->SetGridMode(DataSet->RecordCount() > GridModeAbove);
  BuildColumns();
  Combo->EndUpdate();
  // Bound once the list is complete, so the starting key finds its row.
  OpenScratch();
  resize(width(), DialogHeight);
}

// Rebuilds the scratch record with the current record's key. The combo is unbound while the data
// set is closed and refilled, and bound again once exactly one record exists.
void TESearchIncr::OpenScratch() {
  Combo->SetDataSource(nullptr);
  Scratch->Close();
  Scratch->CreateDataSet();
  const QStringList Keys = FKeyFieldNames.split(u';', Qt::SkipEmptyParts);
  if (!Keys.isEmpty() && FDataSet->Active() && !FDataSet->IsEmpty()) {
    std::vector<Variant> Values;
    for (const QString &Key : Keys)
      if (const TField *F = FDataSet->FindField(Key.trimmed()))
        Values.push_back(F->Value());
    // A key counts only when every one of its fields was found: for "A;B" with B missing there is
    // 1 value against 2 names, and the null record below is used instead.
    if (Values.size() == size_t(Keys.size()))
      Scratch->AppendRecord({Values.size() == 1 ? Values.front() : VarArrayOf(Values)});
  }
  if (Scratch->IsEmpty())
    Scratch->AppendRecord({Variant::Null()});
  Combo->SetDataSource(&ScratchSource);
  Combo->SetDataField(QStringLiteral("ID"));
}

// Collects the columns in order: search field, leading fields, key fields. Add drops unknown and
// invisible fields and those already taken, so a field named twice gets one column, and
// FColumnNames stays parallel to Names.
void TESearchIncr::BuildColumns() {
  QStringList Names;
  FColumnNames.clear();
  auto Add = [&](const QString &FieldName) {
    const TField *F = FDataSet->FindField(FieldName);
    if (!F || !F->Visible() || Names.contains(F->FieldName(), Qt::CaseInsensitive))
      return;
    Names << F->FieldName();
    FColumnNames << QStringLiteral("GVSrchDBTV") + NamePart(F->FieldName());
  };
  Add(FSearchFieldName);
  const int Count = FDataSet->FieldCount() > ManyFields ? std::min(ColumnsOfMany, FDataSet->FieldCount())
                                                        : FDataSet->FieldCount();
  for (int I = 0; I < Count; ++I)
    Add(FDataSet->Fields()[I]->FieldName());
  for (const QString &Key : FKeyFieldNames.split(u';', Qt::SkipEmptyParts))
    Add(Key.trimmed());
  Combo->SetListFieldNames(Names.join(u';'));
  Combo->SetListFieldIndex(0);
  // The search field is missing from the front when it is invisible, and then no width is set.
  // Otherwise its column takes at most a third of the combo: 40 characters of 7 pixels want 280,
  // but a combo 300 wide allows 100.
  if (!Combo->ListColumns().empty() && !FSearchFieldName.isEmpty() && Names.value(0) == FSearchFieldName) {
    TLookupListColumn &First = Combo->ListColumns().front();
    const TField *F = FDataSet->FindField(FSearchFieldName);
    const int Wanted = F->DisplayWidth() * Combo->fontMetrics().averageCharWidth();
    First.Width = std::min(Wanted, Combo->width() / 3);
  }
}

bool TESearchIncr::Execute(TDataSet *DataSet, const QString &KeyFieldNames, const QString &StartText, int Top,
                           int Left, const QString &SearchFieldName) {
  if (!DataSet)
    return false;
  Prepare(DataSet, KeyFieldNames, StartText, Top, Left, SearchFieldName);
  return TEOkCancelDlg::Execute();
}

void TESearchIncr::showEvent(QShowEvent *Event) {
  TEOkCancelDlg::showEvent(Event);
  Combo->setFocus();
  Combo->SetText(FStartText);
  // Without a window manager the dialog may never be activated: the typing starts anyway.
  QTimer::singleShot(0, this, [this] { StartTyping(); });
}

bool TESearchIncr::event(QEvent *Event) {
  if (Event->type() == QEvent::WindowActivate)
    StartTyping();
  return TEOkCancelDlg::event(Event);
}

// Reached both from the timer of showEvent and from window activation; FActivated lets only the
// first call after Prepare through, so the character isn't typed twice.
void TESearchIncr::StartTyping() {
  if (FActivated || !isVisible())
    return;
  FActivated = true;
  if (FStartText.isEmpty())
    return;
  Combo->SetText(QString());
  Combo->SetEditValue(Variant::Null());
  // The stored key is emptied as well, so the bound record does not keep the starting key while
  // the search begins from nothing.
  if (!Scratch->FieldByName(QStringLiteral("ID"))->IsNull()) {
    Scratch->Edit();
    Scratch->FieldByName(QStringLiteral("ID"))->Clear();
    Scratch->Post();
  }
  // The first character typed, so the search starts with it.
  QKeyEvent Key(QEvent::KeyPress, 0, Qt::NoModifier, FStartText.left(1));
  QCoreApplication::sendEvent(Combo->InnerEdit(), &Key);
}

bool ExecuteIncrementalSearch(TDataSet *DataSet, const QString &KeyFieldNames, const QString &StartText, int Top,
                              int Left, bool, const QString &SearchFieldName) {
  TESearchIncr Dialog;
  return Dialog.Execute(DataSet, KeyFieldNames, StartText, Top, Left, SearchFieldName);
}
