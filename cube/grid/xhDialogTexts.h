/*
 * Pairs lookup keys with English texts for the dialogs, which fetch them through Localized().
 */
#pragma once
// Keyed texts several cube dialogs share.

#include "cube/engine/xhConsts.h"

namespace CubeTexts {
inline constexpr TKeyedText xhOk{u"xhOk", u"&OK"};
// The key differs from xhOk in case only; the dimension map form uses that one, the members form
// this one.
inline constexpr TKeyedText xhOK{u"xhOK", u"&OK"};
inline constexpr TKeyedText xhCancel{u"xhCancel", u"&Cancel"};
inline constexpr TKeyedText xhAttributeToDisplay{u"xhAttributeToDisplay", u"Attribute to display:"};
inline constexpr TKeyedText xhNoPropertiesCaption{u"xhNoPropertiesCaption", u"No properties available for this item"};
inline constexpr TKeyedText xhSelectAll{u"xhSelectAll", u"Select all"};
inline constexpr TKeyedText xhSelectNone{u"xhSelectNone", u"Select none"};
inline constexpr TKeyedText xhInverse{u"xhInverse", u"Inverse all"};
} // namespace CubeTexts
