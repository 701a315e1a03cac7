// Every useful match of every position: binary trees of the window's strings, one per 3-byte hash.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/text.h"
#include "payloads/moduleutil/lh5/format.h"

namespace vantor::lh5 {

struct Match {
    std::uint16_t length;
    std::uint16_t distance;  // 1 .. kWindowSize
};

// For the positions of a stretch of the input, matches of growing length, each with the nearest
// distance reaching it. The stretch is searched in fixed segments at once; each segment's trees
// start from the window before it, so no match is lost at a segment's start (nor at the
// stretch's: matches may reach back before it).
class MatchTable {
  public:
    // Positions whose longest match reaches niceLength are not searched further inside that
    // match; they get just its continuation, which keeps the search fast on long repeats.
    MatchTable(Bytes input, std::size_t begin, std::size_t end, std::size_t niceLength);

    // Positions from begin to end only.
    std::span<const Match> at(std::size_t position) const {
        const std::size_t offset = position - begin_;
        const Segment& segment = segments_[offset >> kSegmentBits];
        const std::size_t local = offset & (kSegmentSize - 1);
        return {segment.matches.data() + segment.start[local],
                segment.start[local + 1] - segment.start[local]};
    }
    // True where the only match is the continuation of a long match found earlier.
    bool isContinuation(std::size_t position) const {
        const std::size_t offset = position - begin_;
        return segments_[offset >> kSegmentBits].continuation[offset & (kSegmentSize - 1)] != 0;
    }

  private:
    static constexpr int kSegmentBits = 18;
    static constexpr std::size_t kSegmentSize = std::size_t{1} << kSegmentBits;
    struct Segment {
        std::vector<Match> matches;
        std::vector<std::uint32_t> start;  // per position, and one past the last
        std::vector<std::uint8_t> continuation;
    };
    void search(Bytes input, std::size_t niceLength, Segment& segment, std::size_t begin,
                std::size_t end);

    std::size_t begin_;
    std::vector<Segment> segments_;
};

}  // namespace vantor::lh5
