// decompressLh5 decodes as a firmware does: up to the length asked, nothing after the last code
// looked at, and only streams whose tables and matches a firmware can follow.
#include <gtest/gtest.h>

#include <memory>

#include "payloads/moduleutil/lh5/lh5.h"
#include "support/lh5_firmware_rules.h"
#include "support/lh5_hand_streams.h"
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

// Where the code of the stream's last byte ends, by the tests' own decoder.
std::size_t bytesHoldingTheCodes(Bytes stream, std::size_t length) {
    return static_cast<std::size_t>(
        (vantor::testing::checkLh5Stream(stream, length).lastCodeEnd + 7) / 8);
}

TEST_F(Lh5DecoderChecks, RefusesEveryCutIntoTheCodes) {
    const std::size_t needed = bytesHoldingTheCodes(stream_, input_.size());
    ASSERT_GT(needed, 0u);
    for (std::size_t cut = 0; cut < needed; ++cut) {
        EXPECT_FALSE(decodeExact(Bytes(stream_).first(cut), input_.size()).has_value())
            << "stream cut to " << cut << " of " << stream_.size() << " bytes";
    }
    const auto decoded = decodeExact(Bytes(stream_).first(needed), input_.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == input_);
}

// A firmware's decoder stops once it has made the length it was given.
TEST_F(Lh5DecoderChecks, DecodesAsFarAsAskedAndRefusesMoreThanTheStreamHolds) {
    for (const std::size_t shorter :
         {std::size_t{0}, std::size_t{1}, input_.size() / 2, input_.size() - 1}) {
        const auto decoded = decodeExact(stream_, shorter);
        ASSERT_TRUE(decoded.has_value()) << shorter;
        EXPECT_TRUE(*decoded == ByteBuffer(input_.begin(),
                                           input_.begin() + static_cast<std::ptrdiff_t>(shorter)))
            << shorter;
    }
    for (const std::size_t longer :
         {input_.size() + 1, 2 * input_.size(), std::numeric_limits<std::size_t>::max()}) {
        EXPECT_FALSE(decodeExact(stream_, longer).has_value()) << "expected " << longer;
    }
}

TEST_F(Lh5DecoderChecks, IgnoresWhateverFollowsTheLastCode) {
    const std::size_t needed = bytesHoldingTheCodes(stream_, input_.size());
    const ByteBuffer garbage = testing::randomBytes(300, 9);
    for (const ByteBuffer& after :
         {ByteBuffer(3, 0xFF), ByteBuffer{0x00, 0x01}, ByteBuffer{0x5A}, garbage}) {
        ByteBuffer longer(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(needed));
        longer.insert(longer.end(), after.begin(), after.end());
        const auto decoded = decodeExact(longer, input_.size());
        ASSERT_TRUE(decoded.has_value()) << after.size() << " bytes after";
        EXPECT_TRUE(*decoded == input_);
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
    EXPECT_FALSE(decodeExact(withBlockCount(stream_, 0), input_.size()).has_value());
}

TEST(Lh5DecoderForms, ReadsTheSingleFormsOfAllThreeTables) {
    // 'Z' in a block of its own, then a block whose only symbol is a match of 10 at distance 1.
    vantor::testing::HandBits b;
    vantor::testing::putSingleFormHeader(b, 1, 'Z');
    vantor::testing::putSingleFormHeader(b, 3, 256 + 10 - 3);
    const ByteBuffer stream = b.bytes();
    const auto decoded = decodeExact(stream, 31);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == ByteBuffer(31, 'Z'));
    // A count above what is needed is never reached; a longer length is.
    EXPECT_TRUE(decodeExact(stream, 25).has_value());
    EXPECT_FALSE(decodeExact(stream, 32).has_value());
    // The match first reaches before the start.
    vantor::testing::HandBits matchFirst;
    vantor::testing::putSingleFormHeader(matchFirst, 1, 256 + 10 - 3);
    EXPECT_FALSE(decodeExact(matchFirst.bytes(), 10).has_value());
}

TEST(Lh5DecoderForms, RefusesAMatchBeforeTheStart) {
    // 'A', then a match of 3 from distance 2: one byte back is all there is.
    const vantor::testing::TwoSymbolBlock block{'A', 256};
    for (const unsigned distanceBit : {0u, 1u}) {
        vantor::testing::HandBits b;
        block.putHeader(b, 2);
        b.put(0, 1);
        b.put(1, 1);
        b.put(distanceBit, 1);
        const auto decoded = decodeExact(b.bytes(), 4);
        EXPECT_EQ(decoded.has_value(), distanceBit == 0) << "distance " << distanceBit + 1;
    }
}

// Headers that no decoder can build its tables from, each written up to the fault: fields of
// (value, bits) after a block count of 1, some after the two-bit code-length table.
TEST(Lh5DecoderForms, RefusesTablesThatCannotBeBuilt) {
    struct Case {
        const char* name;
        bool afterCodeLengths;
        std::vector<std::pair<unsigned, int>> fields;
    };
    const Case cases[] = {
        {"code-length code with a quarter unused",
         false,
         {{4, 5}, {2, 3}, {2, 3}, {2, 3}, {0, 2}, {0, 3}}},
        {"code-length count above 19", false, {{20, 5}}},
        {"code length above 16", false, {{2, 5}, {7, 3}, {0x3FF, 10}, {0, 1}}},  // 7 + 10
        {"single code-length symbol out of range", false, {{0, 5}, {19, 5}}},
        {"over-full literal/length code", true, {{3, 9}, {3, 2}, {3, 2}, {3, 2}}},  // 3 of 1 bit
        {"literal/length count above 510", true, {{511, 9}}},
        {"single literal/length symbol out of range", false, {{0, 5}, {0, 5}, {0, 9}, {510, 9}}},
        {"zero run past the alphabet", true, {{510, 9}, {3, 2}, {2, 2}, {511, 9}}},  // 1 + 531
        {"distance count above 14", true, {{2, 9}, {3, 2}, {3, 2}, {15, 4}}},
        {"single distance symbol out of range", true, {{2, 9}, {3, 2}, {3, 2}, {0, 4}, {14, 4}}},
    };
    for (const Case& c : cases) {
        vantor::testing::HandBits b;
        b.put(1, 16);
        if (c.afterCodeLengths) {
            vantor::testing::putTwoBitCodeLengthTable(b);
        }
        for (const auto& [value, bits] : c.fields) {
            b.put(value, bits);
        }
        b.put(0, 32);  // bits enough for any symbol that could follow
        EXPECT_FALSE(decodeExact(b.bytes(), 1).has_value()) << c.name;
    }
}

// Bit flips may turn a literal into another or move a distance, which no decoder can see; what
// must hold is that a damaged stream never crashes the decoder, never makes it read outside the
// stream, and never yields data of another length. A flip in the tables mostly leaves a code
// that is no complete prefix code, which is refused.
TEST_F(Lh5DecoderChecks, FlippedBitsNeverCrashOrChangeTheLength) {
    const std::size_t tableBytes = static_cast<std::size_t>(
        vantor::testing::checkLh5Stream(stream_, input_.size()).blocks.at(0).headerEnd / 8);
    std::size_t tableFlips = 0;
    std::size_t refusedTableFlips = 0;
    for (std::size_t at = 0; at < stream_.size(); ++at) {
        for (const std::uint8_t mask : {0x01, 0x10, 0x80, 0xFF}) {
            ByteBuffer damaged = stream_;
            damaged[at] ^= mask;
            const auto decoded = decodeExact(damaged, input_.size());
            if (decoded) {
                ASSERT_EQ(decoded->size(), input_.size()) << "flip at " << at;
            }
            if (at < tableBytes) {
                ++tableFlips;
                refusedTableFlips += decoded ? 0 : 1;
            }
        }
    }
    ASSERT_GT(tableFlips, 0u);
    EXPECT_GT(refusedTableFlips, tableFlips * 9 / 10);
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
