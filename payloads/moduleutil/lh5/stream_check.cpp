#include "payloads/moduleutil/lh5/stream_check.h"

#include <algorithm>
#include <array>
#include <vector>

#include "payloads/moduleutil/lh5/format.h"

namespace vantor::lh5 {
namespace {

// Reads bits most significant first. Past the stream's end it reads zeros but remembers that it
// went there, so one test at the end of a step covers every read in it.
class BitReader {
  public:
    explicit BitReader(Bytes stream) : stream_(stream) {}

    std::uint32_t peek16() const {
        std::uint32_t value = 0;
        const std::size_t byte = static_cast<std::size_t>(position_ / 8);
        for (std::size_t i = 0; i < 3; ++i) {
            value = (value << 8) | (byte + i < stream_.size() ? stream_[byte + i] : 0u);
        }
        return (value >> (8 - position_ % 8)) & 0xFFFFu;
    }
    void skip(int count) { position_ += static_cast<std::uint64_t>(count); }
    std::uint32_t take(int count) {
        std::uint32_t value = 0;
        while (count > 0) {
            const int now = count < 16 ? count : 16;
            value = (value << now) | (peek16() >> (16 - now));
            skip(now);
            count -= now;
        }
        return value;
    }
    bool overrun() const { return position_ > stream_.size() * std::uint64_t{8}; }

  private:
    Bytes stream_;
    std::uint64_t position_ = 0;
};

// A canonical prefix code (shorter codes first, equal lengths in symbol order), or one symbol
// that takes no bits.
class Code {
  public:
    bool setSingle(std::uint32_t symbol, std::size_t alphabet) {
        single_ = static_cast<int>(symbol);
        return symbol < alphabet;
    }

    // False unless the lengths (at most 16 each) fill the code space exactly.
    bool setLengths(std::span<const std::uint8_t> lengths) {
        single_ = -1;
        std::array<std::uint32_t, kMaxCodeLength + 1> count{};
        std::uint32_t space = 0;
        for (const std::uint8_t length : lengths) {
            if (length > kMaxCodeLength) {
                return false;
            }
            if (length != 0) {
                ++count[length];
                space += 1u << (kMaxCodeLength - length);
            }
        }
        if (space != 1u << kMaxCodeLength) {
            return false;
        }
        // limit_[l]: the first 16-bit left-aligned value past the codes of length l or less.
        std::uint32_t next = 0;
        std::uint32_t index = 0;
        for (int length = 1; length <= kMaxCodeLength; ++length) {
            first_[length] = next;
            index_[length] = index;
            next += count[length] << (kMaxCodeLength - length);
            limit_[length] = next;
            index += count[length];
        }
        symbols_.clear();
        for (int length = 1; length <= kMaxCodeLength; ++length) {
            for (std::size_t s = 0; s < lengths.size(); ++s) {
                if (lengths[s] == length) {
                    symbols_.push_back(static_cast<std::uint16_t>(s));
                }
            }
        }
        return true;
    }

    std::uint32_t read(BitReader& in) const {
        if (single_ >= 0) {
            return static_cast<std::uint32_t>(single_);
        }
        const std::uint32_t bits = in.peek16();
        int length = 1;
        while (bits >= limit_[length]) {
            ++length;  // ends at 16 at the latest: limit_[16] is 2^16
        }
        in.skip(length);
        return symbols_[index_[length] + ((bits - first_[length]) >> (kMaxCodeLength - length))];
    }

  private:
    int single_ = 0;
    std::array<std::uint32_t, kMaxCodeLength + 1> first_{};
    std::array<std::uint32_t, kMaxCodeLength + 1> limit_{};
    std::array<std::uint32_t, kMaxCodeLength + 1> index_{};
    std::vector<std::uint16_t> symbols_;
};

// A count, then either its single symbol or that many lengths written one by one (3 bits, and
// from 7 on one more bit per step up to a 0); the code-length table skips up to three zero
// lengths after its third.
bool readDirectTable(BitReader& in, int countBits, std::size_t alphabet, bool withSkip,
                     Code& code) {
    const std::uint32_t count = in.take(countBits);
    if (count == 0) {
        return code.setSingle(in.take(countBits), alphabet);
    }
    if (count > alphabet) {
        return false;
    }
    std::vector<std::uint8_t> lengths;
    while (lengths.size() < count) {
        std::uint32_t length = in.take(3);
        if (length == 7) {
            while (in.take(1) == 1 && !in.overrun()) {
                if (++length > kMaxCodeLength) {
                    return false;
                }
            }
        }
        lengths.push_back(static_cast<std::uint8_t>(length));
        if (withSkip && lengths.size() == 3) {
            // Encoders may skip past the count here (LHa does when it is 3); decoders clear
            // those entries anyway.
            const std::uint32_t zeros = std::min<std::uint32_t>(in.take(2), count - 3);
            lengths.insert(lengths.end(), zeros, 0);
        }
    }
    return !in.overrun() && code.setLengths(lengths);
}

bool readLiteralTable(BitReader& in, const Code& codeLengths, Code& code) {
    const std::uint32_t count = in.take(kLiteralLengthCountBits);
    if (count == 0) {
        return code.setSingle(in.take(kLiteralLengthCountBits), kLiteralLengthSymbols);
    }
    if (count > static_cast<std::uint32_t>(kLiteralLengthSymbols)) {
        return false;
    }
    std::vector<std::uint8_t> lengths;
    while (lengths.size() < count && !in.overrun()) {
        const std::uint32_t item = codeLengths.read(in);
        if (item > 2) {
            lengths.push_back(static_cast<std::uint8_t>(item - 2));
            continue;
        }
        const std::uint32_t zeros = item == 0 ? 1 : item == 1 ? 3 + in.take(4) : 20 + in.take(9);
        // A run past the count only clears unused entries; past the alphabet it would overrun a
        // firmware decoder's table.
        if (lengths.size() + zeros > static_cast<std::uint32_t>(kLiteralLengthSymbols)) {
            return false;
        }
        lengths.insert(lengths.end(), std::min<std::size_t>(zeros, count - lengths.size()), 0);
    }
    return !in.overrun() && code.setLengths(lengths);
}

}  // namespace

bool canDecodeLength(Bytes stream, std::size_t length) {
    BitReader in(stream);
    Code codeLengths;
    Code literals;
    Code distances;
    std::uint32_t left = 0;
    std::size_t made = 0;
    while (made < length) {
        if (left == 0) {
            left = in.take(16);
            if (left == 0 ||
                !readDirectTable(in, kCodeLengthCountBits, kCodeLengthSymbols, true, codeLengths) ||
                !readLiteralTable(in, codeLengths, literals) ||
                !readDirectTable(in, kDistanceCountBits, kDistanceSymbols, false, distances)) {
                return false;
            }
        }
        --left;
        const std::uint32_t symbol = literals.read(in);
        if (symbol < 256) {
            ++made;
        } else {
            const int slot = static_cast<int>(distances.read(in));
            const std::uint32_t extra = distanceExtraBits(slot);
            const std::size_t distance =
                (slot <= 1 ? static_cast<std::size_t>(slot)
                           : (std::size_t{1} << extra) + in.take(static_cast<int>(extra))) +
                1;
            if (distance > made) {
                return false;
            }
            made += symbolLength(static_cast<std::uint16_t>(symbol));
        }
        if (in.overrun()) {
            return false;
        }
    }
    return true;
}

}  // namespace vantor::lh5
