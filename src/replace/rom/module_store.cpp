/*
 * Encodes module headers and links into an image and measures how far a module's data may grow. A
 * header is written field by field after one bounds check. Links are built as the inverse of
 * reading them, for the link field of the target header, and the room comes from an already walked
 * chain.
 */
#include "replace/rom/module_store.h"

#include <algorithm>

#include "common/byte_reader.h"

namespace vantor {

bool writeModuleHeader(std::span<std::uint8_t> image, std::size_t headerOffset,
                       const ModuleHeader& header) {
    if (!ByteReader(image).contains(headerOffset, kModuleHeaderSize)) {
        return false;
    }
    putU32(image, headerOffset, header.dataSize);
    putU32(image, headerOffset + 4, header.checksum);
    putU32(image, headerOffset + kLinkFieldOffset, header.nextPointer);
    putU16(image, headerOffset + kSizeHintOffset, header.sizeHint);
    image[headerOffset + kTypeIdOffset] = header.typeId;
    image[headerOffset + kFlagsOffset] = header.flags;
    putU32(image, headerOffset + 16, header.reserved);
    return true;
}

std::optional<std::uint32_t> encodeLink(LinkLayout layout, std::int64_t romBase,
                                        std::size_t headerOffset) {
    const std::int64_t target = static_cast<std::int64_t>(headerOffset + kLinkFieldOffset);
    if (layout == LinkLayout::flatPointer) {
        // A header at 0x1C0EAD would have the link 0x1C0EB5, which a reader takes for the stop
        // marker.
        if (target > 0xFFFFFFFF || target == kFlatEndMarker || target == kFlatStopMarker) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(target);
    }
    const std::int64_t linear = target + romBase;
    if (linear < 0 || linear >= kRealModeSpace) {
        return std::nullopt;
    }
    // Linear 0xF1234 splits into segment 0xF000 and offset 0x1234, stored as 0xF0001234.
    std::uint32_t segment = static_cast<std::uint32_t>(linear >> 16) << 12;
    std::uint32_t offset = static_cast<std::uint32_t>(linear & 0xFFFF);
    // One paragraph up and 16 bytes down is the same address: 0xF000:0xFFFF becomes 0xF001:0xFFEF.
    if (offset == kFarEndWord) {
        segment += 1;
        offset -= 16;
    }
    return offset | (segment << 16);
}

std::size_t computeModuleRoom(const ModuleChain& chain, const ChainModule& module,
                              std::size_t imageLength) {
    const std::size_t start = module.dataOffset();
    std::size_t limit = imageLength;
    for (const ChainModule& other : chain.modules) {
        // The module's own header lies below start, so it never limits itself, and chain order
        // does not matter.
        if (other.headerOffset >= start) {
            limit = std::min(limit, other.headerOffset);
        }
    }
    // The two layout bytes in front of the signature belong to the core header as well.
    if (chain.core && chain.core->offset >= start + kLayoutBytesBefore) {
        // The condition above keeps this subtraction at or above start: with start 100 and the
        // signature at 200, the limit is 195.
        limit = std::min(limit, chain.core->offset - kLayoutBytesBefore);
    } else if (chain.core && chain.core->offset + kCoreHeaderSize > start) {
        limit = start;
    }
    // A data start at or past the limit gives 0 instead of a wrapped difference.
    return limit > start ? limit - start : 0;
}

}  // namespace vantor
