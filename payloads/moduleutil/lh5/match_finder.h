// Every useful match of every position: binary trees of the window's strings, one per 3-byte hash.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/text.h"
#include "lh5/format.h"

namespace vantor::lh5 {

struct Match {
    std::uint16_t length;
    std::uint16_t distance;  // 1 .. kWindowSize
};

// For each position, matches of growing length, each with the nearest distance reaching it.
class MatchTable {
  public:
    // Positions whose longest match reaches niceLength are not searched further inside that
    // match; they get just its continuation, which keeps the search fast on long repeats.
    MatchTable(Bytes input, std::size_t niceLength);

    std::span<const Match> at(std::size_t position) const {
        return {matches_.data() + start_[position], start_[position + 1] - start_[position]};
    }
    // True where the only match is the continuation of a long match found earlier.
    bool isContinuation(std::size_t position) const { return continuation_[position] != 0; }
    std::size_t size() const { return start_.size() - 1; }

  private:
    std::vector<Match> matches_;
    std::vector<std::uint32_t> start_;
    std::vector<std::uint8_t> continuation_;
};

}  // namespace vantor::lh5
