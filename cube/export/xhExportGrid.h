#pragma once
// What an exporter reads of a pivot grid: a new export structure of the current view,
// the widths and heights of its columns and rows in pixels, the selected block of
// cells, the grid's font, its view model and the captions of the header nodes that
// export cells point to. The pivot grid control offers it through an adapter; tests
// implement it over a structure they build by hand.

#include "cube/engine/xhGridExportStructure.h"
#include "cube/grid/xhGridGeometry.h"

#include <QObject>
#include <QString>
#include <memory>

class TFont;
class TGridInfo;

class IExportGrid {
public:
  virtual ~IExportGrid();

  // A new structure of the current view; nil when the view is inactive.
  virtual std::unique_ptr<TGridExportStructure> GetExportStructure() = 0;
  // Width of a column and height of a row of the structure's matrix, in screen pixels.
  virtual int ColWidth(int Col) = 0;
  virtual int RowHeight(int Row) = 0;
  // The selected block of cells, in the structure's coordinates.
  virtual TGridRect Selection() = 0;
  virtual const TFont &Font() = 0;
  // The view model, or nil.
  virtual TGridInfo *GridInfo() = 0;
  // The caption of the header node Cell points to (its label, caption or sub-level node,
  // by its kind); asked only when the cell has that node.
  virtual QString NodeCaption(const TExportNode &Cell) = 0;
  // The object whose destruction ends the exporter's link to the grid.
  virtual QObject *GridObject() = 0;
};
