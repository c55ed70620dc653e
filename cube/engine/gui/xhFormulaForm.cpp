/*
 * Edits a summary's formula as plain text beside a tree of summaries and functions, whose
 * double-clicked nodes are inserted as quoted references. Execute fills the form through Prepare,
 * shows it modally and hands over the parser that OK built; text that does not parse keeps the
 * form open. Every text change updates the colours and the error flag through FormulaHighlight.
 * The form and its highlighter hold plain pointers to the view and the item, so a loss reported by
 * FWatch discards the result, and Forget clears them.
 */
#include "cube/engine/gui/xhFormulaForm.h"

#include "cube/engine/xhFormula.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/engine/gui/xhTreeView.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/Button.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/ModalRunner.h"

#include <QEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace CubeTexts;

namespace {

// A summary: a sigma on a light page.
QPixmap PaintSummaries() {
  QPixmap Image(16, 16);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.fillRect(2, 1, 12, 14, QColor(0xff, 0xff, 0xe8));
  P.setPen(QColor(0x80, 0x80, 0x80));
  // A one pixel outline covers one more pixel than the size given, so 11 by 13 lies exactly on the
  // edge of the 12 by 14 page.
  P.drawRect(2, 1, 11, 13);
  P.setPen(QPen(QColor(0x00, 0x40, 0x90), 1.5));
  const QPointF Sigma[] = {{10.5, 4}, {5, 4}, {8, 8}, {5, 12}, {10.5, 12}};
  P.drawPolyline(Sigma, 5);
  return Image;
}

// An aggregate function: three bars.
QPixmap PaintAggregations() {
  QPixmap Image(16, 16);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  // All three bars end at y 15 (9 + 6, 5 + 10, 2 + 13), where the base line is drawn.
  P.fillRect(2, 9, 3, 6, QColor(0x30, 0x80, 0x30));
  P.fillRect(6, 5, 3, 10, QColor(0xd0, 0x90, 0x20));
  P.fillRect(10, 2, 3, 13, QColor(0x30, 0x60, 0xc0));
  P.setPen(QColor(0x40, 0x40, 0x40));
  P.drawLine(1, 15, 14, 15);
  return Image;
}

QColor ColorOf(TFormulaColor Color) {
  switch (Color) {
  case TFormulaColor::Reference: return QColor(0x80, 0x00, 0x80);
  case TFormulaColor::Error: return QColor(0xff, 0x00, 0x00);
  case TFormulaColor::Function: return QColor(0x00, 0x00, 0xff);
  default: return QColor(0x00, 0x00, 0x00);
  }
}

enum TNodeKind { nkSummary, nkFunction };

} // namespace

// --- Colouring -----------------------------------------------------------------

TFormulaHighlighter::TFormulaHighlighter(QTextDocument *Document) : QSyntaxHighlighter(Document) {}

// Only stores the pointers; the colours follow at the next highlighting. Neither object is owned,
// so the context must be cleared or replaced before they go.
void TFormulaHighlighter::SetContext(TSummaryView *View, TSummaryInfo *Item) {
  FView = View;
  FItem = Item;
}

void TFormulaHighlighter::highlightBlock(const QString &Text) {
  // Parentheses and references may span lines: the whole text decides.
  const TFormulaHighlight H = FormulaHighlight(document()->toPlainText(), FItem, FView);
  FHasError = H.HasError;
  // Styles are indexed over the whole text, while Text is one line. After a first line "1+2" the
  // second starts at 4, as the line break counts as one character.
  const int Start = currentBlock().position();
  for (int I = 0; I < Text.size();) {
    const TFormulaCharStyle Style = H.Styles.value(Start + I);
    // Neighbouring characters of equal style are joined into one run, so each run needs a single
    // setFormat.
    int End = I + 1;
    while (End < Text.size() && H.Styles.value(Start + End) == Style)
      ++End;
    QTextCharFormat Format;
    Format.setForeground(ColorOf(Style.Color));
    Format.setFontWeight(Style.Bold ? QFont::Bold : QFont::Normal);
    setFormat(I, End - I, Format);
    I = End;
  }
}

void HighlightFormula(QTextEdit *Edit, TSummaryView *View, bool &HasError, TSummaryInfo *Item) {
  // A highlighter is a child of its document, so one already attached is found and used again
  // instead of two colouring the same text.
  auto *Highlighter = Edit->document()->findChild<TFormulaHighlighter *>();
  if (!Highlighter)
    Highlighter = new TFormulaHighlighter(Edit->document());
  Highlighter->SetContext(View, Item);
  Highlighter->rehighlight();
  HasError = FormulaHighlight(Edit->toPlainText(), Item, View).HasError;
}

void RegisterFormulaBitmaps() {
  // The initialiser of the static runs once per process, so further forms do not register the
  // bitmaps again.
  static const bool Registered = [] {
    RegisterBitmapResource(QStringLiteral("SUMMARIES"), PaintSummaries);
    RegisterBitmapResource(QStringLiteral("AGGREGATIONS"), PaintAggregations);
    return true;
  }();
  Q_UNUSED(Registered);
}

// --- TfmFormula --------------------------------------------------------------------

TfmFormula::TfmFormula(QWidget *Owner) : TForm(Owner) {
  // Must come before the image list is filled below, which loads these bitmaps by name.
  RegisterFormulaBitmaps();
  setObjectName(QStringLiteral("fmFormula"));
  resize(600, 340);

  FImages = std::make_unique<TImageList>(16, 16);
  // The order fixes the image indexes Prepare uses: 0 for a summary, 1 for a function.
  FImages->Add(LoadBitmapResource(QStringLiteral("SUMMARIES")));
  FImages->Add(LoadBitmapResource(QStringLiteral("AGGREGATIONS")));

  tvSummaries = new TxhTreeView(this);
  tvSummaries->setObjectName(QStringLiteral("tvSummaries"));
  tvSummaries->SetImages(FImages.get());
  // Mouse events of a scrolling widget arrive at its viewport, so the filter sits there and not on
  // the tree.
  tvSummaries->viewport()->installEventFilter(this);

  auto *EditPanel = new QWidget(this);
  EditPanel->setObjectName(QStringLiteral("pnFormula"));
  lblFormula = new QLabel(EditPanel);
  lblFormula->setObjectName(QStringLiteral("lblFormula"));
  edFormula = new QTextEdit(EditPanel);
  edFormula->setObjectName(QStringLiteral("edFormula"));
  // Pasted text loses its formatting, which leaves colours and weight to the highlighter.
  edFormula->setAcceptRichText(false);
  lblError = new QLabel(EditPanel);
  lblError->setObjectName(QStringLiteral("lblError"));
  lblError->setStyleSheet(QStringLiteral("color: #ff0000"));
  lblError->setWordWrap(true);
  lblError->hide();
  auto *EditLayout = new QVBoxLayout(EditPanel);
  EditLayout->setContentsMargins(0, 0, 0, 0);
  EditLayout->addWidget(lblFormula);
  EditLayout->addWidget(edFormula, 1);
  EditLayout->addWidget(lblError);

  auto *Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Splitter->addWidget(tvSummaries);
  Splitter->addWidget(EditPanel);
  Splitter->setSizes({220, 380});

  btnOk = new TButton(this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new TButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->SetModalResult(mrCancel);
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(btnOk);
  Buttons->addWidget(btnCancel);

  auto *Layout = new QVBoxLayout(this);
  Layout->addWidget(Splitter, 1);
  Layout->addLayout(Buttons);

  FHighlighter = new TFormulaHighlighter(edFormula->document());
  // OK gets no modal result here, unlike Cancel, so that btnOkClick can refuse to close the form.
  connect(btnOk, &QPushButton::clicked, this, &TfmFormula::btnOkClick);
  connect(edFormula, &QTextEdit::textChanged, this, &TfmFormula::edFormulaChange);
}

TfmFormula::~TfmFormula() = default;

// The texts are looked up at each showing, not in the constructor, so a form kept over a change of
// language shows the current one.
void TfmFormula::showEvent(QShowEvent *Event) {
  setWindowTitle(xhfFormulaEditor.Localized());
  lblFormula->setText(xhfFormula.Localized());
  btnOk->setText(GetLocalizedText(QStringLiteral("xhOK"), QStringLiteral("&OK")));
  btnCancel->setText(GetLocalizedText(QStringLiteral("xhCancel"), QStringLiteral("&Cancel")));
  TForm::showEvent(Event);
}

void TfmFormula::Prepare(TSummaryView *View, TSummaryInfo *Item) {
  FView = View;
  // A view that is not a TGridInfo gives null here, which WatchView ignores; such a view is not
  // watched.
  FWatch.WatchView(dynamic_cast<TGridInfo *>(View));
  FItem = Item;
  // Drops the result of an earlier run before the form is shown again.
  FParser.reset();
  lblError->hide();
  // Must precede setPlainText below, whose change signal already colours and checks the text with
  // this context.
  FHighlighter->SetContext(View, Item);

  tvSummaries->Items().BeginUpdate();
  tvSummaries->Items().Clear();
  if (TSummarySettings *Summaries = FormulaSummaries(Item, View))
    for (int I = 0; I < Summaries->Count(); ++I) {
      TSummaryInfo *Summary = Summaries->Items(I);
      // The edited summary and other calculated ones are not offered, so the tree inserts
      // references to plain summaries only.
      if (Summary == Item || Summary->IsCalculated())
        continue;
      TTreeNode *Node = tvSummaries->Items().AddChildObject(nullptr, Summary->DisplayName(), Summary);
      Node->SetImageIndex(0);
      for (int F = stSum; F <= stCustom5; ++F) {
        TTreeNode *Child = tvSummaries->Items().AddChild(Node, SummaryTypeCaption(TFunction(F)));
        // Data differs by level: a top node carries the summary pointer, a child the function's
        // number stored as a pointer, which must not be dereferenced.
        Child->SetData(reinterpret_cast<void *>(intptr_t(F)));
        Child->SetImageIndex(1);
      }
    }
  tvSummaries->Items().EndUpdate();

  edFormula->setPlainText(Item ? Item->Formula() : QString());
  HighlightFormula(edFormula, View, FHasError, Item);
}

std::unique_ptr<TFormulaParser> TfmFormula::Execute(TSummaryView *View, TSummaryInfo *Item) {
  Prepare(View, Item);
  // The loss is tested again after the dialog, as an OK alone does not prove that the view's data
  // are still those edited. Null tells the caller to change nothing.
  if (ShowModalForm(*this) != mrOk || FWatch.Lost())
    return nullptr;
  return std::move(FParser);
}

QString TfmFormula::FormulaText() const { return edFormula->toPlainText(); }

void TfmFormula::Forget() {
  // The highlighter is cleared along with the form, so no later colouring reaches the old objects;
  // reject then ends the dialog without a result.
  FHighlighter->SetContext(nullptr, nullptr);
  FView = nullptr;
  FItem = nullptr;
  reject();
}

void TfmFormula::btnOkClick() {
  // Comes before parsing, because after a loss FItem and FView may point to destroyed objects.
  if (FWatch.Lost()) {
    SetModalResult(mrCancel);
    return;
  }
  try {
    FParser = std::make_unique<TFormulaParser>(FormulaText(), FItem, FView);
  } catch (const EParseError &E) {
    // The form stays open with the message shown and the caret at the error.
    lblError->setText(E.Message());
    lblError->show();
    QTextCursor Cursor = edFormula->textCursor();
    // The parser counts from 1 and the caret from 0: position 5 puts the caret at 4. Clamping
    // covers 0 and positions behind the end.
    Cursor.setPosition(std::clamp(E.Position() - 1, 0, int(FormulaText().size())));
    edFormula->setTextCursor(Cursor);
    edFormula->setFocus();
    return;
  }
  lblError->hide();
  SetModalResult(mrOk);
}

void TfmFormula::edFormulaChange() {
  // The highlighter re-colours the edited line; the other lines may change too
  // (surplus parentheses are counted over the whole text).
  if (!FRehighlighting && edFormula->document()->blockCount() > 1) {
    // Colouring can itself report a text change and lead back here; the flag stops that from
    // starting another round. A single line needs none of this, as the highlighter has already
    // done it.
    FRehighlighting = true;
    FHighlighter->rehighlight();
    FRehighlighting = false;
  }
  FHasError = FormulaHighlight(FormulaText(), FItem, FView).HasError;
}

bool TfmFormula::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == tvSummaries->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
    auto *Mouse = static_cast<QMouseEvent *>(Event);
    if (Mouse->button() == Qt::LeftButton)
      InsertReference(Mouse->position().toPoint());
  }
  // The double click is passed on even after an insertion, so the tree still gives it its usual
  // treatment.
  return TForm::eventFilter(Watched, Event);
}

void TfmFormula::InsertReference(const QPoint &Pos) {
  // Only a hit on the label inserts; a double click on empty space or an expand mark does not.
  if (!tvSummaries->GetHitTestInfoAt(Pos.x(), Pos.y()).testFlag(htOnLabel))
    return;
  TTreeNode *Node = tvSummaries->GetNodeAt(Pos.x(), Pos.y());
  if (!Node)
    return;
  const auto Quoted = [](const QString &Text) { return QStringLiteral("\"%1\"").arg(Text); };
  // A function under a summary is written with its parent, as in "Amount"."Sum"; a top node gives
  // "Amount" alone.
  const QString Reference = Node->Parent() ? Quoted(Node->Parent()->Text()) + u'.' + Quoted(Node->Text())
                                           : Quoted(Node->Text());
  QTextCursor Cursor = edFormula->textCursor();
  const QString Text = FormulaText();
  // One line break at the end is removed first, so a reference added there joins the last line:
  // for "1+" and a break with the caret at 3, the text shrinks to 2 characters and the insertion
  // happens at 2.
  if (Text.endsWith(u'\n')) {
    QTextCursor Tail(edFormula->document());
    Tail.movePosition(QTextCursor::End);
    Tail.deletePreviousChar();
    if (Cursor.position() > Tail.position())
      Cursor.setPosition(Tail.position());
  }
  Cursor.insertText(Reference);
  // Leaves the caret behind the inserted reference, so typing or the next double click continues
  // from there.
  edFormula->setTextCursor(Cursor);
}
