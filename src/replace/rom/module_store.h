// Writing side of the image format, for the programs that make or change images (the module
// utility and the template generator): module headers, links and the room a module may fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "replace/rom/amibios_image.h"

namespace vantor {

// Stores the 20 header bytes; false, with nothing written, when they do not fit in the image.
bool writeModuleHeader(std::span<std::uint8_t> image, std::size_t headerOffset,
                       const ModuleHeader& header);

// The link that addresses the header at headerOffset, in the given layout. Far pointers are
// formed as segment 0xN000 plus offset, never using 0xFFFF in either word. Nothing when the
// header cannot be addressed in that layout (outside the last 1 MiB of the real-mode space, or
// at a flat value that is an end marker).
std::optional<std::uint32_t> encodeLink(LinkLayout layout, std::int64_t romBase,
                                        std::size_t headerOffset);

// Bytes from the module's data start to the nearest thing above it that the module must not
// overwrite: another module's header, the core header with its layout bytes, or the image end.
// 0 when the core header itself begins inside the module's data.
std::size_t computeModuleRoom(const ModuleChain& chain, const ChainModule& module,
                              std::size_t imageLength);

}  // namespace vantor
