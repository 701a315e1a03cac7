#include <algorithm>
#include <bit>
#include <limits>

#include "payloads/moduleutil/lh5/bit_writer.h"
#include "payloads/moduleutil/lh5/block_placement.h"
#include "payloads/moduleutil/lh5/block_splitter.h"
#include "payloads/moduleutil/lh5/block_writer.h"
#include "payloads/moduleutil/lh5/lh5.h"
#include "payloads/moduleutil/lh5/match_finder.h"
#include "payloads/moduleutil/lh5/optimal_parser.h"
#include "payloads/moduleutil/lh5/parallel.h"

namespace vantor::lh5 {
namespace {

// Matches of the full length are taken as found, which keeps long runs fast; shorter ones are
// searched on, as a better match there pays on logos.
constexpr std::size_t kNiceLength = kMaxMatch;
// Re-parses of a block at the prices of its previous parse, on the first split and the second.
constexpr int kFirstSplitRounds = 3;
constexpr int kSecondSplitRounds = 1;
// The first parse and the greedy one before it work on pieces of this many bytes at once.
constexpr std::size_t kPiece = std::size_t{1} << 17;
// The input is compressed a stretch of this many bytes (a multiple of the chunk size) at a time,
// which bounds the memory the matches and parses take whatever the input's size.
constexpr std::size_t kStretchBytes = std::size_t{1} << 20;

using Parse = std::vector<Symbol>;

std::size_t coveredBytes(std::span<const Symbol> symbols) {
    std::size_t bytes = 0;
    for (const Symbol& s : symbols) {
        bytes += s.code < 256 ? 1 : symbolLength(s.code);
    }
    return bytes;
}

std::uint64_t blockBits(std::span<const Symbol> symbols) {
    return planBlock(BlockStats::of(symbols)).totalBits();
}

Parse joined(const std::vector<Parse>& parts) {
    Parse all;
    for (const Parse& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A stretch of the input compressed at once, with the matches of its positions.
struct Stretch {
    Bytes input;
    std::size_t begin;
    std::size_t end;
    const MatchTable& matches;
};

// Parses the stretch in pieces at once, each by the given parser.
template <typename Parser>
Parse parseInPieces(const Stretch& w, Parser&& parse) {
    std::vector<Parse> pieces((w.end - w.begin + kPiece - 1) / kPiece);
    forEachInParallel(pieces.size(), [&](std::size_t p) {
        const std::size_t begin = w.begin + p * kPiece;
        pieces[p] = parse(begin, std::min(w.end, begin + kPiece));
    });
    return joined(pieces);
}

// Re-parses one block's bytes at the prices its own last parse predicts while that helps, then
// once at the prices of the code it would be written with.
Parse refineBlock(const Stretch& w, std::size_t begin, std::size_t end, Parse symbols, int rounds) {
    std::uint64_t bits = blockBits(symbols);
    for (int round = 0; round < rounds; ++round) {
        Parse next = parseOptimal(w.input, w.matches, begin, end,
                                  CostModel::fromStats(BlockStats::of(symbols)));
        const std::uint64_t nextBits = blockBits(next);
        if (nextBits >= bits) {
            break;
        }
        bits = nextBits;
        symbols = std::move(next);
    }
    Parse next = parseOptimal(w.input, w.matches, begin, end,
                              CostModel::fromPlan(planBlock(BlockStats::of(symbols))));
    if (blockBits(next) < bits) {
        symbols = std::move(next);
    }
    return symbols;
}

// Splits a parse of the stretch into blocks and parses each block again at its own prices.
std::vector<Parse> splitAndRefine(const Stretch& w, const Parse& parse, int rounds) {
    const std::vector<std::size_t> bounds = splitBlocks(parse, w.begin, w.input.size());
    const std::size_t blocks = bounds.size() - 1;
    std::vector<std::size_t> byte(blocks + 1, w.begin);
    for (std::size_t b = 0; b < blocks; ++b) {
        byte[b + 1] = byte[b] + coveredBytes(std::span<const Symbol>(parse).subspan(
                                    bounds[b], bounds[b + 1] - bounds[b]));
    }
    std::vector<Parse> refined(blocks);
    forEachInParallel(blocks, [&](std::size_t b) {
        refined[b] = refineBlock(w, byte[b], byte[b + 1],
                                 {parse.begin() + static_cast<std::ptrdiff_t>(bounds[b]),
                                  parse.begin() + static_cast<std::ptrdiff_t>(bounds[b + 1])},
                                 rounds);
    });
    return refined;
}

// A chunk lands astray when every bit after the last header read for it lies in the header's
// last byte. Blocks are placed so that this cannot happen, but for the one block of a stream of
// under 1 KiB: its code is made longer until its symbols reach past the header's last byte.
BlockPlan planOnlyBlock(const BlockStats& stats) {
    auto strays = [](const BlockPlan& plan) {
        return plan.totalBits() <= (plan.headerBits + 7) / 8 * 8;
    };
    BlockPlan plan = planBlock(stats);
    if (!strays(plan)) {
        return plan;
    }
    // Here the symbols take fewer than eight bits, so there are fewer than eight; at eight bits a
    // symbol they always reach past the header's byte.
    const auto used = static_cast<std::uint32_t>(
        std::count_if(stats.literalLength.begin(), stats.literalLength.end(),
                      [](std::uint32_t f) { return f != 0; }));
    for (int bits = std::max(2, static_cast<int>(std::bit_width(used - 1)));
         strays(plan) && bits <= 8; ++bits) {
        plan = planBlockWithFlatLiterals(stats, bits);
    }
    return plan;
}

// Writes the stretch's blocks at once, each into its own bits, and joins the bits in order. A
// block whose parse needs more symbols than a block counts is split first.
BitWriter writeBlocks(const Stretch& w, const std::vector<Parse>& blocks) {
    std::vector<BitWriter> written(blocks.size());
    std::vector<std::size_t> byte(blocks.size() + 1, w.begin);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        byte[b + 1] = byte[b] + coveredBytes(blocks[b]);
    }
    const bool onlyBlock =
        w.begin == 0 && w.end < kBlockLeadBeforeChunkEnd && w.end == w.input.size();
    forEachInParallel(blocks.size(), [&](std::size_t b) {
        const Parse& block = blocks[b];
        const std::vector<std::size_t> cuts = block.size() > kMaxBlockSymbols
                                                  ? splitBlocks(block, byte[b], w.input.size())
                                                  : std::vector<std::size_t>{0, block.size()};
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const std::span<const Symbol> part =
                std::span<const Symbol>(block).subspan(cuts[c], cuts[c + 1] - cuts[c]);
            const BlockStats stats = BlockStats::of(part);
            writeBlock(written[b], onlyBlock ? planOnlyBlock(stats) : planBlock(stats), part);
        }
    });
    BitWriter out;
    for (const BitWriter& bits : written) {
        out.append(bits);
    }
    return out;
}

// The stretch's stream: a first parse at the prices a greedy parse suggests, then blocks where
// the statistics change, each parsed at its own prices, and once more on the split the new
// parse suggests.
BitWriter compressStretch(Bytes input, std::size_t begin, std::size_t end) {
    const MatchTable matches(input, begin, end, kNiceLength);
    const Stretch w{input, begin, end, matches};
    Parse first;
    {
        const Parse greedy = parseInPieces(w, [&](std::size_t from, std::size_t to) {
            return parseGreedy(input, matches, from, to);
        });
        const CostModel firstModel = CostModel::fromStats(BlockStats::of(greedy));
        first = parseInPieces(w, [&](std::size_t from, std::size_t to) {
            return parseOptimal(input, matches, from, to, firstModel);
        });
    }
    const Parse once = joined(splitAndRefine(w, first, kFirstSplitRounds));
    first = {};
    return writeBlocks(w, splitAndRefine(w, once, kSecondSplitRounds));
}

}  // namespace

std::optional<ByteBuffer> compressLh5(Bytes input, std::size_t maxBytes) {
    if (input.empty()) {
        return ByteBuffer{};  // no symbols, so no block
    }
    // Stretch by stretch, each from a multiple of the chunk size (where a block may begin) and
    // none leaving less than a block's lead behind it.
    BitWriter out;
    for (std::size_t begin = 0, end = 0; begin < input.size(); begin = end) {
        end = std::min(input.size(), begin + kStretchBytes);
        if (input.size() - end < kBlockLeadBeforeChunkEnd) {
            end = input.size();
        }
        out.append(compressStretch(input, begin, end));
        if ((out.bitCount() + 7) / 8 > maxBytes) {
            return std::nullopt;
        }
    }
    // As the firmware's own streams end: the last byte padded with zero bits, then a 0x00 byte.
    ByteBuffer stream = out.finish();
    stream.push_back(0x00);
    if (stream.size() > maxBytes) {
        return std::nullopt;
    }
    return stream;
}

ByteBuffer compressLh5(Bytes input) {
    return *compressLh5(input, std::numeric_limits<std::size_t>::max());
}

}  // namespace vantor::lh5
