// Tells whether a file name holds double-byte characters: two adjacent bytes of 0x81 or more.
#pragma once

#include <string_view>

#include "common/text.h"

namespace vantor {

// 1 when the name, in code page 936, holds two adjacent bytes that are both 0x81 or more,
// otherwise 0. Every CJK character is therefore refused alike, whatever its UTF-8 bytes.
int containsDoubleByteChars(const Text& name);

// The byte rule itself, on bytes already in code page 936: 1 for two adjacent bytes of 0x81 or
// more.
int matchDoubleBytePattern(std::string_view ansiBytes);

}  // namespace vantor
