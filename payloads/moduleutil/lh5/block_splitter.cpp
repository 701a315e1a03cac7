#include "lh5/block_splitter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "lh5/block_stats.h"
#include "lh5/block_writer.h"

namespace vantor::lh5 {
namespace {

constexpr std::size_t kCandidates = 24;

// log2 of every count a block can hold, for quick entropy estimates.
const std::vector<float>& log2Table() {
    static const std::vector<float> table = [] {
        std::vector<float> t(kMaxBlockSymbols + 1, 0.0f);
        for (std::size_t i = 1; i < t.size(); ++i) {
            t[i] = static_cast<float>(std::log2(static_cast<double>(i)));
        }
        return t;
    }();
    return table;
}

// Entropy of the symbols plus distance bits, and a rough price of the trees: used code lengths
// take about 3.5 bits each, runs of unused ones about 6, and the fixed parts some 120.
template <std::size_t L, std::size_t D>
std::uint64_t estimateBits(const std::array<std::uint32_t, L>& literalLength,
                           const std::array<std::uint32_t, D>& distance) {
    const std::vector<float>& table = log2Table();
    auto lg = [&](std::uint32_t c) {
        return c < table.size() ? table[c] : static_cast<float>(std::log2(static_cast<double>(c)));
    };
    auto entropy = [&](const auto& counts, std::size_t& used, std::size_t& runs) {
        std::uint32_t total = 0;
        float sum = 0;
        bool inRun = false;
        for (const std::uint32_t c : counts) {
            total += c;
            sum += static_cast<float>(c) * lg(c);
            if (c != 0) {
                ++used;
                inRun = false;
            } else if (!inRun) {
                ++runs;
                inRun = true;
            }
        }
        return static_cast<float>(total) * lg(total) - sum;
    };
    std::size_t literalUsed = 0;
    std::size_t literalRuns = 0;
    std::size_t distanceUsed = 0;
    std::size_t distanceRuns = 0;
    float bits = entropy(literalLength, literalUsed, literalRuns) +
                 entropy(distance, distanceUsed, distanceRuns);
    for (std::size_t s = 0; s < D; ++s) {
        bits += static_cast<float>(distance[s]) *
                static_cast<float>(distanceExtraBits(static_cast<int>(s)));
    }
    bits += 120.0f + 3.5f * static_cast<float>(literalUsed + distanceUsed) +
            6.0f * static_cast<float>(literalRuns);
    return static_cast<std::uint64_t>(bits);
}

// Frequencies of the symbols before each grid point, so any grid range's counts are a difference.
class GridStats {
  public:
    GridStats(std::span<const Symbol> symbols, std::size_t step)
        : step_(step), total_(symbols.size()) {
        const std::size_t points = (symbols.size() + step - 1) / step + 1;
        prefix_.resize(points);
        BlockStats running;
        prefix_[0] = running;
        for (std::size_t p = 1; p < points; ++p) {
            const std::size_t end = std::min(p * step, symbols.size());
            for (std::size_t i = (p - 1) * step; i < end; ++i) {
                running.add(symbols[i]);
            }
            prefix_[p] = running;
        }
    }
    std::size_t points() const { return prefix_.size(); }
    std::size_t symbolIndex(std::size_t point) const { return std::min(point * step_, total_); }

    // Bits of the block of symbols between two grid points.
    std::uint64_t cost(std::size_t from, std::size_t to) const {
        const BlockStats& a = prefix_[from];
        const BlockStats& b = prefix_[to];
        std::array<std::uint32_t, kLiteralLengthSymbols> literalLength;
        std::array<std::uint32_t, kDistanceSymbols> distance;
        for (std::size_t s = 0; s < literalLength.size(); ++s) {
            literalLength[s] = b.literalLength[s] - a.literalLength[s];
        }
        for (std::size_t s = 0; s < distance.size(); ++s) {
            distance[s] = b.distance[s] - a.distance[s];
        }
        return estimateBits(literalLength, distance);
    }

    // Exact bits, as the block writer would spend them.
    std::uint64_t exactCost(std::size_t from, std::size_t to) const {
        BlockStats stats;
        const BlockStats& a = prefix_[from];
        const BlockStats& b = prefix_[to];
        for (std::size_t s = 0; s < stats.literalLength.size(); ++s) {
            stats.literalLength[s] = b.literalLength[s] - a.literalLength[s];
        }
        for (std::size_t s = 0; s < stats.distance.size(); ++s) {
            stats.distance[s] = b.distance[s] - a.distance[s];
        }
        stats.symbols = b.symbols - a.symbols;
        return planBlock(stats).totalBits();
    }

  private:
    std::size_t step_;
    std::size_t total_;
    std::vector<BlockStats> prefix_;
};

struct Split {
    std::size_t point = 0;
    std::uint64_t bits = std::numeric_limits<std::uint64_t>::max();
};

// The best single split of [from, to): a coarse scan, then finer scans around the best point.
Split bestSplit(const GridStats& grid, std::size_t from, std::size_t to) {
    Split best;
    std::size_t low = from + 1;
    std::size_t high = to - 1;
    while (true) {
        const std::size_t span = high - low + 1;
        const std::size_t stride = std::max<std::size_t>(1, span / kCandidates);
        for (std::size_t p = low; p <= high; p += stride) {
            const std::uint64_t bits = grid.cost(from, p) + grid.cost(p, to);
            if (bits < best.bits) {
                best = {p, bits};
            }
        }
        if (stride == 1) {
            return best;
        }
        low = best.point > from + stride ? best.point - stride + 1 : from + 1;
        high = std::min(to - 1, best.point + stride - 1);
    }
}

void splitRange(const GridStats& grid, std::size_t from, std::size_t to,
                std::vector<std::size_t>& points) {
    if (to - from < 2) {
        return;
    }
    const Split split = bestSplit(grid, from, to);
    const std::uint64_t whole = grid.exactCost(from, to);
    if (grid.exactCost(from, split.point) + grid.exactCost(split.point, to) >= whole) {
        return;
    }
    splitRange(grid, from, split.point, points);
    points.push_back(split.point);
    splitRange(grid, split.point, to, points);
}

}  // namespace

std::vector<std::size_t> splitBlocks(std::span<const Symbol> symbols) {
    if (symbols.empty()) {
        return {0};
    }
    // A grid keeps the search cheap; blocks much shorter than a grid step rarely pay anyway.
    const std::size_t step = std::clamp<std::size_t>(symbols.size() / 8192, 64, 4096);
    const GridStats grid(symbols, step);
    std::vector<std::size_t> points{0};
    splitRange(grid, 0, grid.points() - 1, points);
    points.push_back(grid.points() - 1);
    // Blocks the symbol count cannot hold are cut into equal parts.
    std::vector<std::size_t> boundaries{0};
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t from = grid.symbolIndex(points[i - 1]);
        const std::size_t count = grid.symbolIndex(points[i]) - from;
        const std::size_t parts = (count + kMaxBlockSymbols - 1) / kMaxBlockSymbols;
        for (std::size_t part = 1; part <= parts; ++part) {
            boundaries.push_back(from + count * part / parts);
        }
    }
    return boundaries;
}

}  // namespace vantor::lh5
