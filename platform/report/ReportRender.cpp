// One renderer for every output: a prepared page drawn on a QPainter whose device is one
// sheet of the paper (preview, printer, PDF file).

#include "platform/report/Report.h"
#include "platform/report/ReportLayout_p.h"

#include "platform/gui/Form.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFileStream.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

QPageLayout LayoutOf(const TReportPage &P) {
  const bool Landscape = P.PaperWidth > P.PaperHeight;
  const QSizeF Portrait(std::min(P.PaperWidth, P.PaperHeight), std::max(P.PaperWidth, P.PaperHeight));
  return QPageLayout(QPageSize(Portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                     Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

Qt::Alignment HFlag(THAlign A) {
  switch (A) {
  case THAlign::Right: return Qt::AlignRight;
  case THAlign::Center: return Qt::AlignHCenter;
  case THAlign::Left: break;
  }
  return Qt::AlignLeft;
}

void DrawFrame(QPainter &P, const QRectF &R, const TReportFrame &F) {
  if (!F.Sides)
    return;
  QPen Pen(ColorToQColor(F.Color));
  Pen.setWidthF(F.Width);
  Pen.setCapStyle(Qt::SquareCap);
  P.setPen(Pen);
  P.setBrush(Qt::NoBrush);
  if (F.Sides == ftAll) {
    P.drawRect(R);
    return;
  }
  if (F.Sides & ftLeft)
    P.drawLine(R.topLeft(), R.bottomLeft());
  if (F.Sides & ftTop)
    P.drawLine(R.topLeft(), R.topRight());
  if (F.Sides & ftRight)
    P.drawLine(R.topRight(), R.bottomRight());
  if (F.Sides & ftBottom)
    P.drawLine(R.bottomLeft(), R.bottomRight());
}

// The bytes of a PDF into the file that replaces the target when whole. Errors are
// kept and raised after painting: they must not unwind through the PDF writer.
class TStreamDevice : public QIODevice {
public:
  explicit TStreamDevice(TStream &S) : FStream(S) { open(QIODevice::WriteOnly); }
  std::optional<QString> Error;

protected:
  qint64 readData(char *, qint64) override { return -1; }
  qint64 writeData(const char *Data, qint64 Size) override {
    if (Error)
      return -1;
    try {
      FStream.WriteBuffer(Data, Size);
      return Size;
    } catch (const Exception &E) {
      Error = E.Message();
      return -1;
    }
  }

private:
  TStream &FStream;
};

// The smallest size a number is drawn at to fit its cell; below it the cell shows the
// overflow mark.
constexpr double MinNumberScale = 0.5;

// A text fits its room when it is at most a pixel wider: widths measured for layout are
// whole pixels (an automatic width among them), the drawn ones are not. Such a text is
// drawn unclipped where its line has the height, so no part of it is cut.
int Unclipped(const QFontMetricsF &Metrics, const QRectF &Room) {
  return Metrics.height() <= Room.height() + 1 ? int(Qt::TextDontClip) : 0;
}

bool Fits(const QFontMetricsF &Metrics, const QString &Text, double Room) {
  return Metrics.horizontalAdvance(Text) <= Room + 1;
}

// Text, ending with "…" where it is cut to Room.
QString Elided(const QFontMetricsF &Metrics, const QString &Text, double Room) {
  return Fits(Metrics, Text, Room) ? Text : Metrics.elidedText(Text, Qt::ElideRight, Room);
}

// A number never loses a digit: one too wide for its cell is drawn smaller, anchored
// where its alignment puts it, and past half its size the cell shows the overflow mark.
void DrawNumber(QPainter &P, const QFontMetricsF &Metrics, const QRectF &Inner, Qt::Alignment Flags,
                const QString &Text) {
  const double Width = Metrics.horizontalAdvance(Text);
  if (Width <= Inner.width() + 1) {
    P.drawText(Inner, int(Flags) | Unclipped(Metrics, Inner), Text);
    return;
  }
  // A little under the exact ratio: the device's hinting may set the digits a bit wider.
  const double Scale = Inner.width() / Width * 0.97;
  if (Scale < MinNumberScale) {
    const QString Mark = Metrics.horizontalAdvance(ReportOverflowMark) <= Inner.width() ? ReportOverflowMark : QStringLiteral("#");
    P.drawText(Inner, int(Flags), Mark);
    return;
  }
  P.save();
  const double X = Flags & Qt::AlignRight ? Inner.right() : Flags & Qt::AlignHCenter ? Inner.center().x() : Inner.left();
  const double Y = Flags & Qt::AlignBottom ? Inner.bottom() : Flags & Qt::AlignVCenter ? Inner.center().y() : Inner.top();
  P.translate(X, Y);
  P.scale(Scale, Scale);
  P.translate(-X, -Y);
  const QRectF Scaled(X - (X - Inner.left()) / Scale, Y - (Y - Inner.top()) / Scale, Inner.width() / Scale,
                      Inner.height() / Scale);
  P.drawText(Scaled, int(Flags | Qt::TextDontClip), Text);
  P.restore();
}

} // namespace

template <class F> void TReport::ForEachItem(int Index, F &&Body) const {
  const TPreparedPages &Pg = FPages;
  const float Left = float(Page.LeftMargin * 96 / 25.4);
  const size_t First = Pg.PageBands.at(size_t(Index));
  const size_t Last = size_t(Index) + 1 < Pg.PageBands.size() ? Pg.PageBands[size_t(Index) + 1] : Pg.Bands.size();
  auto Clip = std::lower_bound(Pg.Clips.begin(), Pg.Clips.end(), First,
                               [](const TPreparedPages::TClip &C, size_t B) { return C.Band < B; });
  for (size_t B = First; B < Last; ++B) {
    const TPreparedPages::TBand &Band = Pg.Bands[B];
    const bool Clipped = Clip != Pg.Clips.end() && Clip->Band == B;
    const size_t End = B + 1 < Pg.Bands.size() ? size_t(Pg.Bands[B + 1].FirstCell) : Pg.Cells.size();
    int32_t Start = 0;
    for (size_t C = size_t(Band.FirstCell); C < End; ++C) {
      const TPreparedPages::TCell &Cell = Pg.Cells[C];
      const TMemoView &M = *FMemoTable[size_t(Cell.Memo)];
      TPreparedItem It{Cell.Memo, Left + float(M.Left), Band.Top + float(M.Top), float(M.Width), float(M.Height),
                       Band.TextStart + Start, Cell.TextEnd - Start};
      if (Band.FirstSize >= 0) {
        const TPreparedPages::TSize &S = Pg.Sizes[size_t(Band.FirstSize) + (C - size_t(Band.FirstCell))];
        It.Width = S.Width;
        It.Height = S.Height;
      }
      if (Clipped) {
        It.ClipTop = Clip->Top;
        It.ClipBottom = Clip->Bottom;
      }
      It.Number = FMemoNumbers[size_t(Cell.Memo)];
      Start = Cell.TextEnd;
      Body(It);
    }
    if (Clipped)
      ++Clip;
  }
}

std::vector<TPreparedItem> TReport::PreparedItems(int Index) const {
  std::vector<TPreparedItem> Items;
  ForEachItem(Index, [&](const TPreparedItem &It) { Items.push_back(It); });
  return Items;
}

void TReport::DrawPage(QPainter &Painter, int Index) const {
  const TPreparedPages &Pg = FPages;
  Painter.save();
  const QPaintDevice *Dev = Painter.device();
  Painter.scale(Dev->logicalDpiX() / 96.0, Dev->logicalDpiY() / 96.0);
  Painter.setRenderHint(QPainter::TextAntialiasing);
  const QFont *Current = nullptr;
  std::optional<QFontMetricsF> Metrics; // of the current font
  ForEachItem(Index, [&](const TPreparedItem &It) {
    const TMemoView &M = *FMemoTable[size_t(It.Memo)];
    const QRectF R(It.Left, It.Top, It.Width, It.Height);
    // A part of a band split over pages draws its own rows of the page only.
    const bool Clipped = It.Clipped();
    if (Clipped) {
      Painter.save();
      Painter.setClipRect(QRectF(It.Left - 2, It.ClipTop, It.Width + 4, It.ClipBottom - It.ClipTop), Qt::IntersectClip);
    }
    if (M.Color != clReportNone)
      Painter.fillRect(R, ColorToQColor(M.Color));
    if (It.TextLength > 0) {
      const QFont &F = M.Font.Handle();
      if (!Current || !(*Current == F)) {
        Painter.setFont(F);
        Current = &F;
        Metrics.emplace(F);
      }
      Painter.setPen(ColorToQColor(M.Font.Color()));
      const QString Text = Pg.Texts.mid(It.TextStart, It.TextLength);
      const QRectF Inner = R.adjusted(M.GapX, M.GapY, -M.GapX, -M.GapY);
      const Qt::Alignment H = HFlag(M.HAlign);
      const Qt::Alignment V =
          M.VAlign == TVAlign::Top ? Qt::AlignTop : M.VAlign == TVAlign::Bottom ? Qt::AlignBottom : Qt::AlignVCenter;
      const bool OneLine = !Text.contains(QLatin1Char('\n')) && !Text.contains(QLatin1Char('\r'));
      if (It.Number && OneLine) {
        DrawNumber(Painter, *Metrics, Inner, H | V, Text);
      } else if (!Clipped && !M.WordWrap && OneLine) {
        // A text cut at the cell's edge says so.
        Painter.drawText(Inner, int(H | V) | Unclipped(*Metrics, Inner), Elided(*Metrics, Text, Inner.width()));
      } else {
        auto Lines = ReportTextLines(M.Font, Text, Inner.width(), M.WordWrap && !It.Number);
        const double LineHeight = TextMeasurer().TextHeight(M.Font);
        // Lines past a cell that cannot grow are not dropped silently: the last one
        // shown ends with "…" (a band split over pages shows its other lines elsewhere).
        const qsizetype Room =
            LineHeight > 0 ? std::max<qsizetype>(1, qsizetype((Inner.height() + 0.5) / LineHeight)) : qsizetype(Lines.size());
        const bool Cut = !Clipped && qsizetype(Lines.size()) > Room;
        if (Cut) {
          Lines.resize(size_t(Room));
          Lines.back() += QChar(0x2026);
        }
        for (QString &L : Lines)
          if (!M.WordWrap || Cut)
            L = Elided(*Metrics, L, Inner.width());
        const double Total = LineHeight * double(Lines.size());
        double Y = Inner.top();
        if (M.VAlign == TVAlign::Center && !Cut)
          Y += (Inner.height() - Total) / 2;
        else if (M.VAlign == TVAlign::Bottom && !Cut)
          Y += Inner.height() - Total;
        Painter.save();
        Painter.setClipRect(R, Qt::IntersectClip);
        for (const QString &L : Lines) {
          // Each line on the part of the band that holds its middle, so no line shows twice.
          const double Middle = Y + LineHeight / 2;
          if (!Clipped || (Middle >= It.ClipTop && Middle < It.ClipBottom))
            Painter.drawText(QRectF(Inner.left(), Y, Inner.width(), LineHeight), int(H | Qt::AlignTop | Qt::TextDontClip), L);
          Y += LineHeight;
        }
        Painter.restore();
      }
    }
    DrawFrame(Painter, R, M.Frame);
    if (Clipped)
      Painter.restore();
  });
  Painter.restore();
}

void TReport::PrintPrepared(QPrinter &Device) const {
  Device.setFullPage(true);
  Device.setPageLayout(LayoutOf(Page));
  Device.setDocName(Name);
  QPainter P;
  if (!P.begin(&Device))
    throw Exception(QStringLiteral("The report \"%1\" cannot be printed on \"%2\"").arg(Name, Device.printerName()));
  for (int I = 0; I < PreparedPageCount(); ++I) {
    if (I > 0)
      Device.newPage();
    DrawPage(P, I);
  }
  P.end();
}

void TReport::Print(QPrinter &Device) {
  PrepareReport();
  PrintPrepared(Device);
}

void TReport::Print() {
  QPrinter Device(QPrinter::HighResolution);
  Printer.SetUp(Device);
  Print(Device);
}

void TReport::ExportToPdf(const QString &FileName) {
  PrepareReport();
  TReplacingFileStream S(FileName);
  TStreamDevice Device(S);
  {
    QPdfWriter W(&Device);
    W.setResolution(600);
    W.setPageLayout(LayoutOf(Page));
    W.setTitle(Name);
    W.setCreator(QStringLiteral("Kelmo"));
    QPainter P;
    if (!P.begin(&W))
      throw Exception(QStringLiteral("Cannot write the PDF file \"%1\"").arg(FileName));
    for (int I = 0; I < PreparedPageCount(); ++I) {
      if (I > 0)
        W.newPage();
      DrawPage(P, I);
    }
    P.end();
  }
  if (Device.Error)
    throw EWriteError(QStringLiteral("Cannot write the PDF file \"%1\": %2").arg(FileName, *Device.Error));
  S.Commit();
}

void TReport::ShowReport() {
  PrepareReport();
  ShowPreparedReport();
}

void TReport::ShowPreparedReport() {
  QPrinter Device;
  Device.setFullPage(true);
  Device.setPageLayout(LayoutOf(Page));
  TForm Form;
  Form.setWindowTitle(QStringLiteral("Podgląd wydruku"));
  Form.resize(800, 900);
  auto *Preview = new QPrintPreviewWidget(&Device, &Form);
  Preview->setObjectName(QStringLiteral("Preview"));
  auto *Prior = new QPushButton(QStringLiteral("< Poprzednia"), &Form);
  Prior->setObjectName(QStringLiteral("BtnPrior"));
  auto *Next = new QPushButton(QStringLiteral("Następna >"), &Form);
  Next->setObjectName(QStringLiteral("BtnNext"));
  auto *PageLabel = new QLabel(&Form);
  PageLabel->setObjectName(QStringLiteral("LblPage"));
  auto *Close = new QPushButton(QStringLiteral("Zamknij"), &Form);
  Close->setObjectName(QStringLiteral("BtnClose"));
  auto *Bar = new QHBoxLayout;
  Bar->addWidget(Prior);
  Bar->addWidget(Next);
  Bar->addWidget(PageLabel, 1);
  Bar->addWidget(Close);
  auto *Box = new QVBoxLayout(&Form);
  Box->addLayout(Bar);
  Box->addWidget(Preview, 1);
  const auto ShowPage = [=] {
    PageLabel->setText(QStringLiteral("Strona %1 z %2").arg(Preview->currentPage()).arg(Preview->pageCount()));
    Prior->setEnabled(Preview->currentPage() > 1);
    Next->setEnabled(Preview->currentPage() < Preview->pageCount());
  };
  QObject::connect(Preview, &QPrintPreviewWidget::paintRequested, Preview, [this](QPrinter *D) {
    QPainter P(D);
    for (int I = 0; I < PreparedPageCount(); ++I) {
      if (I > 0)
        D->newPage();
      DrawPage(P, I);
    }
  });
  QObject::connect(Preview, &QPrintPreviewWidget::previewChanged, Preview, ShowPage);
  QObject::connect(Prior, &QPushButton::clicked, Preview, [=] {
    Preview->setCurrentPage(Preview->currentPage() - 1);
    ShowPage();
  });
  QObject::connect(Next, &QPushButton::clicked, Preview, [=] {
    Preview->setCurrentPage(Preview->currentPage() + 1);
    ShowPage();
  });
  QObject::connect(Close, &QPushButton::clicked, &Form, [&Form] { Form.SetModalResult(mrCancel); });
  Preview->updatePreview();
  ShowPage();
  ShowModalForm(Form);
}
