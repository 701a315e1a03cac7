// The 1 MiB template ROM that the module utility replaces the logo in: core "0800", far-pointer
// links, chain 11, 0E, 1A, 80, module 0E compressed with its header at 0x30 and its data at 0x44
// and room to grow to more than 448 KiB, all checksums sound, 0xFF elsewhere.
#pragma once

#include <cstddef>

#include "common/text.h"

namespace vantor::templaterom {

inline constexpr std::size_t kTemplateSize = 1024 * 1024;
inline constexpr std::size_t kLogoHeaderOffset = 0x30;
// The other modules sit above the logo's room.
inline constexpr std::size_t kUpperModulesOffset = 0x90000;
inline constexpr std::size_t kCoreEnd = 0xF8000;  // on a 2 KiB boundary
inline constexpr char kBiosDate[] = "11/20/09";

ByteBuffer buildTemplateRom();

}  // namespace vantor::templaterom
