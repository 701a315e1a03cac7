// Names in the code page of the systems the tool was made for (936, GBK), where a rule about a
// name's bytes is meant to be applied.
#pragma once

#include <string_view>

#include "common/text.h"

namespace vantor {

// The UTF-8 text in code page 936: each character as its bytes there; a character that code page
// cannot hold as the two bytes 0x81 0x81, so that it counts as double-byte like the others; bytes
// that are not UTF-8 pass as they are.
Text convertToAnsiCodePage(std::string_view utf8);

}  // namespace vantor
