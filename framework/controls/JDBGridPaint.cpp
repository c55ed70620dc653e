// Painting the list grid: the indicator columns (row numbers, the record pointer, the
// host's pushpins and check marks), row graphics in data cells, footers from aggregate
// fields, the empty-state text, and the pushpin images.

#include "framework/controls/JDBGrid.h"

#include "framework/data/JDBUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/ImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>

namespace {

// Adds the list grid's own drawing to that of the base grid. DrawCell lets the base paint first
// and then paints over the indicator cells while the data set is browsed, and WriteCellText takes
// over data cells that have a graphic. AskGraphic is the single place where the host's handlers
// are asked for images, and the data link must stand on the painted record when it is called for a
// row. Paint leaves all of this out and shows a message instead when EmptyStateText returns one.
TDrawTextFlags ListAlignFlags(TAlignment A) { return A == taRightJustify ? dtRight : A == taCenter ? dtCenter : dtLeft; }

// Pixmaps from the host are scaled to this square whatever their own size, while images from a
// list keep theirs.
constexpr int GraphicSize = 16;

// A pushpin seen from above: a round head of Color with a darker rim and a light spot,
// and the needle's shadow.
QPixmap PushPin(const QColor &Color) {
  QPixmap Pix(GraphicSize, GraphicSize);
  // A new QPixmap has undefined content, so it must be cleared before painting with transparency.
  Pix.fill(Qt::transparent);
  QPainter P(&Pix);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(QColor(80, 80, 80), 1.5));
  // The needle is drawn first, so that the head painted next covers its upper end.
  P.drawLine(QPointF(8, 9), QPointF(14, 15));
  P.setPen(QPen(Color.darker(160), 1));
  P.setBrush(Color);
  P.drawEllipse(QRectF(2.5, 2.5, 9, 9));
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(255, 255, 255, 200));
  P.drawEllipse(QRectF(4.5, 4, 3, 3));
  return Pix;
}

QPixmap PushPinImage() { return PushPin(QColor(0, 160, 0)); }
QPixmap PushPinBlueImage() { return PushPin(QColor(0, 64, 224)); }
QPixmap PushPinRedImage() { return PushPin(QColor(224, 0, 0)); }

} // namespace

// The static's initializer runs the registration on the first call only, so repeated calls cost
// nothing and register nothing twice.
void RegisterGridListBitmaps() {
  static const bool Done = [] {
    RegisterBitmapResource(QStringLiteral("GRID_PUSHPIN"), &PushPinImage);
    RegisterBitmapResource(QStringLiteral("GRID_PUSHPIN_BLUE"), &PushPinBlueImage);
    RegisterBitmapResource(QStringLiteral("GRID_PUSHPIN_RED"), &PushPinRedImage);
    return true;
  }();
  (void)Done;
}

// An image list counts only together with an index of 0 or more.
bool TGridList::TRowGraphic::Present() const { return !Graphic.isNull() || (Images && Index >= 0); }

// A pixmap wins: the image list handler is asked only if the first handler is unset or gives no
// pixmap. NoData selects the pair of handlers used for indicator cells instead of data cells.
TGridList::TRowGraphic TGridList::AskGraphic(int Col, bool NoData) {
  TRowGraphic G;
  TAlignBmp Align = abLeft;
  if (const TGridNeedGraphicEvent &E = NoData ? OnNeedGraphicNoData : OnNeedGraphic)
    E(this, Col, Align, G.Graphic);
  if (!G.Graphic.isNull())
    return G;
  Align = abLeft;
  if (const TGridNeedImageListEvent &E = NoData ? OnNeedImageListNoData : OnNeedImageList)
    E(this, Col, Align, G.Images, G.Index);
  // Half an answer, a list without an index or the reverse, is reset to none, so that callers can
  // test Images alone.
  if (!G.Images || G.Index < 0) {
    G.Images = nullptr;
    G.Index = -1;
  }
  return G;
}

// Asks for data column 0 and the record the link stands on. An inactive or empty data set is ruled
// out first, so the handlers are not called without a record.
bool TGridList::HasCellGraphic() {
  if (!FShowGraphics || !DataLink()->Active() || DataLink()->RecordCount() == 0)
    return false;
  return AskGraphic(0, false).Present();
}

// One pixel more than the strip WriteCellText reserves: 21 against 20 for a pixmap, and for a list
// 16 wide also 21 against 20. The base grid's Paint moves the left edge of the row focus by this
// amount.
int TGridList::CellGraphicWidth() {
  if (!FShowGraphics || !DataLink()->Active() || DataLink()->RecordCount() == 0)
    return 0;
  const TRowGraphic G = AskGraphic(0, false);
  if (!G.Graphic.isNull())
    return 21;
  if (G.Images)
    return G.Images->Width() + 5;
  return 0;
}

void TGridList::WriteCellText(const TRect &ARect, int ACol, bool SingleLine, const QString &Text,
                              TGridDrawState State, TColumnEH *Column) {
  if (!DefaultDrawing() || !FShowGraphics) {
    TDBGridEH::WriteCellText(ARect, ACol, SingleLine, Text, State, Column);
    return;
  }
  const int DataCol = RawToDataColumn(ACol);
  const TRowGraphic G = AskGraphic(DataCol, false);
  if (!G.Present()) {
    TDBGridEH::WriteCellText(ARect, ACol, SingleLine, Text, State, Column);
    return;
  }
  TCanvas &Cv = Canvas();
  const int Taken = G.Graphic.isNull() ? G.Images->Width() + 4 : 20;
  // Holds the cell's colour, highlight included, because the brush is changed for the strip and
  // needed again for the rest.
  const TBrush CellBrush = Cv.Brush;
  // In the first column the graphic stands on the grid's own colour and the highlight begins to
  // its right. With a cell from 0 to 100 and a 16 wide list, 0 to 20 is the strip and 20 to 100
  // the cell colour. The minimum keeps the strip inside a narrower cell.
  if (DataCol == 0) {
    const int Strip = G.Graphic.isNull() ? G.Images->Width() + 4 : 20;
    Cv.Brush = {Color(), bsSolid};
    Cv.FillRect({ARect.Left, ARect.Top, std::min(ARect.Right, ARect.Left + Strip), ARect.Bottom});
    Cv.Brush = CellBrush;
    Cv.FillRect({std::min(ARect.Right, ARect.Left + Strip), ARect.Top, ARect.Right, ARect.Bottom});
  } else {
    Cv.FillRect(ARect);
  }
  {
    TCanvasClip Clip(Cv, ARect);
    // An image higher than the row is aligned to the top, and the clip cuts its lower part.
    const int Y = ARect.Top + std::max(0, (ARect.Height() - GraphicSize) / 2);
    if (!G.Graphic.isNull())
      Cv.Painter()->drawPixmap(QRect(ARect.Left + 2, Y, GraphicSize, GraphicSize), G.Graphic);
    else
      Cv.Draw(ARect.Left + 2, ARect.Top + std::max(0, (ARect.Height() - G.Images->Height()) / 2), *G.Images,
              G.Index);
  }
  TRect R{ARect.Left + Taken + 2, ARect.Top + 2, ARect.Right - 2, ARect.Bottom};
  // In a narrow column the graphic may leave no room: a 20 wide cell with a pixmap gives 22 to 18,
  // and the text is left out.
  if (R.Right <= R.Left)
    return;
  TDrawTextFlags Flags = ListAlignFlags(Column->Alignment()) | dtNoPrefix;
  Flags |= SingleLine ? TDrawTextFlags(dtSingleLine) : TDrawTextFlags(dtWordBreak);
  if (Column->EndEllipsis())
    Flags |= dtEndEllipsis;
  Cv.DrawText(R, Text, Flags);
}

// Counts from the current record: with RecNo 12 on active record 3, data row 5 gets 12 + 5 - 3 =
// 14. The result 0 means no number, for title rows, rows past the records and data sets without
// numbering.
int TGridList::RowNumberAt(int ARow) const {
  if (!FShowLP || !DataLink()->Active() || IndicatorOffset() == 0)
    return 0;
  const int DataRow = ARow - TitleOffset();
  if (DataRow < 0 || DataRow >= DataLink()->RecordCount())
    return 0;
  TDataSet *DS = DataSet();
  const int RecNo = DS ? DS->RecNo() : -1;
  // Only where the data set numbers its records.
  if (RecNo < 1)
    return 0;
  const int Number = RecNo + DataRow - DataLink()->ActiveRecord();
  return Number >= 1 ? Number : 0;
}

void TGridList::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) {
  TDBGridEH::DrawCell(ACol, ARow, ARect, AState);
  if (ACol >= IndicatorOffset() || !Options().testFlag(dgIndicator) || ARow < TitleOffset())
    return;
  TDataSet *DS = DataSet();
  // In edit or insert state the method stops here, and the base grid's indicator image stays
  // visible.
  if (!DS || DS->State() != dsBrowse || DS->ControlsDisabled() || !DataLink()->Active())
    return;
  DrawListIndicator(GetIndicatorKind(ACol), ACol, ARow, ARect);
}

void TGridList::DrawListIndicator(TGridIndicatorKind Kind, int ACol, int ARow, const TRect &ARect) {
  TCanvas &Cv = Canvas();
  const int FirstFooter = FirstFooterRow();
  const bool Footer = FirstFooter >= 0 && ARow >= FirstFooter;
  const int DataRow = ARow - TitleOffset();
  const bool DataRowShown = !Footer && DataRow < DataLink()->RecordCount() && ARow != SpacerRow();
  // Rows that are neither footer nor record, such as the spacer, keep the base grid's painting.
  if (!Footer && !DataRowShown)
    return;
  switch (Kind) {
  case ikRowNumber: {
    if (Footer) {
      Cv.Font().Assign(Font());
      Cv.Font().SetColor(clWindowText);
      TRect R = ARect;
      Cv.DrawText(R, QStringLiteral("Σ"), dtCenter | dtSingleLine | dtNoPrefix);
      break;
    }
    // With row numbers off nothing is filled, so the pointer drawn by the base grid remains.
    if (!FShowLP)
      break;
    Cv.Brush = {FixedColor(), bsSolid};
    Cv.FillRect(ARect);
    const int Number = RowNumberAt(ARow);
    if (Number > 0) {
      Cv.Font().Assign(*FSmallFont);
      Cv.Font().SetColor(clWindowText);
      // Marks the current row in bold. The font is assigned afresh for each number, so the style
      // does not carry over to the next row.
      if (DataRow == DataLink()->ActiveRecord())
        Cv.Font().SetStyle(Cv.Font().Style() | fsBold);
      TRect R = ARect.Inflated(-1, -1);
      TCanvasClip Clip(Cv, R);
      Cv.DrawText(R, QString::number(Number), dtCenter | dtSingleLine | dtNoPrefix);
    }
    break;
  }
  case ikRecordPointer: break;
  case ikPushPin:
  case ikCheck: {
    if (Footer)
      break;
    Cv.Brush = {Kind == ikPushPin ? FixedColor() : Color(), bsSolid};
    Cv.FillRect(ARect);
    // The host's handlers read the record the link stands on, so the link goes to this row. The
    // guard puts it back even if a handler throws.
    const int Old = DataLink()->ActiveRecord();
    auto Back = qScopeGuard([&] { DataLink()->SetActiveRecord(Old); });
    DataLink()->SetActiveRecord(DataRow);
    const TRowGraphic G = AskGraphic(ACol, true);
    TCanvasClip Clip(Cv, ARect);
    if (!G.Graphic.isNull())
      Cv.Painter()->drawPixmap(QRect(ARect.Left + 2, ARect.Top + std::max(0, (ARect.Height() - GraphicSize) / 2),
                                     GraphicSize, GraphicSize),
                               G.Graphic);
    else if (G.Images)
      Cv.Draw(ARect.Left + 2, ARect.Top + std::max(0, (ARect.Height() - G.Images->Height()) / 2), *G.Images,
              G.Index);
    break;
  }
  case ikNone: break;
  }
  if (ACol == 0 && !Footer && (Kind == ikRowNumber || Kind == ikRecordPointer)) {
    bool Selected = false;
    // The number's fill has covered the base grid's selection mark, so a sunken edge shows the
    // selected row instead. The link is moved because Bookmark must be that of this row.
    if (FShowLP && SelectedRows().Count() > 0) {
      const int Old = DataLink()->ActiveRecord();
      auto Back = qScopeGuard([&] { DataLink()->SetActiveRecord(Old); });
      DataLink()->SetActiveRecord(DataRow);
      int Index;
      Selected = SelectedRows().Find(DataSet()->Bookmark(), Index);
    }
    Cv.DrawEdge(ARect, Selected ? TEdge::SunkenInner : TEdge::RaisedInner);
  }
}

// Writes on the background that is already there, with the canvas font as the caller left it. A
// column without footer text is left untouched.
void TGridList::DrawFooterCell(TColumnEH *Column, const TRect &Rect) {
  const QString Text = FooterText(Column);
  if (Text.isEmpty())
    return;
  TCanvas &Cv = Canvas();
  TRect R{Rect.Left + 2, Rect.Top + 2, Rect.Right - 2, Rect.Bottom};
  Cv.DrawText(R, Text, ListAlignFlags(Column->Alignment()) | dtSingleLine | dtNoPrefix);
}

// An empty result means that the grid is to be painted as usual. Editing counts as well as having
// records, so that a first record being inserted into an empty set is shown in the grid and not
// hidden by the message.
QString TGridList::EmptyStateText() const {
  TDataSet *DS = DataSet();
  if (DataSetHasRecords(DS) || IsDataSetEditing(DS))
    return {};
  if (!DS)
    return NoSourceText;
  if (DataLink()->Active())
    return EmptyText;
  return InactiveText;
}

void TGridList::Paint() {
  const QString Text = EmptyStateText();
  if (Text.isEmpty()) {
    TDBGridEH::Paint();
    return;
  }
  TCanvas &Cv = Canvas();
  Cv.Brush = {Color(), bsSolid};
  Cv.FillRect(ClientRect());
  Cv.Font().Assign(Font());
  // Gray text would hardly show on a silver background, so the window text colour is used there.
  Cv.Font().SetColor(Cv.Brush.Color == clSilver || Color() == clSilver ? clWindowText : clGray);
  // A band 20 pixels high across the full client width, so the text is centred over the window and
  // not over the columns.
  TRect Band{0, 10, ClientWidth(), 30};
  Cv.DrawText(Band, Text, dtCenter | dtSingleLine | dtNoPrefix);
}
