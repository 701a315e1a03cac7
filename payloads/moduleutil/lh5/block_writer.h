// One block of the stream: its symbol count, the three code trees, then the coded symbols.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "payloads/moduleutil/lh5/bit_writer.h"
#include "payloads/moduleutil/lh5/block_stats.h"
#include "payloads/moduleutil/lh5/format.h"

namespace vantor::lh5 {

// A code tree as the stream carries it: the code lengths of a complete prefix code of two codes
// or more. Never the single-symbol form: a firmware decoder hangs on it in the literal/length
// table, and the firmware's own streams use it in no table.
struct Tree {
    std::vector<std::uint8_t> lengths;
};

// The trees of a block and how its literal/length code lengths are spelled in the code-length code.
struct BlockPlan {
    Tree literalLength;
    Tree distance;
    Tree codeLength;
    struct LengthItem {
        std::uint8_t symbol;  // code-length symbol
        std::uint16_t extra;  // run length bits for the zero-run symbols
    };
    std::vector<LengthItem> lengthItems;
    std::uint64_t headerBits = 0;  // symbol count and trees
    std::uint64_t bodyBits = 0;    // the coded symbols with their distance bits

    std::uint64_t totalBits() const { return headerBits + bodyBits; }
};

// The smallest block this writer can make for these frequencies.
BlockPlan planBlock(const BlockStats& stats);

// The same block with every literal/length code `bits` long (2^bits codes, the used symbols and
// unused ones): longer codes for a stream too short to place its block safely (see
// block_placement.h). The block must use at most 2^bits literal/length symbols.
BlockPlan planBlockWithFlatLiterals(const BlockStats& stats, int bits);

// Writes the block; the symbols must be the ones the plan was made for.
void writeBlock(BitWriter& out, const BlockPlan& plan, std::span<const Symbol> symbols);

}  // namespace vantor::lh5
