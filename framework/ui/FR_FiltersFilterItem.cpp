/*
 * Edits one filter item: it picks the page that suits the item's kind and operator, shows the
 * bounds, and writes each edit straight into the item. SetItem loads an item with FUpdating set,
 * so that filling the controls is not taken for an edit; ChoosePage then shows the page for the
 * current operator. The edit handlers set a bound and end in Edited, which marks the item and
 * rebuilds the description through RefreshInfo. For a lookup item, DSLookup feeds the list to
 * choose from and cdsSel, a filtered clone of the same records, shows the chosen ones. The free
 * functions and TInValueSet hold the rules that need no widget.
 */
#include "framework/ui/FR_FiltersFilterItem.h"

#include "framework/controls/E_EditValues.h"
#include "framework/controls/JAction.h"
#include "framework/controls/JDBGrid.h"
#include "framework/controls/JDBGridEHColumns.h"
#include "framework/controls/JDubleCalendar.h"
#include "framework/core/JClasses.h"
#include "framework/core/JSysUtils.h"
#include "framework/data/JBrowseIntf.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JSqlItems.h"
#include "framework/ui/E_ChoiceDataSetForFilter.h"
#include "framework/ui/FR_Filters.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/LookupComboBox.h"
#include "platform/gui/Button.h"
#include "platform/gui/DateEdit.h"
#include "platform/gui/PageControl.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Scope.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <cmath>

// --- Rules without widgets ------------------------------------------------------------------

TFilterPageMode ChooseFilterPageMode(TFilterEditorKind Kind, TFilterFlag Flag, bool HasNested) {
  using enum TFilterPageMode;
  // Nested items win over the kind: a Date item that has some opens the nested page whatever its
  // operator is.
  if (HasNested)
    return Nested;
  switch (Kind) {
  case TFilterEditorKind::Text:
  case TFilterEditorKind::Number:
    return Flag == ffBetween ? TextRange : Text;
  case TFilterEditorKind::Date:
    return Flag == ffBetween ? DateRange : Date;
  case TFilterEditorKind::Lookup:
    // Comparing and text operators get an edit with a drop-down and ffIN the pair of lists; what
    // is left, ffEqu among it, gets the single list whose current record is the value.
    switch (Flag) {
    case ffLess:
    case ffGreater:
    case ffLike:
    case ffLikeBegin:
      return LookupEdit;
    case ffBetween:
      return LookupEditRange;
    case ffIN:
      return LookupListIN;
    default:
      return LookupList;
    }
  case TFilterEditorKind::Logical:
    return Logic;
  }
  // A kind that no case names ends here, and ChoosePage then leaves the page control as it stands.
  return None;
}

// BuildFilterFlagList takes this function as its caption source, so these texts are what the three
// operator combos show. A value outside the cases gives an empty text.
QString FilterItemFlagCaption(TFilterFlag Flag) {
  switch (Flag) {
  case ffEqu:
    return QStringLiteral("rowne jest ...");
  case ffLess:
    return QStringLiteral("jest mniejsze lub równe ...");
  case ffGreater:
    return QStringLiteral("jest większe lub równe ...");
  case ffBetween:
    return QStringLiteral("przyjmuje wartości od ...");
  case ffIN:
    return QStringLiteral("jest jednym z wybranych elementów (wybór z listy)...");
  case ffAND:
    return QStringLiteral("jest częścią ...");
  case ffLike:
    return QStringLiteral("zawiera tekst...");
  case ffLikeBegin:
    return QStringLiteral("zaczyna się od...");
  case ffLogic:
  case ffLogicSQL:
    return QStringLiteral("spełania warunek");
  }
  return QString();
}

// Collects the allowed operators by counting through the codes, so the list follows the numeric
// order of the flags. An operator numbered below ffEqu or above ffLogicSQL would never be offered.
TFilterFlagList BuildFilterFlagList(TSetFilterFlag Avaible, QString (*Caption)(TFilterFlag)) {
  TFilterFlagList List;
  for (int Code = ffEqu; Code <= ffLogicSQL; ++Code)
    if (Avaible.Contains(TFilterFlag(Code)))
      List.append({Caption(TFilterFlag(Code)), TFilterFlag(Code)});
  return List;
}

// The result doubles as a combo index: -1 for an operator that is not offered leaves the combos
// without a selection.
int IndexOfFilterFlag(const TFilterFlagList &List, TFilterFlag Code) {
  for (int I = 0; I < List.size(); ++I)
    if (List[I].Code == Code)
      return I;
  return -1;
}

// Keeps the digits and a minus that comes before any of them, dropping the rest: " -1 2a3" becomes
// "-123" and "5-3" becomes "53". A lone "-" survives, so a negative number can be typed sign
// first.
QString CleanIntegerText(const QString &Text) {
  QString Out;
  bool Leading = true; // nothing kept yet: a minus may still open the number
  for (QChar C : Text) {
    if (C >= u'0' && C <= u'9') {
      Out += C;
      Leading = false;
    } else if (C == u'-' && Leading && Out.isEmpty()) {
      Out += C;
      Leading = false;
    }
  }
  return Out;
}

// Writes the number with a point as its decimal sign, whatever separators were typed. The last
// comma or point counts as decimal when that character occurs once: "879.405,21" gives
// "879405.21", "1.234.567" gives "1234567" and "1,234" gives "1.234".
QString CleanDecimalText(const QString &Text) {
  const qsizetype Last = std::max(Text.lastIndexOf(u','), Text.lastIndexOf(u'.'));
  // The test for Last comes first because Text[Last] must not be read at -1, the result when
  // neither separator occurs.
  const bool Decimal = Last >= 0 && Text.count(Text[Last]) == 1;
  QString Out;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text[I];
    if (C >= u'0' && C <= u'9')
      Out += C;
    else if (C == u'-' && Out.isEmpty())
      Out += C;
    else if (I == Last && Decimal)
      Out += u'.';
  }
  return Out;
}

// Lists the twelve months that ended with or before the current one, plus the whole year. With
// Today in March 2024, January to March carry 2024 and April to December carry 2023.
QList<TMonthMenuEntry> OtherMonthMenu(QDate Today) {
  QList<TMonthMenuEntry> Entries;
  const TFormatSettings &FS = FormatSettings();
  for (int M = 1; M <= 12; ++M) {
    const int Year = M <= Today.month() ? Today.year() : Today.year() - 1;
    Entries.append({FS.LongMonthNames[M - 1] + QStringLiteral(" - %1").arg(Year), M, Year});
  }
  // Tag 0 stands for the whole year; MonthRange reads a month of zero or less the same way.
  Entries.append({QStringLiteral("Cały rok %1 (sty - gru)").arg(Today.year()), 0, Today.year()});
  return Entries;
}

// Gives the first and last day of a month as plain dates, or of the year when Month is not
// positive: month 2 of 2024 runs from the 1st to the 29th, month 0 from 1 January to 31 December.
TDateRange MonthRange(int Month, int Year) {
  if (Month <= 0)
    return {EncodeDate(Year, 1, 1), EncodeDate(Year, 12, 31)};
  const QDate First(Year, Month, 1);
  return {EncodeDate(Year, Month, 1), EncodeDate(Year, Month, First.daysInMonth())};
}

// Shows at most the first five texts, with no sign that more follow; an empty list reads "-".
// TakeListChoice stops gathering at five for the same reason.
QString FilterInSummary(const QStringList &Texts) {
  QString Summary;
  for (int I = 0; I < Texts.size() && I < 5; ++I)
    Summary = JoinNonEmpty(Summary, Texts[I], QStringLiteral(","));
  return Texts.isEmpty() ? QStringLiteral("-") : Summary;
}

namespace {

bool IsDateVarType(TVarType T) { return T == varDate; }

// The key a text gets in the texts' hash: equal keys for texts equal without regard to case.
QString TextKey(const QString &Text) { return Text.toCaseFolded(); }

} // namespace

// Sorts the list's values into hashes by type, so that the filter on cdsSel need not search the
// list for each record. The set is a snapshot that also keeps the pointer: the list must outlive
// it, and a changed list needs a new set.
TInValueSet::TInValueSet(const TArrayIN *List) : FList(List) {
  if (!List)
    return;
  FCount = List->Count();
  for (int I = 0; I < List->Count(); ++I) {
    const Variant V = List->GetValue(I);
    if (!TArrayIN::HasValue(V))
      continue;
    // One array or date is enough to set FSlow, and Contains then asks the list itself for every
    // value, since the hashes hold no key for these.
    if (VarIsArray(V) || IsDateVarType(VarType(V))) {
      FSlow = true;
      continue;
    }
    // A text is filed under each reading it allows: "12" goes in as a text, as the integer 12 and
    // as the float 12.0, so that integer and float records can match it too.
    if (VarIsStr(V)) {
      const QString S = V.AsString();
      FTexts.insert(TextKey(S));
      int64_t N;
      if (TryStrToInt64(S, N))
        FTextInts.insert(N);
      double D;
      if (TryStrToFloat(S, D))
        FTextFloats.insert(D == 0 ? 0.0 : D);
      // A text that reads as a date matches a date record: only the list itself says so.
      TDateTime Dt;
      if (TryStrToDateTime(S, Dt))
        FSlow = true;
    } else if (VarIsOrdinal(V)) {
      FInts.insert(V.AsInt64());
    } else if (VarIsFloat(V)) {
      // Negative zero is stored as plain zero, and Contains does the same to the value it looks
      // up, so both zeros share one key.
      const double D = V.AsDouble();
      FFloats.insert(D == 0 ? 0.0 : D);
    } else {
      FSlow = true;
    }
  }
}

// Tells whether the list holds Value, comparing across types: a text is tried as text, then as
// integer and float; numbers are tried against numbers and against texts that read as numbers. An
// empty list or a value that counts as none gives false.
bool TInValueSet::Contains(const Variant &Value) const {
  if (!FList || FCount == 0 || !TArrayIN::HasValue(Value))
    return false;
  if (FSlow || VarIsArray(Value) || IsDateVarType(VarType(Value)))
    return FList->IndexOf(Value) >= 0;
  if (VarIsStr(Value)) {
    const QString S = Value.AsString();
    if (FTexts.contains(TextKey(S)))
      return true;
    int64_t N;
    // The hash is checked for emptiness first to spare parsing the text when the list holds no
    // integers.
    if (!FInts.isEmpty() && TryStrToInt64(S, N) && FInts.contains(N))
      return true;
    double D;
    return !FFloats.isEmpty() && TryStrToFloat(S, D) && FFloats.contains(D == 0 ? 0.0 : D);
  }
  if (VarIsOrdinal(Value)) {
    const int64_t N = Value.AsInt64();
    return FInts.contains(N) || FFloats.contains(double(N)) || FTextInts.contains(N);
  }
  if (VarIsFloat(Value)) {
    double D = Value.AsDouble();
    if (D == 0)
      D = 0.0;
    if (FFloats.contains(D) || FTextFloats.contains(D))
      return true;
    // A whole float may equal an integer entry: 12.0 finds 12, while 12.5 does not. The size limit
    // stays just below 2^63, because converting a larger double to int64_t is undefined.
    return std::trunc(D) == D && std::fabs(D) < 9.2e18 && FInts.contains(int64_t(D));
  }
  return FList->IndexOf(Value) >= 0;
}

// Turns a bound into a key that a numeric field can be searched by: the text " 42 " becomes the
// integer 42, "abc" becomes Null. A bound that is no text passes unchanged. PositionLookup gives
// up on Null.
Variant NumericLookupKey(const Variant &Bound) {
  if (!TArrayIN::HasValue(Bound))
    return Null();
  if (!VarIsStr(Bound))
    return Bound;
  const QString S = Bound.AsString().trimmed();
  int64_t N;
  // Integers are tried first, so that a long whole number is not rounded by a pass through double.
  if (TryStrToInt64(S, N))
    return Variant((long long)N);
  double D;
  if (TryStrToFloat(S, D))
    return D;
  return Null();
}

// --- The frame --------------------------------------------------------------------------------

std::function<QDate()> TFRFiltersFilterItem::Today = [] {
  // The program's clock: the one the date edits' calendars open on.
  int Y, M, D;
  DecodeDate(Date(), Y, M, D);
  return QDate(Y, M, D);
};

// Hears the lookup list's record moves.
class TFRFiltersFilterItem::TLookupLink : public TDataLink {
public:
  explicit TLookupLink(TFRFiltersFilterItem *Frame) : FFrame(Frame) {}
  // Both events lead to the same handler, because on the single-list page the current record of
  // the list is the chosen value.
  void RecordChanged(TField *) override { FFrame->LookupRecordChanged(); }
  void DataSetScrolled(int) override { FFrame->LookupRecordChanged(); }

private:
  TFRFiltersFilterItem *FFrame;
};

namespace {

// Sets an updating flag for a scope and puts back what it was.
class TUpdatingScope {
public:
  explicit TUpdatingScope(bool &Flag) : FFlag(Flag), FOld(Flag) { Flag = true; }
  // Restoring the saved value instead of false lets one scope sit inside another, or inside
  // SetItem, without ending the outer one early.
  ~TUpdatingScope() { FFlag = FOld; }
  TUpdatingScope(const TUpdatingScope &) = delete;
  TUpdatingScope &operator=(const TUpdatingScope &) = delete;

private:
  bool &FFlag;
  bool FOld;
};

QLabel *NewLabel(const QString &Text, QWidget *Parent) { return new QLabel(Text, Parent); }

// Makes a list whose rows are selected whole and several at a time. In-place editing is taken out
// of the options, as the rows are there to be picked, not changed.
TGridList *NewList(QWidget *Parent, const char *Name, TDataSource *Source) {
  auto *G = new TGridList(Parent);
  G->setObjectName(QLatin1String(Name));
  G->SetDataSource(Source);
  G->SetOptions((G->Options() | dgRowSelect | dgMultiSelect) & ~DBGridEHEnums::TDBGridOptions(dgEditing));
  return G;
}

} // namespace

// BuildActions gives captions and handlers to buttons that BuildControls creates, and its closing
// UpdateActions reads cdsSel, so the two calls cannot be swapped.
TFRFiltersFilterItem::TFRFiltersFilterItem(QWidget *AOwner) : QWidget(AOwner), FLookupLink(new TLookupLink(this)) {
  setObjectName(QStringLiteral("FRFiltersFilterItem"));
  BuildControls();
  BuildActions();
  FLookupLink->SetDataSource(&DSLookup);
}

// The data sources are members and die before the child widgets, which the QWidget base deletes
// last. Each control is therefore unhooked here, or it would hold a pointer to a destroyed source.
TFRFiltersFilterItem::~TFRFiltersFilterItem() {
  FLookupLink->SetDataSource(nullptr);
  for (TLookupComboBox *E : {E_S1L, E_S2L})
    E->SetListSource(nullptr);
  GL->SetDataSource(nullptr);
  GLSel->SetDataSource(nullptr);
  DSSel.SetDataSet(nullptr);
  DSLookup.SetDataSet(nullptr);
}

// Builds the pages, then the two data sets, and connects the signals last. The pages differ in
// what they edit; the operator combo exists three times, once each for text, dates and lists.
void TFRFiltersFilterItem::BuildControls() {
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(0, 0, 0, 0);
  CBxMain = new QGroupBox(this);
  CBxMain->setObjectName(QStringLiteral("CBxMain"));
  Main->addWidget(CBxMain, 1);
  auto *Box = new QVBoxLayout(CBxMain);
  auto *Checks = new QHBoxLayout;
  CBActive = new QCheckBox(QStringLiteral("Filtr aktywny?"), this);
  CBActive->setObjectName(QStringLiteral("CBActive"));
  CBNegacja = new QCheckBox(QStringLiteral("Neguj logicznie powyższy warunek"), CBxMain);
  CBNegacja->setObjectName(QStringLiteral("CBNegacja"));
  // CBActive goes above the group box and is not among the widgets SetEditorEnabled switches, so
  // an inactive item can be turned on again.
  Main->insertWidget(0, CBActive);
  Checks->addWidget(CBNegacja);
  Checks->addStretch(1);
  PC = new TPageControl(CBxMain);
  PC->setObjectName(QStringLiteral("PC"));
  Box->addWidget(PC, 1);
  Box->addLayout(Checks);

  // Text page.
  TS_String = new QWidget;
  TS_String->setObjectName(QStringLiteral("TS_String"));
  {
    auto *L = new QVBoxLayout(TS_String);
    auto *Top = new QHBoxLayout;
    LNazwa = NewLabel(QString(), TS_String);
    LNazwa->setObjectName(QStringLiteral("LNazwa"));
    CBFlag = new QComboBox(TS_String);
    CBFlag->setObjectName(QStringLiteral("CBFlag"));
    Top->addWidget(LNazwa);
    Top->addWidget(CBFlag, 1);
    L->addLayout(Top);
    auto *Values = new QHBoxLayout;
    E_S1 = new QLineEdit(TS_String);
    E_S1->setObjectName(QStringLiteral("E_S1"));
    E_S1L = new TLookupComboBox(TS_String);
    E_S1L->setObjectName(QStringLiteral("E_S1L"));
    LDo1 = NewLabel(QStringLiteral("Do"), TS_String);
    E_S2 = new QLineEdit(TS_String);
    E_S2->setObjectName(QStringLiteral("E_S2"));
    E_S2L = new TLookupComboBox(TS_String);
    E_S2L->setObjectName(QStringLiteral("E_S2L"));
    for (TLookupComboBox *E : {E_S1L, E_S2L})
      E->SetDropDownRows(20);
    // All four value edits share one row, and ChoosePage hides those the operator does not use.
    // The label between them takes no stretch, leaving the width to the edits.
    for (QWidget *W : std::initializer_list<QWidget *>{E_S1, E_S1L, LDo1, E_S2, E_S2L})
      Values->addWidget(W, W == LDo1 ? 0 : 1);
    L->addLayout(Values);
    BtnCustom = new TButton(QStringLiteral("&Ustawienia szczegółowe"), TS_String);
    L->addWidget(BtnCustom, 0, Qt::AlignLeft);
    L->addStretch(1);
  }
  // Date page.
  TS_DateTime = new QWidget;
  TS_DateTime->setObjectName(QStringLiteral("TS_DateTime"));
  {
    auto *L = new QVBoxLayout(TS_DateTime);
    auto *Top = new QHBoxLayout;
    LDate = NewLabel(QString(), TS_DateTime);
    LDate->setObjectName(QStringLiteral("LDate"));
    CBDateFlag = new QComboBox(TS_DateTime);
    CBDateFlag->setObjectName(QStringLiteral("CBDateFlag"));
    Top->addWidget(LDate);
    Top->addWidget(CBDateFlag, 1);
    L->addLayout(Top);
    auto *Dates = new QHBoxLayout;
    E_D1 = new TDateEdit(TS_DateTime);
    E_D1->setObjectName(QStringLiteral("E_D1"));
    LDo2 = NewLabel(QStringLiteral("Do"), TS_DateTime);
    E_D2 = new TDateEdit(TS_DateTime);
    E_D2->setObjectName(QStringLiteral("E_D2"));
    // The calendars of both bounds mark Saturday and Sunday; an empty bound opens on today.
    for (TDateEdit *Edit : {E_D1, E_D2})
      Edit->OnPopupMade = [](TPopupWindow *Popup) {
        if (auto *Calendar = qobject_cast<TJPopupCalendar *>(Popup))
          Calendar->Calendar()->SetWeekends(DayBit(Sat) | DayBit(Sun));
      };
    Dates->addWidget(E_D1, 1);
    Dates->addWidget(LDo2);
    Dates->addWidget(E_D2, 1);
    L->addLayout(Dates);
    L->addWidget(NewLabel(QStringLiteral("Ustaw zakres ..."), TS_DateTime));
    auto *Buttons = new QHBoxLayout;
    BtnToday = new TButton(QStringLiteral("&Dzisiaj"), TS_DateTime);
    BtnMonth = new TButton(QStringLiteral("A&ktualny miesiąc"), TS_DateTime);
    BtnPrevMonth = new TButton(QStringLiteral("Pop&rzedni miesiąc"), TS_DateTime);
    BtnOtherMonth = new TButton(QStringLiteral("Inny miesiąc"), TS_DateTime);
    BtnDateRange = new TButton(QStringLiteral("Ed&ytuj zakres dat ..."), TS_DateTime);
    for (TButton *B : {BtnToday, BtnMonth, BtnPrevMonth, BtnOtherMonth, BtnDateRange})
      Buttons->addWidget(B);
    L->addLayout(Buttons);
    L->addStretch(1);
    OtherMonthMenuWidget = new QMenu(this);
    for (const TMonthMenuEntry &E : OtherMonthMenu(Today())) {
      QAction *A = OtherMonthMenuWidget->addAction(E.Caption);
      A->setData(E.Tag);
      // The entry passes on just its tag; SetOtherMonth finds the matching year when it is chosen.
      connect(A, &QAction::triggered, this, [this, Tag = E.Tag] { SetOtherMonth(Tag); });
    }
    BtnOtherMonth->setMenu(OtherMonthMenuWidget);
  }
  // List page.
  TS_Lista = new QWidget;
  TS_Lista->setObjectName(QStringLiteral("TS_Lista"));
  {
    auto *L = new QVBoxLayout(TS_Lista);
    auto *Top = new QHBoxLayout;
    Top->addWidget(NewLabel(QStringLiteral("Typ selekcji wartości spełniających filtr:"), TS_Lista));
    CBListFlag = new QComboBox(TS_Lista);
    CBListFlag->setObjectName(QStringLiteral("CBListFlag"));
    Top->addWidget(CBListFlag, 1);
    BtnBrowse = new TButton(QStringLiteral("Przeglądaj..."), TS_Lista);
    Top->addWidget(BtnBrowse);
    L->addLayout(Top);
    PanelLists = new QWidget(TS_Lista);
    auto *Lists = new QHBoxLayout(PanelLists);
    Lists->setContentsMargins(0, 0, 0, 0);
    auto *Left = new QVBoxLayout;
    Left->addWidget(NewLabel(QStringLiteral("Lista wyboru:"), PanelLists));
    GL = NewList(PanelLists, "GL", &DSLookup);
    Left->addWidget(GL, 1);
    Lists->addLayout(Left, 1);
    PanelSel = new QWidget(PanelLists);
    auto *SelButtons = new QVBoxLayout(PanelSel);
    BtnAdd = new TButton(QStringLiteral("&Dodaj"), PanelSel);
    BtnRemove = new TButton(QStringLiteral("&Usuń"), PanelSel);
    BtnClear = new TButton(QStringLiteral("C&zyść"), PanelSel);
    for (TButton *B : {BtnAdd, BtnRemove, BtnClear})
      SelButtons->addWidget(B);
    SelButtons->addStretch(1);
    Lists->addWidget(PanelSel);
    PanelSelRight = new QWidget(PanelLists);
    auto *Right = new QVBoxLayout(PanelSelRight);
    Right->setContentsMargins(0, 0, 0, 0);
    LChoice = NewLabel(QString(), PanelSelRight);
    LChoice->setObjectName(QStringLiteral("LChoice"));
    Right->addWidget(LChoice);
    GLSel = NewList(PanelSelRight, "GLSel", &DSSel);
    Right->addWidget(GLSel, 1);
    Lists->addWidget(PanelSelRight, 1);
    L->addWidget(PanelLists, 1);
    BtnChoice = new TButton(QStringLiteral("Wybierz z listy..."), TS_Lista);
    L->addWidget(BtnChoice, 0, Qt::AlignLeft);
  }
  TS_Logic = new QWidget;
  TS_Logic->setObjectName(QStringLiteral("TS_Logic"));
  TS_Custom = new QWidget;
  TS_Custom->setObjectName(QStringLiteral("TS_Custom"));
  TS_Nesteted = new QWidget;
  TS_Nesteted->setObjectName(QStringLiteral("TS_Nesteted"));
  {
    auto *L = new QVBoxLayout(TS_Nesteted);
    BtnNested = new TButton(TS_Nesteted);
    L->addWidget(BtnNested, 0, Qt::AlignLeft);
    L->addStretch(1);
  }
  // The tabs stay hidden, so the user cannot switch pages by hand; ChoosePage activates the one
  // that fits the item.
  for (QWidget *Page : {TS_String, TS_DateTime, TS_Lista, TS_Logic, TS_Custom, TS_Nesteted})
    PC->SetTabVisible(PC->AddPage(Page, Page->objectName()), false);

  PanelInfo = new QLabel(this);
  PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
  Main->addWidget(PanelInfo);

  // Holds a single record with the loaded bounds, as texts in SDown and SUp or as dates in DDown
  // and DUp. LoadValues empties and refills it for each item.
  cdsFilterItem = new TClientDataSet(nullptr);
  cdsFilterItem->setParent(this);
  cdsFilterItem->FieldDefs().Add(QStringLiteral("SDown"), ftWideString, 250);
  cdsFilterItem->FieldDefs().Add(QStringLiteral("SUp"), ftWideString, 250);
  cdsFilterItem->FieldDefs().Add(QStringLiteral("DDown"), ftDateTime);
  cdsFilterItem->FieldDefs().Add(QStringLiteral("DUp"), ftDateTime);
  // The data set must be open from the start, because LoadValues calls EmptyDataSet and Append
  // without opening it.
  cdsFilterItem->CreateDataSet();
  cdsSel = new TClientDataSet(nullptr);
  cdsSel->setParent(this);

  // Qt emits clicked for the user's clicks and not for setChecked, so loading an item into the
  // check boxes does not run these handlers.
  connect(CBActive, &QCheckBox::clicked, this, [this] { ApplyActive(); });
  connect(CBNegacja, &QCheckBox::clicked, this, [this] {
    if (!FItem || FUpdating)
      return;
    FItem->SetNeg(CBNegacja->isChecked());
    RefreshInfo();
    if (OnItemChanged)
      OnItemChanged(this);
  });
  // The signal activated reports a choice by the user; the clear and setCurrentIndex calls made
  // while loading do not raise it.
  for (QComboBox *Combo : {CBFlag, CBDateFlag, CBListFlag})
    connect(Combo, &QComboBox::activated, this, [this, Combo] { FlagComboChanged(Combo); });
  // Likewise textEdited is silent for setText, so the cleaned text that BoundText puts back does
  // not call the handler again.
  connect(E_S1, &QLineEdit::textEdited, this, [this] { S1Changed(); });
  connect(E_S2, &QLineEdit::textEdited, this, [this] { S2Changed(); });
  // The lookup and date edits report through their own events; FUpdating is what keeps values set
  // by the program from being written back to the item.
  E_S1L->OnEditValueChanged = [this](TObject *) { S1LChanged(); };
  E_S1L->OnCloseUp = [this](TObject *, bool) { S1LChanged(); };
  E_S2L->OnEditValueChanged = [this](TObject *) { S2LChanged(); };
  E_S2L->OnCloseUp = [this](TObject *, bool) { S2LChanged(); };
  E_D1->OnChange = [this](TObject *) { D1Changed(); };
  E_D2->OnChange = [this](TObject *) { D2Changed(); };
  connect(BtnToday, &QPushButton::clicked, this, [this] { SetToday(); });
  connect(BtnMonth, &QPushButton::clicked, this, [this] { SetCurrentMonth(); });
  connect(BtnPrevMonth, &QPushButton::clicked, this, [this] { SetPreviousMonth(); });
  connect(BtnDateRange, &QPushButton::clicked, this, [this] { EditDateRange(); });
  // Does nothing unless DbGuiSupport is set and a lookup is bound.
  connect(BtnBrowse, &QPushButton::clicked, this, [this] {
    if (DbGuiSupport && LookupDataSet())
      DbGuiSupport->ChooseRecordFromDataSet(QStringLiteral("Wybierz element z listy"), LookupDataSet(), 0, 0, 350,
                                            QString());
  });
  connect(BtnCustom, &QPushButton::clicked, this, [this] {
    if (!FItem)
      return;
    FItem->DoCustomSettings();
    {
      // The settings may have changed the item, so the controls are reloaded from it. The guard
      // ends before RefreshInfo, which then treats the change as the user's.
      TUpdatingScope Guard(FUpdating);
      LoadValues();
    }
    RefreshInfo();
  });
  connect(BtnChoice, &QPushButton::clicked, this, [this] {
    if (FItem && ShowChoiceDataSetForFilter(FItem, nullptr) == 1)
      RefreshInfo();
  });
}

// Makes the keyboard actions and ties the buttons to them, so a button and its shortcut run the
// same code. The closing UpdateActions sets their first state, while no item is loaded.
void TFRFiltersFilterItem::BuildActions() {
  auto Make = [this](auto *A, const char *Name, const QString &Caption, QKeySequence Key, TNotifyEvent Run) {
    return MakeFormAction(A, this, Name, Caption, Key, std::move(Run));
  };
  // This frame knows one item and not its neighbours; moving on is left to whoever set OnNextItem
  // and OnPreviousItem, and without a handler the keys do nothing.
  ActionNextItem = Make(new TActionCore(this), "ActionNextItem", QStringLiteral("Następna pozycja"),
                        QKeySequence(Qt::CTRL | Qt::Key_Down), [this](TObject *) {
                          if (OnNextItem)
                            OnNextItem(this);
                        });
  ActionPreviousItem = Make(new TActionCore(this), "ActionPreviousItem", QStringLiteral("Poprzednia pozycja"),
                            QKeySequence(Qt::CTRL | Qt::Key_Up), [this](TObject *) {
                              if (OnPreviousItem)
                                OnPreviousItem(this);
                            });
  ActionSelectAll = Make(new TActionCore(this), "ActionSelectAll", QStringLiteral("Zaznacz wszystkie"),
                         QKeySequence(Qt::CTRL | Qt::Key_A), [this](TObject *) {
                           // The list of chosen values is meant only while it has the focus; from
                           // anywhere else the selection falls on the lookup list.
                           TGridList *G = GLSel->hasFocus() ? GLSel : GL;
                           if (G->DataSource() && G->DataSource()->DataSet() && G->DataSource()->DataSet()->Active())
                             G->SelectAllRows();
                         });
  ActionAdd = Make(new TActionCore(this), "ActionAdd", QStringLiteral("&Dodaj"), QKeySequence(Qt::Key_Insert),
                   [this](TObject *) { AddSelected(); });
  ActionRemove = Make(new TActionCore(this), "ActionRemove", QStringLiteral("&Usuń"),
                      QKeySequence(Qt::CTRL | Qt::Key_Delete), [this](TObject *) { RemoveSelected(); });
  ActionClear = Make(new TAction(this), "ActionClear", QStringLiteral("C&zyść"), QKeySequence(),
                     [this](TObject *) { ClearSelected(); });
  ActionGoToCBFlags = Make(new TActionCore(this), "ActionGoToCBFlags", QStringLiteral("Zmień zakres"),
                           QKeySequence(Qt::CTRL | Qt::Key_F6), [this](TObject *) {
                             // PageCombo gives null on pages without an operator, such as the
                             // nested one.
                             if (QComboBox *C = PageCombo(); C && C->isVisible())
                               C->setFocus();
                           });
  ActionGoToEX1 = Make(new TActionCore(this), "ActionGoToEX1", QStringLiteral("Edytuj wartość"),
                       QKeySequence(Qt::CTRL | Qt::Key_F7), [this](TObject *) {
                         QWidget *Page = PC->ActivePage();
                         if (Page == TS_String)
                           (E_S1L->isVisible() ? static_cast<QWidget *>(E_S1L) : E_S1)->setFocus();
                         else if (Page == TS_DateTime)
                           E_D1->setFocus();
                         else if (Page == TS_Lista)
                           GL->setFocus();
                       });
  ActionEditNestedFilters = Make(new TActionCore(this), "ActionEditNestedFilters",
                                 QStringLiteral("Edytuj składowe pozycje filtra"), QKeySequence(),
                                 [this](TObject *) { EditNestedFilters(); });
  ActionSrchSimilar = Make(new TAction(this), "ActionSrchSimilar", QStringLiteral("Szukaj wg wzorca"),
                           QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F), [this](TObject *) {
                             if (FItem && FItem->OnBtnChoiceClick)
                               FItem->OnBtnChoiceClick(this);
                           });
  // The buttons take their captions from the actions. The lambda below copies the action pointer,
  // because the loop's own binding is gone by the time of a click.
  for (auto [Button, Action] : {std::pair{BtnAdd, static_cast<TAction *>(ActionAdd)},
                                {BtnRemove, static_cast<TAction *>(ActionRemove)}, {BtnClear, ActionClear},
                                {BtnNested, static_cast<TAction *>(ActionEditNestedFilters)}}) {
    Button->setText(Action->Caption());
    connect(Button, &QPushButton::clicked, Action, [Action = Action] { Action->Execute(); });
  }
  UpdateActions();
}

// Recomputes what can be done now, and has to run after a change of page, record or chosen values.
// Adding needs the ffIN page and a lookup with records; removing and clearing need at least one
// row in cdsSel.
void TFRFiltersFilterItem::UpdateActions() {
  const bool In = FPageMode == TFilterPageMode::LookupListIN;
  TDataSet *Lookup = LookupDataSet();
  const bool HasLookup = Lookup && Lookup->Active() && !Lookup->IsEmpty();
  const bool HasSel = cdsSel->Active() && !cdsSel->IsEmpty();
  ActionAdd->SetEnabled(In && HasLookup);
  ActionRemove->SetEnabled(In && HasSel);
  ActionClear->SetEnabled(In && HasSel);
  BtnAdd->setEnabled(ActionAdd->Enabled());
  BtnRemove->setEnabled(ActionRemove->Enabled());
  BtnClear->setEnabled(ActionClear->Enabled());
  const bool Nested = FItem && FItem->NestedFilters() && FItem->NestedFilters()->Count() > 0;
  // The action and its button show up only for an item with nested ones, and only while the
  // program has a filter editor registered.
  ActionEditNestedFilters->SetVisible(Nested && FiltersEditor != nullptr);
  BtnNested->setVisible(ActionEditNestedFilters->Visible());
  ActionSrchSimilar->SetVisible(PC->ActivePage() == TS_Lista && FItem && bool(FItem->OnBtnChoiceClick));
}

TDataSet *TFRFiltersFilterItem::LookupDataSet() const { return DSLookup.DataSet(); }

QComboBox *TFRFiltersFilterItem::PageCombo() const {
  QWidget *Page = PC->ActivePage();
  if (Page == TS_String)
    return CBFlag;
  if (Page == TS_DateTime)
    return CBDateFlag;
  if (Page == TS_Lista)
    return CBListFlag;
  return nullptr;
}

// Makes Item the edited one, or empties the frame for null. The kind and operator list are set
// first, because LoadValues switches on the kind and ChoosePage looks the operator up in the list.
// The frame keeps the plain pointer and does not delete the item.
void TFRFiltersFilterItem::SetItem(TFilterItem *Item) {
  // The same item again is no work, except that null still runs through while a page mode is left
  // to clear.
  if (Item == FItem && !(Item == nullptr && FPageMode != TFilterPageMode::None))
    return;
  // Covers the whole load, including the RefreshInfo calls inside it, which then neither take a
  // new item number nor store the list position as a choice. The scope exit clears the flag even
  // when loading throws.
  FUpdating = true;
  TScopeExit Done([this] { FUpdating = false; });
  FItem = Item;
  FEditorKind = Item ? TFilterEditorKind(Item->GetEditorKind()) : TFilterEditorKind::Text;
  FPageMode = TFilterPageMode::None;
  BuildFlagList();
  CBActive->setChecked(Item && Item->Active());
  LoadValues();
  const QString Label = Item ? Item->DisplayLabel() : QString();
  CBxMain->setTitle(QStringLiteral("Ustawienia dotyczą pola \"%1\" aktywny?").arg(Label));
  SetEditorEnabled(Item && Item->Active());
  if (Item) {
    ChoosePage();
    RefreshInfo();
  } else {
    PanelInfo->clear();
    PanelInfo->setToolTip(QString());
  }
  UpdateActions();
}

// All three combos receive the same entries in the same order, so one index from IndexOfFilterFlag
// fits each. The flag code travels as item data, which FlagComboChanged reads back.
void TFRFiltersFilterItem::BuildFlagList() {
  FFlagList = FItem ? BuildFilterFlagList(FItem->AvaibleFlags(), FilterItemFlagCaption) : TFilterFlagList();
  for (QComboBox *Combo : {CBFlag, CBDateFlag, CBListFlag}) {
    Combo->clear();
    for (const TFilterFlagEntry &E : FFlagList)
      Combo->addItem(E.Caption, int(E.Code));
  }
}

// Fills the controls from the item, by editor kind. It leaves the item's bounds alone, and it
// relies on the caller holding FUpdating, because setting the date and lookup edits can raise
// their change events.
void TFRFiltersFilterItem::LoadValues() {
  cdsFilterItem->EmptyDataSet();
  // Nothing of the former item's lookup stays bound: its data set may go with it.
  for (TLookupComboBox *E : {E_S1L, E_S2L})
    E->SetListSource(nullptr);
  DSLookup.SetDataSet(nullptr);
  // With no lookup bound at this point, the call just closes cdsSel and takes it away from its
  // grid.
  PrepareSelectedValues();
  if (!FItem)
    return;
  cdsFilterItem->Append();
  CBNegacja->setChecked(FItem->Neg());
  const TFilterFlag Flag = FItem->Flag();
  // Under these two operators the bound is a piece of text and not a key, so it is neither located
  // in the lookup nor set as an edit value.
  const bool TextMatch = Flag == ffLike || Flag == ffLikeBegin;
  switch (FEditorKind) {
  case TFilterEditorKind::Date: {
    const TDateTime Down = TArrayIN::HasValue(FItem->ValueDown()) ? VarToDateTime(FItem->ValueDown()) : 0;
    const TDateTime Up = TArrayIN::HasValue(FItem->ValueUp()) ? VarToDateTime(FItem->ValueUp()) : 0;
    cdsFilterItem->FieldByName(QStringLiteral("DDown"))->SetAsDateTime(Down);
    cdsFilterItem->FieldByName(QStringLiteral("DUp"))->SetAsDateTime(Up);
    E_D1->SetDate(Down);
    E_D2->SetDate(Up);
    break;
  }
  case TFilterEditorKind::Lookup: {
    DSLookup.SetEnabled(false);
    LinkLookupGrid();
    TClientDataSet *Lookup = static_cast<TClientDataSet *>(LookupDataSet());
    if (!Lookup || !cdsSel->Active())
      return;
    {
      TControlsScope Controls(Lookup);
      cdsSel->SetFiltered(true);
      PositionLookup();
      if (!TextMatch) {
        FItem->LocateBoundInLookUp(true);
        if (Flag == ffBetween)
          FItem->LocateBoundInLookUp(false);
      }
    }
    const QString Key = FItem->LookUpFieldName();
    const QString Result = FItem->LookUpResultFieldName();
    // The key field is put in front of the display fields unless it is already one of them: key
    // "ID" with "NAME;CODE" gives "ID;NAME;CODE", while "id;NAME" stays as it is.
    const QString Display = Result.split(u';').contains(Key, Qt::CaseInsensitive) ? Result : Key + u';' + Result;
    const QScreen *Screen = QGuiApplication::primaryScreen();
    const int ScreenWidth = Screen ? Screen->availableGeometry().width() : 1024;
    for (TLookupComboBox *E : {E_S1L, E_S2L}) {
      E->SetListSource(&DSLookup);
      E->SetKeyFieldNames(Key);
      E->SetListFieldNames(Display);
      // A width that does not fit the screen is replaced by the screen's less 50: 1500 on a 1280
      // wide screen becomes 1230. Without a screen 1024 is assumed.
      E->SetDropDownWidth(FItem->LookUpDropDownWidth() < ScreenWidth ? FItem->LookUpDropDownWidth() : ScreenWidth - 50);
    }
    if (!TextMatch) {
      E_S1L->SetEditValue(FItem->ValueDown());
      if (Flag == ffBetween)
        E_S2L->SetEditValue(FItem->ValueUp());
    } else {
      // The text to match as the item holds it; only typing changes it.
      try {
        E_S1L->SetText(VarToStr(FItem->ValueDown()));
      } catch (const std::exception &) {
        E_S1L->SetText(QString());
      }
    }
    if (GL->Search())
      GL->Search()->SetSearchMode(gsmdFind);
    DSLookup.SetEnabled(true);
    break;
  }
  default: {
    E_S1->setText(VarToStr(FItem->ValueDown()));
    // The second edit is blanked for operators with one bound, so no upper value of an earlier
    // item lingers in it.
    E_S2->setText(Flag == ffBetween ? VarToStr(FItem->ValueUp()) : QString());
    if (!TextMatch && LookupDataSet()) {
      FItem->LocateBoundInLookUp(true);
      if (Flag == ffBetween)
        FItem->LocateBoundInLookUp(false);
    }
    for (TLookupComboBox *E : {E_S1L, E_S2L})
      E->SetListSource(nullptr);
    // The field takes 250 characters, so this copy is cut; the item keeps its full text.
    cdsFilterItem->FieldByName(QStringLiteral("SDown"))->SetAsString(E_S1->text().left(250));
    if (Flag == ffBetween)
      cdsFilterItem->FieldByName(QStringLiteral("SUp"))->SetAsString(E_S2->text().left(250));
    break;
  }
  }
  cdsFilterItem->Post();
}

// Binds the item's lookup and builds the list of chosen values on it. DSLookup must be set first,
// because PrepareSelectedValues clones whatever data set is bound there.
void TFRFiltersFilterItem::LinkLookupGrid() {
  TClientDataSet *Lookup = nullptr;
  try {
    Lookup = FItem ? FItem->GetLookUpDataSet() : nullptr;
  } catch (const std::exception &) {
    Lookup = nullptr; // a lookup that cannot be had leaves the page without values
  }
  DSLookup.SetDataSet(Lookup);
  PrepareSelectedValues();
  if (!Lookup || !cdsSel->Active())
    return;
  // A column shows in the chosen list only if the lookup has that field and shows it, so both
  // lists present the same columns.
  for (int I = 0; I < cdsSel->FieldCount(); ++I) {
    TField *F = cdsSel->Fields()[I];
    TField *Same = Lookup->FindField(F->FieldName());
    F->SetVisible(Same && Same->Visible());
  }
}

// Makes cdsSel a second cursor over the lookup's records that lets through those whose key is in
// the item's IN list. The chosen values thus appear as full records, with a position of their own.
// Without an open client data set as lookup, cdsSel stays closed, which other methods test through
// Active.
void TFRFiltersFilterItem::PrepareSelectedValues() {
  DSSel.SetDataSet(nullptr);
  cdsSel->Close();
  cdsSel->SetFiltered(false);
  cdsSel->SetIndexFieldNames(QString());
  auto *Lookup = qobject_cast<TClientDataSet *>(LookupDataSet());
  if (!Lookup || !Lookup->Active())
    return;
  cdsSel->CloneCursor(Lookup, true);
  // With no filter text, the handler below alone decides which records show.
  cdsSel->SetFilter(QString());
  // The handler reads FInSet through the frame at each call, so replacing the set is enough and
  // the handler need not be installed again. When the key field is missing, each record is
  // accepted.
  cdsSel->SetOnFilterRecord([this](TDataSet *D, bool &Accept) {
    if (!FItem)
      return;
    TField *F = D->FindField(FItem->LookUpFieldName());
    Accept = !F || FInSet.Contains(F->Value());
  });
  // The set has to be in place before the filter goes on, or records would be judged by the former
  // item's values.
  FInSet = TInValueSet(FItem->ValueArrayIN());
  cdsSel->SetFiltered(true);
  DSSel.SetDataSet(cdsSel);
}

// Must follow each change of the item's IN list: FInSet is a snapshot, and the filter is switched
// off and on so that the records are judged again by the new one.
void TFRFiltersFilterItem::RefilterSelected() {
  if (!FItem || !cdsSel->Active())
    return;
  FInSet = TInValueSet(FItem->ValueArrayIN());
  cdsSel->SetFiltered(false);
  cdsSel->SetFiltered(true);
}

// Shows the page and the edits for the item's kind and present operator. SetFlag calls it again
// after a change of operator, so it sets the visibility of each optional control both ways and
// relies on nothing from the previous mode.
void TFRFiltersFilterItem::ChoosePage() {
  if (!FItem)
    return;
  const int Index = IndexOfFilterFlag(FFlagList, FItem->Flag());
  // An operator missing from the list gives -1, which leaves the combos blank.
  for (QComboBox *Combo : {CBFlag, CBDateFlag, CBListFlag})
    Combo->setCurrentIndex(Index);
  const QString Label = FItem->DisplayLabel();
  LNazwa->setText(QStringLiteral("Pole \"%1\"").arg(Label));
  LDate->setText(LNazwa->text());
  const bool HasNested = FItem->NestedFilters() && FItem->NestedFilters()->Count() > 0;
  FPageMode = ChooseFilterPageMode(FEditorKind, FItem->Flag(), HasNested);
  using enum TFilterPageMode;
  switch (FPageMode) {
  case Text:
  case TextRange:
  case LookupEdit:
  case LookupEditRange: {
    PC->SetActivePage(TS_String);
    // Two independent questions select the edits: lookup or plain, one bound or two. TextRange
    // shows E_S1, the label and E_S2; LookupEdit shows E_S1L alone.
    const bool Lookup = FPageMode == LookupEdit || FPageMode == LookupEditRange;
    const bool Range = FPageMode == TextRange || FPageMode == LookupEditRange;
    E_S1->setVisible(!Lookup);
    E_S2->setVisible(!Lookup && Range);
    E_S1L->setVisible(Lookup);
    E_S2L->setVisible(Lookup && Range);
    LDo1->setVisible(Range);
    break;
  }
  case LookupList:
  case LookupListIN: {
    PC->SetActivePage(TS_Lista);
    // For such an item both lists give way to a button that opens a separate choice dialog.
    const bool SQLItem = FItem->IsLookUpSQLItem();
    PanelLists->setVisible(!SQLItem);
    PanelSel->setVisible(!SQLItem && FPageMode == LookupListIN);
    PanelSelRight->setVisible(!SQLItem && FPageMode == LookupListIN);
    BtnChoice->setVisible(SQLItem);
    PositionLookup();
    LChoice->setText((FPageMode == LookupListIN ? QStringLiteral("Wybrane wartości pola \"%1\":")
                                                : QStringLiteral("Wybrana wartość pola \"%1\":"))
                         .arg(Label));
    if (FPageMode == LookupListIN)
      RefilterSelected();
    break;
  }
  case Date:
  case DateRange:
    PC->SetActivePage(TS_DateTime);
    E_D2->setVisible(FPageMode == DateRange);
    LDo2->setVisible(FPageMode == DateRange);
    break;
  case Logic:
    PC->SetActivePage(TS_Logic);
    break;
  case Custom:
    PC->SetActivePage(TS_Custom);
    break;
  case Nested:
    PC->SetActivePage(TS_Nesteted);
    break;
  case None:
    break;
  }
  BtnCustom->setVisible(FItem->HasCustomSettings() || FItem->Flag() == ffAND);
  FItem->MarkEdited();
  RefreshInfo();
  UpdateActions();
}

// Moves the lookup list to the record the item already names: the first value for ffIN, the lower
// bound for ffEqu. For other operators, or when no key can be made, the list stays where it is.
void TFRFiltersFilterItem::PositionLookup() {
  if (!FItem || FEditorKind != TFilterEditorKind::Lookup)
    return;
  TDataSet *Lookup = LookupDataSet();
  if (!Lookup || !Lookup->Active())
    return;
  Variant Key;
  QString Field;
  if (FItem->Flag() == ffIN && FItem->ValueArrayIN()->Count() > 0) {
    Key = FItem->ValueArrayIN()->GetValue(0);
    // Of several key fields separated by semicolons the first is used: "A;B" searches by "A".
    Field = FItem->LookUpFieldName().section(u';', 0, 0);
  } else if (FItem->Flag() == ffEqu && TArrayIN::HasValue(FItem->ValueDown())) {
    Key = FItem->ValueDown();
    Field = FItem->LookUpFieldName();
  } else {
    return;
  }
  TField *F = Lookup->FindField(Field);
  if (!F)
    return;
  // The item is never written here: merely showing a condition must not change it.
  if (dynamic_cast<TNumericField *>(F))
    Key = NumericLookupKey(Key);
  // Checked again because the conversion may have failed: "abc" for a numeric field is Null by
  // now.
  if (!TArrayIN::HasValue(Key))
    return;
  try {
    Lookup->Locate(Field, Key, {});
  } catch (const std::exception &) {
    // A key the field cannot take locates nothing.
  }
}

// Carries the check box over to the item, then lets the owner update its row through
// OnItemChanged.
void TFRFiltersFilterItem::ApplyActive() {
  if (!FItem)
    return;
  FItem->SetActive(CBActive->isChecked());
  if (!FUpdating && FItem->Active())
    FItem->TakeNewItemNumber();
  // The item's own state is asked, not the check box, because a group counts as active only while
  // one of its nested items is, so the two can differ.
  SetEditorEnabled(FItem->Active());
  if (OnItemChanged)
    OnItemChanged(this);
}

namespace {

bool IsDecimalType(TFieldType Type) {
  return Type == ftFloat || Type == ftCurrency || Type == ftBCD || Type == ftFMTBcd;
}

// The edit's text under the integer rule (the edit shows the cleaned text); a float or
// decimal bound compared as a number is that number, whatever separator was typed: as a
// text the server would read "879405,21" as 879405.
Variant BoundText(QLineEdit *Edit, TFieldType Type, TFilterFlag Flag) {
  // The readings go from strict to loose: exact decimal, then double, then cleaned integer, then
  // the text as typed. "879.405,21" is the text "879405.21" for a BCD field and a double for a
  // float field; "abc" in a float field stays "abc".
  QString Text = Edit->text();
  const bool Compared = Flag == ffEqu || Flag == ffLess || Flag == ffGreater || Flag == ffBetween;
  if ((Type == ftBCD || Type == ftFMTBcd) && Compared) {
    // A decimal column compares exactly: its bound keeps every digit typed, as
    // exact decimal text, never through a double.
    if (TBcd Bcd; TryStrToBcd(CleanDecimalText(Text), Bcd))
      return Variant(QString::fromLatin1(BcdToBytes(Bcd)));
  }
  // A BCD field gets here too when its text was no exact decimal.
  if (IsDecimalType(Type) && Compared) {
    bool Ok = false;
    // The C locale is fixed because CleanDecimalText always writes a point, whatever the user's
    // locale uses.
    const double Number = QLocale::c().toDouble(CleanDecimalText(Text), &Ok);
    if (Ok && std::isfinite(Number))
      return Variant(Number);
  }
  if (Type == ftInteger) {
    const QString Clean = CleanIntegerText(Text);
    // The edit is touched only when cleaning changed something, since setText moves the cursor to
    // the end.
    if (Clean != Text) {
      // The cursor goes back to where it was but not past the shorter text: "12a" with the cursor
      // at 3 becomes "12" with the cursor at 2.
      const int Cursor = std::min<int>(Edit->cursorPosition(), Clean.size());
      Edit->setText(Clean);
      Edit->setCursorPosition(Cursor);
    }
    Text = Clean;
  }
  return Variant(Text);
}

} // namespace

// Changes the operator and adapts the page to it. The item gets the flag first, because ChoosePage
// reads it from there; an unchanged operator does nothing.
void TFRFiltersFilterItem::SetFlag(TFilterFlag Flag) {
  if (!FItem || FItem->Flag() == Flag)
    return;
  FItem->SetFlag(Flag);
  ChoosePage();
  // A decimal bound typed under "contains" stays text until an operator compares it.
  if (IsDecimalType(FItem->FieldType()) && (FPageMode == TFilterPageMode::Text || FPageMode == TFilterPageMode::TextRange)) {
    // The edit still holds the text, so it is read again under the new operator: "1,5" kept as
    // text under ffLike becomes the number 1.5 for a float field under ffEqu.
    FItem->SetValueDown(BoundText(E_S1, FItem->FieldType(), Flag));
    if (Flag == ffBetween)
      FItem->SetValueUp(BoundText(E_S2, FItem->FieldType(), Flag));
  }
}

void TFRFiltersFilterItem::FlagComboChanged(QComboBox *Combo) {
  if (!FItem || FUpdating || Combo->currentIndex() < 0)
    return;
  SetFlag(TFilterFlag(Combo->currentData().toInt()));
  // SetFlag may convert the bounds after ChoosePage has built the description, so it is built once
  // more here.
  Edited();
}

// The common end of the edit handlers; call it after the item has its new value, since the
// description is made from the item.
void TFRFiltersFilterItem::Edited() {
  if (!FItem)
    return;
  FItem->MarkEdited();
  RefreshInfo();
}


void TFRFiltersFilterItem::S1Changed() {
  if (!FItem || FUpdating)
    return;
  // The operator is passed along because it decides whether a decimal text becomes a number or
  // stays text.
  FItem->SetValueDown(BoundText(E_S1, FItem->FieldType(), FItem->Flag()));
  Edited();
}

void TFRFiltersFilterItem::S2Changed() {
  if (!FItem || FUpdating)
    return;
  FItem->SetValueUp(BoundText(E_S2, FItem->FieldType(), FItem->Flag()));
  Edited();
}

void TFRFiltersFilterItem::S1LChanged() {
  if (!FItem || FUpdating)
    return;
  // For text matching, what was typed is the value itself. For other operators the value is the
  // key behind the chosen record, and the visible text is stored beside it.
  if (FItem->Flag() == ffLike || FItem->Flag() == ffLikeBegin) {
    FItem->SetValueDownText(E_S1L->Text());
    FItem->SetValueDown(E_S1L->Text());
  } else {
    FItem->SetValueDownText(E_S1L->Text());
    FItem->SetValueDown(E_S1L->EditValue());
  }
  Edited();
}

void TFRFiltersFilterItem::S2LChanged() {
  if (!FItem || FUpdating)
    return;
  FItem->SetValueUp(E_S2L->EditValue());
  Edited();
}

void TFRFiltersFilterItem::D1Changed() {
  if (!FItem || FUpdating)
    return;
  FItem->SetValueDown(E_D1->Value());
  Edited();
}

void TFRFiltersFilterItem::D2Changed() {
  if (!FItem || FUpdating)
    return;
  FItem->SetValueUp(E_D2->Value());
  Edited();
}

// Called by TLookupLink when the lookup list moves. On the list pages this is an edit, not just a
// repaint: RefreshInfo stores the new record in the item through TakeListChoice.
void TFRFiltersFilterItem::LookupRecordChanged() {
  if (!FItem || FUpdating)
    return;
  RefreshInfo();
  UpdateActions();
}

// Adds the keys of the marked lookup rows to the item's IN list and shows them among the chosen
// ones. The chosen grid does not repaint until the block ends, which hides the steps with the
// filter off.
void TFRFiltersFilterItem::AddSelected() {
  TDataSet *Lookup = LookupDataSet();
  if (!FItem || !Lookup || !cdsSel->Active() || FPageMode != TFilterPageMode::LookupListIN)
    return;
  {
    GLSel->setUpdatesEnabled(false);
    TScopeExit Unlock([this] { GLSel->setUpdatesEnabled(true); });
    // The bookmarks are copied out of the grid's own selection, which is cleared further down.
    QList<TBookmark> Marks;
    for (int I = 0; I < GL->SelectedRows().Count(); ++I)
      Marks.append(GL->SelectedRows()[I]);
    cdsSel->SetFiltered(false);
    FItem->ValueArrayIN()->AddFieldValues(Lookup, FItem->LookUpFieldName(), true, Marks);
    // The new set must be ready before the filter returns, or the added records would be left out.
    FInSet = TInValueSet(FItem->ValueArrayIN());
    cdsSel->SetFiltered(true);
    GL->SelectedRows().Clear();
    GLSel->SelectedRows().Clear();
    // Stepping on one record lets repeated adding walk down the list.
    Lookup->Next();
    cdsSel->Next();
  }
  Edited();
  UpdateActions();
}

// Takes the marked rows of the chosen list out of the IN list. The keys are read from cdsSel while
// the rows still pass its filter, so RefilterSelected has to come afterwards.
void TFRFiltersFilterItem::RemoveSelected() {
  if (!FItem || !cdsSel->Active() || cdsSel->IsEmpty())
    return;
  {
    GLSel->setUpdatesEnabled(false);
    TScopeExit Unlock([this] { GLSel->setUpdatesEnabled(true); });
    QList<TBookmark> Marks;
    for (int I = 0; I < GLSel->SelectedRows().Count(); ++I)
      Marks.append(GLSel->SelectedRows()[I]);
    FItem->ValueArrayIN()->RemoveFieldValues(cdsSel, FItem->LookUpFieldName(), true, Marks);
    RefilterSelected();
    GLSel->SelectedRows().Clear();
    cdsSel->Next();
  }
  Edited();
  UpdateActions();
}

// Empties the whole IN list, whatever rows are marked; the new filter then accepts no record that
// has the key field.
void TFRFiltersFilterItem::ClearSelected() {
  if (!FItem)
    return;
  {
    GLSel->setUpdatesEnabled(false);
    TScopeExit Unlock([this] { GLSel->setUpdatesEnabled(true); });
    FItem->ValueArrayIN()->Clear();
    RefilterSelected();
  }
  Edited();
  UpdateActions();
}

// Stores in the item what the lists show: for ffIN a summary of the first chosen records, for a
// single value the key and text of the current lookup record. FItem must be set; RefreshInfo has
// checked that before calling.
void TFRFiltersFilterItem::TakeListChoice(TDataSet &Lookup) {
  const QString ResultField = FItem->LookUpResultFieldName().section(u';', 0, 0);
  const TFilterFlag Flag = FItem->Flag();
  if (Flag == ffIN && cdsSel->Active()) {
    QStringList Texts;
    Variant Key;
    // The loop below moves cdsSel, so the user's place in the chosen list is remembered and put
    // back if the record still exists.
    const TBookmark Here = cdsSel->GetBookmark();
    {
      TControlsScope Controls(cdsSel);
      cdsSel->First();
      while (!cdsSel->Eof() && Texts.size() < 5) {
        if (TField *R = cdsSel->FindField(ResultField))
          Texts << R->AsString();
        if (TField *K = cdsSel->FindField(FItem->LookUpFieldName()))
          Key = K->Value();
        // Reading stops on the fifth record without a further move. Key thus ends as the key of
        // the last record read: the third of three, the fifth of eight.
        if (Texts.size() < 5)
          cdsSel->Next();
      }
      if (!Here.isEmpty() && cdsSel->BookmarkValid(Here))
        cdsSel->GotoBookmark(Here);
    }
    const QString Summary = FilterInSummary(Texts);
    FItem->SetValueDown(Key);
    FItem->SetValueDownText(Summary);
  } else if ((Flag == ffEqu || Flag == ffLike || Flag == ffLikeBegin) && !Lookup.IsEmpty()) {
    if (TField *R = Lookup.FindField(ResultField))
      FItem->SetValueDownText(R->AsString());
    if (TField *K = Lookup.FindField(FItem->LookUpFieldName()))
      FItem->SetValueDown(K->Value());
  }
}

// Rebuilds the description line and its condition tooltip. Outside a load it also writes to the
// item: it takes a new item number and, on the list pages, stores the current choice. Code that
// merely shows an item must therefore hold FUpdating.
void TFRFiltersFilterItem::RefreshInfo() {
  if (!FItem)
    return;
  if (!FUpdating)
    FItem->TakeNewItemNumber();
  TDataSet *Lookup = LookupDataSet();
  if (FEditorKind == TFilterEditorKind::Lookup &&
      (FPageMode == TFilterPageMode::LookupList || FPageMode == TFilterPageMode::LookupListIN) && Lookup &&
      Lookup->Active()) {
    if (FItem->IsLookUpSQLItem()) {
      PanelSel->setVisible(false);
    } else if (FItem->Flag() == ffIN && cdsSel->Active()) {
      BtnAdd->setVisible(true);
      BtnRemove->setVisible(true);
    }
    // While an item is loaded the lists only show it: where they stand (the bound "abc"
    // in an integer key stands the list on its first record) is no choice of the user's.
    if (!FUpdating && !FItem->IsLookUpSQLItem())
      TakeListChoice(*Lookup);
  }
  // Built last, so that it already covers the choice taken above.
  PanelInfo->setText(InfoPrefix + FItem->GetDescription());
  PanelInfo->setToolTip(InfoPrefix + FItem->GetSQLCondition());
}

// Writes both bounds in one go for the date buttons and menu. MakeBetween also switches the
// operator to a range, if the item allows one.
void TFRFiltersFilterItem::SetDates(TDateTime First, TDateTime Last, bool MakeBetween) {
  if (!FItem)
    return;
  {
    // Without the guard, setting the first edit would run D1Changed and publish a range with one
    // new and one old end.
    TUpdatingScope Guard(FUpdating);
    E_D1->SetDate(First);
    E_D2->SetDate(Last);
  }
  FItem->SetValueDown(Variant::FromDate(First));
  FItem->SetValueUp(Variant::FromDate(Last));
  if (MakeBetween && FItem->Flag() != ffBetween && FItem->AvaibleFlags().Contains(ffBetween)) {
    FItem->SetFlag(ffBetween);
    // ChoosePage refreshes too; under the guard it takes no item number, which is left to Edited
    // below.
    TUpdatingScope Guard(FUpdating);
    ChoosePage();
  }
  Edited();
}

// Sets both bounds to today and leaves the operator alone, so an item with one bound goes on using
// one.
void TFRFiltersFilterItem::SetToday() {
  const QDate D = Today();
  const TDateTime T = EncodeDate(D.year(), D.month(), D.day());
  SetDates(T, T, false);
}

void TFRFiltersFilterItem::SetCurrentMonth() {
  const QDate D = Today();
  const TDateRange R = MonthRange(D.month(), D.year());
  SetDates(R.First, R.Last, false);
}

void TFRFiltersFilterItem::SetPreviousMonth() {
  // Just the month and year of the result are used, so the day cannot spoil it: from 31 March it
  // lands in February, and from January in December of the year before.
  const QDate D = Today().addMonths(-1);
  const TDateRange R = MonthRange(D.month(), D.year());
  SetDates(R.First, R.Last, false);
}

// Finds the year that belongs to the month and switches to a range where possible. In March 2024,
// tag 5 gives 1 to 31 May 2023 and tag 0 the whole of 2024; an unknown tag changes nothing.
void TFRFiltersFilterItem::SetOtherMonth(int Tag) {
  for (const TMonthMenuEntry &E : OtherMonthMenu(Today()))
    if (E.Tag == Tag) {
      const TDateRange R = MonthRange(E.Tag, E.Year);
      SetDates(R.First, R.Last, true);
      return;
    }
}

void TFRFiltersFilterItem::EditDateRange() {
  if (!FItem)
    return;
  // The dialog starts from the dates now shown and returns its results in these variables. A
  // nonzero Kind asks for the range operator; anything but OK leaves the item as it was.
  int Kind = 0;
  TDateTime From = E_D1->Date(), To = E_D2->Date();
  const QWidget *Top = window();
  if (EditDateRangeDialog(Top ? Top->windowTitle() : QString(), Kind, From, To) != mrOk)
    return;
  SetDates(From, To, Kind != 0);
}

// Opens the filter dialog on a copy of the nested items, held in a temporary container. The copy
// goes back when the editor returns true, so cancelling leaves the group unchanged.
void TFRFiltersFilterItem::EditNestedFilters() {
  if (!FItem || !FItem->NestedFilters())
    return;
  std::shared_ptr<IFiltersEditor> Editor = std::make_shared<TCustomFiltersEditor>();
  auto Temp = std::make_unique<TFilterConteners>(nullptr);
  Temp->Filters()->Assign(FItem->NestedFilters());
  Temp->HideProfileActions = true;
  if (!Editor->EditFilters(Temp.get()))
    return;
  FItem->NestedFilters()->Assign(Temp->Filters());
  RefreshInfo(); // the group's own state follows its nested items
  if (OnItemChanged)
    OnItemChanged(this);
}

void TFRFiltersFilterItem::SetEditorEnabled(bool Value) {
  // The nested page stays usable: a group is active only while one of its
  // nested items is, so its items must be reachable while it is inactive.
  for (QWidget *W : {TS_String, TS_DateTime, TS_Lista, TS_Logic, TS_Custom, static_cast<QWidget *>(CBNegacja)})
    W->setEnabled(Value);
}

// Passes typed text on to the value editor of the current page and tells whether it was taken.
// False means the caller still has the key to deal with.
bool TFRFiltersFilterItem::ForwardKey(const QString &Text) {
  if (!isVisible() || Text.isEmpty())
    return false;
  QWidget *Page = PC->ActivePage();
  QWidget *Target = nullptr;
  if (Page == TS_String) {
    // The upper bound is asked first, so while a range is shown the typing goes to its second
    // edit.
    for (QWidget *W : std::initializer_list<QWidget *>{E_S2L, E_S1L, E_S2, E_S1})
      if (W->isVisible()) {
        Target = W;
        break;
      }
    // The keys must reach the edit inside the combo, not the combo around it.
    if (auto *L = qobject_cast<TLookupComboBox *>(Target))
      Target = L->InnerEdit();
  } else if (Page == TS_DateTime) {
    Target = E_D2->isVisible() ? static_cast<QWidget *>(E_D2) : E_D1;
  } else if (Page == TS_Lista) {
    // The list is disabled along with its page when the item is inactive.
    if (!GL->isEnabled())
      return false;
    GL->setFocus();
    GL->SearchText(Text);
    return true;
  } else {
    return false;
  }
  // A disabled editor (an inactive item) takes no typing.
  if (!Target || !Target->isEnabled())
    return false;
  Target->setFocus();
  // The event is posted, so it arrives after the present key has been handled and the focus has
  // moved. Qt deletes posted events itself, which is why it is made with new.
  QCoreApplication::postEvent(Target, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, Text));
  return true;
}
