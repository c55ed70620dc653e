// The date-range dialog: dates, a month, a quarter or a year, chosen on four pages; every
// change recomputes the range and brings every page in line with it.

#include "framework/controls/E_EditValues.h"

#include "framework/core/JDateTexts.h"
#include "framework/core/JSysUtils.h"
#include "platform/gui/Button.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/PageControl.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Scope.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Used trimmed as the window title and untrimmed, closing blank included, as the opening of the
// texts Header() builds.
const QString RangeTitle = QStringLiteral("Wybierz zakres dat ... ");

// The pages, in their order.
enum class TRangeKind { Dates, Month, Quarter, Year };

// The whole period of Kind around Date: its month, quarter or year; the dates page keeps
// the range as it is.
void PeriodAround(TRangeKind Kind, TDateTime Date, TDateTime &From, TDateTime &To) {
  // Date is a copy, so a caller may pass one variable as both Date and From, as Setup() and
  // OnChange do with FFrom: the year, month and quarter still come from the old start while From
  // is overwritten.
  int Year = 0, Month = 0;
  YearMonthOf(Date, Year, Month);
  switch (Kind) {
  case TRangeKind::Month: MonthPeriod(Month, Year, From, To); break;
  case TRangeKind::Quarter: QuarterPeriod(QuarterOf(Date), Year, From, To); break;
  case TRangeKind::Year: YearPeriod(Year, From, To); break;
  case TRangeKind::Dates: break;
  }
}

// The time of day is lost here and AsDateTime gives midnight back, so a bound read from the date
// edits is a whole day.
QDate AsQDate(TDateTime Value) { return DateTimeToQDateTime(Value).date(); }
TDateTime AsDateTime(const QDate &Value) { return QDateTimeToDateTime(QDateTime(Value, QTime(0, 0))); }

// Fills a list box from one of the date lists, each item's number as its data.
void FillList(TListBox *Box, const TStringList &Items) {
  Box->clear();
  for (int I = 0; I < Items.Count(); ++I) {
    // Naming Box as the parent appends the item and makes the list its owner.
    auto *Item = new QListWidgetItem(Items.Strings(I), Box);
    // NumberAt() and SelectNumber() go by this number and not by the row, so a list of years may
    // begin with any year.
    Item->setData(Qt::UserRole, ObjectNumber(Items.Objects(I)));
  }
}

// The number of the current item, or Fallback when no row is current. An item numbered 0 counts as
// no choice too, so 0 cannot serve as a real number in these lists.
int NumberAt(const TListBox *Box, int Fallback) {
  const QListWidgetItem *Item = Box->currentItem();
  const int N = Item ? Item->data(Qt::UserRole).toInt() : 0;
  return N == 0 ? Fallback : N;
}

// Makes the first item with Number current. The change emits currentRowChanged, which is why
// Synchronise() holds FSetting around its calls.
void SelectNumber(TListBox *Box, int Number) {
  for (int I = 0; I < Box->count(); ++I)
    if (Box->item(I)->data(Qt::UserRole).toInt() == Number) {
      Box->setCurrentRow(I);
      return;
    }
  // A number that is not in the list, such as a year beyond the filled ones, clears the current
  // row; leaving the old row would show a year the range does not have.
  Box->setCurrentRow(-1);
}

TListBox *MakeList(QWidget *Parent, const char *Name) {
  auto *Box = new TListBox(Parent);
  Box->setObjectName(QLatin1String(Name));
  return Box;
}

} // namespace

// Builds the pages, fills the lists and sets a first range before it connects the signals, so the
// filling does not run Recompute(). Without an owner the form belongs to the window active at that
// moment.
TEDateRange::TEDateRange(QWidget *AOwner) : TForm(AOwner ? AOwner : QApplication::activeWindow()) {
  setObjectName(QStringLiteral("EDateRange"));
  setWindowTitle(RangeTitle.trimmed());
  UseDialogFont(this);
  SetPosition(poScreenCenter);
  auto *Layout = new QVBoxLayout(this);
  lblHeader = new QLabel(this);
  lblHeader->setObjectName(QStringLiteral("lblHeader"));
  Pages = new TPageControl(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  const auto TodayButton = [this](QWidget *Page) {
    auto *B = new QPushButton(QStringLiteral("Dzisiaj"), Page);
    // The page must have its name before this runs: mid(2) drops the "ts", so "tsMonth" gives
    // "btTodayMonth".
    B->setObjectName(QStringLiteral("btToday") + Page->objectName().mid(2));
    B->setAutoDefault(false);
    connect(B, &QPushButton::clicked, this, [this] { Today(); });
    return B;
  };

  auto *DatesPage = new QWidget;
  DatesPage->setObjectName(QStringLiteral("tsDates"));
  auto *DatesLayout = new QVBoxLayout(DatesPage);
  dtFrom = new QDateEdit(DatesPage);
  dtFrom->setObjectName(QStringLiteral("dtFrom"));
  dtTo = new QDateEdit(DatesPage);
  dtTo->setObjectName(QStringLiteral("dtTo"));
  for (QDateEdit *E : {dtFrom, dtTo}) {
    E->setCalendarPopup(true);
    E->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  DatesLayout->addWidget(new QLabel(QStringLiteral("Od daty..."), DatesPage));
  DatesLayout->addWidget(dtFrom);
  DatesLayout->addWidget(new QLabel(QStringLiteral("do daty..."), DatesPage));
  DatesLayout->addWidget(dtTo);
  DatesLayout->addWidget(TodayButton(DatesPage));
  DatesLayout->addStretch(1);

  auto *MonthPage = new QWidget;
  MonthPage->setObjectName(QStringLiteral("tsMonth"));
  auto *MonthLayout = new QHBoxLayout(MonthPage);
  lbMonth = MakeList(MonthPage, "lbMonth");
  lbMonthYear = MakeList(MonthPage, "lbMonthYear");
  auto *MonthRight = new QVBoxLayout;
  MonthRight->addWidget(new QLabel(QStringLiteral("w roku..."), MonthPage));
  MonthRight->addWidget(lbMonthYear, 1);
  MonthRight->addWidget(TodayButton(MonthPage));
  MonthLayout->addWidget(lbMonth, 1);
  MonthLayout->addLayout(MonthRight, 1);

  auto *QuarterPage = new QWidget;
  QuarterPage->setObjectName(QStringLiteral("tsQuarter"));
  auto *QuarterLayout = new QHBoxLayout(QuarterPage);
  lbQuarter = MakeList(QuarterPage, "lbQuarter");
  lbQuarter->SetItemHeight(20);
  lbQuarterYear = MakeList(QuarterPage, "lbQuarterYear");
  auto *QuarterRight = new QVBoxLayout;
  QuarterRight->addWidget(new QLabel(QStringLiteral("w roku..."), QuarterPage));
  QuarterRight->addWidget(lbQuarterYear, 1);
  QuarterRight->addWidget(TodayButton(QuarterPage));
  QuarterLayout->addWidget(lbQuarter, 1);
  QuarterLayout->addLayout(QuarterRight, 1);
  // Each row is painted from its index and not from the item's text, so the list must hold
  // quarters 1 to 4 in that order.
  lbQuarter->OnDrawItem = [](TListBox &Box, QPainter &P, int Index, const QRect &R, bool Selected) {
    const QPalette &Pal = Box.palette();
    P.fillRect(R, Selected ? Pal.highlight() : Pal.base());
    P.setPen(Selected ? Pal.highlightedText().color() : Pal.text().color());
    const int Q = Index + 1;
    QFont Bold = Box.font();
    Bold.setBold(true);
    P.setFont(Bold);
    P.drawText(R.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QuarterNames[size_t(Q - 1) & 3]);
    P.setFont(Box.font());
    const TFormatSettings &FS = FormatSettings();
    // The month names count from 0: for the second quarter the indexes are 3 * 2 - 3 = 3 and 3 * 2
    // - 1 = 5, so the row reads April to June.
    P.drawText(R.adjusted(30, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("%1 - %2").arg(FS.ShortMonthNames[(3 * Q - 3) % 12], FS.ShortMonthNames[(3 * Q - 1) % 12]));
  };

  auto *YearPage = new QWidget;
  YearPage->setObjectName(QStringLiteral("tsYear"));
  auto *YearLayout = new QVBoxLayout(YearPage);
  lbYear = MakeList(YearPage, "lbYear");
  YearLayout->addWidget(lbYear, 1);
  YearLayout->addWidget(TodayButton(YearPage));

  // Kind() is the page index and is cast to TRangeKind, so the pages must be added in the order of
  // that enum.
  Pages->AddPage(DatesPage, QStringLiteral("    &Daty    "));
  Pages->AddPage(MonthPage, QStringLiteral("...&miesiąca"));
  Pages->AddPage(QuarterPage, QStringLiteral("...&kwartału"));
  Pages->AddPage(YearPage, QStringLiteral("...&roku"));

  auto *Info = new QWidget(this);
  Info->setObjectName(QStringLiteral("pnlInfo"));
  auto *InfoLayout = new QHBoxLayout(Info);
  InfoLayout->addWidget(new QLabel(QStringLiteral("Wybrano zakres:"), Info));
  lblRange = new QLabel(Info);
  lblRange->setObjectName(QStringLiteral("lblRange"));
  InfoLayout->addWidget(lblRange, 1);

  rgGrouping = new QGroupBox(QStringLiteral(" Grupowanie ... "), this);
  rgGrouping->setObjectName(QStringLiteral("rgGrouping"));

  auto *Buttons = new QHBoxLayout;
  Layout->addWidget(lblHeader);
  Layout->addWidget(Pages, 1);
  Layout->addWidget(Info);
  Layout->addWidget(rgGrouping);
  Layout->addLayout(Buttons);
  Buttons->addStretch(1);
  AddOkCancelButtons(Buttons, QStringLiteral("Wybierz"), QStringLiteral("&Anuluj"));
  // The buttons are found by object name, so this must follow AddOkCancelButtons(); without a
  // match the pointers would be null.
  btOK = findChild<QPushButton *>(QStringLiteral("btOK"));
  btCancel = findChild<QPushButton *>(QStringLiteral("btCancel"));
  resize(420, 360);

  const int Year = RefreshToday();
  int Month = 0;
  int TodayYear = 0;
  YearMonthOf(::Date(), TodayYear, Month);
  TStringList Items;
  FillYearList(Items, 10, 10, Year, false);
  for (TListBox *Box : {lbMonthYear, lbQuarterYear, lbYear})
    FillList(Box, Items);
  FillMonthList(Items, 0);
  FillList(lbMonth, Items);
  FillQuarterList(Items, 0);
  FillList(lbQuarter, Items);
  // Start from the month of today's date, so the controls show a range even before Setup() is
  // called.
  MonthPeriod(Month, Year, FFrom, FTo);
  Synchronise();

  for (TListBox *Box : {lbMonth, lbMonthYear, lbQuarter, lbQuarterYear, lbYear})
    connect(Box, &QListWidget::currentRowChanged, this, [this] { Recompute(); });
  for (QDateEdit *E : {dtFrom, dtTo})
    connect(E, &QDateEdit::dateChanged, this, [this] { Recompute(); });
  // A page of its own kind: the whole period around the range's start.
  Pages->OnChange = [this](TPageControl *) {
    // Setup() switches the page before it stores its dates; without this check the old range would
    // be recomputed for the new page first.
    if (FSetting > 0)
      return;
    // The start alone decides, so going there and back can move the range: March turned into a
    // quarter becomes 1 January to 31 March, and back on the month page that start gives January.
    PeriodAround(TRangeKind(Kind()), FFrom, FFrom, FTo);
    Synchronise();
  };
}

int TEDateRange::Kind() const { return Pages->ActivePageIndex(); }

// Opens the page for Kind, or keeps the open one when Kind is not 0 to 3. Except on the dates page
// the range is then widened to the whole period around DateFrom and DateTo is dropped: quarter
// page and 15 May give 1 April to 30 June.
void TEDateRange::Setup(int Kind, TDateTime DateFrom, TDateTime DateTo) {
  if (Kind >= 0 && Kind <= 3) {
    ++FSetting;
    const TScopeExit Done([this] { --FSetting; });
    Pages->SetActivePage(Pages->Page(Kind));
  }
  FFrom = DateFrom;
  FTo = DateTo;
  // this-> reaches the method behind the parameter of the same name; the parameter may be out of
  // range, the method gives the page that is really open.
  PeriodAround(TRangeKind(this->Kind()), FFrom, FFrom, FTo);
  Synchronise();
}

// The heading for the open page, worded from the start of the range; it relies on FFrom being set
// first, as Synchronise() does.
QString TEDateRange::Header() const {
  int Year = 0, Month = 0;
  YearMonthOf(FFrom, Year, Month);
  switch (Kind()) {
  case 1:
    // The first arg() fills %1 and %2 together and the second puts the year into %3. The modulo
    // keeps the index inside the table for whatever month comes in.
    return QStringLiteral("%1 w przeciągu %2 %3 roku").arg(RangeTitle, MonthNamesGenitive[size_t(Month - 1) % 12]).arg(Year);
  case 2:
    return QStringLiteral("%1 w przeciągu %2 kwartału %3 roku").arg(RangeTitle, QuarterNames[size_t(QuarterOf(FFrom) - 1) & 3]).arg(Year);
  case 3: return QStringLiteral("%1 w przeciągu całego %2 roku").arg(RangeTitle).arg(Year);
  default: return QStringLiteral("%1 od daty do daty").arg(RangeTitle);
  }
}

// Reads the range back from the controls of the open page; the other pages are ignored and then
// overwritten by Synchronise().
void TEDateRange::Recompute() {
  // Synchronise() sets edits and lists whose signals lead back here; without this check the range
  // would be recomputed from controls that are only half updated.
  if (FSetting > 0)
    return;
  // The year used when a year list has no current row; in the same way a quarter list without one
  // counts as the first quarter.
  const int Year = JDateTexts::CurrentYear;
  switch (Kind()) {
  case 0:
    FFrom = AsDateTime(dtFrom->date());
    FTo = AsDateTime(dtTo->date());
    break;
  case 1: MonthPeriod(NumberAt(lbMonth, 0), NumberAt(lbMonthYear, Year), FFrom, FTo); break;
  case 2: QuarterPeriod(NumberAt(lbQuarter, 1), NumberAt(lbQuarterYear, Year), FFrom, FTo); break;
  case 3: YearPeriod(NumberAt(lbYear, Year), FFrom, FTo); break;
  default: break;
  }
  Synchronise();
}

// Writes the range into the controls of all pages, hidden ones too, so a page is already in line
// when it is opened.
void TEDateRange::Synchronise() {
  ++FSetting;
  // Lowers the count on every way out, an exception included; a count left raised would make
  // Recompute() ignore the user from then on.
  const TScopeExit Done([this] { --FSetting; });
  int Year = 0, Month = 0;
  YearMonthOf(FFrom, Year, Month);
  dtFrom->setDate(AsQDate(FFrom));
  dtTo->setDate(AsQDate(FTo));
  // The lists follow the start of the range: 1 April to 30 June selects April, the second quarter
  // and that year.
  SelectNumber(lbMonth, Month);
  SelectNumber(lbQuarter, QuarterOf(FFrom));
  for (TListBox *Box : {lbMonthYear, lbQuarterYear, lbYear})
    SelectNumber(Box, Year);
  lblHeader->setText(Header());
  lblRange->setText(PeriodText(false, FFrom, FTo));
}

// Takes the period of the open page around today: on 15 May the dates page gets that single day,
// the month page 1 to 31 May, the quarter page 1 April to 30 June.
void TEDateRange::Today() {
  const TDateTime Now = ::Date();
  int Year = 0, Month = 0;
  YearMonthOf(Now, Year, Month);
  switch (Kind()) {
  case 0: FFrom = FTo = Now; break;
  case 1: MonthPeriod(Month, Year, FFrom, FTo); break;
  case 2: QuarterPeriod(QuarterOf(Now), Year, FFrom, FTo); break;
  default: YearPeriod(Year, FFrom, FTo); break;
  }
  Synchronise();
}

// Kind and both dates are input and output; they are written back after OK and keep their values
// on any other result.
TModalResult EditDateRangeDialog(const QString &Caption, int &Kind, TDateTime &DateFrom, TDateTime &DateTo) {
  TEDateRange Form;
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  Form.rgGrouping->hide();
  Form.Setup(Kind, DateFrom, DateTo);
  const TModalResult Result = ShowModalForm(Form);
  if (Result == mrOk) {
    Kind = Form.Kind();
    DateFrom = Form.DateFrom();
    DateTo = Form.DateTo();
  }
  return Result;
}
