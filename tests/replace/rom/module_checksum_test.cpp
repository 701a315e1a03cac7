// The module checksum rule and the area checksum.
#include <gtest/gtest.h>

#include "common/byte_reader.h"
#include "replace/rom/module_checksum.h"
#include "support/rom_builder.h"

namespace vantor {
namespace {

// A module at header offset h whose dwords are 1, 2, 3, ...; the first dword is dataSize.
ByteBuffer numberedModule(std::size_t h, std::uint32_t dataSize, std::size_t imageSize) {
    ByteBuffer image(imageSize, 0);
    for (std::size_t i = 0; i + 4 <= imageSize; i += 4) {
        putU32(image, i, static_cast<std::uint32_t>(i / 4 + 1) * 0x01010101u);
    }
    putU32(image, h, dataSize);
    return image;
}

std::uint32_t sumOf(const ByteBuffer& image, std::size_t from, std::size_t dwords) {
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < dwords; ++k) {
        sum += ByteReader(image).u32(from + 4 * k);
    }
    return sum;
}

TEST(ModuleChecksum, TakesEveryDwordThatBeginsBelowTheEndBound) {
    struct Case {
        std::uint32_t dataSize;
        std::size_t dwords;
    };
    for (const Case c :
         {Case{8, 7}, Case{9, 8}, Case{10, 8}, Case{11, 8}, Case{12, 8}, Case{0, 5}, Case{1, 6}}) {
        const std::size_t h = 16;
        const ByteBuffer image = numberedModule(h, c.dataSize, 256);
        EXPECT_EQ(computeModuleChecksum(image, h + 1), 0u - sumOf(image, h, c.dwords))
            << c.dataSize;
        // The dword right after the span does not count; the last one counted does.
        ByteBuffer after = image;
        after[h + 4 * c.dwords] ^= 0x5A;
        EXPECT_EQ(computeModuleChecksum(after, h + 1), computeModuleChecksum(image, h + 1));
        ByteBuffer last = image;
        last[h + 4 * c.dwords - 1] ^= 0x5A;
        EXPECT_NE(computeModuleChecksum(last, h + 1), computeModuleChecksum(image, h + 1));
    }
}

TEST(ModuleChecksum, ForS9TheBytesAfterTheDataEnterTheSum) {
    const ByteBuffer image = numberedModule(0, 9, 64);
    ByteBuffer changed = image;
    changed[20 + 9] ^= 0x01;  // first byte after the data, in the 8th dword
    EXPECT_NE(computeModuleChecksum(changed, 1), computeModuleChecksum(image, 1));
    changed = image;
    changed[20 + 12] ^= 0x01;  // first byte of the 9th dword
    EXPECT_EQ(computeModuleChecksum(changed, 1), computeModuleChecksum(image, 1));
}

TEST(ModuleChecksum, SpanPastTheImageEndCountsMissingBytesAsZero) {
    // Header at 40 in a 50-byte image: a huge dataSize sums the 10 bytes that are there.
    ByteBuffer image(50, 0);
    putU32(image, 40, 0xFFFFFFF0u);
    putU32(image, 44, 0x01020304u);
    image[48] = 0x10;
    image[49] = 0x20;
    const std::uint32_t sum = 0xFFFFFFF0u + 0x01020304u + 0x2010u;
    EXPECT_EQ(computeModuleChecksum(image, 41), 0u - sum);
    // A header that itself reaches past the end, and positions outside the image.
    EXPECT_EQ(computeModuleChecksum(image, 49), 0u - 0x2010u);
    EXPECT_EQ(computeModuleChecksum(image, 51), 0u);
    EXPECT_EQ(computeModuleChecksum(image, 1000000), 0u);
    EXPECT_EQ(computeModuleChecksum(image, -19), 0u - sumOf(image, 0, 1));
    EXPECT_EQ(computeModuleChecksum(ByteBuffer{}, 1), 0u);
    EXPECT_EQ(computeModuleChecksum(image, INT64_MIN / 2), 0u);
}

TEST(ModuleChecksum, SoundValueMakesTheResidueZero) {
    for (const std::uint32_t dataSize : {0u, 5u, 8u, 9u, 30u, 1000u}) {
        ByteBuffer image = numberedModule(8, dataSize, 128);
        const std::uint32_t sound = computeSoundModuleChecksum(image, 9);
        ASSERT_TRUE(sealModuleChecksum(image, 8));
        EXPECT_EQ(ByteReader(image).u32(12), sound);
        EXPECT_EQ(computeModuleChecksum(image, 9), 0u) << dataSize;
        // One below the sound value leaves a residue of 1.
        putU32(image, 12, sound - 1);
        EXPECT_EQ(computeModuleChecksum(image, 9), 1u);
    }
    ByteBuffer tiny(10, 0);
    EXPECT_FALSE(sealModuleChecksum(tiny, 0));
}

TEST(ModuleChecksum, AgreesWithTheFixtureBuilder) {
    fixture::RomBuilder rom(512 * fixture::KiB);
    rom.addModule({.type = 0x11, .data = fixture::noiseBytes(1001, 1)});
    rom.addModule({.type = 0x0E, .data = fixture::noiseBytes(4096, 2)});
    rom.addModule({.type = 0x1A, .data = fixture::noiseBytes(3, 3)});
    rom.breakChecksum(1);
    const ByteBuffer image = rom.build();
    EXPECT_EQ(computeModuleChecksum(image, rom.headerOffset(0) + 1), 0u);
    EXPECT_EQ(computeModuleChecksum(image, rom.headerOffset(1) + 1), 1u);
    EXPECT_EQ(computeModuleChecksum(image, rom.headerOffset(2) + 1), 0u);
}

TEST(AreaChecksum, FoundSoundAndResealed) {
    fixture::RomBuilder rom;
    rom.areaUnits(0x2000);
    rom.addModule({.type = 0x0E, .data = fixture::noiseBytes(999, 7)});
    ByteBuffer image = rom.build();
    const std::optional<CoreHeader> core = readCoreHeader(image);
    ASSERT_TRUE(core);
    const std::optional<ChecksumArea> area = findChecksumArea(image, *core);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->end, rom.coreEndOffset());
    EXPECT_EQ(area->begin, rom.coreEndOffset() - 0x2000 * 8);
    EXPECT_EQ(area->checksumOffset, rom.coreOffset() + 14);
    EXPECT_TRUE(isAreaChecksumSound(image, *area));

    image[area->begin] ^= 0x80;
    EXPECT_FALSE(isAreaChecksumSound(image, *area));
    sealAreaChecksum(image, *area);
    EXPECT_TRUE(isAreaChecksumSound(image, *area));
    EXPECT_EQ(fixture::areaSum(image, rom.coreOffset()), 0u);
    // A byte just in front of the area is not covered.
    image[area->begin - 1] ^= 0x80;
    EXPECT_TRUE(isAreaChecksumSound(image, *area));
}

TEST(AreaChecksum, AbsentWhenUnitsAreZeroOrReachInFrontOfTheImage) {
    const std::size_t coreEnd = 0x10000;
    for (const std::uint32_t units : {0u, 0x2001u, 0xFFFFu}) {
        fixture::RomBuilder rom(256 * fixture::KiB);
        rom.coreEnd(coreEnd).areaUnits(static_cast<std::uint16_t>(units));
        const ByteBuffer image = rom.build();
        EXPECT_FALSE(findChecksumArea(image, *readCoreHeader(image))) << units;
    }
    fixture::RomBuilder rom(256 * fixture::KiB);
    rom.coreEnd(coreEnd).areaUnits(0x2000);  // exactly from the image start
    const ByteBuffer image = rom.build();
    const auto area = findChecksumArea(image, *readCoreHeader(image));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->begin, 0u);
    EXPECT_TRUE(isAreaChecksumSound(image, *area));
    // A core header cut by the image end has no area.
    const ByteBuffer cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(coreEnd - 1));
    EXPECT_FALSE(findChecksumArea(cut, *readCoreHeader(cut)));
}

}  // namespace
}  // namespace vantor
