/*
 * Turns the dialog's choices into one display format string and shows a sample of it as the user
 * works. A change of category goes through ShowCategory, which shows the controls that category
 * uses, resets some of the others and ends in ShowExample; the remaining controls call ShowExample
 * directly. ShowExample keeps its extra text in FExtra, which serves the sample alone:
 * ComposeFormat reads the controls afresh once the dialog has closed with OK. List positions carry
 * meaning throughout, as the row in LB is the category and the row in CBPrecision is the number of
 * decimals.
 */
#include "framework/controls/E_FormatField.h"

#include "framework/controls/E_OkCancelDlg.h"
#include "framework/core/JSysUtils.h"
#include "platform/gui/Button.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FormatFloat.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int EmptyEntryDecimals = 7;
// A position in CBPrecision, which equals the decimals it stands for: entry 2 is "0,00".
constexpr int DefaultDecimalsEntry = 2;
const QString TextSample = QStringLiteral("AAAAaaaaBBBBbbbbCCCcccc");
// Five integer digits let the thousands separator show, and four decimals let a shorter mask show
// its rounding.
constexpr double NumberSample = 12345.6789;

// The decimals entries: the sample at the left, the number of decimals 50 pixels right.
class TPrecisionDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Paints the whole entry without the base class, so background and selection colours have to be
  // set here. The note comes from the row number, not the text: row 3 gives "0,000" and "3 po
  // przecinku", while the last entry has no sample text and shows its note alone.
  void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override {
    const bool Selected = Option.state & QStyle::State_Selected;
    Painter->fillRect(Option.rect, Selected ? Option.palette.highlight() : Option.palette.base());
    Painter->setPen(Selected ? Option.palette.highlightedText().color() : Option.palette.text().color());
    const QRect R = Option.rect.adjusted(2, 2, 0, 0);
    Painter->drawText(R, Qt::AlignLeft | Qt::AlignTop, Index.data().toString());
    const QString Note = Index.row() == 0 ? QStringLiteral("(brak części ułamkowej)")
                                          : QStringLiteral("%1 po przecinku").arg(Index.row());
    Painter->drawText(R.adjusted(50, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, Note);
  }
};

} // namespace

TEFormatField::TEFormatField(QWidget *AOwner) : TForm(AOwner) {
  setObjectName(QStringLiteral("EFormatField"));
  setWindowTitle(QStringLiteral("Format pola"));
  auto *Main = new QVBoxLayout(this);
  auto *Boxes = new QHBoxLayout;
  Main->addLayout(Boxes, 1);

  auto *KindBox = new QGroupBox(QStringLiteral("Rodzaj  "), this);
  auto *KindLayout = new QVBoxLayout(KindBox);
  LB = new TListBox(KindBox);
  LB->setObjectName(QStringLiteral("LB"));
  // The order must match the values of TFormatCategory, because Category and SetCategory cast
  // between row and enum.
  for (const char16_t *Name : {u"Ogólny", u"Liczbowy ", u"Księgowy", u"Data", u"Procentowy", u"Tekstowy"})
    LB->Add(QString::fromUtf16(Name));
  KindLayout->addWidget(LB);
  Boxes->addWidget(KindBox);

  auto *FormatBox = new QGroupBox(QStringLiteral("Format  "), this);
  auto *FormatLayout = new QVBoxLayout(FormatBox);
  POgolny = new TPanel(FormatBox);
  POgolny->setObjectName(QStringLiteral("POgolny"));
  auto *OgolnyLayout = new QVBoxLayout(POgolny);
  LOgolny = new QLabel(POgolny);
  OgolnyLayout->addWidget(LOgolny);
  FormatLayout->addWidget(POgolny);

  PFormat = new TPanel(FormatBox);
  PFormat->setObjectName(QStringLiteral("PFormat"));
  PFormat->SetBevelOuter(bvNone);
  auto *Form = new QFormLayout(PFormat);
  CBPrecision = new QComboBox(PFormat);
  CBPrecision->setObjectName(QStringLiteral("CBPrecision"));
  // Keep one entry per number of decimals, starting at none: Decimals returns the position and
  // never parses the sample.
  for (const char *Sample : {"0 ", "0,0", "0,00", "0,000", "0,0000", "0,00000", "0,000000", ""})
    CBPrecision->addItem(QString::fromLatin1(Sample));
  CBPrecision->setItemDelegate(new TPrecisionDelegate(CBPrecision));
  // Adding the first item to an empty combo box selects it. Clearing that selection lets
  // ShowCategory tell "nothing chosen yet" from "no decimals" and apply its default.
  CBPrecision->setCurrentIndex(-1);
  Form->addRow(QStringLiteral("&Miejsca dziesiętne:"), CBPrecision);
  CBSeparator = new QCheckBox(QStringLiteral("&Użyj Separatora 1000 ( )"), PFormat);
  CBSeparator->setObjectName(QStringLiteral("CBSeparator"));
  Form->addRow(CBSeparator);
  // A double quote would end the quoted literal the text is written into.
  const QRegularExpression NoQuote(QStringLiteral("[^\"]*"));
  EPostFix = new QLineEdit(PFormat);
  EPostFix->setObjectName(QStringLiteral("EPostFix"));
  EPostFix->setValidator(new QRegularExpressionValidator(NoQuote, EPostFix));
  Form->addRow(QStringLiteral("Dodatkowy format:"), EPostFix);
  CBWaluta = new QComboBox(PFormat);
  CBWaluta->setObjectName(QStringLiteral("CBWaluta"));
  // Must come before setValidator, which needs the line edit that an editable combo box has.
  CBWaluta->setEditable(true);
  CBWaluta->addItems({QStringLiteral("zł"), QStringLiteral("€"), QStringLiteral("$")});
  CBWaluta->setValidator(new QRegularExpressionValidator(NoQuote, CBWaluta));
  Form->addRow(QStringLiteral("Waluta:"), CBWaluta);
  CBDate = new QComboBox(PFormat);
  CBDate->setObjectName(QStringLiteral("CBDate"));
  // The entries are the date masks themselves: the current text goes unchanged to FormatDateTime
  // and into the composed format.
  CBDate->addItems({QStringLiteral("dd-mm-yyyy"), QStringLiteral("yyyy-mm-dd"), QStringLiteral("dd-mm-yy"),
                    QStringLiteral("dd-mmm-yy"), QStringLiteral("dd-mmm-yyyy"), QStringLiteral("dd-mmmm-yy"),
                    QStringLiteral("dd-mmmm-yyyy")});
  Form->addRow(QStringLiteral("Format daty:"), CBDate);
  FormatLayout->addWidget(PFormat);
  Boxes->addWidget(FormatBox, 1);

  PanelExampleFmt = new QLabel(this);
  PanelExampleFmt->setObjectName(QStringLiteral("PanelExampleFmt"));
  PanelExampleFmt->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Main->addWidget(PanelExampleFmt);

  auto *Bottom = new QHBoxLayout;
  Main->addLayout(Bottom);
  BtnHelp = new TButton(QStringLiteral("Pomoc"), this);
  BtnHelp->hide();
  Bottom->addWidget(BtnHelp);
  Bottom->addStretch(1);
  const TOkCancelButtons Buttons = AddOkCancelButtons(Bottom);
  BtnOK = Buttons.OK;
  BtnCancel = Buttons.Cancel;

  // Connected only after the controls are built and filled, since filling a combo box emits change
  // signals and the handlers read several controls and write PanelExampleFmt.
  connect(LB, &QListWidget::currentRowChanged, this, [this] { ShowCategory(); });
  connect(LB, &QListWidget::itemClicked, this, [this] { ShowCategory(); });
  connect(CBWaluta, &QComboBox::currentTextChanged, this, [this] { ShowExample(CBWaluta->currentText()); });
  connect(CBPrecision, &QComboBox::currentIndexChanged, this, [this] { ShowExample(QString()); });
  connect(CBSeparator, &QCheckBox::toggled, this, [this] { ShowExample(QString()); });
  connect(EPostFix, &QLineEdit::textChanged, this, [this] { ShowExample(QString()); });
  connect(CBDate, &QComboBox::currentIndexChanged, this, [this] { ShowExample(EPostFix->text()); });
  SetCategory(TFormatCategory::General);
  // Called directly so that the first state is set even if selecting the row emitted no signal.
  ShowCategory();
}

// A negative index, meaning no selected row, counts as General.
TFormatCategory TEFormatField::Category() const { return TFormatCategory(std::max(0, LB->ItemIndex())); }

void TEFormatField::SetCategory(TFormatCategory Value) { LB->SetItemIndex(int(Value)); }

int TEFormatField::Decimals() const { return std::max(0, CBPrecision->currentIndex()); }

// The sample and ComposeFormat both take their mask from here, so they agree on decimals and
// separator.
QString TEFormatField::Mask() const { return NumericMask(Decimals(), CBSeparator->isChecked()); }

void TEFormatField::ShowCategory() {
  const TFormatCategory C = Category();
  const bool General = C == TFormatCategory::General || C == TFormatCategory::Text;
  POgolny->setVisible(General);
  PFormat->setVisible(!General);
  LOgolny->setText(C == TFormatCategory::Text ? QStringLiteral("Format tekstu")
                                              : QStringLiteral("Format ogólny dla liczb i tekstu...."));
  const bool Numbers = C == TFormatCategory::Number || C == TFormatCategory::Accounting || C == TFormatCategory::Percent;
  CBPrecision->setVisible(Numbers);
  // Applies only while nothing is chosen, so an earlier choice survives a change of category.
  // Percent gets no default: with nothing chosen, Decimals gives 0 there.
  if ((C == TFormatCategory::Number || C == TFormatCategory::Accounting) && CBPrecision->currentIndex() < 0)
    CBPrecision->setCurrentIndex(DefaultDecimalsEntry);
  const bool Currency = C == TFormatCategory::Accounting;
  CBWaluta->setVisible(Currency);
  // Leaving Accounting drops the currency, so coming back starts with none selected.
  if (!Currency)
    CBWaluta->setCurrentIndex(-1);
  // Accounting forces the separator on and hides its check box. Number and Percent keep the
  // current state, so going from Accounting to Number leaves it checked; the other categories
  // clear it.
  if (Currency)
    CBSeparator->setChecked(true);
  else if (C != TFormatCategory::Number && C != TFormatCategory::Percent)
    CBSeparator->setChecked(false);
  CBSeparator->setVisible(C == TFormatCategory::Number || C == TFormatCategory::Percent);
  const bool Date = C == TFormatCategory::Date;
  CBDate->setVisible(Date);
  if (!Date)
    CBDate->setCurrentIndex(-1);
  // Hiding a field leaves its form label in place, so each label follows its field here.
  // isVisibleTo is used because isVisible would be false for every field until the dialog itself
  // is on screen.
  if (auto *Form = qobject_cast<QFormLayout *>(PFormat->layout()))
    for (QWidget *W : {static_cast<QWidget *>(CBPrecision), static_cast<QWidget *>(CBWaluta),
                       static_cast<QWidget *>(CBDate)})
      if (QWidget *Label = Form->labelForField(W))
        Label->setVisible(W->isVisibleTo(PFormat));
  // Has to stay last: the resets above can fire signals that run ShowExample with other text.
  // Going from Accounting to Percent, clearing the currency sets FExtra to empty before this call
  // sets it to "%".
  ShowExample(Currency ? CBWaluta->currentText() : C == TFormatCategory::Percent ? QStringLiteral("%") : QString());
}

void TEFormatField::ShowExample(const QString &Extra) {
  FExtra = Extra;
  PanelExampleFmt->setText(ExampleText());
}

QString TEFormatField::ExampleText() const {
  QString Sample;
  switch (Category()) {
  case TFormatCategory::General:
  case TFormatCategory::Text: Sample = TextSample; break;
  case TFormatCategory::Date: Sample = FormatDateTime(CBDate->currentText(), Date()); break;
  default: Sample = FormatFloat(Mask(), NumberSample); break;
  }
  // The arguments are filled in one pass, so a "%1" typed into the postfix stays as text. With
  // nothing extra and no postfix, the sample is followed by a quoted space.
  return QStringLiteral("%1\"%2 %3\"").arg(Sample, FExtra, EPostFix->text());
}

// General and Text give an empty format. The others put the mask first and the typed text after it
// in double quotes, so its characters are taken literally and not as mask symbols.
QString TEFormatField::ComposeFormat() const {
  const QString Postfix = EPostFix->text();
  switch (Category()) {
  case TFormatCategory::General:
  case TFormatCategory::Text: return QString();
  case TFormatCategory::Number: return QStringLiteral("%1\"%2\"").arg(Mask(), Postfix);
  case TFormatCategory::Date: return QStringLiteral("%1\"%2\"").arg(CBDate->currentText(), Postfix);
  case TFormatCategory::Accounting: {
    const QString Currency = CBWaluta->currentText();
    // Three sections split by semicolons, for positive, negative and zero values. With mask M,
    // currency "zł" and postfix "netto" the result is M"zł netto";-M"zł netto";" ", so a zero
    // shows as a blank.
    return QStringLiteral("%1\"%2 %3\";-%1\"%2 %3\";\" \"").arg(Mask(), Currency, Postfix);
  }
  case TFormatCategory::Percent: return QStringLiteral("%1\"%2 %3\"").arg(Mask(), QStringLiteral("%"), Postfix);
  }
  // Reached only if LB gains a row that has no case above.
  return QString();
}

bool ExecuteFormatDialog(QString &Format, TFieldType) {
  TEFormatField Dialog;
  Dialog.SetCategory(TFormatCategory::General);
  if (ShowModalForm(Dialog) != mrOk)
    return false;
  // Accepting the dialog on its opening category writes an empty string, which clears the format
  // the caller had.
  Format = Dialog.ComposeFormat();
  return true;
}
