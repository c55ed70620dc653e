/*
 * Two modal dialogs edit how a table report looks: one for the page, table layout, grouping and
 * style set, one for the font, colour and frame of the sections of a set. The caller creates a
 * dialog, loads it, runs it and writes the result back only on OK; LoadFrom has to come first,
 * since it binds the settings dialog to its column list. The style buttons and the printer choice
 * of the settings dialog are the exception: they change the bound list at once. Page sizes and
 * margins are millimetres in the page and centimetres in the edits. FLoading and FInPaper keep
 * values set by code from being taken for the user's input.
 */
#include "framework/ui/JDBFReportDialogs.h"

#include "framework/core/JClasses.h"
#include "framework/data/JDBBrowseShell.h"
#include "framework/ui/JDBHistComboBox.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Button.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/ModalRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

// A widget that paints through a function (the previews).
class TPaintBox : public QWidget {
public:
  // Called on each repaint with the whole client rectangle, after the white fill; while it is
  // empty the box stays white.
  std::function<void(QPainter &, const QRect &)> OnPaint;
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter P(this);
    P.fillRect(rect(), Qt::white);
    if (OnPaint)
      OnPaint(P, rect());
  }
};

// Creates a box that Parent owns and Layout places; the object name lets it be found through
// findChild.
QCheckBox *Check(QWidget *Parent, QBoxLayout *Layout, const QString &Caption, const char *Name) {
  auto *C = new QCheckBox(Caption, Parent);
  C->setObjectName(QLatin1String(Name));
  Layout->addWidget(C);
  return C;
}

// The edit clamps to 0..500 cm and rounds to two decimals, so lengths pass through the dialog in
// steps of 0.1 mm: a margin of 12.34 mm shows as 1.23 and is written back as 12.3 mm.
QDoubleSpinBox *Centimetres(QWidget *Parent, const char *Name) {
  auto *E = new QDoubleSpinBox(Parent);
  E->setObjectName(QLatin1String(Name));
  E->setRange(0, 500);
  E->setDecimals(2);
  E->setSingleStep(0.1);
  return E;
}

QPushButton *Button(QWidget *Parent, QBoxLayout *Layout, const QString &Caption, const char *Name) {
  auto *B = new QPushButton(Caption, Parent);
  B->setObjectName(QLatin1String(Name));
  Layout->addWidget(B);
  return B;
}

// Shown in place of an empty title by LoadFrom. ApplyTo stores whatever the box shows, so after OK
// the list's title becomes this text unless the user typed another.
const QString EmptyTitle = QStringLiteral("Zawartość przeglądarki");
// Goes to the title box together with the browse shell's ActivityIdent, so that title history is
// kept per activity.
const int TitleHistorySubId = 1001;

} // namespace

// A replaceable function, so the page setup can be swapped for another one. It returns true when
// the printer holds accepted settings; the caller treats an empty function like Cancel.
std::function<bool(QPrinter &Printer)> ReportPageSetupDialog = [](QPrinter &Printer) {
  QPageSetupDialog Dialog(&Printer);
  Dialog.setObjectName(QStringLiteral("PageSetupDialog"));
  return ShowModalDialog(Dialog) == QDialog::Accepted;
};

// Draws background, text and frame in that order, so the frame lines lie on top of the fill. The
// painter's font and pen stay changed afterwards.
void PaintStyleCell(QPainter &Painter, const QRect &Rect, const TReportStyle &Style, const QString &Text,
                    Qt::Alignment Align) {
  // A style without a colour leaves whatever is already painted under the cell.
  if (Style.Color != clReportNone)
    Painter.fillRect(Rect, ColorToQColor(Style.Color));
  Painter.setFont(Style.Font.Handle());
  Painter.setPen(ColorToQColor(Style.Font.Color()));
  // The text keeps two pixels away from the left and right edges, clear of a thin frame line.
  Painter.drawText(Rect.adjusted(2, 0, -2, 0), int(Align | Qt::AlignVCenter), Text);
  QPen Pen(ColorToQColor(Style.Frame.Color));
  // Widths under one pixel are drawn as one, so a width of 0.5 still gives a visible line in the
  // preview.
  Pen.setWidthF(std::max(1.0, Style.Frame.Width));
  Painter.setPen(Pen);
  // The right and bottom lines move in by one pixel: for a 70 by 20 cell at the origin they run at
  // x = 68 and y = 18, while the next cell's left line starts at x = 70.
  const QRect R = Rect.adjusted(0, 0, -1, -1);
  if (Style.Frame.Sides & ftLeft)
    Painter.drawLine(R.topLeft(), R.bottomLeft());
  if (Style.Frame.Sides & ftRight)
    Painter.drawLine(R.topRight(), R.bottomRight());
  if (Style.Frame.Sides & ftTop)
    Painter.drawLine(R.topLeft(), R.topRight());
  if (Style.Frame.Sides & ftBottom)
    Painter.drawLine(R.bottomLeft(), R.bottomRight());
}

// ---- Settings dialog ---------------------------------------------------------------------

TECustomWDReport::TECustomWDReport(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("ECustomWDReport"));
  setWindowTitle(QStringLiteral("Ustawienia dotyczące raportu"));
  // Created without an owner, so the destructor has to delete it. It reads nothing useful until
  // LoadFrom gives it a column list and a page.
  SavedParams = new TSavedRepParams(nullptr);
  Tabs = new QTabWidget(ClientArea());
  Tabs->setObjectName(QStringLiteral("Tabs"));
  ClientLayout()->addWidget(Tabs);

  // General: title, paper, orientation, margins.
  auto *General = new QWidget;
  auto *GL = new QFormLayout(General);
  cbTitle = new TDBHistComboBox(General);
  cbTitle->setObjectName(QStringLiteral("cbTitle"));
  cbTitle->setEditable(true);
  GL->addRow(QStringLiteral("Tytuł"), cbTitle);
  cbPaper = new QComboBox(General);
  cbPaper->setObjectName(QStringLiteral("cbPaper"));
  GL->addRow(QStringLiteral("Papier"), cbPaper);
  lblPrinter = new QLabel(General);
  lblPrinter->setObjectName(QStringLiteral("lblPrinter"));
  auto *PrinterRow = new QHBoxLayout;
  PrinterRow->addWidget(lblPrinter);
  btPrinterSetup = Button(General, PrinterRow, QStringLiteral("Zmień"), "btPrinterSetup");
  btPageSetup = Button(General, PrinterRow, QStringLiteral("&Ustawienie strony"), "btPageSetup");
  GL->addRow(PrinterRow);
  edWidth = Centimetres(General, "edWidth");
  edHeight = Centimetres(General, "edHeight");
  GL->addRow(QStringLiteral("Szerokość"), edWidth);
  GL->addRow(QStringLiteral("Wysokość"), edHeight);
  rbPortrait = new QRadioButton(QStringLiteral("Pionowa"), General);
  rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
  rbLandscape = new QRadioButton(QStringLiteral("Pozioma"), General);
  rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
  GL->addRow(rbPortrait, rbLandscape);
  edLeft = Centimetres(General, "edLeft");
  edRight = Centimetres(General, "edRight");
  edTop = Centimetres(General, "edTop");
  edBottom = Centimetres(General, "edBottom");
  GL->addRow(QStringLiteral("Lewy margines"), edLeft);
  GL->addRow(QStringLiteral("Prawy margines"), edRight);
  GL->addRow(QStringLiteral("Górny margines"), edTop);
  GL->addRow(QStringLiteral("Dolny margines"), edBottom);
  // The page was created without a parent; addTab makes it a child of the tab widget, which then
  // frees it with its controls. The other three tabs work the same way.
  Tabs->addTab(General, QStringLiteral("Ustawienia ogólne"));

  // Table layout.
  auto *Table = new QWidget;
  auto *TL = new QVBoxLayout(Table);
  chPageNo = Check(Table, TL, QStringLiteral("Drukować numery stron?"), "chPageNo");
  chDateStamp = Check(Table, TL, QStringLiteral("Drukować datę i czas?"), "chDateStamp");
  chShowLP = Check(Table, TL, QStringLiteral("Drukuj liczbę porządkową"), "chShowLP");
  chLocalLP = Check(Table, TL, QStringLiteral("Liczba porządkowa naliczana lokalnie dla grupy"), "chLocalLP");
  cbWrapData = new QComboBox(Table);
  cbWrapData->setObjectName(QStringLiteral("cbWrapData"));
  TL->addWidget(cbWrapData);
  cbWrapTitle = new QComboBox(Table);
  cbWrapTitle->setObjectName(QStringLiteral("cbWrapTitle"));
  TL->addWidget(cbWrapTitle);
  chFitLast = Check(Table, TL, QStringLiteral("Ostatnia kolumna do szerokości strony"), "chFitLast");
  chAllSums = Check(Table, TL, QStringLiteral("Drukować sumy wszystkich pól ?"), "chAllSums");
  Tabs->addTab(Table, QStringLiteral("Układ tabeli"));

  // Grouping and sums.
  auto *Group = new QWidget;
  auto *GrL = new QVBoxLayout(Group);
  chSumAgg = Check(Group, GrL, QStringLiteral("Pokaż sumy narastające (narastające po każdej stronie)"), "chSumAgg");
  chSumFolio = Check(Group, GrL, QStringLiteral("Pokaż sumy \"folio\" (sumowanie dla każdej strony)"), "chSumFolio");
  chGroupActive = Check(Group, GrL, QStringLiteral("Grupowanie aktywne"), "chGroupActive");
  chGroupFooter = Check(Group, GrL, QStringLiteral("Pokaż podsumowanie grupy"), "chGroupFooter");
  chGroupBreak = Check(Group, GrL, QStringLiteral("Kolejną grupę rozpocznij na nowej stronie"), "chGroupBreak");
  cbGroupField = new QComboBox(Group);
  cbGroupField->setObjectName(QStringLiteral("cbGroupField"));
  GrL->addWidget(cbGroupField);
  chGroupValue = Check(Group, GrL, QStringLiteral("Pokazuj wartość pola w nagłówku grupy"), "chGroupValue");
  chGroupLabel = Check(Group, GrL, QStringLiteral("Pokazuj etykietę pola w nagłówku grupy"), "chGroupLabel");
  Tabs->addTab(Group, QStringLiteral("Grupowanie i sumy"));

  // Styles.
  auto *Style = new QWidget;
  auto *SL = new QVBoxLayout(Style);
  lbStyles = new QListWidget(Style);
  lbStyles->setObjectName(QStringLiteral("lbStyles"));
  SL->addWidget(lbStyles);
  lblStyle = new QLabel(Style);
  lblStyle->setObjectName(QStringLiteral("lblStyle"));
  SL->addWidget(lblStyle);
  auto *Previews = new QHBoxLayout;
  SL->addLayout(Previews);
  // Captures the constructor's locals by reference, so it may be called only while the constructor
  // runs. The paint functions below, which live longer, copy what they use.
  auto Preview = [&](const char *Name) {
    auto *B = new TPaintBox(Style);
    B->setObjectName(QLatin1String(Name));
    B->setFixedSize(210, 40);
    Previews->addWidget(B);
    return B;
  };
  auto *Header = Preview("pbHeader");
  auto *Body = Preview("pbBody");
  auto *Summary = Preview("pbSummary");
  pbHeader = Header;
  pbBody = Body;
  pbSummary = Summary;
  // Looks up the style at the moment of painting, so the previews follow the selected row and any
  // edit of the set without being told what changed. It gives null with no list bound, no row
  // selected or a row beyond the sheet's sets.
  auto SelectedStyle = [this](const char *Name) -> const TReportStyle * {
    if (!FList || lbStyles->currentRow() < 0 || lbStyles->currentRow() >= int(FList->StyleSheet.Sets.size()))
      return nullptr;
    return FList->StyleSheet.Sets[size_t(lbStyles->currentRow())].Find(QLatin1String(Name));
  };
  // Three sample cells side by side; Rows rows of them.
  auto Cells = [](QPainter &P, const QRect &R, const TReportStyle *S, std::initializer_list<QStringList> Rows) {
    // Without a style nothing is drawn and the box stays white.
    if (!S)
      return;
    // Integer division shares out the box: two rows in 210 by 40 pixels give cells of 70 by 20.
    // Each row must hold three texts, as the loop below reads indexes 0 to 2.
    const int H = R.height() / int(Rows.size()), W = R.width() / 3;
    int Y = 0;
    for (const QStringList &Row : Rows) {
      for (int I = 0; I < 3; ++I)
        PaintStyleCell(P, QRect(I * W, Y, W, H), *S, Row[I], I == 1 ? Qt::AlignRight : Qt::AlignLeft);
      Y += H;
    }
  };
  // The copy capture takes Cells and SelectedStyle by value, and SelectedStyle holds the dialog
  // pointer, so the function stays usable after the constructor has returned.
  Header->OnPaint = [=](QPainter &P, const QRect &R) {
    Cells(P, R, SelectedStyle("Header"), {{QStringLiteral("Miasto"), QStringLiteral("Współ."), QStringLiteral("Opis")}});
  };
  Body->OnPaint = [=](QPainter &P, const QRect &R) {
    Cells(P, R, SelectedStyle("Body"),
          {{QStringLiteral("Sopot"), QStringLiteral("304,21"), QStringLiteral("Turystyka")},
           {QStringLiteral("Tczew"), QStringLiteral("4,86"), QStringLiteral("Stref.ekonom.")}});
  };
  Summary->OnPaint = [=](QPainter &P, const QRect &R) {
    Cells(P, R, SelectedStyle("Summary"), {{QString(), QStringLiteral("67304,21"), QString()}});
  };
  auto *Buttons = new QHBoxLayout;
  SL->addLayout(Buttons);
  btSetDefault = Button(Style, Buttons, QStringLiteral("Ustaw jako domyślny"), "btSetDefault");
  btEditSelected = Button(Style, Buttons, QStringLiteral("Edytuj wybrany styl"), "btEditSelected");
  btEditCurrent = Button(Style, Buttons, QStringLiteral("Edytuj styl"), "btEditCurrent");
  btCopyStyle = Button(Style, Buttons, QStringLiteral("Skopiuj styl jako..."), "btCopyStyle");
  btDeleteStyle = Button(Style, Buttons, QStringLiteral("Usuń styl"), "btDeleteStyle");
  Tabs->addTab(Style, QStringLiteral("Style"));

  connect(btPrinterSetup, &QPushButton::clicked, this, [this] {
    QPrinter Printer;
    if (!ShowPrintDialog(Printer))
      return;
    // Refills the papers for the new printer before the orientation is taken over, so that
    // PaperChosen below works with that printer's list.
    PrinterChanged(Printer);
    const bool Landscape = Printer.pageLayout().orientation() == QPageLayout::Landscape;
    // Holds back the radio button's handler; the size is evaluated once, by the explicit
    // PaperChosen, which would return at once were the flag still set.
    FLoading = true;
    // Both buttons are set because unchecking the checked one of an exclusive pair has no effect;
    // whichever call passes true does the switch.
    rbLandscape->setChecked(Landscape);
    rbPortrait->setChecked(!Landscape);
    FLoading = false;
    PaperChosen();
  });
  connect(btPageSetup, &QPushButton::clicked, this, [this] {
    QPrinter Printer;
    // The edits hold centimetres and the layout wants millimetres: 1.5 becomes 15.
    Printer.setPageMargins(QMarginsF(edLeft->value() * 10, edTop->value() * 10, edRight->value() * 10,
                                     edBottom->value() * 10),
                           QPageLayout::Millimeter);
    if (!ReportPageSetupDialog || !ReportPageSetupDialog(Printer))
      return;
    PrinterChanged(Printer);
    const QPageLayout Layout = Printer.pageLayout();
    const QSizeF Size = Layout.fullRect(QPageLayout::Millimeter).size();
    FLoading = true;
    // The paper of the dialog's size, else a size of one's own, so that re-evaluating
    // the paper keeps what the dialog chose.
    int Paper = cbPaper->findData(256);
    const std::vector<TReportPrinter::TPaper> Papers = FList->Report()->Printer.Papers();
    for (const TReportPrinter::TPaper &P : Papers)
      if (P.Code != 256 && std::abs(P.Width - std::min(Size.width(), Size.height())) < 1 &&
          std::abs(P.Height - std::max(Size.width(), Size.height())) < 1) {
        Paper = cbPaper->findData(P.Code);
        break;
      }
    cbPaper->setCurrentIndex(std::max(Paper, 0));
    edWidth->setValue(Size.width() / 10);
    edHeight->setValue(Size.height() / 10);
    // The orientation follows from the size itself; a square page counts as landscape.
    rbPortrait->setChecked(Size.width() < Size.height());
    rbLandscape->setChecked(Size.width() >= Size.height());
    FLoading = false;
    PaperChosen();
    // The margin edits have no change handlers, so they can be filled after the flag is cleared.
    const QMarginsF M = Layout.margins(QPageLayout::Millimeter);
    edLeft->setValue(M.left() / 10);
    edTop->setValue(M.top() / 10);
    edRight->setValue(M.right() / 10);
    edBottom->setValue(M.bottom() / 10);
  });
  connect(lbStyles, &QListWidget::currentRowChanged, this, [this] { StyleSelected(); });
  connect(btSetDefault, &QPushButton::clicked, this, [this] {
    const int Row = lbStyles->currentRow();
    if (!FList || Row < 0)
      return;
    // Takes effect on the list at once, not on OK. The disabled button then tells ApplyTo that no
    // style choice is pending.
    FList->StyleSetName = FList->StyleSheet.Sets[size_t(Row)].Name;
    FList->ApplyStyleSet();
    btSetDefault->setEnabled(false);
  });
  connect(btEditSelected, &QPushButton::clicked, this, [this] {
    const int Row = lbStyles->currentRow();
    // Edits the set inside the sheet; StyleSelected then repaints the previews with the new look.
    if (FList && Row >= 0 && EditStyleSet(FList->StyleSheet.Sets[size_t(Row)]))
      StyleSelected();
  });
  connect(btEditCurrent, &QPushButton::clicked, this, [this] {
    if (FList)
      EditStyleSet(FList->Styles);
  });
  connect(btCopyStyle, &QPushButton::clicked, this, [this] {
    const int Row = lbStyles->currentRow();
    if (!FList || Row < 0 || !GuiSupport)
      return;
    QString Name = FList->StyleSheet.Sets[size_t(Row)].Name + QStringLiteral(" <Użytkownika>");
    if (!GuiSupport->InputQuery(QStringLiteral("Nowy styl"), QStringLiteral("Podaj nową nazwe stylu"), Name))
      return;
    // A copy of its own is needed: it gets the new name while the source set keeps its name.
    TReportStyles Copy = FList->StyleSheet.Sets[size_t(Row)];
    Copy.Name = Name;
    FList->StyleSheet.Sets.push_back(Copy);
    // Selects the new set and leaves the default button enabled, so pressing OK makes the copy the
    // report's style.
    FillStyles(Name);
  });
  connect(btDeleteStyle, &QPushButton::clicked, this, [this] {
    const int Row = lbStyles->currentRow();
    if (!FList || Row <= 6)
      return; // the first seven sets stay
    FList->StyleSheet.Delete(Row);
    // An empty name returns the selection to the list's own StyleSetName, or to the first row when
    // that set is gone.
    FillStyles(QString());
  });
  connect(chGroupActive, &QCheckBox::toggled, this, [this] { GroupingChanged(); });
  connect(cbPaper, &QComboBox::currentIndexChanged, this, [this] { PaperChosen(); });
  for (QDoubleSpinBox *E : {edWidth, edHeight})
    connect(E, &QDoubleSpinBox::valueChanged, this, [this] {
      // A size typed by hand no longer belongs to the chosen paper, so the box goes to its first
      // entry. Without the two flags, sizes filled in by LoadFrom or PaperChosen would reset the
      // paper too.
      if (!FLoading && !FInPaper)
        cbPaper->setCurrentIndex(0);
    });
  // The two orientation buttons exclude each other, so a switch always toggles this one;
  // connecting both would evaluate the paper twice.
  connect(rbPortrait, &QRadioButton::toggled, this, [this] {
    if (!FLoading)
      PaperChosen();
  });
}

TECustomWDReport::~TECustomWDReport() { delete SavedParams; }

// Rebuilds the style list from the sheet and selects the set named Selected, or the list's current
// set when the name is empty. FList must be bound.
void TECustomWDReport::FillStyles(const QString &Selected) {
  // Keeps StyleSelected from running while the rows and the sheet do not match yet.
  lbStyles->blockSignals(true);
  lbStyles->clear();
  for (const TReportStyles &S : FList->StyleSheet.Sets)
    lbStyles->addItem(S.Name);
  lbStyles->blockSignals(false);
  const int Index = FList->StyleSheet.IndexOf(Selected.isEmpty() ? FList->StyleSetName : Selected);
  // IndexOf's "not found" turns into the first row, or into no row when the sheet has no sets.
  lbStyles->setCurrentRow(std::max(Index, FList->StyleSheet.Sets.empty() ? -1 : 0));
  // Called directly as well, because an empty sheet leaves the row at -1 and then no change signal
  // comes.
  StyleSelected();
  // StyleSelected may just have enabled the button, but here the selection is only the style
  // already in use, not a choice for ApplyTo to carry out.
  if (Selected.isEmpty())
    btSetDefault->setEnabled(false);
}

void TECustomWDReport::StyleSelected() {
  const int Row = lbStyles->currentRow();
  lblStyle->setText(QStringLiteral("Aktualnie ustawiony styl: ") +
                    (Row >= 0 ? QStringLiteral("\"%1\"").arg(lbStyles->item(Row)->text()) : QString()));
  // The state is more than looks: ApplyTo reads an enabled button as a style picked but not yet
  // applied.
  btSetDefault->setEnabled(Row > 0);
  // Matches the check in the delete handler: rows 0 to 6 cannot be deleted.
  btDeleteStyle->setEnabled(Row > 6);
  btEditSelected->setEnabled(Row >= 0);
  btCopyStyle->setEnabled(Row >= 0);
  for (QWidget *W : {pbHeader, pbBody, pbSummary})
    W->update();
}

void TECustomWDReport::GroupingChanged() {
  const bool On = chGroupActive->isChecked();
  for (QWidget *W : std::initializer_list<QWidget *>{chGroupFooter, chGroupBreak, cbGroupField})
    W->setEnabled(On);
}

// Fills the width and height edits from the chosen paper and orientation. It does nothing while
// values are being loaded, while it is already running, or before a list is bound.
void TECustomWDReport::PaperChosen() {
  if (FInPaper || FLoading || !FList)
    return;
  // Setting the edits below fires their change handler, which would otherwise switch the paper
  // back to the first entry.
  FInPaper = true;
  const TReportPrinter &Printer = FList->Report()->Printer;
  const int Code = Printer.PaperCode(cbPaper->currentText());
  const TPrinterOrientation O = rbLandscape->isChecked() ? poLandscape : poPortrait;
  double W = edWidth->value() * 10, H = edHeight->value() * 10;
  if (Code != 256)
    std::swap(W, H);
  Printer.PaperSizeOf(Code, O, W, H);
  edWidth->setValue(W / 10);
  edHeight->setValue(H / 10);
  FInPaper = false;
}

void TECustomWDReport::FillPapers() {
  const TReportPrinter &Printer = FList->Report()->Printer;
  // The flag is restored, not cleared: LoadFrom calls this with it already set and still has
  // controls to fill afterwards.
  const bool Loading = FLoading;
  FLoading = true;
  // Clearing and refilling loses the selection, so callers have to select a paper again.
  cbPaper->clear();
  for (const TReportPrinter::TPaper &P : Printer.Papers())
    cbPaper->addItem(P.Name, P.Code);
  FLoading = Loading;
  lblPrinter->setText(QStringLiteral("dla drukarki...") + Printer.Name() + QStringLiteral(" na ") + Printer.Port());
}

void TECustomWDReport::PrinterChanged(const QPrinter &Printer) {
  if (!FList)
    return;
  FList->Report()->Printer.PrinterName = Printer.printerName();
  // The name is taken before FillPapers empties the box. The same paper is then looked up by name
  // in the new printer's list, and the first one is used if that printer lacks it.
  const QString Paper = cbPaper->currentText();
  FillPapers();
  const int Index = cbPaper->findText(Paper);
  FLoading = true;
  cbPaper->setCurrentIndex(std::max(Index, 0));
  FLoading = false;
}

void TECustomWDReport::LoadFrom(TReportPage &Page, TColumnList &List) {
  // The papers are the report's printer's: a list never reset has no report yet.
  if (!List.Report())
    List.ResetReport();
  // From here to the end the handlers of paper, size and orientation do nothing, so the page's
  // stored size is shown as it is and not recomputed from the paper.
  FLoading = true;
  // Bound before the fill calls, which read the list through this pointer.
  FList = &List;
  FPage = &Page;
  SavedParams->ColumnList = &List;
  SavedParams->Page = &Page;
  FillStyles(QString());
  FillPapers();
  int PaperIndex = cbPaper->findData(Page.PaperSize);
  // A paper the printer does not know falls back to the entry for a size of one's own, and to the
  // first entry if there is none.
  cbPaper->setCurrentIndex(PaperIndex >= 0 ? PaperIndex : std::max(0, cbPaper->findData(256)));
  edWidth->setValue(Page.PaperWidth / 10);
  edHeight->setValue(Page.PaperHeight / 10);
  edLeft->setValue(Page.LeftMargin / 10);
  edRight->setValue(Page.RightMargin / 10);
  edTop->setValue(Page.TopMargin / 10);
  edBottom->setValue(Page.BottomMargin / 10);
  rbPortrait->setChecked(Page.Orientation == poPortrait);
  rbLandscape->setChecked(Page.Orientation == poLandscape);
  cbWrapData->clear();
  // The row index equals the enum's value; ApplyTo casts it straight back, so rows must stay in
  // enum order.
  for (int I = 0; I <= int(TWordWrapMemoType::wwmtRow); ++I)
    cbWrapData->addItem(WordWrapMemoTypeName(TWordWrapMemoType(I)));
  cbWrapData->setCurrentIndex(int(List.WordWrapMemoType));
  cbWrapTitle->clear();
  // Only two choices, since the list keeps title wrapping as a bool: row 0 is false and row 1
  // true.
  cbWrapTitle->addItems({WordWrapMemoTypeName(TWordWrapMemoType::wwmtNone), WordWrapMemoTypeName(TWordWrapMemoType::wwmtRow)});
  cbWrapTitle->setCurrentIndex(List.WordWrapTitle ? 1 : 0);
  chShowLP->setChecked(List.ShowLP);
  chLocalLP->setChecked(List.LocalLP);
  if (HistoryDataSource) {
    auto *Browse = dynamic_cast<TPersistentDataSetBrowseShell *>(List.Shell());
    // A shell that is not a browse shell, or no shell at all, gives -1 as the history id.
    cbTitle->SetHistSysId(Browse ? Browse->ActivityIdent : -1);
    cbTitle->SetHistSubId(TitleHistorySubId);
    cbTitle->SetHistSource(HistoryDataSource);
  }
  cbTitle->setCurrentText(List.Title.isEmpty() ? EmptyTitle : List.Title);
  chSumAgg->setChecked(List.SumAgg_Active);
  chSumFolio->setChecked(List.SumFolio_Active);
  chGroupActive->setChecked(List.Group_Active);
  // Works only because SavedParams was given the column list above.
  chGroupFooter->setChecked(SavedParams->GetGroup_ShowFooter());
  chGroupBreak->setChecked(SavedParams->GetGroup_BreakPage());
  cbGroupField->clear();
  const QString GroupField = List.Group_Field();
  for (const auto &[Label, Field] : List.GroupFieldCandidates()) {
    cbGroupField->addItem(Label, Field->FieldName());
    if (Field->FieldName() == GroupField)
      cbGroupField->setCurrentIndex(cbGroupField->count() - 1);
  }
  // Adding the first item selects it, so the selection is taken back here; ApplyTo then leaves the
  // group field alone unless the user picks one.
  if (GroupField.isEmpty())
    cbGroupField->setCurrentIndex(-1);
  chGroupValue->setChecked(List.Group_ShowFieldInHeader);
  chGroupLabel->setChecked(List.Group_ShowFieldLabelInHeader);
  chFitLast->setChecked(List.FitLastColumn);
  chDateStamp->setChecked(List.PrintDateStamp);
  chAllSums->setChecked(List.PrintNumericFieldAsSummary);
  chPageNo->setChecked(List.PrintPageNo);
  // Called directly because the box signals only a change: loading "off" into an unchecked box
  // would leave the group controls enabled.
  GroupingChanged();
  FLoading = false;
}

// Writes the controls back to the page and the list. A list without a report gets one first, since
// the paper code is asked from the report's printer.
void TECustomWDReport::ApplyTo(TReportPage &Page, TColumnList &List) {
  if (!List.Report())
    List.ResetReport();
  // Kept in a variable because removing and inserting items below can change the box's text.
  const QString Title = cbTitle->currentText();
  if (cbTitle->HistSource())
    cbTitle->StoreValue(Title);
  // An earlier entry with the same title is removed before the insert, so the title moves to the
  // top instead of appearing twice.
  const int Old = cbTitle->findText(Title);
  if (Old >= 0)
    cbTitle->removeItem(Old);
  cbTitle->insertItem(0, Title);
  cbTitle->setCurrentIndex(0);
  Page.PaperWidth = edWidth->value() * 10;
  Page.PaperHeight = edHeight->value() * 10;
  Page.PaperSize = List.Report()->Printer.PaperCode(cbPaper->currentText());
  Page.Orientation = rbLandscape->isChecked() ? poLandscape : poPortrait;
  Page.LeftMargin = edLeft->value() * 10;
  Page.RightMargin = edRight->value() * 10;
  Page.TopMargin = edTop->value() * 10;
  Page.BottomMargin = edBottom->value() * 10;
  // No selection (-1) becomes 0, which is wwmtNone.
  List.WordWrapMemoType = TWordWrapMemoType(std::max(0, cbWrapData->currentIndex()));
  List.WordWrapTitle = cbWrapTitle->currentIndex() > 0;
  List.ShowLP = chShowLP->isChecked();
  List.LocalLP = chLocalLP->isChecked();
  // An enabled default button marks a style that was selected but not applied by its own button.
  // The name has to be set before ApplyStyleSet, which looks the set up by it.
  if (btSetDefault->isEnabled() && lbStyles->currentRow() >= 0) {
    List.StyleSetName = lbStyles->currentItem()->text();
    List.ApplyStyleSet();
  }
  List.Title = Title;
  List.SumAgg_Active = chSumAgg->isChecked();
  List.SumFolio_Active = chSumFolio->isChecked();
  List.Group_Active = chGroupActive->isChecked();
  List.Group_ShowFooter = chGroupFooter->isChecked();
  List.Group_BreakPage = chGroupBreak->isChecked();
  // Goes through the setter, not a plain field, because a new group field also re-sorts the data
  // set. With nothing selected the old field stays.
  if (cbGroupField->currentIndex() >= 0)
    List.SetGroup_Field(cbGroupField->currentData().toString());
  List.Group_ShowFieldInHeader = chGroupValue->isChecked();
  List.Group_ShowFieldLabelInHeader = chGroupLabel->isChecked();
  List.FitLastColumn = chFitLast->isChecked();
  List.PrintDateStamp = chDateStamp->isChecked();
  List.PrintNumericFieldAsSummary = chAllSums->isChecked();
  List.PrintPageNo = chPageNo->isChecked();
}

bool ShowReportSettings(TReportPage &Page, TColumnList &ColumnList, const QString &ReportName) {
  (void)ReportName;
  TECustomWDReport Dialog;
  Dialog.LoadFrom(Page, ColumnList);
  if (!Dialog.Execute())
    return false;
  Dialog.ApplyTo(Page, ColumnList);
  return true;
}

// ---- Section style dialog -----------------------------------------------------------------

TEStylesWDReport::TEStylesWDReport(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EStylesWDReport"));
  setWindowTitle(QStringLiteral("Sekcje wydruku raportu"));
  auto *Row = new QHBoxLayout;
  ClientLayout()->addLayout(Row);
  lbSections = new QListWidget(ClientArea());
  lbSections->setObjectName(QStringLiteral("lbSections"));
  Row->addWidget(lbSections);
  auto *Side = new QVBoxLayout;
  Row->addLayout(Side);
  cbFont = new QFontComboBox(ClientArea());
  cbFont->setObjectName(QStringLiteral("cbFont"));
  cbFont->setEditable(true);
  Side->addWidget(cbFont);
  btColor = Button(ClientArea(), Side, QStringLiteral("Kolory ..."), "btColor");
  auto *Frames = new QHBoxLayout;
  Side->addLayout(Frames);
  btTop = Button(ClientArea(), Frames, QStringLiteral("Góra"), "btTop");
  btBottom = Button(ClientArea(), Frames, QStringLiteral("Dół"), "btBottom");
  btLeft = Button(ClientArea(), Frames, QStringLiteral("Lewa"), "btLeft");
  btRight = Button(ClientArea(), Frames, QStringLiteral("Prawa"), "btRight");
  btAll = Button(ClientArea(), Frames, QStringLiteral("Wszystkie"), "btAll");
  btNone = Button(ClientArea(), Frames, QStringLiteral("Brak"), "btNone");
  // The side buttons show a state and can stay pressed; "all" and "none" are plain commands that
  // set the sides as a whole.
  for (QPushButton *B : {btTop, btBottom, btLeft, btRight})
    B->setCheckable(true);
  auto *Preview = new TPaintBox(ClientArea());
  Preview->setObjectName(QStringLiteral("pbPreview"));
  Preview->setFixedSize(120, 40);
  Preview->OnPaint = [this](QPainter &P, const QRect &R) {
    if (const TReportStyle *S = Current())
      PaintStyleCell(P, R, *S, QStringLiteral("Text"), Qt::AlignHCenter);
  };
  pbPreview = Preview;
  Side->addWidget(Preview);

  connect(lbSections, &QListWidget::currentRowChanged, this, [this] { ShowCurrent(); });
  connect(cbFont, &QComboBox::currentTextChanged, this, [this](const QString &Name) {
    // The font box is editable, so its text can be empty while the user types; the style then
    // keeps its last font name.
    if (TReportStyle *S = Current(); S && !Name.isEmpty() && !signalsBlocked()) {
      S->Font.SetName(Name);
      pbPreview->update();
    }
  });
  connect(btColor, &QPushButton::clicked, this, [this] {
    TReportStyle *S = Current();
    if (!S)
      return;
    if (ExecuteColorDialog(S->Color))
      pbPreview->update();
  });
  connect(btTop, &QPushButton::clicked, this, [this] { ToggleSide(ftTop); });
  connect(btBottom, &QPushButton::clicked, this, [this] { ToggleSide(ftBottom); });
  connect(btLeft, &QPushButton::clicked, this, [this] { ToggleSide(ftLeft); });
  connect(btRight, &QPushButton::clicked, this, [this] { ToggleSide(ftRight); });
  connect(btAll, &QPushButton::clicked, this, [this] {
    if (TReportStyle *S = Current())
      S->Frame.Sides = ftAll;
    ShowCurrent();
  });
  connect(btNone, &QPushButton::clicked, this, [this] {
    if (TReportStyle *S = Current())
      S->Frame.Sides = 0;
    ShowCurrent();
  });
}

// The selected row is the index into the dialog's copy of the styles. The pointer leads into that
// vector, so it must not be kept across a change of its items; null means nothing is selected.
TReportStyle *TEStylesWDReport::Current() {
  const int Row = lbSections->currentRow();
  return Row >= 0 && Row < int(Styles.Items.size()) ? &Styles.Items[size_t(Row)] : nullptr;
}

void TEStylesWDReport::ShowCurrent() {
  const TReportStyle *S = Current();
  if (!S)
    return;
  // Showing the font must not run the text handler, which would write the shown name back into the
  // style.
  cbFont->blockSignals(true);
  cbFont->setCurrentText(S->Font.Name());
  cbFont->blockSignals(false);
  const std::pair<QPushButton *, uint8_t> Sides[] = {{btTop, ftTop}, {btBottom, ftBottom}, {btLeft, ftLeft}, {btRight, ftRight}};
  for (const auto &[B, Side] : Sides)
    B->setChecked(S->Frame.Sides & Side);
  btColor->setStyleSheet(QStringLiteral("background-color: %1").arg(ColorToQColor(S->Color).name()));
  pbPreview->update();
}

// Flips one side and leaves the others: top and left with top toggled gives left only. ShowCurrent
// then sets the pressed buttons from the style, so the two cannot drift apart.
void TEStylesWDReport::ToggleSide(uint8_t Side) {
  if (TReportStyle *S = Current())
    S->Frame.Sides ^= Side;
  ShowCurrent();
}

void TEStylesWDReport::LoadFrom(const TReportStyles &Source) {
  // Edits work on this copy; the source stays as it was until EditStyleSet assigns the copy back
  // on OK.
  Styles = Source;
  lbSections->clear();
  // One row per style in the same order, as Current uses the row as index.
  for (const TReportStyle &S : Styles.Items) {
    const int Index = SectionIndexOf(S.Name);
    // A style of no section shows under its own name.
    lbSections->addItem(Index < ReportSectionCount ? SectionDisplayName(Index) : S.Name);
  }
  lbSections->setCurrentRow(Styles.Items.empty() ? -1 : 0);
  ShowCurrent();
}

bool EditStyleSet(TReportStyles &Styles) {
  TEStylesWDReport Dialog;
  Dialog.LoadFrom(Styles);
  if (!Dialog.Execute())
    return false;
  Styles = Dialog.Styles;
  return true;
}
