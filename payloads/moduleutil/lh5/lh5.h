// The -lh5- method of LHA: compressing to a raw stream and checked decoding of one.
#pragma once

#include <cstddef>
#include <optional>

#include "common/text.h"

namespace vantor::lh5 {

// The raw -lh5- stream of the input (no archive header, no end marker).
vantor::ByteBuffer compressLh5(vantor::Bytes input);
// Decodes a raw -lh5- stream with liblhasa; nullopt unless it decodes to exactly expectedLength
// bytes (a stream that ends early, is damaged, or holds more is refused). Never reads outside the
// stream.
std::optional<vantor::ByteBuffer> decompressLh5(vantor::Bytes stream, std::size_t expectedLength);

}  // namespace vantor::lh5
