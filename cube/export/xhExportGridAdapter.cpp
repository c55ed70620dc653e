/*
 * Answers an exporter's questions about a pivot grid by asking the control or its inner grid at
 * the time of the call, so no widths, heights or selection are kept here. ExportGridOf finds the
 * control's adapter by object name or makes it as a child of the control.
 */
#include "cube/export/xhExportGridAdapter.h"

#include "cube/engine/xhHeaderNodes.h"
#include "cube/grid/xhInternalGrid.h"
#include "cube/grid/xhVorantisGrid.h"
#include "platform/rtl/WideText.h"

namespace {

class TVorantisExportGrid : public QObject, public IExportGrid {
public:
  // The Qt parent owns the adapter and deletes it with the control. ExportGridOf searches by this
  // name, so the two literals must stay the same.
  explicit TVorantisExportGrid(TCustomVorantisGrid *Grid) : QObject(Grid), FGrid(Grid) {
    setObjectName(QStringLiteral("ExportGrid"));
  }

  std::unique_ptr<TGridExportStructure> GetExportStructure() override { return FGrid->GetExportStructure(); }
  // Cells beyond the inner grid's counts (a structure made after a change the grid has
  // not laid out yet) take its default extents.
  int ColWidth(int Col) override {
    const TInternalGrid *G = FGrid->InternalGrid();
    // With 5 columns, Col 4 still reads its own width and Col 5 gets the default.
    return Col >= 0 && Col < G->ColCount() ? G->ColWidths(Col) : G->DefaultColWidth();
  }
  int RowHeight(int Row) override {
    const TInternalGrid *G = FGrid->InternalGrid();
    return Row >= 0 && Row < G->RowCount() ? G->RowHeights(Row) : G->DefaultRowHeight();
  }
  TGridRect Selection() override { return FGrid->InternalGrid()->SelectedRect(); }
  const TFont &Font() override { return FGrid->Font(); }
  TGridInfo *GridInfo() override { return FGrid->GridInfo(); }
  // Labels are trimmed as the grid paints them.
  QString NodeCaption(const TExportNode &Cell) override {
    // A cell whose node pointer is null falls back to the text stored in the cell.
    switch (Cell.Kind) {
    case gckLabel:
      return Cell.ColNode ? WideTrim(Cell.ColNode->GetCaption()) : Cell.Text;
    case gckDimensionCaption:
      return Cell.CaptionNode ? Cell.CaptionNode->GetCaption() : Cell.Text;
    case gckFunctionCaption:
    case gckSubFunctionCaption:
    case gckSummaryCaption:
      return Cell.SubLevelNode ? Cell.SubLevelNode->GetCaption() : Cell.Text;
    default:
      return Cell.Text;
    }
  }
  QObject *GridObject() override { return FGrid; }

private:
  TCustomVorantisGrid *FGrid;
};

} // namespace

IExportGrid *ExportGridOf(TCustomVorantisGrid *Grid) {
  if (!Grid)
    return nullptr;
  // The class has no Q_OBJECT, so the search goes by name among direct children, and the cast
  // rejects a namesake of another type.
  if (auto *Existing = dynamic_cast<TVorantisExportGrid *>(
          Grid->findChild<QObject *>(QStringLiteral("ExportGrid"), Qt::FindDirectChildrenOnly)))
    return Existing;
  return new TVorantisExportGrid(Grid);
}
