// The checksums an AMIBIOS8 image keeps: one per module over its header and data, and one over
// an area that ends with the core header. Sums read nothing outside the image; missing bytes
// count as zero.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/text.h"
#include "replace/rom/amibios_image.h"

namespace vantor {

// Wrapping sum of the little-endian dwords at begin, begin + 4, ... whose first byte lies below
// endBound (0-based offsets). Bytes in front of the image or past its end count as zero.
std::uint32_t sumImageDwords(Bytes image, std::int64_t begin, std::int64_t endBound);

// The module checksum rule for the header at the 1-based position headerPos: the two's
// complement of the dword sum over the header, its dataSize data bytes and the bytes that fill
// the last dword. 0 for a sound module.
std::uint32_t computeModuleChecksum(Bytes image, std::int64_t headerPos);
// The value for the header's checksum field that makes the module sound.
std::uint32_t computeSoundModuleChecksum(Bytes image, std::int64_t headerPos);
// Stores that value into the header at a 0-based offset; false when the field lies outside.
bool sealModuleChecksum(std::span<std::uint8_t> image, std::size_t headerOffset);

// The area that the core header's checksum covers: the 8 * n bytes that end where the core header
// ends, n being the word 12 bytes after "AMIBIOSC".
struct ChecksumArea {
    std::size_t begin = 0;  // 0-based
    std::size_t end = 0;    // one past the core header
    std::size_t checksumOffset = 0;
};
// Nothing when n is 0 or the area does not lie inside the image.
std::optional<ChecksumArea> findChecksumArea(Bytes image, const CoreHeader& core);
bool isAreaChecksumSound(Bytes image, const ChecksumArea& area);
// Rewrites the area's checksum dword so that the area sums to 0 again.
void sealAreaChecksum(std::span<std::uint8_t> image, const ChecksumArea& area);

}  // namespace vantor
