/*
 * Passes each formatted memo value to an optional event and keeps a list of memo class names,
 * filled and emptied by a start-up unit.
 */
#include "framework/ui/JfrxClass.h"

#include "framework/core/JStartup.h"

#include <QStringList>

namespace {
// Being local to the function, the list is built on first use, whatever the start-up order.
QStringList &MemoClasses() {
  static QStringList Classes;
  return Classes;
}
} // namespace

void TjmfrxMemoView::ValueFormatted(const Variant &Value, QString &Text, const TDisplayFormat &Format) {
  // An empty FormatStr makes the event receive the memo's own DisplayFormat instead.
  if (OnFormatted)
    OnFormatted(this, Value, Text, Format.FormatStr.isEmpty() ? DisplayFormat : Format);
}

bool IsMemoClassRegistered(const QString &ClassName) {
  return MemoClasses().contains(ClassName, Qt::CaseInsensitive);
}

void JfrxClassInitialization() {
  if (!IsMemoClassRegistered(QStringLiteral("TjmfrxMemoView")))
    MemoClasses() << QStringLiteral("TjmfrxMemoView");
}

void JfrxClassFinalization() { MemoClasses().removeAll(QStringLiteral("TjmfrxMemoView")); }

void InstallJfrxClassStartupUnit() {
  InstallStartupUnit(QStringLiteral("UIServices"), QStringLiteral("JfrxClass"), JfrxClassInitialization,
                     JfrxClassFinalization);
}
