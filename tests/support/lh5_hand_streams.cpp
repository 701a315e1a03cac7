#include "support/lh5_hand_streams.h"

#include <algorithm>

namespace vantor::testing {

namespace {

// Zero lengths through the code-length symbols 0 (one), 1 (3-18) and 2 (20-531).
void putZeroRun(HandBits& b, unsigned run) {
    while (run >= 20) {
        const unsigned piece = std::min(run, 531u);
        b.put(2, 2);
        b.put(piece - 20, 9);
        run -= piece;
    }
    if (run >= 3) {
        b.put(1, 2);
        b.put(run - 3, 4);
        run = 0;
    }
    for (; run > 0; --run) {
        b.put(0, 2);
    }
}

}  // namespace

void HandBits::put(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        bits_.push_back((value >> i) & 1u);
    }
}

ByteBuffer HandBits::bytes(std::initializer_list<std::uint8_t> after) const {
    ByteBuffer out((bits_.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits_.size(); ++i) {
        out[i / 8] |= static_cast<std::uint8_t>(bits_[i] << (7 - i % 8));
    }
    out.insert(out.end(), after);
    return out;
}

void putTwoBitCodeLengthTable(HandBits& b) {
    // Four lengths of 2, no skip after the third.
    b.put(4, 5);
    b.put(2, 3);
    b.put(2, 3);
    b.put(2, 3);
    b.put(0, 2);
    b.put(2, 3);
}

void TwoSymbolBlock::putHeader(HandBits& b, unsigned symbols) const {
    b.put(symbols, 16);
    putTwoBitCodeLengthTable(b);
    // Literal/length code: length 1 (code-length symbol 3) at low and high.
    b.put(high + 1, 9);
    putZeroRun(b, low);
    b.put(3, 2);
    putZeroRun(b, high - low - 1);
    b.put(3, 2);
    // Distance code: slots 0 and 1, length 1 each.
    b.put(2, 4);
    b.put(1, 3);
    b.put(1, 3);
}

void putSingleFormHeader(HandBits& b, unsigned symbols, unsigned symbol) {
    b.put(symbols, 16);
    b.put(0, 5);
    b.put(0, 5);
    b.put(0, 9);
    b.put(symbol, 9);
    b.put(0, 4);
    b.put(0, 4);
}

}  // namespace vantor::testing
