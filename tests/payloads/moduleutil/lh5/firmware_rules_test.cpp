// Streams of the encoder keep to what AMIBIOS8 firmware decoders need, judged by the tests' own
// decoder (tests/support/lh5_firmware_rules.h), on the inputs that broke them: long runs of one
// symbol, blocks wanted just before an 8 KiB chunk ends, streams of a few bytes, and last codes
// ending on a byte boundary.
#include <gtest/gtest.h>

#include <string>

#include "lhasa_command.h"
#include "payloads/moduleutil/lh5/block_placement.h"
#include "payloads/moduleutil/lh5/lh5.h"
#include "support/lh5_firmware_rules.h"
#include "support/test_files.h"
#include "test_inputs.h"

namespace vantor::lh5 {
namespace {

using vantor::testing::checkLh5Stream;
using vantor::testing::Lh5RulesReport;

// Compresses, checks the rules and that the tests' decoder and liblhasa give the input back.
Lh5RulesReport compressAndCheck(const ByteBuffer& input) {
    const ByteBuffer stream = compressLh5(input);
    Lh5RulesReport report = checkLh5Stream(stream, input.size());
    EXPECT_TRUE(report.followsFirmwareRules()) << report.describe();
    EXPECT_TRUE(report.output == input);
    EXPECT_EQ(decompressLh5(stream, input.size()), input);
    return report;
}

struct DarkPicture {
    const char* name;
    const char* background;
    const char* text;
};
void PrintTo(const DarkPicture& p, std::ostream* out) {
    *out << p.name;
}

class Lh5DarkTextPicture : public ::testing::TestWithParam<DarkPicture> {};

// White bold text on a dark field at 4 bits: long runs of one byte, which were once blocks of a
// single symbol ("match 254 at distance 1") with the single-symbol literal table.
TEST_P(Lh5DarkTextPicture, HasATreeOfTwoCodesOrMoreInEveryTable) {
    const vantor::testing::TempFolder folder;
    const auto picture = folder / "text.bmp";
    const int made =
        vantor::testing::runTool({"convert",
                                  "-size",
                                  "640x480",
                                  std::string("xc:") + GetParam().background,
                                  "-font",
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                  "-pointsize",
                                  "40",
                                  "-fill",
                                  "white",
                                  "-gravity",
                                  "center",
                                  "-annotate",
                                  "+0+0",
                                  GetParam().text,
                                  "+antialias",
                                  "+dither",
                                  "-colors",
                                  "16",
                                  "-type",
                                  "Palette",
                                  "-compress",
                                  "none",
                                  "BMP3:" + picture.string()});
    if (made != 0) {
        GTEST_SKIP() << "ImageMagick with the DejaVu fonts is needed to draw the picture";
    }
    const ByteBuffer input = vantor::testing::readBytes(picture);
    ASSERT_EQ(input.size(), 118u + 640 * 480 / 2);
    compressAndCheck(input);
}

INSTANTIATE_TEST_SUITE_P(Pictures, Lh5DarkTextPicture,
                         ::testing::Values(DarkPicture{"WordOnBlack", "black", "ACME"},
                                           DarkPicture{"WordOnNavy", "#000020", "ACME"},
                                           DarkPicture{"WordOnGrey", "#101010", "ACME"},
                                           DarkPicture{"LineOnBlack", "black",
                                                       "Press DEL to enter SETUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lh5BlockPlacement, ABlockBeginsAKibibyteOrMoreBeforeItsChunkEnds) {
    struct Case {
        std::size_t offset;
        std::size_t length;
        bool safe;
    };
    const Case cases[] = {
        {0, 1, true},          {0, 100000, true},      {1, 100000, true},
        {7168, 100000, true},  {7169, 100000, false},  {8191, 100000, false},
        {8192, 100000, true},  {15360, 100000, true},  {15361, 100000, false},
        {98976, 100000, true}, {98977, 100000, false}, {99999, 100000, false},
        {1, 1024, false},      {1, 1025, true},        {8192, 9216, true},
        {8192, 9215, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSafeBlockStart(c.offset, c.length), c.safe) << c.offset << " of " << c.length;
    }
}

// Random bytes of values 0-3 up to one byte before each chunk end, then of 200-203 up to one
// byte before the next: the statistics change where no block may begin.
ByteBuffer alphabetsSwitchingBeforeChunkEnds() {
    std::uint32_t state = 5;
    ByteBuffer data;
    for (int part = 0; part < 9; ++part) {
        const std::size_t end =
            part < 8 ? kFirmwareChunkSize * (part + 1) - 1 : kFirmwareChunkSize * 9 + 4000;
        const std::uint8_t base = part % 2 ? 200 : 0;
        while (data.size() < end) {
            state = state * 1103515245u + 12345u;
            data.push_back(static_cast<std::uint8_t>(base + ((state >> 16) & 3)));
        }
    }
    return data;
}

TEST(Lh5FirmwareRules, BlocksWantedJustBeforeAChunkEndBeginElsewhere) {
    const ByteBuffer input = alphabetsSwitchingBeforeChunkEnds();
    const Lh5RulesReport report = compressAndCheck(input);
    for (const auto& block : report.blocks) {
        EXPECT_TRUE(isSafeBlockStart(block.firstByte, input.size())) << block.firstByte;
    }
    // The encoder does split where the statistics change, on the nearest place it may.
    for (std::size_t k = 1; k <= 8; ++k) {
        const std::size_t change = k * kFirmwareChunkSize - 1;
        bool near = false;
        for (const auto& block : report.blocks) {
            near = near || (block.firstByte + kBlockLeadBeforeChunkEnd + 300 > change &&
                            block.firstByte <= change + 300);
        }
        EXPECT_TRUE(near) << "no block begins near byte " << change << ": " << report.describe();
    }
}

// Streams of under 1 KiB are one block, and its header is read for the last bytes of the only
// chunk: a few symbols after it, which must still reach past the header's last byte.
TEST(Lh5FirmwareRules, ShortStreamsReachPastTheirHeadersLastByte) {
    std::size_t withFewBodyBits = 0;
    for (std::size_t length = 1; length < 1024; length += length < 48 ? 1 : 97) {
        for (std::uint32_t seed = 0; seed < 3; ++seed) {
            const ByteBuffer input =
                seed == 0   ? ByteBuffer(length, 0x20)
                : seed == 1 ? testing::randomBytes(length, static_cast<std::uint32_t>(length))
                            : testing::wordText(length, static_cast<std::uint32_t>(length));
            SCOPED_TRACE(::testing::Message() << length << " bytes, kind " << seed);
            const Lh5RulesReport report = compressAndCheck(input);
            ASSERT_EQ(report.blocks.size(), 1u);
            withFewBodyBits += report.lastCodeEnd - report.blocks[0].headerEnd < 8 ? 1 : 0;
        }
    }
    // Runs and tiny inputs take only a few bits after their header.
    EXPECT_GT(withFewBodyBits, 10u);
}

// A last code that ends on a byte boundary still gets its 0x00 byte, without which some
// decoders drop the final match.
TEST(Lh5FirmwareRules, ALastCodeOnAByteBoundaryIsFollowedByTheZeroByte) {
    std::size_t onBoundary = 0;
    for (std::uint32_t seed = 0; seed < 60; ++seed) {
        const ByteBuffer input = testing::repetitiveBytes(200 + seed * 37, seed, 150, 40);
        const ByteBuffer stream = compressLh5(input);
        const Lh5RulesReport report = checkLh5Stream(stream, input.size());
        if (report.lastCodeEnd % 8 != 0) {
            continue;
        }
        ++onBoundary;
        EXPECT_TRUE(report.followsFirmwareRules()) << seed << ": " << report.describe();
        EXPECT_EQ(stream.size(), report.lastCodeEnd / 8 + 1);
        EXPECT_EQ(stream.back(), 0x00);
        EXPECT_EQ(decompressLh5(stream, input.size()), input);
        if (testing::lhasaInstalled()) {
            const testing::LhasaVerdict verdict = testing::decodeWithLhasa(stream, input);
            EXPECT_EQ(verdict.testStatus, 0) << seed;
            EXPECT_TRUE(verdict.printed == input) << seed;
        }
    }
    EXPECT_GT(onBoundary, 0u) << "no input of the fixture ends its last code on a byte boundary";
}

TEST(Lh5Compression, StopsOnceTheStreamWouldPassTheLimit) {
    const ByteBuffer input = testing::repetitiveBytes(300000, 51, 9000, 100);
    const ByteBuffer whole = compressLh5(input);
    EXPECT_EQ(compressLh5(input, whole.size()), whole);
    EXPECT_FALSE(compressLh5(input, whole.size() - 1).has_value());
    EXPECT_FALSE(compressLh5(testing::randomBytes(3 << 20, 52), 1 << 20).has_value());
    EXPECT_EQ(compressLh5({}, 0), ByteBuffer{});
}

}  // namespace
}  // namespace vantor::lh5
