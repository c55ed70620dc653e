#pragma once
// What the program's benchmarks share: the demo sales database made by
// tools/demo-data.sh in the benchmarks' server, with the server's SUM of the amounts,
// a folder holding the connections file and the demo statement; and the grand total of
// a pivot grid's amounts, checked against that SUM.

#include "bench/BenchDatabase.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/grid/xhVorantisGrid.h"
#include "platform/data/MySQL.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

// Lines order lines in Database; a connections file naming the server's socket and
// Database as connection ConnectionName, and sprzedaz.sqb, in Dir. Conn is null (and Why
// says why) when the server or the data could not be made.
struct TDemoBenchData : TBenchServer {
  QTemporaryDir Dir;
  QString Socket;
  QString Database;
  double AmountTotal = 0;
  QString ConnectionsFile;
  QString Statement;
  TDemoBenchData(QString DatabaseName, int Lines, const QString &ConnectionName)
      : TBenchServer(33781), Database(std::move(DatabaseName)) {
    if (!Conn)
      return;
    Socket = Conn->UnixSocket;
    QProcess P;
    P.start(QStringLiteral(KELMO_SOURCE_DIR "/tools/demo-data.sh"), {Socket, Database, QString::number(Lines)});
    P.waitForFinished(-1);
    if (P.exitCode() != 0) {
      Why = QString::fromUtf8(P.readAllStandardError());
      Conn = nullptr;
      return;
    }
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(QStringLiteral("SELECT SUM(kwota) FROM %1.pozycje").arg(Database));
    Q.Open();
    AmountTotal = Q.Fields()[0]->AsFloat();
    ConnectionsFile = Dir.filePath(QStringLiteral("dbxconnections.ini"));
    QFile Connections(ConnectionsFile);
    Connections.open(QIODevice::WriteOnly);
    Connections.write(QStringLiteral("[%1]\nDriverName=MySQL\nUnixSocket=%2\nDatabase=%3\nUser_Name=root\nLoginPrompt=0\n")
                          .arg(ConnectionName, Socket, Database)
                          .toUtf8());
    Connections.close();
    Statement = Dir.filePath(QStringLiteral("sprzedaz.sqb"));
    QFile::copy(QStringLiteral(KELMO_SOURCE_DIR "/tools/demo/sprzedaz.sqb"), Statement);
  }
  bool Right(double Amount) const { return std::abs(Amount - AmountTotal) < 0.01; }
};

// The first summary's value in the grand total cell; NaN when the grid has none.
inline double GrandAmount(TVorantisGrid *Grid) {
  TGridInfo *View = Grid->GridInfo();
  const TLabelNode *Row = nullptr, *Col = nullptr;
  for (int R = 0; R < View->DataRowCount(); ++R)
    if (const TLabelNode *N = View->GetRowNode(R); N && N->IsTotal() && !N->Parent())
      Row = N;
  for (int C = 0; C < int(View->DataColumns().size()); ++C)
    if (const TLabelNode *N = View->GetColumnNode(C); N && N->IsTotal() && !N->Parent() && !Col)
      Col = N;
  double Amount = NAN;
  if (!Row || !Col || !Grid->GetCellValue(Row, Col, 0, stSum, sstValue, Amount))
    return NAN;
  return Amount;
}
