// The firmware-rule checker on streams written here by hand, bit by bit, so that it is judged
// apart from the encoder it is meant to judge.
#include "support/lh5_firmware_rules.h"

#include <gtest/gtest.h>

#include "payloads/moduleutil/lh5/lh5.h"
#include "support/lh5_hand_streams.h"

namespace vantor::testing {
namespace {

// Literals 'A' (bit 0) and 'B' (bit 1) in turn.
void putLiterals(HandBits& b, std::size_t count, ByteBuffer& data) {
    for (std::size_t i = 0; i < count; ++i) {
        b.put(i % 2, 1);
        data.push_back(i % 2 ? 'B' : 'A');
    }
}

constexpr TwoSymbolBlock kAB{'A', 'B'};

TEST(Lh5FirmwareRules, AStreamThatKeepsThemDecodesAndPasses) {
    HandBits b;
    ByteBuffer data;
    kAB.putHeader(b, 3000);
    putLiterals(b, 3000, data);
    const Lh5RulesReport report = checkLh5Stream(b.bytes({0x00}), data.size());
    EXPECT_TRUE(report.followsFirmwareRules()) << report.describe();
    EXPECT_EQ(report.output, data);
    ASSERT_EQ(report.blocks.size(), 1u);
    EXPECT_EQ(report.lastCodeEnd, b.size());
    // The hand-written stream is a real one: liblhasa reads it alike.
    EXPECT_EQ(lh5::decompressLh5(b.bytes({0x00}), data.size()), data);
}

TEST(Lh5FirmwareRules, MatchesCopyFromTheOutput) {
    // 'A', then a copy of 3 from distance 1 ('A' 'A' 'A'), with 'A' and match length 3 (256).
    HandBits b;
    const TwoSymbolBlock block{'A', 256};
    block.putHeader(b, 2);
    b.put(0, 1);
    b.put(1, 1);
    b.put(0, 1);  // distance 1
    const Lh5RulesReport report = checkLh5Stream(b.bytes({0x00}), 4);
    EXPECT_TRUE(report.followsFirmwareRules()) << report.describe();
    EXPECT_EQ(report.output, ByteBuffer(4, 'A'));
    EXPECT_EQ(lh5::decompressLh5(b.bytes({0x00}), 4), ByteBuffer(4, 'A'));
    // The same with distance 2 reaches before the start.
    HandBits far;
    block.putHeader(far, 2);
    far.put(0, 1);
    far.put(1, 1);
    far.put(1, 1);
    EXPECT_NE(checkLh5Stream(far.bytes({0x00}), 4).failure.find("before the start"),
              std::string::npos);
}

TEST(Lh5FirmwareRules, ASingleFormLiteralTableIsReported) {
    HandBits b;
    putSingleFormHeader(b, 5, 'Z');
    const Lh5RulesReport report = checkLh5Stream(b.bytes({0x00}), 5);
    EXPECT_TRUE(report.decoded()) << report.failure;
    EXPECT_EQ(report.output, ByteBuffer(5, 'Z'));
    EXPECT_EQ(report.singleLiteralBlocks, std::vector<std::size_t>{0});
    EXPECT_EQ(report.otherSingleFormBlocks, std::vector<std::size_t>{0});
    EXPECT_FALSE(report.followsFirmwareRules());
}

TEST(Lh5FirmwareRules, TablesThatCannotBeBuiltAndShortStreamsAreRefused) {
    HandBits incomplete;
    incomplete.put(1, 16);
    incomplete.put(4, 5);  // lengths 2, 2, 2, 0: a quarter of the code space unused
    incomplete.put(2, 3);
    incomplete.put(2, 3);
    incomplete.put(2, 3);
    incomplete.put(0, 2);
    incomplete.put(0, 3);
    EXPECT_NE(checkLh5Stream(incomplete.bytes({0, 0, 0}), 1).failure.find("complete prefix code"),
              std::string::npos);

    HandBits b;
    ByteBuffer data;
    kAB.putHeader(b, 100);
    putLiterals(b, 100, data);
    const ByteBuffer stream = b.bytes({0x00});
    EXPECT_TRUE(checkLh5Stream(stream, 100).decoded());
    EXPECT_NE(checkLh5Stream(Bytes(stream).first(stream.size() - 4), 100).failure.find("ends"),
              std::string::npos);
    EXPECT_NE(checkLh5Stream(stream, 101).failure.find("ends"), std::string::npos);
}

// A first block of `before` literals, then a block of `after` literals: the second header is
// read while output byte `before` is made.
struct TwoBlocks {
    ByteBuffer stream;
    ByteBuffer data;
    std::uint64_t secondHeaderEnd = 0;
};

TwoBlocks twoBlocks(std::size_t before, std::size_t after, TwoSymbolBlock second) {
    TwoBlocks made;
    HandBits b;
    kAB.putHeader(b, static_cast<unsigned>(before));
    putLiterals(b, before, made.data);
    second.putHeader(b, static_cast<unsigned>(after));
    made.secondHeaderEnd = b.size();
    for (std::size_t i = 0; i < after; ++i) {
        b.put(0, 1);
        made.data.push_back(static_cast<std::uint8_t>(second.low));
    }
    made.stream = b.bytes({0x00});
    return made;
}

TEST(Lh5FirmwareRules, AHeaderWhoseByteHoldsTheRestOfItsChunkMisplacesTheChunk) {
    // The second header is read for the chunk's last byte: its one-bit code lies in the byte of
    // the header's last bit unless the header ends on a byte boundary.
    const TwoBlocks late = twoBlocks(8191, 9, {'C', 'D'});
    ASSERT_NE(late.secondHeaderEnd % 8, 0u) << "the fixture needs a header ending inside a byte";
    const Lh5RulesReport report = checkLh5Stream(late.stream, late.data.size());
    EXPECT_EQ(report.output, late.data);
    EXPECT_EQ(lh5::decompressLh5(late.stream, late.data.size()), late.data);
    EXPECT_EQ(report.misplacedChunks, std::vector<std::size_t>{0}) << report.describe();
    EXPECT_FALSE(report.followsFirmwareRules());

    // Read well before the chunk's end, the header is followed by bits in later bytes.
    const TwoBlocks early = twoBlocks(8192 - 1024, 1033, {'C', 'D'});
    EXPECT_TRUE(checkLh5Stream(early.stream, early.data.size()).followsFirmwareRules());
}

TEST(Lh5FirmwareRules, TheLastChunkEndsAtTheUnpackedLength) {
    const TwoBlocks late = twoBlocks(8999, 1, {'C', 'D'});
    ASSERT_NE(late.secondHeaderEnd % 8, 0u);
    const Lh5RulesReport report = checkLh5Stream(late.stream, late.data.size());
    EXPECT_EQ(report.misplacedChunks, std::vector<std::size_t>{1}) << report.describe();
    // The same stream read as a longer one reaches into the next byte before chunk 1 ends.
    const TwoBlocks longer = twoBlocks(8999, 20, {'C', 'D'});
    EXPECT_TRUE(checkLh5Stream(longer.stream, longer.data.size()).followsFirmwareRules());
}

TEST(Lh5FirmwareRules, TheTailIsZeroBitsAndOneZeroByte) {
    HandBits b;
    ByteBuffer data;
    kAB.putHeader(b, 1001);
    putLiterals(b, 1001, data);
    ASSERT_NE(b.size() % 8, 0u) << "the fixture needs padding bits";
    EXPECT_TRUE(checkLh5Stream(b.bytes({0x00}), data.size()).tailProblem.empty());

    struct Case {
        const char* name;
        ByteBuffer stream;
    };
    ByteBuffer oneBitSet = b.bytes({0x00});
    oneBitSet[oneBitSet.size() - 2] |= 1;
    const Case bad[] = {
        {"no zero byte", b.bytes()},
        {"two zero bytes", b.bytes({0x00, 0x00})},
        {"0xFF after", b.bytes({0xFF})},
        {"padding bit set", oneBitSet},
    };
    for (const Case& c : bad) {
        const Lh5RulesReport report = checkLh5Stream(c.stream, data.size());
        EXPECT_TRUE(report.decoded()) << c.name;
        EXPECT_FALSE(report.tailProblem.empty()) << c.name;
        EXPECT_FALSE(report.followsFirmwareRules()) << c.name;
    }
    EXPECT_TRUE(checkLh5Stream({}, 0).followsFirmwareRules());
    EXPECT_FALSE(checkLh5Stream(ByteBuffer{0x00}, 0).followsFirmwareRules());
}

TEST(Lh5FirmwareRules, ABodyIsJudgedUpToItsLengthDword) {
    HandBits b;
    ByteBuffer data;
    kAB.putHeader(b, 50);
    putLiterals(b, 50, data);
    const ByteBuffer stream = b.bytes({0x00});
    ByteBuffer body = {0, 0, 0, 0, 50, 0, 0, 0};
    body[0] = static_cast<std::uint8_t>(8 + stream.size());
    body.insert(body.end(), stream.begin(), stream.end());
    body.insert(body.end(), 3, 0xFF);  // filler up to a dword, outside the first dword
    const Lh5RulesReport report = checkLh5Body(body);
    EXPECT_TRUE(report.followsFirmwareRules()) << report.describe();
    EXPECT_EQ(report.output, data);
    body[0] = static_cast<std::uint8_t>(body.size());  // the filler counted in
    EXPECT_FALSE(checkLh5Body(body).tailProblem.empty());
    body[0] = static_cast<std::uint8_t>(body.size() + 1);
    EXPECT_FALSE(checkLh5Body(body).decoded());
}

}  // namespace
}  // namespace vantor::testing
