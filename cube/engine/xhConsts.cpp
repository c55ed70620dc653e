#include "cube/engine/xhConsts.h"

QString GetLocalizedText(const QString &, const QString &Text) { return Text; }
