// A compressed module body: a dword with the body's whole length (these 8 head bytes included),
// a dword with the uncompressed length, then the -lh5- stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/text.h"

namespace vantor {

inline constexpr std::size_t kCompressedBodyHeadSize = 8;

struct CompressedBodyHead {
    std::uint32_t totalLength = 0;
    std::uint32_t uncompressedLength = 0;
};

// The head at the start of a module's data; nothing when fewer than 8 bytes are there.
std::optional<CompressedBodyHead> readCompressedBodyHead(Bytes data);
// Head and stream as one body; nothing when the body would not fit its 32-bit length field.
std::optional<ByteBuffer> makeCompressedBody(std::uint64_t uncompressedLength, Bytes stream);

// The next multiple of 4: module data are kept dword-aligned.
inline std::uint64_t roundUpToDword(std::uint64_t n) {
    return (n + 3) / 4 * 4;
}

}  // namespace vantor
