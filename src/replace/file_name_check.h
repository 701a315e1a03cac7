// Tells whether a file name holds double-byte characters: two adjacent bytes of 0x81 or more.
#pragma once

#include "common/text.h"

namespace vantor {

// 1 when the name holds two adjacent bytes that are both 0x81 or more, otherwise 0.
int containsDoubleByteChars(const Text& name);

}  // namespace vantor
