// The AMIBIOS8 image as this tool reads it: the core signature with its version and link layout,
// the 20-byte module header, module links and the walk along the module chain. Everything here
// only reads the image and never touches anything outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace vantor {

inline constexpr std::string_view kCoreSearchText = "AMIBIOSC0";
inline constexpr std::size_t kCoreSignatureLength = 8;  // "AMIBIOSC"
inline constexpr std::size_t kCoreVersionOffset = 8;
inline constexpr std::size_t kCoreVersionLength = 4;
inline constexpr std::size_t kAreaUnitsOffset = 12;
inline constexpr std::size_t kAreaChecksumOffset = 14;
inline constexpr std::size_t kFirstLinkOffset = 18;
inline constexpr std::size_t kCoreHeaderSize = 22;
// The layout bytes stand 5 and 4 bytes in front of the signature.
inline constexpr std::size_t kLayoutBytesBefore = 5;

inline constexpr std::size_t kModuleHeaderSize = 20;
// A link addresses this byte of a module header (its own link field), not the header's start.
inline constexpr std::size_t kLinkFieldOffset = 8;
inline constexpr std::size_t kSizeHintOffset = 12;
inline constexpr std::size_t kTypeIdOffset = 14;
inline constexpr std::size_t kFlagsOffset = 15;
inline constexpr std::uint8_t kStoredUncompressedFlag = 0x80;

inline constexpr std::uint16_t kFarEndWord = 0xFFFF;
inline constexpr std::uint32_t kFlatEndMarker = 0xFFFFFFFF;
// A flat link of this value ends the chain with the "  " box.
inline constexpr std::uint32_t kFlatStopMarker = 0x1C0EB5;

// Far pointers address the 1 MiB real-mode space whose last byte is the image's last byte.
inline constexpr std::int64_t kRealModeSpace = 1048576;

enum class LinkLayout { farPointer, flatPointer };

struct CoreHeader {
    std::size_t offset = 0;  // 0-based offset of the "A" of "AMIBIOSC"
    LinkLayout layout = LinkLayout::farPointer;
    std::uint32_t firstLink = 0;  // the dword at offset + 18, in the image's link layout
};

struct ModuleHeader {
    std::uint32_t dataSize = 0;
    std::uint32_t checksum = 0;
    // Both layouts keep the link in header bytes 8-11: a flat pointer, or the far pointer's
    // offset word followed by its segment word.
    std::uint32_t nextPointer = 0;
    std::uint16_t sizeHint = 0;  // bytes 12-13: min(dataSize, 0xFFFF) in real images
    std::uint8_t typeId = 0;
    std::uint8_t flags = 0;
    std::uint32_t reserved = 0;  // bytes 16-19, kept as they are

    std::uint16_t nextOffset() const { return static_cast<std::uint16_t>(nextPointer); }
    std::uint16_t nextSegment() const { return static_cast<std::uint16_t>(nextPointer >> 16); }
    bool storedUncompressed() const { return (flags & kStoredUncompressedFlag) != 0; }
};

// 0-based offset of the first "AMIBIOSC0"; nothing when the image has none.
std::optional<std::size_t> findCoreSignature(Bytes image);
// Far pointers unless the first byte is non-zero and the second odd.
LinkLayout decideLinkLayout(std::uint8_t fiveBefore, std::uint8_t fourBefore);
// The core version: the 4 bytes after "AMIBIOSC" where "AMIBIOSC0" first occurs, up to the first
// zero byte; nothing when the image has no signature.
std::optional<Text> readCoreVersion(Bytes image);
// The core header around the first signature; bytes in front of the image or past its end read
// as zero. Nothing when the image has no signature.
std::optional<CoreHeader> readCoreHeader(Bytes image);

// The header at a 0-based offset; bytes past the image end read as zero.
ModuleHeader readModuleHeader(Bytes image, std::size_t headerOffset);

// 1 MiB minus the image length: negative for images above 1 MiB.
std::int64_t computeRealModeBase(std::size_t imageLength);
// segment * 16 + offset - romBase: the 0-based file offset of a real-mode address, which may lie
// in front of the image (negative) or past its end.
std::int64_t convertFarPointerToOffset(std::int64_t segment, std::int64_t offset,
                                       std::int64_t romBase);
// The 0-based file offset that a link addresses (byte 8 of a header); it may lie in front of the
// image (negative) or past its end.
std::int64_t resolveLink(LinkLayout layout, std::int64_t romBase, std::uint32_t link);
// True for a link read from a module header that ends the chain silently.
bool isChainEndMarker(LinkLayout layout, std::uint32_t link);
// True when the 20 header bytes that a link addresses lie wholly inside the image.
bool linkedHeaderFits(std::int64_t linkTarget, std::size_t imageLength);

enum class ChainEnd {
    endMarker,         // a header's link holds the end marker
    stopMarker,        // flat layout: a header's link holds 0x1C0EB5
    linkOutsideImage,  // a link addresses a header that does not lie wholly inside the image
    linkLoop,          // a link leads back to a header already met
    noSignature,       // no "AMIBIOSC0": no chain at all
};

struct ChainModule {
    std::size_t headerOffset = 0;  // 0-based
    ModuleHeader header;

    std::size_t dataOffset() const { return headerOffset + kModuleHeaderSize; }
};

struct ModuleChain {
    std::optional<CoreHeader> core;
    std::int64_t romBase = 0;
    std::vector<ChainModule> modules;  // in chain order
    ChainEnd end = ChainEnd::noSignature;

    bool broken() const { return end == ChainEnd::linkOutsideImage || end == ChainEnd::linkLoop; }
};

// Follows the chain from the link after the signature; reads only header bytes inside the image.
ModuleChain walkModuleChain(Bytes image);

// The last module of that type in chain order, or nullptr.
const ChainModule* findLastModuleOfType(const ModuleChain& chain, std::uint8_t typeId);

}  // namespace vantor
