// The page model: margins, header and footer blocks, the page and the macro list.

#include "cube/export/xhExportPage.h"

// Signals even when nothing changed in between. A surplus call leaves the counter at 0 and signals
// too.
void TxhPageElement::EndUpdate() {
  if (FUpdateCount > 0)
    --FUpdateCount;
  Changed();
}

// A change made during an update is not noted anywhere; it is the outermost EndUpdate that reports
// it.
void TxhPageElement::Changed() {
  if (FUpdateCount == 0 && OnChange)
    OnChange(this);
}

void TxhPageMargins::Assign(TPersistent *Source) {
  const auto *S = qobject_cast<TxhPageMargins *>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  BeginUpdate();
  SetLeft(S->Left());
  SetRight(S->Right());
  SetTop(S->Top());
  SetBottom(S->Bottom());
  EndUpdate();
}

void TxhPageMargins::SetMargin(int Index, double Value) {
  if (FMargins[Index] == Value)
    return;
  FMargins[Index] = Value;
  Changed();
}

// The font is a child of this object and goes with it; the text list has no owner and is deleted
// in the destructor.
TxhColontitle::TxhColontitle(QObject *Parent) : TxhPageElement(Parent), FFont(new TFont(this)), FText(new TStringList) {
  FFont->OnChange = [this](TObject *) {
    FFontChanged = true;
    Changed();
  };
  FText->OnChange = [this](TStrings *) { Changed(); };
}

TxhColontitle::~TxhColontitle() {
  // Removed first, so that nothing in the list's destruction can call back into this object.
  FText->OnChange = nullptr;
  delete FText;
}

void TxhColontitle::Assign(TPersistent *Source) {
  const auto *S = qobject_cast<TxhColontitle *>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  BeginUpdate();
  SetMargin(S->FMargin);
  if (S->FVisibleSet) {
    // Set directly, because SetVisible ignores a value that Visible() already reads and would
    // leave it implicit. An explicit setting here stays when Source has none.
    FVisibleSet = true;
    FVisible = S->FVisible;
  }
  if (S->FFontChanged)
    FFont->Assign(*S->FFont);
  FText->Assign(*S->FText);
  EndUpdate();
}

void TxhColontitle::SetMargin(double Value) {
  if (FMargin == Value)
    return;
  FMargin = Value;
  Changed();
}

void TxhColontitle::SetFont(TFont *Value) {
  if (Value)
    FFont->Assign(*Value);
}

void TxhColontitle::SetTextLines(const QStringList &Lines) {
  TStringList Source(Lines);
  FText->Assign(Source);
}

QString TxhColontitle::GetText() const {
  QString Result = FText->Text();
  // Removes one line break only: "A\r\nB\r\n" becomes "A\r\nB".
  if (Result.endsWith(QLatin1String("\r\n")))
    Result.chop(2);
  return Result;
}

void TxhColontitle::SetVisible(bool Value) {
  // Compares with the effective value: True on a block with text stays implicit, so emptying the
  // text later still hides it.
  if (Value == Visible())
    return;
  FVisibleSet = true;
  FVisible = Value;
  Changed();
}

TxhPage::TxhPage(QObject *Parent)
    : TxhPageElement(Parent), FMargins(new TxhPageMargins(this)), FHeader(new TxhColontitle(this)),
      FFooter(new TxhColontitle(this)) {
  FPrinterInfo.PaperSize(FPaperCode, FWidth, FHeight);
  const auto Relay = [this](TObject *) { Changed(); };
  FMargins->OnChange = Relay;
  FHeader->OnChange = Relay;
  FFooter->OnChange = Relay;
}

TxhPage::~TxhPage() {
  // The parts are children, destroyed only after this class's own part is gone, so they must not
  // reach the relay any more.
  FMargins->OnChange = nullptr;
  FHeader->OnChange = nullptr;
  FFooter->OnChange = nullptr;
}

void TxhPage::Assign(TPersistent *Source) {
  const auto *S = qobject_cast<TxhPage *>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // Each part still signals at its own EndUpdate, but the page's counter holds that back, so the
  // page reports once.
  BeginUpdate();
  FPaperCode = S->FPaperCode;
  SetOrientation(S->FOrientation);
  SetHeight(S->FHeight);
  SetWidth(S->FWidth);
  FMargins->Assign(S->FMargins);
  FHeader->Assign(S->FHeader);
  FFooter->Assign(S->FFooter);
  EndUpdate();
}

void TxhPage::SetOrientation(TPrinterOrientation Value) {
  if (FOrientation == Value)
    return;
  FOrientation = Value;
  Changed();
}

void TxhPage::SetHeight(double Value) {
  if (FHeight == Value)
    return;
  FHeight = Value;
  Changed();
}

void TxhPage::SetWidth(double Value) {
  if (FWidth == Value)
    return;
  FWidth = Value;
  Changed();
}

void TxhPage::SetMargins(TxhPageMargins *Value) {
  if (Value)
    FMargins->Assign(Value);
}

void TxhPage::SetHeader(TxhColontitle *Value) {
  if (Value)
    FHeader->Assign(Value);
}

void TxhPage::SetFooter(TxhColontitle *Value) {
  if (Value)
    FFooter->Assign(Value);
}

// Margins stay with their sides when the sheet is turned: 210 × 297 with margins of 20 gives {20,
// 20, 190, 277} in portrait and {20, 20, 277, 190} in landscape.
TxhRect TxhPage::PrintableRect() const {
  const bool Landscape = FOrientation == poLandscape;
  return {FMargins->Left(), FMargins->Top(), (Landscape ? FHeight : FWidth) - FMargins->Right(),
          (Landscape ? FWidth : FHeight) - FMargins->Bottom()};
}

// Both lists grow and are cleared together, so one index serves a name and its value.
void TxhMacros::SetMacro(const QString &Name, const QString &Value) {
  const int I = IndexOf(Name);
  if (I >= 0) {
    FValues[I] = Value;
    return;
  }
  FNames << Name;
  FValues << Value;
}

void TxhMacros::Clear() {
  FNames.clear();
  FValues.clear();
}

int TxhMacros::IndexOf(const QString &Name) const {
  for (int I = 0; I < FNames.size(); ++I)
    if (FNames[I].compare(Name, Qt::CaseInsensitive) == 0)
      return I;
  return -1;
}
