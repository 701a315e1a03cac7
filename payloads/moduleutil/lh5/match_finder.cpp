#include "lh5/match_finder.h"

#include <algorithm>
#include <cstring>

namespace vantor::lh5 {
namespace {

constexpr int kHashBits = 16;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr int kMaxTreeDepth = 64;

std::uint32_t hash3(const std::uint8_t* p) {
    const std::uint32_t v = p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Length of the common prefix of a and b, at most limit, starting from `known` equal bytes.
std::size_t commonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t known,
                         std::size_t limit) {
    std::size_t n = known;
    while (n + 8 <= limit) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little) {
                return n + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
            } else {
                return n + static_cast<std::size_t>(std::countl_zero(x ^ y) / 8);
            }
        }
        n += 8;
    }
    while (n < limit && a[n] == b[n]) {
        ++n;
    }
    return n;
}

// The trees keep each hash bucket's strings in sorted order, newest at the root. Inserting a
// position walks down from the root, reports the longer matches met, and re-links the nodes
// around the new root.
class BinaryTrees {
  public:
    explicit BinaryTrees(Bytes input)
        : data_(input.data()),
          size_(input.size()),
          head_(std::size_t{1} << kHashBits, kNone),
          lower_(input.size(), kNone),
          higher_(input.size(), kNone) {}

    // Inserts pos; appends to out the matches found (only if out is not null).
    void insert(std::size_t pos, std::vector<Match>* out) {
        const std::size_t limit = std::min(kMaxMatch, size_ - pos);
        std::uint32_t* lowerLink = &lower_[pos];
        std::uint32_t* higherLink = &higher_[pos];
        std::uint32_t& head = head_[hash3(data_ + pos)];
        std::uint32_t candidate = head;
        head = static_cast<std::uint32_t>(pos);
        std::size_t lowerKnown = 0;
        std::size_t higherKnown = 0;
        std::size_t best = kMinMatch - 1;
        for (int depth = 0;; ++depth) {
            if (candidate == kNone || pos - candidate > kWindowSize || depth == kMaxTreeDepth) {
                *lowerLink = kNone;
                *higherLink = kNone;
                return;
            }
            const std::size_t length = commonLength(data_ + candidate, data_ + pos,
                                                    std::min(lowerKnown, higherKnown), limit);
            if (length > best) {
                best = length;
                if (out != nullptr) {
                    out->push_back({static_cast<std::uint16_t>(length),
                                    static_cast<std::uint16_t>(pos - candidate)});
                }
                if (length == limit) {
                    // Same string: the new node takes over the old one's children.
                    *lowerLink = lower_[candidate];
                    *higherLink = higher_[candidate];
                    return;
                }
            }
            if (data_[candidate + length] < data_[pos + length]) {
                *lowerLink = candidate;
                lowerLink = &higher_[candidate];
                candidate = *lowerLink;
                lowerKnown = length;
            } else {
                *higherLink = candidate;
                higherLink = &lower_[candidate];
                candidate = *higherLink;
                higherKnown = length;
            }
        }
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> lower_;
    std::vector<std::uint32_t> higher_;
};

}  // namespace

MatchTable::MatchTable(Bytes input, std::size_t niceLength) {
    const std::size_t n = input.size();
    start_.assign(n + 1, 0);
    continuation_.assign(n, 0);
    matches_.reserve(n);
    BinaryTrees trees(input);
    Match carried{0, 0};  // the long match whose inner positions are being skipped
    for (std::size_t pos = 0; pos < n; ++pos) {
        start_[pos] = static_cast<std::uint32_t>(matches_.size());
        if (pos + kMinMatch > n) {
            continue;
        }
        if (carried.length > kMinMatch) {
            --carried.length;
            matches_.push_back(carried);
            continuation_[pos] = 1;
            trees.insert(pos, nullptr);
            continue;
        }
        carried = {0, 0};
        const std::size_t first = matches_.size();
        trees.insert(pos, &matches_);
        if (matches_.size() > first && matches_.back().length >= niceLength) {
            carried = matches_.back();
        }
    }
    start_[n] = static_cast<std::uint32_t>(matches_.size());
}

}  // namespace vantor::lh5
