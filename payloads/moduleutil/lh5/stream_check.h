// Walks a raw -lh5- stream's blocks and codes without producing the data, as far as a given
// length, and says whether a firmware's decoder can follow it that far.
#pragma once

#include <cstddef>

#include "common/text.h"

namespace vantor::lh5 {

// True when the stream holds the codes of `length` bytes (what follows them is not looked at),
// every table on the way is a complete prefix code within its alphabet (the single-symbol forms
// included), no block counts zero symbols, and no match reaches before the start of the data.
bool canDecodeLength(Bytes stream, std::size_t length);

}  // namespace vantor::lh5
