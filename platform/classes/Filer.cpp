/*
 * Gives the abstract filer's virtual destructor its single out-of-line definition.
 */
#include "platform/classes/Filer.h"

TFiler::~TFiler() = default;
