// The fixture builder makes images shaped like real ones; these checks read its bytes directly.
#include <gtest/gtest.h>

#include "payloads/moduleutil/lh5/lh5.h"
#include "support/rom_builder.h"

namespace vantor::fixture {
namespace {

// The top byte is made unsigned before the shift, as a shifted int could run into the sign bit.
// There is no range check, so at + 3 must lie inside the image.
std::uint32_t u32(const ByteBuffer& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(RomBuilder, LaysOutCoreDateAndAlignedModulesWithFillBetween) {
    // The sizes stand below, at and above the 1 MiB that far links can address.
    for (const std::size_t size : {256 * KiB, 1 * MiB, 4 * MiB}) {
        RomBuilder rom(size);
        rom.biosDate("12/31/09");
        // The three modules differ on purpose: 9 bytes need filler before the next header, the
        // second has a compressed body, and 70000 bytes do not fit the 16-bit size hint.
        rom.addModule({.type = 0x11, .data = patternBytes(9, 1)});
        rom.addModule({.type = 0x0E, .compressedFrom = patternBytes(3000, 2)});
        rom.addModule({.type = 0x80, .data = patternBytes(70000, 3)});
        const ByteBuffer image = rom.build();
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(rom.coreEndOffset() % (2 * KiB), 0u);
        EXPECT_EQ(std::string(image.begin() + static_cast<std::ptrdiff_t>(rom.coreOffset()),
                              image.begin() + static_cast<std::ptrdiff_t>(rom.coreOffset() + 12)),
                  "AMIBIOSC0800");
        EXPECT_EQ(std::string(image.end() - 11, image.end() - 3), "12/31/09");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rom.headerOffset(i) % 4, 0u);
            const std::uint32_t dataSize = u32(image, rom.headerOffset(i));
            // For the 70000-byte module the hint must stop at 0xFFFF.
            EXPECT_EQ(image[rom.headerOffset(i) + 12] | (image[rom.headerOffset(i) + 13] << 8),
                      std::min<std::uint32_t>(dataSize, 0xFFFF));
            EXPECT_EQ(moduleSpanSum(image, rom.headerOffset(i)), 0u);
        }
        // Module 0: 9 data bytes, then 0xFF up to the next dword.
        EXPECT_EQ(rom.headerOffset(1), rom.dataOffset(0) + 12);
        EXPECT_EQ(image[rom.dataOffset(0) + 9], 0xFF);
        EXPECT_EQ(areaSum(image, rom.coreOffset()), 0u);
        // Far links only reach the last 1 MiB.
        if (size > MiB) {
            EXPECT_GE(rom.headerOffset(0), size - MiB);
        }
    }
}

TEST(RomBuilder, CompressedBodyHeadsItsLengthsAndDecodes) {
    const ByteBuffer source = noiseBytes(4001, 9);
    RomBuilder rom;
    // The flags ask for uncompressed storage, yet compressedFrom must win and clear bit 7, as
    // checked below.
    rom.addModule({.type = 0x0E, .flags = 0x80, .compressedFrom = source});
    const ByteBuffer image = rom.build();
    const std::size_t d = rom.dataOffset(0);
    const std::uint32_t total = u32(image, d);
    EXPECT_EQ(u32(image, d + 4), source.size());
    // The header counts the padding up to the next dword, which the total inside the body leaves
    // out.
    EXPECT_EQ(rom.storedDataSize(0), (total + 3) / 4 * 4);
    EXPECT_EQ(image[rom.headerOffset(0) + 15] & 0x80, 0);  // compressed
    EXPECT_EQ(u32(image, rom.headerOffset(0) + 16), source.size());
    // The total includes its own two length dwords, so the stream is 8 bytes in and total - 8
    // bytes long.
    const auto decoded = lh5::decompressLh5(Bytes(image).subspan(d + 8, total - 8), source.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, source);
}

TEST(RomBuilder, DownwardChainsAndBrokenChecksums) {
    RomBuilder rom;
    // Offsets must fall as the index rises, while the links still follow the order of adding.
    rom.direction(Direction::downward);
    for (int i = 0; i < 3; ++i) {
        rom.addModule({.type = static_cast<std::uint8_t>(i), .data = noiseBytes(100, i)});
    }
    rom.breakChecksum(1);
    const ByteBuffer image = rom.build();
    EXPECT_GT(rom.headerOffset(0), rom.headerOffset(1));
    EXPECT_GT(rom.headerOffset(1), rom.headerOffset(2));
    // A checksum stored one too low turns the sum 0 into 0xFFFFFFFF.
    EXPECT_EQ(moduleSpanSum(image, rom.headerOffset(1)), 0xFFFFFFFFu);
    // The link field of header 0 must hold the link to module 1; the last module, at the lowest
    // offset, ends the chain.
    EXPECT_EQ(rom.linkToHeader(static_cast<std::int64_t>(rom.headerOffset(1))),
              u32(image, rom.headerOffset(0) + 8));
    EXPECT_EQ(u32(image, rom.headerOffset(2) + 8), 0xFFFFFFFFu);
}

TEST(RomBuilder, RefusesPlacementsThatCannotBe) {
    RomBuilder tooBig(256 * KiB);
    // Adding the oversized module succeeds; the error comes from build(), where placement happens.
    tooBig.addModule({.type = 0x0E, .data = ByteBuffer(300 * KiB)});
    EXPECT_THROW(tooBig.build(), std::logic_error);
    RomBuilder outside;
    // Ten bytes are left at that offset, and a header needs 20.
    outside.addModule({.type = 0x0E, .data = {}, .at = MiB - 10});
    EXPECT_THROW(outside.build(), std::logic_error);
    EXPECT_THROW(RomBuilder(100), std::invalid_argument);
}

}  // namespace
}  // namespace vantor::fixture
