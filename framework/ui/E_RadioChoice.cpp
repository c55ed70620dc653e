/*
 * Lets the user pick one line of a list and returns its index, or -1 on cancel. Setup fills the
 * list, selects a valid starting row and fits the window's height to the items; the event filter
 * then turns typed characters into a selection through AcceleratorItem. ChooseOptionDialog builds
 * and runs the form, and the two text variants only split their text into lines and pass these on
 * to it.
 */
#include "framework/ui/E_RadioChoice.h"

#include "framework/controls/E_OkCancelDlg.h"
#include "platform/gui/Button.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ModalRunner.h"
#include "platform/rtl/StringList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int ChoiceItemHeight = 22;
constexpr int ChoicePanelBorder = 4;

// The character after the first single "&"; a null character when there is none.
QChar Accelerator(const QString &Text) {
  // Stops one character before the end, so a trailing "&" with nothing after it is ignored.
  for (qsizetype I = 0; I + 1 < Text.size(); ++I)
    if (Text[I] == u'&') {
      if (Text[I + 1] != u'&')
        return Text[I + 1];
      // "&&" stands for a literal ampersand, and both characters are skipped: "A&&B &C" gives C,
      // not the second "&".
      ++I;
    }
  return QChar();
}

} // namespace

// Without an owner the active window becomes the parent, so the dialog still belongs to the window
// the user was working in.
TERadioChoice::TERadioChoice(QWidget *AOwner) : TForm(AOwner ? AOwner : QApplication::activeWindow()) {
  setObjectName(QStringLiteral("ERadioChoice"));
  setWindowTitle(QStringLiteral("Wybierz jedną z opcji..."));
  UseDialogFont(this);
  SetPosition(poScreenCenter);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(2, 2, 2, 2);
  Layout->setSpacing(0);
  auto *Panel = new QWidget(this);
  Panel->setObjectName(QStringLiteral("pnlChoice"));
  auto *PanelLayout = new QVBoxLayout(Panel);
  PanelLayout->setContentsMargins(ChoicePanelBorder, ChoicePanelBorder, ChoicePanelBorder, ChoicePanelBorder);
  PanelLayout->setSpacing(0);
  lblCaption = new QLabel(Panel);
  lblCaption->setObjectName(QStringLiteral("lblCaption"));
  lbItems = new TListBox(Panel);
  lbItems->setObjectName(QStringLiteral("lbItems"));
  lbItems->SetItemHeight(ChoiceItemHeight);
  lbItems->setFrameShape(QFrame::NoFrame);
  // The keys go to the list, not to the form, so the form has to watch them through this filter.
  lbItems->installEventFilter(this);
  lbItems->viewport()->installEventFilter(this);
  PanelLayout->addWidget(lblCaption);
  PanelLayout->addWidget(lbItems, 1);
  pnlButtons = new QWidget(this);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  pnlButtons->setFixedHeight(38);
  auto *Row = new QHBoxLayout(pnlButtons);
  auto *Help = new TButton(QStringLiteral("Pomoc"), pnlButtons);
  Help->setObjectName(QStringLiteral("btHelp"));
  Help->hide();
  Row->addWidget(Help);
  Row->addStretch(1);
  AddOkCancelButtons(Row);
  Layout->addWidget(Panel, 1);
  Layout->addWidget(pnlButtons);
  resize(366, 134);

  lbItems->OnDrawItem = [](TListBox &Box, QPainter &P, int Index, const QRect &R, bool Selected) {
    const QPalette &Pal = Box.palette();
    P.fillRect(R, Selected ? Pal.highlight() : Pal.button());
    P.setPen(Selected ? Pal.highlightedText().color() : Pal.buttonText().color());
    QString Text = QStringLiteral("  ") + Box.Item(Index) + QLatin1Char(' ');
    // Each tab is drawn as eight blanks.
    Text.replace(QLatin1Char('\t'), QStringLiteral("        "));
    const QRect TextRect = R.adjusted(0, 4, 0, 0);
    // TextShowMnemonic turns "&x" into an underlined x. The shortening gets the same flag, so it
    // measures the text as it is drawn, without the marker.
    P.drawText(TextRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
               P.fontMetrics().elidedText(Text, Qt::ElideRight, TextRect.width(), Qt::TextShowMnemonic));
  };
  connect(lbItems, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(mrOk); });
}

void TERadioChoice::Setup(const QString &Caption, const QStringList &Items, int Index) {
  lblCaption->setText(Caption);
  // The height is fixed now because the window height below is calculated from it.
  lblCaption->setFixedHeight(lblCaption->sizeHint().height() + 4);
  lbItems->clear();
  lbItems->addItems(Items);
  // An index outside the list falls back to the first row, and an empty list selects none: with
  // three items, both -1 and 3 give row 0.
  lbItems->setCurrentRow(Index >= 0 && Index < Items.size() ? Index : (Items.isEmpty() ? -1 : 0));
  // Five items under a caption 20 pixels high need 5 * 22 + 20 + 2 * 4 + 38 = 176 pixels.
  const int Wanted =
      int(Items.size()) * ChoiceItemHeight + lblCaption->height() + 2 * ChoicePanelBorder + pnlButtons->height();
  const QScreen *Screen = screen() ? screen() : QGuiApplication::primaryScreen();
  // Keeps 64 pixels of the usable screen height free; a list too long for that scrolls. With no
  // screen known, the wanted height is used as it is.
  const int Limit = Screen ? Screen->availableGeometry().height() - 64 : Wanted;
  resize(width(), std::min(Wanted, Limit));
}

int TERadioChoice::AcceleratorItem(QChar Char) const {
  // Going backwards makes the last match win: with "&Open" and "&Other", typing o or O selects the
  // second.
  for (int I = lbItems->Count() - 1; I >= 0; --I) {
    const QChar A = Accelerator(lbItems->Item(I));
    if (!A.isNull() && A.toCaseFolded() == Char.toCaseFolded())
      return I;
  }
  return -1;
}

bool TERadioChoice::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == lbItems && Event->type() == QEvent::KeyPress) {
    const QString Text = static_cast<QKeyEvent *>(Event)->text();
    // Only single visible characters are taken. Arrow keys have no text, and Enter and Escape
    // carry control characters, so these pass on to the normal handling, as does the space.
    if (Text.size() == 1 && Text[0].isPrint() && !Text[0].isSpace()) {
      const int I = AcceleratorItem(Text[0]);
      if (I >= 0)
        lbItems->setCurrentRow(I);
      return true; // no keyboard search of Qt's own
    }
  }
  return TForm::eventFilter(Watched, Event);
}

int ChooseOptionDialog(const QString &Caption, const QStringList &Items, int &Index) {
  TERadioChoice Form;
  Form.Setup(Caption, Items, Index);
  // The answer is also the index: -1 tells a cancel.
  Index = ShowModalForm(Form) == mrOk ? Form.lbItems->ItemIndex() : -1;
  return Index;
}

int ChooseOptionTextDialog(const QString &Caption, const QString &ItemsText, int &Index) {
  TStringList Lines;
  Lines.SetText(ItemsText);
  return ChooseOptionDialog(Caption, Lines.ToStringList(), Index);
}

int ChooseOptionNameDialog(const QString &Caption, const QString &NameValueText, QString &Name) {
  TStringList Lines;
  Lines.SetText(NameValueText);
  QStringList Values;
  // No row is asked for, so Setup starts on the first one.
  int Index = -1;
  for (int I = 0; I < Lines.Count(); ++I)
    Values << Lines.ValueFromIndex(I);
  // Values holds one entry for each line in the same order, so the chosen index also fits Lines
  // and finds the name there.
  const int Chosen = ChooseOptionDialog(Caption, Values, Index);
  // Callers test the name for "-1": a cancel.
  Name = Chosen >= 0 ? Lines.Names(Chosen) : QStringLiteral("-1");
  return Chosen;
}
