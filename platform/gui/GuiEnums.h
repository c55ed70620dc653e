#pragma once
// Enumerations of the platform's controls as published properties store them
// (one byte; the value names are the stored texts).

#include <QObject>
#include <cstdint>

namespace GuiEnums {
Q_NAMESPACE

// The shape of a bevel or frame.
enum TBevelShape : uint8_t { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
Q_ENUM_NS(TBevelShape)

// Where a label's text lies vertically.
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };
Q_ENUM_NS(TTextLayout)
} // namespace GuiEnums

using namespace GuiEnums;
