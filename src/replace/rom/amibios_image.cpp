#include "replace/rom/amibios_image.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "common/byte_reader.h"

namespace vantor {

std::optional<std::size_t> findCoreSignature(Bytes image) {
    const Bytes needle = asBytes(kCoreSearchText);
    // Without this test the unsigned subtraction below would wrap for an image shorter than the
    // search text.
    if (image.size() < needle.size()) {
        return std::nullopt;
    }
    // memchr for the first byte keeps the scan of a multi-megabyte image quick.
    const std::size_t last = image.size() - needle.size();
    std::size_t at = 0;
    while (at <= last) {
        // Only starting points up to last are searched, so a hit always leaves room for the full
        // comparison: 100 bytes and a text of 8 allow starts 0 to 92.
        const void* hit = std::memchr(image.data() + at, needle[0], last - at + 1);
        if (hit == nullptr) {
            return std::nullopt;
        }
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - image.data());
        if (std::memcmp(image.data() + at, needle.data(), needle.size()) == 0) {
            return at;
        }
        // Going on one byte after a false hit, not a whole text length, keeps overlapping
        // candidates.
        ++at;
    }
    return std::nullopt;
}

LinkLayout decideLinkLayout(std::uint8_t fiveBefore, std::uint8_t fourBefore) {
    // Both conditions must hold: bytes 2 and 3 mean flat, while 0 and 3 or 2 and 4 mean far.
    const bool flat = fiveBefore != 0 && (fourBefore & 1) != 0;
    return flat ? LinkLayout::flatPointer : LinkLayout::farPointer;
}

std::optional<Text> readCoreVersion(Bytes image) {
    const std::optional<std::size_t> at = findCoreSignature(image);
    if (!at) {
        return std::nullopt;
    }
    return convertToText(takeMiddleOfBytes(
        image, static_cast<std::int64_t>(*at + kCoreVersionOffset) + 1, kCoreVersionLength));
}

std::optional<CoreHeader> readCoreHeader(Bytes image) {
    const std::optional<std::size_t> at = findCoreSignature(image);
    if (!at) {
        return std::nullopt;
    }
    const ByteReader reader(image);
    const std::size_t s = *at;
    CoreHeader core;
    core.offset = s;
    const std::uint8_t fiveBefore = s >= 5 ? reader.u8(s - 5) : 0;
    const std::uint8_t fourBefore = s >= 4 ? reader.u8(s - 4) : 0;
    core.layout = decideLinkLayout(fiveBefore, fourBefore);
    core.firstLink = reader.u32(s + kFirstLinkOffset);
    return core;
}

ModuleHeader readModuleHeader(Bytes image, std::size_t headerOffset) {
    const ByteReader reader(image);
    const std::uint64_t h = headerOffset;
    ModuleHeader header;
    header.dataSize = reader.u32(h);
    header.checksum = reader.u32(h + 4);
    header.nextPointer = reader.u32(h + kLinkFieldOffset);
    header.sizeHint = reader.u16(h + kSizeHintOffset);
    header.typeId = reader.u8(h + kTypeIdOffset);
    header.flags = reader.u8(h + kFlagsOffset);
    header.reserved = reader.u32(h + 16);
    return header;
}

std::int64_t computeRealModeBase(std::size_t imageLength) {
    // Places the image's end at the top of the real-mode space. The result is signed because an
    // image larger than that space gives a negative base.
    return kRealModeSpace - static_cast<std::int64_t>(imageLength);
}

std::int64_t resolveLink(LinkLayout layout, std::int64_t romBase, std::uint32_t link) {
    if (layout == LinkLayout::flatPointer) {
        return link;
    }
    return convertFarPointerToOffset(link >> 16, link & 0xFFFF, romBase);
}

std::int64_t convertFarPointerToOffset(std::int64_t segment, std::int64_t offset,
                                       std::int64_t romBase) {
    return segment * 16 + offset - romBase;
}

bool isChainEndMarker(LinkLayout layout, std::uint32_t link) {
    if (layout == LinkLayout::flatPointer) {
        return link == kFlatEndMarker;
    }
    // In the far layout either half alone, offset or segment, is enough to end the chain.
    return (link & 0xFFFF) == kFarEndWord || (link >> 16) == kFarEndWord;
}

bool linkedHeaderFits(std::int64_t linkTarget, std::size_t imageLength) {
    // A link points at the link field inside the next header, not at its start, so the field's
    // offset is taken off first.
    const std::int64_t headerStart = linkTarget - static_cast<std::int64_t>(kLinkFieldOffset);
    return headerStart >= 0 &&
           static_cast<std::uint64_t>(headerStart) + kModuleHeaderSize <= imageLength;
}

ModuleChain walkModuleChain(Bytes image) {
    ModuleChain chain;
    chain.romBase = computeRealModeBase(image.size());
    chain.core = readCoreHeader(image);
    if (!chain.core) {
        chain.end = ChainEnd::noSignature;
        return chain;
    }
    const LinkLayout layout = chain.core->layout;
    std::unordered_set<std::size_t> seen;
    std::uint32_t link = chain.core->firstLink;
    // The first link is always followed; the markers count only in links read from headers.
    for (;;) {
        const std::int64_t target = resolveLink(layout, chain.romBase, link);
        if (!linkedHeaderFits(target, image.size())) {
            chain.end = ChainEnd::linkOutsideImage;
            return chain;
        }
        const auto headerOffset = static_cast<std::size_t>(target) - kLinkFieldOffset;
        if (!seen.insert(headerOffset).second) {
            chain.end = ChainEnd::linkLoop;
            return chain;
        }
        const ChainModule module{headerOffset, readModuleHeader(image, headerOffset)};
        chain.modules.push_back(module);
        link = module.header.nextPointer;
        if (layout == LinkLayout::flatPointer && link == kFlatStopMarker) {
            chain.end = ChainEnd::stopMarker;
            return chain;
        }
        if (isChainEndMarker(layout, link)) {
            chain.end = ChainEnd::endMarker;
            return chain;
        }
    }
}

const ChainModule* findLastModuleOfType(const ModuleChain& chain, std::uint8_t typeId) {
    // The search runs backwards, so when a type occurs more than once the module latest in the
    // chain wins.
    const auto it =
        std::find_if(chain.modules.rbegin(), chain.modules.rend(),
                     [typeId](const ChainModule& m) { return m.header.typeId == typeId; });
    // The pointer refers into the caller's chain and holds only while that chain exists and its
    // module list is unchanged.
    return it == chain.modules.rend() ? nullptr : &*it;
}

}  // namespace vantor
