#pragma once
// The orientation of a printed page, as page settings publish and store it.

#include <QObject>
#include <cstdint>

namespace PrinterEnums {
Q_NAMESPACE

enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };
Q_ENUM_NS(TPrinterOrientation)
} // namespace PrinterEnums

using namespace PrinterEnums;
