#pragma once
// The memo class of the table reports: the engine's memo view with one event more,
// raised after the engine formatted the memo's value, so the report's owner can show a
// value its own way (a duration, "(brak)").

#include "platform/report/Report.h"

#include <functional>

class TjmfrxMemoView;

// Memo, the value, the formatted text (may be changed), the format in use.
using TMemoFormattedEvent =
    std::function<void(TjmfrxMemoView *Memo, const Variant &Value, QString &Text, const TDisplayFormat &Format)>;

class TjmfrxMemoView : public TMemoView {
public:
  TMemoFormattedEvent OnFormatted;
  void ValueFormatted(const Variant &Value, QString &Text, const TDisplayFormat &Format) override;
};

// The report memo classes known by name: "TjmfrxMemoView" while the unit runs.
bool IsMemoClassRegistered(const QString &ClassName);

// The "JfrxClass" entry of the "UIServices" start-up slot.
void InstallJfrxClassStartupUnit();
void JfrxClassInitialization();
void JfrxClassFinalization();
