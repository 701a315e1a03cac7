#include "payloads/moduleutil/lh5/optimal_parser.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantor::lh5 {
namespace {

template <std::size_t N>
void costsFromFrequencies(const std::array<std::uint32_t, N>& frequencies,
                          std::array<double, N>& costs) {
    std::uint64_t total = 0;
    for (const std::uint32_t f : frequencies) {
        total += f;
    }
    const double all = static_cast<double>(total + 1);
    // An unseen symbol would have to enter the code: price it a little above the rarest one.
    // No code is shorter than a bit, however common its symbol.
    const double unseen = std::log2(all) + 2.0;
    for (std::size_t s = 0; s < N; ++s) {
        costs[s] = frequencies[s] != 0 ? std::max(1.0, std::log2(all / frequencies[s])) : unseen;
    }
}

Symbol matchSymbol(std::size_t length, std::size_t distance) {
    return {lengthSymbol(length), static_cast<std::uint16_t>(distance - 1)};
}

}  // namespace

CostModel CostModel::fromPlan(const BlockPlan& plan) {
    // Symbols the block's code lacks are priced above any code length: a parse at these prices
    // keeps to the code it was made for.
    constexpr double kAbsent = kMaxCodeLength + 1;
    auto price = [](const Tree& tree, std::size_t s) {
        return tree.lengths[s] != 0 ? static_cast<double>(tree.lengths[s]) : kAbsent;
    };
    CostModel model;
    for (std::size_t s = 0; s < model.literalLength.size(); ++s) {
        model.literalLength[s] = price(plan.literalLength, s);
    }
    for (std::size_t s = 0; s < model.distance.size(); ++s) {
        model.distance[s] = price(plan.distance, s) + distanceExtraBits(static_cast<int>(s));
    }
    return model;
}

CostModel CostModel::fromStats(const BlockStats& stats) {
    CostModel model;
    costsFromFrequencies(stats.literalLength, model.literalLength);
    costsFromFrequencies(stats.distance, model.distance);
    for (int s = 0; s < kDistanceSymbols; ++s) {
        model.distance[static_cast<std::size_t>(s)] += distanceExtraBits(s);
    }
    return model;
}

std::vector<Symbol> parseGreedy(Bytes input, const MatchTable& matches, std::size_t begin,
                                std::size_t end) {
    std::vector<Symbol> symbols;
    std::size_t pos = begin;
    while (pos < end) {
        const auto found = matches.at(pos);
        if (!found.empty()) {
            const Match longest = found.back();
            // A match may run past the range, so it is cut at the end; if too little is left, the
            // byte becomes a literal.
            const std::size_t length = std::min<std::size_t>(longest.length, end - pos);
            if (length >= kMinMatch) {
                symbols.push_back(matchSymbol(length, longest.distance));
                pos += length;
                continue;
            }
        }
        symbols.push_back({input[pos], 0});
        ++pos;
    }
    return symbols;
}

std::vector<Symbol> parseOptimal(Bytes input, const MatchTable& matches, std::size_t begin,
                                 std::size_t end, const CostModel& costs) {
    const std::size_t n = end - begin;
    // Prices in 1/16 bit, so that sums stay exact whatever the length of the range.
    auto fixed = [](double bits) { return static_cast<std::uint32_t>(bits * 16.0 + 0.5); };
    std::array<std::uint32_t, kLiteralLengthSymbols> symbolPrice;
    for (std::size_t s = 0; s < symbolPrice.size(); ++s) {
        symbolPrice[s] = fixed(costs.literalLength[s]);
    }
    std::array<std::uint32_t, kDistanceSymbols> distancePrice;
    for (std::size_t s = 0; s < distancePrice.size(); ++s) {
        distancePrice[s] = fixed(costs.distance[s]);
    }
    // Shifted so that it can be indexed by match length directly: length kMinMatch lands on symbol
    // 256, the first after the literals.
    const std::uint32_t* lengthPrice = symbolPrice.data() + 256 - kMinMatch;

    // The cheapest known way to reach a position: its total price and the last symbol's length and
    // distance.
    struct Step {
        std::uint32_t price;
        std::uint16_t length;  // 1 for a literal
        std::uint16_t distance;
    };
    std::vector<Step> steps(n + 1, {std::numeric_limits<std::uint32_t>::max(), 0, 0});
    steps[0].price = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Final by now, since steps only lead forward. It is also never the initial maximum,
        // because the literal step reaches each next position.
        const std::uint32_t here = steps[i].price;
        const std::uint32_t literal = here + symbolPrice[input[begin + i]];
        if (literal < steps[i + 1].price) {
            steps[i + 1] = {literal, 1, 0};
        }
        const std::size_t room = n - i;
        // Inside a long match only its own end is tried; the match's start tried every length.
        const bool endOnly = matches.isContinuation(begin + i);
        // Carried over from match to match, so each length is priced once, with the nearest
        // distance that reaches it. For matches of length 3 at distance 10 and length 6 at
        // distance 500, length 3 uses distance 10 and lengths 4 to 6 use 500.
        std::size_t length = kMinMatch;
        for (const Match& match : matches.at(begin + i)) {
            const std::size_t top = std::min<std::size_t>(match.length, room);
            const std::uint32_t base =
                here + distancePrice[static_cast<std::size_t>(distanceSymbol(match.distance - 1u))];
            auto relax = [&](std::size_t l) {
                const std::uint32_t price = base + lengthPrice[l];
                if (price < steps[i + l].price) {
                    steps[i + l] = {price, static_cast<std::uint16_t>(l), match.distance};
                }
            };
            if (endOnly) {
                // Skips straight to the longest length. If the room left is below kMinMatch,
                // length stays above top and nothing is tried.
                length = std::max(length, top);
            }
            for (; length <= top; ++length) {
                relax(length);
            }
        }
    }
    std::vector<Symbol> reversed;
    // Each step records only how its position was reached, so the path is followed from the end
    // and reversed afterwards.
    for (std::size_t i = n; i > 0;) {
        const Step& step = steps[i];
        if (step.length == 1) {
            reversed.push_back({input[begin + i - 1], 0});
        } else {
            reversed.push_back(matchSymbol(step.length, step.distance));
        }
        i -= step.length;
    }
    return {reversed.rbegin(), reversed.rend()};
}

}  // namespace vantor::lh5
