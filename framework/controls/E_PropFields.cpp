/*
 * Edits the display settings of a data set's fields in a modal form and writes them back on OK.
 * Prepare copies each field and aggregate field into a row of the in-memory set cdsFields; the
 * real fields stay untouched until WriteBack, so a cancel needs no undoing. cdsFieldsAgg is a
 * second cursor over the same rows, filtered to the aggregates, while cdsFields is filtered to the
 * ordinary fields. As the user moves, the data source's change event places the second cursor and
 * refreshes buttons and labels. ExecuteFieldPropsDialog keeps the required order: Prepare, the
 * modal loop, then WriteBack.
 */
#include "framework/controls/E_PropFields.h"

#include "framework/controls/E_OkCancelDlg.h"
#include "framework/controls/F_Record.h"
#include "framework/controls/JAction.h"
#include "framework/controls/JDBGrid.h"
#include "framework/controls/JDBGridEHColumns.h"
#include "framework/controls/JGUITools.h"
#include "framework/data/JDBCalc.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JShellTools.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBCtrls.h"
#include "platform/gui/Button.h"
#include "platform/gui/ModalRunner.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaEnum>
#include <QToolButton>
#include <algorithm>

namespace {

// Display text for the value -1 that new rows start with in FieldType, Size and FieldKind.
const QString Unavailable = QStringLiteral("(niedostępna)");

// The name of an enumeration value as its type information spells it.
template <class E> QString EnumName(int Value) {
  // valueToKey gives null for a number that names no enumerator; the number itself is then shown.
  const char *Key = QMetaEnum::fromType<E>().valueToKey(Value);
  return Key ? QString::fromLatin1(Key) : QString::number(Value);
}

// Reads the display format from the three kinds of field treated here as having one; others give
// an empty text. SetFieldFormat has to cover the same kinds, or a format would be shown but not
// written back.
QString FieldFormat(const TField *Field) {
  if (auto *N = dynamic_cast<const TNumericField *>(Field))
    return N->DisplayFormat();
  if (auto *D = dynamic_cast<const TDateTimeField *>(Field))
    return D->DisplayFormat();
  if (auto *A = dynamic_cast<const TAggregateField *>(Field))
    return A->DisplayFormat();
  return QString();
}

// A field of another kind is left alone without an error, so WriteBack can call this for each row.
void SetFieldFormat(TField *Field, const QString &Format) {
  if (auto *N = dynamic_cast<TNumericField *>(Field))
    N->SetDisplayFormat(Format);
  else if (auto *D = dynamic_cast<TDateTimeField *>(Field))
    D->SetDisplayFormat(Format);
  else if (auto *A = dynamic_cast<TAggregateField *>(Field))
    A->SetDisplayFormat(Format);
}

// One row of cdsFields before it is stored. RowOf fills it by position, so the order of the
// members here and the order of the values there must change together.
struct TRowValues {
  QString Name, Label, Format, AggLinkTo;
  int Width, Index, Visible, Alignment, Type, Size, Kind, IsAgg;
};

// An aggregate has no place among the ordinary fields and gets Index -1, which WriteBack does not
// apply. AggLinkTo is left empty for Prepare to fill.
TRowValues RowOf(const TField *F, int IsAgg) {
  return {F->FieldName(), F->DisplayLabel(), FieldFormat(F), QString(), F->DisplayWidth(), IsAgg ? -1 : F->Index(),
          F->Visible() ? 1 : 0, int(F->Alignment()), int(F->DataType()), F->Size(), int(F->FieldKind()), IsAgg};
}

} // namespace

TEPropFields::TEPropFields(QWidget *AOwner) : TForm(AOwner) {
  setObjectName(QStringLiteral("EPropFields"));
  setWindowTitle(QStringLiteral("Edycja pól..."));
  resize(620, 420);
  // The form becomes the Qt parent of both data sets and so deletes them; they need no delete in
  // the destructor.
  cdsFields = new TJClientDataSet(nullptr);
  cdsFields->setParent(this);
  cdsFieldsAgg = new TClientDataSet(nullptr);
  cdsFieldsAgg->setParent(this);
  SourceFields.SetDataSet(cdsFields);
  SourceAgg.SetDataSet(cdsFieldsAgg);

  auto *Main = new QVBoxLayout(this);
  auto *TopLine = new QHBoxLayout;
  Main->addLayout(TopLine);
  LabelCurrent = new QLabel(this);
  TopLine->addWidget(LabelCurrent, 1);
  BtnInfo = new TButton(QStringLiteral("?"), this);
  TopLine->addWidget(BtnInfo);
  auto *Body = new QHBoxLayout;
  Main->addLayout(Body, 1);

  auto *ListBox = new QGroupBox(QStringLiteral("Nazwy &pól...  "), this);
  auto *ListLayout = new QVBoxLayout(ListBox);
  GL = new TGridList(ListBox);
  GL->setObjectName(QStringLiteral("GL"));
  GL->SetDataSource(&SourceFields);
  TColumnEH *Column = GL->Columns()->Add();
  Column->SetFieldName(QStringLiteral("DisplayLabel"));
  Column->Title()->SetCaption(QStringLiteral("  Edytowane pole:"));
  ListLayout->addWidget(GL, 1);
  auto *Moves = new QHBoxLayout;
  ListLayout->addLayout(Moves);
  auto *BtnUp = new QToolButton(ListBox);
  auto *BtnDown = new QToolButton(ListBox);
  BtnUp->setArrowType(Qt::UpArrow);
  BtnDown->setArrowType(Qt::DownArrow);
  Moves->addWidget(BtnUp);
  Moves->addWidget(BtnDown);
  Moves->addStretch(1);
  Body->addWidget(ListBox, 1);

  SettingsBox = new QGroupBox(QStringLiteral("Ustawienia pola...  "), this);
  auto *Settings = new QFormLayout(SettingsBox);
  EIndex = new TDBEdit(SettingsBox);
  CBVisible = new TDBCheckBox(SettingsBox);
  CBVisible->setText(QStringLiteral("Pole &widoczne?"));
  EDisplayLabel = new TDBEdit(SettingsBox);
  EDisplayWidth = new TDBEdit(SettingsBox);
  Settings->addRow(QStringLiteral("&Numer pozycji:"), EIndex);
  Settings->addRow(CBVisible);
  Settings->addRow(QStringLiteral("N&azwa wyświetlana:"), EDisplayLabel);
  Settings->addRow(QStringLiteral("&Szerokość kolumny:"), EDisplayWidth);
  auto *AlignBox = new QGroupBox(QStringLiteral("Wyrównanie tekstu w kolumnie..."), SettingsBox);
  auto *AlignLayout = new QHBoxLayout(AlignBox);
  BtnLeft = new QToolButton(AlignBox);
  BtnCenter = new QToolButton(AlignBox);
  BtnRight = new QToolButton(AlignBox);
  // The numbers are the values of the Alignment column: 0 left, 2 centre, 1 right. The buttons
  // share no group, so their checks do not exclude each other by themselves; DataChanged sets all
  // three from the current row.
  for (auto [B, Text, Value] : {std::tuple{BtnLeft, u"do &lewej", 0}, {BtnCenter, u"&centruj", 2}, {BtnRight, u"do p&rawej", 1}}) {
    B->setText(QString::fromUtf16(Text));
    B->setCheckable(true);
    AlignLayout->addWidget(B);
    connect(B, &QToolButton::clicked, this, [this, V = Value] { SetAlignment(V); });
  }
  Settings->addRow(AlignBox);
  FormatBox = new QGroupBox(QStringLiteral(" Format "), SettingsBox);
  auto *FormatLayout = new QFormLayout(FormatBox);
  EFormat = new TDBEdit(FormatBox);
  BtnAdvanced = new TButton(QStringLiteral("&Zaawansowane "), FormatBox);
  FormatLayout->addRow(EFormat, BtnAdvanced);
  LabelFormatAgg = new QLabel(QStringLiteral("Format podsumowań (agregatów):"), FormatBox);
  EFormatAgg = new TDBEdit(FormatBox);
  FormatLayout->addRow(LabelFormatAgg);
  FormatLayout->addRow(EFormatAgg);
  Settings->addRow(FormatBox);
  Body->addWidget(SettingsBox);

  for (auto [Edit, Field] : {std::pair{EIndex, "Index"}, {EDisplayLabel, "DisplayLabel"},
                              {EDisplayWidth, "DisplayWidth"}, {EFormat, "DisplayFormat"}}) {
    Edit->SetDataSource(&SourceFields);
    Edit->SetDataField(QLatin1String(Field));
    Edit->installEventFilter(this);
  }
  CBVisible->SetDataSource(&SourceFields);
  CBVisible->SetDataField(QStringLiteral("Visible"));
  CBVisible->installEventFilter(this);
  // This editor hangs on the second cursor, so it edits the aggregate row on which AfterScroll
  // last placed it, not the row selected in the list.
  EFormatAgg->SetDataSource(&SourceAgg);
  EFormatAgg->SetDataField(QStringLiteral("DisplayFormat"));
  EFormatAgg->installEventFilter(this);

  auto *Bottom = new QHBoxLayout;
  Main->addLayout(Bottom);
  BtnHelp = new TButton(QStringLiteral("Pomoc"), this);
  BtnHelp->hide();
  Bottom->addWidget(BtnHelp);
  Bottom->addStretch(1);
  const TOkCancelButtons Buttons = AddOkCancelButtons(Bottom);
  BtnOK = Buttons.OK;
  BtnCancel = Buttons.Cancel;

  auto Make = [this](const char *Name, const QString &Caption, QKeySequence Key, TNotifyEvent Run) {
    return MakeFormAction(new TActionCore(this), this, Name, Caption, Key, std::move(Run));
  };
  ActionwGore = Make("ActionwGore", QStringLiteral("W &górę"), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
                     [this](TObject *) { MoveRow(-1); });
  ActionwDol = Make("ActionwDol", QStringLiteral("W &dół"), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                    [this](TObject *) { MoveRow(1); });
  ActionDisplayFormat = Make("ActionDisplayFormat", QStringLiteral("Format pola"), {}, [this](TObject *) {
    // The format dialog works on a local text, so refusing it leaves the row as it was.
    QString Format = cdsFields->FieldByName(QStringLiteral("DisplayFormat"))->AsString();
    if (!ExecuteFormatDialog(Format, TFieldType(cdsFields->FieldByName(QStringLiteral("FieldType"))->AsInteger())))
      return;
    cdsFields->Edit();
    cdsFields->FieldByName(QStringLiteral("DisplayFormat"))->SetAsString(Format);
    cdsFields->Post();
  });
  ActionPrior = Make("ActionPrior", QStringLiteral("&Poprzednia"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                     [this](TObject *) { cdsFields->Prior(); });
  ActionNext = Make("ActionNext", QStringLiteral("&Następna"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                    [this](TObject *) { cdsFields->Next(); });
  ActionFocusGL = Make("ActionFocusGL", QStringLiteral("Przejdź do listy"), QKeySequence(Qt::ALT | Qt::Key_P),
                       [this](TObject *) { GL->setFocus(); });
  // RecordWindow is created further down. The lambda reads the member when it runs, so the action
  // must not be executed before the constructor is through.
  ActionInfo = Make("ActionInfo", QStringLiteral("Informacje o polu..."), {}, [this](TObject *) { RecordWindow->show(); });
  // The argument selects the operation in SetAllVisible: 1 ticks, 0 unticks, -1 flips.
  ActionCheckAll = Make("ActionCheckAll", QStringLiteral("Zaznacz wszystkie"),
                        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_T), [this](TObject *) { SetAllVisible(1); });
  ActionUnCheckAll = Make("ActionUnCheckAll", QStringLiteral("Odznacz wszystkie"),
                          QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_U), [this](TObject *) { SetAllVisible(0); });
  ActionToggleAll = Make("ActionToggleAll", QStringLiteral("Zmień zaznaczenie wszystkich"),
                         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_X), [this](TObject *) { SetAllVisible(-1); });
  XEditFind1 = new TXEditFind(this);
  XEditFind1->setObjectName(QStringLiteral("XEditFind1"));
  XEditFind1->SetCaption(QStringLiteral("&Znajdź pole... "));
  XEditFind1->setShortcutContext(Qt::WindowShortcut);
  addAction(XEditFind1);
  XEditFindNext1 = new TXEditFindNext(this);
  XEditFindNext1->setObjectName(QStringLiteral("XEditFindNext1"));
  XEditFindNext1->setShortcutContext(Qt::WindowShortcut);
  addAction(XEditFindNext1);
  connect(BtnUp, &QToolButton::clicked, ActionwGore, [this] { ActionwGore->Execute(); });
  connect(BtnDown, &QToolButton::clicked, ActionwDol, [this] { ActionwDol->Execute(); });
  connect(BtnAdvanced, &QPushButton::clicked, ActionDisplayFormat, [this] { ActionDisplayFormat->Execute(); });
  connect(BtnInfo, &QPushButton::clicked, ActionInfo, [this] { ActionInfo->Execute(); });

  GL->installEventFilter(this);
  // Draws the tick beside each row: image 1 for a visible field, image 0 otherwise. The cast
  // merely fits the parameter's type; the glyph list is held as const and is not to be changed
  // through it.
  GL->OnNeedImageList = [this](TObject *, int, TAlignBmp &, TImageList *&Images, int &Index) {
    Images = const_cast<TImageList *>(&GlyphSet(TGlyphSet::Check));
    Index = cdsFields->FieldByName(QStringLiteral("Visible"))->AsInteger() == 1 ? 1 : 0;
  };
  GL->OnIndicatorClick = [this](TObject *, int) { ToggleVisible(); };
  // A null Field means that the row as a whole may have changed, so the linked aggregate is looked
  // up again. A change to a single field skips that search and just refreshes the controls.
  SourceFields.OnDataChange = [this](TObject *, TField *Field) {
    if (!Field)
      AfterScroll();
    DataChanged();
  };
  RecordWindow = CreateRecordWindow(&SourceFields, this);
  Shell = new TClientDataSetBrowseShell(nullptr);
  Shell->setParent(this);
  // Tagging a record through the shell means setting its Visible column, which is how
  // ToggleVisible and SetAllVisible work.
  Shell->TagFieldName = QStringLiteral("Visible");
  Shell->SetDataSet(cdsFields);
}

// The data source is a member and is destroyed before the child widgets and data sets, which Qt
// deletes later in the base class. Clearing the handler keeps late notifications out of a
// half-destroyed form, and the grid lets go of a source that ends before it does.
TEPropFields::~TEPropFields() {
  SourceFields.OnDataChange = nullptr;
  GL->SetDataSource(nullptr);
}

// Defines the columns of cdsFields and creates it empty. The definitions are added without
// clearing earlier ones, so this, and with it Prepare, is meant to run once per dialog.
void TEPropFields::CreateList(TDataSet *DataSet) {
  // Text columns as long as their longest value: a long name or format must survive.
  int TextSize = MinTextSize;
  auto Measure = [&TextSize](const TField *F) {
    TextSize = std::max({TextSize, int(F->FieldName().size()), int(F->DisplayLabel().size()),
                         int(FieldFormat(F).size())});
  };
  for (int I = 0; I < DataSet->FieldCount(); ++I)
    Measure(DataSet->Fields()[I]);
  for (int I = 0; I < DataSet->AggFields().Count(); ++I)
    Measure(DataSet->AggFields()[I]);
  TFieldDefs &Defs = cdsFields->FieldDefs();
  for (const char *Name : {"Name", "FieldName", "DisplayLabel"})
    Defs.Add(QLatin1String(Name), ftWideString, TextSize);
  Defs.Add(QStringLiteral("DisplayWidth"), ftInteger);
  Defs.Add(QStringLiteral("Index"), ftInteger);
  Defs.Add(QStringLiteral("DisplayFormat"), ftWideString, TextSize);
  for (const char *Name : {"Visible", "Alignment", "FieldType", "Size", "FieldKind", "IsAgg"})
    Defs.Add(QLatin1String(Name), ftInteger);
  Defs.Add(QStringLiteral("AggLinkTo"), ftWideString, TextSize);
  cdsFields->CreateDataSet();
  // Rows are kept in the order of Index, so posting a new Index moves the row. MoveRow and
  // WriteBack both build on this.
  cdsFields->SetIndexFieldNames(QStringLiteral("Index"));
  auto Named = [](TField *F, auto Text) { F->OnGetText = Text; };
  Named(cdsFields->FieldByName(QStringLiteral("FieldType")), [](TField *F, QString &Text, bool) {
    Text = F->AsInteger() < 0 ? Unavailable : EnumName<TFieldType>(F->AsInteger());
  });
  Named(cdsFields->FieldByName(QStringLiteral("FieldKind")), [](TField *F, QString &Text, bool) {
    Text = F->AsInteger() < 0 ? Unavailable : EnumName<TFieldKind>(F->AsInteger());
  });
  Named(cdsFields->FieldByName(QStringLiteral("Size")), [](TField *F, QString &Text, bool) {
    Text = F->AsInteger() < 0 ? Unavailable : QStringLiteral("%1 Bytes").arg(F->AsInteger());
  });
  // Marks a fresh row as having no known type, size or kind. Prepare overwrites all three right
  // after appending, and DataChanged treats a negative type as one that may have a format.
  cdsFields->OnNewRecord = [](TDataSet *D) {
    for (const char *Name : {"FieldType", "Size", "FieldKind"})
      D->FieldByName(QLatin1String(Name))->SetAsInteger(-1);
  };
}

// DataSet must not be null and must stay alive until WriteBack, as its pointer is kept. Aggregates
// may be null; links are then found by Tag alone.
void TEPropFields::Prepare(TDataSet *DataSet, TAggCollection *Aggregates, TFieldPropsOptions Options) {
  FDataSet = DataSet;
  FOptions = Options;
  CreateList(DataSet);
  // The log is off while the rows are filled in, so they count as the starting data and not as
  // insertions made by the user.
  cdsFields->SetLogChanges(false);
  auto Append = [this](const TRowValues &R) {
    cdsFields->Append();
    auto Set = [this](const char *Name, const Variant &V) { cdsFields->FieldByName(QLatin1String(Name))->SetValue(V); };
    Set("Name", Variant(R.Name));
    Set("FieldName", Variant(R.Name));
    Set("DisplayLabel", Variant(R.Label));
    Set("DisplayWidth", Variant(R.Width));
    Set("Index", Variant(R.Index));
    Set("DisplayFormat", Variant(R.Format));
    Set("Visible", Variant(R.Visible));
    Set("Alignment", Variant(R.Alignment));
    Set("FieldType", Variant(R.Type));
    Set("Size", Variant(R.Size));
    Set("FieldKind", Variant(R.Kind));
    Set("IsAgg", Variant(R.IsAgg));
    Set("AggLinkTo", Variant(R.AggLinkTo));
    cdsFields->Post();
  };
  for (int I = 0; I < DataSet->FieldCount(); ++I)
    Append(RowOf(DataSet->Fields()[I], 0));
  for (int I = 0; I < DataSet->AggFields().Count(); ++I) {
    TField *A = DataSet->AggFields()[I];
    TRowValues R = RowOf(A, 1);
    // Links the aggregate to the column it sums up. The first item whose display name equals the
    // aggregate's name, ignoring case, and which names an associated field wins; the loop
    // condition ends the search there.
    if (Aggregates)
      for (int J = 0; J < Aggregates->Count() && R.AggLinkTo.isEmpty(); ++J)
        if (Aggregates->Items(J)->DisplayName().compare(A->FieldName(), Qt::CaseInsensitive) == 0)
          R.AggLinkTo = Aggregates->Items(J)->AssociateField();
    // Failing that, Tag is taken as a position in the data set: a Tag of 2 links to the third
    // field. Outside the range from 0 to the field count less one, the link stays empty.
    if (R.AggLinkTo.isEmpty() && A->Tag() >= 0 && A->Tag() < DataSet->FieldCount())
      R.AggLinkTo = DataSet->Fields()[A->Tag()]->FieldName();
    Append(R);
  }
  cdsFields->SetLogChanges(true);
  cdsFields->MergeChangeLog();

  CBVisible->setVisible(Options & fpoVisibility);
  EIndex->setEnabled(Options & fpoPosition);
  EDisplayLabel->setEnabled(Options & fpoLabel);
  // The form gives up the width that the hidden box would have asked for, so the list does not
  // spread into it.
  if (Options & fpoNoSettings) {
    SettingsBox->hide();
    resize(width() - SettingsBox->sizeHint().width(), height());
  }
  // The clone shares the rows but has its own position and filter. It can be made only once
  // cdsFields is open, and an edit through either cursor reaches the same data.
  cdsFieldsAgg->CloneCursor(cdsFields, true);
  cdsFieldsAgg->SetFilter(QStringLiteral("(IsAgg = 1)"));
  cdsFieldsAgg->SetFiltered(true);
  cdsFields->SetFilter(QStringLiteral("(IsAgg = 0)"));
  cdsFields->SetFiltered(true);
  cdsFields->First();
  // While the rows were being filled the clone was still closed and AfterScroll returned early, so
  // the controls are brought in line with the first row here.
  AfterScroll();
  DataChanged();
}

void TEPropFields::showEvent(QShowEvent *Event) {
  TForm::showEvent(Event);
  GL->SetIndicators((FOptions & fpoVisibility) ? TGridIndicators{ikCheck} : TGridIndicators{});
  cdsFields->First();
  GL->setFocus();
}

// Finds the aggregate linked to the current field and, through Locate, also moves the second
// cursor onto it, so that EFormatAgg edits the right row. Without a linked aggregate, or with an
// empty list, the editor and its label are hidden.
void TEPropFields::AfterScroll() {
  if (!cdsFields->Active() || !cdsFieldsAgg->Active())
    return;
  const QString Name = cdsFields->FieldByName(QStringLiteral("Name"))->AsString();
  const bool Found = !cdsFields->IsEmpty() && cdsFieldsAgg->Locate(QStringLiteral("AggLinkTo"), Variant(Name), {});
  LabelFormatAgg->setVisible(Found);
  EFormatAgg->setVisible(Found);
}

// Brings the buttons, the format box and the heading in line with the current row. It runs on
// changes to single fields too, so it only reads the data and never edits it.
void TEPropFields::DataChanged() {
  if (!cdsFields->Active())
    return;
  const int Align = cdsFields->FieldByName(QStringLiteral("Alignment"))->AsInteger();
  BtnLeft->setChecked(Align == 0);
  BtnCenter->setChecked(Align == 2);
  BtnRight->setChecked(Align == 1);
  // An empty list gives -1, which keeps the format box available as long as the options allow
  // formats.
  const int Type = cdsFields->IsEmpty() ? -1 : cdsFields->FieldByName(QStringLiteral("FieldType"))->AsInteger();
  const bool Format = (FOptions & fpoFormat) && (Type < 0 || IsNumericOrDateFieldType(TFieldType(Type)));
  ActionDisplayFormat->SetEnabled(Format);
  BtnAdvanced->setEnabled(Format);
  FormatBox->setVisible(Format);
  LabelCurrent->setText(cdsFields->FieldByName(QStringLiteral("DisplayLabel"))->AsString());
  const bool Moves = (FOptions & fpoPosition) && !cdsFields->IsEmpty();
  // The data rows' positions run from 0 to the last field's.
  const int At = cdsFields->FieldByName(QStringLiteral("Index"))->AsInteger();
  // With five fields the positions are 0 to 4: moving up is off at 0 and moving down is off at 4.
  ActionwGore->SetEnabled(Moves && At > 0);
  ActionwDol->SetEnabled(Moves && FDataSet && At < FDataSet->FieldCount() - 1);
}

// Finishes pending edits on both cursors. The methods that move, tag or write back rows call it
// first, so that they start from posted values; a cursor that is only browsing is left alone.
void TEPropFields::PostBoth() {
  for (TDataSet *D : {static_cast<TDataSet *>(cdsFields), static_cast<TDataSet *>(cdsFieldsAgg)})
    if (D->State() == dsEdit || D->State() == dsInsert)
      D->Post();
}

void TEPropFields::SetAlignment(int Value) {
  cdsFields->Edit();
  cdsFields->FieldByName(QStringLiteral("Alignment"))->SetAsInteger(Value);
  cdsFields->Post();
}

// Swaps the Index of the current row with that of its neighbour. For A at 0 and B at 1, moving A
// down stores 0 in B and then 1 in A. At the end of the list MoveBy answers 0 and nothing changes.
void TEPropFields::MoveRow(int Step) {
  if (!(FOptions & fpoPosition) || cdsFields->IsEmpty())
    return;
  PostBoth();
  TField *Index = cdsFields->FieldByName(QStringLiteral("Index"));
  const QString Name = cdsFields->FieldByName(QStringLiteral("Name"))->AsString();
  const int Own = Index->AsInteger();
  if (cdsFields->MoveBy(Step) == 0)
    return;
  const int Other = Index->AsInteger();
  cdsFields->Edit();
  Index->SetAsInteger(Own);
  cdsFields->Post();
  // Posting the new Index may have re-sorted the rows, and both now hold the same number, so the
  // row is found again by name and not by position. The second Locate keeps the moved field
  // selected.
  cdsFields->Locate(QStringLiteral("Name"), Variant(Name), {});
  cdsFields->Edit();
  Index->SetAsInteger(Other);
  cdsFields->Post();
  cdsFields->Locate(QStringLiteral("Name"), Variant(Name), {});
}

void TEPropFields::ToggleVisible() {
  if (!(FOptions & fpoVisibility) || cdsFields->IsEmpty())
    return;
  PostBoth();
  Shell->TagTool()->ToggleTag(false);
}

// Walks the filtered rows, so aggregates keep their setting. Visible is not the column the rows
// are sorted by, so changing it does not disturb the walk; the user's place is saved before it and
// restored after it.
void TEPropFields::SetAllVisible(int Value) {
  PostBoth();
  Shell->SavePosition(false);
  TTagShellTool *Tags = Shell->TagTool();
  for (cdsFields->First(); !cdsFields->Eof(); cdsFields->Next()) {
    if (Value > 0)
      Tags->TagRecord(false);
    else if (Value == 0)
      Tags->UntagRecord(false);
    else
      Tags->ToggleTag(false);
  }
  Shell->RestorePosition();
}

bool TEPropFields::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == GL && Event->type() == QEvent::KeyPress) {
    auto *Key = static_cast<QKeyEvent *>(Event);
    // With the focus in the list, Left and Right move the field up and down and Space flips its
    // visibility. Answering true keeps the grid from handling these keys as well; with a modifier
    // they pass through.
    if (Key->modifiers() == Qt::NoModifier) {
      switch (Key->key()) {
      case Qt::Key_Left: ActionwGore->Execute(); return true;
      case Qt::Key_Right: ActionwDol->Execute(); return true;
      case Qt::Key_Space: ToggleVisible(); return true;
      default: break;
      }
    }
  }
  if ((Watched == EIndex || Watched == EDisplayWidth) && Event->type() == QEvent::KeyPress) {
    auto *Key = static_cast<QKeyEvent *>(Event);
    if (Key->key() == Qt::Key_PageUp || Key->key() == Qt::Key_PageDown) {
      TField *F = cdsFields->FieldByName(Watched == EIndex ? QStringLiteral("Index") : QStringLiteral("DisplayWidth"));
      const int Now = F->AsInteger();
      // PageUp adds one and PageDown takes one off, but not below zero: 5 becomes 6 or 4, while
      // PageDown at 0 does nothing. The key is swallowed in either case.
      if (Key->key() == Qt::Key_PageUp || Now > 0) {
        // The row stays in edit state, so repeated presses do not re-sort the list each time; the
        // value is posted when the editor loses the focus.
        cdsFields->Edit();
        F->SetAsInteger(Key->key() == Qt::Key_PageUp ? Now + 1 : Now - 1);
      }
      return true;
    }
  }
  if (Event->type() == QEvent::FocusOut && Watched != GL)
    PostBoth();
  return TForm::eventFilter(Watched, Event);
}

// Copies the rows into the real fields and aggregate fields. It needs the FDataSet given to
// Prepare and is called only after OK.
void TEPropFields::WriteBack() {
  PostBoth();
  // With the filter off, the walk takes in the aggregate rows that the list keeps hidden.
  cdsFields->SetFiltered(false);
  for (cdsFields->First(); !cdsFields->Eof(); cdsFields->Next()) {
    auto Value = [this](const char *Name) { return cdsFields->FieldByName(QLatin1String(Name)); };
    const QString Name = Value("FieldName")->AsString();
    TField *F = FDataSet->FindField(Name);
    if (!F)
      F = FDataSet->AggFields().FindField(Name);
    // A row whose field is no longer in the data set is passed over.
    if (!F)
      continue;
    F->SetDisplayLabel(Value("DisplayLabel")->AsString());
    F->SetDisplayWidth(Value("DisplayWidth")->AsInteger());
    SetFieldFormat(F, Value("DisplayFormat")->AsString());
    F->SetVisible(Value("Visible")->AsInteger() == 1);
    // Rows come in ascending Index, so each field goes to its final place from the front. To turn
    // A, B, C into C, A, B, C is set to 0, which already puts A at 1 and B at 2. Aggregates, with
    // their -1, are left out.
    if (Value("IsAgg")->AsInteger() == 0)
      F->SetIndex(Value("Index")->AsInteger());
    // Keeps the number within the three alignments before the cast: 7 would become 2.
    F->SetAlignment(TAlignment(std::clamp(Value("Alignment")->AsInteger(), 0, 2)));
  }
  cdsFields->MergeChangeLog();
}

// Answers true only when the settings were written back. A null data set gives false without a
// window, and the second parameter is ignored. Options carries the option flags as a plain number.
bool ExecuteFieldPropsDialog(TDataSet *DataSet, QObject *, TAggCollection *Aggregates, int Options) {
  if (!DataSet)
    return false;
  TEPropFields Dialog;
  Dialog.Prepare(DataSet, Aggregates, TFieldPropsOptions::fromInt(unsigned(Options)));
  if (ShowModalForm(Dialog) != mrOk)
    return false;
  Dialog.WriteBack();
  return true;
}
