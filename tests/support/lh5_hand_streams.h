// -lh5- streams written by hand, bit by bit, for tests that must not depend on the encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/text.h"

namespace vantor::testing {

// Bits, most significant first, as the stream orders them.
class HandBits {
  public:
    void put(unsigned value, int count);
    std::size_t size() const { return bits_.size(); }
    // Zero bits up to a whole byte, then the bytes given.
    ByteBuffer bytes(std::initializer_list<std::uint8_t> after = {}) const;

  private:
    std::vector<unsigned> bits_;
};

// The code-length table of TwoSymbolBlock: symbols 0-3 with codes of two bits each.
void putTwoBitCodeLengthTable(HandBits& b);

// A block header whose literal/length code holds the two symbols low < high with one bit each
// (low is the 0 bit), and whose distance code holds distances 1 and 2 with one bit each. The
// code-length code behind it gives symbols 0-3 two bits each.
struct TwoSymbolBlock {
    unsigned low;
    unsigned high;

    void putHeader(HandBits& b, unsigned symbols) const;
};

// A block header with all three tables in the single-symbol form: every symbol is `symbol` and
// takes no bits, matches at distance 1.
void putSingleFormHeader(HandBits& b, unsigned symbols, unsigned symbol);

}  // namespace vantor::testing
