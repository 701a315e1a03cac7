/*
 * Turns input into literals and matches in one forward pass, looking one byte ahead before it
 * commits to a match. Positions sharing a hash of their first three bytes are linked from newest
 * to oldest, and a search walks one such chain. A position must be searched before it is inserted
 * but after those ahead of it are in, so parseLazy interleaves the two steps.
 */
#include "lh5/lazy_parser.h"

#include <cstdint>

namespace vantor::lh5 {
namespace {

constexpr int kHashBits = 15;
constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
constexpr int kChainDepth = 256;

struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
};

class HashChains {
  public:
    explicit HashChains(Bytes input)
        : input_(input), head_(std::size_t{1} << kHashBits, kNoPosition), previous_(input.size()) {}

    // Adds the string starting at pos (needs three bytes there).
    void insert(std::size_t pos) {
        const std::uint32_t h = hash(pos);
        // The old head is linked before it is replaced, which keeps the chain ordered newest
        // first.
        previous_[pos] = head_[h];
        head_[h] = static_cast<std::uint32_t>(pos);
    }

    // Longest earlier match for pos within the window; pos must not be inserted yet.
    Match longest(std::size_t pos) const {
        Match best;
        const std::size_t limit = std::min(kMaxMatch, input_.size() - pos);
        // This also keeps hash() from reading past the end, and makes the search at 0 valid for
        // empty input.
        if (limit < kMinMatch) {
            return best;
        }
        std::uint32_t candidate = head_[hash(pos)];
        for (int depth = 0; depth < kChainDepth && candidate != kNoPosition; ++depth) {
            // Candidates only get older along the chain, so the remaining ones are out of reach
            // too.
            if (pos - candidate > kWindowSize) {
                break;
            }
            std::size_t length = 0;
            while (length < limit && input_[candidate + length] == input_[pos + length]) {
                ++length;
            }
            // Strictly longer, so the nearest distance wins among equal lengths.
            if (length > best.length) {
                best = {length, pos - candidate};
                if (length == limit) {
                    break;
                }
            }
            candidate = previous_[candidate];
        }
        if (best.length < kMinMatch) {
            best = {};
        }
        return best;
    }

  private:
    std::uint32_t hash(std::size_t pos) const {
        const std::uint32_t v = input_[pos] | (std::uint32_t{input_[pos + 1]} << 8) |
                                (std::uint32_t{input_[pos + 2]} << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    Bytes input_;
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> previous_;
};

}  // namespace

std::vector<Symbol> parseLazy(Bytes input) {
    std::vector<Symbol> symbols;
    HashChains chains(input);
    const std::size_t n = input.size();
    auto insertUpTo = [&](std::size_t& inserted, std::size_t end) {
        for (; inserted < end && inserted + kMinMatch <= n; ++inserted) {
            chains.insert(inserted);
        }
        inserted = std::max(inserted, end);
    };
    std::size_t inserted = 0;
    std::size_t pos = 0;
    Match current = chains.longest(0);
    while (pos < n) {
        insertUpTo(inserted, pos + 1);
        const Match next = pos + 1 < n ? chains.longest(pos + 1) : Match{};
        // A tie keeps the current match. "aaaa" gives a literal, then at position 1 a match of
        // length 3 and distance 1, stored as 0.
        if (current.length >= kMinMatch && next.length <= current.length) {
            symbols.push_back(
                {lengthSymbol(current.length), static_cast<std::uint16_t>(current.distance - 1)});
            const std::size_t end = pos + current.length;
            // Covered positions enter the chains too, so later matches can start inside this one.
            insertUpTo(inserted, end);
            pos = end;
            current = pos < n ? chains.longest(pos) : Match{};
        } else {
            symbols.push_back({input[pos], 0});
            ++pos;
            current = next;
        }
    }
    return symbols;
}

}  // namespace vantor::lh5
