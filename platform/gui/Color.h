#pragma once
// Colours as the program stores and passes them: a TColor is 0x00BBGGRR for an RGB
// colour, or a system colour 0x80000000 + index (negative as an int) that stands for
// a colour of the desktop's scheme (clBtnFace, clHighlight, ...). ColorToRGB resolves
// a system colour through one table: the application palette's colour for the row's
// role while a GUI application exists, else the row's fixed fallback, so code without a
// screen (exporters, tests) gets stable values.

#include <QColor>
#include <QString>
#include <cstdint>

using TColor = int32_t;

constexpr TColor RGBColor(int R, int G, int B) { return TColor(uint32_t(R & 0xFF) | uint32_t(G & 0xFF) << 8 | uint32_t(B & 0xFF) << 16); }
constexpr int GetRValue(TColor C) { return int(uint32_t(C) & 0xFF); }
constexpr int GetGValue(TColor C) { return int(uint32_t(C) >> 8 & 0xFF); }
constexpr int GetBValue(TColor C) { return int(uint32_t(C) >> 16 & 0xFF); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// "Whatever the receiver takes as its default": writers test for it before converting.
constexpr TColor clDefault = 0x1FFFFFFF;

constexpr TColor SystemColor(int Index) { return TColor(0x80000000u | uint32_t(Index)); }
constexpr bool IsSystemColor(TColor C) { return C < 0; }

constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);

// The RGB value (0x00BBGGRR) of a system colour; any other value is returned as it is
// (clDefault included). An index the table lacks resolves to black.
TColor ColorToRGB(TColor Color);
// The fixed fallback of a system colour, the value ColorToRGB gives without a GUI application.
TColor SystemColorFallback(TColor Color);
QColor ColorToQColor(TColor Color);
TColor QColorToColor(const QColor &Color);

// The names above ("clRed", "clBtnFace", "clDefault") as the identifier map "TColor": an
// integer property marked Q_CLASSINFO("type:Prop", "TColor") is written in object text
// by name when its value has one, and read by name or number.
bool RegisterColorIdents();
// The identifier of a colour that has one ("clRed"); false for any other value.
bool ColorToIdent(TColor Color, QString &Ident);
inline const bool ColorIdentsRegistered = RegisterColorIdents();
