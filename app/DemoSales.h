#pragma once
// The demo: order lines of the demo sales database (tools/demo-data.sql) opened as a cube
// with a fixed dimension map and shown in the pivot grid in a window of its own. It
// stands until the application shell takes over the program's start.

#include "cube/engine/xhVorantis.h"
#include "cube/grid/xhVorantisGrid.h"
#include "platform/data/MySQL.h"

#include <QWidget>

// The demo database on a local server.
struct TDemoServer {
  QString Socket;
  QString Database = QStringLiteral("kelmo_demo");
};

// A connection to the demo database, owned by Owner and open.
TMySQLConnection *ConnectDemoServer(TComponent *Owner, const TDemoServer &Server);

// The cube of the order lines, owned by Owner, over queries on Connection: months (in
// calendar order) on the rows, products (category, product) on the columns, customers
// (region, country, city, customer) and years in the page area, amount and quantity
// summed. Editable, so the fact rows behind a cell can be shown. Not yet active.
TVorantis *CreateDemoCube(TComponent *Owner, TMySQLConnection *Connection);

// The demo's summaries: the field, its caption and its format.
struct TDemoSummary {
  const char *Field;
  QString DisplayName;
  QString Format;
};
extern const TDemoSummary DemoSummaries[2];

// The window of the demo: the cube in the pivot grid control; a double click on a data
// cell opens the fact-table editor.
class TDemoWindow : public QWidget {
public:
  explicit TDemoWindow(TCustomVorantis *Cube, QWidget *Parent = nullptr);

  // After the cube opened: the amounts with their functions row (the quantity hidden, so
  // every category fits), the month column wide enough for the names.
  void ArrangeView();

  TVorantisGrid *Grid() const { return FGrid; }

private:
  TVorantisGrid *FGrid;
};
