/*
 * Shows cube dimensions as draggable buttons in row, column and page panels, next to a small tool
 * panel that opens the grid's dialogs. A TPivotPanel keeps its buttons as children of a host
 * inside a scroller, and their order is read from their positions, not from a stored list.
 * Dragging a button disables the grid's panels until the drag ends; a drop turns pixel positions
 * into indexes and hands the move to the grid through IPivotPanelGrid. Constructors and painting
 * fall back to fixed sizes or the panel's own font when there is no grid or settings.
 */
#include "cube/grid/xhPivotPanel.h"

#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/grid/xhGradient.h"
#include "cube/grid/xhVisualSettings.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/Rounding.h"

#include <QPixmap>
#include <algorithm>

// Cuts the first line off Text and leaves the trimmed remainder in it; an empty remainder means
// all was taken. At least one character is taken from non-empty text, however narrow Width is, so
// callers that loop until Text is empty make progress.
QString SplitFirstLine(QString &Text, int Width, const TFont &Font) {
  TTextMeasurer &M = TextMeasurer();
  const QString Whole = Text.trimmed();
  if (M.TextWidth(Font, Whole) <= Width) {
    Text.clear();
    return Whole;
  }
  // The longest leading part that fits, found by bisection (widths grow with length).
  qsizetype Lo = 1, Hi = Whole.size() - 1;
  while (Lo < Hi) {
    // Rounding up matters: with Hi one above Lo, rounding down would give Mid equal to Lo and the
    // loop would never end.
    const qsizetype Mid = (Lo + Hi + 1) / 2;
    if (M.TextWidth(Font, Whole.left(Mid)) <= Width)
      Lo = Mid;
    else
      Hi = Mid - 1;
  }
  const qsizetype N = Lo;
  qsizetype End = N;
  // The search starts at the character just after the fitting part, so a word that ends exactly
  // there stays whole. If seven characters of "Sales Amount" fit, the space at 5 is found, giving
  // "Sales" and leaving "Amount"; with no space the cut stays at N.
  for (qsizetype I = std::min(N, Whole.size() - 1); I >= 1; --I)
    if (Whole[I] == u' ') {
      End = I;
      break;
    }
  Text = Whole.mid(End).trimmed();
  return Whole.left(End).trimmed();
}

QString DimButtonGlyphName(TDimGroup Kind, bool Filtered) {
  if (Kind == dgPage)
    return Filtered ? u"DIMINDRILL"_qs : u"DIMINACTIVE"_qs;
  return Filtered ? u"DIMDRILL"_qs : u"DIMACTIVE"_qs;
}

// Nearest slot for a pixel offset: 170 with an extent of 100 is 1.7 and gives 2, while 130 gives
// 1. The lower bound on Extent prevents division by zero.
int DropIndex(int Offset, int Extent) { return int(Round(double(Offset) / std::max(1, Extent))); }

// ---------------------------------------------------------------- TPivotPanel

TPivotPanel::TPivotPanel(QWidget *Owner, IPivotPanelGrid *Grid, TDimGroup Kind)
    : TPanel(Owner), FGrid(Grid), FKind(uint8_t(Kind)), FScroller(new TPageScroller(this)),
      FButtonHost(new TPanel) {
  // Comes before any button is created, since SetDimension loads its glyph by resource name.
  RegisterPivotPanelBitmaps();
  SetCaption(u" "_qs);
  SetBevelOuter(bvRaised);
  SetBevelInner(bvLowered);
  SetDisplayDragImage(this, true);
  const int Width = (Grid ? Grid->PivotWidth() : 150) + 2;
  switch (Kind) {
  case dgRow:
    SetAlign(this, alLeft);
    resize(Width, height());
    break;
  case dgPage:
    SetAlign(this, alTop);
    resize(width(), 4);
    break;
  default:
    SetAlign(this, alClient);
    break;
  }
  FButtonHost->setObjectName(u"ButtonHost"_qs);
  FButtonHost->SetBevelOuter(bvNone);
  FButtonHost->SetCaption(u" "_qs);
  FButtonHost->resize(0, 0);
  FScroller->setObjectName(u"Scroller"_qs);
  FScroller->SetOrientation(Kind == dgRow ? soVertical : soHorizontal);
  SetAlign(FScroller, alClient);
  FScroller->SetControl(FButtonHost);
  FButtonHost->SetAutoSize(true);
  Realign();
}

TPivotPanel::~TPivotPanel() = default;

// Child order need not match what is on screen, so the buttons are sorted by y in a row panel and
// by x elsewhere. The result is a snapshot, which lets ClearButtons detach children while walking
// it.
std::vector<TDimPivotPanel *> TPivotPanel::Buttons() const {
  std::vector<TDimPivotPanel *> Result;
  for (QObject *O : FButtonHost->children())
    if (auto *B = qobject_cast<TDimPivotPanel *>(O))
      Result.push_back(B);
  const bool Rows = GetKind() == dgRow;
  std::sort(Result.begin(), Result.end(),
            [Rows](const QWidget *A, const QWidget *B) { return Rows ? A->y() < B->y() : A->x() < B->x(); });
  return Result;
}

void TPivotPanel::ClearButtons() {
  const std::vector<TDimPivotPanel *> Old = Buttons();
  // A drag of one of them ends first, so its source still hears of the end.
  if (QWidget *Dragged = DragControl(); Dragged && FButtonHost->isAncestorOf(Dragged))
    CancelDrag();
  // Freed later: the dragged button may be the receiver of the event being handled.
  for (TDimPivotPanel *B : Old) {
    B->hide();
    // Detaching takes the button out of the host at once, so Buttons() and the Realign below no
    // longer see it although it is deleted later.
    B->setParent(nullptr);
    B->deleteLater();
  }
  FButtonHost->Realign();
}

void TPivotPanel::SetPanelColor(TColor Value) {
  FButtonHost->SetColor(Value);
  SetColor(Value);
  for (TDimPivotPanel *B : Buttons())
    B->Invalidate();
}

void TPivotPanel::SetButtonColor(TColor Value) {
  // Kept as well as applied, because the constructor of a new button reads its colour from the
  // panel.
  FButtonColor = Value;
  for (TDimPivotPanel *B : Buttons())
    B->SetColor(Value);
}

void TPivotPanel::SetButtonsWidth(int Width) {
  // A top-aligned panel keeps its own width; only its buttons change.
  if (AlignOf(this) != alTop)
    resize(Width, height());
  for (TDimPivotPanel *B : Buttons())
    B->resize(Width, B->height());
  FButtonHost->Realign();
}

void TPivotPanel::SetButtonsXPStyle(bool On) {
  for (TDimPivotPanel *B : Buttons()) {
    B->SetXPStyle(On);
    B->Invalidate();
  }
}

void TPivotPanel::RefreshCaptions() {
  for (TDimPivotPanel *B : Buttons())
    if (B->DimState() && B->DimCaption() != B->DimState()->DisplayName()) {
      B->SetDimCaption(B->DimState()->DisplayName());
      B->Invalidate();
    }
}

void TPivotPanel::SetEnabled(bool Value) {
  setEnabled(Value);
  // Each child is set explicitly because a Qt widget that was itself disabled, like the dragged
  // button in DoStartDrag, is not enabled again by enabling its parent.
  for (QObject *O : FButtonHost->children())
    if (auto *W = qobject_cast<QWidget *>(O))
      W->setEnabled(Value);
}

void TPivotPanel::DragOver(TDragObject *Source, int, int, TDragState, bool &Accept) {
  auto *Object = dynamic_cast<TDragControlObject *>(Source);
  Accept = Object && qobject_cast<TDimPivotPanel *>(Object->Control());
}

// Works out the source and target slots and asks the grid of the source panel to move the
// dimension. Drops that carry no dimension button, page-to-page drops and drops on the button's
// own slot do nothing.
void TPivotPanel::DragDrop(TDragObject *Source, int X, int Y) {
  auto *Object = dynamic_cast<TDragControlObject *>(Source);
  auto *Button = Object ? qobject_cast<TDimPivotPanel *>(Object->Control()) : nullptr;
  if (!Button)
    return;
  TPivotPanel *SourcePanel = Button->OwnerPanel();
  IPivotPanelGrid *Grid = SourcePanel->Grid();
  const TDimGroup S = SourcePanel->GetKind(), T = GetKind();
  if (!Grid || (S == dgPage && T == dgPage))
    return;
  const int Width = Grid->PivotWidth(), Height = Grid->ButtonHeight();
  int SourceIndex = S == dgRow ? DropIndex(Button->y(), Height) : DropIndex(Button->x(), Width);
  // Button positions are relative to the host, so the drop point is converted to the same
  // coordinates; that also accounts for the scroll position.
  const QPoint P = FButtonHost->mapFrom(this, QPoint(X, Y));
  int TargetIndex = T == dgRow ? DropIndex(P.y(), Height) : DropIndex(P.x(), Width);
  if (T == dgPage)
    TargetIndex = 0;
  if (S == T && SourceIndex == TargetIndex)
    return;
  if (S == dgPage) {
    if (!Grid->ViewModel())
      return;
    // On the page panel the index is looked up by dimension in the view model, replacing the one
    // computed from the position.
    SourceIndex = Grid->ViewModel()->PageDimensions().IndexOf(Button->DimIndex());
  }
  Grid->MoveDimension(S, T, SourceIndex, TargetIndex);
}

// ---------------------------------------------------------------- TDimPivotPanel

TDimPivotPanel::TDimPivotPanel(TPivotPanel *Owner)
    : TxhPanel(Owner->ButtonHost()), FOwnerPanel(Owner), FDimButton(new TxhSpeedButton(this)) {
  IPivotPanelGrid *Grid = Owner->Grid();
  FDimButton->setObjectName(u"DimButton"_qs);
  FDimButton->SetFlat(true);
  FDimButton->setGeometry(1, 1, 18, 18);
  FDimButton->SetCursor(crHandPoint);
  FDimButton->OnClick = [this](TObject *) { DimButtonClick(); };
  resize(Grid ? Grid->PivotWidth() : 150, Grid ? Grid->ButtonHeight() : 20);
  SetColor(Owner->ButtonColor());
  const TVisualSettings *Settings = Grid ? Grid->VisualSettings() : nullptr;
  SetXPStyle(Settings && Settings->VisualStyle() == vsXP);
  SetAlign(this, Owner->GetKind() == dgRow ? alTop : alLeft);
}

TDimPivotPanel::~TDimPivotPanel() = default;

void TDimPivotPanel::SetDimCaption(const QString &Value) {
  FDimCaption = Value;
  update();
}

void TDimPivotPanel::SetDimension(int DimIndex, TDimensionState *DimState) {
  FDimIndex = DimIndex;
  FDimState = DimState;
  // A null state is stored, but the glyph and caption stay as they were.
  if (!DimState)
    return;
  FGlyphName = DimButtonGlyphName(FOwnerPanel->GetKind(), DimState->HasHiddenMembers());
  FDimButton->SetGlyph(LoadBitmapResource(FGlyphName));
  SetDimCaption(DimState->DisplayName());
}

void TDimPivotPanel::DimButtonClick() {
  IPivotPanelGrid *Grid = FOwnerPanel->Grid();
  if (!Grid || !FDimState)
    return;
  // The call below can destroy this button, so Self has to be tested before any member is read.
  QPointer<TDimPivotPanel> Self(this);
  Grid->ShowDimensionMembersAt(FDimState, mapToGlobal(QPoint(0, 17)));
  // The dialog may have rebuilt the panels, or the cube data may be gone with the state;
  // a button still here with its state shows the new filter and name.
  if (Self && FDimState)
    SetDimension(FDimIndex, FDimState);
}

void TDimPivotPanel::PaintGlassFace(const TRect &Inside) { DrawGlassRect(Canvas(), Inside, Color()); }

void TDimPivotPanel::Paint() {
  TxhPanel::Paint();
  TCanvas &C = Canvas();
  IPivotPanelGrid *Grid = FOwnerPanel->Grid();
  const TVisualSettings *Settings = Grid ? Grid->VisualSettings() : nullptr;
  C.Font().Assign(Settings ? *Settings->DimPanelFont() : FOwnerPanel->Font());
  // Bold is set before anything is measured, so the line height and the line breaks match the text
  // as drawn.
  C.Font().SetStyle(C.Font().Style() | fsBold);
  const int A = C.TextHeight(u"Wq"_qs);
  const int L = Settings ? Settings->DimPanelLines() : 1;
  // The first line shares its band with the 18 pixel button and is centred in it. With A at 14,
  // First is 18 and the text spans 2 to 16, starting at x 19; further lines start at x 2 from y 18
  // down.
  const int First = std::max(18, A);
  TRect R{19, (First - A) / 2, width() - 2, (First - A) / 2 + A};
  C.Brush.Style = bsClear;
  QString Rest = FDimCaption;
  QString Line = SplitFirstLine(Rest, R.Width(), C.Font());
  TDrawTextFlags Flags = TDrawTextFlags(dtCenter) | dtSingleLine | dtExpandTabs;
  // When only one line is allowed and the caption is too long, the full caption is drawn from its
  // left end instead of just the words that fit.
  if (L == 1 && !Rest.isEmpty()) {
    Flags = TDrawTextFlags(dtLeft) | dtSingleLine | dtExpandTabs;
    Line = FDimCaption;
  }
  C.DrawText(R, Line, Flags);
  R = TRect{2, First, width() - 2, First + A};
  // At most L lines are drawn in all; whatever is left in Rest after that is not shown.
  for (int I = 1; I < L && !Rest.isEmpty(); ++I) {
    Line = SplitFirstLine(Rest, R.Width(), C.Font());
    TRect Band = R;
    C.DrawText(Band, Line, Flags);
    R = R.Offset(0, A);
  }
}

void TDimPivotPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TxhPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft)
    return;
  const int W = width();
  // Two squares at the right edge do not start a drag. In a button 150 wide they span x 132 to
  // 145, at y 3 to 16 and 21 to 34.
  if (TRect{W - 18, 3, W - 5, 16}.Contains(X, Y) || TRect{W - 18, 21, W - 5, 34}.Contains(X, Y))
    return;
  BeginDrag(this, QPoint(X, Y), false);
}

// The button owns the drag object and its image; the returned pointer is valid until DoEndDrag
// resets it.
TDragObject *TDimPivotPanel::DoStartDrag() {
  FDragObject = std::make_unique<TDragControlObject>(this);
  FDragImages = std::make_unique<TDragImageList>(width(), height());
  // Grabbed before the button is disabled, so the drag image shows its enabled look.
  FDragImages->Add(grab());
  FDragImages->SetDragHotspot(QPoint(width() / 2, height() / 2));
  setEnabled(false);
  if (IPivotPanelGrid *Grid = FOwnerPanel->Grid())
    Grid->SetPanelsEnabled(false);
  return FDragObject.get();
}

// Undoes DoStartDrag. A drag must finish through here, or the button and the grid's panels stay
// disabled.
void TDimPivotPanel::DoEndDrag(QWidget *, int, int) {
  FDragImages.reset();
  FDragObject.reset();
  setEnabled(true);
  if (IPivotPanelGrid *Grid = FOwnerPanel->Grid())
    Grid->SetPanelsEnabled(true);
}

// ---------------------------------------------------------------- TAggPanel

TAggPanel::TAggPanel(QWidget *Owner, IPivotPanelGrid *Grid)
    : TPanel(Owner), FGrid(Grid), FDimMapButton(new TxhSpeedButton(this)), FSummaryButton(new TxhSpeedButton(this)),
      FPivotStatesButton(new TxhSpeedButton(this)) {
  RegisterPivotPanelBitmaps();
  SetAlign(this, alLeft);
  resize((Grid ? Grid->PivotWidth() : 150) + 2, height());
  SetBevelInner(bvLowered);
  SetCaption(u" "_qs);
  struct Button {
    TxhSpeedButton *Control;
    const char16_t *Name;
    const char16_t *Glyph;
    int Left, Width;
    TKeyedText Hint;
    void (TAggPanel::*Click)();
  };
  // The panel's own texts, not their namesakes in CubeTexts.
  const Button Buttons[] = {
      {FDimMapButton, u"DimMapButton", u"GRIDTOOL", 3, 20, ::xhDimMapEditor, &TAggPanel::DimMapButtonClick},
      {FSummaryButton, u"SummaryButton", u"SUMTOOL", 23, 20, ::xhSumSettings, &TAggPanel::SummaryButtonClick},
      {FPivotStatesButton, u"PivotStatesButton", u"MOREICONS", 43, 13, xhManagePivotStates,
       &TAggPanel::PivotStatesButtonClick},
  };
  for (const Button &B : Buttons) {
    B.Control->setObjectName(QString::fromUtf16(B.Name));
    B.Control->SetFlat(true);
    B.Control->setGeometry(B.Left, 2, B.Width, 20);
    B.Control->SetShowHint(true);
    B.Control->SetHint(B.Hint.Localized());
    B.Control->SetGlyph(LoadBitmapResource(QString::fromUtf16(B.Glyph)));
    // Click is copied into the handler because the table is local and gone once the constructor
    // returns.
    B.Control->OnClick = [this, Click = B.Click](TObject *) { (this->*Click)(); };
  }
}

// Closes the gaps left by hidden buttons and needs to run again after their visibility changes.
// With all shown the last two sit at 23 and 43; without the first they move to 3 and 23. isHidden
// is used because isVisible would also be false while the panel itself is not yet shown.
void TAggPanel::PlaceButtons() {
  const int Start = FDimMapButton->isHidden() ? 3 : 23;
  if (!FSummaryButton->isHidden())
    FSummaryButton->move(Start, FSummaryButton->y());
  if (!FPivotStatesButton->isHidden())
    FPivotStatesButton->move(Start + (FSummaryButton->isHidden() ? 0 : 20), FPivotStatesButton->y());
}

void TAggPanel::DimMapButtonClick() {
  if (FGrid && FGrid->CubeActive())
    FGrid->ShowDimMapEditor();
}

void TAggPanel::SummaryButtonClick() {
  if (FGrid && FGrid->CubeActive())
    FGrid->ShowSummariesDialog();
}

void TAggPanel::PivotStatesButtonClick() {
  // The popup position is the button's lower left corner in screen coordinates.
  if (FGrid && FGrid->CubeActive())
    FGrid->ShowPivotStatesAt(FPivotStatesButton->mapToGlobal(QPoint(0, FPivotStatesButton->height())));
}
