#include "replace/rom/module_checksum.h"

#include <algorithm>
#include <array>

#include "common/byte_reader.h"

namespace vantor {

namespace {

std::uint32_t readDwordAt(Bytes image, std::int64_t at) {
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::int64_t p = at + static_cast<std::int64_t>(i);
        if (p >= 0 && static_cast<std::uint64_t>(p) < image.size()) {
            bytes[i] = image[static_cast<std::size_t>(p)];
        }
    }
    return loadU32(bytes.data());
}

}  // namespace

std::uint32_t sumImageDwords(Bytes image, std::int64_t begin, std::int64_t endBound) {
    const auto imageEnd = static_cast<std::int64_t>(image.size());
    std::int64_t at = begin;
    if (at < -3) {
        // Dwords wholly in front of the image add nothing; skip them without looping.
        at += ((-3 - at) + 3) / 4 * 4;
    }
    const std::int64_t stop = std::min(endBound, imageEnd);
    std::uint32_t sum = 0;
    // Dwords partly in front of the image, then those wholly inside, then the one cut by its end.
    for (; at < stop && at < 0; at += 4) {
        sum += readDwordAt(image, at);
    }
    for (; at < stop && at + 4 <= imageEnd; at += 4) {
        sum += loadU32(image.data() + at);
    }
    for (; at < stop; at += 4) {
        sum += readDwordAt(image, at);
    }
    return sum;
}

std::uint32_t computeModuleChecksum(Bytes image, std::int64_t headerPos) {
    const std::int64_t h = headerPos - 1;
    const std::int64_t dataSize = readDwordAt(image, h);
    // The bound limits where a dword starts: 5 data bytes give h + 25, so the last dword starts at
    // h + 24 and takes in 3 bytes after the data.
    const std::uint32_t sum =
        sumImageDwords(image, h, h + static_cast<std::int64_t>(kModuleHeaderSize) + dataSize);
    return 0u - sum;
}

// If the other dwords sum to 0x10 and the field holds 3, the residue is -0x13; adding 3 gives
// -0x10, which cancels the rest.
std::uint32_t computeSoundModuleChecksum(Bytes image, std::int64_t headerPos) {
    // The stored field enters the sum once, so the sound value is the residue plus that field.
    return computeModuleChecksum(image, headerPos) + readDwordAt(image, headerPos - 1 + 4);
}

bool sealModuleChecksum(std::span<std::uint8_t> image, std::size_t headerOffset) {
    // Only the header has to fit; data past the image end enter the sum as zero.
    if (!ByteReader(image).contains(headerOffset, kModuleHeaderSize)) {
        return false;
    }
    const auto headerPos = static_cast<std::int64_t>(headerOffset) + 1;
    putU32(image, headerOffset + 4, computeSoundModuleChecksum(image, headerPos));
    return true;
}

std::optional<ChecksumArea> findChecksumArea(Bytes image, const CoreHeader& core) {
    const ByteReader reader(image);
    if (!reader.contains(core.offset, kCoreHeaderSize)) {
        return std::nullopt;
    }
    const std::size_t units = reader.u16(core.offset + kAreaUnitsOffset);
    const std::size_t end = core.offset + kCoreHeaderSize;
    // The comparison also keeps the unsigned subtraction below from wrapping.
    if (units == 0 || units * 8 > end) {
        return std::nullopt;
    }
    return ChecksumArea{end - units * 8, end, core.offset + kAreaChecksumOffset};
}

bool isAreaChecksumSound(Bytes image, const ChecksumArea& area) {
    return sumImageDwords(image, static_cast<std::int64_t>(area.begin),
                          static_cast<std::int64_t>(area.end)) == 0;
}

void sealAreaChecksum(std::span<std::uint8_t> image, const ChecksumArea& area) {
    const Bytes view(image.data(), image.size());
    const std::uint32_t stored = ByteReader(view).u32(area.checksumOffset);
    // The field starts 8 bytes before the area's end and the area's length is a multiple of 8, so
    // the field is exactly one dword of the sum and can be subtracted.
    const std::uint32_t rest = sumImageDwords(view, static_cast<std::int64_t>(area.begin),
                                              static_cast<std::int64_t>(area.end)) -
                               stored;
    putU32(image, area.checksumOffset, 0u - rest);
}

}  // namespace vantor
