#pragma once
// The one message for an index outside a list, shared by the component and
// collection lists.

#include <QtGlobal>

// Raises EListError "List index out of bounds (Index)".
[[noreturn]] void ListIndexError(qsizetype Index);
