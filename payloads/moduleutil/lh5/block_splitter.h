// Where to start new blocks: a block pays for its trees, so a split must earn more than that.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "lh5/format.h"

namespace vantor::lh5 {

// Block boundaries as symbol indices: 0 first, symbols.size() last, no block above
// kMaxBlockSymbols symbols.
std::vector<std::size_t> splitBlocks(std::span<const Symbol> symbols);

}  // namespace vantor::lh5
