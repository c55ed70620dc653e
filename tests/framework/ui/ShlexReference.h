#pragma once
// The reference for the command-line split: Python's shlex.split (POSIX rules, no
// comments), run once for a batch of lines. Every line goes as JSON with each code unit
// escaped, so nothing is lost on the way; a line shlex rejects comes back as nothing.

#include "PythonModule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <optional>
#include <vector>

inline std::vector<std::optional<QStringList>> ShlexSplit(const QStringList &Lines) {
  QByteArray In = "[";
  for (qsizetype I = 0; I < Lines.size(); ++I) {
    In += I ? ",\"" : "\"";
    for (const QChar C : Lines[I])
      In += QByteArray("\\u") + QByteArray::number(C.unicode(), 16).rightJustified(4, '0');
    In += '"';
  }
  In += ']';
  const QString Python = PythonWithModule(QStringLiteral("shlex"));
  if (Python.isEmpty())
    return {};
  QProcess P;
  P.start(Python, {QStringLiteral("-c"), QStringLiteral("import json, shlex, sys\n"
                                                        "out = []\n"
                                                        "for line in json.load(sys.stdin):\n"
                                                        "    try:\n"
                                                        "        out.append(shlex.split(line))\n"
                                                        "    except ValueError:\n"
                                                        "        out.append(None)\n"
                                                        "json.dump(out, sys.stdout)\n")});
  P.write(In);
  P.closeWriteChannel();
  P.waitForFinished(120000);
  std::vector<std::optional<QStringList>> Result;
  for (const QJsonValue &V : QJsonDocument::fromJson(P.readAllStandardOutput()).array()) {
    if (V.isNull()) {
      Result.emplace_back();
      continue;
    }
    QStringList Words;
    for (const QJsonValue &W : V.toArray())
      Words << W.toString();
    Result.emplace_back(Words);
  }
  return Result;
}
