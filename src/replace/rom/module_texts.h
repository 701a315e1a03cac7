// The texts of one row of the module list and of its item in the module choice.
#pragma once

#include <cstdint>

#include "common/text.h"

namespace vantor {

Text formatRomPosition(std::uint64_t dataOffset);  // the data's file offset, 8 digits
Text formatModuleSize(std::uint32_t dataSize);     // at least 5 digits
Text formatModuleChoice(const Text& id, const Text& typeName);

}  // namespace vantor
