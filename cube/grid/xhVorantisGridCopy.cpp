// The grid's copy: the selected cells onto the clipboard as spreadsheets take them.

#include "cube/grid/xhVorantisGrid.h"

#include "cube/engine/xhGridExportStructure.h"
#include "platform/rtl/FloatText.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <algorithm>
#include <cmath>

std::unique_ptr<QMimeData> TVorantisGrid::SelectionMimeData() {
  auto Data = std::make_unique<QMimeData>();
  if (!IsActive())
    return Data;
  // The export structure holds every cell's text as painted, headers included, in the
  // inner grid's coordinates.
  const std::unique_ptr<TGridExportStructure> Cells = GetExportStructure();
  if (!Cells)
    return Data;
  const TGridRect R = InternalGrid()->SelectedRect();
  const int Left = std::max(R.Left, 0), Top = std::max(R.Top, 0);
  const int Right = std::min(R.Right, Cells->ColCount() - 1), Bottom = std::min(R.Bottom, Cells->RowCount() - 1);
  QString Text, Html = QStringLiteral("<table>");
  for (int Row = Top; Row <= Bottom; ++Row) {
    Html += QStringLiteral("<tr>");
    for (int Col = Left; Col <= Right; ++Col) {
      const TExportNode &Cell = Cells->GetCell(Col, Row);
      // A cell covered by a span has no text of its own; a tab or a line break inside a
      // text would start another cell or row.
      QString Shown = Cell.Kind == gckNone ? QString() : Cell.Text;
      Shown.replace(u'\t', u' ').replace(u'\n', u' ').remove(u'\r');
      if (Col > Left)
        Text += u'\t';
      Text += Shown;
      // A value that is no number goes as its text alone, as the exports write it.
      if (Cell.Kind == gckData && !Cell.IsEmpty && std::isfinite(Cell.Value)) {
        // 12 significant digits, as the chart's labels: a sum of cents is "28.44" and
        // the sum of 200,000 of them "2960240.42", not the binary noise of
        // "28.440000000000001" or "2960240.4200000204" (amounts up to 9,999,999,999.99
        // keep their cents).
        static const TFormatSettings Point = TFormatSettings::English();
        const QString Number = FloatToStrGeneral(Cell.Value, 12, Point);
        Html += QStringLiteral("<td sdval=\"%1\" x:num=\"%1\">%2</td>").arg(Number, Shown.toHtmlEscaped());
      } else {
        Html += QStringLiteral("<td>") + Shown.toHtmlEscaped() + QStringLiteral("</td>");
      }
    }
    Text += u'\n';
    Html += QStringLiteral("</tr>");
  }
  Html += QStringLiteral("</table>");
  Data->setText(Text);
  Data->setHtml(Html);
  return Data;
}

void TVorantisGrid::CopySelectionToClipboard() {
  if (IsActive())
    QApplication::clipboard()->setMimeData(SelectionMimeData().release());
}
