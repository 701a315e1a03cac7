// The splice and the names and bytes of what Execute writes.
#include <gtest/gtest.h>

#include "common/byte_reader.h"
#include "replace/logo_patch.h"

namespace vantor {
namespace {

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
