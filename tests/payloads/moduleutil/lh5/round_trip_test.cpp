// Streams of the encoder decode to their input with liblhasa, with the lhasa command and with the
// tests' own decoder, which also checks the firmware's rules.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>

#include "lhasa_command.h"
#include "payloads/moduleutil/lh5/lh5.h"
#include "support/lh5_firmware_rules.h"
#include "test_inputs.h"

namespace vantor::lh5 {
namespace {

using testing::randomBytes;
using testing::repetitiveBytes;

struct InputCase {
    std::string name;
    std::function<ByteBuffer()> make;
};
void PrintTo(const InputCase& c, std::ostream* out) {
    *out << c.name;
}

ByteBuffer runsOfGrowingLength() {
    ByteBuffer data;
    for (std::size_t length = 1; length <= 700; length += 7) {
        data.insert(data.end(), length, static_cast<std::uint8_t>(length % 251));
    }
    return data;
}

// A random piece repeated far more often than one match can cover: matches of the full 256 bytes.
ByteBuffer longRepeats() {
    const ByteBuffer piece = randomBytes(300, 5);
    ByteBuffer data;
    for (int i = 0; i < 60; ++i) {
        data.insert(data.end(), piece.begin(), piece.end());
    }
    data.insert(data.end(), 259, 0x5A);  // one full match plus a minimal one
    return data;
}

// Every symbol a literal, more of them than a block may count.
ByteBuffer moreLiteralsThanOneBlock() {
    return randomBytes(3 * 65535 + 17, 11);
}

// About 150,000 symbols of short matches and literals.
ByteBuffer manyShortMatches() {
    ByteBuffer data = randomBytes(64, 12);
    std::uint32_t state = 99;
    while (data.size() < 300000) {
        state = state * 1103515245u + 12345u;
        data.push_back(static_cast<std::uint8_t>(state >> 24));
        const std::size_t distance = 2 + (state >> 8) % 60;
        for (int i = 0; i < 3; ++i) {
            data.push_back(data[data.size() - distance]);
        }
    }
    return data;
}

// Byte values whose frequencies halve one after the other: a plain Huffman code of them would
// be deeper than the 16 bits a code may take.
ByteBuffer skewedLiterals() {
    ByteBuffer data;
    std::uint32_t state = 7;
    while (data.size() < 300000) {
        state = state * 1103515245u + 12345u;
        const int value = std::countl_zero(state | 1u);  // 0 half the time, 1 a quarter, ...
        data.push_back(static_cast<std::uint8_t>(value * 37));
    }
    return data;
}

const std::vector<InputCase>& inputCases() {
    static const std::vector<InputCase> cases = {
        {"Empty", [] { return ByteBuffer{}; }},
        {"OneByte", [] { return ByteBuffer{0x42}; }},
        {"TwoDifferentBytes",
         [] {
             return ByteBuffer{0x00, 0xFF};
         }},
        {"LongZeroRun", [] { return ByteBuffer(100000, 0); }},
        {"RunsOfGrowingLength", runsOfGrowingLength},
        {"CopiesAroundTheWindowEdge", testing::windowEdgeCopies},
        {"FullLengthMatches", longRepeats},
        {"RandomMebibyte", [] { return randomBytes(1 << 20, 3); }},
        {"MoreLiteralsThanOneBlockCounts", moreLiteralsThanOneBlock},
        {"ManyShortMatches", manyShortMatches},
        {"RepeatsBeyondTheWindow", [] { return repetitiveBytes(200000, 21, 12000, 300); }},
        {"RepeatsWithinTheWindow", [] { return repetitiveBytes(200000, 22, 4000, 40); }},
        {"WordText", [] { return testing::wordText(50000, 23); }},
        {"SkewedLiterals", skewedLiterals},
    };
    return cases;
}

class Lh5RoundTrip : public ::testing::TestWithParam<InputCase> {};

TEST_P(Lh5RoundTrip, DecodesWithLiblhasa) {
    const ByteBuffer input = GetParam().make();
    const std::optional<ByteBuffer> decoded = decompressLh5(compressLh5(input), input.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == input);
}

TEST_P(Lh5RoundTrip, DecodesWithTheLhasaCommand) {
    if (!testing::lhasaInstalled()) {
        GTEST_SKIP() << "the lhasa command is not installed";
    }
    const ByteBuffer input = GetParam().make();
    const testing::LhasaVerdict verdict = testing::decodeWithLhasa(compressLh5(input), input);
    EXPECT_EQ(verdict.testStatus, 0) << "lhasa t reports a CRC or length error";
    EXPECT_EQ(verdict.printed.size(), input.size());
    EXPECT_TRUE(verdict.printed == input);
}

TEST_P(Lh5RoundTrip, KeepsToTheFirmwareRules) {
    const ByteBuffer input = GetParam().make();
    const vantor::testing::Lh5RulesReport report =
        vantor::testing::checkLh5Stream(compressLh5(input), input.size());
    EXPECT_TRUE(report.followsFirmwareRules()) << report.describe();
    EXPECT_TRUE(report.output == input);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Lh5RoundTrip, ::testing::ValuesIn(inputCases()),
                         [](const auto& info) { return info.param.name; });

TEST(Lh5Compression, EmptyInputGivesAnEmptyStream) {
    EXPECT_TRUE(compressLh5({}).empty());
}

// Random bytes cannot shrink; literal coding must still come close to eight bits a byte.
TEST(Lh5Compression, IncompressibleInputGrowsByLessThanAPercent) {
    const ByteBuffer input = randomBytes(1 << 20, 3);
    EXPECT_LT(compressLh5(input).size(), input.size() + input.size() / 100);
}

TEST(Lh5Compression, RunsShrinkToAFewBytes) {
    EXPECT_LT(compressLh5(ByteBuffer(100000, 0)).size(), 200u);
}

TEST(Lh5Compression, SameInputSameStream) {
    const ByteBuffer input = repetitiveBytes(50000, 31, 9000, 100);
    EXPECT_TRUE(compressLh5(input) == compressLh5(input));
}

}  // namespace
}  // namespace vantor::lh5
