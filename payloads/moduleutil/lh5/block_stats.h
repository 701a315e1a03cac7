// Symbol frequencies of one block.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "payloads/moduleutil/lh5/format.h"

namespace vantor::lh5 {

// Counts how often each literal/length symbol and each distance symbol occurs in a stretch of
// symbols, giving tree building and cost estimates their frequencies.
struct BlockStats {
    std::array<std::uint32_t, kLiteralLengthSymbols> literalLength{};
    std::array<std::uint32_t, kDistanceSymbols> distance{};
    std::uint32_t symbols = 0;

    void add(const Symbol& symbol) {
        ++literalLength[symbol.code];
        // Only matches carry a distance, so the distance counts sum to the matches.
        if (symbol.code >= 256) {
            ++distance[distanceSymbol(symbol.distance)];
        }
        ++symbols;
    }
    static BlockStats of(std::span<const Symbol> symbols) {
        BlockStats stats;
        for (const Symbol& symbol : symbols) {
            stats.add(symbol);
        }
        return stats;
    }
};

}  // namespace vantor::lh5
