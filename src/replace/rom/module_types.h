// Display names of the AMIBIOS8 module types.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text.h"

namespace vantor {

// The module's id: its type as two upper-case hexadecimal digits ("0E").
Text formatModuleId(std::uint8_t typeId);
// The name for a module id (hexadecimal digits); " " for a type without a name.
Text lookupModuleTypeName(std::string_view id);
// The value of a text of hexadecimal digits of either case; the empty text gives 0. A character
// that is no hexadecimal digit counts as the digit 0 in its place.
int sumHexDigits(std::string_view text);

}  // namespace vantor
