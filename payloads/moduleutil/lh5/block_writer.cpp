#include "payloads/moduleutil/lh5/block_writer.h"

#include <algorithm>
#include <array>

#include "payloads/moduleutil/lh5/huffman.h"

namespace vantor::lh5 {
namespace {

// Zero runs in the literal/length code lengths: symbol 0 is one zero, symbol 1 is 3-18 zeros
// (4 bits), symbol 2 is 20-531 zeros (9 bits).
constexpr int kShortRunBits = 4;
constexpr int kLongRunBits = 9;
constexpr int kShortRunMin = 3;
constexpr int kShortRunMax = kShortRunMin + (1 << kShortRunBits) - 1;
// No single item stands for 19 zeros, so such a run takes at least two, such as 18 and 1.
constexpr int kLongRunMin = 20;
// After the third code-length code length, a 2-bit count of up to three zero lengths.
constexpr int kCodeLengthSkipAfter = 3;
constexpr int kCodeLengthSkipMax = 3;

Tree makeTree(std::span<const std::uint32_t> frequencies) {
    Tree tree;
    std::size_t used = 0;
    std::size_t last = 0;
    for (std::size_t s = 0; s < frequencies.size(); ++s) {
        if (frequencies[s] != 0) {
            ++used;
            last = s;
        }
    }
    if (used >= 2) {
        tree.lengths = buildCodeLengths(frequencies, kMaxCodeLength);
        return tree;
    }
    // One symbol (or none): it and the symbol before it (or after symbol 0) get one bit each.
    tree.lengths.assign(frequencies.size(), 0);
    const std::size_t partner = last > 0 ? last - 1 : 1;
    tree.lengths[last] = 1;
    tree.lengths[partner] = 1;
    return tree;
}

// Length count up to the last nonzero one; trailing zeros are implied by the count and not sent.
std::size_t usedCount(const std::vector<std::uint8_t>& lengths) {
    std::size_t n = lengths.size();
    while (n > 0 && lengths[n - 1] == 0) {
        --n;
    }
    return n;
}

int lengthValueBits(int length) {
    return length <= 6 ? 3 : length - 3;
}

// Trees whose lengths are sent directly: count, then each length (3 bits, 7 and up in unary).
template <typename Emit>
void spellDirectTree(const Tree& tree, int countBits, bool withSkip, Emit&& emit) {
    const std::size_t n = usedCount(tree.lengths);
    emit(static_cast<std::uint32_t>(n), countBits);
    std::size_t i = 0;
    while (i < n) {
        const int length = tree.lengths[i++];
        if (length <= 6) {
            emit(static_cast<std::uint32_t>(length), 3);
        } else {
            const int bits = lengthValueBits(length);
            emit((std::uint32_t{1} << bits) - 2, bits);
        }
        if (withSkip && i == kCodeLengthSkipAfter) {
            std::size_t zeros = 0;
            while (zeros < kCodeLengthSkipMax && i < n && tree.lengths[i] == 0) {
                ++zeros;
                ++i;
            }
            emit(static_cast<std::uint32_t>(zeros), 2);
        }
    }
}

// Runs the same walk as the writer with an emitter that only adds up widths, so the planned size
// cannot drift from the bits written.
std::uint64_t directTreeBits(const Tree& tree, int countBits, bool withSkip) {
    std::uint64_t bits = 0;
    spellDirectTree(tree, countBits, withSkip, [&](std::uint32_t, int count) { bits += count; });
    return bits;
}

int itemExtraBits(std::uint8_t symbol) {
    return symbol == 1 ? kShortRunBits : symbol == 2 ? kLongRunBits : 0;
}

// How the literal/length lengths are spelled: zero runs split by the given symbol costs (bits).
std::vector<BlockPlan::LengthItem> spellLengths(const std::vector<std::uint8_t>& lengths,
                                                const std::array<double, 3>& runCost) {
    const std::size_t n = usedCount(lengths);
    std::size_t longestRun = 0;
    for (std::size_t i = 0, run = 0; i < n; ++i) {
        run = lengths[i] == 0 ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    // Cheapest split of r zeros into pieces of 1, 3-18 and 20 or more, for every r at once.
    std::array<double, kLiteralLengthSymbols + 1> best;
    // Size of the last piece in the cheapest split of r zeros; following it down from r recovers
    // the whole split.
    std::array<std::uint16_t, kLiteralLengthSymbols + 1> piece;
    best[0] = 0;
    const double oneCost = runCost[0];
    const double shortCost = runCost[1] + kShortRunBits;
    const double longCost = runCost[2] + kLongRunBits;
    std::size_t prefixMinAt = 0;  // where best[0 .. r - kLongRunMin] is least
    for (std::size_t r = 1; r <= longestRun; ++r) {
        best[r] = best[r - 1] + oneCost;
        piece[r] = 1;
        for (std::size_t k = kShortRunMin; k <= kShortRunMax && k <= r; ++k) {
            if (best[r - k] + shortCost < best[r]) {
                best[r] = best[r - k] + shortCost;
                piece[r] = static_cast<std::uint16_t>(k);
            }
        }
        // A long item costs the same whatever its length, so only the cheapest remainder matters.
        // A piece is at most the whole run, under 510 zeros, which fits the 531 limit. At the
        // starting costs a long item is 2 + 9 = 11 bits, and 24 zeros is the first run where it
        // wins, against 12 for short items and single zeros.
        if (r >= kLongRunMin) {
            if (best[r - kLongRunMin] < best[prefixMinAt]) {
                prefixMinAt = r - kLongRunMin;
            }
            if (best[prefixMinAt] + longCost < best[r]) {
                best[r] = best[prefixMinAt] + longCost;
                piece[r] = static_cast<std::uint16_t>(r - prefixMinAt);
            }
        }
    }
    std::vector<BlockPlan::LengthItem> items;
    items.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        if (lengths[i] != 0) {
            // Symbols 0 to 2 are taken by zero runs, so length 1 becomes symbol 3 and length 16
            // symbol 18, the last of the alphabet.
            items.push_back({static_cast<std::uint8_t>(lengths[i] + 2), 0});
            ++i;
            continue;
        }
        std::size_t run = 0;
        while (i + run < n && lengths[i + run] == 0) {
            ++run;
        }
        i += run;
        // Pieces come out from the end of the run backwards, which is harmless because every one
        // of them stands for zeros only.
        for (std::size_t r = run; r > 0; r -= piece[r]) {
            const int k = piece[r];
            if (k == 1) {
                items.push_back({0, 0});
            } else if (k <= kShortRunMax) {
                items.push_back({1, static_cast<std::uint16_t>(k - kShortRunMin)});
            } else {
                items.push_back({2, static_cast<std::uint16_t>(k - kLongRunMin)});
            }
        }
    }
    return items;
}

struct LengthSpelling {
    std::vector<BlockPlan::LengthItem> items;
    Tree codeLength;
    std::uint64_t bits = 0;  // code-length tree, the count and the spelled lengths
};

LengthSpelling finishSpelling(std::vector<BlockPlan::LengthItem> items) {
    LengthSpelling spelling;
    std::array<std::uint32_t, kCodeLengthSymbols> frequencies{};
    for (const auto& item : items) {
        ++frequencies[item.symbol];
    }
    spelling.codeLength = makeTree(frequencies);
    spelling.bits =
        directTreeBits(spelling.codeLength, kCodeLengthCountBits, true) + kLiteralLengthCountBits;
    for (const auto& item : items) {
        spelling.bits += static_cast<std::uint64_t>(spelling.codeLength.lengths[item.symbol] +
                                                    itemExtraBits(item.symbol));
    }
    spelling.items = std::move(items);
    return spelling;
}

// Tries the usual run split, then splits tuned to the code-length code found, keeping the best.
LengthSpelling spellLiteralLengths(const std::vector<std::uint8_t>& lengths) {
    std::array<double, 3> previous{1.0, 2.0, 2.0};
    LengthSpelling best = finishSpelling(spellLengths(lengths, previous));
    LengthSpelling current = best;
    for (int round = 0; round < 3; ++round) {
        std::array<double, 3> cost{};
        for (std::size_t s = 0; s < 3; ++s) {
            const std::uint8_t length = current.codeLength.lengths[s];
            cost[s] = length != 0 ? length : 6.0;  // absent: a guess
        }
        if (cost == previous) {
            break;  // the same split again
        }
        previous = cost;
        current = finishSpelling(spellLengths(lengths, cost));
        if (current.bits < best.bits) {
            best = current;
        }
    }
    return best;
}

template <std::size_t N>
std::uint64_t codedBits(const Tree& tree, const std::array<std::uint32_t, N>& frequencies) {
    std::uint64_t bits = 0;
    for (std::size_t s = 0; s < N; ++s) {
        bits += std::uint64_t{frequencies[s]} * tree.lengths[s];
    }
    return bits;
}

BlockPlan planWithLiteralTree(const BlockStats& stats, Tree literalLength) {
    BlockPlan plan;
    plan.literalLength = std::move(literalLength);
    plan.distance = makeTree(stats.distance);
    LengthSpelling spelling = spellLiteralLengths(plan.literalLength.lengths);
    plan.codeLength = std::move(spelling.codeLength);
    plan.lengthItems = std::move(spelling.items);
    plan.headerBits = 16 + spelling.bits + directTreeBits(plan.distance, kDistanceCountBits, false);
    plan.bodyBits = codedBits(plan.literalLength, stats.literalLength) +
                    codedBits(plan.distance, stats.distance);
    for (int s = 0; s < kDistanceSymbols; ++s) {
        plan.bodyBits += std::uint64_t{stats.distance[static_cast<std::size_t>(s)]} *
                         static_cast<std::uint64_t>(distanceExtraBits(s));
    }
    return plan;
}

}  // namespace

BlockPlan planBlock(const BlockStats& stats) {
    return planWithLiteralTree(stats, makeTree(stats.literalLength));
}

BlockPlan planBlockWithFlatLiterals(const BlockStats& stats, int bits) {
    Tree flat;
    flat.lengths.assign(kLiteralLengthSymbols, 0);
    std::size_t codes = std::size_t{1} << bits;
    for (std::size_t s = 0; s < flat.lengths.size(); ++s) {
        if (stats.literalLength[s] != 0) {
            flat.lengths[s] = static_cast<std::uint8_t>(bits);
            --codes;
        }
    }
    // The lowest unused symbols fill the code up.
    for (std::size_t s = 0; codes > 0 && s < flat.lengths.size(); ++s) {
        if (flat.lengths[s] == 0) {
            flat.lengths[s] = static_cast<std::uint8_t>(bits);
            --codes;
        }
    }
    return planWithLiteralTree(stats, std::move(flat));
}

void writeBlock(BitWriter& out, const BlockPlan& plan, std::span<const Symbol> symbols) {
    auto emit = [&](std::uint32_t value, int count) { out.put(value, count); };
    out.put(static_cast<std::uint32_t>(symbols.size()), 16);
    spellDirectTree(plan.codeLength, kCodeLengthCountBits, true, emit);
    const std::vector<std::uint16_t> codeLengthCodes = canonicalCodes(plan.codeLength.lengths);
    out.put(static_cast<std::uint32_t>(usedCount(plan.literalLength.lengths)),
            kLiteralLengthCountBits);
    for (const auto& item : plan.lengthItems) {
        out.put(codeLengthCodes[item.symbol], plan.codeLength.lengths[item.symbol]);
        out.put(item.extra, itemExtraBits(item.symbol));
    }
    spellDirectTree(plan.distance, kDistanceCountBits, false, emit);

    const std::vector<std::uint16_t> literalCodes = canonicalCodes(plan.literalLength.lengths);
    const std::vector<std::uint16_t> distanceCodes = canonicalCodes(plan.distance.lengths);
    for (const Symbol& symbol : symbols) {
        out.put(literalCodes[symbol.code], plan.literalLength.lengths[symbol.code]);
        if (symbol.code < 256) {
            continue;
        }
        const int slot = distanceSymbol(symbol.distance);
        out.put(distanceCodes[static_cast<std::size_t>(slot)],
                plan.distance.lengths[static_cast<std::size_t>(slot)]);
        const int extra = distanceExtraBits(slot);
        out.put(symbol.distance & ((std::uint32_t{1} << extra) - 1), extra);
    }
}

}  // namespace vantor::lh5
