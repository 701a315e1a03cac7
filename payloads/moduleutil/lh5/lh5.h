// The -lh5- method of LHA: compressing to a raw stream and checked decoding of one.
#pragma once

#include <cstddef>
#include <optional>

#include "common/text.h"

namespace vantor::lh5 {

// The raw -lh5- stream of the input (no archive header, no end marker).
vantor::ByteBuffer compressLh5(vantor::Bytes input);
// The first expectedLength bytes a raw -lh5- stream decodes to, as a firmware's decoder reads it:
// whatever follows the code that makes the last of them is not looked at. Nothing when the stream
// ends before that length, holds a table that is no complete prefix code, or a match reaching
// before the start. Never reads outside the stream.
std::optional<vantor::ByteBuffer> decompressLh5(vantor::Bytes stream, std::size_t expectedLength);

}  // namespace vantor::lh5
