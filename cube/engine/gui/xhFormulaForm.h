#pragma once
// The formula editor of a calculated summary: the other stored summaries of the
// view with their 16 functions in a tree (double-clicking a label inserts the
// reference at the caret), the formula in a rich edit coloured as it is typed,
// and OK, which accepts only a formula that parses. HighlightFormula colours any
// rich edit holding a formula (the summaries dialog shows formulas with it too).

#include "cube/engine/gui/xhEditWatch.h"
#include "cube/engine/xhConsts.h"
#include "platform/gui/Form.h"

#include <QSyntaxHighlighter>
#include <memory>

class QLabel;
class QTextEdit;
class TButton;
class TFormulaParser;
class TImageList;
class TSummaryInfo;
class TSummaryView;
class TxhTreeView;

// Registers the bitmaps "SUMMARIES" and "AGGREGATIONS" (once; the grid's captions use them too).
void RegisterFormulaBitmaps();

// Keeps a formula document coloured after every change (see FormulaHighlight).
class TFormulaHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

public:
  explicit TFormulaHighlighter(QTextDocument *Document);

  // Whose summaries references name.
  void SetContext(TSummaryView *View, TSummaryInfo *Item);
  // A reference that does not resolve or unbalanced parentheses, as of the last colouring.
  bool HasError() const { return FHasError; }

protected:
  void highlightBlock(const QString &Text) override;

private:
  TSummaryView *FView = nullptr;
  TSummaryInfo *FItem = nullptr;
  bool FHasError = false;
};

// Colours the formula in Edit now and after every change; HasError as above.
// References resolve among the summaries a formula of Item may name.
void HighlightFormula(QTextEdit *Edit, TSummaryView *View, bool &HasError, TSummaryInfo *Item = nullptr);

class TfmFormula : public TForm {
  Q_OBJECT

public:
  explicit TfmFormula(QWidget *Owner = nullptr);
  ~TfmFormula() override;

  // Shows the editor for Item's formula; the parser of the accepted formula, or
  // nil when the user cancelled.
  std::unique_ptr<TFormulaParser> Execute(TSummaryView *View, TSummaryInfo *Item);
  // Fills the tree and the editor for Item; Execute does this before showing the form.
  void Prepare(TSummaryView *View, TSummaryInfo *Item);

  QString FormulaText() const;
  bool HasError() const { return FHasError; }

  TxhTreeView *tvSummaries;
  QTextEdit *edFormula;
  QLabel *lblFormula;
  // The message of the last formula OK refused.
  QLabel *lblError;
  TButton *btnOk;
  TButton *btnCancel;

protected:
  void showEvent(QShowEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void btnOkClick();
  void edFormulaChange();
  void InsertReference(const QPoint &Pos);

  std::unique_ptr<TImageList> FImages;
  TFormulaHighlighter *FHighlighter;
  TSummaryInfo *FItem = nullptr;
  TSummaryView *FView = nullptr;
  // A view going away (or its cube data) closes the editor as Cancel; from then on it
  // looks at neither the view nor the item (both may be gone).
  TEditWatch FWatch{[this] { Forget(); }};
  void Forget();
  bool FHasError = false;
  bool FRehighlighting = false;
  std::unique_ptr<TFormulaParser> FParser;
};

namespace CubeTexts {
inline constexpr TKeyedText xhfFormulaEditor{u"xhfFormulaEditor", u"Formula editor"};
inline constexpr TKeyedText xhfFormula{u"xhfFormula", u"Formula"};
} // namespace CubeTexts
