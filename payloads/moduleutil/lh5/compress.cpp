#include <algorithm>

#include "lh5/bit_writer.h"
#include "lh5/block_splitter.h"
#include "lh5/block_writer.h"
#include "lh5/lh5.h"
#include "lh5/match_finder.h"
#include "lh5/optimal_parser.h"
#include "lh5/parallel.h"

namespace vantor::lh5 {
namespace {

// Long matches are taken as found from this length on, which keeps long repeats fast.
constexpr std::size_t kNiceLength = 128;
// Re-parses of a block at the prices of its previous parse, on the first split and the second.
constexpr int kFirstSplitRounds = 3;
constexpr int kSecondSplitRounds = 1;
// The first parse and the greedy one before it work on pieces of this many bytes at once.
constexpr std::size_t kPiece = std::size_t{1} << 17;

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

// Parses input in pieces at once, each by the given parser.
template <typename Parser>
Parse parseInPieces(Bytes input, Parser&& parse) {
    std::vector<Parse> pieces((input.size() + kPiece - 1) / kPiece);
    forEachInParallel(pieces.size(), [&](std::size_t p) {
        pieces[p] = parse(p * kPiece, std::min(input.size(), (p + 1) * kPiece));
    });
    return joined(pieces);
}

// Re-parses one block's bytes at the prices its own last parse predicts while that helps, then
// once at the prices of the code it would be written with.
Parse refineBlock(Bytes input, const MatchTable& matches, std::size_t begin, std::size_t end,
                  Parse symbols, int rounds) {
    std::uint64_t bits = blockBits(symbols);
    for (int round = 0; round < rounds; ++round) {
        Parse next =
            parseOptimal(input, matches, begin, end, CostModel::fromStats(BlockStats::of(symbols)));
        const std::uint64_t nextBits = blockBits(next);
        if (nextBits >= bits) {
            break;
        }
        bits = nextBits;
        symbols = std::move(next);
    }
    Parse next = parseOptimal(input, matches, begin, end,
                              CostModel::fromPlan(planBlock(BlockStats::of(symbols))));
    if (blockBits(next) < bits) {
        symbols = std::move(next);
    }
    return symbols;
}

// Splits a parse into blocks and parses each block again at its own prices.
std::vector<Parse> splitAndRefine(Bytes input, const MatchTable& matches, const Parse& parse,
                                  int rounds) {
    const std::vector<std::size_t> bounds = splitBlocks(parse);
    const std::size_t blocks = bounds.size() - 1;
    std::vector<std::size_t> byte(blocks + 1, 0);
    for (std::size_t b = 0; b < blocks; ++b) {
        byte[b + 1] = byte[b] + coveredBytes(std::span<const Symbol>(parse).subspan(
                                    bounds[b], bounds[b + 1] - bounds[b]));
    }
    std::vector<Parse> refined(blocks);
    forEachInParallel(blocks, [&](std::size_t b) {
        refined[b] = refineBlock(input, matches, byte[b], byte[b + 1],
                                 {parse.begin() + static_cast<std::ptrdiff_t>(bounds[b]),
                                  parse.begin() + static_cast<std::ptrdiff_t>(bounds[b + 1])},
                                 rounds);
    });
    return refined;
}

// Writes the blocks at once, each into its own bits, and joins the bits in order. A block
// whose parse needs more symbols than a block counts is split first.
ByteBuffer writeBlocks(const std::vector<Parse>& blocks) {
    std::vector<BitWriter> written(blocks.size());
    forEachInParallel(blocks.size(), [&](std::size_t b) {
        const Parse& block = blocks[b];
        const std::vector<std::size_t> cuts = block.size() > kMaxBlockSymbols
                                                  ? splitBlocks(block)
                                                  : std::vector<std::size_t>{0, block.size()};
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const std::span<const Symbol> part =
                std::span<const Symbol>(block).subspan(cuts[c], cuts[c + 1] - cuts[c]);
            writeBlock(written[b], planBlock(BlockStats::of(part)), part);
        }
    });
    BitWriter out;
    for (const BitWriter& bits : written) {
        out.append(bits);
    }
    return out.finish();
}

}  // namespace

ByteBuffer compressLh5(Bytes input) {
    if (input.empty()) {
        return {};  // no symbols, so no block
    }
    const MatchTable matches(input, kNiceLength);

    // A first parse at the prices a greedy parse suggests.
    const Parse greedy = parseInPieces(input, [&](std::size_t begin, std::size_t end) {
        return parseGreedy(input, matches, begin, end);
    });
    const CostModel firstModel = CostModel::fromStats(BlockStats::of(greedy));
    const Parse first = parseInPieces(input, [&](std::size_t begin, std::size_t end) {
        return parseOptimal(input, matches, begin, end, firstModel);
    });

    // Blocks where the statistics change, each parsed at its own prices; then once more on
    // the split the new parse suggests.
    const std::vector<Parse> once = splitAndRefine(input, matches, first, kFirstSplitRounds);
    const std::vector<Parse> twice =
        splitAndRefine(input, matches, joined(once), kSecondSplitRounds);
    return writeBlocks(twice);
}

}  // namespace vantor::lh5
