// The template ROM as the build leaves it (build/SPACE.ROM): chain, places, checksums, fill,
// room for a large logo, and the same bytes on every build.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/byte_reader.h"
#include "payloads/moduleutil/module_operations.h"
#include "replace/rom/amibios_image.h"
#include "replace/rom/compressed_body.h"
#include "replace/rom/hex_text.h"
#include "replace/rom/module_checksum.h"
#include "replace/rom/module_store.h"
#include "replace/rom/module_texts.h"
#include "replace/rom/module_types.h"
#include "support/lh5_firmware_rules.h"
#include "support/rom_builder.h"
#include "support/test_files.h"
#include "template_rom.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

// The static local is filled on the first call and shared afterwards, so the tests compare against
// one reading of the built file. The reference is const: a test that replaces a module works on a
// copy in its own folder.
const ByteBuffer& builtTemplate() {
    static const ByteBuffer rom = testing::readBytes(VANTOR_TEMPLATE_ROM);
    return rom;
}

TEST(TemplateRom, ChainPlacesAndFlags) {
    const ByteBuffer& rom = builtTemplate();
    ASSERT_EQ(rom.size(), 1048576u);
    const ModuleChain chain = walkModuleChain(rom);
    ASSERT_TRUE(chain.core);
    EXPECT_EQ(readCoreVersion(rom), "0800");
    EXPECT_EQ(chain.core->layout, LinkLayout::farPointer);
    EXPECT_EQ(chain.end, ChainEnd::endMarker);
    ASSERT_EQ(chain.modules.size(), 4u);
    const std::uint8_t types[] = {0x11, 0x0E, 0x1A, 0x80};
    const bool uncompressed[] = {true, false, false, true};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(chain.modules[i].header.typeId, types[i]);
        EXPECT_EQ(chain.modules[i].header.storedUncompressed(), uncompressed[i]) << i;
        EXPECT_EQ(chain.modules[i].headerOffset % 4, 0u);
        // As in real images for every type but 20 and 21; a length here would go stale.
        EXPECT_EQ(chain.modules[i].header.reserved, 0u) << i;
    }
    const ChainModule& logo = chain.modules[1];
    EXPECT_EQ(logo.headerOffset, 0x30u);
    EXPECT_EQ(logo.dataOffset(), 0x44u);
    // As the handlers get from the listed row back to the header.
    const Text cell = formatRomPosition(logo.dataOffset());
    EXPECT_EQ(cell, "00000044");
    EXPECT_EQ(parseHexText(cell) - 20 + 1, 49);
}

TEST(TemplateRom, CoreHeaderDateAndChecksums) {
    const ByteBuffer& rom = builtTemplate();
    const ModuleChain chain = walkModuleChain(rom);
    ASSERT_TRUE(chain.core);
    const std::size_t s = chain.core->offset;
    EXPECT_EQ((s + kCoreHeaderSize) % 2048, 0u);
    EXPECT_EQ(Text(rom.begin() + static_cast<std::ptrdiff_t>(s),
                   rom.begin() + static_cast<std::ptrdiff_t>(s + 12)),
              "AMIBIOSC0800");
    const Text date(rom.end() - 11, rom.end() - 3);
    ASSERT_EQ(date.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == 2 || i == 5) {
            EXPECT_EQ(date[i], '/');
        } else {
            EXPECT_TRUE(date[i] >= '0' && date[i] <= '9') << date;
        }
    }
    for (const ChainModule& m : chain.modules) {
        EXPECT_EQ(computeModuleChecksum(rom, static_cast<std::int64_t>(m.headerOffset) + 1), 0u);
        EXPECT_EQ(m.header.sizeHint, std::min<std::uint32_t>(m.header.dataSize, 0xFFFF));
        if (!m.header.storedUncompressed()) {
            const auto head = readCompressedBodyHead(Bytes(rom).subspan(m.dataOffset(), 8));
            ASSERT_TRUE(head);
            EXPECT_EQ(m.header.dataSize, roundUpToDword(head->totalLength));
            const testing::Lh5RulesReport rules =
                testing::checkLh5Body(Bytes(rom).subspan(m.dataOffset(), m.header.dataSize));
            EXPECT_TRUE(rules.followsFirmwareRules())
                << formatModuleId(m.header.typeId) << ": " << rules.describe();
        }
    }
    const std::optional<ChecksumArea> area = findChecksumArea(rom, *chain.core);
    ASSERT_TRUE(area);
    EXPECT_TRUE(isAreaChecksumSound(rom, *area));
    EXPECT_EQ(fixture::areaSum(rom, s), 0u);
}

TEST(TemplateRom, EverythingElseIs0xFF) {
    const ByteBuffer& rom = builtTemplate();
    const ModuleChain chain = walkModuleChain(rom);
    ASSERT_TRUE(chain.core);
    std::vector<bool> used(rom.size(), false);
    // Stops at the end of the image, so that a wrong size in a header cannot write past the
    // vector.
    const auto mark = [&used](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count && i < used.size(); ++i) {
            used[i] = true;
        }
    };
    for (const ChainModule& m : chain.modules) {
        mark(m.headerOffset, kModuleHeaderSize + m.header.dataSize);
    }
    mark(chain.core->offset - kLayoutBytesBefore, kLayoutBytesBefore + kCoreHeaderSize);
    // The date's eight bytes. The three behind it stay unmarked and must therefore be 0xFF.
    mark(rom.size() - 11, 8);
    std::size_t stray = 0;
    for (std::size_t i = 0; i < rom.size(); ++i) {
        if (!used[i] && rom[i] != 0xFF) {
            ++stray;
        }
    }
    EXPECT_EQ(stray, 0u);
}

TEST(TemplateRom, PicturesItCarries) {
    const ByteBuffer& rom = builtTemplate();
    const moduleutil::Outcome logo = moduleutil::extractModule(rom, 0x0E, true);
    ASSERT_TRUE(logo.ok()) << logo.error;
    const ByteReader bmp(*logo.bytes);
    EXPECT_EQ(bmp.u16(0), 0x4D42);  // "BM"
    EXPECT_EQ(bmp.u32(2), logo.bytes->size());
    EXPECT_EQ(bmp.s32(18), 640);
    EXPECT_EQ(bmp.s32(22), 480);
    EXPECT_EQ(bmp.u16(28), 8);
    // 14 + 40 bytes of headers, 256 palette entries of 4 bytes and one byte per pixel make 308278.
    // Rows need no padding, because 640 is a multiple of 4.
    EXPECT_EQ(logo.bytes->size(), 54u + 1024 + 640 * 480);

    const moduleutil::Outcome small = moduleutil::extractModule(rom, 0x1A, true);
    ASSERT_TRUE(small.ok()) << small.error;
    // 86 bytes in front of the pixels, then 640 x 80 pixels at two per byte, 25600 bytes.
    ASSERT_EQ(small.bytes->size(), 25686u);
    const std::uint8_t header[32] = {0x47, 0x52, 0x46, 0x58, 0x01, 0x01, 0x08, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x4E, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x80, 0x02, 0x50, 0x00, 0x00, 0x80,
                                     0x00, 0x00, 0x10, 0x00, 0x00, 0x49, 0x4D, 0x41};
    EXPECT_TRUE(std::equal(std::begin(header), std::end(header), small.bytes->begin()));
    // The length is passed because the text starts with zero bytes; without it the string would
    // end at once. Pixels follow directly, at 80 + 6 = 86.
    EXPECT_EQ(Text(small.bytes->begin() + 80, small.bytes->begin() + 86), Text("\0\0NEWL", 6));
    // Sixteen colours of three components, from byte 32 to 79. Components have six bits, so 63 is
    // the largest value.
    for (std::size_t k = 0; k < 48; ++k) {
        EXPECT_LE((*small.bytes)[32 + k], 63);
    }
}

TEST(TemplateRom, RoomForA448KiBLogoThatDoesNotCompress) {
    const ByteBuffer& rom = builtTemplate();
    const ModuleChain chain = walkModuleChain(rom);
    ASSERT_EQ(chain.modules.size(), 4u);
    EXPECT_GE(computeModuleRoom(chain, chain.modules[1], rom.size()), 448u * 1024 + 8);

    testing::TempFolder folder;
    testing::writeBytes(folder.path() / "SPACE.ROM", rom);
    const ByteBuffer picture = fixture::noiseBytes(448 * 1024, 448);
    testing::writeBytes(folder.path() / "TEMP.LOGO", picture);
    const testing::ChildResult replaced =
        testing::runChild(VANTOR_AMIMMWIN, {"SPACE.ROM", "/R", "0E", "TEMP.LOGO"}, folder.path());
    EXPECT_EQ(replaced.output, "0 Warning, 0 Error occurred.\n");
    const testing::ChildResult extracted = testing::runChild(
        VANTOR_AMIMMWIN, {"SPACE.ROM", "/E", "0E", "LOGO.BM_", "/U"}, folder.path());
    EXPECT_EQ(extracted.exitCode, 0);
    EXPECT_EQ(testing::readBytes(folder.path() / "LOGO.BM_"), picture);

    const ByteBuffer changed = testing::readBytes(folder.path() / "SPACE.ROM");
    const ModuleChain after = walkModuleChain(changed);
    ASSERT_EQ(after.modules.size(), 4u);
    EXPECT_EQ(after.end, ChainEnd::endMarker);
    for (const ChainModule& m : after.modules) {
        EXPECT_EQ(computeModuleChecksum(changed, static_cast<std::int64_t>(m.headerOffset) + 1),
                  0u);
        EXPECT_EQ(m.header.reserved, 0u) << "the replace keeps header bytes 16-19";
    }
    EXPECT_TRUE(isAreaChecksumSound(changed, *findChecksumArea(changed, *after.core)));
    const testing::Lh5RulesReport rules = testing::checkLh5Body(
        Bytes(changed).subspan(after.modules[1].dataOffset(), after.modules[1].header.dataSize));
    EXPECT_TRUE(rules.followsFirmwareRules()) << rules.describe();
    // The modules above the logo kept their bytes.
    EXPECT_TRUE(std::equal(rom.begin() + templaterom::kUpperModulesOffset, rom.end(),
                           changed.begin() + templaterom::kUpperModulesOffset));
}

TEST(TemplateRom, SameBytesOnEveryBuild) {
    // Two builds in one process show that no state carries over from the first. The comparisons
    // with the built file and with a fresh run of the tool show that neither the process nor the
    // moment of building reaches the bytes; a date taken from the clock would fail here.
    const ByteBuffer first = templaterom::buildTemplateRom();
    EXPECT_EQ(first, templaterom::buildTemplateRom());
    EXPECT_EQ(first, builtTemplate());
    testing::TempFolder folder;
    const testing::ChildResult made =
        testing::runChild(VANTOR_MAKE_TEMPLATE, {"again.rom"}, folder.path());
    EXPECT_EQ(made.exitCode, 0);
    EXPECT_EQ(testing::readBytes(folder.path() / "again.rom"), builtTemplate());
}

}  // namespace
}  // namespace vantor
