#pragma once
// Horizontal alignment of a text in a cell or control, as published properties
// store it (one byte; the value names are the stored texts).

#include <QObject>
#include <cstdint>

namespace PlatformEnums {
Q_NAMESPACE

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)
} // namespace PlatformEnums

using namespace PlatformEnums;
