// Where to start new blocks: a block pays for its trees, so a split must earn more than that.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "payloads/moduleutil/lh5/format.h"

namespace vantor::lh5 {

// Block boundaries as symbol indices: 0 first, symbols.size() last, no block above
// kMaxBlockSymbols symbols, and every other block beginning where isSafeBlockStart allows. The
// symbols make the data's bytes from firstByte on; the data are totalLength bytes long.
std::vector<std::size_t> splitBlocks(std::span<const Symbol> symbols, std::size_t firstByte,
                                     std::size_t totalLength);

}  // namespace vantor::lh5
