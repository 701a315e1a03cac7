// What the module utility does to an image, on bytes: extract a module's stored or unpacked
// data, and replace a module's data. No files and no output here; every failure comes back as a
// sentence for the user.
#pragma once

#include <cstdint>
#include <optional>

#include "common/text.h"

namespace vantor::moduleutil {

struct Outcome {
    std::optional<ByteBuffer> bytes;  // set on success
    Text error;                       // set on failure

    static Outcome success(ByteBuffer b) { return {std::move(b), {}}; }
    static Outcome failure(Text message) { return {std::nullopt, std::move(message)}; }
    bool ok() const { return bytes.has_value(); }
};

// A larger unpacked length is refused rather than decoded.
inline constexpr std::uint64_t kMaxUnpackedLength = 256u * 1024 * 1024;

// The data of the module of that type: the one whose header is at headerOffset when given, else
// (of several) the last in chain order. A compressed module gives its body, as long as its first
// dword says; with unpack, the body decoded to the length in its second dword. An uncompressed
// module gives its dataSize bytes either way.
Outcome extractModule(Bytes image, std::uint8_t typeId, bool unpack,
                      std::optional<std::size_t> headerOffset = std::nullopt);

// The image with that module's data replaced by content: as a compressed body for a module stored
// compressed, as it is for one stored uncompressed. dataSize, header bytes 12-13, the module
// checksum and (where the image keeps a sound one) the area checksum follow. The data must fit
// the room up to the next module or the core header; a compression that cannot is given up as
// soon as that shows.
Outcome replaceModule(Bytes image, std::uint8_t typeId, Bytes content);

// content as a compressed module body (lengths and -lh5- stream) that takes at most maxBytes
// once rounded up to a dword; nothing when it does not fit there or in the body's 32-bit length
// fields. The compression stops as soon as the body is seen not to fit.
std::optional<ByteBuffer> packModuleBody(Bytes content, std::uint64_t maxBytes = 0xFFFFFFFFu);

}  // namespace vantor::moduleutil
