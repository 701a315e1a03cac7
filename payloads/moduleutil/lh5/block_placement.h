// Where a block may begin. Firmware decoders copy their output out in chunks of 8 KiB (the last
// one ending at the data's end); a chunk lands in the wrong place when the last block header read
// while it is made is followed, up to the chunk's last byte, by bits only in the byte that holds
// the header's last bit. A block that begins 1 KiB or more before the end of its chunk is followed
// there by four symbols at least, which take eight bits at least as no code is shorter than a bit.
#pragma once

#include <algorithm>
#include <cstddef>

namespace vantor::lh5 {

inline constexpr std::size_t kFirmwareChunkSize = 8192;
inline constexpr std::size_t kBlockLeadBeforeChunkEnd = 1024;

// Whether a block may begin at output byte `offset` of data `length` bytes long. The first block
// always begins at 0; a stream too short for that rule gets longer codes instead.
inline constexpr bool isSafeBlockStart(std::size_t offset, std::size_t length) {
    if (offset == 0) {
        return true;
    }
    const std::size_t chunkEnd =
        std::min(length, (offset / kFirmwareChunkSize + 1) * kFirmwareChunkSize);
    return offset < chunkEnd && chunkEnd - offset >= kBlockLeadBeforeChunkEnd;
}

}  // namespace vantor::lh5
