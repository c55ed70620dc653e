/*
 * Lists a menu level by level in a tree widget and hands back the Tag of the report the user
 * picks. ListMenu fills the list for one level and selects its first row; that selection runs
 * RowSelected, which records the item in FChosenItem and decides which buttons show. Next and Back
 * only work out another level from FChosenItem and call ListMenu again. The two public functions
 * fill the form first, from a given popup menu or from text, and then share RunReportChoice, which
 * shows it modally and reads the result.
 */
#include "framework/ui/E_ChoicePrintReport.h"

#include "framework/controls/E_OkCancelDlg.h"
#include "platform/gui/Button.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/PopupMenu.h"
#include "platform/rtl/StringList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holds the row's TMenuItem as a plain pointer; the row does not own it, so the menu must outlive
// the list's rows.
constexpr int ItemRole = Qt::UserRole + 1;
// 0 marks a folder and a value above 0 a report; RowSelected picks the button to show by it.
constexpr int ImageRole = Qt::UserRole + 2;

// The list's pictures, painted: 0 a folder, any other a printed page.
QPixmap ReportGlyph(int Image) {
  QPixmap P(32, 32);
  P.fill(Qt::transparent);
  QPainter Painter(&P);
  Painter.setRenderHint(QPainter::Antialiasing);
  if (Image == 0) {
    Painter.setBrush(QColor(0xF0, 0xC8, 0x50));
    Painter.setPen(QColor(0x90, 0x70, 0x20));
    Painter.drawRect(3, 9, 26, 18);
    Painter.drawRect(3, 6, 10, 4);
  } else {
    Painter.setBrush(Qt::white);
    Painter.setPen(QColor(0x40, 0x40, 0x40));
    Painter.drawRect(7, 3, 18, 26);
    for (int Y = 9; Y < 26; Y += 4)
      Painter.drawLine(10, Y, 22, Y);
  }
  return P;
}

QPixmap PrinterGlyph() {
  QPixmap P(32, 32);
  P.fill(Qt::transparent);
  QPainter Painter(&P);
  Painter.setPen(QColor(0x30, 0x30, 0x30));
  Painter.setBrush(Qt::white);
  Painter.drawRect(9, 2, 14, 10);
  Painter.setBrush(QColor(0xA0, 0xA0, 0xA0));
  Painter.drawRect(2, 12, 28, 12);
  Painter.setBrush(Qt::white);
  Painter.drawRect(8, 20, 16, 10);
  return P;
}

TMenuItem *ItemOf(const QTreeWidgetItem *Row) {
  return Row ? static_cast<TMenuItem *>(Row->data(0, ItemRole).value<void *>()) : nullptr;
}

} // namespace

TEChoicePrintReport::TEChoicePrintReport(QWidget *AOwner) : TForm(AOwner ? AOwner : QApplication::activeWindow()) {
  setObjectName(QStringLiteral("EChoicePrintReport"));
  setWindowTitle(QStringLiteral("Wybór raportu ..."));
  UseDialogFont(this);
  SetPosition(poScreenCenter);
  FOwnMenu = new TPopupMenu(this);
  auto *Layout = new QVBoxLayout(this);
  auto *Top = new QWidget(this);
  Top->setObjectName(QStringLiteral("pnlTop"));
  Top->setFixedHeight(48);
  imgCaller = new QLabel(Top);
  imgCaller->setObjectName(QStringLiteral("imgCaller"));
  imgCaller->setGeometry(4, 4, 32, 32);
  // Created after imgCaller and so stacked above it: the two pictures overlap from x 16 to 36 and
  // y 14 to 36.
  imgPrinter = new QLabel(Top);
  imgPrinter->setObjectName(QStringLiteral("imgPrinter"));
  imgPrinter->setGeometry(16, 14, 32, 32);
  imgPrinter->setPixmap(PrinterGlyph());
  lblInfo = new QLabel(QStringLiteral("Domyślny raport widoku"), Top);
  lblInfo->setObjectName(QStringLiteral("lblInfo"));
  lblInfo->setWordWrap(true);
  lblInfo->setGeometry(56, 4, 460, 40);
  lvReports = new QTreeWidget(this);
  lvReports->setObjectName(QStringLiteral("lvReports"));
  lvReports->setHeaderHidden(true);
  lvReports->setColumnCount(1);
  lvReports->setRootIsDecorated(false);
  lvReports->setIconSize(QSize(32, 32));
  lvReports->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  auto *Row = new QHBoxLayout;
  btBack = new QPushButton(QStringLiteral("< &Wróć"), this);
  btBack->setObjectName(QStringLiteral("btBack"));
  auto *Choose = new TButton(QStringLiteral("Wybierz"), this);
  Choose->setObjectName(QStringLiteral("btChoose"));
  Choose->SetModalResult(mrOk);
  btChoose = Choose;
  btNext = new QPushButton(QStringLiteral("Dalej >"), this);
  btNext->setObjectName(QStringLiteral("btNext"));
  auto *Cancel = new TButton(QStringLiteral("&Anuluj"), this);
  Cancel->setObjectName(QStringLiteral("btCancel"));
  Cancel->SetModalResult(mrCancel);
  btCancel = Cancel;
  for (QPushButton *B : {btBack, btChoose, btNext, btCancel})
    B->setAutoDefault(false);
  Row->addWidget(btCancel);
  Row->addStretch(1);
  Row->addWidget(btBack);
  // "Wybierz" and "Dalej >" share one place: only one of them is ever shown.
  Row->addWidget(btChoose);
  Row->addWidget(btNext);
  Layout->addWidget(Top);
  Layout->addWidget(lvReports, 1);
  Layout->addLayout(Row);
  resize(529, 397);
  btBack->hide();
  btChoose->hide();
  btNext->hide();
  connect(lvReports, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *R) { RowSelected(R); });
  connect(lvReports, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *R) {
    if (R && R->data(0, ImageRole).toInt() == 0)
      Next();
  });
  // isHidden tells a button's own hidden flag, which RowSelected sets. A report goes through
  // btChoose->click(), so the button's modal result takes effect just as on a real click.
  connect(lvReports, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (!btNext->isHidden())
      Next();
    else if (!btChoose->isHidden())
      btChoose->click();
  });
  connect(btNext, &QPushButton::clicked, this, [this] { Next(); });
  connect(btBack, &QPushButton::clicked, this, [this] { Back(); });
}

void TEChoicePrintReport::SetPicture(const QPixmap &Picture) {
  imgCaller->setPixmap(Picture);
  setWindowIcon(QIcon(imgPrinter->pixmap()));
}

// Replaces the list with one level of the menu; a null Menu gives an empty list. Next passes
// FChosenItem, but by value, so clearing the member does not lose Menu.
void TEChoicePrintReport::ListMenu(TMenuItem *Menu) {
  FCurrentMenu = Menu;
  FChosenItem = nullptr;
  lvReports->clear();
  btChoose->hide();
  btNext->hide();
  btBack->hide();
  for (int I = 0; Menu && I < Menu->Count(); ++I) {
    TMenuItem *Item = Menu->Items(I);
    if (!Item->Visible() || !Item->Enabled() || Item->IsSeparator())
      continue;
    const bool Folder = Item->Count() > 0;
    // A report's value is its image index plus 1, so index 0 gives 1 and cannot be taken for a
    // folder; index 4 gives 5, and a negative index also gives 1.
    const int Image = Folder ? 0 : (Item->ImageIndex() < 0 ? 1 : Item->ImageIndex() + 1);
    auto *Row = new QTreeWidgetItem(lvReports);
    Row->setText(0, Folder ? QStringLiteral("     ") + Item->Caption() : Item->Caption());
    Row->setToolTip(0, Item->Hint().isEmpty() ? Item->Caption() : Item->Hint());
    Row->setIcon(0, QIcon(ReportGlyph(Image)));
    Row->setData(0, ItemRole, QVariant::fromValue(static_cast<void *>(Item)));
    Row->setData(0, ImageRole, Image);
  }
  // Selecting the row comes last because it runs RowSelected, which needs the row's data. With no
  // rows FChosenItem stays null and Next, Choose and Back stay hidden.
  if (lvReports->topLevelItemCount() > 0) {
    lvReports->setCurrentItem(lvReports->topLevelItem(0));
    lvReports->setFocus();
  }
}

void TEChoicePrintReport::RowSelected(QTreeWidgetItem *Row) {
  TMenuItem *Item = ItemOf(Row);
  if (!Item)
    return;
  const int Image = Row->data(0, ImageRole).toInt();
  btNext->setVisible(Image == 0);
  btChoose->setVisible(Image > 0);
  FChosenItem = Item;
  QString Info = Item->Caption();
  if (!Item->Hint().isEmpty())
    Info = Info.isEmpty() ? Item->Hint() : Info + QLatin1Char('\r') + Item->Hint();
  lblInfo->setText(Info);
  // Back needs a level above the listed one. For root > A > B, where root has no parent, row B has
  // grandparent root, so Back shows; row A has no grandparent, so it does not.
  btBack->setVisible(Item->Parent() && Item->Parent()->Parent());
}

void TEChoicePrintReport::Next() {
  if (FChosenItem && FChosenItem->Count() > 0)
    ListMenu(FChosenItem);
}

// Goes up from the chosen item, not from FCurrentMenu: its parent is the level on show, and that
// one's parent is the level to list.
void TEChoicePrintReport::Back() {
  TMenuItem *Parent = FChosenItem ? FChosenItem->Parent() : nullptr;
  if (Parent && Parent->Parent())
    ListMenu(Parent->Parent());
}

void TEChoicePrintReport::SetItemsText(const QString &ItemsText) {
  FOwnMenu->Items()->Clear();
  TStringList Lines;
  Lines.SetText(QString(ItemsText).replace(QLatin1Char(';'), QLatin1String("\r\n")));
  // The Tag is the line's position, and a skipped empty line still counts: "A=2;;B=x" gives A Tag
  // 0 and image 2, B Tag 2 and image 0, since x is no number.
  for (int I = 0; I < Lines.Count(); ++I) {
    const QString Line = Lines.Strings(I);
    if (Line.isEmpty())
      continue;
    const qsizetype Eq = Line.indexOf(QLatin1Char('='));
    bool Ok = false;
    const int Image = Eq < 0 ? 0 : Line.mid(Eq + 1).trimmed().toInt(&Ok);
    auto *Item = new TMenuItem;
    Item->SetCaption(Eq < 0 ? Line : Line.left(Eq));
    Item->SetTag(I);
    Item->SetImageIndex(Ok ? Image : 0);
    FOwnMenu->Items()->Add(Item);
  }
  ListMenu(FOwnMenu->Items());
}

namespace {

bool RunReportChoice(TEChoicePrintReport &Form, int &Index, const QString &Caption, const QPixmap &Picture) {
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  Form.SetPicture(Picture);
  // Index is left as it was unless OK was pressed on an item without sub-items; the chosen item
  // may also be a folder.
  if (ShowModalForm(Form) != mrOk || !Form.ChosenItem() || Form.ChosenItem()->Count() > 0)
    return false;
  Index = Form.ChosenItem()->Tag();
  return true;
}

} // namespace

bool ChoosePrintFromMenuDialog(int &Index, QObject *Menu, const QString &Caption, const QPixmap &Picture) {
  auto *Popup = qobject_cast<TPopupMenu *>(Menu);
  if (!Popup)
    return false;
  TEChoicePrintReport Form;
  Form.ListMenu(Popup->Items());
  return RunReportChoice(Form, Index, Caption, Picture);
}

bool ChoosePrintReportDialog(int &Index, const QString &ItemsText, const QString &Caption, const QPixmap &Picture) {
  if (ItemsText.isEmpty())
    return false;
  // The Tag comes from items built in the form's own menu, so it is read inside RunReportChoice,
  // while Form still exists.
  TEChoicePrintReport Form;
  Form.SetItemsText(ItemsText);
  return RunReportChoice(Form, Index, Caption, Picture);
}
