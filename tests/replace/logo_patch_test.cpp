// The splice and the names and bytes of what Execute writes.
#include <gtest/gtest.h>

#include "common/byte_reader.h"
#include "replace/logo_patch.h"

namespace vantor {
namespace {

// n bytes whose first dword (as far as it fits) is firstDword.
ByteBuffer compressedBody(std::uint32_t firstDword, std::size_t n) {
    ByteBuffer body(n, 0xAB);
    ByteBuffer head(4, 0);
    putU32(head, 0, firstDword);
    std::copy_n(head.begin(), std::min<std::size_t>(4, n), body.begin());
    return body;
}

TEST(CheckNewBody, TestsTheBodyInOrderAndGivesTheLengthToPaste) {
    struct Case {
        const char* what;
        ByteBuffer body;
        bool compressed;
        std::int32_t dataSize;
        BodyVerdict verdict;
        std::int32_t newLength;
    };
    const Case cases[] = {
        {"empty uncompressed body", {}, false, 100, BodyVerdict::stopSilently, 0},
        {"uncompressed body", ByteBuffer(7, 1), false, 100, BodyVerdict::paste, 7},
        {"uncompressed body as long as the module", ByteBuffer(100, 1), false, 100,
         BodyVerdict::paste, 100},
        {"uncompressed body one byte longer", ByteBuffer(101, 1), false, 100, BodyVerdict::tooLarge,
         101},
        {"empty compressed body", {}, true, 100, BodyVerdict::compressionFault, 0},
        {"compressed body of 3 bytes", compressedBody(3, 3), true, 100,
         BodyVerdict::compressionFault, 3},
        {"compressed body of 4 bytes that says 4", compressedBody(4, 4), true, 100,
         BodyVerdict::paste, 4},
        {"first dword one short", compressedBody(19, 20), true, 100, BodyVerdict::compressionFault,
         19},
        {"first dword one long", compressedBody(21, 20), true, 100, BodyVerdict::compressionFault,
         21},
        {"compressed body as long as the module", compressedBody(100, 100), true, 100,
         BodyVerdict::paste, 100},
        {"compressed body one byte longer", compressedBody(101, 101), true, 100,
         BodyVerdict::tooLarge, 101},
        {"size field of 2^31 or more", compressedBody(8, 8), true, INT32_MIN, BodyVerdict::tooLarge,
         8},
        {"fault found before size", compressedBody(9, 200), true, 100,
         BodyVerdict::compressionFault, 9},
    };
    for (const Case& c : cases) {
        const BodyCheck check = checkNewBody(c.body, c.compressed, c.dataSize);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.newLength, c.newLength) << c.what;
    }
}

// The module position counts from 1: 9 means the header at offset 8. The body starts 20 bytes
// later at 28, so bytes 28 to 30 change, the checksum at 12 to 15 becomes 0, and the old data
// behind the shorter body stays.
TEST(SpliceModuleBody, ZeroesTheChecksumAndReplacesOnlyTheFirstBodyBytes) {
    ByteBuffer image(64, 0xEE);
    putU32(image, 8, 16);           // header at offset 8: dataSize 16
    putU32(image, 12, 0x12345678);  // checksum
    const ByteBuffer body = {1, 2, 3};
    const ByteBuffer patched = spliceModuleBody(image, 9, body);
    ASSERT_EQ(patched.size(), image.size());
    EXPECT_EQ(ByteReader(patched).u32(12), 0u);
    EXPECT_EQ(ByteReader(patched).u32(8), 16u) << "dataSize stays";
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (i >= 12 && i < 16) {
            continue;
        }
        const std::uint8_t expected = (i >= 28 && i < 31) ? body[i - 28] : image[i];
        EXPECT_EQ(patched[i], expected) << i;
    }
}

TEST(ModuleLiesInsideImage, NeedsTheHeaderAndAllClaimedDataInside) {
    ByteBuffer image(100, 0);
    putU32(image, 10, 70);  // header at 10, data 30..99
    EXPECT_TRUE(moduleLiesInsideImage(image, 11));
    putU32(image, 10, 71);
    EXPECT_FALSE(moduleLiesInsideImage(image, 11));
    // Added up in 32 bits, 30 + 0xFFFFFFFF would wrap to 29 and seem to fit.
    putU32(image, 10, 0xFFFFFFFF);
    EXPECT_FALSE(moduleLiesInsideImage(image, 11));
    // Positions count from 1, so 0 names no header.
    EXPECT_FALSE(moduleLiesInsideImage(image, 0));
    EXPECT_FALSE(moduleLiesInsideImage(image, 90)) << "a header cut by the end";
}

TEST(OutputRomName, DropsTheLastFourBytes) {
    EXPECT_EQ(outputRomName("P5Q.ROM"), "P5Q_LOGO.ROM");
    EXPECT_EQ(outputRomName("abcd.rom"), "abcd_LOGO.ROM");
    // Four bytes are cut without looking for the dot, so nothing of this name is left.
    EXPECT_EQ(outputRomName("ab.r"), "_LOGO.ROM");
    EXPECT_EQ(outputRomName(""), "_LOGO.ROM");
}

TEST(FormatLogText, EndsEveryLineWithCrLfAndAddsNothingElse) {
    EXPECT_EQ(formatLogText({}), ByteBuffer{});
    EXPECT_EQ(formatLogText({"a", "", "图"}), toByteBuffer("a\r\n\r\n图\r\n"));
}

}  // namespace
}  // namespace vantor
