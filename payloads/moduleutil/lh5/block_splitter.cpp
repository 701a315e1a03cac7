#include "payloads/moduleutil/lh5/block_splitter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <queue>

#include "payloads/moduleutil/lh5/block_placement.h"
#include "payloads/moduleutil/lh5/block_stats.h"
#include "payloads/moduleutil/lh5/block_writer.h"
#include "payloads/moduleutil/lh5/parallel.h"

namespace vantor::lh5 {
namespace {

constexpr std::size_t kBins = kLiteralLengthSymbols + kDistanceSymbols;
// The symbols are first cut into about this many pieces, each of at least kMinPiece symbols.
constexpr std::size_t kPieces = 8192;
constexpr std::size_t kMinPiece = 32;
// Pieces joined at once, apart from the others.
constexpr std::size_t kStretchPieces = 512;
// Rounds of moving every bound to its best place nearby.
constexpr int kBoundPasses = 2;

// count * log2(count) for every count a block can hold, for quick entropy estimates.
const double* plogpTable() {
    static const std::vector<double> table = [] {
        std::vector<double> t(kMaxBlockSymbols + 1, 0.0);
        for (std::size_t i = 1; i < t.size(); ++i) {
            t[i] = static_cast<double>(i) * std::log2(static_cast<double>(i));
        }
        return t;
    }();
    return table.data();
}
const double* const kPlogp = plogpTable();

inline double plogp(std::uint32_t count) {
    return count <= kMaxBlockSymbols ? kPlogp[count]
                                     : count * std::log2(static_cast<double>(count));
}

std::size_t distanceBin(const Symbol& s) {
    return kLiteralLengthSymbols + static_cast<std::size_t>(distanceSymbol(s.distance));
}

// Symbol counts of a stretch of symbols, with the sums that price it kept up to date, so that
// moving one symbol in or out is re-priced at once. The price is the symbols' entropy (a bit a
// code at least) plus their distance bits, and a rough price of the trees: every used code length
// about 3.5 bits, every run of unused literal/length symbols about 6, the fixed parts some 80.
class Histogram {
  public:
    void add(const Symbol& s) { change(s, true); }
    void remove(const Symbol& s) { change(s, false); }

    // Joins the other stretch's counts; together they must fit one block.
    void addAll(const Histogram& other) {
        sums_ = joinedSums(other);
        for (std::size_t b = 0; b < kBins; ++b) {
            counts_[b] = static_cast<std::uint16_t>(counts_[b] + other.counts_[b]);
        }
        symbols_ += other.symbols_;
    }

    // Counts the symbols in without pricing each one; refresh() prices them all.
    void countIn(std::span<const Symbol> symbols) {
        for (const Symbol& s : symbols) {
            ++counts_[s.code];
            if (s.code >= 256) {
                ++counts_[distanceBin(s)];
            }
        }
        symbols_ += symbols.size();
    }

    // Sums again from the counts, dropping what rounding gathered over many small changes.
    void refresh() { sums_ = sumsOf(counts_); }

    std::size_t symbols() const { return symbols_; }
    double estimate() const { return estimateOf(sums_); }

    // The estimate of this stretch and the other one as one block.
    double estimateJoined(const Histogram& other) const { return estimateOf(joinedSums(other)); }

    BlockStats stats() const {
        BlockStats stats;
        std::copy(counts_.begin(), counts_.begin() + kLiteralLengthSymbols,
                  stats.literalLength.begin());
        std::copy(counts_.begin() + kLiteralLengthSymbols, counts_.end(), stats.distance.begin());
        stats.symbols = static_cast<std::uint32_t>(symbols_);
        return stats;
    }

  private:
    struct Sums {
        std::uint32_t literalTotal = 0;
        std::uint32_t distanceTotal = 0;
        double literalPlogp = 0;
        double distancePlogp = 0;
        std::uint64_t extraBits = 0;
        int used = 0;
        int literalRuns = 0;  // runs of unused literal/length symbols
    };

    // Every code takes a bit at least, however common its symbol.
    static double estimateOf(const Sums& s) {
        const double literalBits =
            std::max(plogp(s.literalTotal) - s.literalPlogp, static_cast<double>(s.literalTotal));
        const double distanceBits = std::max(plogp(s.distanceTotal) - s.distancePlogp,
                                             static_cast<double>(s.distanceTotal));
        return literalBits + distanceBits + static_cast<double>(s.extraBits) + 80.0 + 3.5 * s.used +
               6.0 * s.literalRuns;
    }

    static Sums sumsOf(const std::array<std::uint16_t, kBins>& counts) {
        Sums s;
        bool inRun = false;
        for (std::size_t b = 0; b < kLiteralLengthSymbols; ++b) {
            const std::uint32_t c = counts[b];
            s.literalTotal += c;
            s.literalPlogp += plogp(c);
            s.used += c != 0 ? 1 : 0;
            s.literalRuns += c == 0 && !inRun ? 1 : 0;
            inRun = c == 0;
        }
        for (int d = 0; d < kDistanceSymbols; ++d) {
            const std::uint32_t c = counts[kLiteralLengthSymbols + static_cast<std::size_t>(d)];
            s.distanceTotal += c;
            s.distancePlogp += plogp(c);
            s.used += c != 0 ? 1 : 0;
            s.extraBits += std::uint64_t{c} * static_cast<std::uint64_t>(distanceExtraBits(d));
        }
        return s;
    }

    // The sums of both stretches' counts together: the smaller one's used symbols are added to
    // the larger one's sums, as if one at a time, so short stretches are joined quickly.
    Sums joinedSums(const Histogram& other) const {
        const bool otherSmaller = other.symbols_ <= symbols_;
        const Histogram& large = otherSmaller ? *this : other;
        const Histogram& small = otherSmaller ? other : *this;
        Sums s = large.sums_;
        for (std::size_t bin = 0; bin < kBins; ++bin) {
            const std::uint32_t add = small.counts_[bin];
            if (add == 0) {
                continue;
            }
            const std::uint32_t had = large.counts_[bin];
            const bool literal = bin < kLiteralLengthSymbols;
            (literal ? s.literalPlogp : s.distancePlogp) += plogp(had + add) - plogp(had);
            (literal ? s.literalTotal : s.distanceTotal) += add;
            if (literal) {
                if (had == 0) {
                    ++s.used;
                    // Bins below this one are joined already, those above not yet.
                    const bool zeroBefore =
                        bin > 0 && large.counts_[bin - 1] + small.counts_[bin - 1] == 0;
                    const bool zeroAfter =
                        bin + 1 < kLiteralLengthSymbols && large.counts_[bin + 1] == 0;
                    s.literalRuns +=
                        zeroBefore && zeroAfter ? 1 : (!zeroBefore && !zeroAfter ? -1 : 0);
                }
            } else {
                s.used += had == 0 ? 1 : 0;
                s.extraBits +=
                    std::uint64_t{add} * static_cast<std::uint64_t>(distanceExtraBits(
                                             static_cast<int>(bin - kLiteralLengthSymbols)));
            }
        }
        return s;
    }

    void changeBin(std::size_t bin, bool up) {
        std::uint16_t& c = counts_[bin];
        const bool literal = bin < kLiteralLengthSymbols;
        double& plogpSum = literal ? sums_.literalPlogp : sums_.distancePlogp;
        std::uint32_t& total = literal ? sums_.literalTotal : sums_.distanceTotal;
        plogpSum -= plogp(c);
        const bool wasUsed = c != 0;
        c = static_cast<std::uint16_t>(up ? c + 1 : c - 1);
        total = up ? total + 1 : total - 1;
        plogpSum += plogp(c);
        if (wasUsed == (c != 0)) {
            return;
        }
        sums_.used += up ? 1 : -1;
        if (literal) {
            // A symbol coming into use splits, shortens or ends a run of unused ones.
            const bool zeroBefore = bin > 0 && counts_[bin - 1] == 0;
            const bool zeroAfter = bin + 1 < kLiteralLengthSymbols && counts_[bin + 1] == 0;
            const int change = zeroBefore && zeroAfter ? 1 : (!zeroBefore && !zeroAfter ? -1 : 0);
            sums_.literalRuns += up ? change : -change;
        }
    }

    void change(const Symbol& s, bool up) {
        changeBin(s.code, up);
        if (s.code >= 256) {
            const std::size_t bin = distanceBin(s);
            changeBin(bin, up);
            const auto extra = static_cast<std::uint64_t>(
                distanceExtraBits(static_cast<int>(bin - kLiteralLengthSymbols)));
            sums_.extraBits = up ? sums_.extraBits + extra : sums_.extraBits - extra;
        }
        symbols_ = up ? symbols_ + 1 : symbols_ - 1;
    }

    std::array<std::uint16_t, kBins> counts_{};  // a block holds at most 65535 symbols
    std::size_t symbols_ = 0;
    Sums sums_ = sumsOf(counts_);
};

struct Block {
    std::size_t begin;
    std::size_t end;
    Histogram histogram;
};

// Joins the neighbours whose join gains most, again and again, until no join gains.
std::vector<Block> joinNeighbours(std::vector<Block> blocks) {
    const std::size_t count = blocks.size();
    if (count < 2) {
        return blocks;
    }
    std::vector<double> price(count);
    std::vector<std::size_t> next(count);
    std::vector<std::size_t> previous(count);
    std::vector<std::uint32_t> version(count, 0);
    for (std::size_t p = 0; p < count; ++p) {
        price[p] = blocks[p].histogram.estimate();
        next[p] = p + 1;
        previous[p] = p == 0 ? count : p - 1;
    }
    struct Join {
        double gain;
        std::size_t left;
        std::uint32_t leftVersion;
        std::uint32_t rightVersion;
        bool operator<(const Join& other) const {
            // Equal gains go to the leftmost pair, so the order never depends on the heap.
            return gain != other.gain ? gain < other.gain : left > other.left;
        }
    };
    auto gainOf = [&](std::size_t left) {
        const Block& a = blocks[left];
        const Block& b = blocks[next[left]];
        if (a.histogram.symbols() + b.histogram.symbols() > kMaxBlockSymbols) {
            return -1.0;
        }
        return price[left] + price[next[left]] - a.histogram.estimateJoined(b.histogram);
    };
    std::priority_queue<Join> joins;
    for (std::size_t p = 0; p + 1 < count; ++p) {
        joins.push({gainOf(p), p, 0, 0});
    }
    while (!joins.empty()) {
        const Join join = joins.top();
        joins.pop();
        if (join.gain <= 0) {
            break;
        }
        const std::size_t a = join.left;
        const std::size_t b = next[a];
        if (b >= count || version[a] != join.leftVersion || version[b] != join.rightVersion) {
            continue;  // one side changed since this join was priced
        }
        blocks[a].histogram.addAll(blocks[b].histogram);
        blocks[a].end = blocks[b].end;
        price[a] = blocks[a].histogram.estimate();
        next[a] = next[b];
        ++version[a];
        ++version[b];
        if (next[a] < count) {
            previous[next[a]] = a;
            joins.push({gainOf(a), a, version[a], version[next[a]]});
        }
        if (previous[a] < count) {
            joins.push({gainOf(previous[a]), previous[a], version[previous[a]], version[a]});
        }
    }
    std::vector<Block> joined;
    for (std::size_t p = 0; p < count; p = next[p]) {
        joined.push_back(std::move(blocks[p]));
    }
    return joined;
}

// Moves the bound between two neighbours, one symbol at a time up to `reach` each way, to the
// place a block may begin where their summed estimate is least.
void moveBound(std::span<const Symbol> symbols, std::span<const std::uint8_t> mayBegin, Block& left,
               Block& right, std::size_t reach) {
    std::size_t bound = left.end;
    auto shiftTo = [&](std::size_t target) {
        for (; bound > target; --bound) {
            left.histogram.remove(symbols[bound - 1]);
            right.histogram.add(symbols[bound - 1]);
        }
        for (; bound < target; ++bound) {
            right.histogram.remove(symbols[bound]);
            left.histogram.add(symbols[bound]);
        }
    };
    auto total = [&] { return left.histogram.estimate() + right.histogram.estimate(); };
    const std::size_t start = bound;
    const std::size_t lowest =
        std::max({left.begin + 1, start > reach ? start - reach : 0,
                  right.end > kMaxBlockSymbols ? right.end - kMaxBlockSymbols : 0});
    const std::size_t highest =
        std::min({right.end - 1, start + reach, left.begin + kMaxBlockSymbols});
    double best = total();
    std::size_t bestBound = start;
    for (std::size_t target = start; target > lowest;) {
        shiftTo(--target);
        if (const double t = total(); t < best && mayBegin[target] != 0) {
            best = t;
            bestBound = target;
        }
    }
    shiftTo(start);
    for (std::size_t target = start; target < highest;) {
        shiftTo(++target);
        if (const double t = total(); t < best && mayBegin[target] != 0) {
            best = t;
            bestBound = target;
        }
    }
    shiftTo(bestBound);
    left.end = bestBound;
    right.begin = bestBound;
    left.histogram.refresh();
    right.histogram.refresh();
}

}  // namespace

std::vector<std::size_t> splitBlocks(std::span<const Symbol> symbols, std::size_t firstByte,
                                     std::size_t totalLength) {
    if (symbols.empty()) {
        return {0};
    }
    std::vector<std::uint8_t> mayBegin(symbols.size() + 1, 1);
    for (std::size_t i = 0, byte = firstByte; i < symbols.size(); ++i) {
        mayBegin[i] = i == 0 || isSafeBlockStart(byte, totalLength) ? 1 : 0;
        byte += symbols[i].code < 256 ? 1 : symbolLength(symbols[i].code);
    }
    // Short pieces find the bounds well, but each costs time and memory. Their edges are moved
    // on to where a block may begin.
    const std::size_t piece = std::clamp<std::size_t>(symbols.size() / kPieces, kMinPiece, 4096);
    std::vector<std::size_t> edges{0};
    for (std::size_t edge = piece; edge < symbols.size(); edge += piece) {
        std::size_t at = std::max(edge, edges.back() + 1);
        while (at < symbols.size() && mayBegin[at] == 0) {
            ++at;
        }
        if (at < symbols.size()) {
            edges.push_back(at);
        }
    }
    edges.push_back(symbols.size());
    const std::size_t pieces = edges.size() - 1;
    // Stretches of pieces are joined at once, then what they became is joined across them.
    const std::size_t stretches = (pieces + kStretchPieces - 1) / kStretchPieces;
    std::vector<std::vector<Block>> joined(stretches);
    forEachInParallel(stretches, [&](std::size_t s) {
        std::vector<Block> stretch;
        for (std::size_t p = s * kStretchPieces; p < std::min(pieces, (s + 1) * kStretchPieces);
             ++p) {
            Block& block = stretch.emplace_back();
            block.begin = edges[p];
            block.end = edges[p + 1];
            block.histogram.countIn(symbols.subspan(block.begin, block.end - block.begin));
            block.histogram.refresh();
        }
        joined[s] = joinNeighbours(std::move(stretch));
    });
    std::vector<Block> all;
    for (auto& stretch : joined) {
        std::move(stretch.begin(), stretch.end(), std::back_inserter(all));
    }
    std::vector<Block> blocks = joinNeighbours(std::move(all));

    // Bounds fall on piece edges so far; they are moved to the best symbol near them. Every
    // other bound at once, as each move touches only the two blocks beside it.
    for (int pass = 0; pass < kBoundPasses; ++pass) {
        for (std::size_t parity = 0; parity < 2; ++parity) {
            const std::size_t pairs = blocks.size() > parity ? (blocks.size() - parity) / 2 : 0;
            forEachInParallel(pairs, [&](std::size_t k) {
                const std::size_t left = 2 * k + parity;
                moveBound(symbols, mayBegin, blocks[left], blocks[left + 1], piece);
            });
        }
    }
    std::vector<std::size_t> bounds{0};
    for (const Block& block : blocks) {
        bounds.push_back(block.end);
    }
    return bounds;
}

}  // namespace vantor::lh5
