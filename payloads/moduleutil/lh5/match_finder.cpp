#include "payloads/moduleutil/lh5/match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "payloads/moduleutil/lh5/parallel.h"

namespace vantor::lh5 {
namespace {

constexpr int kHashBits = 16;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr int kMaxTreeDepth = 64;
// Inside a long match only the positions this near its end enter the trees.
constexpr std::size_t kInsertNearEnd = 64;
// A position keeps its longest matches only, which bounds the table's memory: inputs of few byte
// values (a 1-bit picture of noise, say) have a dozen matches at most positions. The parser
// prices shorter lengths with the shortest match kept.
constexpr std::size_t kMaxMatchesPerPosition = 4;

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
    // Trees for the positions from base to end of the input's first `end` bytes.
    BinaryTrees(Bytes input, std::size_t base, std::size_t end)
        : data_(input.data()),
          size_(input.size()),
          base_(base),
          head_(std::size_t{1} << kHashBits, kNone),
          lower_(end - base, kNone),
          higher_(end - base, kNone) {}

    // Inserts pos; appends to out the matches found (only if out is not null).
    void insert(std::size_t pos, std::vector<Match>* out) {
        const std::size_t limit = std::min(kMaxMatch, size_ - pos);
        // Nodes are kept as offsets from base, which bounds them whatever the input's size.
        std::uint32_t* lowerLink = &lower_[pos - base_];
        std::uint32_t* higherLink = &higher_[pos - base_];
        std::uint32_t& head = head_[hash3(data_ + pos)];
        std::uint32_t node = head;
        head = static_cast<std::uint32_t>(pos - base_);
        std::size_t lowerKnown = 0;
        std::size_t higherKnown = 0;
        std::size_t best = kMinMatch - 1;
        for (int depth = 0;; ++depth) {
            const std::size_t candidate = base_ + node;
            if (node == kNone || pos - candidate > kWindowSize || depth == kMaxTreeDepth) {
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
                    *lowerLink = lower_[node];
                    *higherLink = higher_[node];
                    return;
                }
            }
            if (data_[candidate + length] < data_[pos + length]) {
                *lowerLink = node;
                lowerLink = &higher_[node];
                node = *lowerLink;
                lowerKnown = length;
            } else {
                *higherLink = node;
                higherLink = &lower_[node];
                node = *higherLink;
                higherKnown = length;
            }
        }
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t base_;
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> lower_;
    std::vector<std::uint32_t> higher_;
};

}  // namespace

MatchTable::MatchTable(Bytes input, std::size_t begin, std::size_t end, std::size_t niceLength)
    : begin_(begin) {
    segments_.resize((end - begin + kSegmentSize - 1) / kSegmentSize);
    forEachInParallel(segments_.size(), [&](std::size_t s) {
        const std::size_t first = begin + s * kSegmentSize;
        search(input, niceLength, segments_[s], first, std::min(end, first + kSegmentSize));
    });
}

void MatchTable::search(Bytes input, std::size_t niceLength, Segment& segment, std::size_t begin,
                        std::size_t end) {
    const std::size_t n = input.size();
    const std::size_t warmUp = begin > kWindowSize ? begin - kWindowSize : 0;
    BinaryTrees trees(input, warmUp, end);
    for (std::size_t pos = warmUp; pos < begin && pos + kMinMatch <= n; ++pos) {
        trees.insert(pos, nullptr);
    }
    segment.start.assign(end - begin + 1, 0);
    segment.continuation.assign(end - begin, 0);
    segment.matches.reserve(end - begin);
    Match carried{0, 0};  // the long match whose inner positions are being skipped
    for (std::size_t pos = begin; pos < end; ++pos) {
        const std::size_t local = pos - begin;
        segment.start[local] = static_cast<std::uint32_t>(segment.matches.size());
        if (pos + kMinMatch > n) {
            continue;
        }
        if (carried.length > kMinMatch) {
            --carried.length;
            segment.matches.push_back(carried);
            segment.continuation[local] = 1;
            // Deep inside a long match the trees gain little from the position.
            if (carried.length <= kInsertNearEnd) {
                trees.insert(pos, nullptr);
            }
            continue;
        }
        carried = {0, 0};
        const std::size_t first = segment.matches.size();
        trees.insert(pos, &segment.matches);
        if (segment.matches.size() - first > kMaxMatchesPerPosition) {
            segment.matches.erase(
                segment.matches.begin() + static_cast<std::ptrdiff_t>(first),
                segment.matches.end() - static_cast<std::ptrdiff_t>(kMaxMatchesPerPosition));
        }
        if (segment.matches.size() > first && segment.matches.back().length >= niceLength) {
            carried = segment.matches.back();
        }
    }
    segment.start[end - begin] = static_cast<std::uint32_t>(segment.matches.size());
}

}  // namespace vantor::lh5
