#include <algorithm>

#include "lh5/bit_writer.h"
#include "lh5/block_splitter.h"
#include "lh5/block_writer.h"
#include "lh5/lh5.h"
#include "lh5/match_finder.h"
#include "lh5/optimal_parser.h"

namespace vantor::lh5 {
namespace {

// Long matches are taken as found from this length on, which keeps long repeats fast.
constexpr std::size_t kNiceLength = 128;
// Re-parses of a block with the statistics of its previous parse.
constexpr int kStatisticsRounds = 3;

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

// Re-parses one block's bytes with the costs its own last parse predicts while that helps, then
// once more at the prices of the code it would be written with.
std::vector<Symbol> refineBlock(Bytes input, const MatchTable& matches, std::size_t begin,
                                std::size_t end, std::vector<Symbol> symbols) {
    std::uint64_t bits = blockBits(symbols);
    for (int round = 0; round < kStatisticsRounds; ++round) {
        std::vector<Symbol> next =
            parseOptimal(input, matches, begin, end, CostModel::fromStats(BlockStats::of(symbols)));
        const std::uint64_t nextBits = blockBits(next);
        if (nextBits >= bits) {
            break;
        }
        bits = nextBits;
        symbols = std::move(next);
    }
    std::vector<Symbol> next = parseOptimal(
        input, matches, begin, end, CostModel::fromPlan(planBlock(BlockStats::of(symbols))));
    if (blockBits(next) < bits) {
        symbols = std::move(next);
    }
    return symbols;
}

}  // namespace

ByteBuffer compressLh5(Bytes input) {
    if (input.empty()) {
        return {};  // no symbols, so no block
    }
    const MatchTable matches(input, kNiceLength);
    // A first parse of the whole input at the prices a greedy parse suggests.
    const std::vector<Symbol> greedy = parseGreedy(input, matches, 0, input.size());
    const std::vector<Symbol> first =
        parseOptimal(input, matches, 0, input.size(), CostModel::fromStats(BlockStats::of(greedy)));

    // Each block of its split is parsed again at its own prices.
    const std::vector<std::size_t> firstSplit = splitBlocks(first);
    std::vector<Symbol> refined;
    std::size_t byte = 0;
    for (std::size_t b = 0; b + 1 < firstSplit.size(); ++b) {
        const std::span<const Symbol> block = std::span<const Symbol>(first).subspan(
            firstSplit[b], firstSplit[b + 1] - firstSplit[b]);
        const std::size_t end = byte + coveredBytes(block);
        std::vector<Symbol> better =
            refineBlock(input, matches, byte, end, {block.begin(), block.end()});
        refined.insert(refined.end(), better.begin(), better.end());
        byte = end;
    }

    // The new parse may be split better than the first one was.
    BitWriter out;
    const std::vector<std::size_t> blocks = splitBlocks(refined);
    for (std::size_t b = 0; b + 1 < blocks.size(); ++b) {
        const std::span<const Symbol> block =
            std::span<const Symbol>(refined).subspan(blocks[b], blocks[b + 1] - blocks[b]);
        writeBlock(out, planBlock(BlockStats::of(block)), block);
    }
    return out.finish();
}

}  // namespace vantor::lh5
