#pragma once
// The framework's own tables (tools/framework-schema.sql) in a benchmark's database.

#include "bench/BenchDatabase.h"
#include "framework/data/JSqlExecutor.h"

#include <QFile>

// Runs the schema on S's connection; without it S has no connection and says why.
inline void LoadFrameworkSchema(TBenchServer &S) {
  if (!S.Conn)
    return;
  QFile File(QStringLiteral(KELMO_SOURCE_DIR "/tools/framework-schema.sql"));
  if (!File.open(QIODevice::ReadOnly)) {
    S.Why = QStringLiteral("cannot read ") + File.fileName();
    S.Conn = nullptr;
    return;
  }
  TSQLStatementExecutor::ExecuteScript(S.Conn, QString::fromUtf8(File.readAll()), nullptr, nullptr);
}
