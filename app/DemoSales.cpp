#include "app/DemoSales.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhSummarySettings.h"

#include <QCoreApplication>
#include <QVBoxLayout>

TMySQLConnection *ConnectDemoServer(TComponent *Owner, const TDemoServer &Server) {
  auto *Connection = new TMySQLConnection(Owner);
  Connection->UserName = QStringLiteral("root");
  Connection->HostName = QStringLiteral("localhost");
  Connection->UnixSocket = Server.Socket;
  Connection->DatabaseName = Server.Database;
  Connection->Open();
  return Connection;
}

namespace {

TMySQLQuery *DemoQuery(TComponent *Owner, TMySQLConnection *Connection, const QString &SQL) {
  auto *Query = new TMySQLQuery(Owner);
  Query->SetConnection(Connection);
  Query->SetSQL(SQL);
  return Query;
}

} // namespace

const TDemoSummary DemoSummaries[2] = {
    {"kwota", QStringLiteral("Kwota"), QStringLiteral("#,##0.00")},
    {"ilosc", QStringLiteral("Ilość"), QStringLiteral("#,##0")},
};

TVorantis *CreateDemoCube(TComponent *Owner, TMySQLConnection *Connection) {
  auto *Cube = new TVorantis(Owner);
  Cube->SetDataSet(DemoQuery(Owner, Connection,
                             QStringLiteral("SELECT z.klient, YEAR(z.data) AS rok, p.produkt, MONTH(z.data) AS miesiac, "
                                            "p.kwota, p.ilosc FROM pozycje p JOIN zamowienia z ON z.id = p.zamowienie")));
  Cube->SyncDimensionMap();
  struct TDimension {
    const char *Field;
    QString DisplayName;
    TDimGroup Group;
    const char *Lookup; // id and name of each member, and its parent in ParentField
    const char *ParentField;
    TDimSortType Sort;
  };
  const TDimension Dimensions[] = {
      // Months in the calendar's order, the table's order of ids.
      {"miesiac", QStringLiteral("Miesiąc"), dgRow, "SELECT id, nazwa FROM miesiace ORDER BY id", nullptr, dsDatabase},
      {"produkt", QStringLiteral("Produkt"), dgCol, "SELECT id, nazwa, kategoria FROM produkty", "kategoria",
       dsNameAsc},
      {"klient", QStringLiteral("Klient"), dgPage, "SELECT id, nazwa, nadrzedny FROM klienci", "nadrzedny", dsNameAsc},
      {"rok", QStringLiteral("Rok"), dgPage, nullptr, nullptr, dsNameAsc},
  };
  for (const TDimension &D : Dimensions) {
    TDimSum *Item = Cube->SetFieldAsDimension(QString::fromLatin1(D.Field), D.Group);
    Item->SetDisplayName(D.DisplayName);
    Item->SetSortType(D.Sort);
    if (D.Lookup)
      Cube->SetLookupTable(Item, DemoQuery(Owner, Connection, QString::fromLatin1(D.Lookup)), QStringLiteral("id"),
                           QStringLiteral("nazwa"), QString::fromLatin1(D.ParentField));
  }
  // Drill-through: the fact rows behind a cell, kept for the fact-table editor.
  Cube->Options()->SetEditable(true);
  for (const TDemoSummary &S : DemoSummaries) {
    TDimSum *Item = Cube->SetFieldAsSummary(QString::fromLatin1(S.Field));
    Item->SetDisplayName(S.DisplayName);
    Item->SetDefaultFormat(S.Format);
  }
  return Cube;
}

TDemoWindow::TDemoWindow(TCustomVorantis *Cube, QWidget *Parent) : QWidget(Parent) {
  setWindowTitle(QStringLiteral("Kelmo Analiza danych"));
  FGrid = new TVorantisGrid(this);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(FGrid);
  FGrid->SetVorantis(Cube);
  // A double click on a data cell opens the fact-table editor on its rows.
  FGrid->SetEditable(true);
}

void TDemoWindow::ArrangeView() {
  TGridInfo *View = FGrid->GridInfo();
  // The functions row, so a function ticked in the summaries dialog shows.
  View->SetSubLevelDepth(1);
  // The amounts only, so every category fits the window; the quantity is a tick away in
  // the summaries dialog.
  TSummarySettings *Summaries = View->SummarySettings();
  for (int I = 0; I < Summaries->Count(); ++I)
    if (Summaries->Items(I)->FieldName() == u"ilosc")
      Summaries->Items(I)->SetVisible(false);
  QCoreApplication::sendPostedEvents();
  TInternalGrid *Inner = FGrid->InternalGrid();
  for (int Col = 0; Col < Inner->FixedCols(); ++Col)
    Inner->SetColWidths(Col, 140);
}
