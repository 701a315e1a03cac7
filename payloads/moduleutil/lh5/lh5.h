// The -lh5- method of LHA: compressing to a raw stream and checked decoding of one.
#pragma once

#include <cstddef>
#include <optional>

#include "common/text.h"

namespace vantor::lh5 {

// The raw -lh5- stream of the input (no archive header, no end marker), as AMIBIOS8 firmware
// decoders need it beyond the format: every table a tree of two codes or more (never the
// single-symbol form), blocks placed so that none of the decoder's 8 KiB output chunks goes
// astray, and the end as the firmware's own streams have it: the last byte padded with zero
// bits, then one 0x00 byte. An empty input gives an empty stream.
vantor::ByteBuffer compressLh5(vantor::Bytes input);
// The same, or nothing once the stream is seen to take more than maxBytes; it stops there.
std::optional<vantor::ByteBuffer> compressLh5(vantor::Bytes input, std::size_t maxBytes);
// The first expectedLength bytes a raw -lh5- stream decodes to, as a firmware's decoder reads it:
// whatever follows the code that makes the last of them is not looked at. Nothing when the stream
// ends before that length, holds a table that is no complete prefix code, or a match reaching
// before the start. Never reads outside the stream.
std::optional<vantor::ByteBuffer> decompressLh5(vantor::Bytes stream, std::size_t expectedLength);

}  // namespace vantor::lh5
