/*
 * Runs a modal search over a data set: typed text moves the data set's own cursor, and the caller
 * reads the record from there after OK. Execute settles the searched field and the sort field,
 * builds the result grid and places the form; showing it then runs Shown, the first activation
 * runs Activated, and hiding it runs Closed, which undoes what those two set up. FOpen and
 * FActivated keep each of these steps to once per showing. The concrete dialog below builds the
 * controls, registers them with the base and keeps its placement in the settings store, and the
 * free functions at the end wrap it for callers.
 */
#include "framework/controls/E_DBFind.h"

#include "framework/controls/JDBGridEH.h"
#include "framework/controls/JDBGridEHColumns.h"
#include "framework/core/JDBControls.h"
#include "framework/data/JDBSortAgent.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/TextMeasurer.h"

#include "framework/controls/JDBGridEHColumns.h"
#include "platform/data/IndexDefs.h"
#include "platform/gui/Button.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/SettingsStore.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

// The breve, which the code page's byte 162 stands for: the search edit never takes it.
constexpr char16_t DroppedCharacter = u'\u02D8';

constexpr int CompactHeight = 106;
constexpr int NormalHeight = 434;
constexpr int CompactLeft = 16;
constexpr int NormalLeft = 24;

} // namespace

TEDBFindPersist::TEDBFindPersist(QWidget *Owner) : TForm(Owner), FSrchEdit(new TSrchEdit) {
  FSrchEdit->setParent(this);
}

// A form destroyed while still open gets the same clean-up as a hidden one, so the details open
// again and no handler holding this form stays on a live data source.
TEDBFindPersist::~TEDBFindPersist() {
  if (FOpen)
    Closed();
}

void TEDBFindPersist::SetCaseSensitiveBox(QAbstractButton *Value) {
  // The old box is let go first; otherwise two boxes would both drive the case switch.
  if (FCaseSensitiveBox)
    disconnect(FCaseSensitiveBox, nullptr, this, nullptr);
  FCaseSensitiveBox = Value;
  if (Value)
    connect(Value, &QAbstractButton::toggled, this, [this](bool Checked) { FSrchEdit->SetCaseSensitive(Checked); });
}

void TEDBFindPersist::SetSearchEdit(QLineEdit *Value) {
  // The event filter goes along with the registered edit, since it is what keeps the dropped
  // character out.
  if (FSearchEdit)
    FSearchEdit->removeEventFilter(this);
  FSearchEdit = Value;
  if (Value)
    Value->installEventFilter(this);
}

void TEDBFindPersist::SetResultGrid(TCustomDBGridEH *Value) {
  if (FResultGrid)
    FResultGrid->OnDblClick = nullptr;
  FResultGrid = Value;
  if (Value)
    Value->OnDblClick = [this](TObject *) { SetModalResult(mrOk); };
}

bool TEDBFindPersist::Execute(TDataSet *DataSet, const QString &FieldName, int Top, int Left, bool Compact,
                              const QString &StartText) {
  // Without a data set or a registered data source the dialog is not shown at all, and the caller
  // sees the same False as after a cancel.
  if (!DataSet || !FDataSource)
    return false;
  FDataSource->SetDataSet(DataSet);
  FStartText = StartText;
  FSearchFieldName = FieldName;
  if (FSearchFieldName.isEmpty()) {
    const QString IndexFields = GetDataSetIndexFieldNames(DataSet);
    // With no field given, the data set is sorted by its index fields and the search field is read
    // back from the sort agent. Index fields "A;B" therefore end up as search field "A" once the
    // first list item is taken below. Without index fields the name stays empty.
    if (!IndexFields.isEmpty()) {
      SortAgentFor(DataSet)->SortByFields(IndexFields, TSortDirection::Ascending, false);
      SortAgentFor(DataSet)->GetSortField(FSearchFieldName);
    }
  }
  FSearchFieldName = ExtractFirstListItem(FSearchFieldName);
  // The first field of the sort, an index of fields included.
  FSortFieldName = ExtractFirstListItem(SortAgentFor(DataSet)->GetSortFieldOrIndexFieldNames());
  if (FResultText) {
    FResultText->SetDataSource(FDataSource);
    FResultText->SetDataField(FSearchFieldName);
  }
  // The grid's columns come from the two field names, so those must be settled by now. SetCompact
  // resizes the form and PlaceOnScreen fits that size to the screen, so they run in this order.
  SetUpResultGrid();
  SetCompact(Compact);
  PlaceOnScreen(Top, Left);
  // Through the program's modal runner, like every other dialog.
  const TModalResult Result = ShowModalForm(*this);
  FSrchEdit->FinalCheck();
  return Result == mrOk;
}

// Callers sort the data set first, as ChooseSearchColumn does: the sort field is read back from
// the sort agent here, not taken from FieldNames.
void TEDBFindPersist::ChangeSearchField(const QString &FieldNames) {
  TDataSet *DataSet = FDataSource ? FDataSource->DataSet() : nullptr;
  if (!DataSet)
    return;
  FSearchFieldName = ExtractFirstListItem(FieldNames);
  FSortFieldName = ExtractFirstListItem(SortAgentFor(DataSet)->GetSortFieldOrIndexFieldNames());
  if (FResultText)
    FResultText->SetDataField(FSearchFieldName);
  SetUpResultGrid();
  // Typing goes on locating by the sort field when there is one, even if another field is searched
  // and shown.
  FSrchEdit->SetSrchFieldName(LocateFieldName());
}

void TEDBFindPersist::SetUpResultGrid() {
  TCustomDBGridEH *Grid = FResultGrid;
  if (!Grid)
    return;
  Grid->SetDataSource(FDataSource);
  TDataSet *DataSet = FDataSource ? FDataSource->DataSet() : nullptr;
  const TField *SortField = DataSet ? DataSet->FindField(FSortFieldName) : nullptr;
  // Width in pixels for a sort field the data set does not have.
  int First = 64;
  if (SortField) {
    const TTextMetric Metric = TextMeasurer().Metrics(Grid->Font());
    // The width of DisplayWidth zeros, with the font's overhang counted once instead of per digit,
    // plus 4 pixels. With a zero 7 wide, no overhang and a DisplayWidth of 10 this gives 7 * 10 +
    // 4 = 74.
    First = (TextMeasurer().TextWidth(Grid->Font(), QStringLiteral("0")) - Metric.Overhang) * SortField->DisplayWidth() +
            Metric.Overhang + 4;
  }
  TDBGridColumnsEH *Columns = Grid->Columns();
  Columns->BeginUpdate();
  Columns->Clear();
  TColumnEH *SortColumn = Columns->Add();
  SortColumn->SetFieldName(FSortFieldName);
  SortColumn->SetWidth(First);
  // The searched field as the second column only when it is another field; a hidden
  // second column is one the grid does not hold.
  if (!FSearchFieldName.isEmpty() && FSearchFieldName.compare(FSortFieldName, Qt::CaseInsensitive) != 0) {
    TColumnEH *SearchColumn = Columns->Add();
    SearchColumn->SetFieldName(FSearchFieldName);
    // What the first column leaves over, less 8 pixels: a grid 370 wide with a first column of 74
    // leaves 288. The second column is only widened to that; a wider one keeps its width.
    const int Rest = Grid->width() - First - 8;
    if (SearchColumn->Width() < Rest)
      SearchColumn->SetWidth(Rest);
  }
  Columns->EndUpdate();
}

void TEDBFindPersist::SetCompact(bool Value) {
  // An unchanged value touches neither size nor parents. FCompact starts as False, so a first call
  // with False does nothing.
  if (Value == FCompact)
    return;
  FCompact = Value;
  if (FPageControl)
    FPageControl->setVisible(!Value);
  // Without a compact panel or a first page there is no host, and the label and the edit stay with
  // their present parent and are only moved.
  QWidget *Host = Value ? FCompactPanel.data() : (FPageControl && FPageControl->PageCount() > 0 ? FPageControl->Page(0) : nullptr);
  const int Left = Value ? CompactLeft : NormalLeft;
  // The label's top follows from the left margin: 16 - 8 = 8 in the compact look and 24 - 8 = 16
  // in the full one, with the edit 16 below it, at 24 or 32.
  const int LabelTop = Left - 8;
  if (FCaptionLabel) {
    if (Host)
      FCaptionLabel->setParent(Host);
    FCaptionLabel->move(Left, LabelTop);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    FCaptionLabel->show();
  }
  if (FSearchEdit) {
    if (Host)
      FSearchEdit->setParent(Host);
    FSearchEdit->move(Left, LabelTop + 16);
    FSearchEdit->show();
  }
  resize(width(), Value ? CompactHeight : NormalHeight);
}

void TEDBFindPersist::PlaceOnScreen(int Top, int Left) {
  if (Top == 0 && Left == 0) {
    SetPosition(poScreenCenter);
    return;
  }
  SetPosition(poDesigned);
  QScreen *Screen = QGuiApplication::screenAt(QPoint(Left, Top));
  if (!Screen)
    Screen = QGuiApplication::primaryScreen();
  QPoint At(Left, Top);
  if (Screen) {
    // The whole frame inside the available area: a dialog asked to appear above a grid
    // near the screen's top (or right of one near its edge) moves in.
    const QRect Area = Screen->availableGeometry();
    // The frame is never taken as smaller than the form itself.
    const QSize Frame = frameGeometry().size().expandedTo(size());
    // QRect::right() is the last pixel inside, hence the + 1. On an area from 0 to 1919 a frame
    // 420 wide goes no further right than 1920 - 420 = 1500, so a wish for 1700 becomes 1500. The
    // outer max wins when the frame is larger than the area, which keeps its left and top edges
    // visible.
    At.setX(std::max(Area.left(), std::min(At.x(), Area.right() + 1 - Frame.width())));
    At.setY(std::max(Area.top(), std::min(At.y(), Area.bottom() + 1 - Frame.height())));
  }
  move(At);
}

QString TEDBFindPersist::LocateFieldName() const {
  return FSortFieldName.isEmpty() ? FSearchFieldName : FSortFieldName;
}

// Empty when there is no open data set or it lacks the field.
QString TEDBFindPersist::LocatedText() const {
  TDataSet *DataSet = FDataSource ? FDataSource->DataSet() : nullptr;
  const TField *Field = DataSet && DataSet->Active() ? DataSet->FindField(LocateFieldName()) : nullptr;
  return Field ? Field->AsString() : QString();
}

void TEDBFindPersist::showEvent(QShowEvent *Event) {
  TForm::showEvent(Event);
  if (!FOpen)
    Shown();
}

void TEDBFindPersist::hideEvent(QHideEvent *Event) {
  // A spontaneous hide comes from the window system, as when the window is minimised. The dialog
  // counts as open through it, so the next show does not set everything up again.
  if (FOpen && !Event->spontaneous())
    Closed();
  TForm::hideEvent(Event);
}

bool TEDBFindPersist::event(QEvent *Event) {
  // Only the first activation counts; coming back from another window must not put the start text
  // over what the user has typed.
  if (Event->type() == QEvent::WindowActivate && FOpen && !FActivated)
    Activated();
  return TForm::event(Event);
}

bool TEDBFindPersist::eventFilter(QObject *Watched, QEvent *Event) {
  // Returning True swallows the key press before the edit sees it.
  if (Watched == FSearchEdit && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(Event)->text().contains(QChar(DroppedCharacter)))
    return true;
  return TForm::eventFilter(Watched, Event);
}

void TEDBFindPersist::Shown() {
  FOpen = true;
  FActivated = false;
  // Remembered here so that Closed restores the details of this very data set, even if the data
  // source points to another one by then.
  FDetailsOf = FDataSource ? FDataSource->DataSet() : nullptr;
  // Comes before Locate below, which may already move through the records.
  CloseDetailDataSets(FDetailsOf, false, FDetails);
  FSrchEdit->SetDataSource(FDataSource);
  FSrchEdit->SetInterval(200);
  FSrchEdit->SetEditControl(FSearchEdit);
  FSrchEdit->SetGridControl(FResultGrid);
  // The connection made in SetCaseSensitiveBox reports only later toggles, so the box's present
  // state is copied here.
  FSrchEdit->SetCaseSensitive(FCaseSensitiveBox && FCaseSensitiveBox->isChecked());
  FSrchEdit->SetSrchFieldName(LocateFieldName());
  FSrchEdit->Locate();
  if (FPageControl && FPageControl->PageCount() > 0)
    FPageControl->SetActivePage(FPageControl->Page(0));
  // A window manager may never activate the dialog: the start text comes anyway.
  QTimer::singleShot(0, this, [this] {
    if (FOpen && !FActivated)
      Activated();
  });
}

void TEDBFindPersist::Activated() {
  // Set first, so that neither a further activation nor the timer queued in Shown runs this a
  // second time.
  FActivated = true;
  FSrchEdit->ShowText(FStartText);
  if (FSearchEdit)
    FSearchEdit->setFocus();
  if (!FDataSource)
    return;
  // The edit follows the record the user moves to in the grid, without a search.
  auto Follow = [this] {
    TDataSet *DataSet = FDataSource ? FDataSource->DataSet() : nullptr;
    // While the search itself moves the cursor the edit is left alone, or the found record's text
    // would replace what the user is typing. Outside browse state it is not touched either.
    if (DataSet && DataSet->State() == dsBrowse && !FSrchEdit->Locating())
      FSrchEdit->EditWordReset(LocatedText());
  };
  FDataSource->OnStateChange = [Follow](TObject *) { Follow(); };
  // A change that names a single field is no move to another record and is ignored.
  FDataSource->OnDataChange = [Follow](TObject *, TField *Field) {
    if (!Field)
      Follow();
  };
}

void TEDBFindPersist::Closed() {
  FOpen = false;
  // A search still waiting on the timer must not run once the dialog is closed.
  FSrchEdit->Timer()->stop();
  if (FDataSource) {
    // Both handlers hold this form, and they go before the details reopen, so nothing that happens
    // there reaches the edit.
    FDataSource->OnStateChange = nullptr;
    FDataSource->OnDataChange = nullptr;
  }
  // The list is taken out and the member emptied before restoring, so a later showing starts with
  // no details left from this one.
  const TDetailDataSetList Details = std::move(FDetails);
  FDetails.clear();
  RestoreDetailDataSets(FDetailsOf, Details);
}

// --- The find dialog ----------------------------------------------------------------

namespace {

const QString StoreGroup = QStringLiteral("E_DBFind");
// Only the presence of a value marks the chosen entry, so 0 counts as chosen and an empty QVariant
// as not chosen.
constexpr int ChosenState = 0;
// The entry's number into the data set's index definitions, and its state picture.
constexpr int IndexRole = Qt::UserRole;
constexpr int StateRole = Qt::UserRole + 1;

bool FindWithDialog(TEDBFind &Dialog, TDataSet *DataSet, const QString &DisplayFieldName, const QString &StartText,
                    int Top, int Left, bool Compact) {
  return Dialog.Execute(DataSet, DisplayFieldName, Top, Left, Compact, StartText);
}

} // namespace

TEDBFind::TEDBFind(QWidget *Owner) : TEDBFindPersist(Owner) {
  setObjectName(QStringLiteral("EDBFind"));
  setWindowTitle(QStringLiteral("Szukanie elementu w kartotece"));
  resize(420, 434);
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(0, 0, 0, 0);
  PageControl = new TPageControl(this);
  Main->addWidget(PageControl, 1);

  TabSearch = new QWidget;
  PageControl->AddPage(TabSearch, QStringLiteral("Szukaj pozycji"));
  LabelCaption = new QLabel(QStringLiteral("Wypisz pierwsze znaki &szukanej sekwencji"), TabSearch);
  Edit = new QLineEdit(TabSearch);
  Edit->resize(360, 24);
  LabelCaption->setBuddy(Edit);
  LabelHint = new QLabel(QStringLiteral("Szukaj pośród ... Kliknij wybraną pozycję, a następnie naciśnij OK"), TabSearch);
  LabelHint->setGeometry(24, 60, 370, 16);
  ResultText = new TDBTextEx(TabSearch);
  ResultText->setGeometry(24, 80, 370, 20);
  Grid = new TDBGridEH(TabSearch);
  Grid->setGeometry(24, 104, 370, 220);
  // DataSetName is read at each call, not captured, so it may be set after construction, as
  // ExecuteFindDialog does. The check looks at the source's current record.
  Grid->OnGetCellParams = [this](TObject *, TColumnEH *, TFont *Font, TColor &, TGridDrawState) {
    if (IsBlockedRow(DataSetName, Source.DataSet()))
      Font->SetColor(BlockedColor);
  };

  TabSettings = new QWidget;
  PageControl->AddPage(TabSettings, QStringLiteral("Ustawienia"));
  auto *Settings = new QVBoxLayout(TabSettings);
  LabelSettings = new QLabel(QStringLiteral("&Lista kolumn (pól) w kartotece:"), TabSettings);
  Settings->addWidget(LabelSettings);
  ListColumns = new QTreeWidget(TabSettings);
  ListColumns->setObjectName(QStringLiteral("ListColumns"));
  ListColumns->setColumnCount(1);
  ListColumns->setHeaderLabels({QStringLiteral("Pole przeszukiwania")});
  ListColumns->setRootIsDecorated(false);
  LabelSettings->setBuddy(ListColumns);
  Settings->addWidget(ListColumns, 1);
  BtnBack = new QPushButton(QStringLiteral("<   Powróć do szukania"), TabSettings);
  Settings->addWidget(BtnBack);
  connect(BtnBack, &QPushButton::clicked, this, [this] { ChooseSearchColumn(); });
  // Going back makes sense only for an entry that is not the search column already. The direct
  // call below sets the state before any signal has come; with no current entry the button starts
  // disabled.
  auto UpdateBack = [this] {
    const QTreeWidgetItem *Item = ListColumns->currentItem();
    BtnBack->setEnabled(Item && !Item->data(0, StateRole).isValid());
  };
  connect(ListColumns, &QTreeWidget::currentItemChanged, this, UpdateBack);
  UpdateBack();

  PanelBottom = new TPanel(this);
  PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
  PanelBottom->setMinimumHeight(60);
  auto *Bottom = new QHBoxLayout(PanelBottom);
  CaseBox = new QCheckBox(QStringLiteral("&Uwzględniaj wielkość liter"), PanelBottom);
  Bottom->addWidget(CaseBox);
  Bottom->addStretch(1);
  BtnOK = new TButton(QStringLiteral("&OK"), PanelBottom);
  BtnOK->setDefault(true);
  BtnCancel = new TButton(QStringLiteral("Anuluj"), PanelBottom);
  Bottom->addWidget(BtnOK);
  Bottom->addWidget(BtnCancel);
  Main->addWidget(PanelBottom);
  connect(BtnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
  // The same eventFilter serves two watched objects: this panel here, and the edit in the base
  // class.
  PanelBottom->installEventFilter(this);

  SetDataSource(&Source);
  SetCaseSensitiveBox(CaseBox);
  SetSearchEdit(Edit);
  SetCaptionLabel(LabelCaption);
  SetResultGrid(Grid);
  SetPageControl(PageControl);
  SetCompactPanel(PanelBottom);
  SetResultText(ResultText);

  QString Width, Height, Text;
  // Width and height count only as a pair and only when positive; toInt gives 0 for unreadable
  // text, so such an entry leaves the 420 x 434 set above.
  if (ReadSettingsText(StoreGroup, QStringLiteral("Width"), Width) &&
      ReadSettingsText(StoreGroup, QStringLiteral("Height"), Height) && Width.toInt() > 0 && Height.toInt() > 0)
    resize(Width.toInt(), Height.toInt());
  // Runs after SetCaseSensitiveBox, so a stored "1" also reaches the search edit through the
  // toggled signal.
  if (ReadSettingsText(StoreGroup, QStringLiteral("CaseSensitive"), Text))
    CaseBox->setChecked(Text == QStringLiteral("1"));
}

TEDBFind::~TEDBFind() = default;

// A closed data set, a missing field or a null value all mean not blocked. The data set's name
// must match exactly, case included.
bool TEDBFind::IsBlockedRow(const QString &DataSetName, TDataSet *DataSet) {
  if (!DataSet || DataSetName != QLatin1String(BlockedDataSetName) || !DataSet->Active())
    return false;
  const TField *Field = DataSet->FindField(QStringLiteral("Blokujsprzedaz"));
  return Field && !Field->IsNull() && Field->AsInteger() == 1;
}

void TEDBFind::ChooseSearchColumn() {
  QTreeWidgetItem *Chosen = ListColumns->currentItem();
  TDataSet *DataSet = Source.DataSet();
  if (!Chosen || !DataSet)
    return;
  TIndexDefs *Defs = GetDataSetIndexDefs(DataSet);
  const int Index = Chosen->data(0, IndexRole).toInt();
  if (!Defs || Index < 0 || Index >= Defs->Count())
    return;
  const QString Fields = Defs->GetItem(Index)->Fields();
  // The sort comes before ChangeSearchField, which reads the sort field back from the agent.
  SortAgentFor(DataSet)->SortByFields(Fields, TSortDirection::Ascending, false);
  ChangeSearchField(Fields);
  // All marks are cleared before the new one is set, so a single entry carries it.
  for (int I = 0; I < ListColumns->topLevelItemCount(); ++I)
    ListColumns->topLevelItem(I)->setData(0, StateRole, QVariant());
  Chosen->setData(0, StateRole, ChosenState);
  ListColumns->setCurrentItem(Chosen);
  // Done by hand, since making the current entry current again sends no signal that would update
  // the button.
  BtnBack->setEnabled(false);
  PageControl->SetActivePage(TabSearch);
}

bool TEDBFind::eventFilter(QObject *Watched, QEvent *Event) {
  // A click on the bottom panel switches between the compact and the full look.
  if (Watched == PanelBottom && Event->type() == QEvent::MouseButtonPress)
    SetCompact(!Compact());
  return TEDBFindPersist::eventFilter(Watched, Event);
}

void TEDBFind::PlaceOnScreen(int Top, int Left) {
  QString StoredLeft, StoredTop;
  bool LeftOk = false, TopOk = false;
  if (Top == 0 && Left == 0 && ReadSettingsText(StoreGroup, QStringLiteral("Left"), StoredLeft) &&
      ReadSettingsText(StoreGroup, QStringLiteral("Top"), StoredTop)) {
    // Both stored numbers must be readable; otherwise the place stays 0, 0 and the base centres
    // the form.
    const int X = StoredLeft.toInt(&LeftOk), Y = StoredTop.toInt(&TopOk);
    if (LeftOk && TopOk) {
      Left = X;
      Top = Y;
    }
  }
  TEDBFindPersist::PlaceOnScreen(Top, Left);
}

// Position and size are stored in the terms in which they are put back: x() and y() include the
// frame as move() does, width() and height() leave it out as resize() does. One closing may pass
// here more than once, and the last write stands.
void TEDBFind::SavePlacement() {
  WriteSettingsText(StoreGroup, QStringLiteral("Left"), QString::number(x()));
  WriteSettingsText(StoreGroup, QStringLiteral("Top"), QString::number(y()));
  WriteSettingsText(StoreGroup, QStringLiteral("Width"), QString::number(width()));
  WriteSettingsText(StoreGroup, QStringLiteral("Height"), QString::number(height()));
  WriteSettingsText(StoreGroup, QStringLiteral("CaseSensitive"), CaseBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TEDBFind::closeEvent(QCloseEvent *Event) {
  SavePlacement();
  TEDBFindPersist::closeEvent(Event);
}

void TEDBFind::hideEvent(QHideEvent *Event) {
  SavePlacement();
  TEDBFindPersist::hideEvent(Event);
}

void TEDBFind::done(int Result) {
  SavePlacement();
  TEDBFindPersist::done(Result);
}

bool ExecuteFindDialog(TDataSet *DataSet, const QString &DisplayFieldName, const QString &StartText, int Top,
                       int Left, bool Compact) {
  if (!DataSet)
    return false;
  TEDBFind Dialog;
  Dialog.DataSetName = DataSet->Name();
  return FindWithDialog(Dialog, DataSet, DisplayFieldName, StartText, Top, Left, Compact);
}

// DataSetName stays empty here, so no row is drawn as blocked, and the user's choice is not
// reported.
bool ShowFindDialog(TDataSet *DataSet, const QString &DisplayFieldName, const QString &StartText, int Top, int Left,
                    bool Compact) {
  if (!DataSet)
    return false;
  TEDBFind Dialog;
  FindWithDialog(Dialog, DataSet, DisplayFieldName, StartText, Top, Left, Compact);
  return false;
}

bool FindAndCopyValue(TDataSet *Target, TDataSet *Lookup, const QString &TargetFieldName, const QString &StartText,
                      const QString &DisplayFieldName, const QString &KeyFieldName) {
  if (!Target || !ExecuteFindDialog(Lookup, DisplayFieldName, StartText, 0, 0, false))
    return false;
  // A field takes a new value only in an editing state. The value comes from the record the dialog
  // left Lookup on, and Target is not posted here, so that remains with the caller.
  Target->Edit();
  Target->FieldByName(TargetFieldName)->SetValue(Lookup->FieldByName(KeyFieldName)->Value());
  return true;
}
