// decompressLh5 returns data only for a stream that decodes to exactly the expected length.
#include <gtest/gtest.h>

#include <memory>

#include "lh5/lh5.h"
#include "test_inputs.h"

namespace vantor::lh5 {
namespace {

// The stream in an allocation of exactly its size, so that AddressSanitizer sees any read
// past its end (a vector may own spare capacity there).
class ExactCopy {
  public:
    explicit ExactCopy(Bytes data) : size_(data.size()), bytes_(new std::uint8_t[data.size()]) {
        std::copy(data.begin(), data.end(), bytes_.get());
    }
    Bytes bytes() const { return {bytes_.get(), size_}; }

  private:
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> bytes_;
};

std::optional<ByteBuffer> decodeExact(Bytes stream, std::size_t expected) {
    const ExactCopy copy(stream);
    return decompressLh5(copy.bytes(), expected);
}

class Lh5DecoderChecks : public ::testing::Test {
  protected:
    const ByteBuffer input_ = testing::repetitiveBytes(6000, 41, 3000, 30);
    const ByteBuffer stream_ = compressLh5(input_);
};

TEST_F(Lh5DecoderChecks, AcceptsTheWholeStreamAtItsLength) {
    const auto decoded = decodeExact(stream_, input_.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == input_);
}

TEST_F(Lh5DecoderChecks, RefusesEveryTruncation) {
    for (std::size_t cut = 0; cut < stream_.size(); ++cut) {
        EXPECT_FALSE(decodeExact(Bytes(stream_).first(cut), input_.size()).has_value())
            << "stream cut to " << cut << " of " << stream_.size() << " bytes";
    }
}

TEST_F(Lh5DecoderChecks, RefusesAWrongExpectedLength) {
    for (const std::size_t expected :
         {std::size_t{0}, std::size_t{1}, input_.size() - 1, input_.size() + 1, 2 * input_.size(),
          std::numeric_limits<std::size_t>::max()}) {
        EXPECT_FALSE(decodeExact(stream_, expected).has_value()) << "expected " << expected;
    }
}

TEST_F(Lh5DecoderChecks, RefusesAStreamHoldingMoreThanExpected) {
    // The stream of a longer input, read as if it held only the start of it.
    EXPECT_FALSE(decodeExact(stream_, input_.size() / 2).has_value());
    const ByteBuffer doubled = compressLh5(ByteBuffer(4000, 0x33));
    EXPECT_FALSE(decodeExact(doubled, 3999).has_value());
}

TEST_F(Lh5DecoderChecks, RefusesBytesAfterTheDataButAcceptsZeroPadding) {
    ByteBuffer padded = stream_;
    padded.insert(padded.end(), 3, 0x00);
    EXPECT_TRUE(decodeExact(padded, input_.size()).has_value());
    for (const std::uint8_t trailing : {0x01, 0x5A, 0xFF}) {
        ByteBuffer longer = stream_;
        longer.push_back(trailing);
        EXPECT_FALSE(decodeExact(longer, input_.size()).has_value()) << int{trailing};
    }
}

// The first 16 bits count the block's symbols.
ByteBuffer withBlockCount(ByteBuffer stream, unsigned count) {
    stream[0] = static_cast<std::uint8_t>(count >> 8);
    stream[1] = static_cast<std::uint8_t>(count);
    return stream;
}

TEST_F(Lh5DecoderChecks, RefusesABlockCountBelowTheSymbolsItHolds) {
    const unsigned count = (unsigned{stream_[0]} << 8) | stream_[1];
    ASSERT_GT(count, 1u);
    EXPECT_FALSE(decodeExact(withBlockCount(stream_, count - 1), input_.size()).has_value());
}

TEST(Lh5DecoderBlockCount, RefusesACountAboveTheSymbolsOfAOneSymbolCode) {
    // One literal: a code of that literal alone, which takes no bits, so a count of two makes
    // two bytes from the same stream.
    const ByteBuffer stream = compressLh5(ByteBuffer{0x41});
    ASSERT_TRUE(decompressLh5(stream, 1).has_value());
    EXPECT_FALSE(decompressLh5(withBlockCount(stream, 2), 1).has_value());
    const auto two = decompressLh5(withBlockCount(stream, 2), 2);
    ASSERT_TRUE(two.has_value());
    EXPECT_TRUE(*two == (ByteBuffer{0x41, 0x41}));
}

// Bit flips may turn a literal into another or move a distance, which no length check can see;
// what must hold is that a damaged stream never crashes the decoder, never makes it read
// outside the stream, and never yields data of another length.
TEST_F(Lh5DecoderChecks, FlippedBitsNeverCrashOrChangeTheLength) {
    std::size_t refused = 0;
    for (std::size_t at = 0; at < stream_.size(); ++at) {
        for (const std::uint8_t mask : {0x01, 0x10, 0x80, 0xFF}) {
            ByteBuffer damaged = stream_;
            damaged[at] ^= mask;
            const auto decoded = decodeExact(damaged, input_.size());
            if (!decoded) {
                ++refused;
            } else {
                ASSERT_EQ(decoded->size(), input_.size()) << "flip at " << at;
            }
        }
    }
    // Most flips derail the decoding, so the length check catches them.
    EXPECT_GT(refused, stream_.size() * 4 / 2);
}

TEST(Lh5DecoderGarbage, RandomStreamsNeverCrash) {
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        const ByteBuffer garbage = testing::randomBytes(1 + seed * 7, seed);
        for (const std::size_t expected : {std::size_t{1}, std::size_t{100}, std::size_t{70000}}) {
            const auto decoded = decodeExact(garbage, expected);
            if (decoded) {
                EXPECT_EQ(decoded->size(), expected);
            }
        }
    }
}

TEST(Lh5DecoderGarbage, EmptyStreamIsOnlyTheEmptyData) {
    EXPECT_TRUE(decompressLh5({}, 0).has_value());
    EXPECT_FALSE(decompressLh5({}, 1).has_value());
}

}  // namespace
}  // namespace vantor::lh5
