// Cost-based parsing: the cheapest path of literals and matches under a model of symbol costs.
#pragma once

#include <array>
#include <vector>

#include "common/text.h"
#include "payloads/moduleutil/lh5/block_stats.h"
#include "payloads/moduleutil/lh5/block_writer.h"
#include "payloads/moduleutil/lh5/format.h"
#include "payloads/moduleutil/lh5/match_finder.h"

namespace vantor::lh5 {

// Bits each symbol is expected to take; distance costs include the distance's extra bits.
struct CostModel {
    std::array<double, kLiteralLengthSymbols> literalLength{};
    std::array<double, kDistanceSymbols> distance{};

    // Costs as the frequencies predict them (-log2 of the share), with a guess for unseen symbols.
    static CostModel fromStats(const BlockStats& stats);
    // Costs as the block's actual code lengths give them.
    static CostModel fromPlan(const BlockPlan& plan);
};

// Longest match at every step, literal where there is none: a first parse to take statistics from.
std::vector<Symbol> parseGreedy(Bytes input, const MatchTable& matches, std::size_t begin,
                                std::size_t end);

// The cheapest parse of input[begin, end) under the model; matches may reach back before begin.
std::vector<Symbol> parseOptimal(Bytes input, const MatchTable& matches, std::size_t begin,
                                 std::size_t end, const CostModel& costs);

}  // namespace vantor::lh5
